/*
 * Tests importNotesCsv, importNotesOneRow and deleteNotes against a notes DBF table built by the
 * fixture, with columns OTD, POD and ROW1 to ROW4, in a scratch project whose compartment 3 has а
 * (marked) and б and whose compartment 4 has а. Each test fills the table with addNote, writes a
 * CSV, runs an import, and compares the whole table read back by allNotes with the log lines of
 * the result. The cases cover a round trip through ExportTableToCsv, line-by-line parsing of bad
 * and quoted lines, marked-only mode and where a one-row import puts its text. A kill test stops
 * the full import at each pause or under a file-size limit, expects the old table or the new one,
 * and expects removeProjectLeftovers followed by a rerun to give exactly the files of an
 * uninterrupted run.
 */
#include "core/app/AppState.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/project/ProjectLeftovers.h"
#include "core/record/SubcompartmentNames.h"
#include "core/record/SubcompartmentRecord.h"
#include "core/util/TableCsvExport.h"
#include "datamanager/NotesImport.h"
#include "platform/CodePage.h"
#include "platform/DbfTable.h"
#include "support/FileTree.h"
#include "support/KillAt.h"
#include "support/TestFiles.h"
#include "support/TestProject.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {

using Note = std::array<QString, 6>; // OTD, POD, ROW1..ROW4

class NotesImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Names must exist before writeOtdel turns subcompartment names into codes.
        ASSERT_TRUE(BuildPodotdelNames());
        openTestProject(dir.path());
        // Compartment 3: а (marked), б; compartment 4: а.
        writeOtdel(3, {{QStringLiteral("а"), true}, {QStringLiteral("б"), false}});
        writeOtdel(4, {{QStringLiteral("а"), false}});
        QList<DbfField> fields{DbfField::integer(QStringLiteral("OTD")), DbfField::character(QStringLiteral("POD"), 10)};
        for (int r = 1; r <= 4; ++r)
            fields.append(DbfField::character(QStringLiteral("ROW%1").arg(r), 254));
        // OTD is an integer, POD is 10 characters and each ROW column is 254 characters.
        ASSERT_TRUE(notes.create(dir.file(QStringLiteral("notes.dbf")), fields));
    }

    // Writes one record per pair into the compartment's file under directory otd / 40, so 3 goes
    // to 0/3.yrd and 9999 to 249/9999.yrd.
    void writeOtdel(int otd, const QList<std::pair<QString, bool>> &pods)
    {
        QByteArray bytes;
        for (const auto &[name, marked] : pods) {
            TPodotdelRec r{};
            r.OTD = uint16_t(otd);
            r.POD = PodotdelNameToCode(name);
            r.MARK = marked ? 1 : 0;
            bytes += podotdelRecordBytes(r);
        }
        dir.write(QStringLiteral("%1/%2.yrd").arg(otd / 40).arg(otd), bytes);
    }

    // note[0] is parsed as an integer and note[2..5] go to ROW1..ROW4; an ASSERT in this helper
    // returns only from the helper.
    void addNote(const Note &note)
    {
        DbfRow row = notes.newRow();
        row.setInteger(u"OTD", note[0].toInt());
        row.setText(u"POD", note[1]);
        for (int r = 0; r < 4; ++r)
            row.setText(QStringLiteral("ROW%1").arg(r + 1), note[r + 2]);
        ASSERT_GE(notes.append(row), 0);
    }

    // Reads rows in table order with OTD as text, so notes compare as strings such as "3", and row
    // order matters in every comparison.
    QList<Note> allNotes() const
    {
        QList<Note> list;
        notes.forEachRow([&](int, const DbfRow &row) {
            Note n{row.text(u"OTD"), row.text(u"POD")};
            for (int r = 0; r < 4; ++r)
                n[r + 2] = row.text(QStringLiteral("ROW%1").arg(r + 1));
            list.append(n);
            return true;
        });
        return list;
    }

    // Writes the bytes as given; callers encode to Windows-1251 themselves.
    QString csv(const QByteArray &text) { return dir.write(QStringLiteral("in.csv"), text); }

    TestDir dir;
    DbfTable notes;
};

