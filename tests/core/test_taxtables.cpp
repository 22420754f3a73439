/*
 * Checks how loadTaxTable reads a delimited text file into a TaxTable, what it writes to
 * memoryMessageLog() when lines or fields are bad, and how loadTaxationTables fills the global
 * tables from a folder. Each test writes its file into a TestDir, loads it with the layout that
 * taxationTableFiles() pairs with one of the global tables, then compares rows, cell values and
 * logged lines. The fixture starts each test with an empty log and a zero shownCount. Afterwards
 * it empties every listed global table, since loadTaxationTables fills those shared tables and
 * their rows would otherwise carry into the next test.
 */
#include "core/app/ProgressAndLog.h"
#include "core/taxation/TaxTables.h"
#include "platform/CodePage.h"
#include "support/TestFiles.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Matches by address, so it works for the global tables listed in taxationTableFiles(); a table
// not in that list makes it throw std::logic_error.
const TaxTableLayout &layoutOf(const TaxTable &table)
{
    for (const TaxTableFile &entry : taxationTableFiles()) {
        if (entry.table == &table)
            return *entry.layout;
    }
    throw std::logic_error("no layout");
}

class TaxTableLoading : public ::testing::Test {
protected:
    void SetUp() override
    {
        memoryMessageLog().clear();
        memoryMessageLog().shownCount = 0;
    }
    void TearDown() override
    {
        for (const TaxTableFile &entry : taxationTableFiles())
            entry.table->clear();
        memoryMessageLog().clear();
    }
    QStringList log() const { return memoryMessageLog().lines(); }
    TestDir dir;
};

} // namespace

TEST_F(TaxTableLoading, Utf8WithHeaderInAnyCaseKeepsFileOrder)
{
    // The file starts with a UTF-8 byte order mark, mixes CR LF and LF, holds a blank line and
    // names its fields in mixed case. The expected results show that the blank line is not a row,
    // that a short row leaves its missing field empty, that the spaces around " 1 " are dropped,
    // and that fields are looked up in upper case.
    const QString path = dir.write(u"m.csv"_s,
        "\xEF\xBB\xBFptid;Mehan1;MEHAN2\r\n"
        "5;\"2,3\";всички\r\n"
        "\r\n"
        "6;4\r\n"
        "5; 1 ;\n"_ba);
    TaxTable table;
    EXPECT_TRUE(loadTaxTable(table, path, layoutOf(MechanizationTable)));
    EXPECT_TRUE(log().isEmpty()) << log().join(u'\n').toStdString();
    ASSERT_EQ(table.rowCount(), 3);
    EXPECT_EQ(table.text(0, u"MEHAN1"), u"2,3"_s);
    EXPECT_EQ(table.text(0, u"MEHAN2"), u"всички"_s);
    EXPECT_EQ(table.text(1, u"PTID"), u"6"_s);
    EXPECT_EQ(table.text(1, u"MEHAN2"), QString());
    EXPECT_EQ(table.text(2, u"MEHAN1"), u"1"_s);
    // Both rows with PTID 5 come back in file order, so a repeated key keeps both rows.
    EXPECT_EQ(table.rowsWithInteger(u"PTID", 5), (QList<int>{0, 2}));
}

// A sample table says so in notes above its field names; lines keep their file numbers.
TEST_F(TaxTableLoading, NotesBeforeTheFieldNamesAreSkipped)
{
    const QString path = dir.write(u"m.csv"_s, "# примерни данни\n#\nPTID;MEHAN1;MEHAN2\n5;1;2\nx;1;2\n"_ba);
    TaxTable table;
    EXPECT_FALSE(loadTaxTable(table, path, layoutOf(MechanizationTable)));
    ASSERT_EQ(table.rowCount(), 1);
    EXPECT_EQ(table.text(0, u"MEHAN2"), u"2"_s);
    ASSERT_EQ(log().size(), 1);
    EXPECT_TRUE(log().first().contains(u"в ред 5"_s)) << log().first().toStdString();
}

TEST_F(TaxTableLoading, CommaSeparatedWithQuotedLists)
{
    const QString path = dir.write(u"m.csv"_s, "PTID,MEHAN1,MEHAN2\n5,\"2,3\",4\n"_ba);
    TaxTable table;
    EXPECT_TRUE(loadTaxTable(table, path, layoutOf(MechanizationTable)));
    ASSERT_EQ(table.rowCount(), 1);
    EXPECT_EQ(table.text(0, u"MEHAN1"), u"2,3"_s);
    EXPECT_EQ(table.text(0, u"MEHAN2"), u"4"_s);
}

TEST_F(TaxTableLoading, Windows1251)
{
    // A Windows-1251 file without a byte order mark; BMAX "12,5" and B1 "11.5" both read as
    // decimals, so either separator works.
    const QString path = dir.write(u"g.csv"_s, codepage::encodeWin1251(
        u"DV;CODE;LINK;PROIZHOD;AGE;BMAX;B1;B2;B3;B4;BMIN\r\nбк;7;-;1;20;12,5;11.5;10;9;8;7\r\n"_s));
    TaxTable table;
    EXPECT_TRUE(loadTaxTable(table, path, layoutOf(GrowthTable)));
    ASSERT_EQ(table.rowCount(), 1);
    EXPECT_EQ(table.text(0, u"DV"), u"бк"_s);
    EXPECT_DOUBLE_EQ(table.real(0, u"BMAX"), 12.5);
    EXPECT_DOUBLE_EQ(table.real(0, u"B1"), 11.5);
}

