#include "datamanager/SideTableImports.h"

#include "core/app/AppState.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/batch/BatchRun.h"
#include "core/project/OldSubcompartmentsTable.h"
#include "core/project/ProjectSubcompartments.h"
#include "core/project/ProjectTables.h"
#include "core/project/PropertiesTable.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "core/util/CsvText.h"
#include "datamanager/CsvImportFile.h"
#include "datamanager/StagingTable.h"
#include "platform/CodePage.h"
#include "platform/DbfTable.h"
#include "platform/FileErrors.h"
#include "platform/FileReplace.h"
#include "platform/TableRewrite.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <functional>

namespace {

const QString kOtd = QStringLiteral("Отдел");
const QString kPod = QStringLiteral("Подотдел");
const QString kCut = QStringLiteral("Площ_на_сечението");
const QString kImotId = QStringLiteral("Идентификатор_на_имот");
const QString kMasiv = QStringLiteral("№_Масив");
const QString kImot = QStringLiteral("№_Имот");
const QString kNewOtd = QStringLiteral("Нов_отдел");
const QString kNewPod = QStringLiteral("Нов_подотдел");
const QString kOldOtd = QStringLiteral("Стар_отдел");
const QString kOldPod = QStringLiteral("Стар_подотдел");
const QString kNewArea = QStringLiteral("Нова_площ");
const QString kNote = QStringLiteral("Забележка");

QString podKey(qint64 otd, const QString &name)
{
    return QStringLiteral("%1:%2").arg(otd).arg(name);
}

// Opens the file by the reading rules of the two pages; on Loaded the file's records
// are ready and the message window has been emptied.
StagingLoadResult openCsv(CsvImportFile &file, const QString &path, const QStringList &names,
                          const QStringList &required, const QString &noDelimiterText)
{
    StagingLoadResult result;
    if (!QFileInfo::exists(path))
        return result;
    messageLog().clear();
    const CsvImportFile::Status status = file.read(path, names, required, CsvImportFile::Records::Lines);
    switch (status) {
    case CsvImportFile::Status::Ok: result.outcome = StagingLoadResult::Outcome::Loaded; break;
    case CsvImportFile::Status::Missing: break;
    case CsvImportFile::Status::TooShort: result.outcome = StagingLoadResult::Outcome::Empty; break;
    default:
        result.outcome = StagingLoadResult::Outcome::Stopped;
        result.message = file.statusMessage(status, path, noDelimiterText);
        break;
    }
    return result;
}

// The fields of a data line: cut at every delimiter, a delimiter at the very end adds
// none; double quotes are ordinary characters.
QStringList lineFields(const QString &line, QChar delimiter)
{
    QStringList fields = line.split(delimiter);
    if (line.endsWith(delimiter))
        fields.removeLast();
    return fields;
}

// Visits a data line's non-empty fields, trimmed, in file order, with the name whose
// column they are in; the visitor answers false at an invalid value, which ends the row.
void readRow(const CsvImportFile &file, const QString &line, const std::function<bool(const QString &, const QString &)> &use)
{
    const QStringList fields = lineFields(line, file.delimiter());
    for (int i = 0; i < fields.size(); ++i) {
        const QString value = fields[i].trimmed();
        const QString name = file.nameAt(i);
        if (value.isEmpty() || name.isEmpty())
            continue;
        if (!use(name, value))
            return;
    }
}

// A compartment number 1..9999, else the row message.
bool readOtdel(const QString &value, int row, const QString &path, qint64 &otd)
{
    bool ok = false;
    otd = value.toLongLong(&ok);
    if (ok && otd >= 1 && otd <= 9999)
        return true;
    otd = 0;
    messageLog().addLine(
        QStringLiteral("Невалиден номер на отдел \"%1\" в ред %2, файл %3").arg(quotedLineText(value)).arg(row).arg(path));
    return false;
}

// A known subcompartment name, else the row message; a name beginning with "*" is passed
// over silently.
bool readName(const QString &value, int row, const QString &path, QString &name)
{
    if (value.startsWith(QLatin1Char('*')))
        return true;
    if (PodotdelNameToCode(value) != 0) {
        name = value;
        return true;
    }
    name.clear();
    messageLog().addLine(
        QStringLiteral("Невалидно име за подотдел \"%1\" в ред %2, файл %3").arg(quotedLineText(value)).arg(row).arg(path));
    return false;
}

bool readDecimal(QString value, bool commaToo, double &number)
{
    if (commaToo)
        value.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    number = QLocale::c().toDouble(value, &ok);
    return ok;
}

void startProgress(const QString &message, int maximum)
{
    ProgressSink &progress = progressSink();
    progress.reset();
    progress.start(message, QString(), maximum);
    progress.showWindow();
}

// Walks the data lines with the progress window; the visitor gets the line and its row number.
void forEachDataLine(const CsvImportFile &file, const QString &path, const std::function<void(const QString &, int)> &visit)
{
    startProgress(QStringLiteral("Зареждане на данни от файл..."), int(file.records().size()) + 1);
    for (int i = 0; i < file.records().size(); ++i) {
        progressSink().processEvents();
        progressSink().setProgress(i + 1);
        if (file.unclosedQuote(i))
            messageLog().addLine(unclosedQuoteLine(i + 1, path));
        else
            visit(file.records().at(i), i + 1);
    }
    progressSink().closeWindow();
}

StagingLoadResult loadImoti(StagingTable &staging, const QString &path, bool keepRows, qint64 areaLimit,
                            bool intersection)
{
    CsvImportFile file;
    const QStringList names = intersection ? QStringList{kOtd, kPod, kCut, kImotId, kMasiv, kImot}
                                           : QStringList{kOtd, kPod, kImotId};
    const QStringList required = intersection ? names.mid(0, 4) : QStringList{kOtd};
    StagingLoadResult result =
        openCsv(file, path, names, required,
                intersection ? QStringLiteral("Невалиден CSV файл \"%1\", проверете разделителя.")
                             : QStringLiteral("Невалиден CSV файл \"%1\"."));
    if (result.outcome != StagingLoadResult::Outcome::Loaded)
        return result;
    QList<QVariantList> rows;
    int passedOver = 0; // lines the load leaves out by its rules: small pieces, repeats
    QSet<QString> keys;
    forEachDataLine(file, path, [&](const QString &line, int row) {
        qint64 otd = 0;
        QString name, id, masiv, imot;
        double area = 0;
        readRow(file, line, [&](const QString &column, const QString &value) {
            if (column == kOtd)
                return readOtdel(value, row, path, otd);
            if (column == kPod)
                return readName(value, row, path, name);
            if (column == kCut) {
                if (readDecimal(value, false, area))
                    return true;
                area = 0;
                messageLog().addLine(
                    QStringLiteral("Невалидна площ от контролния блок в ред %1, файл %2").arg(row).arg(path));
                return false;
            }
            if (column == kImotId)
                id = value;
            else if (column == kMasiv)
                masiv = value;
            else if (column == kImot)
                imot = value;
            return true;
        });
        if (!masiv.isEmpty() && !imot.isEmpty())
            id = masiv + QLatin1Char('.') + imot;
        if (otd == 0 || name.isEmpty() || id.isEmpty())
            return;
        const QString key = (podKey(otd, name) + QLatin1Char(':') + id).toLower();
        if ((intersection && area < double(areaLimit)) || keys.contains(key)) {
            ++passedOver;
            return;
        }
        keys.insert(key);
        rows.append({otd, name, id});
    });
    // The rows shown are replaced by fewer than the file's lines only when the user says so.
    const int dataLines = file.dataLineCount() - passedOver;
    if (!keepRows && rows.size() < dataLines
        && !askYesNo(QStringLiteral("Файлът %1 съдържа %2 реда с данни, а ще бъдат заредени %3. Редовете, които не могат "
                                    "да бъдат заредени, са изброени в прозореца със съобщения.\n\nДа бъдат ли заменени "
                                    "данните в таблицата?")
                         .arg(path)
                         .arg(dataLines)
                         .arg(rows.size()),
                     QStringLiteral("Импортиране идентификатори на имоти - %1 %2")
                         .arg(appState().ProjectTitle, appState().ProjectYear),
                     UserMessages::Icon::Warning)) {
        messageLog().showWindow();
        result.outcome = StagingLoadResult::Outcome::Stopped;
        return result;
    }
    if (!keepRows)
        staging.clear();
    for (const QVariantList &values : std::as_const(rows))
        staging.appendRow(values);
    return result;
}

StagingLoadResult loadOldpod(StagingTable &staging, const QString &path, qint64 areaLimit, qint64 shareLimit,
                             bool intersection)
{
    CsvImportFile file;
    const QStringList names = intersection ? QStringList{kNewOtd, kNewPod, kOldOtd, kOldPod, kNewArea, kCut}
                                           : QStringList{kNewOtd, kNewPod, kOldOtd, kOldPod, kNote};
    StagingLoadResult result = openCsv(file, path, names, names, QStringLiteral("Невалиден CSV файл \"%1\"."));
    if (result.outcome != StagingLoadResult::Outcome::Loaded)
        return result;
    QSet<QString> keys;
    forEachDataLine(file, path, [&](const QString &line, int row) {
        qint64 otd = 0, oldOtd = 0;
        QString name, oldName, note;
        double newArea = 0, cutArea = 0;
        readRow(file, line, [&](const QString &column, const QString &value) {
            if (column == kNewOtd)
                return readOtdel(value, row, path, otd);
            if (column == kNewPod)
                return readName(value, row, path, name);
            if (column == kOldOtd)
                return readOtdel(value, row, path, oldOtd) || !intersection;
            if (column == kOldPod) {
                if (intersection)
                    return readName(value, row, path, oldName);
                oldName = value;
            } else if (column == kNote) {
                note = value;
            } else if (column == kNewArea) {
                if (readDecimal(value, true, newArea))
                    return true;
                newArea = 0;
                messageLog().addLine(QStringLiteral("Невалидна стйност \"%1\" за Нова_площ в ред %2, файл %3")
                                         .arg(quotedLineText(value))
                                         .arg(row)
                                         .arg(path));
                return false;
            } else if (column == kCut) {
                if (readDecimal(value, true, cutArea))
                    return true;
                cutArea = 0;
                messageLog().addLine(QStringLiteral("Невалидна стйност за \"%1\" Площ_на_сечението в ред %2, файл %3")
                                         .arg(quotedLineText(value))
                                         .arg(row)
                                         .arg(path));
                return false;
            }
            return true;
        });
        if (otd == 0 || name.isEmpty())
            return;
        if (!intersection) {
            if (oldOtd > 0 || !oldName.isEmpty() || !note.isEmpty())
                staging.appendRow({otd, name, oldOtd > 0 ? QVariant(oldOtd) : QVariant(), oldName, note});
            return;
        }
        if (oldOtd == 0 || oldName.isEmpty() || cutArea < double(areaLimit))
            return;
        const double share = cutArea > 0 && newArea > 0 ? cutArea / newArea * 100 : 0;
        const QString part = share < double(shareLimit) ? QStringLiteral("част") : QString();
        const QString key = (podKey(otd, name) + QLatin1Char(':') + podKey(oldOtd, oldName)).toLower();
        if (keys.contains(key))
            return;
        keys.insert(key);
        staging.appendRow({otd, name, oldOtd, oldName, part});
    });
    if (messageLog().hasLines())
        messageLog().showWindow();
    return result;
}

struct SideTable {
    QString fileName;
    bool (*create)(const QString &folder);
    QStringList tableFields; // the fields of the staging table's columns, in their order
};

const SideTable &imotiSide()
{
    static const SideTable side{QStringLiteral("imoti.dbf"), CreateImotiTable,
                                {QStringLiteral("OTD"), QStringLiteral("POD"), QStringLiteral("IMOT_ID")}};
    return side;
}

const SideTable &oldpodSide()
{
    static const SideTable side{QStringLiteral("podotd.dbf"), CreateOldPodotdTable,
                                {QStringLiteral("OTD"), QStringLiteral("POD"), QStringLiteral("OTD_OLD"),
                                 QStringLiteral("POD_OLD"), QStringLiteral("ZABELEJKA")}};
    return side;
}

// A table row's values in the order of the side's staging columns.
QVariantList tableRowValues(const SideTable &side, const DbfTable &table, const DbfRow &row)
{
    QVariantList values;
    for (const QString &field : side.tableFields) {
        const int index = table.fieldIndex(field);
        values.append(index < 0 ? QVariant() : QVariant(row.text(index)));
    }
    return values;
}

// The page's copy over the project table as it is now, keeping what the page has not
// written yet; a missing table gives no rows. A table that cannot be read leaves the
// copy as it was.
bool readSideTable(const SideTable &side, StagingTable &staging, const QString &projectDir, QString *message)
{
    const QString path = projectFilePath(projectDir, side.fileName);
    QList<StagingTable::Entry> rows;
    if (QFileInfo::exists(path)) {
        DbfTable table;
        if (!table.open(path, DbfTable::Mode::ReadOnly)) {
            if (message)
                *message = fileOpenFailureText(path, table.errorReason());
            return false;
        }
        table.forEachRow([&](int, const DbfRow &row) {
            rows.append({tableRowValues(side, table, row), row.raw()});
            return true;
        });
    }
    staging.followTable(rows);
    return true;
}

// The staging row's values joined as one key.
QString rowKey(const StagingTable &staging, int row)
{
    QStringList parts;
    for (int c = 0; c < staging.columnCount(); ++c)
        parts.append(staging.text(row, c));
    return parts.join(QLatin1Char(':')).toLower();
}

// A table row's values joined as rowKey joins a staging row's.
QString tableRowKey(const SideTable &side, const DbfTable &table, const DbfRow &row)
{
    QStringList parts;
    for (const QString &field : side.tableFields) {
        const int index = table.fieldIndex(field);
        const bool number = index >= 0 && table.fields()[index].type != 'C';
        parts.append(number ? QString::number(row.integer(index)) : row.text(index));
    }
    return parts.join(QLatin1Char(':')).toLower();
}

// Decides, in the order of the table written, whether one of the page's rows is
// written: its row in the copy, its key, and how many of the page's rows came before.
using TakeRow = std::function<bool(int row, const QString &key, int ordinal)>;

// The page's rows a write-back wrote, and those it left out, by why.
struct WriteBackCounts {
    int written = 0;
    int repeated = 0; // a row before it in the table written holds its key
    int refused = 0;  // take said no
    int unnamed = 0;  // added or changed with neither a compartment nor a subcompartment
};

// The page's copy written back onto the table as it is at the write, the one way every
// write of the two pages goes, because the description form and other programs write
// the table while the page shows its copy: a run replaces only what it read, and a row
// is written only over the bytes it was read from.
// - A row the page read and still holds is written where the table holds those bytes
//   now, the user's edits put over them field by field; one the page read and took out
//   goes from there.
// - A row the page never read (written by others since), or one others changed since
//   the page read it, stays where it is, byte for byte.
// - A row the page read that the table no longer holds as read is not put back; had the
//   user edited it, the edit is added as a new row beside the others' change.
// - The page's new rows follow at the end.
// take decides which of the page's rows are written; a row whose key a row before it in
// the table written holds is not, nor one the user left without a compartment and a
// subcompartment name. The table is compared with its bytes as merged just
// before the new one takes its place; when another program wrote it in between, the
// write starts again from the table as it is then. Afterwards the copy holds the page's
// rows as before, the rows left out among them (StagingTable::rowsWritten), and those
// are counted. Answers false with the message when nothing was written.
bool writeBack(const SideTable &side, StagingTable &staging, DbfTable &old, const TakeRow &take,
               WriteBackCounts *counts, QString *message)
{
    enum class Fate { Write, Repeated, Refused, Unnamed };
    constexpr int kOthers = -1, kTakenOut = -2;
    struct Entry {
        int row;     // in the copy, or kOthers
        int current; // in the table now, or -1 for a row added
    };
    QList<DbfRow> current;
    QList<int> found; // each row of the copy in current, or -1
    QList<Entry> entries;
    QList<Fate> writes;
    const auto outdated = [&](int s) { return found[s] < 0 && !staging.record(s).isEmpty() && !staging.isEdited(s); };
    // A row the user added or changed that names neither a compartment nor a
    // subcompartment says nothing the table could use; one the table holds as read stays
    // as it is.
    const auto unnamed = [&](int s) {
        return staging.isEdited(s) && staging.text(s, 0).toLongLong() == 0 && staging.text(s, 1).trimmed().isEmpty();
    };

    const auto plan = [&](const QList<DbfRow> &rows) {
        current = rows;
        // Which rows of the table are the page's, by the bytes they were read from.
        QHash<QByteArray, QList<int>> byRecord;
        for (int c = 0; c < current.size(); ++c)
            byRecord[current[c].raw()].append(c);
        const auto claim = [&](const QByteArray &record) {
            const auto it = byRecord.find(record);
            return it == byRecord.end() || it->isEmpty() ? -1 : it->takeFirst();
        };
        QList<int> owner(current.size(), kOthers);
        found = QList<int>(staging.rowCount(), -1);
        for (int s = 0; s < staging.rowCount(); ++s) {
            if (staging.record(s).isEmpty())
                continue;
            found[s] = claim(staging.record(s));
            if (found[s] >= 0)
                owner[found[s]] = s;
        }
        for (const QByteArray &record : staging.takenOut()) {
            const int c = claim(record);
            if (c >= 0)
                owner[c] = kTakenOut;
        }

        entries.clear();
        for (int c = 0; c < current.size(); ++c) {
            if (owner[c] != kTakenOut)
                entries.append({owner[c], c});
        }
        for (int s = 0; s < staging.rowCount(); ++s) {
            if (found[s] < 0 && !outdated(s))
                entries.append({s, -1});
        }
        QSet<QString> keys;
        writes.clear();
        int ordinal = 0;
        for (const Entry &e : std::as_const(entries)) {
            if (e.row == kOthers) {
                keys.insert(tableRowKey(side, old, current[e.current]));
                writes.append(Fate::Write);
                continue;
            }
            const QString key = rowKey(staging, e.row);
            if (unnamed(e.row)) {
                writes.append(Fate::Unnamed);
            } else if (!take(e.row, key, ++ordinal)) {
                writes.append(Fate::Refused);
            } else if (keys.contains(key)) {
                writes.append(Fate::Repeated);
            } else {
                keys.insert(key);
                writes.append(Fate::Write);
            }
        }
        // The form stays live while the rows are walked; a copy changed meanwhile is
        // merged again.
        return staging.rowCount() == int(found.size());
    };

    QList<QByteArray> records; // each row as written
    const auto fill = [&](DbfTable &table) {
        records = QList<QByteArray>(entries.size());
        for (int i = 0; i < entries.size(); ++i) {
            if (writes[i] != Fate::Write)
                continue;
            const Entry &e = entries[i];
            DbfRow row = e.current >= 0 ? carriedRow(table, old, current[e.current]) : table.newRow();
            if (e.row >= 0) {
                for (int f = 0; f < side.tableFields.size(); ++f) {
                    if (e.current < 0 || staging.isEdited(e.row, f))
                        row.setText(side.tableFields[f], staging.value(e.row, staging.columns()[f].field).toString());
                }
            }
            records[i] = row.raw();
            if (table.append(row) < 0)
                return false;
        }
        return true;
    };
    if (!rewriteTableFromRows(old, plan, fill, message))
        return false;

    // The page's rows stay as the user has them; each now stands for the bytes it was
    // written as. One left out stands for none, as a row the table does not hold; a row
    // the table no longer held as read keeps its old bytes, so that no later write puts
    // it back over what the others wrote.
    QList<QByteArray> written(staging.rowCount());
    for (int s = 0; s < staging.rowCount() && s < found.size(); ++s) {
        if (outdated(s))
            written[s] = staging.record(s);
    }
    *counts = {};
    for (int i = 0; i < entries.size(); ++i) {
        const Entry &e = entries[i];
        if (e.row < 0)
            continue;
        if (writes[i] == Fate::Repeated)
            ++counts->repeated;
        if (writes[i] == Fate::Refused)
            ++counts->refused;
        if (writes[i] == Fate::Unnamed)
            ++counts->unnamed;
        if (writes[i] != Fate::Write)
            continue;
        written[e.row] = records[i];
        ++counts->written;
    }
    staging.rowsWritten(written);
    return true;
}

// keepExisting: rows the table holds already are written also when projectOnly would
// leave their subcompartment out, as the apply adds to the table.
ApplyResult applySideTable(const SideTable &side, StagingTable &staging, const QString &projectDir,
                           bool projectOnly, bool keepExisting, const QString &writeMessage)
{
    ApplyResult result;
    if (!BatchRun::checkProjectFolder(projectDir))
        return result;
    // The project's subcompartments first: a list a data file is missing from would call
    // that file's subcompartments outside the project, so the apply changes nothing then.
    QSet<QString> project;
    if (projectOnly) {
        messageLog().clear();
        const ProjectPodotdelKeys keys = projectPodotdelKeys(projectDir);
        if (!keys.unread.isEmpty()) {
            result.unread = keys.unread;
            result.message = keys.refusal;
            return result;
        }
        for (const QString &key : keys.keys)
            project.insert(key.toLower());
    }
    const QString path = projectFilePath(projectDir, side.fileName);
    if (!QFileInfo::exists(path))
        side.create(projectDir);
    if (!QFileInfo::exists(path)) {
        result.message = QStringLiteral("Не може да бъде създаден файл %1").arg(path);
        return result;
    }
    DbfTable old;
    if (!old.open(path, DbfTable::Mode::ReadOnly)) {
        result.message = fileOpenFailureText(path, old.errorReason());
        return result;
    }
    QSet<QString> existing;
    if (keepExisting) {
        old.forEachRow([&](int, const DbfRow &row) {
            existing.insert(tableRowKey(side, old, row));
            return true;
        });
    }

    // A row just inserted and left blank is no row, as when the user moves off it.
    staging.settleInserted();
    // The new table takes the old one's place only when whole.
    startProgress(writeMessage, staging.rowCount());
    WriteBackCounts counts;
    const bool written = writeBack(side, staging, old, [&](int row, const QString &key, int ordinal) {
        progressSink().setProgress(std::min(ordinal, staging.rowCount()));
        progressSink().processEvents();
        const QString pod = podKey(staging.text(row, 0).toLongLong(), staging.text(row, 1));
        return !projectOnly || project.contains(pod.toLower()) || existing.contains(key);
    }, &counts, &result.message);
    progressSink().closeWindow();
    if (!written)
        return result;
    result.applied = true;
    result.written = counts.written;
    result.repeated = counts.repeated;
    result.outsideProject = counts.refused;
    result.unnamed = counts.unnamed;
    result.tableRows = old.rowCount();
    return result;
}

CorrespondenceResult testSideTable(const QString &projectDir, const QString &fileName, const QString &title,
                                   const QString &listProgress, const QString &noRowsText, const QString &missingInTable)
{
    CorrespondenceResult result;
    if (!BatchRun::checkProjectFolder(projectDir))
        return result;
    const QString path = projectFilePath(projectDir, fileName);
    result.error = true;
    if (!QFileInfo::exists(path)) {
        result.message = QStringLiteral("Не може да бъде намерен файл %1").arg(path);
        return result;
    }
    DbfTable table;
    if (!table.open(path, DbfTable::Mode::ReadOnly)) {
        result.message = fileOpenFailureText(path, table.errorReason());
        return result;
    }
    result.error = false;
    messageLog().clear();
    // A data file that cannot be read would have its subcompartments reported as missing
    // from the data files: the test names it instead.
    const ProjectPodotdelKeys keys = projectPodotdelKeys(projectDir);
    if (!keys.unread.isEmpty()) {
        result.error = true;
        result.unread = keys.unread;
        result.message = keys.refusal;
        return result;
    }
    const QStringList &project = keys.keys;
    if (project.isEmpty()) {
        result.message = QStringLiteral("Липсват таксационни данни!");
        return result;
    }
    startProgress(listProgress, table.recordCount());
    QStringList listed;
    QSet<QString> listedKeys;
    table.forEachRow([&](int record, const DbfRow &row) {
        progressSink().setProgress(record + 1);
        const QString key = podKey(row.integer(u"OTD"), row.text(u"POD"));
        if (!listedKeys.contains(key.toLower())) {
            listedKeys.insert(key.toLower());
            listed.append(key);
        }
        return true;
    });
    progressSink().closeWindow();
    table.close();
    if (listed.isEmpty()) {
        result.message = noRowsText;
        return result;
    }
    QSet<QString> projectKeys;
    for (const QString &key : project)
        projectKeys.insert(key.toLower());
    result.report = {title, QStringLiteral("%1 %2г.").arg(appState().ProjectTitle, appState().ProjectYear),
                     QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat), QStringLiteral("---"),
                     QString()};
    for (const QString &key : project) {
        if (!listedKeys.contains(key.toLower()))
            result.report.append(QStringLiteral("%1 -> %2").arg(key, missingInTable));
    }
    for (const QString &key : listed) {
        if (!projectKeys.contains(key.toLower()))
            result.report.append(QStringLiteral("%1 -> Липсва в таксационните данни").arg(key));
    }
    if (result.report.size() == 5)
        result.report.append(QStringLiteral("Данните са коректни!"));
    return result;
}

