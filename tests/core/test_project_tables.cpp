/*
 * Tests the project's table helpers: the open functions for the imoti, old-subcompartment, notes
 * and projectors tables, the queries over them, and the copy of sort.dbf from the program folder.
 * Each open creates a missing table with a fixed schema and finds an existing file whatever its
 * letter case. On a damaged file it reports one two-line message and leaves the bytes as they
 * were. The tables are reached through accessor functions, not objects a test owns, so the fixture
 * clears recorded messages before each test and closes all four tables after it. CopySortTableTest
 * points appState().ExeDir at its own folder, where each test puts or leaves out sort.dbf.
 */
#include "core/app/AppState.h"
#include "core/app/UserMessages.h"
#include "core/project/DesignersTable.h"
#include "core/project/NotesTable.h"
#include "core/project/OldSubcompartmentsTable.h"
#include "core/project/ProjectTables.h"
#include "core/project/PropertiesTable.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

QStringList fieldNames(const DbfTable &table)
{
    QStringList names;
    for (const DbfField &f : table.fields())
        names.append(f.name);
    return names;
}

class ProjectTablesTest : public ::testing::Test {
protected:
    void SetUp() override { recordedMessages().clear(); }
    // Closes each of the four tables so that none is still open on this test's folder when the
    // next test starts.
    void TearDown() override
    {
        CloseImotiTable();
        CloseOldPodotdTable();
        ClosePodotdNotesTable();
        CloseProjectorsTable();
    }

    void addImot(int otd, const QString &pod, const QString &id)
    {
        // append gives a negative result on failure. The ASSERT then fails the test but returns
        // only from this helper.
        DbfRow row = imotiTable().newRow();
        row.setInteger(u"OTD", otd);
        row.setText(u"POD", pod);
        row.setText(u"IMOT_ID", id);
        ASSERT_GE(imotiTable().append(row), 0);
    }

    void addOld(int otd, const QString &pod, int oldOtd, const QString &oldPod, const QString &remark)
    {
        // An oldOtd of zero or less leaves OTD_OLD unset. OldSubcompartmentText uses this for a
        // row that names no old compartment.
        DbfRow row = oldPodotdTable().newRow();
        row.setInteger(u"OTD", otd);
        row.setText(u"POD", pod);
        if (oldOtd > 0)
            row.setInteger(u"OTD_OLD", oldOtd);
        row.setText(u"POD_OLD", oldPod);
        row.setText(u"ZABELEJKA", remark);
        ASSERT_GE(oldPodotdTable().append(row), 0);
    }

    TestDir dir;
};

TEST_F(ProjectTablesTest, MissingTablesAreCreatedWithTheirSchemas)
{
    // Pairs an open function with its table accessor, the file name the open must create, and the
    // field names in order.
    struct Case {
        bool (*open)(const QString &);
        DbfTable &(*table)();
        const char *file;
        QStringList fields;
    };
    const Case cases[] = {
        {OpenImotiTable, imotiTable, "imoti.dbf", {"OTD", "POD", "IMOT_ID"}},
        {OpenOldPodotdTable, oldPodotdTable, "podotd.dbf", {"OTD", "POD", "OTD_OLD", "POD_OLD", "ZABELEJKA"}},
        {OpenPodotdNotesTable, podotdNotesTable, "notes.dbf", {"OTD", "POD", "ROW1", "ROW2", "ROW3", "ROW4"}},
        {OpenProjectorsTable, projectorsTable, "projectors.dbf", {"ID", "FULLNAME"}},
    };
    for (const Case &c : cases) {
        // dir starts empty, so every open here has to create its file.
        ASSERT_TRUE(c.open(dir.path())) << c.file;
        EXPECT_TRUE(QFileInfo::exists(dir.file(c.file))) << c.file;
        EXPECT_TRUE(c.table().isOpen());
        EXPECT_EQ(c.table().rowCount(), 0);
        EXPECT_EQ(fieldNames(c.table()), c.fields) << c.file;
    }
    EXPECT_TRUE(recordedMessages().texts().isEmpty());
    // Field 2 of notes is ROW1, 254 characters wide; field 2 of imoti is IMOT_ID, 32 wide.
    EXPECT_EQ(podotdNotesTable().fields().at(2).width, 254);
    EXPECT_EQ(imotiTable().fields().at(2).width, 32);
}