TEST_F(NotesImportTest, SavedNotesReadBackTheSame)
{
    // Fields hold semicolons, quotes and doubled quotes, and one note has only an empty last row,
    // to test quoting both ways.
    const QList<Note> original = {
        {QStringLiteral("3"), QStringLiteral("а"), QStringLiteral("текст; с точка и запетая"),
         QStringLiteral("\"в кавички\" и още"), QStringLiteral("ред; \"\"; ред"), QString()},
        {QStringLiteral("4"), QStringLiteral("а"), QStringLiteral("просто"), QString(), QString(),
         QStringLiteral("последен")},
    };
    for (const Note &n : original)
        addNote(n);
    const QString path = dir.file(QStringLiteral("notes.csv"));
    ASSERT_TRUE(ExportTableToCsv(notes, path, notesCsvHeader(), false));
    deleteNotes(notes, dir.path(), false);
    ASSERT_TRUE(allNotes().isEmpty());

    const NotesImportResult result = importNotesCsv(notes, path, dir.path(), false);
    ASSERT_TRUE(result.imported) << result.message.toStdString();
    EXPECT_EQ(allNotes(), original);
    EXPECT_TRUE(result.log.contains(QStringLiteral("Подотдели с допълнителна информация: 2")));
    // The project has 3:а, 3:б and 4:а; the notes cover 3:а and 4:а, so 2 have notes and 3:б is
    // the 1 without.
    EXPECT_TRUE(result.log.contains(QStringLiteral("Подотдели без допълнителна информация: 1")));

    // A note holding a line break is written over two lines, which the import reads each on
    // its own: both are named as bad lines and the other notes are read.
    deleteNotes(notes, dir.path(), false);
    addNote({QStringLiteral("3"), QStringLiteral("а"), QStringLiteral("ред\r\nнов ред")});
    addNote(original[1]);
    ASSERT_TRUE(ExportTableToCsv(notes, path, notesCsvHeader(), false));
    const NotesImportResult broken = importNotesCsv(notes, path, dir.path(), false);
    ASSERT_TRUE(broken.imported) << broken.message.toStdString();
    EXPECT_EQ(allNotes(), QList<Note>{original[1]});
    EXPECT_TRUE(broken.log.contains(QStringLiteral("Незатворени кавички в ред 1, файл %1").arg(path)));
    EXPECT_TRUE(broken.log.contains(QStringLiteral("Невалиден номер на отдел \"нов ред\"\" в ред 2, файл %1").arg(path)));
}

