#include "datamanager/TransferJournal.h"

#include "core/project/ProjectLeftovers.h"
#include "core/project/ProjectTables.h"
#include "core/record/CompartmentFiles.h"
#include "datamanager/CompartmentOperations.h"
#include "datamanager/ReplacedOtdelFiles.h"
#include "platform/FileReplace.h"
#include "platform/IniFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <iterator>

namespace {

const QString kSection = QStringLiteral("Прехвърляне на отдели");
const QString kKind = QStringLiteral("вид");
const QString kRange = QStringLiteral("група");
const QString kPlan = QStringLiteral("отдели");
const QString kCount = QStringLiteral("брой");
const QString kDone = QStringLiteral("готови");
const QString kStarted = QStringLiteral("започнат");
const QString kKept = QStringLiteral("запазени");
const QString kTables = QStringLiteral("таблици");
const QString kCheck = QStringLiteral("контрола");
const QString kMoveText = QStringLiteral("преместване");
const QString kCopyText = QStringLiteral("копиране");

// Every key but the check line, in the order they are written.
const QStringList kValueKeys = {kKind, kRange, kPlan, kCount, kDone, kStarted, kKept, kTables};

QString kindsText(const QList<int> &kinds)
{
    QString text;
    for (int k : kinds)
        text += QString::number(k);
    return text;
}

// The kinds a text lists, each once; false for anything else.
bool readKinds(const QString &text, QList<int> *kinds)
{
    kinds->clear();
    for (QChar c : text) {
        const int k = c.digitValue();
        if (k < 0 || k >= int(std::size(kOtdelFileKinds)) || kinds->contains(k))
            return false;
        kinds->append(k);
    }
    return true;
}

bool readNumber(const QString &text, int low, int high, int *number)
{
    static const QRegularExpression digits(QStringLiteral("^-?[0-9]{1,9}$"));
    if (!digits.match(text).hasMatch())
        return false;
    *number = text.toInt();
    return *number >= low && *number <= high;
}

// The check line: a digest of the values as written, which a value cut, garbled or
// changed by hand no longer matches.
QString checkOf(const QStringList &values)
{
    QString text;
    for (qsizetype i = 0; i < kValueKeys.size(); ++i)
        text += kValueKeys[i] + QLatin1Char('=') + values.value(i) + QLatin1Char('\n');
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

bool readPlan(const QString &text, QList<Transfer> *plan)
{
    static const QRegularExpression item(QStringLiteral("^([0-9]{1,4})>([0-9]{1,4}):([0-9]*):([0-9]*)$"));
    plan->clear();
    if (text.isEmpty())
        return true;
    for (const QString &part : text.split(u';')) {
        const QRegularExpressionMatch m = item.match(part);
        if (!m.hasMatch())
            return false;
        Transfer t;
        t.src = m.captured(1).toInt();
        t.dst = m.captured(2).toInt();
        if (t.src < 1 || t.src > kMaxOtdel || t.dst < 1 || t.dst > kMaxOtdel || t.src == t.dst
            || !readKinds(m.captured(3), &t.copyKinds) || !readKinds(m.captured(4), &t.deleteKinds))
            return false;
        plan->append(t);
    }
    return true;
}

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

QString TransferJournal::path() const
{
    return projectFilePath(projectDir, kOtdelTransferJournal);
}

bool TransferJournal::exists() const
{
    return QFileInfo::exists(path());
}

bool TransferJournal::write(QString *error) const
{
    QStringList transfers;
    for (const Transfer &t : plan)
        transfers.append(
            QStringLiteral("%1>%2:%3:%4").arg(t.src).arg(t.dst).arg(kindsText(t.copyKinds), kindsText(t.deleteKinds)));
    const QStringList values = {move ? kMoveText : kCopyText,
                                QString::number(range ? 1 : 0),
                                transfers.join(QLatin1Char(';')),
                                QString::number(plan.size()),
                                QString::number(done),
                                QString::number(started == done ? started : -1),
                                started == done ? kindsText(keptKinds) : QString(),
                                QString::number(tablesReady ? 1 : 0)};
    // Written afresh, never over what the file held: the journal is this text only.
    IniFile ini;
    ini.setPath(path());
    for (qsizetype i = 0; i < kValueKeys.size(); ++i)
        ini.writeString(kSection, kValueKeys[i], values[i]);
    ini.writeString(kSection, kCheck, checkOf(values));
    return ini.save(error);
}

TransferJournal::Reading TransferJournal::read()
{
    IniFile ini(path());
    if (!ini.sectionExists(kSection))
        return Reading::Damaged;
    const QStringList keys = ini.keys(kSection);
    if (!keys.contains(kCheck, Qt::CaseInsensitive)) {
        // An older build wrote neither the count nor the check line, and before that not
        // the kept files either: nothing shows that its journal is whole.
        const bool older = !keys.contains(kCount, Qt::CaseInsensitive)
                           && std::all_of(kValueKeys.begin(), kValueKeys.end(), [&](const QString &key) {
                                  return key == kCount || key == kStarted || key == kKept
                                         || keys.contains(key, Qt::CaseInsensitive);
                              });
        return older ? Reading::OlderBuild : Reading::Damaged;
    }
    if (keys != kValueKeys + QStringList{kCheck} || ini.sections().size() != 1)
        return Reading::Damaged;
    QStringList values;
    for (const QString &key : kValueKeys)
        values.append(ini.readString(kSection, key));
    if (ini.readString(kSection, kCheck) != checkOf(values))
        return Reading::Damaged;

    // The values as written: each one read strictly, and all of them fitting together.
    const QString kind = values[0];
    int rangeFlag = 0;
    int count = 0;
    int doneCount = 0;
    int startedAt = 0;
    int tables = 0;
    QList<Transfer> transfers;
    QList<int> kept;
    if ((kind != kMoveText && kind != kCopyText) || !readNumber(values[1], 0, 1, &rangeFlag)
        || !readPlan(values[2], &transfers) || !readNumber(values[3], 0, kMaxOtdel, &count)
        || count != transfers.size() || !readNumber(values[4], 0, count, &doneCount)
        || !readNumber(values[5], -1, count - 1, &startedAt) || (startedAt != -1 && startedAt != doneCount)
        || !readKinds(values[6], &kept) || !readNumber(values[7], 0, 1, &tables)
        || (tables == 1 && doneCount != count))
        return Reading::Damaged;
    if (std::any_of(kept.begin(), kept.end(), [&](int k) {
            return startedAt == -1 || !transfers[startedAt].copyKinds.contains(k);
        }))
        return Reading::Damaged;

    move = kind == kMoveText;
    range = rangeFlag == 1;
    plan = transfers;
    done = doneCount;
    started = startedAt;
    keptKinds = kept;
    tablesReady = tables == 1;
    return Reading::Whole;
}

void TransferJournal::remove() const
{
    QFile::remove(path());
    syncFileToDisk(projectDir);
}

QStringList unreadableJournalReport(const QString &projectDir, TransferJournal::Reading reading)
{
    const QString journal = nativePath(projectFilePath(projectDir, kOtdelTransferJournal));
    QStringList lines;
    lines.append((reading == TransferJournal::Reading::OlderBuild
                      ? QStringLiteral("Файл %1 е записан от по-стара версия на програмата: незавършеното копиране или "
                                       "преместване на отдели не може да бъде довършено.")
                      : QStringLiteral("Файл %1 е повреден: незавършеното копиране или преместване на отдели не може да "
                                       "бъде довършено."))
                     .arg(journal));
    lines.append(QStringLiteral("Файловете на отделите и таблиците podotd.dbf, imoti.dbf и notes.dbf са оставени както "
                                "са."));

    QStringList kept;
    for (int folder = 0; folder <= kMaxOtdelFolder; ++folder) {
        const QDir dir(QDir(projectDir).filePath(QString::number(folder)));
        if (!dir.exists())
            continue;
        for (const QString &name :
             dir.entryList({kKeptCopyPrefix + QLatin1Char('*')}, QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name))
            kept.append(QStringLiteral("Старият файл %1 е запазен като %2")
                            .arg(nativePath(dir.filePath(name.mid(kKeptCopyPrefix.size()))), nativePath(dir.filePath(name))));
    }
    if (kept.isEmpty())
        lines.append(QStringLiteral("Не са открити запазени стари файлове на отдели (%1...).").arg(kKeptCopyPrefix));
    lines += kept;
    for (const QString &table : kOtdelSideTables) {
        const QString prepared = preparedTablePath(projectDir, table);
        if (QFileInfo::exists(prepared))
            lines.append(QStringLiteral("Новите редове на таблица %1 са подготвени, но не са записани в нея: %2")
                             .arg(table, nativePath(prepared)));
    }
    // What the file still says of its compartments is all it can give; what it says may
    // be cut or garbled.
    const bool planLine = IniFile(projectFilePath(projectDir, kOtdelTransferJournal)).valueExists(kSection, kPlan);
    lines.append((planLine ? QStringLiteral("Проверете отделите, описани в реда \"%1\" на файла (отдел>нов отдел), и "
                                            "отделите със запазени стари файлове.")
                                 .arg(kPlan)
                           : QStringLiteral("Проверете отделите със запазени стари файлове и отделите, които са били "
                                            "копирани или премествани."))
                 + QStringLiteral(" Където е нужно, върнете стария файл, като махнете \"%1\" от името на запазеното "
                                  "копие, или възстановете данните от архивно копие на проекта.")
                       .arg(kKeptCopyPrefix));
    lines.append(QStringLiteral("След това изтрийте файла %1: копирането и преместването на отдели ще могат да се "
                                "изпълняват отново.")
                     .arg(journal));
    return lines;
}

QString preparedTablePath(const QString &projectDir, const QString &table)
{
    return projectFilePath(projectDir, QStringLiteral("~moved_") + table);
}