TEST_F(ProjectTablesTest, ExistingTableIsOpenedWhateverItsLetterCase)
{
    ASSERT_TRUE(OpenImotiTable(dir.path()));
    addImot(1, QStringLiteral("а"), QStringLiteral("100"));
    CloseImotiTable();
    ASSERT_TRUE(QFile::rename(dir.file("imoti.dbf"), dir.file("IMOTI.DBF")));
    ASSERT_TRUE(OpenImotiTable(dir.path()));
    // After the rename only IMOTI.DBF exists. The row count shows the open used that file, and the
    // missing lowercase file shows no new empty table was made beside it.
    EXPECT_EQ(imotiTable().rowCount(), 1);
    EXPECT_FALSE(QFileInfo::exists(dir.file("imoti.dbf")));
}

// The message says which file of the project it is, where it lies and what is wrong.
TEST_F(ProjectTablesTest, DamagedTableIsReportedWithItsPathAndReasonAndLeftAlone)
{
    ASSERT_TRUE(OpenImotiTable(dir.path()));
    addImot(1, QStringLiteral("а"), QStringLiteral("100"));
    CloseImotiTable();
    QByteArray counted = TestDir::read(dir.file("imoti.dbf"));
    // Byte 4 starts the dBase header's record count; 2 there claims a second record the file does
    // not hold.
    counted[4] = 2; // two records, where the file holds one
    const struct {
        const char *name;
        QByteArray bytes;
        QString reason;
    } cases[] = {
        {"not a table", QByteArray("not a table"), QString()},
        {"a record count past its end", counted, QStringLiteral("файлът е непълен")},
    };
    // For each kind of damage: the open fails, the table stays closed and exactly one message is
    // recorded. The message's first line names the file, its second gives the full path and the
    // reason. The bytes on disk must come back unchanged.
    for (const auto &c : cases) {
        recordedMessages().clear();
        dir.write(QStringLiteral("imoti.dbf"), c.bytes);
        EXPECT_FALSE(OpenImotiTable(dir.path())) << c.name;
        EXPECT_FALSE(imotiTable().isOpen()) << c.name;
        const QStringList told = recordedMessages().texts();
        ASSERT_EQ(told.size(), 1) << c.name;
        const QStringList lines = told.first().split(u'\n');
        ASSERT_EQ(lines.size(), 2) << c.name << ": " << told.first().toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("Неможе да бъде отворен файл imoti.dbf")) << c.name;
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Повреден файл %1: ").arg(dir.file("imoti.dbf"))))
            << c.name << ": " << lines[1].toStdString();
        // The reason given for bytes that are no table at all is left unchecked; only the reason
        // for the short file is pinned.
        if (!c.reason.isEmpty()) {
            EXPECT_EQ(lines[1], QStringLiteral("Повреден файл %1: %2").arg(dir.file("imoti.dbf"), c.reason)) << c.name;
        }
        EXPECT_EQ(TestDir::read(dir.file("imoti.dbf")), c.bytes) << c.name;
    }
}

TEST_F(ProjectTablesTest, CreateReplacesAnExistingTable)
{
    ASSERT_TRUE(OpenImotiTable(dir.path()));
    addImot(1, QStringLiteral("а"), QStringLiteral("100"));
    // Create on an open table that holds a row leaves it open and empty.
    ASSERT_TRUE(CreateImotiTable(dir.path()));
    EXPECT_TRUE(imotiTable().isOpen());
    EXPECT_EQ(imotiTable().rowCount(), 0);
}