// The full import writes the new table whole before it takes the old one's place: killed
// at any moment it leaves the old notes or the new ones, and running it again gives the
// new ones, with nothing left beside the table.
TEST_F(NotesImportTest, AFullImportKilledAtAnyMomentLeavesTheOldNotesOrTheNew)
{
    for (const char *name : {"а", "б"})
        addNote({QStringLiteral("3"), QString::fromUtf8(name), QStringLiteral("стара бележка ") + QString::fromUtf8(name)});
    addNote({QStringLiteral("4"), QStringLiteral("а"), QStringLiteral("стара")});
    csv(codepage::encodeWin1251(QStringLiteral("Отдел;Подотдел;Ред1;Ред2;Ред3;Ред4\r\n3;б;нова;ред 2;;\r\n4;а;друга;;;\r\n")));
    // Builds, for a project directory, a job that opens that project's table afresh and imports
    // its in.csv, so each run and rerun works on its own copy.
    const auto import = [](const QString &project) {
        return [project] {
            DbfTable table;
            if (table.open(QDir(project).filePath(QStringLiteral("notes.dbf"))))
                importNotesCsv(table, QDir(project).filePath(QStringLiteral("in.csv")), project, false);
        };
    };
    const QByteArray old = TestDir::read(dir.file(QStringLiteral("notes.dbf")));
    ScratchDir uninterrupted;
    copyTree(dir.path(), uninterrupted.path());
    // An uninterrupted run on a copy counts the pauses and gives the files that every finished run
    // must match.
    const int pauses = countPauses(import(uninterrupted.path()));
    const QMap<QString, QByteArray> imported = filesUnder(uninterrupted.path());
    // The import must change the table, or the old-or-new check below could not tell the two
    // apart.
    ASSERT_NE(imported.value(QStringLiteral("notes.dbf")), old);

    // One kill at each pause with no size limit, then four size limits with INT_MAX as the pause
    // so that only the limit stops the run.
    QList<std::pair<int, rlim_t>> kills;
    for (int pause = 1; pause <= pauses; ++pause)
        kills.append({pause, RLIM_INFINITY});
    for (rlim_t limit : {200, 600, 1500, 2500})
        kills.append({INT_MAX, limit});
    for (const auto &[pause, limit] : kills) {
        SCOPED_TRACE(testing::Message() << "pause " << pause << ", size " << limit);
        ScratchDir run;
        copyTree(dir.path(), run.path());
        // A run that runKilled reports as not killed is skipped.
        if (!runKilled(import(run.path()), pause, limit))
            continue;
        const QByteArray left = TestDir::read(run.file(QStringLiteral("notes.dbf")));
        // Whatever moment the kill hit, the table is exactly the old bytes or exactly the finished
        // ones.
        EXPECT_TRUE(left == old || left == imported.value(QStringLiteral("notes.dbf")));
        // The next start: the project opens, which sweeps what the kill left, and the
        // import runs again.
        removeProjectLeftovers(run.path());
        import(run.path())();
        // The whole tree must equal the uninterrupted one, so no temporary is left after the sweep
        // and rerun.
        EXPECT_TRUE(filesUnder(run.path()) == imported);
    }
}

TEST_F(NotesImportTest, BadLinesAreReportedAndGoodOnesKept)
{
    addNote({QStringLiteral("4"), QStringLiteral("а"), QStringLiteral("old")});
    // Lines count from 1 after the header: 2 has a bad number, 3 a capital name, 4 too few fields,
    // 5 a compartment missing from the project, and 1 and 6 are good.
    const QString path = csv(codepage::encodeWin1251(QStringLiteral(
        "Отдел;Подотдел;Ред1;Ред2;Ред3;Ред4\r\n"
        "3;а;first\r\n"
        "12a;б;bad number\r\n"
        "3;Б;capital name\r\n"
        "3\r\n"
        "9;а;not in the project\r\n"
        "3;б;second;x\r\n")));
    const NotesImportResult result = importNotesCsv(notes, path, dir.path(), false);
    ASSERT_TRUE(result.imported);
    // A full import replaces the whole table, so the old 4:а note is gone; a line may stop after
    // Ред1 and the missing rows stay empty.
    EXPECT_EQ(allNotes(), (QList<Note>{{QStringLiteral("3"), QStringLiteral("а"), QStringLiteral("first")},
                                       {QStringLiteral("3"), QStringLiteral("б"), QStringLiteral("second"),
                                        QStringLiteral("x")}}));
    const QStringList &log = result.log;
    EXPECT_TRUE(log.contains(QStringLiteral("Невалиден номер на отдел \"12a\" в ред 2, файл %1").arg(path)));
    EXPECT_TRUE(log.contains(QStringLiteral("Невалидно име за подотдел \"Б\" в ред 3, файл %1").arg(path)));
    EXPECT_TRUE(log.contains(QStringLiteral("Некоректни данни в ред 4, файл %1").arg(path)));
    EXPECT_TRUE(log.contains(QStringLiteral("[9:а] Информацията не беше импортирана, подотделa липсва в проекта")));
}

