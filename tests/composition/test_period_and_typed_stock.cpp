/*
 * Checks the use over a return period and the stock of single rows that lie outside the stock
 * frame, and ends with a stand that goes into a TPodotdelRec record and back. periodStand gives
 * every row the same species, usePercent 30 and a return period of 10, and CalcPeriodUse,
 * CalcRowPeriodUse and CalcPolzvByPeriod take those stands as they are. The typed-stock tests
 * first confirm with isRowOutsideStockFrame that row 2 qualifies, then let CalcTypedRowStock fill
 * its cells. Areas are in tenths of a hectare; row(n) counts from 1, while rows[i] and the record
 * arrays count from 0.
 */
#include "composition/CompositionStoreys.h"
#include "composition/GrowingStock.h"
#include "composition/PeriodUse.h"
#include "composition/StandUse.h"
#include "composition/StockCellEntry.h"
#include "core/nomenclature/MainNomenclature.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Input for one row; periodStand copies it into stand.rows at the same zero-based index.
struct Row {
    int participation;
    int vxa;
    int diameter;
};

// A stand of a species outside the growth tables, whose stock at the end of the period
// is its present stock per hectare.
Stand periodStand(int area, const std::vector<Row> &rows)
{
    Stand stand;
    stand.area = area;
    stand.usePercent = 30;
    stand.returnPeriod = 10;
    // rows must not hold more entries than stand.rows; with one species for all, only
    // participations decide the storeys.
    for (size_t i = 0; i < rows.size(); ++i) {
        stand.rows[i].species = u"бб"_s;
        stand.rows[i].participation = rows[i].participation;
        stand.rows[i].vxa = rows[i].vxa;
        stand.rows[i].diameter = rows[i].diameter;
    }
    return stand;
}

} // namespace

TEST(PeriodUse, StoreyStocksShareOneStep)
{
    // 1 ha x (48 + 3) = 51 m3 is above 50: both storeys round in steps of 10.
    const PeriodStoreyStocks stocks = CalcPeriodUse(periodStand(10, {{10, 48, 20}, {10, 3, 0}}));
    // Rows 1 and 2 each have participation 10, so each is a storey of its own; the 3 m3 of storey
    // 2 is rounded in the same step of 10 and so becomes 0.
    EXPECT_EQ(stocks.storey1, 50);
    EXPECT_EQ(stocks.storey2, 0);
}

TEST(PeriodUse, NothingWithoutADiameterOrAPercentage)
{
    // Without a diameter the period use is 0, and CalcPolzvByPeriod writes nothing into the use
    // cells.
    Stand stand = periodStand(10, {{10, 48, kEmpty}});
    EXPECT_EQ(CalcPeriodUse(stand).storey1, 0);
    stand.rows[0].polz = 15;
    CalcPolzvByPeriod(stand);
    EXPECT_EQ(stand.rows[0].polz, 15) << "the use cells stay as they were";

    stand = periodStand(10, {{10, 48, 20}});
    stand.usePercent = kEmpty;
    EXPECT_EQ(CalcRowPeriodUse(stand)[0], 0);
}

TEST(PeriodUse, UseFromTheStockAtThePeriodsEnd)
{
    Stand stand = periodStand(20, {{6, 150, 24}, {4, 100, 20}});
    stand.stockMode = 1;
    const RowStocks rows = CalcRowPeriodUse(stand);
    // 2 ha x 250 = 500 in steps of 10: 300 and 200.
    EXPECT_EQ(rows[0], 300);
    EXPECT_EQ(rows[1], 200);
    // With usePercent 30 from periodStand, the use is 30 % of each row's stock at the period's
    // end: 90 of 300 and 60 of 200, summed into totals.polz.
    CalcPolzvByPeriod(stand);
    EXPECT_EQ(stand.rows[0].polz, 90);
    EXPECT_EQ(stand.rows[1].polz, 60);
    EXPECT_EQ(stand.totals.polz, 150);
}

TEST(TypedStock, RowsOutsideTheFrameGetTheirStockAtOnce)
{
    struct Case {
        const char *what;
        int area;
        int vxa;
        int stock;
    } const cases[] = {
        {"37 m3 rounds to 35 in steps of 5", 37, 10, 35},
        {"51.8 m3 is 52, rounded to 50 in steps of 10", 37, 14, 50},
        {"45 m3 is not above 45: it stays in steps of 5", 45, 10, 45},
        {"46 m3 is above 45: in steps of 10", 46, 10, 50},
    };
    for (const Case &c : cases) {
        Stand stand;
        stand.area = c.area;
        // Row 1 alone fills storey 1, so row 2, with a species and a Vxa but no participation, is
        // outside the stock frame and is worked out by itself.
        stand.row(1).species = u"бб"_s;
        stand.row(1).participation = 10;
        stand.row(2).species = u"см"_s;
        stand.row(2).vxa = c.vxa;
        ASSERT_TRUE(isRowOutsideStockFrame(stand, 2, TypedStock::PerHectare)) << c.what;
        ASSERT_TRUE(CalcTypedRowStock(stand, 2, TypedStock::PerHectare)) << c.what;
        // The stock is area times Vxa, with area in tenths of a hectare (3.7 ha x 10 = 37 in the
        // first case), then rounded in the case's step.
        EXPECT_EQ(stand.row(2).v, c.stock) << c.what;
        EXPECT_EQ(stand.row(2).polz, kEmpty) << c.what << ": no percentage, no use";
    }
}