TEST_F(ProjectTablesTest, PropertyQueriesCompareTheSubcompartmentByValue)
{
    ASSERT_TRUE(OpenImotiTable(dir.path()));
    addImot(12, QStringLiteral("а"), QStringLiteral("100"));
    addImot(12, QStringLiteral("а"), QString());
    addImot(12, QStringLiteral("а1"), QStringLiteral("300"));
    addImot(120, QStringLiteral("а"), QStringLiteral("400"));
    addImot(12, QStringLiteral("а"), QStringLiteral("200"));
    // A name that would break a quoted filter is only ever compared.
    addImot(12, QStringLiteral("а' OR '1"), QStringLiteral("500"));

    // The list joins, with ', ' and in insertion order, the IMOT_IDs of rows matching OTD 12 and
    // POD а exactly: 100 and 200. The blank ID, POD а1 and OTD 120 are left out.
    EXPECT_EQ(GetImotiList(12, QStringLiteral("а")), QStringLiteral("100, 200"));
    EXPECT_EQ(GetImotiList(12, QStringLiteral("а  ")), QStringLiteral("100, 200")) << "trailing blanks of a name";
    EXPECT_EQ(GetImotiList(12, QStringLiteral("б")), QString());
    // The quote-laden name matches only its own row, so its text is compared, never run as a
    // filter.
    EXPECT_EQ(GetImotiList(12, QStringLiteral("а' OR '1")), QStringLiteral("500"));
    EXPECT_TRUE(HasImoti(12, QStringLiteral("а")));
    EXPECT_FALSE(HasImoti(13, QStringLiteral("а")));
    // ImotiExists needs OTD, POD and IMOT_ID to match in one row.
    EXPECT_TRUE(ImotiExists(12, QStringLiteral("а"), QStringLiteral("200")));
    EXPECT_FALSE(ImotiExists(12, QStringLiteral("а"), QStringLiteral("300")));
    EXPECT_FALSE(ImotiExists(12, QStringLiteral("а1"), QStringLiteral("100")));

    CloseImotiTable();
    // With the table closed, the query returns an empty string.
    EXPECT_EQ(GetImotiList(12, QStringLiteral("а")), QString());
}

TEST_F(ProjectTablesTest, OldSubcompartmentText)
{
    ASSERT_TRUE(OpenOldPodotdTable(dir.path()));
    addOld(5, QStringLiteral("в"), 12, QStringLiteral("а"), QStringLiteral("част"));
    addOld(5, QStringLiteral("в"), 0, QStringLiteral("г"), QStringLiteral("без отдел"));
    addOld(5, QStringLiteral("г"), 14, QStringLiteral("в"), QString());
    addOld(5, QStringLiteral("в"), 13, QStringLiteral("б"), QString());

    // Rows for 5/в are joined in insertion order with ', ', each as OTD_OLD:POD_OLD followed by a
    // space and the remark when there is one. The row without OTD_OLD is left out, and the row for
    // 5/г does not match.
    EXPECT_EQ(GetOldPodotdText(5, QStringLiteral("в")), QStringLiteral("12:а част, 13:б"));
    EXPECT_TRUE(HasOldPodotd(5, QStringLiteral("в")));
    EXPECT_FALSE(HasOldPodotd(5, QStringLiteral("д")));
    EXPECT_EQ(GetOldPodotdText(5, QStringLiteral("д")), QString());
}

