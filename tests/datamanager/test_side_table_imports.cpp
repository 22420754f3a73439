/*
 * Tests the side-table imports against a fresh test project. The CSV loaders fill a StagingTable
 * for properties (imoti) or old subcompartments (oldpod). The savers write a staging table back as
 * Windows-1251 CSV. ImotiIn and Oldpod_In write the staged rows into the project's DBF tables, and
 * ImotiTest and Oldpod_Test compare those tables with the compartment data files. Each test gets
 * its own fixture, so TestDir, the project and both staging tables are new per test. The usual
 * order is: write data files and tables, stage rows, apply, then read the DBF back through
 * tableRows and the message log through log().
 */
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "datamanager/SideTableImports.h"
#include "datamanager/StagingTable.h"
#include "platform/CodePage.h"
#include "platform/DbfTable.h"
#include "platform/FileErrors.h"
#include "platform/FileReplace.h"
#include "support/FileSizeLimit.h"
#include "support/TestFiles.h"
#include "support/TestProject.h"

#include <QDir>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

namespace {

using Row = QStringList;

// Flattens a staging table into one string per column, in column order, so integer columns compare
// as text ("1") against the literal lists in the tests.
QList<Row> rowsOf(const StagingTable &staging)
{
    QList<Row> rows;
    for (int r = 0; r < staging.rowCount(); ++r) {
        Row row;
        for (const StagingTable::Column &c : staging.columns())
            row.append(staging.value(r, c.field).toString());
        rows.append(row);
    }
    return rows;
}

class SideTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The names must be built before the project is opened. A fatal failure in SetUp makes
        // gtest skip the test body.
        ASSERT_TRUE(BuildPodotdelNames());
        openTestProject(dir.path());
    }

    // Re-encodes the UTF-8 literal to Windows-1251, the encoding the loaders are given here, and
    // returns the written path. With the default name every call overwrites the same "in.csv".
    QString csv(const char *utf8, const QString &name = QStringLiteral("in.csv"))
    {
        return dir.write(name, codepage::encodeWin1251(QString::fromUtf8(utf8)));
    }

    void writeOtdel(int otd, const QStringList &names) { writeTestOtdel(dir, otd, names); }

    // Reads every field of every row as text. EXPECT is used rather than ASSERT because gtest's
    // ASSERT macros only compile in functions returning void. The callback returns true so
    // forEachRow goes on to the end.
    QList<Row> tableRows(const QString &name)
    {
        DbfTable table;
        EXPECT_TRUE(table.open(dir.file(name), DbfTable::Mode::ReadOnly));
        QList<Row> rows;
        table.forEachRow([&](int, const DbfRow &row) {
            Row values;
            for (int f = 0; f < table.fields().size(); ++f)
                values.append(row.text(f));
            rows.append(values);
            return true;
        });
        return rows;
    }

    // Values are set by field position. A row with fewer values than fields leaves the rest as
    // newRow made them.
    void writeTable(const QString &name, const DbfFieldList &fields, const QList<Row> &rows)
    {
        DbfTable table;
        ASSERT_TRUE(table.create(dir.file(name), fields));
        for (const Row &values : rows) {
            DbfRow row = table.newRow();
            for (int f = 0; f < values.size(); ++f)
                row.setText(f, values[f]);
            ASSERT_GE(table.append(row), 0);
        }
    }

    // The property table's layout. IMOT_ID is 32 wide, the same length the intersection load cuts
    // an over-long identifier to.
    static DbfFieldList imotiFields()
    {
        return {DbfField::integer(QStringLiteral("OTD")), DbfField::character(QStringLiteral("POD"), 10),
                DbfField::character(QStringLiteral("IMOT_ID"), 32)};
    }
    // The old-subcompartment layout. ZABELEJKA is 10 wide, and the manual load below keeps "само
    // бележка" as its first 10 characters.
    static DbfFieldList oldpodFields()
    {
        return {DbfField::integer(QStringLiteral("OTD")), DbfField::character(QStringLiteral("POD"), 10),
                DbfField::integer(QStringLiteral("OTD_OLD")), DbfField::character(QStringLiteral("POD_OLD"), 10),
                DbfField::character(QStringLiteral("ZABELEJKA"), 10)};
    }

    // The tests compare this whole list, so any message beyond the expected ones fails them.
    QStringList log() { return memoryMessageLog().lines(); }

    TestDir dir;
    // Members are built in declaration order, so dir exists before the two staging tables.
    StagingTable imoti{imotiStagingColumns()};
    StagingTable oldpod{oldpodStagingColumns()};
};

