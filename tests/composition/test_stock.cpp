#include "composition/GrowingStock.h"
#include "composition/StandUse.h"
#include "core/taxation/TaxTables.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct RowInput {
    int participation; // kEmpty for none
    int vxa;           // kEmpty for none
};

// A stand in the typed stock-per-hectare mode, so that the given Vxa go through the
// stock frame unchanged; no taxation table is needed.
Stand typedStand(int areaTenths, const std::vector<RowInput> &rows)
{
    Stand stand;
    stand.area = areaTenths;
    stand.stockMode = 3;
    stand.useMode = 3;
    for (size_t i = 0; i < rows.size(); ++i) {
        StandRow &row = stand.rows[i];
        row.species = u"бк"_s;
        row.participation = rows[i].participation;
        row.vxa = rows[i].vxa;
        row.diameter = 20;
    }
    return stand;
}

std::vector<int> stocks(const Stand &stand, size_t count)
{
    std::vector<int> result;
    for (size_t i = 0; i < count; ++i)
        result.push_back(stand.rows[i].v);
    return result;
}

int sumOfRows(const Stand &stand)
{
    int sum = 0;
    for (const StandRow &row : stand.rows)
        sum += valueOf(row.v);
    return sum;
}

} // namespace

TEST(GrowingStock, FrameRoundsTheTotalAndSettlesTheRowsOnIt)
{
    struct Case {
        const char *what;
        int area;
        std::vector<RowInput> rows;
        int total;
        std::vector<int> rowStocks;
    } const cases[] = {
        {"positive residual to the larger participation", 5, {{6, 67}, {4, 47}}, 60, {40, 20}},
        {"equal Vxa: the later row gives", 5, {{6, 74}, {4, 74}}, 70, {40, 30}},
        {"the smaller Vxa gives", 5, {{6, 74}, {4, 92}}, 80, {30, 50}},
        {"two storeys: taken from the last row", 5, {{6, 74}, {4, 74}, {10, 40}}, 90, {40, 40, 10}},
        {"at most 50 m3 in steps of 5", 2, {{6, 120}, {4, 80}}, 40, {25, 15}},
        {"537.5 rounds to the even 538", 25, {{6, 150}, {4, 65}}, 540, {380, 160}},
        {"0.7 ha x 350 m3/ha is 245, rounded up", 7, {{10, 350}}, 250, {250}},
        {"no row goes below zero", 1, {{2, 25}, {3, 25}, {2, 25}, {3, 25}}, 10, {5, 5, 0, 0}},
    };
    for (const Case &c : cases) {
        Stand stand = typedStand(c.area, c.rows);
        CalcZapasManualVxa(stand);
        EXPECT_EQ(stand.totals.zapas, c.total) << c.what;
        EXPECT_EQ(stocks(stand, c.rowStocks.size()), c.rowStocks) << c.what;
        EXPECT_EQ(sumOfRows(stand), stand.totals.zapas) << c.what;
    }
}

TEST(GrowingStock, ARowOutsideTheStoreysWithAVxaGetsItsStock)
{
    // Row 2 holds a species with a typed Vxa but no participation.
    Stand stand = typedStand(10, {{10, 60}, {kEmpty, 20}});
    CalcZapasManualVxa(stand);
    EXPECT_EQ(stand.totals.zapas, 80);
    EXPECT_EQ(stand.rows[0].v, 60);
    EXPECT_EQ(stand.rows[1].v, 20);
}

TEST(GrowingStock, APositiveResidualStaysInsideTheStoreys)
{
    // Row 1 stands above the first participation with a typed stock of its own.
    Stand stand = typedStand(1, {{kEmpty, kEmpty}, {5, 20}, {5, 20}});
    stand.rows[0].v = 30;
    CalcZapasManualVxa(stand);
    EXPECT_EQ(stand.totals.zapas, 5);
    EXPECT_EQ(stand.rows[0].v, 30);
    EXPECT_EQ(stand.rows[1].v, 5);
    EXPECT_EQ(stand.rows[2].v, 0);
}

TEST(GrowingStock, TabularWithoutAnAreaLeavesNoTotals)
{
    Stand stand = typedStand(kEmpty, {{10, 100}});
    stand.stockMode = 1;
    stand.totals.zapas = 300; // what the previous record showed
    stand.totals.zapasK = 310;
    CalcZapasTabular(stand);
    EXPECT_EQ(stand.totals.zapas, 0);
    EXPECT_EQ(stand.totals.zapasK, 0);
    EXPECT_EQ(stand.rows[0].v, kEmpty);
}

