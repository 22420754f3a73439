/*
 * Tests for cutting edits on a single record and for the replacement-rule table on disk. The
 * record tests check the text built from SECH and SECHP, what deleteCuttings clears and resets,
 * and deriveCuttingDirection over a table of cases. The fixture tests create, open, fill and check
 * vsrepmap.dbf in a temporary directory. Tests that render code names construct SmallNomenclature
 * first.
 */
#include "derivations/SmallNomenclature.h"

#include "derivations/cuttings/CuttingEdits.h"
#include "derivations/cuttings/CuttingRules.h"
#include "platform/TableRewrite.h"
#include "support/TestFiles.h"

#include <QFile>

#include "derivations/BlankRecord.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(CuttingEdits, CuttingsAsTextWithTheirPercentages)
{
    SmallNomenclature names;
    TPodotdelRec record = blankRecord();
    // A blank record gives an empty string, with no separator and no dash.
    EXPECT_EQ(GetSechText(record), QString());
    record.SECH[0] = 121;
    record.SECHP[0] = 20;
    record.SECH[1] = 211;
    record.SECH[2] = 151;
    record.SECHP[2] = 5;
    // Slot 3 stays 0 while slot 4 is set, and the expected text has four entries. So an empty slot
    // is skipped rather than ending the list. A cutting with no percentage gets no bracket, and an
    // unknown code prints as "-".
    record.SECH[4] = 999; // unknown code
    EXPECT_EQ(GetSechText(record),
              QStringLiteral("Прореждане (20%), Втори етаж:, Санитарна сеч (5%), -"));
}

TEST(CuttingEdits, DeletingCuttingsLeavesAValidUseModeAndNoUse)
{
    TPodotdelRec record = blankRecord();
    record.SECH[0] = 121;
    record.SECHP[0] = 20;
    record.SECH[9] = 151;
    record.SECHP[9] = 7;
    record.PRC = 20;
    record.SECHG = 25;
    record.SECHN = 5;
    record.POLZV_MODE = 3;
    record.POLZ[0] = 40;
    record.POLZK[10] = 44;
    record.V[0] = 200;
    record.SECHN2 = 3;
    // The expectation is the input with SECH, SECHP, POLZ, POLZK, PRC, SECHG and SECHN zeroed and
    // POLZV_MODE set to 1. V and SECHN2 keep their values, and the memcmp over the whole record
    // shows that no other byte moved.
    TPodotdelRec expected = record;
    std::memset(expected.SECH, 0, sizeof expected.SECH);
    std::memset(expected.SECHP, 0, sizeof expected.SECHP);
    std::memset(expected.POLZ, 0, sizeof expected.POLZ);
    std::memset(expected.POLZK, 0, sizeof expected.POLZK);
    expected.PRC = 0;
    expected.SECHG = 0;
    expected.SECHN = 0;
    expected.POLZV_MODE = 1;

    EXPECT_TRUE(hasCuttings(record));
    deleteCuttings(record);
    EXPECT_FALSE(hasCuttings(record));
    EXPECT_EQ(std::memcmp(&record, &expected, sizeof record), 0);
}

