/*
 * Checks the bonitet taken from a growth table. The fixture fills the global GrowthTable with one
 * row of class heights at age 20, and builds storey 1 from rows 1 and 2 (6 + 4) and storey 2 from
 * row 3; TearDown clears the table for later tests. CalcBonitetTabular fills storey 1 and leaves
 * storey 2 alone, while CalcStoreyBonitet works on the storey of the row it is given.
 */
#include "composition/TableBonitet.h"
#include "core/taxation/TaxTables.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class TableBonitet : public ::testing::Test {
protected:
    void SetUp() override
    {
        GrowthTable = TaxTable({u"DV"_s, u"CODE"_s, u"LINK"_s, u"PROIZHOD"_s, u"AGE"_s, u"BMAX"_s,
                                u"B1"_s, u"B2"_s, u"B3"_s, u"B4"_s, u"BMIN"_s});
        GrowthTable.appendRow({u"бк"_s, u"7"_s, u"-"_s, u"1"_s, u"20"_s, u"14"_s, u"12"_s, u"10"_s,
                               u"8"_s, u"6"_s, u"4"_s});
        stand.row(1).species = u"бк"_s;
        stand.row(1).participation = 6;
        stand.row(1).origin = 1;
        stand.row(1).age = 20;
        stand.row(1).height = 110;
        stand.row(2).species = u"бк"_s;
        stand.row(2).participation = 4;
        stand.row(2).height = 150;
        stand.row(3).species = u"бк"_s;
        stand.row(3).participation = 10;
        stand.row(3).height = 60;
        stand.row(3).bonitet = 3;
    }
    void TearDown() override { GrowthTable.clear(); }

    Stand stand;
};

} // namespace

TEST_F(TableBonitet, FirstStoreyRowsTakeTheClassOfTheirHeight)
{
    stand.bonitetMode = 1;
    CalcBonitetTabular(stand);
    EXPECT_EQ(stand.bonitetMode, 0);
    // Heights are in tenths of a metre, and row 1's 11 m at age 20 gives class 2.
    EXPECT_EQ(stand.row(1).bonitet, 2);
    EXPECT_FALSE(stand.row(1).bonitetOutsideTable);
    // Origin and age come from the row above; 15 m lies above the band: nearest class 1.
    EXPECT_EQ(stand.row(2).bonitet, 1);
    EXPECT_TRUE(stand.row(2).bonitetOutsideTable);
    EXPECT_EQ(stand.row(3).bonitet, 3) << "storey 2 is left alone";
}

TEST_F(TableBonitet, AStoreyCarriesItsValuesOnlyWithinItself)
{
    CalcStoreyBonitet(stand, 3);
    EXPECT_EQ(stand.row(3).bonitet, kEmpty) << "no origin or age in storey 2";
    stand.row(3).origin = 1;
    stand.row(3).age = 20;
    CalcStoreyBonitet(stand, 3);
    // Row 3's 6 m at age 20 gives class 4.
    EXPECT_EQ(stand.row(3).bonitet, 4);
}

TEST_F(TableBonitet, WithoutTheTableTheCellsAreEmptied)
{
    GrowthTable.clear();
    CalcBonitetTabular(stand);
    EXPECT_EQ(stand.row(1).bonitet, kEmpty);
    EXPECT_EQ(stand.row(2).bonitet, kEmpty);
}
