/*
 * Works out the standard use of a stand by applying the use percentages to the stock of storeys 1
 * and 2, or to the stock at the end of the return period when one is entered. useBase gathers the
 * storey stocks, the row stocks and the rounding step, and sharesOf turns them into a use per
 * storey. distributeUse then gives each row its share and settles each storey's rounding
 * difference through settleStoreyUse. It works out the branch use and the totals last.
 */
#include "composition/StandUse.h"

#include "composition/CompositionStoreys.h"
#include "composition/ExactRounding.h"
#include "composition/GrowingStock.h"
#include "composition/PeriodUse.h"
#include "composition/RowCarry.h"

#include <algorithm>

namespace {

void clearUse(StandRow &row)
{
    row.polz = row.polzk = kEmpty;
}

// The storey sums that the use is taken from, with the step the totals decide.
struct UseBase {
    qint64 stock1 = 0;
    qint64 stock2 = 0;
    int percent1 = 0;
    int percent2 = 0;
    int step = 5;
    RowStocks rows{};
};

UseBase useBase(const Stand &stand, const StoreyNumbers &storeys)
{
    UseBase base;
    base.percent1 = valueOf(stand.usePercent);
    base.percent2 = stand.prcStorey2;
    for (int i = 0; i < kCompositionRows; ++i) {
        const int v = stand.rows[size_t(i)].v;
        base.rows[size_t(i)] = valueOf(v);
        if (!hasValue(v))
            continue;
        if (storeys[size_t(i)] == 1 && base.percent1 > 0)
            base.stock1 += v;
        if (storeys[size_t(i)] == 2 && base.percent2 > 0)
            base.stock2 += v;
    }
    qint64 total;
    // With a return period, the end-of-period storey and row stocks replace the present ones,
    // whatever the percentages.
    if (hasValue(stand.returnPeriod)) {
        const PeriodStoreyStocks period = CalcPeriodUse(stand);
        base.stock1 = period.storey1;
        base.stock2 = period.storey2;
        total = base.stock1 + base.stock2;
        base.rows = CalcRowPeriodUse(stand);
    } else {
        total = stand.totals.zapas > 0 ? base.stock1 + base.stock2 : 0;
    }
    // total * percent is in hundredths of m3. Storey 1's percentage is tested last, so it decides
    // the step when it is positive. For example, 120 m3 at 50 gives 6000, which is above 5000 (50
    // m3), so the step is 10.
    if (base.percent2 > 0)
        base.step = total * base.percent2 > 5000 ? 10 : 5;
    if (base.percent1 > 0)
        base.step = total * base.percent1 > 5000 ? 10 : 5;
    return base;
}

UseShares sharesOf(const UseBase &base)
{
    UseShares shares;
    shares.percent1 = base.percent1;
    shares.percent2 = base.percent2;
    shares.step = base.step;
    shares.storey1 = int(roundToStep(base.step, base.stock1 * base.percent1, 100));
    shares.storey2 = int(roundToStep(base.step, base.stock2 * base.percent2, 100));
    return shares;
}

// Settles the difference between a storey's use and the sum of its row uses inside
// the storey: taken from the rows of smallest participation, given to the row of
// largest participation.
void settleStoreyUse(Stand &stand, const StoreyNumbers &storeys, const RowStocks &base, int storey,
                     int use)
{
    int sum = 0;
    for (int i = 0; i < kCompositionRows; ++i) {
        if (storeys[size_t(i)] == storey)
            sum += valueOf(stand.rows[size_t(i)].polz);
    }
    // r is what the rows lack (positive) or hold in excess (negative). For example, a use of 50
    // over row uses of 30 and 25 gives r = -5.
    int r = use - sum;
    const auto participation = [&stand](int i) { return valueOf(stand.rows[size_t(i)].participation); };
    // Each pass takes the excess from the storey row with use and the smallest participation; of
    // equals, the last row is taken. A row that would drop below 0 is set to 0, and the rest
    // carries to the next pass. The loop ends when nothing is left or no row has use, so r may
    // stay negative.
    while (r < 0) {
        int pick = -1;
        for (int i = 0; i < kCompositionRows; ++i) {
            if (storeys[size_t(i)] == storey && valueOf(stand.rows[size_t(i)].polz) > 0
                && (pick < 0 || participation(i) <= participation(pick)))
                pick = i;
        }
        if (pick < 0)
            break;
        int &u = stand.rows[size_t(pick)].polz;
        u += r;
        r = u >= 0 ? 0 : u;
        u = std::max(u, 0);
    }
    if (r <= 0)
        return;
    // A positive rest goes to the row with use and the largest participation above 1, the first of
    // equals. Failing that, when the storey had no use at all, it goes to such a row without use.
    // Next it goes to the first row with base stock, and last to the storey's first row.
    int pick = -1;
    for (int i = 0; i < kCompositionRows; ++i) {
        if (storeys[size_t(i)] == storey && valueOf(stand.rows[size_t(i)].polz) > 0
            && participation(i) > 1 && (pick < 0 || participation(i) > participation(pick)))
            pick = i;
    }
    if (pick < 0 && sum == 0) {
        for (int i = 0; i < kCompositionRows; ++i) {
            if (storeys[size_t(i)] == storey && participation(i) > 1
                && (pick < 0 || participation(i) > participation(pick)))
                pick = i;
        }
    }
    for (int i = 0; i < kCompositionRows && pick < 0; ++i) {
        if (storeys[size_t(i)] == storey && base[size_t(i)] > 0)
            pick = i;
    }
    if (pick < 0)
        pick = FirstRowOfStorey(storey, storeys) - 1;
    StandRow &row = stand.rows[size_t(pick)];
    row.polz = valueOf(row.polz) + r;
}

// Branch use of every row that has a use; answers their sum.
qint64 branchUse(Stand &stand, int step)
{
    // Origin, height and age carry down from the last filled cell. take runs before the skip, so
    // rows without use still feed the carry.
    RowCarry kept;
    qint64 sum = 0;
    for (StandRow &row : stand.rows) {
        kept.take(row);
        if (!hasValue(row.polz))
            continue;
        row.polzk = branchVolume(stand, row.speciesCode, kept.origin, kept.heightMetres(), row.polz,
                                 kept.age, step);
        sum += row.polzk;
    }
    return sum;
}

} // namespace