TEST(CuttingEdits, DirectionFollowsTheLeadingCutting)
{
    SmallNomenclature names;
    // Each case gives the first two cutting slots, the prior SECHN and the onlyWhenMissing flag,
    // then the three expected result flags and SECHN afterwards. A leading 121 sets 5. With 211
    // first, 134 leads and gives 3. An empty first slot reports passedOver and leaves SECHN 4.
    // onlyWhenMissing keeps an existing 3. Codes 151 and 999 report noDirection and clear SECHN to
    // 0.
    struct Case {
        int sech1, sech2, sechn;
        bool onlyWhenMissing;
        bool passedOver, derived, noDirection;
        int sechnAfter;
    } cases[] = {
        {121, 0, 0, false, false, true, false, 5},
        {211, 134, 0, false, false, true, false, 3},  // storey 2 opens the list
        {0, 121, 4, false, true, false, false, 4},    // no leading cutting
        {121, 0, 3, true, false, false, false, 3},    // kept when only missing ones are set
        {121, 0, 3, false, false, true, false, 5},
        {151, 0, 2, false, false, true, true, 0},     // P10 0 clears it
        {999, 0, 0, false, false, true, true, 0},     // unknown cutting
    };
    for (const Case &c : cases) {
        TPodotdelRec record = blankRecord();
        record.SECH[0] = uint16_t(c.sech1);
        record.SECH[1] = uint16_t(c.sech2);
        record.SECHN = uint8_t(c.sechn);
        const CuttingDirectionResult result = deriveCuttingDirection(record, c.onlyWhenMissing);
        // The trace key packs both slots, so 211 and 134 show as 211134.
        SCOPED_TRACE(c.sech1 * 1000 + c.sech2);
        EXPECT_EQ(result.passedOver, c.passedOver);
        EXPECT_EQ(result.derived, c.derived);
        EXPECT_EQ(result.noDirection, c.noDirection);
        EXPECT_EQ(record.SECHN, c.sechnAfter);
    }
}

class CuttingRulesTest : public ::testing::Test {
protected:
    SmallNomenclature names;
    TestDir dir;
};

TEST_F(CuttingRulesTest, ANewListIsEmptyAndReplacesAnOldFile)
{
    // A file that is not a table already holds the name; creation must overwrite it, so the later
    // open succeeds with zero rows.
    dir.write(QStringLiteral("vsrepmap.dbf"), "not a table");
    QString error;
    ASSERT_TRUE(CreateSechReplaceMapTable(dir.path(), error)) << error.toStdString();
    DbfTable table;
    ASSERT_TRUE(OpenSechReplaceMapTable(table, dir.path(), error)) << error.toStdString();
    EXPECT_EQ(table.rowCount(), 0);
    ASSERT_EQ(table.fields().size(), 3);
    for (int i = 0; i < 3; ++i) {
        // The new table has exactly three numeric columns: two old codes, then the new one.
        EXPECT_EQ(table.fields().at(i).name, (QStringList{"OLD_VS1", "OLD_VS2", "NEW_VS1"}).at(i));
        EXPECT_EQ(table.fields().at(i).type, 'N');
    }
}

