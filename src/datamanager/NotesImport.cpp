/*
 * Imports subcompartment notes from a semicolon CSV into the notes table and deletes notes. One
 * import replaces the table's contents with up to four text rows per line; the other merges one
 * text per line into the existing notes. Where the project's subcompartments are needed, they are
 * read from the data files, and a file that cannot be read stops the change before the table is
 * touched. readNoteLines parses and checks the CSV lines, which are then matched to project
 * subcompartments by their "otd:name" key and counted in ProjectCounters for the closing summary.
 * Writes go through rewriteTableFromRows, whose plan callback sees the rows as the table holds
 * them at write time.
 */
#include "datamanager/NotesImport.h"

#include "core/app/AppState.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/project/NotesTable.h"
#include "core/project/ProjectSubcompartments.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "core/util/CsvText.h"
#include "datamanager/CsvImportFile.h"
#include "platform/DbfTable.h"
#include "platform/TableRewrite.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <optional>

#include <array>

namespace {

// The CSV column names the header is read by; the one-row import uses only kRows[0] as its text
// column.
const QString kOtd = QStringLiteral("Отдел");
const QString kPod = QStringLiteral("Подотдел");
const QStringList kRows = {QStringLiteral("Ред1"), QStringLiteral("Ред2"), QStringLiteral("Ред3"), QStringLiteral("Ред4")};

// The key shared by project counters, marked sets and table rows: 12 and "а" give "12:а".
QString key(int otd, const QString &name)
{
    return QString::number(otd) + QLatin1Char(':') + name;
}

// One accepted CSV line; the one-row import reads only rows[0] and leaves the others empty.
struct NoteLine {
    int otd = 0;
    QString name;
    std::array<QString, 4> rows;
};

} // namespace

ProjectPodotdels projectPodotdels(const QString &projectDir)
{
    // processEvents runs on each progress callback so that the window keeps handling events during
    // the scan.
    const ProjectSubcompartments scanned =
        listProjectSubcompartments(projectDir, [](int) { progressSink().processEvents(); });
    ProjectPodotdels project;
    for (const ProjectSubcompartment &p : scanned.records)
        project.list.append({int(p.otd), PodotdelCodeToName(p.pod), p.marked});
    project.unread = scanned.unread;
    // refusal is set only for an incomplete scan; unread is copied either way.
    if (!scanned.complete())
        project.refusal = scanned.refusalText();
    return project;
}

QString notesCsvHeader()
{
    // A trailing delimiter follows the last column: "Отдел;Подотдел;Ред1;Ред2;Ред3;Ред4;".
    return (QStringList{kOtd, kPod} + kRows).join(QLatin1Char(';')) + QLatin1Char(';');
}

