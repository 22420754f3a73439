#include "composition/GrowingStock.h"

#include "composition/CompositionStoreys.h"
#include "composition/ExactRounding.h"
#include "composition/StandUse.h"
#include "composition/PeriodUse.h"
#include "composition/RowCarry.h"
#include "composition/StockResidual.h"
#include "core/app/Options.h"
#include "core/taxation/TaxTables.h"
#include "core/taxation/VolumeLookups.h"

#include <algorithm>
#include <optional>

namespace {

bool hasNoStockKind(const Stand &stand)
{
    return stand.standKind == kStandKindWithoutStock;
}

int stockStep(qint64 value)
{
    return value > 50 ? 10 : 5;
}

// The mass density of storey 1 from the per-hectare stocks against the table stocks at
// full density; kEmpty when either sum is 0. Without the volume table there is nothing to
// weigh the stocks against: a mass density the stand has stays.
void setMassDensity(Stand &stand, qint64 sumVxa, qint64 sumFull)
{
    if (VolumeTable.isEmpty()) {
        if (hasValue(stand.massDensity))
            stand.missingTable = missingTableText(VolumeTable);
        return;
    }
    stand.massDensity = sumVxa != 0 && sumFull != 0
                            ? int(heldInWord(roundHalfUp(sumVxa * 100, sumFull)))
                            : kEmpty;
}

// Modes 1 and 2 read every per-hectare stock from the volume table, and the use over a
// return period grows some rows along the growth table: without them a recalculation
// would replace the stand's stock and use with zeros.
bool tablesMissing(Stand &stand)
{
    if (VolumeTable.isEmpty())
        stand.missingTable = missingTableText(VolumeTable);
    else if (stand.useMode <= 2 && valueOf(stand.returnPeriod) > 0)
        stand.missingTable = periodTableMissing(stand);
    return !stand.missingTable.isEmpty();
}

// Table stock at full density of a storey-1 row, from its table stock at its density.
qint64 fullDensityStock(int tableStock, int density)
{
    return tableStock != 0 && density > 0 ? roundHalfEven(qint64(tableStock) * 10, density) : 0;
}

int tableVolume(const StandRow &row, const RowCarry &kept)
{
    return CalcTableVolume(row.species, quint8(std::clamp(kept.origin, 0, 255)),
                           quint8(std::clamp(kept.participation, 0, 255)),
                           quint16(std::clamp(kept.height, 0, 65535)),
                           quint8(std::clamp(kept.density, 0, 255)));
}

void branchVolumes(Stand &stand, int step)
{
    RowCarry kept;
    qint64 sum = 0;
    for (StandRow &row : stand.rows) {
        kept.take(row);
        if (!hasValue(row.v))
            continue;
        row.vk = branchVolume(stand, row.speciesCode, kept.origin, kept.heightMetres(), row.v,
                              kept.age, step);
        sum += row.vk;
    }
    stand.totals.zapasK = heldInWord(sum);
}

// The mass density of the storey-1 rows with participation: their stock per hectare,
// which perHectare gives for each, against the table stock at full density. Answers the
// sum of the stocks per hectare.
template <typename PerHectare>
qint64 storey1MassDensity(Stand &stand, const StoreyNumbers &storeys, PerHectare perHectare)
{
    RowCarry kept;
    qint64 sumFull = 0;
    qint64 sumVxa = 0;
    for (int i = 0; i < kCompositionRows; ++i) {
        StandRow &row = stand.rows[size_t(i)];
        if (storeys[size_t(i)] != 1 || !hasValue(row.participation))
            continue;
        kept.take(row);
        sumFull += fullDensityStock(tableVolume(row, kept), kept.density);
        sumVxa += perHectare(row);
    }
    setMassDensity(stand, sumVxa, sumFull);
    return sumVxa;
}

void useAfterStock(Stand &stand)
{
    if (stand.useMode > 2)
        return;
    if (valueOf(stand.returnPeriod) > 0)
        CalcPolzvByPeriod(stand);
    else
        CalcPolzvane(stand);
}

// Turns the per-hectare stocks of the counted rows into the stock of the
// subcompartment and of each counted row, rounded so that the rows add up to the
// total; then the branch volumes. Every counted row gets its stock: a row counted in
// the total without one would leave the total and the rows apart.
void stockFrame(Stand &stand, const StoreyNumbers &storeys,
                const std::array<bool, kCompositionRows> &counted)
{
    qint64 sumVxa = 0;
    for (int i = 0; i < kCompositionRows; ++i) {
        if (counted[size_t(i)])
            sumVxa += valueOf(stand.rows[size_t(i)].vxa);
    }
    stand.totals.zapasXa = heldInWord(sumVxa);

    const qint64 area = valueOf(stand.area);
    const qint64 raw = roundHalfEven(area * sumVxa, 10);
    const int step = stockStep(raw);
    const int zapas = int(roundToStep(step, raw));

    RowStocks stocks;
    stocks.fill(kEmpty);
    RowStocks perHectare;
    perHectare.fill(kEmpty);
    qint64 sumV = 0;
    for (int i = 0; i < kCompositionRows; ++i) {
        const StandRow &row = stand.rows[size_t(i)];
        if (!counted[size_t(i)] || !hasValue(row.vxa))
            continue;
        perHectare[size_t(i)] = row.vxa;
        stocks[size_t(i)] = int(roundToStep(step, row.vxa * area, 10));
        sumV += stocks[size_t(i)];
    }
    settleStockResidual(stocks, perHectare, participationsOf(stand), storeys, zapas - int(sumV));
    // A stock the record cannot keep is held at its limit before the use is taken from it.
    for (int i = 0; i < kCompositionRows; ++i) {
        if (hasValue(stocks[size_t(i)]))
            stand.rows[size_t(i)].v = heldInWord(stocks[size_t(i)]);
    }
    stand.totals.zapas = heldInWord(zapas);
    branchVolumes(stand, stockStep(sumV));
}

} // namespace

