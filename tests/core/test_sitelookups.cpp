/*
 * Checks the habitat, mechanization and region look-ups against small tables that the fixture puts
 * into the global HabitatTypeTable, MechanizationTable and GoRegionTable before each test and
 * empties after it. A look-up finds its row by the table's first column. An attribute reads the
 * columns named after it with 1 and 2 added, so BOGAT reads BOGAT1 and BOGAT2, while OSN_SKALA
 * reads the single SKALA column. A type with no row, an unknown attribute or an empty table gives
 * the not-found answer: an empty text, false, 0, or the full range 0 to 8000.
 */
#include "core/taxation/SiteLookups.h"
#include "core/taxation/TaxTables.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class SiteLookups : public ::testing::Test {
protected:
    void SetUp() override
    {
        HabitatTypeTable = TaxTable({u"TMID"_s, u"BOGAT1"_s, u"BOGAT2"_s, u"RELEF1"_s, u"RELEF2"_s,
                                     u"VLAGA1"_s, u"VLAGA2"_s, u"OBLAST"_s, u"SKALA"_s});
        HabitatTypeTable.appendRow({u"1"_s, u"3"_s, u"2,4"_s, u""_s, u"7"_s, u"всички"_s, u""_s,
                                    u"2"_s, u"3,5"_s});
        // The blanks in "1, 2" and "1 ,2" exercise list reading. A blank before a number is read
        // past, but one after it makes that entry unreadable. So type 2 admits OBLAST 1 and 2, but
        // only 2 for OSN_SKALA.
        HabitatTypeTable.appendRow({u"2"_s, u"4"_s, u"не"_s, u"6"_s, u"7"_s, u"3"_s, u""_s,
                                    u"1, 2"_s, u"1 ,2"_s});
        HabitatTypeTable.appendRow({u"1"_s, u"9"_s}); // a later row of the same type is never read
        MechanizationTable = TaxTable({u"PTID"_s, u"MEHAN1"_s, u"MEHAN2"_s});
        MechanizationTable.appendRow({u"5"_s, u"всички"_s, u""_s});
        MechanizationTable.appendRow({u"6"_s, u"2"_s, u"3"_s});
        GoRegionTable = TaxTable({u"GOID"_s, u"PP1"_s, u"PP2"_s, u"PP3"_s, u"PP4"_s, u"PP5"_s,
                                  u"PP10"_s});
        GoRegionTable.appendRow({u"8"_s, u"600-1000"_s, u"1800-"_s, u"-600"_s, u"700"_s, u""_s,
                                 u"abc-x"_s});
    }
    // Emptying the globals keeps one test's rows from reaching the next, and SiteLookupsAbsent
    // relies on it to find HabitatTypeTable empty.
    void TearDown() override
    {
        HabitatTypeTable = TaxTable();
        MechanizationTable = TaxTable();
        GoRegionTable = TaxTable();
    }
};

} // namespace

TEST_F(SiteLookups, AdmissibleTextJoinsBothFields)
{
    // The text is the first field, a comma, then the second, so "3" and "2,4" give "3,2,4". An
    // empty second field still leaves the comma ("3,"), but an empty first field drops it ("7").
    EXPECT_EQ(GetHabitatAttrText(1, u"BOGAT"_s), u"3,2,4"_s);
    EXPECT_EQ(GetHabitatAttrText(2, u"VLAGA"_s), u"3,"_s);
    EXPECT_EQ(GetHabitatAttrText(1, u"RELEF"_s), u"7"_s);
    EXPECT_EQ(GetHabitatAttrText(1, u"OSN_SKALA"_s), u"3,5"_s);
    // Attribute names match case-sensitively, so lower-case bogat is not found.
    EXPECT_EQ(GetHabitatAttrText(1, u"bogat"_s), QString());
    EXPECT_EQ(GetHabitatAttrText(1, u"NOSUCH"_s), QString());
    EXPECT_EQ(GetHabitatAttrText(99, u"BOGAT"_s), QString());
}

TEST_F(SiteLookups, AdmissibleValues)
{
    // "всички" in a field admits any value, 0 and 999 included. "не" admits nothing, so type 2
    // rejects BOGAT 4 though its first field is 4. EROZIA has no columns and type 99 has no row,
    // so both answer false.
    struct Case {
        quint16 type;
        QString attribute;
        quint16 value;
        bool allowed;
    } cases[] = {
        {1, u"BOGAT"_s, 3, true},      {1, u"BOGAT"_s, 2, true},      {1, u"BOGAT"_s, 4, true},
        {1, u"BOGAT"_s, 5, false},     {1, u"VLAGA"_s, 0, true},      {1, u"VLAGA"_s, 999, true},
        {2, u"BOGAT"_s, 4, false},     {2, u"VLAGA"_s, 3, true},      {2, u"VLAGA"_s, 0, false},
        {2, u"OBLAST"_s, 1, true},     {2, u"OBLAST"_s, 2, true},     {2, u"OSN_SKALA"_s, 1, false},
        {2, u"OSN_SKALA"_s, 2, true},  {1, u"EROZIA"_s, 0, false},    {99, u"BOGAT"_s, 3, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IsHabitatAttrAllowed(c.type, c.attribute, c.value), c.allowed)
            << c.type << " " << c.attribute.toStdString() << " " << c.value;
    }
}

