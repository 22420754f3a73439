/*
 * Works out the use over a return period by growing per-hectare stocks along the growth table.
 * growthPass is the shared first step: it numbers the storeys, finds the rows to grow and, when
 * asked, looks up each row's stock per hectare at the end of the period and now. CalcPeriodUse and
 * CalcRowPeriodUse turn the grown stocks into storey and row stocks. CalcPolzvByPeriod builds row
 * stocks, takes each storey's share by its percent and passes them to distributeUse.
 * periodTableMissing runs the pass without lookups, so the tables are checked before they are
 * read.
 */
#include "composition/PeriodUse.h"

#include "composition/CompositionStoreys.h"
#include "composition/ExactRounding.h"
#include "composition/RowCarry.h"
#include "composition/StandUse.h"
#include "core/taxation/TaxTables.h"
#include "core/taxation/VolumeLookups.h"

#include <algorithm>

namespace {

struct GrowthPass {
    // Set only once the pass has got through the checks; its users give back nothing or change
    // nothing while it is false.
    bool done = false;
    bool grows = false; // some row is grown along the growth table
    StoreyNumbers storeys{};
    RowStocks grown{}; // F: stock per hectare at the end of the period
    RowStocks now{};   // N: table stock per hectare at the present age
};

// With lookUp false the pass only finds the rows it would grow.
GrowthPass growthPass(const Stand &stand, bool lookUp = true)
{
    GrowthPass pass;
    // Without a species in row 1, an area or a use percent, the pass stays not done.
    if (!stand.row(1).hasSpecies() || !hasValue(stand.area) || !hasValue(stand.usePercent))
        return pass;
    pass.storeys = ComputeStoreys(participationsOf(stand));
    const int top = StoreyCount(pass.storeys);
    if (top == 0)
        return pass;
    // Entry s is the largest diameter in storey s; entry 0 is unused.
    std::array<int, kCompositionRows + 1> diameter{};
    bool anyDiameter = false;
    for (int i = 0; i < kCompositionRows; ++i) {
        const int s = pass.storeys[size_t(i)];
        if (s >= 1 && s <= top) {
            diameter[size_t(s)] = std::max(diameter[size_t(s)], valueOf(stand.rows[size_t(i)].diameter));
            anyDiameter = anyDiameter || diameter[size_t(s)] > 0;
        }
    }
    // With no diameter in any storey nothing is grown and the pass stays not done.
    if (!anyDiameter)
        return pass;

    const int period = std::clamp(valueOf(stand.returnPeriod), 0, 255);
    RowCarry kept;
    for (int s = 1; s <= top; ++s) {
        for (int i = 0; i < kCompositionRows; ++i) {
            if (pass.storeys[size_t(i)] != s)
                continue;
            const StandRow &row = stand.rows[size_t(i)];
            kept.take(row);
            // A row whose species IsAkVrbTpSpecies rejects keeps its own stock per hectare as both
            // grown and now, so scaling by grown over now leaves it unchanged.
            if (!IsAkVrbTpSpecies(kept.species)) {
                pass.grown[size_t(i)] = pass.now[size_t(i)] = valueOf(row.vxa);
                continue;
            }
            // A storey-1 row grows when its participation is entered; a lower-storey row grows
            // only when its storey's largest diameter is at least 8. Rows that do not grow keep
            // grown and now at 0.
            const bool grows = s == 1 ? hasValue(row.participation) : diameter[size_t(s)] >= 8;
            if (!grows)
                continue;
            pass.grows = true;
            // Without lookups only grows is learned; grown and now stay 0, though done is still
            // set.
            if (!lookUp)
                continue;
            // The stand's mass density stands for the row densities when it is entered.
            const double factor = valueOf(stand.massDensity) > 0 ? stand.massDensity / 100.0
                                                                 : kept.density / 10.0;
            // The table stock at a given age, called with the age at the end of the period and
            // with the present age. The factor is, for example, 0.8 for a mass density of 80, or
            // 0.7 for a row density of 7.
            const auto grownTo = [&](int ageLater) {
                return int(CalcGrownTableVolume(
                    kept.species, heldInWord(kept.age), heldInWord(ageLater),
                    quint8(std::clamp(kept.bonitet, 0, 255)), quint8(std::clamp(kept.origin, 0, 255)),
                    quint8(std::clamp(kept.participation, 0, 255)), factor, kept.height / 10.0));
            };
            pass.grown[size_t(i)] = grownTo(kept.age + period);
            pass.now[size_t(i)] = grownTo(kept.age);
        }
    }
    pass.done = true;
    return pass;
}

int stepFor(qint64 raw)
{
    return raw > 50 ? 10 : 5;
}

struct RowPeriodStocks {
    RowStocks stocks{};
    qint64 sumBeforeResidual = 0;
};

RowPeriodStocks rowPeriodStocks(const Stand &stand, const GrowthPass &pass)
{
    RowPeriodStocks result;
    const qint64 area = valueOf(stand.area);
    qint64 sumGrown = 0;
    for (int f : pass.grown)
        sumGrown += f;
    // One step for the subcompartment total and every row: an area of 25 and grown stocks summing
    // to 200 give a raw total of 500 and a step of 10.
    const qint64 raw = roundHalfEven(area * sumGrown, 10);
    const int step = stepFor(raw);
    const int total = int(roundToStep(step, raw));
    RowStocks stocks;
    stocks.fill(kEmpty);
    RowStocks perHectare;
    perHectare.fill(kEmpty);
    for (int i = 0; i < kCompositionRows; ++i) {
        const int f = pass.grown[size_t(i)];
        if (f > 0 && pass.storeys[size_t(i)] >= 1) {
            perHectare[size_t(i)] = f;
            stocks[size_t(i)] = int(roundToStep(step, f * area, 10));
            result.sumBeforeResidual += stocks[size_t(i)];
        }
    }
    // The difference between the rounded total and the sum of the rounded rows goes to
    // settleStockResidual, so the rows add up to the total.
    settleStockResidual(stocks, perHectare, participationsOf(stand), pass.storeys,
                        total - int(result.sumBeforeResidual));
    for (int i = 0; i < kCompositionRows; ++i)
        result.stocks[size_t(i)] = valueOf(stocks[size_t(i)]);
    return result;
}

QString tableMissingFor(const GrowthPass &pass)
{
    // With no grown row neither table is needed; the growth table is checked first, so only the
    // first missing table is named.
    if (!pass.grows)
        return QString();
    if (GrowthTable.isEmpty())
        return missingTableText(GrowthTable);
    if (VolumeTable.isEmpty())
        return missingTableText(VolumeTable);
    return QString();
}

} // namespace

