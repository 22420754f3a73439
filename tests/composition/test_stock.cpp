/*
 * Checks how stock is worked out in each mode, how the standard use follows from it, and what
 * stands and records keep when values exceed their limit or tables are absent. typedStand sets
 * stock mode 3 and use mode 3 so that CalcZapasManualVxa takes the given Vxa as they are; the
 * frame then rounds the total and settles the rounded rows on it. TableModes fills the global
 * VolumeTable for the table-driven modes and clears it afterwards. MissingTables needs both global
 * tables empty, so that each routine reports the file it lacks and keeps the stored values it
 * cannot recompute.
 */
#include "composition/GrowingStock.h"
#include "composition/PeriodUse.h"
#include "composition/StandUse.h"
#include "composition/TableBonitet.h"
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
    // Every row gets the same species and diameter 20, so rows differ only by participation and
    // Vxa.
    for (size_t i = 0; i < rows.size(); ++i) {
        StandRow &row = stand.rows[i];
        row.species = u"бк"_s;
        row.participation = rows[i].participation;
        row.vxa = rows[i].vxa;
        row.diameter = 20;
    }
    return stand;
}

// Returns the v of the first count rows in row order, so a case compares only the rows it lists.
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
    // Area is in tenths of a hectare, and each row's stock is area x Vxa / 10. The total of those
    // is rounded (in steps of 5 for the 40 m3 case, of 10 from 57 m3 up), each row is rounded in
    // the same step, and the difference goes to one row. Case 1: 33.5 + 23.5 = 57 gives 60, the
    // rows give 30 + 20 = 50, and the +10 goes to the row with participation 6.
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
        // Case 2: both rows round 37 to 40, 80 against 70, and the later row gives back 10. Case
        // 3: 40 + 50 = 90 against 83 -> 80, and the row with the smaller Vxa, 74, gives. Case 4:
        // 40 + 40 + 20 against 94 -> 90, taken from the last row. Case 8: four rows of 2.5 m3
        // round to 5 each, 20 against 10, so the last two rows drop to 0 rather than one going to
        // -5.
        CalcZapasManualVxa(stand);
        EXPECT_EQ(stand.totals.zapas, c.total) << c.what;
        EXPECT_EQ(stocks(stand, c.rowStocks.size()), c.rowStocks) << c.what;
        // In each case the rows add up exactly to the rounded total.
        EXPECT_EQ(sumOfRows(stand), stand.totals.zapas) << c.what;
    }
}

TEST(GrowingStock, ARowOutsideTheStoreysWithAVxaGetsItsStock)
{
    // Row 2 holds a species with a typed Vxa but no participation.
    Stand stand = typedStand(10, {{10, 60}, {kEmpty, 20}});
    CalcZapasManualVxa(stand);
    // The outside row's own 20 m3 on 1 ha counts in the total, next to the 60 of row 1.
    EXPECT_EQ(stand.totals.zapas, 80);
    EXPECT_EQ(stand.rows[0].v, 60);
    EXPECT_EQ(stand.rows[1].v, 20);
}

TEST(GrowingStock, APositiveResidualStaysInsideTheStoreys)
{
    // Row 1 stands above the first participation with a typed stock of its own.
    Stand stand = typedStand(1, {{kEmpty, kEmpty}, {5, 20}, {5, 20}});
    stand.rows[0].v = 30;
    // 0.1 ha x 20 gives 2 m3 in each of rows 2 and 3; the 4 m3 total rounds to 5, both rows round
    // to 0, and the +5 goes to row 2. Row 1 keeps its own 30, which the total leaves out.
    CalcZapasManualVxa(stand);
    EXPECT_EQ(stand.totals.zapas, 5);
    EXPECT_EQ(stand.rows[0].v, 30);
    EXPECT_EQ(stand.rows[1].v, 5);
    EXPECT_EQ(stand.rows[2].v, 0);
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
    // Each v over 3.7 ha gives a Vxa: 37 / 3.7 = 10 and 52 / 3.7 = 14.05, rounded to 14. zapas is
    // the plain sum 37 + 52 + 11, while row 3, with participation 10, is storey 2 and stays out of
    // zapasXa.
    CalcZapasManualV(stand);
    EXPECT_EQ(stand.stockMode, 4);
    EXPECT_EQ(stand.rows[0].vxa, 10);
    EXPECT_EQ(stand.rows[1].vxa, 14);
    EXPECT_EQ(stand.totals.zapas, 100);
    EXPECT_EQ(stand.totals.zapasXa, 24); // storey 1 only
}