namespace {

// Reads the file's header by the import's names; false with the message of a file that
// cannot be used (empty for a missing or too short one).
bool openNotesCsv(CsvImportFile &file, const QString &path, const QStringList &names, NotesImportResult &result)
{
    // The import's names go in as both name lists of read, with quoted records expected;
    // result.message takes statusMessage's text whatever the status is.
    const CsvImportFile::Status status =
        file.read(path, names, names, CsvImportFile::Records::Quoted);
    result.message =
        file.statusMessage(status, path, QStringLiteral("Невалиден CSV файл \"%1\". Не е разпознат разделител!"));
    return status == CsvImportFile::Status::Ok;
}

// Every data line with a compartment, a name and at least one text; the bad ones are
// reported with their numbers.
QList<NoteLine> readNoteLines(const CsvImportFile &file, const QString &path, int rowCount, QStringList &log)
{
    // The log opens with the project's title, year and a blank line, even when no line is bad.
    log.append(QStringLiteral("Импортиране на допълнителна информация за %1 %2")
                   .arg(appState().ProjectTitle, appState().ProjectYear));
    log.append(QString());
    QList<NoteLine> lines;
    const QStringList &records = file.records();
    for (int i = 0; i < records.size(); ++i) {
        // row is the 1-based number among the file's records, as the messages show it.
        const int row = i + 1;
        if (file.unclosedQuote(i)) {
            log.append(unclosedQuoteLine(row, path));
            continue;
        }
        const QStringList fields = SplitCsvLine(records[i], file.delimiter());
        // Two fields or fewer leave no room for a text, so the line is reported and skipped.
        if (fields.size() <= 2) {
            log.append(QStringLiteral("Некоректни данни в ред %1, файл %2").arg(row).arg(path));
            continue;
        }
        NoteLine line;
        const QString otdText = file.field(fields, kOtd).trimmed();
        bool ok = false;
        line.otd = otdText.toInt(&ok);
        // An empty compartment passes with otd 0, so the line is dropped below without a message;
        // any other value must be an integer from 1 to 9999.
        if (!otdText.isEmpty() && (!ok || line.otd < 1 || line.otd > 9999)) {
            log.append(
                QStringLiteral("Невалиден номер на отдел \"%1\" в ред %2, файл %3").arg(quotedLineText(otdText)).arg(row).arg(path));
            continue;
        }
        const QString name = file.field(fields, kPod).trimmed();
        // An empty name, or one starting with "*", passes unchecked but leaves name empty, so the
        // line is dropped below without a message. Any other name must map to a nonzero code and
        // is cut to 10 characters.
        if (!name.isEmpty() && !name.startsWith(QLatin1Char('*'))) {
            if (PodotdelNameToCode(name) == 0) {
                log.append(
                    QStringLiteral("Невалидно име за подотдел \"%1\" в ред %2, файл %3").arg(quotedLineText(name)).arg(row).arg(path));
                continue;
            }
            line.name = name.left(10);
        }
        bool anyText = false;
        // Only the first rowCount text columns are read, and their texts are not trimmed.
        for (int r = 0; r < rowCount; ++r) {
            line.rows[r] = file.field(fields, kRows[r]);
            anyText = anyText || !line.rows[r].isEmpty();
        }
        // A line is kept only with a compartment, a name and at least one nonempty text.
        if (line.otd > 0 && !line.name.isEmpty() && anyText)
            lines.append(line);
    }
    return lines;
}

// The subcompartments of the data files, each once in file order, with the count of
// notes that name it.
struct ProjectCounters {
    // order lists each key once in file order; counters start at 0 and count what names the key;
    // marked holds the keys of marked subcompartments.
    QStringList order;
    QHash<QString, int> counters;
    QSet<QString> marked;
    QStringList unread;
    QString refusal;

    explicit ProjectCounters(const QString &projectDir)
    {
        const ProjectPodotdels project = projectPodotdels(projectDir);
        unread = project.unread;
        refusal = project.refusal;
        for (const ProjectPodotdel &p : project.list) {
            const QString k = key(p.otd, p.name);
            // A subcompartment listed twice keeps one key and a zero count.
            if (!counters.contains(k))
                order.append(k);
            counters.insert(k, 0);
            if (p.marked)
                marked.insert(k);
        }
    }

    // A data file that could not be read would have the notes of its subcompartments
    // refused, or dropped from the table, as outside the project: the import changes
    // nothing then, and names the files.
    bool refused(NotesImportResult &result) const
    {
        // With every data file read, there is nothing to refuse.
        if (unread.isEmpty())
            return false;
        result.log.append(QString());
        result.log.append(unread);
        result.log.append(QStringLiteral("Допълнителната информация не беше променена."));
        result.message = refusal;
        return true;
    }

    // Counts the keys named by nothing, by exactly one note, and by more; in marked-only mode the
    // headline shows markedCount instead of the single count. Only the repeated keys are listed,
    // up to 999 of them.
    void appendSummary(QStringList &log, bool markedOnly, int markedCount, const QString &tooMany) const
    {
        // A project with no subcompartments adds no summary.
        if (order.isEmpty())
            return;
        int once = 0;
        int none = 0;
        QStringList repeated;
        for (const QString &k : order) {
            const int n = counters.value(k);
            if (n == 0)
                ++none;
            else if (n == 1)
                ++once;
            else
                repeated.append(QStringLiteral("[%1] Дублирана информация (%2 пъти)").arg(k).arg(n));
        }
        log.append(QString());
        log.append(QStringLiteral("---"));
        log.append(markedOnly ? QStringLiteral("Маркирани подотдели с допълнителна информация: %1").arg(markedCount)
                              : QStringLiteral("Подотдели с допълнителна информация: %1").arg(once));
        log.append(QStringLiteral("Подотдели без допълнителна информация: %1").arg(none));
        if (!repeated.isEmpty()) {
            log.append(QStringLiteral("Подотдели с дублирана допълнителна информация: %1").arg(repeated.size()));
            log.append(QString());
            log.append(repeated.mid(0, 999));
            if (repeated.size() > 1000)
                log.append(tooMany);
        }
    }
};

QString notImportedLine(int otd, const QString &name)
{
    return QStringLiteral("[%1:%2] Информацията не беше импортирана, подотделa липсва в проекта").arg(otd).arg(name);
}

} // namespace

