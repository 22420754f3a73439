/*
 * Groups the 11 composition rows into storeys by their participations and answers questions about
 * that grouping: which storey each row falls in, how many storeys there are, where each begins and
 * ends, whether each adds up to 10, and which rows form finished or broken runs for colouring.
 * Every function works on plain arrays and keeps no state, so callers recompute after each edit.
 */
#include "composition/CompositionStoreys.h"

#include <algorithm>

RowParticipations participationsOf(const Stand &stand)
{
    RowParticipations result{};
    for (int i = 0; i < kCompositionRows; ++i)
        result[size_t(i)] = stand.rows[size_t(i)].participation;
    return result;
}

StoreyNumbers ComputeStoreys(const RowParticipations &participations)
{
    StoreyNumbers storeys{};
    bool any = false;
    for (int p : participations)
        any = any || valueOf(p) > 0;
    // With no positive participation every row is left at 0, not -1.
    if (!any)
        return storeys;

    int storey = 1;
    int seen = 0;
    int total = 0;
    // Set when an empty row cuts a run short; the next row with participation then opens a new
    // storey instead of continuing the old one.
    bool pending = false;
    for (int k = 0; k < kCompositionRows; ++k) {
        const int p = valueOf(participations[size_t(k)]);
        if (pending && p > 0) {
            ++storey;
            pending = false;
        }
        if (p > 0) {
            storeys[size_t(k)] = storey;
            ++seen;
        }
        // Rows above the first participation get -1; an empty row after it keeps 0.
        if (seen == 0)
            storeys[size_t(k)] = -1;
        total += p;
        // A run closes only on exactly 10; a sum that passes 10 keeps the storey open. Example 6,
        // 4, 0, 5, 0, 3: rows 1 and 2 are storey 1, row 4 is storey 2, the empty row 5 ends that
        // short run, and row 6 opens storey 3.
        if (total == 10) {
            ++storey;
            total = 0;
        } else if (total != 0 && p == 0 && seen > 0) {
            total = 0;
            pending = true;
        }
    }
    return storeys;
}

StoreyNumbers ComputeStoreysViewer(const RowParticipations &participations,
                                   const std::array<bool, kCompositionRows> &speciesWithStock)
{
    TPodotdelRec record{};
    for (int i = 0; i < kCompositionRows; ++i) {
        // Participations are clamped into the record's byte; DRV and V are set to 1 only as
        // markers of a species with stock, and the rest of the record stays zeroed.
        record.UCH[i] = quint8(std::clamp(valueOf(participations[size_t(i)]), 0, 255));
        if (speciesWithStock[size_t(i)]) {
            record.DRV[i] = 1;
            record.V[i] = 1;
        }
    }
    return GetStoreyNumbers(record);
}

int StoreyCount(const StoreyNumbers &storeys)
{
    return GetStoreyCount(storeys);
}

int MaxStorey(const StoreyNumbers &storeys)
{
    int result = 0;
    // Starting at 0 means the -1 entries above the first participation never count.
    for (int s : storeys)
        result = std::max(result, s);
    return result;
}

int FirstRowOfStorey(int storey, const StoreyNumbers &storeys)
{
    return FindStoreyRow(storey, storeys);
}

int LastRowOfStorey(int storey, const StoreyNumbers &storeys)
{
    // Scans upward and returns the 1-based row.
    for (int r = kCompositionRows; r >= 1; --r) {
        if (storeys[size_t(r - 1)] == storey)
            return r;
    }
    return 1;
}

int StoreySum(int storey, const StoreyNumbers &storeys, const RowParticipations &participations)
{
    int sum = 0;
    for (int i = 0; i < kCompositionRows; ++i) {
        if (storeys[size_t(i)] == storey)
            sum += valueOf(participations[size_t(i)]);
    }
    return sum;
}

bool StoreysComplete(const RowParticipations &participations)
{
    bool any = false;
    // hasValue, not a positive value: a grid holding only zeros counts as entered here, forms no
    // storey, skips the loop and gives true.
    for (int p : participations)
        any = any || hasValue(p);
    if (!any)
        return true;
    const StoreyNumbers storeys = ComputeStoreys(participations);
    const int n = StoreyCount(storeys);
    for (int s = 1; s <= n; ++s) {
        if (StoreySum(s, storeys, participations) != 10)
            return false;
    }
    return true;
}

bool CompositionEntered(const RowParticipations &participations, bool anySpecies)
{
    int sum = 0;
    for (int p : participations)
        sum += valueOf(p);
    // Only the grand total is judged: 7, 3, 5, 5 gives 20 and counts, 7, 3, 5 gives 15 and does
    // not, whatever the storey split.
    if (sum > 0)
        return sum % 10 == 0;
    return anySpecies;
}

int IncompleteStoreyRow(const RowParticipations &participations)
{
    int sum = 0;
    int start = 1;
    for (int i = 1; i <= kCompositionRows; ++i) {
        const int p = valueOf(participations[size_t(i - 1)]);
        // An empty row before any run moves the start past it.
        if (p == 0 && sum == 0)
            start = i + 1;
        sum += p;
        if (sum == 10) {
            start = i + 1;
            sum = 0;
        } else if (sum > 0 && p == 0) {
            // Example 6, 4, 0, 5, 0: row 2 closes 10, row 3 moves the start to 4, row 5 empties a
            // sum of 5, so 4 is returned. A short run at the bottom with no empty row after it is
            // not reported.
            return start;
        }
    }
    return 0;
}

std::array<int, kCompositionRows> FutureColorGroups(const RowParticipations &participations)
{
    std::array<int, kCompositionRows> groups{};
    int group = 1;
    int start = 1;
    int sum = 0;
    for (int j = 1; j <= kCompositionRows; ++j) {
        const int p = valueOf(participations[size_t(j - 1)]);
        if (p == 0 && sum == 0)
            start = j + 1;
        sum += p;
        if (sum == 10) {
            for (int r = start; r <= j; ++r)
                groups[size_t(r - 1)] = group;
            ++group;
            start = j + 1;
            sum = 0;
        } else if (p == 0 && sum != 0) {
            // The rows of the broken run, not the empty row ending it, get -1; a run still open
            // after row 11 keeps 0. Example 6, 4, 0, 5, 0 gives 1, 1, 0, -1, 0.
            for (int r = start; r <= j - 1; ++r)
                groups[size_t(r - 1)] = -1;
            start = j + 1;
            sum = 0;
        }
    }
    return groups;
}