bool saveCsv(const StagingTable &staging, const QString &path, const QString &header, QString *message)
{
    QByteArray bytes = codepage::encodeWin1251(header) + "\r\n";
    for (int i = 0; i < staging.rowCount(); ++i) {
        QStringList values;
        for (int c = 0; c < staging.columnCount(); ++c)
            values.append(staging.text(i, c));
        bytes += codepage::encodeWin1251(values.join(QLatin1Char(';'))) + "\r\n";
    }
    QString reason;
    if (replaceFileContents(path, bytes, &reason))
        return true;
    if (message)
        *message = fileWriteFailureText(path, reason);
    return false;
}

} // namespace

const QList<StagingTable::Column> &imotiStagingColumns()
{
    static const QList<StagingTable::Column> columns = {
        {QStringLiteral("OTD"), QStringLiteral("отдел"), 0, 50},
        {QStringLiteral("POD"), QStringLiteral("подотдел"), 10, 70},
        {QStringLiteral("IMOT_ID"), QStringLiteral("идентификатор на имот"), 32, 150},
    };
    return columns;
}

const QList<StagingTable::Column> &oldpodStagingColumns()
{
    static const QList<StagingTable::Column> columns = {
        {QStringLiteral("OTD"), QStringLiteral("отдел"), 0, 70},
        {QStringLiteral("POD"), QStringLiteral("подотдел"), 10, 70},
        {QStringLiteral("OLDOTD"), QStringLiteral("стар отдел"), 0, 80},
        {QStringLiteral("OLDPOD"), QStringLiteral("стар подотдел"), 10, 90},
        {QStringLiteral("ZABEL"), QStringLiteral("забележка"), 10, 70},
    };
    return columns;
}

