/*
 * Builds the lines shown when a journal of copied or moved compartments cannot be acted on.
 * journalNotActedOnReport takes one of two paths by how the journal was read. An unreadable
 * journal gets its reason, the list of what was left behind and, from wayToRead, how to make it
 * readable. An older or damaged one gets the same list, then how to check the compartments by hand
 * and delete the journal. leftBehind collects the kept old files and the prepared side tables from
 * the project's folders, and nothing here changes a file.
 */
#include "datamanager/CompartmentOperationMessages.h"

#include "core/record/CompartmentFiles.h"
#include "datamanager/CompartmentOperations.h"
#include "datamanager/ReplacedOtdelFiles.h"
#include "platform/FileErrors.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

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
    // Compartment folders are named by number, from 0 up to kMaxOtdelFolder inclusive; a missing
    // one is passed over.
    for (int folder = 0; folder <= kMaxOtdelFolder; ++folder) {
        const QDir dir(QDir(projectDir).filePath(QString::number(folder)));
        if (!dir.exists())
            continue;
        // Entries are listed by name, hidden and system ones too, so every kept copy shows up.
        for (const QString &name :
             dir.entryList({kKeptCopyPrefix + QLatin1Char('*')}, QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name)) {
            // The file a copy stands for is its own name with the prefix cut off, in the same
            // folder.
            const QString file = nativePath(dir.filePath(name.mid(kKeptCopyPrefix.size())));
            const QString kept = nativePath(dir.filePath(name));
            // What is no file there (a folder) holds no old file: it is said for what it is.
            const QFileInfo info(dir.filePath(name));
            // A regular file is reported as the kept old file. A folder gets the reason for
            // EISDIR, and anything else gets notRegularFileReason.
            if (info.isFile())
                lines.append(QStringLiteral("Старият файл %1 е запазен като %2").arg(file, kept));
            else
                lines.append(QStringLiteral("%1 не е запазено копие на файл %2 (%3)")
                                 .arg(kept, file, info.isDir() ? fileErrorReason(EISDIR) : notRegularFileReason()));
        }
    }
    // The line saying none were found is added before the side tables, so it precedes their lines
    // whenever no kept copy was listed.
    if (lines.isEmpty())
        lines.append(QStringLiteral("Не са открити запазени стари файлове на отдели (%1...).").arg(kKeptCopyPrefix));
    for (const QString &table : kOtdelSideTables) {
        const QString prepared = preparedTablePath(projectDir, table);
        // A side table counts as left behind only when its prepared file exists.
        if (QFileInfo::exists(prepared))
            lines.append(QStringLiteral("Новите редове на таблица %1 са подготвени, но не са записани в нея: %2")
                             .arg(table, nativePath(prepared)));
    }
    return lines;
}

// How the user makes a journal that was not read readable, by why it was not: its
// operation is then completed, or said, at the next opening. Where the file cannot be
// the operation's (a loop of links, a file far too large), the user puts the operation's
// file in its place, or, having none, looks at what the report lists before he takes
// away what stands there.
QString wayToRead(const QString &path, const TransferJournal::Refusal &refusal)
{
    using Cause = TransferJournal::Refusal::Cause;
    // This shared ending is placed last by the causes that reopening can complete.
    const QString reopen = QStringLiteral("отворете отново управлението на данни: незавършената операция ще бъде довършена.");
    switch (refusal.cause) {
    case Cause::BrokenLink:
        return QStringLiteral("Възстановете файла, към който сочи връзката (%1), и %2")
            .arg(nativePath(QFileInfo(path).symLinkTarget()), reopen);
    case Cause::NoRegularFile:
        return QStringLiteral("На мястото на файла стои нещо, което не е файл (папка, FIFO или устройство): сложете "
                              "там файла на операцията, ако е запазен другаде, или махнете това, което стои на мястото "
                              "му, и отворете отново управлението на данни.");
    case Cause::LinkLoop:
        return QStringLiteral("На мястото на файла стои символна връзка, която води в кръг и не стига до файл: сложете "
                              "на нейно място файла на операцията, ако е запазен другаде, и %1 Ако няма такъв файл, "
                              "проверете отделите и запазените стари файлове, описани по-горе, и махнете връзката.")
            .arg(reopen);
    // Here the journal's own path is named as the file to move away.
    case Cause::TooLarge:
        return QStringLiteral("Такъв файл програмата не записва: сложете на негово място файла на "
                              "операцията, ако е запазен другаде, и %1 Ако няма такъв файл, проверете отделите и "
                              "запазените стари файлове, описани по-горе, и преместете файла %2 на друго място.")
            .arg(reopen, nativePath(path));
    case Cause::ReadError:
        return QStringLiteral("Дискът не може да прочете файла: проверете диска или сложете на мястото на файла "
                              "негово копие от архива на проекта и %1")
            .arg(reopen);
    case Cause::NoRights:
        return QStringLiteral("Дайте на потребителя, с който работите, права да чете и записва файла, или работете с "
                              "проекта като потребителя, на когото е файлът, и %1")
            .arg(reopen);
    // Other leaves the switch for the general text, as does any cause the switch does not list.
    case Cause::Other:
        break;
    }
    return QStringLiteral("Отстранете причината и %1").arg(reopen);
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
    // The unreadable journal is reported in this order: its reason, the untouched files, what was
    // left behind, that transfers stay blocked, and how to make it readable.
    if (reading == TransferJournal::Reading::Unreadable) {
        lines.append(QStringLiteral("Файлът %1 на незавършено копиране или преместване на отдели не може да бъде "
                                    "прочетен (%2).")
                         .arg(shown, refusal.reason));
        lines.append(left);
        lines += leftBehind(journal.projectDir);
        lines.append(QStringLiteral("Копирането и преместването на отдели няма да се изпълняват, докато файлът не бъде "
                                    "прочетен: операцията, записана в него, може още да не е довършена."));
        lines.append(wayToRead(path, refusal));
        return lines;
    }
    // Every reading other than OlderBuild and Unreadable is reported as a damaged file.
    lines.append((reading == TransferJournal::Reading::OlderBuild
                      ? QStringLiteral("Файл %1 е записан от по-стара версия на програмата: незавършеното копиране или "
                                       "преместване на отдели не може да бъде довършено.")
                      : QStringLiteral("Файл %1 е повреден: незавършеното копиране или преместване на отдели не може да "
                                       "бъде довършено."))
                     .arg(shown));
    lines.append(left);
    // The same list of kept copies and prepared tables as in the unreadable case comes before the
    // steps to check by hand.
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
    // Deleting the journal is the last step, since transfers run again only once it is gone.
    lines.append(QStringLiteral("След това изтрийте файла %1: копирането и преместването на отдели ще могат да се "
                                "изпълняват отново.")
                     .arg(shown));
    return lines;
}