QString periodTableMissing(const Stand &stand)
{
    return tableMissingFor(growthPass(stand, false));
}

PeriodStoreyStocks CalcPeriodUse(const Stand &stand)
{
    const GrowthPass pass = growthPass(stand);
    if (!pass.done)
        return {};
    qint64 p1 = 0, p2 = 0;
    for (int i = 0; i < kCompositionRows; ++i) {
        if (pass.storeys[size_t(i)] == 1)
            p1 += pass.grown[size_t(i)];
        else if (pass.storeys[size_t(i)] == 2)
            p2 += pass.grown[size_t(i)];
    }
    const qint64 area = valueOf(stand.area);
    // One step from the combined stock of storeys 1 and 2, so both storeys round alike.
    const int step = stepFor(roundHalfEven(area * (p1 + p2), 10));
    PeriodStoreyStocks result;
    result.storey1 = heldInWord(roundToStep(step, roundHalfEven(area * p1, 10)));
    result.storey2 = heldInWord(roundToStep(step, roundHalfEven(area * p2, 10)));
    return result;
}

RowStocks CalcRowPeriodUse(const Stand &stand)
{
    const GrowthPass pass = growthPass(stand);
    if (!pass.done)
        return {};
    return rowPeriodStocks(stand, pass).stocks;
}

void CalcPolzvByPeriod(Stand &stand)
{
    if (!stand.row(1).hasSpecies() || !hasValue(stand.area) || !hasValue(stand.usePercent))
        return;
    // With no return period the plain use is worked out instead, and only in use modes 1 and 2.
    if (valueOf(stand.returnPeriod) == 0) {
        if (stand.useMode < 3)
            CalcPolzvane(stand);
        return;
    }
    if (stand.cutWithoutYield) {
        ClearUseForCutWithoutYield(stand);
        return;
    }
    const GrowthPass pass = growthPass(stand);
    if (!pass.done)
        return;
    stand.missingTable = tableMissingFor(pass);
    if (!stand.missingTable.isEmpty())
        return;

    RowStocks stocks{};
    qint64 sumBefore = 0;
    // In stock modes up to 1 the grown table stocks become the row stocks; otherwise each row's
    // stock v is scaled by grown over now, e.g. v 120, grown 180, now 150 gives 144 before
    // rounding to the step.
    if (stand.stockMode <= 1) {
        const RowPeriodStocks rows = rowPeriodStocks(stand, pass);
        stocks = rows.stocks;
        sumBefore = rows.sumBeforeResidual;
    } else {
        const int step = stand.totals.zapas <= 50 ? 5 : 10;
        for (int i = 0; i < kCompositionRows; ++i) {
            const int v = stand.rows[size_t(i)].v;
            if (!hasValue(v))
                continue;
            const qint64 f = pass.grown[size_t(i)];
            const qint64 n = pass.now[size_t(i)];
            // When either table stock is 0 the row's own stock is only rounded to the step.
            stocks[size_t(i)] = f > 0 && n > 0 ? int(roundToStep(step, v * f, n))
                                               : int(roundToStep(step, v));
            sumBefore += stocks[size_t(i)];
        }
    }

    UseShares shares;
    shares.step = sumBefore > 50 ? 10 : 5;
    shares.percent1 = valueOf(stand.usePercent);
    shares.percent2 = stand.prcStorey2;
    qint64 s1 = 0, s2 = 0;
    for (int i = 0; i < kCompositionRows; ++i) {
        // A storey's stock counts only when its use percent is above 0.
        if (pass.storeys[size_t(i)] == 1 && shares.percent1 > 0)
            s1 += stocks[size_t(i)];
        if (pass.storeys[size_t(i)] == 2 && shares.percent2 > 0)
            s2 += stocks[size_t(i)];
    }
    // Each storey's use is its stock times its percent over 100, rounded to the step: a stock of
    // 400 at 25 percent gives 100.
    shares.storey1 = int(roundToStep(shares.step, s1 * shares.percent1, 100));
    shares.storey2 = int(roundToStep(shares.step, s2 * shares.percent2, 100));
    distributeUse(stand, pass.storeys, stocks, shares, true);
}