TEST(GrowingStock, StandKindWithoutStockOnlyEmptiesTheCells)
{
    Stand stand = typedStand(10, {{10, 100}});
    stand.rows[0].v = 100;
    stand.standKind = kStandKindWithoutStock;
    CalcZapasManualVxa(stand);
    EXPECT_EQ(stand.rows[0].vxa, kEmpty);
    EXPECT_EQ(stand.rows[0].v, kEmpty);
}

TEST(GrowingStock, TypedStockGivesTheStockPerHectareAndPlainSums)
{
    Stand stand = typedStand(37, {{6, kEmpty}, {4, kEmpty}, {10, kEmpty}});
    stand.rows[0].v = 37;
    stand.rows[1].v = 52;
    stand.rows[2].v = 11;
    CalcZapasManualV(stand);
    EXPECT_EQ(stand.stockMode, 4);
    EXPECT_EQ(stand.rows[0].vxa, 10);
    EXPECT_EQ(stand.rows[1].vxa, 14);
    EXPECT_EQ(stand.totals.zapas, 100);
    EXPECT_EQ(stand.totals.zapasXa, 24); // storey 1 only
}

TEST(StandUse, StandardPercentageByRowAndTotal)
{
    struct Case {
        const char *what;
        std::vector<int> participations;
        std::vector<int> stocks;
        int percent;
        int total;
        std::vector<int> uses;
    } const cases[] = {
        {"30 % of 137 in steps of 5", {10}, {137}, 30, 40, {40}},
        {"rows too small for a step: the largest participation takes it", {3, 3, 4}, {10, 10, 10}, 20, 5,
         {kEmpty, kEmpty, 5}},
        {"steps of 10 above 50", {6, 4}, {300, 200}, 20, 100, {60, 40}},
    };
    for (const Case &c : cases) {
        Stand stand;
        stand.area = 10;
        stand.usePercent = c.percent;
        int total = 0;
        for (size_t i = 0; i < c.participations.size(); ++i) {
            stand.rows[i].species = u"бк"_s;
            stand.rows[i].participation = c.participations[i];
            stand.rows[i].v = c.stocks[i];
            total += c.stocks[i];
        }
        stand.totals.zapas = total;
        CalcPolzvane(stand);
        EXPECT_EQ(stand.totals.polz, c.total) << c.what;
        for (size_t i = 0; i < c.uses.size(); ++i)
            EXPECT_EQ(stand.rows[i].polz, c.uses[i]) << c.what << " row " << i + 1;
        EXPECT_EQ(SumPolz(stand), stand.totals.polz) << c.what;
        EXPECT_EQ(CalcPolzTotal(stand), stand.totals.polz) << c.what;
    }
}

TEST(StandUse, EachStoreyKeepsItsOwnPercentageAndLeftovers)
{
    Stand stand;
    stand.area = 10;
    const int participations[] = {6, 4, 10};
    const int v[] = {130, 70, 40};
    for (int i = 0; i < 3; ++i) {
        stand.rows[size_t(i)].species = u"бк"_s;
        stand.rows[size_t(i)].participation = participations[i];
        stand.rows[size_t(i)].v = v[i];
        stand.rows[size_t(i)].polz = 99; // stale
    }
    stand.totals.zapas = 240;

    stand.usePercent = kEmpty;
    stand.prcStorey2 = 20;
    CalcPolzvane(stand);
    EXPECT_EQ(stand.rows[0].polz, kEmpty);
    EXPECT_EQ(stand.rows[1].polz, kEmpty);
    EXPECT_EQ(stand.rows[2].polz, 10); // 20 % of 40 in steps of 5
    EXPECT_EQ(stand.totals.polz, 10);

    stand.usePercent = 15;
    stand.prcStorey2 = 30;
    CalcPolzvane(stand);
    // Storey 1: 15 % of 200 is 30; rows 19.5 -> 20 and 10.5 -> 10. Storey 2: 12 -> 10.
    EXPECT_EQ(stand.rows[0].polz, 20);
    EXPECT_EQ(stand.rows[1].polz, 10);
    EXPECT_EQ(stand.rows[2].polz, 10);
    EXPECT_EQ(stand.totals.polz, 40);
    EXPECT_EQ(CalcPolzTotal(stand), 40);
}