// The last compartment number a project can have is taken; the first beyond it is not.
TEST_F(NotesImportTest, CompartmentNineThousandNineHundredNinetyNineIsTheLastTaken)
{
    // Compartment 9999 gets a record, so its line is kept and only the number check decides for
    // 10000.
    writeOtdel(9999, {{QStringLiteral("а"), false}});
    const QString path = csv(codepage::encodeWin1251(QStringLiteral(
        "Отдел;Подотдел;Ред1;Ред2;Ред3;Ред4\r\n"
        "9999;а;last\r\n"
        "10000;а;beyond\r\n")));
    const NotesImportResult result = importNotesCsv(notes, path, dir.path(), false);
    ASSERT_TRUE(result.imported);
    EXPECT_EQ(allNotes(), (QList<Note>{{QStringLiteral("9999"), QStringLiteral("а"), QStringLiteral("last")}}));
    EXPECT_TRUE(result.log.contains(QStringLiteral("Невалиден номер на отдел \"10000\" в ред 2, файл %1").arg(path)))
        << result.log.join(u'\n').toStdString();
}

TEST_F(NotesImportTest, AnUnusableFileChangesNothing)
{
    addNote({QStringLiteral("4"), QStringLiteral("а"), QStringLiteral("old")});
    const QList<Note> before = allNotes();
    const struct {
        QByteArray text;
        const char *message;
    } cases[] = {
        {"", ""},
        {"Отдел;Подотдел;Ред1;Ред2;Ред3;Ред4\r\n", ""},
        {"no delimiter\r\n3 а x\r\n", "Не е разпознат разделител!"},
        {"Отдел;Подотдел;Ред1\r\n3;а;x\r\n", "Не бяха открити данни за \"Ред2\", \"Ред3\", \"Ред4\""},
    };
    for (const auto &c : cases) {
        const NotesImportResult result = importNotesCsv(notes, csv(codepage::encodeWin1251(QString::fromUtf8(c.text))),
                                                        dir.path(), false);
        EXPECT_FALSE(result.imported) << c.text.constData();
        EXPECT_TRUE(result.message.contains(QString::fromUtf8(c.message))) << result.message.toStdString();
        EXPECT_EQ(allNotes(), before);
    }
}

TEST_F(NotesImportTest, MarkedOnlyReplacesTheMarkedSubcompartmentsNotesAlone)
{
    addNote({QStringLiteral("3"), QStringLiteral("а"), QStringLiteral("old marked")});
    addNote({QStringLiteral("3"), QStringLiteral("б"), QStringLiteral("old unmarked")});
    const QString path = csv(codepage::encodeWin1251(QStringLiteral(
        "Отдел;Подотдел;Ред1;Ред2;Ред3;Ред4\r\n3;а;new marked\r\n3;б;new unmarked\r\n")));
    // Marked-only: only 3:а is marked, so its old note is replaced and 3:б keeps its old note even
    // though the file has a line for it.
    const NotesImportResult result = importNotesCsv(notes, path, dir.path(), true);
    ASSERT_TRUE(result.imported);
    // The new note for 3:а is added after the kept unmarked one.
    EXPECT_EQ(allNotes(), (QList<Note>{{QStringLiteral("3"), QStringLiteral("б"), QStringLiteral("old unmarked")},
                                       {QStringLiteral("3"), QStringLiteral("а"), QStringLiteral("new marked")}}));
    EXPECT_TRUE(result.log.contains(QStringLiteral("Маркирани подотдели с допълнителна информация: 1")));

    // Deleting marked only removes the 3:а note and leaves 3:б.
    EXPECT_EQ(deleteNotes(notes, dir.path(), true), 1);
    EXPECT_EQ(allNotes().size(), 1);
}

using Rows = std::array<QString, 4>;