TEST_F(SideTableTest, IntersectionPropertiesKeepGoodRowsAndReportBadOnes)
{
    const QString path = csv("отдел;ПОДОТДЕЛ;Площ_на_сечението;Идентификатор_на_имот;№_Масив;№_Имот\r\n"
                             "1;а;150.5;100.1;;\r\n"           // 1: taken
                             "1;а;120;100.1;;\r\n"             // 2: same key
                             "1;б;99.9;200.2;;\r\n"            // 3: under the limit
                             "1;б;100;200.3;;\r\n"             // 4: at the limit
                             "1;в;12,5;300.1;;\r\n"            // 5: decimal comma
                             "2;а;500;x;12;345\r\n"            // 6: 12.345
                             "2;*б;500;y;;\r\n"                // 7: passed over silently
                             "2;Б;500;z;;\r\n"                 // 8: capital name
                             "0;а;500;z;;\r\n"                 // 9
                             "10000;а;500;z;;\r\n"             // 10
                             "12a;а;500;z;;\r\n"               // 11
                             "\r\n"                            // 12: empty line, no message
                             "3;г;500;123456789012345678901234567890123456;;\r\n"
                             "1;А;150;100.1;;\r\n");
    const StagingLoadResult result = LoadCSVImoti(imoti, path, false, 100);
    ASSERT_EQ(result.outcome, StagingLoadResult::Outcome::Loaded) << result.message.toStdString();
    EXPECT_EQ(rowsOf(imoti), (QList<Row>{{"1", "а", "100.1"},
                                         {"1", "б", "200.3"},
                                         {"2", "а", "12.345"},
                                         {"3", "г", "12345678901234567890123456789012"}}));
    EXPECT_EQ(log(), (QStringList{
                         QStringLiteral("Невалидна площ от контролния блок в ред 5, файл %1").arg(path),
                         QStringLiteral("Невалидно име за подотдел \"Б\" в ред 8, файл %1").arg(path),
                         QStringLiteral("Невалиден номер на отдел \"0\" в ред 9, файл %1").arg(path),
                         QStringLiteral("Невалиден номер на отдел \"10000\" в ред 10, файл %1").arg(path),
                         QStringLiteral("Невалиден номер на отдел \"12a\" в ред 11, файл %1").arg(path),
                         QStringLiteral("Невалидно име за подотдел \"А\" в ред 14, файл %1").arg(path),
                     }));
    // The messages are logged, but for this load the log window count stays 0. The
    // old-subcompartment load below brings it to 1.
    EXPECT_EQ(memoryMessageLog().shownCount, 0);

    // A second load appends the same rows again only with the rows kept.
    ASSERT_EQ(LoadCSVImoti(imoti, path, true, 0).outcome, StagingLoadResult::Outcome::Loaded);
    // Rows kept, limit 0: the four staged before plus the five this limit lets through.
    EXPECT_EQ(imoti.rowCount(), 4 + 5);
    // With the limit 0 the area under 100 counts too; the comma row still lacks the
    // identifier that follows its bad area.
    ASSERT_EQ(LoadCSVImoti(imoti, path, false, 0).outcome, StagingLoadResult::Outcome::Loaded);
    EXPECT_EQ(imoti.rowCount(), 5);
}