TEST_F(TaxTableLoading, DamagedLinesAreReportedAndLeftOut)
{
    const QString path = dir.write(u"b.csv"_s,
        "CODE;PR;LINK;SHORT;COUNT;H3;H4;HX\n"
        "1;1;;;;10;20;q\n"
        "2;1;;;;1O;20\n"
        "3;1;;;;10;20;;;\n"
        "4;1;;;;10;20;;5\n"
        "x;1\n"
        "5;2;;;;;\n"_ba);
    TaxTable table;
    EXPECT_FALSE(loadTaxTable(table, path, layoutOf(BranchHeightTable)));
    EXPECT_EQ(log(), (QStringList{
        u"Непознато поле \"HX\" в ред 1, файл "_s + path,
        u"Невалидна стойност \"1O\" за поле H3 в ред 3, файл "_s + path,
        u"Повече стойности от полетата в ред 5, файл "_s + path,
        u"Невалидна стойност \"x\" за поле CODE в ред 6, файл "_s + path}));
    ASSERT_EQ(table.rowCount(), 3);
    EXPECT_EQ(table.integer(0, u"CODE"), 1);
    EXPECT_EQ(table.integer(1, u"CODE"), 3);
    EXPECT_EQ(table.integer(2, u"CODE"), 5);
    EXPECT_EQ(table.integer(2, u"H3"), 0);
}

// Each content is rejected. An empty file and a single column with no delimiter are not taken as
// CSV, a missing GOID is named, and "pp1" counts as a repeat of PP1 despite its case.
TEST_F(TaxTableLoading, FilesThatCannotServe)
{
    struct Case {
        QByteArray content;
        QStringList messages; // %1 is the path
    } cases[] = {
        {""_ba, {u"Невалиден CSV файл \"%1\"."_s}},
        {"GOID\n1\n"_ba, {u"Невалиден CSV файл \"%1\"."_s}},
        {"PP1;PP2\n600-800;\n"_ba, {u"Липсва поле GOID в ред 1, файл %1"_s}},
        {"GOID;PP1;pp1\n1;2;3\n"_ba, {u"Повторено поле \"pp1\" в ред 1, файл %1"_s}},
    };
    for (const Case &c : cases) {
        memoryMessageLog().clear();
        const QString path = dir.write(u"r.csv"_s, c.content);
        TaxTable table;
        EXPECT_FALSE(loadTaxTable(table, path, layoutOf(GoRegionTable))) << c.content.data();
        QStringList expected;
        for (const QString &m : c.messages)
            expected.append(m.arg(path));
        EXPECT_EQ(log(), expected) << c.content.data();
    }
    // The repeated column is ignored, the first one read.
    TaxTable table;
    // The file left by the loop is the one with the repeated column; its row is still loaded
    // although loading reported failure.
    loadTaxTable(table, dir.file(u"r.csv"_s), layoutOf(GoRegionTable));
    ASSERT_EQ(table.rowCount(), 1);
    EXPECT_EQ(table.text(0, u"PP1"), u"2"_s);
}

TEST_F(TaxTableLoading, ProgramFolderLoadingAtStart)
{
    // The upper-case extension of GoRegion.CSV is still found, while VolumeTable and GrowthTable,
    // whose files are absent, end up empty.
    dir.write(u"GoRegion.CSV"_s, "GOID;PP1\n3;600-1000\n"_ba);
    dir.write(u"mechanization.csv"_s, "PTID;MEHAN1\n1;2\n"_ba);
    VolumeTable.appendRow({}); // whatever a table held before is replaced
    loadTaxationTables(dir.path());
    EXPECT_TRUE(log().isEmpty());
    EXPECT_EQ(memoryMessageLog().shownCount, 0);
    EXPECT_EQ(GoRegionTable.rowCount(), 1);
    EXPECT_EQ(MechanizationTable.rowCount(), 1);
    EXPECT_TRUE(VolumeTable.isEmpty());
    EXPECT_TRUE(GrowthTable.isEmpty());

    // A second call over the same folder with one bad line loads the good row, logs one message
    // and raises shownCount to 1.
    dir.write(u"habitattype.csv"_s, "TMID;BOGAT1\n1;2\nz;3\n"_ba);
    loadTaxationTables(dir.path());
    EXPECT_EQ(HabitatTypeTable.rowCount(), 1);
    EXPECT_EQ(log(), QStringList{u"Невалидна стойност \"z\" за поле TMID в ред 3, файл "_s
                                 + dir.file(u"habitattype.csv"_s)});
    EXPECT_EQ(memoryMessageLog().shownCount, 1);
}

TEST_F(TaxTableLoading, UnreadableFile)
{
    // A folder named growth.csv exists but cannot be opened as a file, so the load logs that and
    // leaves GrowthTable empty.
    QDir(dir.path()).mkdir(u"growth.csv"_s);
    loadTaxationTables(dir.path());
    EXPECT_EQ(log(), QStringList{u"Неможе да бъде отворен файл "_s + dir.file(u"growth.csv"_s)});
    EXPECT_TRUE(GrowthTable.isEmpty());
}