TEST_F(CuttingRulesTest, AMissingListIsReportedNotCreated)
{
    DbfTable table;
    QString error;
    // Opening never falls back to creating the file. It fails with the cannot-find-file message,
    // and the file is still absent afterwards.
    EXPECT_FALSE(OpenSechReplaceMapTable(table, dir.path(), error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Не може да бъде открит файл "))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("vsrepmap.dbf"))));
}

TEST_F(CuttingRulesTest, TheThirtyNineFixedRulesAreAppendedInOrder)
{
    // old 1, old 2 (0: blank), new
    const int expected[39][3] = {
        {5, 8, 101},   {5, 9, 102},   {5, 10, 103},  {11, 0, 104},  {12, 0, 105},  {13, 0, 106},  {90, 0, 107},
        {33, 0, 108},  {14, 53, 109}, {14, 54, 110}, {14, 17, 111}, {38, 0, 121},  {39, 0, 122},  {40, 0, 123},
        {46, 0, 124},  {50, 0, 125},  {91, 0, 126},  {58, 0, 127},  {34, 0, 131},  {14, 21, 141}, {14, 67, 142},
        {14, 20, 143}, {14, 70, 144}, {14, 65, 145}, {14, 71, 147}, {56, 0, 207},  {14, 84, 149}, {55, 0, 161},
        {87, 0, 209},  {88, 0, 210},  {60, 0, 211},  {61, 0, 212},  {62, 0, 213},  {23, 0, 214},  {52, 0, 218},
        {85, 0, 219},  {75, 0, 220},  {36, 0, 209},  {37, 0, 210},
    };
    QString error;
    ASSERT_TRUE(CreateSechReplaceMapTable(dir.path(), error));
    DbfTable table;
    ASSERT_TRUE(OpenSechReplaceMapTable(table, dir.path(), error));
    // With nullptr for the existing rows, each call appends all 39 rules, so two calls give 78
    // rows.
    ASSERT_TRUE(appendOldCuttingRules(table, nullptr, error)) << error.toStdString();
    // Keeping the rows appends the same rules again; deleting first leaves one set.
    ASSERT_TRUE(appendOldCuttingRules(table, nullptr, error));
    EXPECT_EQ(table.rowCount(), 78);
    const QList<QByteArray> existing = liveRowBytes(table);
    // Given the live rows' bytes, the call leaves exactly one set of 39 live rules in order.
    // Reopening read-only after close shows what actually reached the file.
    ASSERT_TRUE(appendOldCuttingRules(table, &existing, error));
    table.close();

    DbfTable reread;
    ASSERT_TRUE(reread.open(dir.file(QStringLiteral("vsrepmap.dbf")), DbfTable::Mode::ReadOnly));
    const QList<int> rows = reread.liveRecords();
    ASSERT_EQ(rows.size(), 39);
    for (int i = 0; i < 39; ++i) {
        SCOPED_TRACE(i + 1);
        const DbfRow row = reread.row(rows.at(i));
        EXPECT_EQ(row.integer(u"OLD_VS1"), expected[i][0]);
        // A zero second code is stored blank, yet integer() on the blank field reads 0.
        EXPECT_EQ(row.isBlank(u"OLD_VS2"), expected[i][1] == 0);
        EXPECT_EQ(row.integer(u"OLD_VS2"), expected[i][1]);
        EXPECT_EQ(row.integer(u"NEW_VS1"), expected[i][2]);
    }
}

TEST_F(CuttingRulesTest, CheckFindsUnknownAndMissingCodes)
{
    QString error;
    ASSERT_TRUE(CreateSechReplaceMapTable(dir.path(), error));
    DbfTable table;
    ASSERT_TRUE(OpenSechReplaceMapTable(table, dir.path(), error));
    // The check reports only a zero first code and positive codes the nomenclature cannot name.
    // Row 5, with -4, passes. Messages use 1-based row numbers (index 2 is row 3) and give each
    // bad code of a row its own line, in column order.
    const struct {
        int old1, old2, newCode;
        bool blank2;
    } rows[] = {
        {5, 8, 101, false},   // valid
        {121, 0, 0, true},    // one old code, deletion: valid
        {0, 0, 121, false},   // no old code
        {777, 5, 888, false}, // two unknown codes
        {-4, 0, 121, true},   // negative codes pass unremarked
    };
    for (const auto &r : rows) {
        DbfRow row = table.newRow();
        row.setInteger(u"OLD_VS1", r.old1);
        if (!r.blank2)
            row.setInteger(u"OLD_VS2", r.old2);
        row.setInteger(u"NEW_VS1", r.newCode);
        ASSERT_GE(table.append(row), 0);
    }
    EXPECT_EQ(CheckSechReplaceMapTable(table),
              (QStringList{"ред 3: липсва код за стар вид сеч", "ред 4: невалиден код 777 за вид сеч",
                           "ред 4: невалиден код 888 за вид сеч"}));

    // SechReplaceInfo joins the named old codes, then " -> " and the new name, and new code 0
    // reads as deletion. A row with no old code gives an empty string. In row 4 only code 5 is
    // named: 777 leaves no text, and with the new name 888 missing no arrow is printed.
    EXPECT_EQ(SechReplaceInfo(table.row(0)),
              QStringLiteral("Постепенна (стар код), Първо сечение (стар код) -> Постепенна сеч - първо сечение"));
    EXPECT_EQ(SechReplaceInfo(table.row(1)), QStringLiteral("Прореждане -> изтриване"));
    EXPECT_EQ(SechReplaceInfo(table.row(2)), QString());
    EXPECT_EQ(SechReplaceInfo(table.row(3)), QStringLiteral("Постепенна (стар код)"));
}

} // namespace