StagingLoadResult LoadCSVImoti(StagingTable &staging, const QString &path, bool keepRows, qint64 areaLimit)
{
    return loadImoti(staging, path, keepRows, areaLimit, true);
}

StagingLoadResult LoadCSVImoti_Standart(StagingTable &staging, const QString &path, bool keepRows)
{
    return loadImoti(staging, path, keepRows, 0, false);
}

StagingLoadResult LoadCSV_Oldpod_TrelisInt(StagingTable &staging, const QString &path, qint64 areaLimit,
                                           qint64 shareLimit)
{
    return loadOldpod(staging, path, areaLimit, shareLimit, true);
}

StagingLoadResult LoadCSV_Oldpod_Manual(StagingTable &staging, const QString &path)
{
    return loadOldpod(staging, path, 0, 0, false);
}

ProjectPodotdelKeys projectPodotdelKeys(const QString &projectDir)
{
    const int last = GetLastOtdel(projectDir);
    startProgress(QStringLiteral("Списък подотдели..."), last);
    const ProjectSubcompartments list = listProjectSubcompartments(projectDir, [&](int otdel) {
        progressSink().setProgressText(QStringLiteral("отдел %1").arg(otdel));
        progressSink().setProgress(std::min(otdel, last));
        progressSink().processEvents();
    });
    progressSink().closeWindow();
    ProjectPodotdelKeys keys;
    for (const ProjectSubcompartment &p : list.records)
        keys.keys.append(podKey(p.otdel, PodotdelCodeToName(p.pod)));
    keys.unread = list.unread;
    if (!list.complete())
        keys.refusal = list.refusalText();
    return keys;
}

