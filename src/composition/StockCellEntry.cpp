/*
 * Works out a row whose stock was typed straight into it: the whole stock from the per-hectare
 * stock or the reverse, then the branch volume and the use, then the totals from the rows.
 * keptFrom supplies the branch inputs by carrying the last filled origin, density, height and age
 * down the rows. A storey-1 row without its own participation gets no branch volume.
 */
#include "composition/StockCellEntry.h"

#include "composition/CompositionStoreys.h"
#include "composition/ExactRounding.h"
#include "composition/GrowingStock.h"

namespace {

struct KeptInputs {
    int origin = 0;
    int density = 0;
    int height = 0; // metres
    int age = 0;
};

// first and last are row numbers from 1 to 11. The height is rounded from tenths to metres once,
// half to even, so 235 gives 24 and 225 gives 22.
KeptInputs keptFrom(const Stand &stand, int first, int last)
{
    KeptInputs kept;
    int height = 0;
    for (int r = first; r <= last; ++r) {
        const StandRow &row = stand.row(r);
        if (hasValue(row.origin))
            kept.origin = row.origin;
        if (hasValue(row.density))
            kept.density = row.density;
        if (hasValue(row.height))
            height = row.height;
        if (hasValue(row.age))
            kept.age = row.age;
    }
    kept.height = int(roundHalfEven(height, 10));
    return kept;
}

int withBranches(const Stand &stand, const StandRow &row, const KeptInputs &kept, int value)
{
    // Without origin, density and height all filled, the value is returned unchanged.
    if (kept.origin > 0 && kept.density > 0 && kept.height > 0)
        return branchVolume(stand, row.speciesCode, kept.origin, kept.height, value, kept.age, 10);
    return value;
}

// The use of a typed stock at a percentage, in steps of 10 above 50 m3, else of 5.
int useOf(int stock, int percent)
{
    const qint64 hundredths = qint64(stock) * percent;
    // 80 m3 at 70 % is 5600 hundredths, which is above 5000, so the step is 10.
    return heldUse(roundToStep(hundredths > 5000 ? 10 : 5, hundredths, 100));
}

// The row's stock and use are in the totals at once, as a saved record shows them.
void showTotals(Stand &stand)
{
    stand.totals = rowTotals(stand);
}

} // namespace

bool isRowOutsideStockFrame(const Stand &stand, int row, TypedStock kind)
{
    const StoreyNumbers storeys = ComputeStoreys(participationsOf(stand));
    const StandRow &r = stand.row(row);
    const int s = storeys[size_t(row - 1)];
    if (!r.hasSpecies())
        return false;
    const bool participation = hasValue(r.participation);
    // A storey-1 row without participation, a lower-storey row with participation, and, for a
    // per-hectare stock only, a row outside every storey without participation are all handled
    // here.
    if (!participation && s == 1)
        return true;
    if (participation && s >= 2)
        return true;
    return kind == TypedStock::PerHectare && !participation && s == 0;
}

bool CalcTypedRowStock(Stand &stand, int row, TypedStock kind)
{
    StandRow &r = stand.row(row);
    if (!hasValue(stand.area)) {
        r.vxa = r.v = r.vk = r.polz = r.polzk = kEmpty;
        showTotals(stand);
        return false;
    }
    const StoreyNumbers storeys = ComputeStoreys(participationsOf(stand));
    const int s = storeys[size_t(row - 1)];
    // The area is in tenths of a hectare. Vxa 250 on area 23 gives 5750 / 10 = 575 m3, rounded in
    // steps of 10.
    const qint64 area = stand.area;
    if (kind == TypedStock::PerHectare) {
        // In steps of 10 above 45 m3, else of 5.
        const qint64 v = roundHalfEven(qint64(valueOf(r.vxa)) * area, 10);
        r.v = heldInWord(roundToStep(v > 45 ? 10 : 5, v));
    } else {
        // Going back, V 575 on area 23 gives 5750 / 23 = 250 per hectare. A zero area gives 0.
        r.vxa = area > 0 ? heldInWord(roundHalfEven(qint64(valueOf(r.v)) * 10, area)) : 0;
    }
    const bool inStorey1 = s == 1 && !hasValue(r.participation);
    // A lower storey takes its values from its own first row, a row outside the
    // storeys from the first row of storey 1.
    const int first = FirstRowOfStorey(s >= 2 ? s : 1, storeys);
    // min lets a row standing above its storey's first row start the carry at itself.
    const KeptInputs kept = inStorey1 ? KeptInputs{} : keptFrom(stand, std::min(first, row), row);
    r.vk = inStorey1 ? r.v : withBranches(stand, r, kept, r.v);

    // The second storey's use has its own percentage.
    const int percent = s == 2 ? stand.prcStorey2 : valueOf(stand.usePercent);
    const bool hasPercent = s == 2 ? stand.prcStorey2 > 0 : hasValue(stand.usePercent);
    // Storey 1's percentage counts once filled, even at 0. Without a percentage, only a row
    // outside every storey loses its use.
    if (hasPercent) {
        r.polz = useOf(r.v, percent);
        r.polzk = inStorey1 ? r.polz
                            : (kept.origin > 0 && kept.density > 0 && kept.height > 0
                                   ? branchVolume(stand, r.speciesCode, kept.origin, kept.height,
                                                  r.polz, kept.age,
                                                  qint64(r.v) * percent > 5000 ? 10 : 5)
                                   : r.polz);
    } else if (s == 0) {
        r.polz = r.polzk = kEmpty;
    }
    showTotals(stand);
    return true;
}

void CalcTypedRowUse(Stand &stand, int row)
{
    const StoreyNumbers storeys = ComputeStoreys(participationsOf(stand));
    const int first = FirstRowOfStorey(1, storeys);
    StandRow &r = stand.row(row);
    // A row above storey 1's first row gets no inputs, so its branch use equals its use. The
    // totals are not refreshed here.
    const KeptInputs kept = row >= first ? keptFrom(stand, first, row) : KeptInputs{};
    r.polzk = withBranches(stand, r, kept, valueOf(r.polz));
}