TEST_F(SideTableTest, UnusableFilesLoadNothing)
{
    // One row staged before the loop. Each failing load must leave exactly this row, even with
    // keep off.
    imoti.appendRow({7, QStringLiteral("а"), QStringLiteral("old")});
    const struct {
        const char *text;
        bool intersection;
        StagingLoadResult::Outcome outcome;
        // Checked as a substring; the empty message of the first two cases is contained in any
        // text.
        const char *message;
    } cases[] = {
        {"", true, StagingLoadResult::Outcome::Empty, ""},
        {"Отдел;Подотдел;Идентификатор_на_имот\r\n", false, StagingLoadResult::Outcome::Empty, ""},
        {"Отдел Подотдел\r\n1 а\r\n", true, StagingLoadResult::Outcome::Stopped, "проверете разделителя."},
        {"Отдел Подотдел\r\n1 а\r\n", false, StagingLoadResult::Outcome::Stopped, "Невалиден CSV файл"},
        {"Отдел;Подотдел\r\n1;а\r\n", true, StagingLoadResult::Outcome::Stopped,
         "Не бяха открити данни за \"Площ_на_сечението\", \"Идентификатор_на_имот\" във файл"},
        {"Подотдел;Идентификатор_на_имот\r\nа;1\r\n", false, StagingLoadResult::Outcome::Stopped,
         "Проверете кодирането"},
        {" Отдел;Подотдел;Площ_на_сечението;Идентификатор_на_имот\r\n1;а;1;1\r\n", true,
         StagingLoadResult::Outcome::Stopped, "Не бяха открити данни за \"Отдел\" във файл"},
        // A ";" that only ends the header is no delimiter: the file is read by its commas.
        {"Отдел,Подотдел,Площ_на_сечението,Идентификатор_на_имот;\r\n1,а,1,1\r\n", true,
         StagingLoadResult::Outcome::Stopped, "Не бяха открити данни за \"Идентификатор_на_имот\" във файл"},
    };
    // Every case rewrites the same "in.csv" and loads it into the same staging table.
    for (const auto &c : cases) {
        const QString path = csv(c.text);
        const StagingLoadResult result = c.intersection ? LoadCSVImoti(imoti, path, false, 0)
                                                        : LoadCSVImoti_Standart(imoti, path, false);
        EXPECT_EQ(result.outcome, c.outcome) << c.text;
        EXPECT_TRUE(result.message.contains(QString::fromUtf8(c.message))) << result.message.toStdString();
        EXPECT_EQ(imoti.rowCount(), 1) << c.text;
    }
    // A path that does not exist gives the Nothing outcome, not Empty or Stopped.
    EXPECT_EQ(LoadCSVImoti(imoti, dir.file(QStringLiteral("missing.csv")), false, 0).outcome,
              StagingLoadResult::Outcome::Nothing);
}

TEST_F(SideTableTest, SavedPropertiesLoadBackThroughTheStandardLayout)
{
    imoti.appendRow({1, QStringLiteral("а"), QStringLiteral("100.1")});
    imoti.appendRow({12, QStringLiteral("б1"), QStringLiteral("\"в кавички\"")});
    const QString path = dir.file(QStringLiteral("saved.csv"));
    ASSERT_TRUE(saveImotiCsv(imoti, path, nullptr));
    // Header fixed, CRLF line ends, Windows-1251. The quotes inside a value are written as they
    // stand, and the load below reads them back unchanged.
    EXPECT_EQ(TestDir::read(path), codepage::encodeWin1251(QStringLiteral(
                                       "Отдел;Подотдел;Идентификатор_на_имот\r\n1;а;100.1\r\n12;б1;\"в кавички\"\r\n")));
    // A separate staging table, so the round-trip comparison sees only the rows read from the
    // file.
    StagingTable back(imotiStagingColumns());
    ASSERT_EQ(LoadCSVImoti_Standart(back, path, false).outcome, StagingLoadResult::Outcome::Loaded);
    EXPECT_EQ(rowsOf(back), rowsOf(imoti));

    // Without a column for the identifier every row lacks it and nothing is taken.
    StagingTable none(imotiStagingColumns());
    // The file loads, but no row has the identifier the standard layout needs, so the outcome is
    // Loaded with zero rows.
    ASSERT_EQ(LoadCSVImoti_Standart(none, csv("Отдел;Подотдел\r\n1;а\r\n"), false).outcome,
              StagingLoadResult::Outcome::Loaded);
    EXPECT_EQ(none.rowCount(), 0);
}