TEST_F(NotesImportTest, OneRowGoesFirstOrIntoTheFirstEmptyRow)
{
    const struct {
        Rows before;
        bool first;
        Rows after;
    } cases[] = {
        {{"", "x", "", "y"}, true, {"new", "x", "y", ""}},
        {{"", "x", "", "y"}, false, {"new", "x", "", "y"}},
        {{"a", "b", "c", ""}, true, {"new", "a", "b", "c"}},
        {{"a", "b", "c", "d"}, true, {"a", "b", "c", "d"}},
    };
    for (const auto &c : cases) {
        deleteNotes(notes, dir.path(), false);
        addNote({QStringLiteral("3"), QStringLiteral("а"), c.before[0], c.before[1], c.before[2], c.before[3]});
        const NotesImportResult result = importNotesOneRow(
            notes, csv(codepage::encodeWin1251(QStringLiteral("Отдел;Подотдел;Ред1\r\n3;а;new\r\n"))), dir.path(),
            false, c.first);
        ASSERT_TRUE(result.imported) << result.message.toStdString();
        const QList<Note> after = allNotes();
        ASSERT_EQ(after.size(), 1);
        EXPECT_EQ((Rows{after[0][2], after[0][3], after[0][4], after[0][5]}), c.after) << c.before[0].toStdString();
        const bool full = std::none_of(c.before.begin(), c.before.end(), [](const QString &r) { return r.isEmpty(); });
        // The no-free-position line is logged exactly when every row was already filled.
        EXPECT_EQ(result.log.contains(QStringLiteral("[3:а] Липсва свободна позиция")), full);
    }
}

TEST_F(NotesImportTest, OneRowImportRewritesTheTableInOrderOfTheProject)
{
    addNote({QStringLiteral("4"), QStringLiteral("а"), QStringLiteral("four")});
    addNote({QStringLiteral("9"), QStringLiteral("а"), QStringLiteral("gone")});
    addNote({QStringLiteral("3"), QStringLiteral("б"), QStringLiteral("three b")});
    const QString path = csv(codepage::encodeWin1251(QStringLiteral("Отдел;Подотдел;Ред1\r\n"
                                                                    "3;а;first\r\n"
                                                                    "3;а;second\r\n"
                                                                    "x;а;bad\r\n")));
    // Without first, "first" fills ROW1 and "second" the next empty row, ROW2, of the same note;
    // 9:а is dropped because the project has no such subcompartment.
    const NotesImportResult result = importNotesOneRow(notes, path, dir.path(), false, false);
    ASSERT_TRUE(result.imported);
    // The table is rewritten in project order, 3:а, 3:б, 4:а, whatever order the rows were added
    // in.
    EXPECT_EQ(allNotes(), (QList<Note>{{"3", "а", "first", "second"}, {"3", "б", "three b"}, {"4", "а", "four"}}));
    EXPECT_TRUE(result.log.contains(QStringLiteral("[9:а] Информацията не беше импортирана, подотделa липсва в проекта")));
    EXPECT_TRUE(result.log.contains(QStringLiteral("Невалиден номер на отдел \"x\" в ред 3, файл %1").arg(path)));
    EXPECT_TRUE(result.log.contains(QStringLiteral("Подотдели с допълнителна информация: 3")));

    // With the marked-only flag a line of an unmarked subcompartment adds nothing, and
    // the table is still ordered anew.
    addNote({QStringLiteral("3"), QStringLiteral("а"), QStringLiteral("last")});
    const NotesImportResult marked = importNotesOneRow(
        notes, csv(codepage::encodeWin1251(QStringLiteral("Отдел;Подотдел;Ред1\r\n3;б;unmarked\r\n"))), dir.path(),
        true, true);
    ASSERT_TRUE(marked.imported);
    // The unmarked 3:б line adds nothing, yet both 3:а notes are moved ahead of 3:б.
    EXPECT_EQ(allNotes(), (QList<Note>{{"3", "а", "first", "second"}, {"3", "а", "last"}, {"3", "б", "three b"},
                                       {"4", "а", "four"}}));
    EXPECT_TRUE(marked.log.contains(QStringLiteral("Маркирани подотдели с допълнителна информация: 0")));
    EXPECT_TRUE(marked.log.contains(QStringLiteral("[3:а] Дублирана информация (2 пъти)")));
}

TEST_F(NotesImportTest, OneRowImportWithoutRecordsLeavesTheTable)
{
    addNote({QStringLiteral("9"), QStringLiteral("а"), QStringLiteral("kept")});
    // Directory 0 holds compartments 3 and 4, so the project has no records left.
    QDir(dir.file(QStringLiteral("0"))).removeRecursively();
    const NotesImportResult result = importNotesOneRow(
        notes, csv(codepage::encodeWin1251(QStringLiteral("Отдел;Подотдел;Ред1\r\n3;а;x\r\n"))), dir.path(), false,
        true);
    EXPECT_TRUE(result.log.contains(QStringLiteral("Не бяха открити таксационни данни в проекта!")));
    EXPECT_EQ(allNotes(), (QList<Note>{{"9", "а", "kept"}}));
}