bool readImotiTable(StagingTable &staging, const QString &projectDir, QString *message)
{
    return readSideTable(imotiSide(), staging, projectDir, message);
}

bool readOldpodTable(StagingTable &staging, const QString &projectDir, QString *message)
{
    return readSideTable(oldpodSide(), staging, projectDir, message);
}

ApplyResult ImotiIn(StagingTable &staging, const QString &projectDir, bool projectOnly)
{
    return applySideTable(imotiSide(), staging, projectDir, projectOnly, false, QStringLiteral("Въвеждане на имоти от файл..."));
}

ApplyResult Oldpod_In(StagingTable &staging, const QString &projectDir, bool projectOnly)
{
    messageLog().clear();
    return applySideTable(oldpodSide(), staging, projectDir, projectOnly, true,
                          QStringLiteral("Въвеждане на стари подотдели..."));
}

CorrespondenceResult ImotiTest(const QString &projectDir)
{
    return testSideTable(projectDir, QStringLiteral("imoti.dbf"), QStringLiteral("Имоти - Тест за съответствие"),
                         QStringLiteral("Списък имоти..."), QStringLiteral("Липсват данни за имоти!"),
                         QStringLiteral("Липсва в списъка с имоти"));
}

CorrespondenceResult Oldpod_Test(const QString &projectDir)
{
    return testSideTable(projectDir, QStringLiteral("podotd.dbf"),
                         QStringLiteral("Стари подотдели - Тест за съответствие"),
                         QStringLiteral("Списък стари подотдели..."), QStringLiteral("Липсват данни за стари подотдели!"),
                         QStringLiteral("Липсва в списъка със стари подотдели"));
}