TEST_F(SideTableTest, StandardPropertiesTakeEachRowOnceALoad)
{
    const QString path = csv("Отдел;Подотдел;Идентификатор_на_имот\r\n"
                             "1;а;100.1\r\n"
                             "1;а;100.1\r\n"
                             "1;а; 100.1 \r\n" // trimmed, the same row
                             "1;а;ABC.1\r\n"
                             "1;а;abc.1\r\n" // the same but for letter case
                             "1;б;100.1\r\n");
    // Within one load a row is dropped when its trimmed identifier equals an earlier one's for the
    // same key, ignoring case. The first spelling, "ABC.1", is the one kept.
    ASSERT_EQ(LoadCSVImoti_Standart(imoti, path, false).outcome, StagingLoadResult::Outcome::Loaded);
    const QList<Row> once{{"1", "а", "100.1"}, {"1", "а", "ABC.1"}, {"1", "б", "100.1"}};
    EXPECT_EQ(rowsOf(imoti), once);
    // The rows already staged are not looked at: a second load with the rows kept adds
    // the file's rows again, as the intersection loader does.
    ASSERT_EQ(LoadCSVImoti_Standart(imoti, path, true).outcome, StagingLoadResult::Outcome::Loaded);
    EXPECT_EQ(rowsOf(imoti), once + once);
}

TEST_F(SideTableTest, OldSubcompartmentLoadsMarkSmallSharesAndKeepNotes)
{
    const QString path = csv("Нов_отдел;Нов_подотдел;Стар_отдел;Стар_подотдел;Нова_площ;Площ_на_сечението\r\n"
                             "1;а;11;б;1000;700\r\n"   // 70 %: part
                             "1;а;11;в;1000;900\r\n"   // 90 %
                             "1;а;11;в;1000;900\r\n"   // repeated key
                             "1;б;12;а;;300\r\n"       // no new area: share 0
                             "1;в;12;а;1000,5;50\r\n"  // under the area limit
                             "1;г;12;а;x;500\r\n"      // bad new area
                             "2;а;12;Q;1000;900\r\n"); // bad old name
    // Area limit 100 and share limit 80. Trace: 700 of 1000 is 70 %, under 80, so the note is
    // "част". 900 of 1000 is 90 % and leaves the note empty. The repeated 1 а 11 в is dropped. No
    // new area counts as share 0, so "част". An area of 50 is under 100 and dropped without a
    // message.
    ASSERT_EQ(LoadCSV_Oldpod_TrelisInt(oldpod, path, 100, 80).outcome, StagingLoadResult::Outcome::Loaded);
    EXPECT_EQ(rowsOf(oldpod), (QList<Row>{{"1", "а", "11", "б", "част"},
                                          {"1", "а", "11", "в", ""},
                                          {"1", "б", "12", "а", "част"}}));
    EXPECT_EQ(log(), (QStringList{QStringLiteral("Невалидна стйност \"x\" за Нова_площ в ред 6, файл %1").arg(path),
                                  QStringLiteral("Невалидно име за подотдел \"Q\" в ред 7, файл %1").arg(path)}));
    EXPECT_EQ(memoryMessageLog().shownCount, 1);

    // The plain layout takes old names as written and a bad old compartment only empties it.
    const QString manual = csv("Нов_отдел;Нов_подотдел;Стар_отдел;Стар_подотдел;Забележка\r\n"
                               "3;а;x;QQ;бел\r\n"
                               "3;б;;;само бележка\r\n"
                               "3;в;;;\r\n"
                               "3;в;5;а;\r\n"
                               "3;в;5;а;\r\n");
    // Cleared first, so the expected list holds only what the manual load adds.
    oldpod.clear();
    ASSERT_EQ(LoadCSV_Oldpod_Manual(oldpod, manual).outcome, StagingLoadResult::Outcome::Loaded);
    // In the manual layout the bad compartment "x" is emptied and logged, and "QQ" is kept as
    // written. A line with no old data and no note ("3;в;;;") is not taken. Unlike the loads
    // above, the repeated "3;в;5;а;" is taken twice.
    EXPECT_EQ(rowsOf(oldpod), (QList<Row>{{"3", "а", "", "QQ", "бел"},
                                          {"3", "б", "", "", "само бележ"},
                                          {"3", "в", "5", "а", ""},
                                          {"3", "в", "5", "а", ""}}));
    EXPECT_EQ(log(), (QStringList{QStringLiteral("Невалиден номер на отдел \"x\" в ред 1, файл %1").arg(manual)}));

    // Saved, an empty old compartment is written as 0.
    const QString saved = dir.file(QStringLiteral("saved.csv"));
    ASSERT_TRUE(saveOldpodCsv(oldpod, saved, nullptr));
    // The old compartment left empty by the load is written as 0.
    EXPECT_TRUE(codepage::decodeWin1251(TestDir::read(saved)).contains(QStringLiteral("\r\n3;б;0;;само бележ\r\n")));
}