// A bad line of megabytes is quoted in the message window cut to a readable length, with
// a mark where it was cut; a short value is quoted whole.
TEST_F(NotesImportTest, AHugeBadValueIsQuotedCut)
{
    const QString huge(2 * 1024 * 1024, QLatin1Char('7'));
    const QString path = csv(codepage::encodeWin1251(QStringLiteral("Отдел;Подотдел;Ред1;Ред2;Ред3;Ред4\r\n") + huge
                                                     + QStringLiteral(";а;x;;;\r\n3;") + huge
                                                     + QStringLiteral(";y;;;\r\n12345;а;z;;;\r\n4;а;w;;;\r\n")));
    const NotesImportResult result = importNotesCsv(notes, path, dir.path(), false);
    ASSERT_TRUE(result.imported) << result.message.toStdString();
    // A quoted value is cut to 60 characters followed by U+2026 HORIZONTAL ELLIPSIS.
    const QString cut = huge.left(60) + QChar(0x2026);
    // The exact list also shows that no other numbered-line message was logged.
    EXPECT_EQ(result.log.filter(QStringLiteral(" в ред ")),
              (QStringList{QStringLiteral("Невалиден номер на отдел \"%1\" в ред 1, файл %2").arg(cut, path),
                           QStringLiteral("Невалидно име за подотдел \"%1\" в ред 2, файл %2").arg(cut, path),
                           QStringLiteral("Невалиден номер на отдел \"12345\" в ред 3, файл %1").arg(path)}));
    EXPECT_EQ(allNotes(), (QList<Note>{{"4", "а", "w"}}));
}

// Each line is read on its own: a quote that does not close by the end of its line makes
// that one line bad, and the next line is read afresh; a quote inside a field that does
// not begin with one is part of its text.
TEST_F(NotesImportTest, AQuoteThatDoesNotCloseByTheEndOfItsLineIsOneBadLine)
{
    const QString header = QStringLiteral("Отдел;Подотдел;Ред1;Ред2;Ред3;Ред4\r\n");
    const struct {
        QString lines;
        QList<Note> notes;
        QList<int> badRows;
    } cases[] = {
        {QStringLiteral("3;а;x;;;\r\n3;б;\"без край;;;\r\n4;а;y;;;\r\n"), {{"3", "а", "x"}, {"4", "а", "y"}}, {2}},
        {QStringLiteral("3;а;x;;;\r\n4;а;\"без край"), {{"3", "а", "x"}}, {2}},
        // An unclosed quote does not pair with the next line's opening quote.
        {QStringLiteral("3;а;\"без край;;;\n3;б;\"с; разделител\";;;\n"), {{"3", "б", "с; разделител"}}, {1}},
        {QStringLiteral("3;а;\"ред едно\r\nред две\";;;\r\n4;а;x;;;\r\n"), {{"4", "а", "x"}}, {1}},
        {QStringLiteral("3;а;тръба 5\" диаметър;;;\r4;а;z\";\"q\"\"r\";;\r"),
         {{"3", "а", "тръба 5\" диаметър"}, {"4", "а", "z\"", "q\"r"}}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines.toStdString());
        const QString path = csv(codepage::encodeWin1251(header + c.lines));
        const NotesImportResult result = importNotesCsv(notes, path, dir.path(), false);
        ASSERT_TRUE(result.imported) << result.message.toStdString();
        EXPECT_EQ(allNotes(), c.notes);
        QStringList expected;
        for (int row : c.badRows)
            expected.append(QStringLiteral("Незатворени кавички в ред %1, файл %2").arg(row).arg(path));
        EXPECT_EQ(result.log.filter(QStringLiteral("Незатворени кавички")), expected);
    }
}

} // namespace