// A species without participation below the first storey is outside every storey (0):
// its stock with branches is the branch volume by the values kept from storey 1 down to
// it, in steps of 10 (without a branch table the stock itself, rounded so), or the stock
// itself when origin, density or height is missing.
TEST(TypedStock, ARowWithoutParticipationTakesItsBranchVolumeFromTheFirstStorey)
{
    struct Case {
        const char *what;
        int origin;
        int branchVolume;
    } const cases[] = {
        {"origin, density and height kept", 1, 40},
        {"no origin kept", kEmpty, 35},
    };
    for (const Case &c : cases) {
        Stand stand;
        stand.area = 37;
        stand.row(1).species = u"бб"_s;
        stand.row(1).participation = 10;
        stand.row(1).origin = c.origin;
        stand.row(1).density = 7;
        stand.row(1).height = 180;
        stand.row(1).age = 40;
        stand.row(2).species = u"см"_s;
        stand.row(2).vxa = 10;
        // Index 1 is row 2, and storey 0 means it belongs to no storey.
        ASSERT_EQ(ComputeStoreys(participationsOf(stand))[1], 0) << c.what;
        ASSERT_TRUE(isRowOutsideStockFrame(stand, 2, TypedStock::PerHectare)) << c.what;
        ASSERT_TRUE(CalcTypedRowStock(stand, 2, TypedStock::PerHectare)) << c.what;
        // 3.7 ha x 10 = 37 rounds to 35 in both cases; only vk depends on whether the origin is
        // kept.
        EXPECT_EQ(stand.row(2).v, 35) << c.what;
        EXPECT_EQ(stand.row(2).vk, c.branchVolume) << c.what;
    }
}

TEST(TypedStock, ALowerStoreyTakesItsOwnPercentage)
{
    Stand stand;
    stand.area = 37;
    stand.row(1).species = u"бб"_s;
    stand.row(1).participation = 10;
    stand.row(2).species = u"см"_s;
    stand.row(2).participation = 10;
    // In the Whole mode the typed value is the row's stock, and Vxa is worked back from it: 37 m3
    // / 3.7 ha = 10.
    stand.row(2).v = 37;
    stand.usePercent = 40;
    // Row 2 is storey 2, so prcStorey2 applies instead of usePercent; 40 % would have given 14.8,
    // rounded to 15.
    stand.prcStorey2 = 15;
    ASSERT_TRUE(isRowOutsideStockFrame(stand, 2, TypedStock::Whole));
    ASSERT_TRUE(CalcTypedRowStock(stand, 2, TypedStock::Whole));
    EXPECT_EQ(stand.row(2).vxa, 10);
    EXPECT_EQ(stand.row(2).polz, 5); // 15 % of 37 is 5.55, in steps of 5
    EXPECT_EQ(stand.totals.zapas, 37);
}

TEST(TypedStock, WithoutAnAreaTheRowIsEmptied)
{
    Stand stand;
    stand.row(1).species = u"бб"_s;
    stand.row(1).participation = 10;
    stand.row(2).species = u"см"_s;
    stand.row(2).vxa = 20;
    stand.row(2).polz = 5;
    EXPECT_FALSE(CalcTypedRowStock(stand, 2, TypedStock::PerHectare));
    EXPECT_EQ(stand.row(2).vxa, kEmpty);
    EXPECT_EQ(stand.row(2).polz, kEmpty);
}

TEST(StandRecord, RecalculatedRecordKeepsItsRowsAndTotalsTogether)
{
    ASSERT_TRUE(LoadNames(QStringLiteral(QTA_PROGRAM_DIR)));
    TPodotdelRec record{};
    record.AREA = 25;
    record.PRC = 20;
    record.ZAPAS_MODE = 3;
    record.POLZV_MODE = 1;
    record.DRV[0] = 1;
    // UCH and VXA give the same rows as the stock frame case "537.5 rounds to the even 538", on
    // the same 2.5 ha.
    record.UCH[0] = 6;
    record.VXA[0] = 150;
    record.DRV[1] = 2;
    record.UCH[1] = 4;
    record.VXA[1] = 65;
    record.POLZ[1] = 65535; // no use
    record.SECH[0] = 211;   // the second storey's cuts start here
    record.SECHP[1] = 25;
    record.SECH[1] = 110;

    Stand stand = standFromRecord(record);
    // standFromRecord reads the second storey's percentage from SECHP[1] and turns the 65535 in
    // POLZ[1] into kEmpty.
    EXPECT_EQ(stand.prcStorey2, 25);
    EXPECT_EQ(stand.row(2).polz, kEmpty);
    RecalcStock(stand);
    storeStandInRecord(stand, record);
    // 2.5 ha x 150 = 375 and 2.5 ha x 65 = 162.5 settle on 380 and 160, which add up to the
    // rounded total of 540.
    EXPECT_EQ(record.V[0], 380);
    EXPECT_EQ(record.V[1], 160);
    // The record's use cells add up to the total the stand computes, and the stock mode comes back
    // unchanged.
    EXPECT_EQ(record.POLZ[0] + record.POLZ[1], CalcPolzTotal(stand));
    EXPECT_EQ(record.ZAPAS_MODE, 3);
}