TEST_F(SideTableTest, ApplyReplacesThePropertyTableAndOpenTablesFollow)
{
    // The project holds subcompartments 1 а and 1 б only; every other key counts as outside it.
    writeOtdel(1, {QStringLiteral("а"), QStringLiteral("б")});
    writeTable(QStringLiteral("imoti.dbf"), imotiFields(), {{"9", "а", "old"}});
    // The program keeps its own table object open on the file while a project is open.
    DbfTable held;
    // Kept open through the apply, so the checks below show an already open table object seeing
    // the new file.
    ASSERT_TRUE(held.open(dir.file(QStringLiteral("imoti.dbf")), DbfTable::Mode::ReadWrite));

    // The page read the table; the apply replaces what it read.
    ASSERT_TRUE(readImotiTable(imoti, dir.path(), nullptr));
    imoti.appendRow({1, QStringLiteral("а"), QStringLiteral("100.1")});
    imoti.appendRow({1, QStringLiteral("а"), QStringLiteral("100.1")});
    imoti.appendRow({1, QStringLiteral("б"), QStringLiteral("200.2")});
    imoti.appendRow({5, QStringLiteral("а"), QStringLiteral("outside")});

    // Project only. Trace over the five staged rows: 9 а old and 5 а outside are outside the
    // project (2), the second 1 а 100.1 is repeated (1), and 1 а and 1 б are written (2).
    const ApplyResult projectOnly = ImotiIn(imoti, dir.path(), true);
    ASSERT_TRUE(projectOnly.applied) << projectOnly.message.toStdString();
    EXPECT_EQ(projectOnly.written, 2);
    EXPECT_EQ(tableRows(QStringLiteral("imoti.dbf")), (QList<Row>{{"1", "а", "100.1"}, {"1", "б", "200.2"}}));
    EXPECT_EQ(held.rowCount(), 2);
    EXPECT_EQ(held.row(1).text(u"IMOT_ID"), QStringLiteral("200.2"));
    // No "~imoti.dbf" is left beside the table after the apply.
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("~imoti.dbf"))));

    // The rows left out are counted by why: the repeated one; the one read from the table
    // and 5 а, whose subcompartments have no record. The staging table keeps them.
    EXPECT_EQ(projectOnly.repeated, 1);
    EXPECT_EQ(projectOnly.outsideProject, 2);
    ASSERT_EQ(imoti.rowCount(), 5);
    EXPECT_EQ(imoti.text(0, 2), QStringLiteral("old"));
    EXPECT_EQ(imoti.text(4, 2), QStringLiteral("outside"));

    // Applied again for every subcompartment, the rows outside the project are written
    // from the staging table as it stands; the repeated row is still left out.
    const ApplyResult all = ImotiIn(imoti, dir.path(), false);
    ASSERT_TRUE(all.applied);
    EXPECT_EQ(all.written, 4);
    EXPECT_EQ(all.repeated, 1);
    EXPECT_EQ(all.outsideProject, 0);
    EXPECT_EQ(tableRows(QStringLiteral("imoti.dbf")),
              (QList<Row>{{"1", "а", "100.1"}, {"1", "б", "200.2"}, {"9", "а", "old"}, {"5", "а", "outside"}}));
    EXPECT_EQ(held.rowCount(), 4);
    EXPECT_EQ(imoti.rowCount(), 5);
}