TEST_F(ProjectTablesTest, NotesAreReadFromTheFirstRowOnly)
{
    ASSERT_TRUE(OpenPodotdNotesTable(dir.path()));
    // Saves four lines to a new row; the second and fourth are empty.
    ASSERT_TRUE(SavePodotdNotes(7, QStringLiteral("а"), {QStringLiteral("първи"), QString(), QStringLiteral(" трети"), QString()}));
    // A second row for the same 7/а is appended directly, to show that reads take only the first
    // matching row.
    DbfRow second = podotdNotesTable().newRow();
    second.setInteger(u"OTD", 7);
    second.setText(u"POD", QStringLiteral("а"));
    second.setText(u"ROW1", QStringLiteral("втори ред"));
    ASSERT_GE(podotdNotesTable().append(second), 0);

    EXPECT_TRUE(HasPodotdNotes(7, QStringLiteral("а")));
    // A new row keeps its lines as typed.
    EXPECT_EQ(GetPodotdNotesText(7, QStringLiteral("а")), QStringLiteral("първи;  трети"));
    // The text joins non-empty lines with '; ', and ' трети' brings its own blank, which makes
    // two. The list drops empty lines, while the rows keep all four positions.
    EXPECT_EQ(GetPodotdNotesList(7, QStringLiteral("а")), (QStringList{QStringLiteral("първи"), QStringLiteral(" трети")}));
    const PodotdNotesRows rows = GetPodotdNotesRows(7, QStringLiteral("а"));
    EXPECT_EQ(rows[0], QStringLiteral("първи"));
    EXPECT_EQ(rows[1], QString());
    EXPECT_EQ(rows[2], QStringLiteral(" трети"));

    // An existing row takes them trimmed.
    ASSERT_TRUE(SavePodotdNotes(7, QStringLiteral("а"), {QStringLiteral(" нов "), QString(), QString(), QString()}));
    EXPECT_EQ(GetPodotdNotesRows(7, QStringLiteral("а"))[0], QStringLiteral("нов"));
    EXPECT_EQ(podotdNotesTable().rowCount(), 2);
    EXPECT_EQ(GetPodotdNotesText(7, QStringLiteral("б")), QString());
    EXPECT_TRUE(GetPodotdNotesList(7, QStringLiteral("б")).isEmpty());
}

TEST_F(ProjectTablesTest, BlankNotesAddNoRowButEmptyAnExistingOne)
{
    ASSERT_TRUE(OpenPodotdNotesTable(dir.path()));
    const PodotdNotesRows blanks{QStringLiteral("  "), QString(), QStringLiteral(" "), QString()};
    // All-blank lines for a subcompartment that has no row add nothing.
    ASSERT_TRUE(SavePodotdNotes(3, QStringLiteral("б"), blanks));
    EXPECT_EQ(podotdNotesTable().rowCount(), 0);

    ASSERT_TRUE(SavePodotdNotes(3, QStringLiteral("б"), {QStringLiteral("бележка"), QString(), QString(), QStringLiteral("край")}));
    ASSERT_EQ(podotdNotesTable().rowCount(), 1);
    // The same blanks over an existing row blank it rather than delete it. The count stays 1, it
    // no longer counts as notes, and its rows read as a default PodotdNotesRows.
    ASSERT_TRUE(SavePodotdNotes(3, QStringLiteral("б"), blanks));
    EXPECT_EQ(podotdNotesTable().rowCount(), 1);
    EXPECT_FALSE(HasPodotdNotes(3, QStringLiteral("б")));
    EXPECT_EQ(GetPodotdNotesRows(3, QStringLiteral("б")), PodotdNotesRows{});
}

TEST_F(ProjectTablesTest, BlankOnlyNotesAreNotNotes)
{
    ASSERT_TRUE(OpenPodotdNotesTable(dir.path()));
    DbfRow row = podotdNotesTable().newRow();
    row.setInteger(u"OTD", 4);
    row.setText(u"POD", QStringLiteral("а"));
    // A tab counts as blank just as spaces do.
    row.setText(u"ROW2", QStringLiteral("\t  "));
    ASSERT_GE(podotdNotesTable().append(row), 0);
    EXPECT_FALSE(HasPodotdNotes(4, QStringLiteral("а")));
}