int branchVolume(const Stand &stand, quint16 speciesCode, int origin, int heightMetres, int value,
                 int age, int step)
{
    const quint16 withBranches = CalcVolumeWithBranches(
        speciesCode, quint8(std::clamp(origin, 0, 255)), quint8(std::clamp(heightMetres, 0, 255)),
        quint8(std::clamp(stand.branchMode, 0, 255)), heldInWord(value), heldInWord(age));
    return heldInWord(roundToStep(step, withBranches));
}

void ClearStockCells(Stand &stand)
{
    for (StandRow &row : stand.rows) {
        if (!hasValue(row.participation))
            continue;
        row.vxa = row.v = row.vk = kEmpty;
        if (stand.useMode == 1)
            row.polz = row.polzk = kEmpty;
    }
}

void ShowStockTotals(Stand &stand)
{
    const StandTotals sums = rowTotals(stand);
    stand.totals.zapas = sums.zapas;
    stand.totals.zapasXa = sums.zapasXa;
    stand.totals.zapasK = sums.zapasK;
}

void CalcZapasTabular(Stand &stand)
{
    if (!stand.row(1).hasSpecies())
        return;
    const StoreyNumbers storeys = ComputeStoreys(participationsOf(stand));
    const int top = StoreyCount(storeys);
    std::array<int, kCompositionRows + 1> largestDiameter{};
    bool anyDiameter = false;
    for (int i = 0; i < kCompositionRows; ++i) {
        const int s = storeys[size_t(i)];
        if (s >= 1 && s <= top) {
            largestDiameter[size_t(s)] = std::max(largestDiameter[size_t(s)],
                                                  valueOf(stand.rows[size_t(i)].diameter));
            anyDiameter = anyDiameter || largestDiameter[size_t(s)] > 0;
        }
    }
    const bool looksUp = !hasNoStockKind(stand) && top > 0 && anyDiameter;
    if (looksUp && tablesMissing(stand))
        return;
    stand.stockMode = 1;
    ClearStockCells(stand);
    if (!looksUp)
        return;

    std::array<bool, kCompositionRows> visited{};
    RowCarry kept;
    for (int s = 1; s <= top; ++s) {
        for (int i = 0; i < kCompositionRows; ++i) {
            if (storeys[size_t(i)] != s)
                continue;
            StandRow &row = stand.rows[size_t(i)];
            visited[size_t(i)] = true;
            kept.take(row);
            const bool tabled = s == 1 ? hasValue(row.participation)
                                       : largestDiameter[size_t(s)] >= 8;
            if (tabled)
                row.vxa = tableVolume(row, kept);
        }
    }
    if (!hasValue(stand.area)) {
        // Without an area there is no stock and no use: the totals are what the rows
        // still hold (nothing, in the standard use), never the previous values.
        qint64 sumVxa = 0;
        for (int i = 0; i < kCompositionRows; ++i) {
            if (visited[size_t(i)])
                sumVxa += valueOf(stand.rows[size_t(i)].vxa);
        }
        stand.totals = rowTotals(stand);
        stand.totals.zapasXa = heldInWord(sumVxa);
        return;
    }
    stand.massDensity = kEmpty;
    stockFrame(stand, storeys, visited);
    useAfterStock(stand);
}