TEST_F(SideTableTest, AFailedApplyKeepsTheOldTable)
{
    writeTable(QStringLiteral("imoti.dbf"), imotiFields(), {{"9", "а", "old"}});
    DbfTable held;
    ASSERT_TRUE(held.open(dir.file(QStringLiteral("imoti.dbf")), DbfTable::Mode::ReadWrite));
    const QByteArray before = TestDir::read(dir.file(QStringLiteral("imoti.dbf")));
    imoti.appendRow({1, QStringLiteral("а"), QStringLiteral("new")});

    ApplyResult result;
    {
        // The limit lies below the old file's size, so writing the new table fails with EFBIG. It
        // ends with the block, before the checks.
        FileSizeLimit full(before.size() - 1); // no room for the new table
        result = ImotiIn(imoti, dir.path(), false);
    }
    EXPECT_FALSE(result.applied);
    EXPECT_EQ(result.message, fileWriteFailureText(dir.file(QStringLiteral("imoti.dbf")),
                                                   fileErrorReason(EFBIG)));
    // Old bytes kept, no temporary or backup file left, and the open table object still sees the
    // one old row.
    EXPECT_EQ(TestDir::read(dir.file(QStringLiteral("imoti.dbf"))), before);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*imoti*")}, QDir::Files), QStringList{QStringLiteral("imoti.dbf")});
    EXPECT_EQ(held.rowCount(), 1);
    EXPECT_EQ(held.row(0).text(u"IMOT_ID"), QStringLiteral("old"));
}

TEST_F(SideTableTest, OldSubcompartmentApplyAddsToTheRowsThereWere)
{
    writeOtdel(1, {QStringLiteral("а")});
    // A row of a subcompartment the data files no longer hold: the apply adds, so it stays.
    writeTable(QStringLiteral("podotd.dbf"), oldpodFields(), {{"8", "б", "3", "в", ""}});
    oldpod.appendRow({8, QStringLiteral("б"), 3, QStringLiteral("в"), QString()});
    oldpod.appendRow({1, QStringLiteral("а"), 4, QStringLiteral("г"), QStringLiteral("част")});
    oldpod.appendRow({1, QStringLiteral("а"), 4, QStringLiteral("г"), QStringLiteral("част")});
    oldpod.appendRow({6, QStringLiteral("а"), 4, QStringLiteral("г"), QString()});
    // Only 1 а is in the project, so 8 б and 6 а are left out. The two 1 а rows are written once.
    // The table's existing 8 б row stays because the apply adds to the rows there were.
    const ApplyResult result = Oldpod_In(oldpod, dir.path(), true);
    ASSERT_TRUE(result.applied) << result.message.toStdString();
    EXPECT_EQ(result.tableRows, 2);
    EXPECT_EQ(tableRows(QStringLiteral("podotd.dbf")),
              (QList<Row>{{"8", "б", "3", "в", ""}, {"1", "а", "4", "г", "част"}}));
}

TEST_F(SideTableTest, CorrespondenceTestsReportBothSides)
{
    // б is written twice for compartment 1, so the report names 1:б once per data-file record.
    writeOtdel(1, {QStringLiteral("а"), QStringLiteral("б"), QStringLiteral("б")});
    writeOtdel(2, {QStringLiteral("а")});
    writeTable(QStringLiteral("imoti.dbf"), imotiFields(), {{"1", "а", "x"}, {"2", "а", "y"}, {"3", "в", "z"}, {"3", "в", "w"}});
    writeTable(QStringLiteral("podotd.dbf"), oldpodFields(),
               {{"1", "а", "5", "а", ""}, {"1", "б", "5", "б", ""}, {"2", "а", "5", "в", ""}});

    const CorrespondenceResult imotiReport = ImotiTest(dir.path());
    ASSERT_TRUE(imotiReport.message.isEmpty()) << imotiReport.message.toStdString();
    // Title, project line, one more line, "---", a blank, then the mismatches. 3:в appears once
    // although imoti.dbf has two rows for it.
    ASSERT_EQ(imotiReport.report.size(), 8);
    EXPECT_EQ(imotiReport.report.mid(0, 2),
              (QStringList{QStringLiteral("Имоти - Тест за съответствие"), QStringLiteral("ДГС Тест 2024г.")}));
    EXPECT_EQ(imotiReport.report.mid(3), (QStringList{QStringLiteral("---"), QString(),
                                                     QStringLiteral("1:б -> Липсва в списъка с имоти"),
                                                     QStringLiteral("1:б -> Липсва в списъка с имоти"),
                                                     QStringLiteral("3:в -> Липсва в таксационните данни")}));

    const CorrespondenceResult oldpodReport = Oldpod_Test(dir.path());
    EXPECT_EQ(oldpodReport.report.first(), QStringLiteral("Стари подотдели - Тест за съответствие"));
    EXPECT_EQ(oldpodReport.report.last(), QStringLiteral("Данните са коректни!"));
    // Every podotd.dbf key (1 а, 1 б, 2 а) is in the data files, so the report ends with the
    // "correct" line.
    EXPECT_EQ(oldpodReport.report.size(), 6);

    writeTable(QStringLiteral("imoti.dbf"), imotiFields(), {});
    EXPECT_EQ(ImotiTest(dir.path()).message, QStringLiteral("Липсват данни за имоти!"));
    // An empty table gives a message, but error stays false.
    EXPECT_FALSE(ImotiTest(dir.path()).error);
    QFile::remove(dir.file(QStringLiteral("podotd.dbf")));
    EXPECT_TRUE(Oldpod_Test(dir.path()).message.startsWith(QStringLiteral("Не може да бъде намерен файл")));
    // A missing table sets error.
    EXPECT_TRUE(Oldpod_Test(dir.path()).error);
    // Wiping the folder removes the data files too, so a one-row property table meets no taxation
    // data.
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    writeTable(QStringLiteral("imoti.dbf"), imotiFields(), {{"1", "а", "x"}});
    EXPECT_EQ(ImotiTest(dir.path()).message, QStringLiteral("Липсват таксационни данни!"));
}

} // namespace