TEST_F(SiteLookups, ProposedAndKeptValues)
{
    // GetHabitatAttrValue keeps a non-zero present value that the row admits; otherwise it
    // proposes the first field's number. A list or "всички" is no number and proposes 0. In these
    // cases GetHabitatAttrValue2 answers the same, except that where the first field proposes
    // nothing it takes the second field's number.
    struct Case {
        quint16 type;
        QString attribute;
        quint16 present;
        quint16 value;
        quint16 value2;
    } cases[] = {
        {1, u"BOGAT"_s, 0, 3, 3},        // proposed from the first field
        {1, u"BOGAT"_s, 4, 4, 4},        // an admissible present value stays
        {1, u"BOGAT"_s, 5, 3, 3},        // an inadmissible one is replaced
        {1, u"VLAGA"_s, 7, 7, 7},        // "всички" keeps any present value
        {1, u"VLAGA"_s, 0, 0, 0},        // and proposes nothing
        {1, u"OSN_SKALA"_s, 0, 0, 0},    // a list is no proposal
        {1, u"RELEF"_s, 0, 0, 7},        // the second variant reads the second field
        {2, u"BOGAT"_s, 4, 4, 4},        // "не": nothing admissible, the number still proposed
        {99, u"BOGAT"_s, 3, 0, 0},       // no row: the present value is not considered
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GetHabitatAttrValue(c.type, c.attribute, c.present), c.value)
            << c.type << " " << c.attribute.toStdString() << " " << c.present;
        EXPECT_EQ(GetHabitatAttrValue2(c.type, c.attribute, c.present), c.value2)
            << c.type << " " << c.attribute.toStdString() << " " << c.present;
    }
}

TEST_F(SiteLookups, Mechanization)
{
    // The mechanization look-up takes the prefix MEHAN and joins MEHAN1 and MEHAN2 as the habitat
    // text does. Asked for MEHAN1 itself, it finds no columns.
    EXPECT_EQ(GetMechanizationText(6, u"MEHAN"_s), u"2,3"_s);
    EXPECT_EQ(GetMechanizationText(6, u"MEHAN1"_s), QString());
    EXPECT_EQ(GetMechanizationText(7, u"MEHAN"_s), QString());
    EXPECT_TRUE(IsMechanizationAllowed(6, u"MEHAN"_s, 3));
    EXPECT_FALSE(IsMechanizationAllowed(6, u"MEHAN"_s, 4));
    EXPECT_EQ(GetMechanizationValue(6, u"MEHAN"_s, 3), 3);
    // An inadmissible present value (4) and a zero one are both replaced by the first field's 2.
    EXPECT_EQ(GetMechanizationValue(6, u"MEHAN"_s, 4), 2);
    EXPECT_EQ(GetMechanizationValue(6, u"MEHAN"_s, 0), 2);
    EXPECT_EQ(GetMechanizationValue(5, u"MEHAN"_s, 0), 0); // "всички" answers even 0
    EXPECT_EQ(GetMechanizationValue(7, u"MEHAN"_s, 4), 0);
}

TEST_F(SiteLookups, RegionSubBeltRanges)
{
    // GetGoPPRange packs a range into one quint32, with its lower end in the low 16 bits and its
    // upper end in the high 16; the lambda unpacks it.
    auto range = [](quint16 region, int n) {
        const quint32 r = GetGoPPRange(region, n);
        return std::pair<quint32, quint32>(r & 0xFFFF, r >> 16);
    };
    using R = std::pair<quint32, quint32>;
    EXPECT_EQ(range(8, 1), R(600, 1000));
    // "1800-" leaves the upper end open, which reads as 8000. "-600" starts at 0, a lone "700"
    // reads as 700 upward, and an empty field gives (0, 0).
    EXPECT_EQ(range(8, 2), R(1800, 8000));
    EXPECT_EQ(range(8, 3), R(0, 600));
    EXPECT_EQ(range(8, 4), R(700, 8000));
    EXPECT_EQ(range(8, 5), R(0, 0));
    EXPECT_EQ(range(8, 6), R(0, 0));        // a column the table lacks reads empty
    // PP10 holds "abc-x", with neither end a number, and gives the full range. So do sub-belts 0
    // and 11, which lie outside 1 to 10 (unlike 6, which reads empty), and region 9, which has no
    // row.
    EXPECT_EQ(range(8, 10), R(0, 8000));
    EXPECT_EQ(range(8, 0), R(0, 8000));
    EXPECT_EQ(range(8, 11), R(0, 8000));
    EXPECT_EQ(range(9, 1), R(0, 8000));
}

// Runs outside the fixture, so the tables are empty. 8000u * 65536u is the packed full range,
// lower end 0 and upper end 8000.
TEST(SiteLookupsAbsent, EveryLookUpGivesItsNotFoundAnswer)
{
    ASSERT_TRUE(HabitatTypeTable.isEmpty());
    EXPECT_EQ(GetHabitatAttrValue(1, u"BOGAT"_s, 3), 0);
    EXPECT_EQ(GetHabitatAttrValue2(1, u"RELEF"_s, 3), 0);
    EXPECT_EQ(GetHabitatAttrText(1, u"BOGAT"_s), QString());
    EXPECT_FALSE(IsHabitatAttrAllowed(1, u"BOGAT"_s, 3));
    EXPECT_EQ(GetMechanizationValue(1, u"MEHAN"_s, 3), 0);
    EXPECT_EQ(GetMechanizationText(1, u"MEHAN"_s), QString());
    EXPECT_FALSE(IsMechanizationAllowed(1, u"MEHAN"_s, 3));
    EXPECT_EQ(GetGoPPRange(1, 1), 8000u * 65536u);
}