TEST(StandUse, NoPercentageOrACutWithoutYieldEmptiesTheUse)
{
    Stand stand;
    stand.rows[0].species = u"бк"_s;
    stand.rows[0].participation = 10;
    stand.rows[0].v = 100;
    stand.rows[0].polz = 30;
    stand.totals.polz = 30;
    CalcPolzvane(stand);
    EXPECT_EQ(stand.rows[0].polz, kEmpty);
    EXPECT_EQ(stand.totals.polz, 0);

    stand.usePercent = 30;
    stand.useMode = 2;
    stand.cutWithoutYield = true;
    stand.rows[0].polz = 30;
    CalcPolzvane(stand);
    EXPECT_EQ(stand.rows[0].polz, kEmpty);
    EXPECT_EQ(stand.useMode, 1);
}

TEST(StandUse, UseAboveStockIsComparedExactly)
{
    Stand stand;
    stand.totals.zapas = 200;
    stand.totals.polz = 200;
    EXPECT_FALSE(UseAboveStock(stand));
    stand.totals.polz = 201; // 100.5 %
    EXPECT_TRUE(UseAboveStock(stand));
}

TEST(StandUse, StockCalculationEndsInTheUse)
{
    Stand stand = typedStand(5, {{6, 67}, {4, 47}});
    stand.useMode = 1;
    stand.usePercent = 50;
    CalcZapasManualVxa(stand);
    EXPECT_EQ(stand.totals.polz, 30);
    EXPECT_EQ(SumPolz(stand), 30);
}

namespace {

// A volume table with one species whose table stock is 350 m3/ha at 25 m.
class TableModes : public ::testing::Test {
protected:
    void SetUp() override
    {
        VolumeTable = TaxTable({u"DV"_s, u"CODE"_s, u"LINK"_s, u"PROIZHOD"_s, u"VID_GORI"_s, u"250"_s});
        VolumeTable.appendRow({u"бк"_s, u"7"_s, u"-"_s, u"1"_s, u"0"_s, u"350"_s});
        stand.area = 10;
        stand.useMode = 3;
        StandRow &row = stand.row(1);
        row.species = u"бк"_s;
        row.participation = 6;
        row.origin = 1;
        row.density = 7;
        row.height = 250;
        row.diameter = 30;
        StandRow &second = stand.row(2);
        second.species = u"бк"_s;
        second.participation = 4;
        second.diameter = 30; // origin, density and height from row 1
    }
    void TearDown() override { VolumeTable.clear(); }

    Stand stand;
};

} // namespace

TEST_F(TableModes, TabularStockIsTheTableValueAtDensityAndParticipation)
{
    CalcZapasTabular(stand);
    // 350 x 0.6 x 0.7 = 147; 350 x 0.4 x 0.7 = 98.
    EXPECT_EQ(stand.row(1).vxa, 147);
    EXPECT_EQ(stand.row(2).vxa, 98);
    EXPECT_EQ(stand.totals.zapasXa, 245);
    EXPECT_EQ(stand.totals.zapas, 250); // 1 ha x 245, in steps of 10
    EXPECT_EQ(stand.row(1).v + stand.row(2).v, 250);
    EXPECT_EQ(stand.massDensity, kEmpty);
    EXPECT_EQ(stand.stockMode, 1);
}

TEST_F(TableModes, MassDensityScalesTheFullDensityStock)
{
    stand.massDensity = 85;
    CalcZapasMassDensity(stand);
    // 350 x 0.6 x 0.85 = 178.5 -> 179; 350 x 0.4 x 0.85 = 119.
    EXPECT_EQ(stand.row(1).vxa, 179);
    EXPECT_EQ(stand.row(2).vxa, 119);
    EXPECT_EQ(stand.totals.zapas, 300);
    EXPECT_EQ(stand.stockMode, 2);
}

TEST_F(TableModes, TypedStockGivesTheMassDensity)
{
    stand.row(1).vxa = 210; // the table gives 210 at full density
    stand.row(2).vxa = 70;  // and 140
    CalcZapasManualVxa(stand);
    EXPECT_EQ(stand.massDensity, 80); // 280 / 350
}

TEST_F(TableModes, ALowerStoreyNeedsEightCentimetres)
{
    stand.row(3).species = u"бк"_s;
    stand.row(3).participation = 10;
    stand.row(3).diameter = 7;
    CalcZapasTabular(stand);
    EXPECT_EQ(stand.row(3).vxa, kEmpty);
    stand.row(3).diameter = 8;
    CalcZapasTabular(stand);
    EXPECT_EQ(stand.row(3).vxa, 245);
}