// The copy's rows whose table row another program changed after the page read it: an
// edited one is added beside the other program's row rather than written over it, and
// one taken out of the copy (a load that replaces the rows shown) is not taken out of
// the table. Written back again with nothing changed meanwhile, the table stays byte
// for byte: the copy stands for the table as written.
TEST_F(SideTableTest, RowsOthersChangedAreNeitherWrittenOverNorTakenOut)
{
    const QString path = dir.file(QStringLiteral("imoti.dbf"));
    const struct {
        const char *name;
        std::function<void(StagingTable &)> user;
        // Expected rows after the first apply in each case.
        QList<Row> expected; // R1 is changed to "x" by another program
    } cases[] = {
        {"edited",
         [](StagingTable &copy) { ASSERT_TRUE(copy.setData(copy.index(0, 2), QStringLiteral("edit"))); },
         {{"1", "а", "x"}, {"1", "б", "200.2"}, {"1", "а", "edit"}}},
        {"taken out",
         [](StagingTable &copy) {
             // Clearing removes 1 а and 1 б from the copy. The apply removes 1 б, unchanged since
             // the read, but keeps 1 а, which the other program changed, and adds 1 в.
             copy.clear();
             copy.appendRow({1, QStringLiteral("в"), QStringLiteral("300.3")});
         },
         {{"1", "а", "x"}, {"1", "в", "300.3"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new table for each case, read into a new copy before the user's change.
        writeTable(QStringLiteral("imoti.dbf"), imotiFields(), {{"1", "а", "100.1"}, {"1", "б", "200.2"}});
        StagingTable copy{imotiStagingColumns()};
        ASSERT_TRUE(readImotiTable(copy, dir.path(), nullptr));
        c.user(copy);
        {
            // The other program's table object is closed at the end of the block, before the
            // apply.
            DbfTable other;
            ASSERT_TRUE(other.open(path, DbfTable::Mode::ReadWrite));
            DbfRow row = other.row(0);
            row.setText(u"IMOT_ID", QStringLiteral("x"));
            ASSERT_TRUE(other.update(0, row));
        }
        const ApplyResult first = ImotiIn(copy, dir.path(), false);
        ASSERT_TRUE(first.applied) << first.message.toStdString();
        EXPECT_EQ(tableRows(QStringLiteral("imoti.dbf")), c.expected);
        // The bytes after the first apply. A second apply with nothing changed meanwhile must
        // leave them exactly.
        const QByteArray written = TestDir::read(path);
        ASSERT_TRUE(ImotiIn(copy, dir.path(), false).applied);
        EXPECT_EQ(TestDir::read(path), written);
    }
}
