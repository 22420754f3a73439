#include "datamanager/CompartmentOperationMessages.h"

#include "core/record/CompartmentFiles.h"
#include "datamanager/CompartmentOperations.h"
#include "datamanager/ReplacedOtdelFiles.h"
#include "platform/FileErrors.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The kept copies of old files of compartments, and the side tables prepared but not put
// in place: what the user looks at before anything else is done with the project.
QStringList leftBehind(const QString &projectDir)
{
    QStringList lines;
    for (int folder = 0; folder <= kMaxOtdelFolder; ++folder) {
        const QDir dir(QDir(projectDir).filePath(QString::number(folder)));
        if (!dir.exists())
            continue;
        for (const QString &name :
             dir.entryList({kKeptCopyPrefix + QLatin1Char('*')}, QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name))
            lines.append(QStringLiteral("Старият файл %1 е запазен като %2")
                             .arg(nativePath(dir.filePath(name.mid(kKeptCopyPrefix.size()))), nativePath(dir.filePath(name))));
    }
    if (lines.isEmpty())
        lines.append(QStringLiteral("Не са открити запазени стари файлове на отдели (%1...).").arg(kKeptCopyPrefix));
    for (const QString &table : kOtdelSideTables) {
        const QString prepared = preparedTablePath(projectDir, table);
        if (QFileInfo::exists(prepared))
            lines.append(QStringLiteral("Новите редове на таблица %1 са подготвени, но не са записани в нея: %2")
                             .arg(table, nativePath(prepared)));
    }
    return lines;
}

// How the user makes a journal that was not read readable: its operation is then
// completed, or said, at the next opening.
QString wayToRead(const QString &path, const QString &reason)
{
    if (reason == brokenLinkReason())
        return QStringLiteral("Възстановете файла, към който сочи връзката (%1), и отворете отново управлението на "
                              "данни: незавършената операция ще бъде довършена.")
            .arg(nativePath(QFileInfo(path).symLinkTarget()));
    if (reason == notRegularFileReason())
        return QStringLiteral("На мястото на файла стои нещо, което не е файл (папка, FIFO или устройство): сложете "
                              "там файла на операцията, ако е запазен другаде, или махнете това, което стои на мястото "
                              "му, и отворете отново управлението на данни.");
    return QStringLiteral("Дайте на потребителя, с който работите, права да чете и записва файла, или работете с "
                          "проекта като потребителя, на когото е файлът, и отворете отново управлението на данни: "
                          "незавършената операция ще бъде довършена.");
}

} // namespace

QStringList journalNotActedOnReport(const TransferJournal &journal, TransferJournal::Reading reading,
                                    const TransferJournal::Refusal &refusal)
{
    const QString path = journal.path();
    const QString shown = nativePath(path);
    const QString left = QStringLiteral("Файловете на отделите и таблиците podotd.dbf, imoti.dbf и notes.dbf са "
                                        "оставени както са.");
    QStringList lines;
    if (reading == TransferJournal::Reading::Unreadable) {
        lines.append(QStringLiteral("Файлът %1 на незавършено копиране или преместване на отдели не може да бъде "
                                    "прочетен (%2).")
                         .arg(shown, refusal.reason));
        lines.append(left);
        lines += leftBehind(journal.projectDir);
        lines.append(QStringLiteral("Копирането и преместването на отдели няма да се изпълняват, докато файлът не бъде "
                                    "прочетен: операцията, записана в него, може още да не е довършена."));
        lines.append(wayToRead(path, refusal.reason));
        return lines;
    }
    lines.append((reading == TransferJournal::Reading::OlderBuild
                      ? QStringLiteral("Файл %1 е записан от по-стара версия на програмата: незавършеното копиране или "
                                       "преместване на отдели не може да бъде довършено.")
                      : QStringLiteral("Файл %1 е повреден: незавършеното копиране или преместване на отдели не може да "
                                       "бъде довършено."))
                     .arg(shown));
    lines.append(left);
    lines += leftBehind(journal.projectDir);
    // What the file still says of its compartments may be cut or garbled.
    lines.append((!refusal.planKey.isEmpty()
                      ? QStringLiteral("Проверете отделите, описани в реда \"%1\" на файла (отдел>нов отдел), и "
                                       "отделите със запазени стари файлове.")
                            .arg(refusal.planKey)
                      : QStringLiteral("Проверете отделите със запазени стари файлове и отделите, които са били "
                                       "копирани или премествани."))
                 + QStringLiteral(" Където е нужно, върнете стария файл, като махнете \"%1\" от името на запазеното "
                                  "копие, или възстановете данните от архивно копие на проекта.")
                       .arg(kKeptCopyPrefix));
    lines.append(QStringLiteral("След това изтрийте файла %1: копирането и преместването на отдели ще могат да се "
                                "изпълняват отново.")
                     .arg(shown));
    return lines;
}