TEST(GrowingStock, WhatTheRecordCannotHoldIsHeldAtItsLimitAndStoredAsShown)
{
    struct Case {
        const char *what;
        int stockMode;
        int area;
        std::vector<RowInput> rows; // typed Vxa (mode 3) or V (mode 4)
        int zapas;
    } const cases[] = {
        {"11.2 ha x 9999 m3/ha is 111,990 m3", 3, 112, {{10, 9999}}, 65535},
        {"rows the record holds, a total it cannot", 3, 100, {{5, 4000}, {5, 4000}}, 65535},
        {"60,000 m3 on 0.1 ha is 600,000 m3/ha", 4, 1, {{10, 60000}}, 60000},
    };
    for (const Case &c : cases) {
        Stand stand = typedStand(c.area, c.rows);
        stand.stockMode = c.stockMode;
        // Use mode 1 at 100 % makes the use follow the stock, so the use cells and totals face the
        // limit as well.
        stand.useMode = 1;
        stand.usePercent = 100;
        // typedStand puts each value into vxa; in mode 4 the typed value is the stock v, so the
        // swap moves it there.
        if (c.stockMode == 4) {
            for (size_t i = 0; i < c.rows.size(); ++i)
                std::swap(stand.rows[i].v, stand.rows[i].vxa);
        }
        RecalcStock(stand);
        EXPECT_EQ(stand.totals.zapas, c.zapas) << c.what;
        const StandTotals &t = stand.totals;
        // 65535 is the ceiling heldInWord clamps to, and every total and row cell must stay within
        // it.
        for (int total : {t.zapas, t.zapasXa, t.zapasK, t.polz, t.polzK})
            EXPECT_LE(total, 65535) << c.what;
        for (const StandRow &row : stand.rows) {
            for (int value : {row.vxa, row.v, row.vk, row.polz, row.polzk})
                EXPECT_LE(value, 65535) << c.what;
        }

        // Storing and reading back must return the held values unchanged, so the stand shows
        // nothing the record cannot keep.
        TPodotdelRec record{};
        storeStandInRecord(stand, record);
        const Stand stored = standFromRecord(record);
        EXPECT_EQ(stored.totals.zapas, t.zapas) << c.what;
        EXPECT_EQ(stored.totals.zapasK, t.zapasK) << c.what;
        EXPECT_EQ(stored.totals.polz, t.polz) << c.what;
        EXPECT_EQ(stored.totals.polzK, t.polzK) << c.what;
        EXPECT_EQ(stored.row(1).vxa, stand.row(1).vxa) << c.what;
    }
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

    // Storey 1 (rows 1 and 2, 6 + 4) has no percentage, so its stale 99 becomes kEmpty; storey 2
    // (row 3) takes 20 % of 40 = 8, rounded to 10 in steps of 5.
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

TEST(StandUse, ALowerStoreysOldUseIsClearedAndNotCounted)
{
    struct Case {
        const char *what;
        void (*routine)(Stand &);
        int returnPeriod;
    } const cases[] = {
        {"standard use", CalcPolzvane, kEmpty},
        {"use over the return period", CalcPolzvByPeriod, 10},
    };
    for (const Case &c : cases) {
        Stand stand;
        stand.area = 10;
        stand.usePercent = 25;
        stand.prcStorey2 = 20;
        stand.returnPeriod = c.returnPeriod;
        const int v[] = {80, 50, 20};
        const int oldUse[] = {40, 10, 5};
        for (int i = 0; i < 3; ++i) {
            StandRow &row = stand.rows[size_t(i)];
            row.species = u"бк"_s;
            // Each row has participation 10 and so is a storey of its own. Row 1 takes usePercent
            // (25 % of 80 = 20) and row 2 takes prcStorey2 (20 % of 50 = 10), while row 3, a third
            // storey, gets no percentage and loses both old use cells.
            row.participation = 10;
            row.diameter = 20;
            row.vxa = row.v = v[i];
            row.polz = oldUse[i];
            row.polzk = oldUse[i];
        }
        stand.totals.zapas = 150;
        c.routine(stand);
        EXPECT_EQ(stand.rows[0].polz, 20) << c.what;
        EXPECT_EQ(stand.rows[1].polz, 10) << c.what;
        EXPECT_EQ(stand.rows[2].polz, kEmpty) << c.what;
        EXPECT_EQ(stand.rows[2].polzk, kEmpty) << c.what;
        // The total 20 + 10 = 30 leaves out row 3's old 5.
        EXPECT_EQ(stand.totals.polz, 30) << c.what;
    }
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

    // Even with a percentage, a cut without yield in use mode 2 empties the use and switches the
    // stand to use mode 1.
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
    // The check has no tolerance: one cubic metre over the stock is enough.
    stand.totals.polz = 201; // 100.5 %
    EXPECT_TRUE(UseAboveStock(stand));
}

TEST(StandUse, StockCalculationEndsInTheUse)
{
    Stand stand = typedStand(5, {{6, 67}, {4, 47}});
    stand.useMode = 1;
    stand.usePercent = 50;
    // The frame gives 60 m3, as in its first case; in use mode 1 the routine goes on to the use,
    // and 50 % of 60 is 30.
    CalcZapasManualVxa(stand);
    EXPECT_EQ(stand.totals.polz, 30);
    EXPECT_EQ(SumPolz(stand), 30);
}

namespace {

// A volume table with one species whose table stock is 350 m3/ha at 25 m.
class TableModes : public ::testing::Test {
protected:
    // VolumeTable is global: SetUp fills it and TearDown clears it, so tests outside this fixture
    // find it empty.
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
    // 179 + 119 = 298 m3 on 1 ha, rounded to 300 in steps of 10.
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
    // 245 is 350 x 1.0 x 0.7: participation 10 at density 7.
    EXPECT_EQ(stand.row(3).vxa, 245);
}

TEST_F(TableModes, WithoutAnAreaTheTotalsAreWhatTheRowsStillHold)
{
    stand.area = kEmpty;
    stand.usePercent = 10;
    for (int useMode : {1, 3}) {
        stand.useMode = useMode;
        for (int n : {1, 2}) {
            stand.row(n).v = 250;
            stand.row(n).vk = 255;
            stand.row(n).polz = 25;
            stand.row(n).polzk = 27;
        }
        // The totals are, in order, zapas, zapasXa, zapasK, polz and polzK.
        stand.totals = {500, 0, 510, 50, 55}; // what the previous record showed
        // Per-hectare values still come from the table without an area, but each row's v is
        // emptied and the stock totals go to 0.
        CalcZapasTabular(stand);
        EXPECT_EQ(stand.row(1).vxa, 147) << useMode;
        EXPECT_EQ(stand.totals.zapasXa, 245) << useMode;
        EXPECT_EQ(stand.row(1).v, kEmpty) << useMode;
        EXPECT_EQ(stand.totals.zapas, 0) << useMode;
        EXPECT_EQ(stand.totals.zapasK, 0) << useMode;
        // The standard use goes with the stock; a manual use stays, and so does its total.
        const int use = useMode == 1 ? 0 : 50;
        EXPECT_EQ(stand.totals.polz, use) << useMode;
        // In mode 3 polzK is recounted from the rows, 27 + 27 = 54, not the 55 the record showed.
        EXPECT_EQ(stand.totals.polzK, useMode == 1 ? 0 : 54) << useMode;
    }
}

namespace {

// A stand with stock, use and bonitets as a record stores them.
Stand storedStand()
{
    Stand stand;
    stand.area = 45;
    stand.usePercent = 15;
    stand.useMode = 1;
    stand.massDensity = 80;
    for (int n : {1, 2}) {
        StandRow &row = stand.row(n);
        row.species = u"ак"_s; // grows along the growth table over a return period
        row.participation = 5;
        row.origin = 1;
        row.age = 40;
        row.density = 8;
        row.height = 180;
        row.bonitet = 2;
        row.diameter = 24;
        row.vxa = 149;
        row.v = 160;
        row.vk = 170;
        row.polz = 25;
        row.polzk = 26;
    }
    // Each total is the sum of the two rows: 2 x 160, 2 x 149, 2 x 170, 2 x 25 and 2 x 26.
    stand.totals = {320, 298, 340, 50, 52};
    return stand;
}

} // namespace

TEST(MissingTables, ARecalculationLeavesWhatItsTableWouldGive)
{
    // The fixtures that fill these global tables clear them again in TearDown.
    ASSERT_TRUE(VolumeTable.isEmpty() && GrowthTable.isEmpty());
    struct Case {
        const char *what;
        void (*routine)(Stand &);
        int stockMode;
        int returnPeriod;
        bool stockStays; // else the typed stock is worked out again
        const char *file;
    } const cases[] = {
        {"tabular stock", CalcZapasTabular, 1, kEmpty, true, "volume.csv"},
        {"mass density", CalcZapasMassDensity, 2, kEmpty, true, "volume.csv"},
        {"tabular stock with a return period", CalcZapasTabular, 1, 10, true, "volume.csv"},
        {"typed stock per hectare keeps its mass density", CalcZapasManualVxa, 3, kEmpty, false,
         "volume.csv"},
        {"standard use over a return period", CalcPolzvane, 3, 10, true, "growth.csv"},
        {"use over the return period", CalcPolzvByPeriod, 3, 10, true, "growth.csv"},
        {"bonitet", CalcBonitetTabular, 3, kEmpty, true, "growth.csv"},
    };
    for (const Case &c : cases) {
        Stand stand = storedStand();
        stand.stockMode = c.stockMode;
        stand.returnPeriod = c.returnPeriod;
        const Stand before = stand;
        c.routine(stand);
        // missingTable is text; the test checks only that it contains the expected file name, and
        // prints all of it on failure.
        EXPECT_TRUE(stand.missingTable.contains(QString::fromLatin1(c.file)))
            << c.what << ": " << stand.missingTable.toStdString();
        EXPECT_EQ(stand.stockMode, before.stockMode) << c.what;
        EXPECT_EQ(stand.massDensity, 80) << c.what;
        for (int n : {1, 2}) {
            EXPECT_EQ(stand.row(n).bonitet, 2) << c.what;
            if (c.stockStays) {
                EXPECT_EQ(stand.row(n).vxa, 149) << c.what;
                EXPECT_EQ(stand.row(n).v, 160) << c.what;
                EXPECT_EQ(stand.row(n).vk, 170) << c.what;
                EXPECT_EQ(stand.row(n).polz, 25) << c.what;
                EXPECT_EQ(stand.row(n).polzk, 26) << c.what;
            }
        }
        if (c.stockStays) {
            EXPECT_EQ(stand.totals.zapas, 320) << c.what;
            EXPECT_EQ(stand.totals.polz, 50) << c.what;
        } else {
            EXPECT_EQ(stand.row(1).v, 670) << c.what; // 4.5 ha x 149 m3/ha in steps of 10
        }
    }

    // Nothing is missing where nothing is looked up: a typed stock without a mass density.
    Stand typed = storedStand();
    typed.stockMode = 3;
    typed.massDensity = kEmpty;
    CalcZapasManualVxa(typed);
    EXPECT_TRUE(typed.missingTable.isEmpty()) << typed.missingTable.toStdString();
}