void distributeUse(Stand &stand, const StoreyNumbers &storeys, const RowStocks &base,
                   const UseShares &shares, bool clearUnbased)
{
    for (int i = 0; i < kCompositionRows; ++i) {
        StandRow &row = stand.rows[size_t(i)];
        const int s = storeys[size_t(i)];
        const int b = base[size_t(i)];
        // The percentages reach storeys 1 and 2 only: a use a lower storey still shows was
        // worked out before and would be added to the total as if it were new.
        if (b <= 0 || s > 2) {
            // A row outside every storey (0) keeps a typed use unless clearUnbased is set.
            if (clearUnbased || s >= 1)
                clearUse(row);
            continue;
        }
        if (s == 1)
            row.polz = int(roundToStep(shares.step, qint64(b) * shares.percent1, 100));
        else if (s == 2)
            row.polz = int(roundToStep(shares.step, qint64(b) * shares.percent2, 100));
    }
    // The storey shares are rounded once as a whole, so the rows' separately rounded uses can add
    // up to a different figure.
    if (shares.percent1 > 0)
        settleStoreyUse(stand, storeys, base, 1, shares.storey1);
    if (shares.percent2 > 0)
        settleStoreyUse(stand, storeys, base, 2, shares.storey2);
    for (StandRow &row : stand.rows) {
        if (hasValue(row.polz))
            row.polz = heldUse(row.polz);
    }

    stand.totals.polzK = heldInWord(branchUse(stand, shares.step));
    stand.totals.polz = SumPolz(stand);
    // Zero uses are emptied only after the totals are set, which they do not change.
    for (StandRow &row : stand.rows) {
        if (row.polz == 0)
            clearUse(row);
    }
}

void CalcPolzvane(Stand &stand)
{
    const StoreyNumbers storeys = ComputeStoreys(participationsOf(stand));
    // Storey 1's percentage counts as absent only when empty. A "%" cell alone (0) therefore still
    // runs the calculation, and its zero uses are emptied at the end.
    if (!hasValue(stand.usePercent) && stand.prcStorey2 == 0) {
        for (StandRow &row : stand.rows)
            clearUse(row);
        stand.totals.polz = stand.totals.polzK = 0;
        return;
    }
    for (int i = 0; i < kCompositionRows; ++i) {
        const int s = storeys[size_t(i)];
        if ((s == 1 && !hasValue(stand.usePercent)) || (s == 2 && stand.prcStorey2 == 0))
            clearUse(stand.rows[size_t(i)]);
    }
    if (stand.cutWithoutYield) {
        ClearUseForCutWithoutYield(stand);
        return;
    }
    if (hasValue(stand.returnPeriod)) {
        stand.missingTable = periodTableMissing(stand);
        // A missing table stops here and leaves the rows' use unchanged; the message stays in
        // stand.missingTable.
        if (!stand.missingTable.isEmpty())
            return;
    }
    const UseBase base = useBase(stand, storeys);
    distributeUse(stand, storeys, base.rows, sharesOf(base), false);
}

void CalcPolzK(Stand &stand)
{
    if (stand.totals.polz <= 0)
        return;
    // Here the step comes from the use total in m3, not in hundredths. The new total is summed
    // from the rows' branch uses.
    branchUse(stand, stand.totals.polz > 50 ? 10 : 5);
    stand.totals.polzK = SumPolzK(stand);
}

int CalcPolzTotal(const Stand &stand)
{
    // An empty percentage counts as 0. Once storey 1's percentage is positive, the storey 2 share
    // is added as well.
    if (!hasValue(stand.area) || valueOf(stand.usePercent) == 0)
        return 0;
    const UseShares shares = sharesOf(useBase(stand, ComputeStoreys(participationsOf(stand))));
    return shares.storey1 + shares.storey2;
}

bool UseAboveStock(const Stand &stand)
{
    qint64 stock = stand.totals.zapas;
    if (hasValue(stand.returnPeriod)) {
        const PeriodStoreyStocks period = CalcPeriodUse(stand);
        stock = qint64(period.storey1) + period.storey2;
    }
    const qint64 use = stand.totals.polz;
    return use > 0 && stock > 0 && use > stock;
}

int SumPolz(const Stand &stand)
{
    return rowTotals(stand).polz;
}

int SumPolzK(const Stand &stand)
{
    return rowTotals(stand).polzK;
}

void ClearUseForCutWithoutYield(Stand &stand)
{
    for (StandRow &row : stand.rows)
        clearUse(row);
    stand.totals.polz = stand.totals.polzK = 0;
    stand.useMode = 1;
}
