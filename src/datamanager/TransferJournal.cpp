#include "datamanager/TransferJournal.h"

#include "core/project/ProjectLeftovers.h"
#include "core/project/ProjectTables.h"
#include "core/record/CompartmentFiles.h"
#include "platform/CodePage.h"
#include "platform/FileErrors.h"
#include "platform/FileRead.h"
#include "platform/FileReplace.h"
#include "platform/IniFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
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
const QString kRows = QStringLiteral("редове");
const QString kCheck = QStringLiteral("контрола");
const QString kMoveText = QStringLiteral("преместване");
const QString kCopyText = QStringLiteral("копиране");

// Far beyond any journal: a plan of every compartment takes some 150 KB.
constexpr qint64 kMaxJournalSize = 16 * 1024 * 1024;

// Every key but the check line, in the order they are written. The rows in place before
// the rest of a range are written only when there are any: a journal without them reads
// as it always did.
const QStringList kValueKeys = {kKind, kRange, kPlan, kCount, kDone, kStarted, kKept, kTables};
const QStringList kValueKeysWithRows = kValueKeys + QStringList{kRows};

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
QString checkOf(const QStringList &keys, const QStringList &values)
{
    QString text;
    for (qsizetype i = 0; i < keys.size(); ++i)
        text += keys[i] + QLatin1Char('=') + values.value(i) + QLatin1Char('\n');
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

} // namespace

QString TransferJournal::path() const
{
    return projectFilePath(projectDir, kOtdelTransferJournal);
}

bool TransferJournal::exists() const
{
    return otdelTransferJournalPresent(projectDir);
}

bool TransferJournal::write(QString *error) const
{
    QStringList transfers;
    for (const Transfer &t : plan)
        transfers.append(
            QStringLiteral("%1>%2:%3:%4").arg(t.src).arg(t.dst).arg(kindsText(t.copyKinds), kindsText(t.deleteKinds)));
    QStringList values = {move ? kMoveText : kCopyText,
                          QString::number(range ? 1 : 0),
                          transfers.join(QLatin1Char(';')),
                          QString::number(plan.size()),
                          QString::number(done),
                          QString::number(started == done ? started : -1),
                          started == done ? kindsText(keptKinds) : QString(),
                          QString::number(tablesReady ? 1 : 0)};
    if (rowsDone > 0)
        values.append(QString::number(rowsDone));
    const QStringList &keys = rowsDone > 0 ? kValueKeysWithRows : kValueKeys;
    // Written afresh, never over what the file held: the journal is this text only.
    IniFile ini;
    ini.setPath(path());
    for (qsizetype i = 0; i < keys.size(); ++i)
        ini.writeString(kSection, keys[i], values[i]);
    ini.writeString(kSection, kCheck, checkOf(keys, values));
    return ini.save(error);
}

TransferJournal::Reading TransferJournal::read(Refusal *refusal)
{
    // A file that was not read says nothing of its operation, which may still wait.
    QByteArray bytes;
    QString reason;
    Refusal::Cause cause = Refusal::Cause::Other;
    if (const QFileInfo info(path()); info.isFile() && info.size() > kMaxJournalSize) {
        reason = QStringLiteral("файлът е по-голям от 16 MB, а файлът на операцията никога не е толкова голям");
        cause = Refusal::Cause::TooLarge;
    } else if (!readRegularFile(path(), bytes, &reason, kMaxJournalSize)) {
        const QList<std::pair<QString, Refusal::Cause>> causes = {
            {fileErrorReason(EACCES), Refusal::Cause::NoRights},       {fileErrorReason(EPERM), Refusal::Cause::NoRights},
            {brokenLinkReason(), Refusal::Cause::BrokenLink},          {fileErrorReason(ELOOP), Refusal::Cause::LinkLoop},
            {notRegularFileReason(), Refusal::Cause::NoRegularFile},   {fileErrorReason(EIO), Refusal::Cause::ReadError}};
        for (const auto &[words, named] : causes) {
            if (reason == words)
                cause = named;
        }
    } else {
        reason.clear();
    }
    if (!reason.isEmpty()) {
        if (refusal)
            *refusal = {reason, cause, {}};
        return Reading::Unreadable;
    }
    IniFile ini;
    ini.parse(codepage::decodeWin1251(bytes));
    // What the file still says of its compartments is all a journal not whole can give.
    if (refusal)
        *refusal = {{}, Refusal::Cause::Other, ini.valueExists(kSection, kPlan) ? kPlan : QString()};
    if (!ini.sectionExists(kSection))
        return Reading::Damaged;
    const QStringList keys = ini.keys(kSection);
    if (!keys.contains(kCheck, Qt::CaseInsensitive)) {
        // An older build wrote neither the count nor the check line, and before that not
        // the kept files either: nothing shows that its journal is whole.
        const bool older = !keys.contains(kCount, Qt::CaseInsensitive) && !keys.contains(kRows, Qt::CaseInsensitive)
                           && std::all_of(kValueKeys.begin(), kValueKeys.end(), [&](const QString &key) {
                                  return key == kCount || key == kStarted || key == kKept
                                         || keys.contains(key, Qt::CaseInsensitive);
                              });
        return older ? Reading::OlderBuild : Reading::Damaged;
    }
    const QStringList &valueKeys = keys.contains(kRows) ? kValueKeysWithRows : kValueKeys;
    if (keys != valueKeys + QStringList{kCheck} || ini.sections().size() != 1)
        return Reading::Damaged;
    QStringList values;
    for (const QString &key : valueKeys)
        values.append(ini.readString(kSection, key));
    if (ini.readString(kSection, kCheck) != checkOf(valueKeys, values))
        return Reading::Damaged;

    // The values as written: each one read strictly, and all of them fitting together.
    const QString kind = values[0];
    int rangeFlag = 0;
    int count = 0;
    int doneCount = 0;
    int startedAt = 0;
    int tables = 0;
    int rows = 0;
    QList<Transfer> transfers;
    QList<int> kept;
    if ((kind != kMoveText && kind != kCopyText) || !readNumber(values[1], 0, 1, &rangeFlag)
        || !readPlan(values[2], &transfers) || !readNumber(values[3], 0, kMaxOtdel, &count)
        || count != transfers.size() || !readNumber(values[4], 0, count, &doneCount)
        || !readNumber(values[5], -1, count - 1, &startedAt) || (startedAt != -1 && startedAt != doneCount)
        || !readKinds(values[6], &kept) || !readNumber(values[7], 0, 1, &tables)
        || (values.size() > 8 && (!readNumber(values[8], 1, doneCount, &rows) || rangeFlag != 1))
        || (tables == 1 && startedAt != -1) || (rows == doneCount && tables == 1))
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
    rowsDone = rows;
    return Reading::Whole;
}

void TransferJournal::remove() const
{
    QFile::remove(path());
    syncFileToDisk(projectDir);
}

QString preparedTablePath(const QString &projectDir, const QString &table)
{
    return projectFilePath(projectDir, QStringLiteral("~moved_") + table);
}