NotesImportResult importNotesCsv(DbfTable &notes, const QString &path, const QString &projectDir, bool markedOnly)
{
    NotesImportResult result;
    CsvImportFile file;
    if (!openNotesCsv(file, path, QStringList{kOtd, kPod} + kRows, result))
        return result;
    // Every line is read before the table is touched.
    const QList<NoteLine> lines = readNoteLines(file, path, 4, result.log);
    // The refusal comes before any table row is read, so an incomplete project leaves the notes
    // untouched.
    ProjectCounters project(projectDir);
    if (project.refused(result))
        return result;

    // The table is written anew and put in place whole, so that a full disk or an
    // interruption leaves the old notes or the new ones. With the marked-only flag the
    // notes of the other subcompartments are carried over.
    const int otdField = notes.fieldIndex(u"OTD");
    const int podField = notes.fieldIndex(u"POD");
    QList<DbfRow> kept;
    // The rows of unmarked subcompartments are gathered here only to size the question below; plan
    // gathers them again at the write.
    if (markedOnly) {
        notes.forEachRow([&](int, const DbfRow &row) {
            if (!project.marked.contains(key(int(row.integer(otdField)), row.text(podField))))
                kept.append(row);
            return true;
        });
    }
    // Points into lines, which lives until the function returns.
    QList<const NoteLine *> taken;
    for (const NoteLine &line : lines) {
        const QString k = key(line.otd, line.name);
        // A line that names no project subcompartment is logged and dropped.
        if (!project.counters.contains(k)) {
            result.log.append(notImportedLine(line.otd, line.name));
            continue;
        }
        // Counted before the marked filter, so in marked-only mode the summary also counts the
        // lines of unmarked subcompartments.
        ++project.counters[k];
        if (markedOnly && !project.marked.contains(k))
            continue;
        taken.append(&line);
    }
    const int written = int(taken.size());
    // Lines that cannot be taken are named in the message window, but a table that would
    // end with fewer notes than the file has lines is replaced only when the user says so.
    const int dataLines = file.dataLineCount();
    // With ten data lines, two of them rejected and nothing kept, 8 is less than 10 and the user
    // is asked; a no leaves the table as it was. In marked-only mode the kept rows can make up the
    // difference.
    if (kept.size() + taken.size() < dataLines
        && !askYesNo(QStringLiteral("Файлът %1 съдържа %2 реда с данни, а в таблицата ще останат %3 записа. Редовете, "
                                    "които не могат да бъдат въведени, ще бъдат изброени в прозореца със съобщения.\n\n"
                                    "Да бъдат ли заменени данните в таблицата?")
                         .arg(path)
                         .arg(dataLines)
                         .arg(kept.size() + taken.size()),
                     QStringLiteral("Въвеждане на допълнителна информация към подотделите"),
                     UserMessages::Icon::Warning)) {
        result.log.append(QString());
        result.log.append(QStringLiteral("Допълнителната информация не беше променена."));
        return result;
    }
    QString error;
    // The other subcompartments' notes are carried as the table holds them at the write.
    const auto plan = [&](const QList<DbfRow> &rows) {
        kept.clear();
        for (const DbfRow &row : rows) {
            if (markedOnly && !project.marked.contains(key(int(row.integer(otdField)), row.text(podField))))
                kept.append(row);
        }
        return true;
    };
    // The new table gets the kept rows first, carried by carriedRow, then the taken lines in file
    // order; a failed append makes the writer answer false.
    const bool rewritten = rewriteTableFromRows(notes, plan, [&](DbfTable &table) {
        for (const DbfRow &old : kept) {
            if (table.append(carriedRow(table, notes, old)) < 0)
                return false;
            progressSink().processEvents();
        }
        // Duplicate lines are all written, and the summary lists their keys as repeated.
        for (const NoteLine *line : taken) {
            DbfRow row = table.newRow();
            row.setInteger(u"OTD", line->otd);
            row.setText(u"POD", line->name);
            for (int r = 0; r < 4; ++r)
                row.setText(QStringLiteral("ROW%1").arg(r + 1), line->rows[r]);
            if (table.append(row) < 0)
                return false;
            progressSink().processEvents();
        }
        return true;
    }, &error);
    // error carries rewriteTableFromRows' message; the log keeps the lines collected so far.
    if (!rewritten) {
        result.message = error;
        return result;
    }
    result.imported = true;
    // written is the number of lines taken, used as the marked-only headline count.
    project.appendSummary(result.log, markedOnly, written,
                          QStringLiteral("Твърде много дублирана информация, проверете файла!"));
    return result;
}