bool emptySideTable(StagingTable &staging, const QString &projectDir, const QString &fileName, QString *message)
{
    DbfTable table;
    if (!table.open(projectFilePath(projectDir, fileName), DbfTable::Mode::ReadWrite)) {
        if (message)
            *message = fileOpenFailureText(fileName, table.errorReason());
        return false;
    }
    const SideTable &side = fileName == imotiSide().fileName ? imotiSide() : oldpodSide();
    // The rows the page read go, put in place whole: all of them, or none.
    WriteBackCounts counts;
    QString error;
    if (!writeBack(side, staging, table, [](int, const QString &, int) { return false; }, &counts, &error)) {
        if (message)
            *message = error;
        return false;
    }
    // The page's rows are gone; what is left are the rows others wrote.
    staging.reset();
    readSideTable(side, staging, projectDir, nullptr);
    return true;
}

bool saveImotiCsv(const StagingTable &staging, const QString &path, QString *message)
{
    return saveCsv(staging, path, QStringLiteral("Отдел;Подотдел;Идентификатор_на_имот"), message);
}

bool saveOldpodCsv(const StagingTable &staging, const QString &path, QString *message)
{
    return saveCsv(staging, path, QStringLiteral("Нов_отдел;Нов_подотдел;Стар_отдел;Стар_подотдел;Забележка"), message);
}