TEST_F(ProjectTablesTest, SavingNotesWithoutTheTableIsReported)
{
    // No table is open in this test, so the save fails with one message naming the table.
    EXPECT_FALSE(SavePodotdNotes(1, QStringLiteral("а"), {QStringLiteral("x")}));
    EXPECT_EQ(recordedMessages().texts(),
              QStringList{QStringLiteral("Неможе да бъде установен достъп до таблица ДОПЪЛНИТЕНА ИНФОРМАЦИЯ!")});
}

class CopySortTableTest : public ProjectTablesTest {
protected:
    void SetUp() override
    {
        ProjectTablesTest::SetUp();
        // CopySortTable looks for its template under ExeDir, here the program folder of this test.
        appState().ExeDir = program.path();
    }
    // Clears ExeDir so that no later test looks in this test's deleted folder.
    void TearDown() override { appState().ExeDir.clear(); }
    TestDir program;
};

TEST_F(CopySortTableTest, OverwritesTheProjectsCopy)
{
    const QByteArray sample = TestDir::read(QStringLiteral(QTA_PROGRAM_DIR "/sort.dbf"));
    program.write(QStringLiteral("sort.dbf"), sample);
    // The project's copy is longer than the template, so byte equality also shows its old tail was
    // cut off.
    dir.write(QStringLiteral("sort.dbf"), "an older and longer copy");
    EXPECT_TRUE(CopySortTable(dir.path()));
    EXPECT_EQ(TestDir::read(dir.file("sort.dbf")), sample);
    EXPECT_TRUE(recordedMessages().texts().isEmpty());
}

// A damaged template is reported and never copied: the project's copy would otherwise
// keep the project from opening after the template is mended.
TEST_F(CopySortTableTest, DamagedTemplateIsNotCopied)
{
    const QByteArray sample = TestDir::read(QStringLiteral(QTA_PROGRAM_DIR "/sort.dbf"));
    QByteArray lying = sample;
    // Byte 4 starts the record count; 0xFF claims far more records than the bytes hold.
    lying[4] = char(0xFF); // more records than the file holds
    // A half file, an empty file and a false count must each fail with one message captioned
    // Сортименти that names sort.dbf, and must leave no copy in the project folder.
    for (const QByteArray &damaged : {sample.left(sample.size() / 2), QByteArray(), lying}) {
        recordedMessages().clear();
        program.write(QStringLiteral("sort.dbf"), damaged);
        EXPECT_FALSE(CopySortTable(dir.path()));
        EXPECT_FALSE(QFileInfo::exists(dir.file("sort.dbf")));
        ASSERT_EQ(recordedMessages().entries.size(), 1);
        EXPECT_EQ(recordedMessages().entries[0].caption, QStringLiteral("Сортименти"));
        EXPECT_TRUE(recordedMessages().entries[0].text.contains(QStringLiteral("sort.dbf")));
    }
}

TEST_F(CopySortTableTest, MissingTemplateIsReported)
{
    // program is empty here, so there is no template to copy.
    EXPECT_FALSE(CopySortTable(dir.path()));
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_TRUE(recordedMessages().entries[0].text.startsWith(QStringLiteral("Липсва файл ")));
    EXPECT_TRUE(recordedMessages().entries[0].text.endsWith(QStringLiteral(". Възтановете файла и опитайте отново!")));
    EXPECT_EQ(recordedMessages().entries[0].caption, QStringLiteral("Сортименти"));
    EXPECT_FALSE(QFileInfo::exists(dir.file("sort.dbf")));
}

TEST_F(CopySortTableTest, FailedCopyIsReported)
{
    program.write(QStringLiteral("sort.dbf"), TestDir::read(QStringLiteral(QTA_PROGRAM_DIR "/sort.dbf")));
    // The target folder does not exist, so the copy cannot be created there.
    EXPECT_FALSE(CopySortTable(dir.file("no such folder")));
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_EQ(recordedMessages().entries[0].caption, QStringLiteral("Сортименти"));
    EXPECT_TRUE(recordedMessages().entries[0].text.contains(QStringLiteral("sort.dbf неможе да бъде създаден!")));
}

} // namespace