NotesImportResult importNotesOneRow(DbfTable &notes, const QString &path, const QString &projectDir, bool markedOnly,
                                    bool firstPosition)
{
    NotesImportResult result;
    CsvImportFile file;
    // The header is read by this import's three columns, and readNoteLines below reads one text
    // per line.
    if (!openNotesCsv(file, path, QStringList{kOtd, kPod, kRows[0]}, result))
        return result;
    const QList<NoteLine> lines = readNoteLines(file, path, 1, result.log);
    // Built here only for the marked filter; otherwise it is built later, and only if there are
    // notes to write.
    std::optional<ProjectCounters> project;
    if (markedOnly) {
        project.emplace(projectDir);
        if (project->refused(result))
            return result;
    }

    struct Entry {
        int otd = 0;
        QString name;
        std::array<QString, 4> rows;
    };
    QList<Entry> entries;
    // Each row's raw bytes are kept so that the rewrite can check that the table has not changed
    // since.
    QList<QByteArray> read; // the rows the lines are merged into
    // entries start as the table's notes, one per row, and the lines are merged into them.
    notes.forEachRow([&](int, const DbfRow &row) {
        read.append(row.raw());
        Entry e{int(row.integer(u"OTD")), row.text(u"POD"), {}};
        for (int r = 0; r < 4; ++r)
            e.rows[r] = row.text(QStringLiteral("ROW%1").arg(r + 1));
        entries.append(e);
        return true;
    });

    // The number of lines that pass the marked filter, used as the marked-only headline count.
    int counted = 0;
    for (const NoteLine &line : lines) {
        if (markedOnly && !project->marked.contains(key(line.otd, line.name)))
            continue;
        ++counted;
        const QString &text = line.rows[0];
        // The first entry with the same compartment and name takes the text.
        const auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry &e) {
            return e.otd == line.otd && e.name == line.name;
        });
        // A subcompartment with no notes yet gets a new entry with the text in its first row.
        if (found == entries.end()) {
            entries.append({line.otd, line.name, {text}});
            continue;
        }
        QStringList used;
        for (const QString &r : found->rows) {
            if (!r.isEmpty())
                used.append(r);
        }
        // With all four rows full, the text is reported and dropped.
        if (used.size() == 4) {
            result.log.append(QStringLiteral("[%1:%2] Липсва свободна позиция").arg(line.otd).arg(line.name));
            continue;
        }
        // With firstPosition, the text goes first and the others follow packed, empty rows
        // squeezed out: {"a","","b",""} plus "x" gives {"x","a","b",""}. Otherwise the text fills
        // the first empty row, giving {"a","x","b",""}. Fewer than four used rows guarantee an
        // empty one for find.
        if (firstPosition) {
            used.prepend(text);
            for (int r = 0; r < 4; ++r)
                found->rows[r] = used.value(r);
        } else {
            *std::find(found->rows.begin(), found->rows.end(), QString()) = text;
        }
    }

    if (!entries.isEmpty()) {
        // The project is read here when the marked filter did not need it; a refusal stops before
        // the table is touched.
        if (!project) {
            project.emplace(projectDir);
            if (project->refused(result))
                return result;
        }
        // With no subcompartments in the project nothing is written, yet the import answers as
        // done.
        if (project->order.isEmpty()) {
            result.log.append(QStringLiteral("Не бяха открити таксационни данни в проекта!"));
            result.imported = true;
            return result;
        }
        // Each compartment's notes in the order of their names, the compartments ascending.
        QList<Entry> output;
        QMap<int, QList<Entry>> byOtdel;
        // Entries outside 1..9999, table rows among them, are left out of the rewritten table
        // without a message.
        for (const Entry &e : entries) {
            if (e.otd >= 1 && e.otd <= 9999)
                byOtdel[e.otd].append(e);
        }
        for (auto it = byOtdel.begin(); it != byOtdel.end(); ++it) {
            QList<Entry> matched;
            for (const Entry &e : it.value()) {
                // An entry of a subcompartment outside the project is logged and left out of the
                // table, whether it came from the file or from the table.
                const auto counter = project->counters.find(key(e.otd, e.name));
                if (counter == project->counters.end()) {
                    result.log.append(notImportedLine(e.otd, e.name));
                    continue;
                }
                // Counts entries, not lines, so a key that the table held twice shows as repeated.
                ++counter.value();
                matched.append(e);
            }
            // Stable, so entries with equal codes keep their order, with table rows ahead of new
            // ones.
            std::stable_sort(matched.begin(), matched.end(), [](const Entry &a, const Entry &b) {
                return PodotdelNameToCode(a.name) < PodotdelNameToCode(b.name);
            });
            output.append(matched);
        }
        // When every entry was dropped, the table is left as it was.
        if (!output.isEmpty()) {
            QString error;
            // The merged notes replace only the rows they were merged from: a table another
            // program wrote meanwhile is left to it, with the message that says so.
            const auto unchanged = [&](const QList<DbfRow> &rows) {
                return std::equal(rows.begin(), rows.end(), read.begin(), read.end(),
                                  [](const DbfRow &row, const QByteArray &raw) { return row.raw() == raw; });
            };
            // The rewritten table holds only output; no other rows are carried over.
            const bool rewritten = rewriteTableFromRows(notes, unchanged, [&](DbfTable &table) {
                for (const Entry &e : output) {
                    DbfRow row = table.newRow();
                    row.setInteger(u"OTD", e.otd);
                    row.setText(u"POD", e.name);
                    for (int r = 0; r < 4; ++r)
                        row.setText(QStringLiteral("ROW%1").arg(r + 1), e.rows[r]);
                    if (table.append(row) < 0)
                        return false;
                }
                return true;
            }, &error);
            if (!rewritten) {
                result.message = error;
                return result;
            }
        }
    }
    result.imported = true;
    // Without marked-only and without entries, no project was read and no summary is added.
    if (project)
        project->appendSummary(result.log, markedOnly, counted,
                               QStringLiteral("Твърде много дублирана информация, проверете файла..."));
    return result;
}