void CalcZapasMassDensity(Stand &stand)
{
    if (!stand.row(1).hasSpecies() || !hasValue(stand.area))
        return;
    if (hasNoStockKind(stand)) {
        ClearStockCells(stand);
        return;
    }
    const std::array<StandRow, kCompositionRows> before = stand.rows;
    const StoreyNumbers storeys = ComputeStoreys(participationsOf(stand));
    if (MaxStorey(storeys) == 0 || tablesMissing(stand))
        return;
    stand.stockMode = 2;
    const qint64 massDensity = valueOf(stand.massDensity);
    ClearStockCells(stand);

    RowCarry kept;
    for (int i = 0; i < kCompositionRows; ++i) {
        if (storeys[size_t(i)] != 1)
            continue;
        StandRow &row = stand.rows[size_t(i)];
        kept.take(row);
        // The table value at full density and participation; the row's stock is its
        // participation's share of it scaled by the mass density.
        const qint64 full = qRound64(CalcTableVolumeReal(
            row.species, quint8(std::clamp(kept.origin, 0, 255)), 10,
            quint16(std::clamp(kept.height, 0, 65535)), 10));
        const bool stocked = full > 0 && kept.participation > 0 && kept.density > 0;
        row.vxa = stocked ? heldInWord(roundHalfUp(full * kept.participation * massDensity, 1000)) : 0;
    }

    std::array<bool, kCompositionRows> counted;
    counted.fill(true);
    stockFrame(stand, storeys, counted);

    if (MassDensityManualVxa == 1) {
        qint64 v = 0, vk = 0;
        for (int i = 0; i < kCompositionRows; ++i) {
            StandRow &row = stand.rows[size_t(i)];
            const StandRow &old = before[size_t(i)];
            if (storeys[size_t(i)] != 1) {
                if (valueOf(old.vxa) != 0)
                    row.vxa = old.vxa;
                if (valueOf(old.v) != 0)
                    row.v = old.v;
                if (valueOf(old.vk) != 0)
                    row.vk = old.vk;
            }
            v += valueOf(row.v);
            vk += valueOf(row.vk);
        }
        stand.totals.zapas = heldInWord(v);
        stand.totals.zapasK = heldInWord(vk);
    }
    useAfterStock(stand);
}

void CalcZapasManualVxa(Stand &stand)
{
    if (!stand.row(1).hasSpecies())
        return;
    if (hasNoStockKind(stand)) {
        ClearStockCells(stand);
        return;
    }
    const StoreyNumbers storeys = ComputeStoreys(participationsOf(stand));
    stand.stockMode = 3;

    storey1MassDensity(stand, storeys, [](const StandRow &row) { return valueOf(row.vxa); });

    std::array<bool, kCompositionRows> counted;
    counted.fill(true);
    stockFrame(stand, storeys, counted);
    useAfterStock(stand);
}

void CalcZapasManualV(Stand &stand)
{
    if (!stand.row(1).hasSpecies())
        return;
    if (hasNoStockKind(stand)) {
        ClearStockCells(stand);
        return;
    }
    const StoreyNumbers storeys = ComputeStoreys(participationsOf(stand));
    const qint64 area = valueOf(stand.area);
    stand.stockMode = 4;

    // The stock per hectare of a typed stock, for the mass density and the total.
    const qint64 sumVxa = storey1MassDensity(stand, storeys, [area](StandRow &row) {
        row.vxa = hasValue(row.v) && area > 0 ? heldInWord(roundHalfEven(qint64(row.v) * 10, area)) : 0;
        return row.vxa;
    });
    stand.totals.zapasXa = heldInWord(sumVxa);

    qint64 sumV = 0;
    for (const StandRow &row : stand.rows)
        sumV += valueOf(row.v);
    stand.totals.zapas = heldInWord(sumV);
    branchVolumes(stand, stockStep(sumV));
    useAfterStock(stand);
}

void RecalcStock(Stand &stand)
{
    switch (stand.stockMode) {
    case 2: CalcZapasMassDensity(stand); break;
    case 3: CalcZapasManualVxa(stand); break;
    case 4: CalcZapasManualV(stand); break;
    case 5: break;
    default: CalcZapasTabular(stand); break;
    }
}

void CalcStockWithBranches(Stand &stand)
{
    if (!stand.row(1).hasSpecies())
        return;
    const StoreyNumbers storeys = ComputeStoreys(participationsOf(stand));
    if (std::find(storeys.begin(), storeys.end(), -1) == storeys.end())
        return;
    qint64 sumV = 0;
    for (int i = 0; i < kCompositionRows; ++i) {
        if (storeys[size_t(i)] != 0)
            sumV += valueOf(stand.rows[size_t(i)].v);
    }
    const int step = stockStep(sumV);
    RowCarry kept;
    for (int i = 0; i < kCompositionRows; ++i) {
        StandRow &row = stand.rows[size_t(i)];
        kept.take(row);
        if (storeys[size_t(i)] == -1 && hasValue(row.v))
            row.vk = branchVolume(stand, row.speciesCode, kept.origin, kept.heightMetres(), row.v,
                                  kept.age, step);
    }
    stand.totals.zapas = heldInWord(sumV);
    stand.totals.zapasK = rowTotals(stand).zapasK;
}