// Answers the number of rows removed, 0 without a write when none match, or -1 with error, plus
// unread when the project could not be read.
int deleteNotes(DbfTable &notes, const QString &projectDir, bool markedOnly, QString *error, QStringList *unread)
{
    QSet<QString> marked;
    if (markedOnly) {
        // A marked subcompartment in a data file that cannot be read would keep its notes.
        const ProjectPodotdels project = projectPodotdels(projectDir);
        if (!project.unread.isEmpty()) {
            if (error)
                *error = project.refusal;
            if (unread)
                *unread = project.unread;
            return -1;
        }
        for (const ProjectPodotdel &p : project.list) {
            if (p.marked)
                marked.insert(key(p.otd, p.name));
        }
    }
    const int otdField = notes.fieldIndex(u"OTD");
    const int podField = notes.fieldIndex(u"POD");
    QList<DbfRow> kept;
    int deleted = 0;
    // Without markedOnly every row counts as deleted, and the table is rewritten empty.
    notes.forEachRow([&](int, const DbfRow &row) {
        if (markedOnly && !marked.contains(key(int(row.integer(otdField)), row.text(podField))))
            kept.append(row);
        else
            ++deleted;
        return true;
    });
    // With nothing to remove, the table is not rewritten.
    if (deleted == 0)
        return 0;
    // Written anew and put in place whole: all the notes go, or none; those kept are
    // the others as the table holds them at the write.
    const auto plan = [&](const QList<DbfRow> &rows) {
        kept.clear();
        // The count is redone on the rows at write time, so the number returned matches what was
        // removed.
        deleted = 0;
        for (const DbfRow &row : rows) {
            if (markedOnly && !marked.contains(key(int(row.integer(otdField)), row.text(podField))))
                kept.append(row);
            else
                ++deleted;
        }
        return true;
    };
    const bool rewritten = rewriteTableFromRows(notes, plan, [&](DbfTable &table) {
        for (const DbfRow &old : kept) {
            if (table.append(carriedRow(table, notes, old)) < 0)
                return false;
        }
        return true;
    }, error);
    return rewritten ? deleted : -1;
}
