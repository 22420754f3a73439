#pragma once

#include "filter/FilterCriteria.h"
#include "filter/FilterStore.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class ProgressSink;

// The area and the four sums a result row shows; 64-bit, so they never wrap.
struct FilterResultSums {
    int64_t AREA = 0; // tenths of a hectare
    int64_t ZAPAS = 0;
    int64_t POLZVANE = 0;
    int64_t ZAPAS_K = 0;
    int64_t POLZVANE_K = 0;

    FilterResultSums &operator+=(const FilterResultSums &other);
};

// The area of a record and the sums of its eleven V, POLZ, VK and POLZK.
FilterResultSums recordSums(const TPodotdelRec &record);

// A compartment with hits: its hits are groupedHits[first .. first + count - 1].
struct FilterResultGroup {
    uint16_t OTD = 0;
    uint32_t first = 0;
    uint32_t count = 0;
    FilterResultSums sums;
};

// The hits of a search as places in the store, so that a search of every record costs
// no row of its own: the views take a row's texts from the store as they show it.
struct FilterResult {
    std::vector<uint32_t> hits;        // store indices, in store order
    std::vector<uint32_t> groupedHits; // the same, those of a compartment together
    std::vector<FilterResultGroup> groups; // one per compartment with hits, ascending
    FilterResultSums totals;
    // Area sums in tenths of a hectare: [0] VP < 10, [1] all, [2] VP < 6, [3] VP >= 7.
    std::array<int64_t, 4> areaTotals{};
};

// The marking modes of a search.
enum FilterMarkModes : uint8_t { MarkNone = 0, MarkHits = 1, MarkCumulative = 2 };

// Runs the criteria over every record of the store and marks as the mode says:
// "маркирай" marks the hits and clears every other marker, also when nothing is found
// (with markedOnly, only the marked records that miss lose theirs); "маркирай с
// натрупване" adds the hits. Raises FilterMarkChanged when a marking search finds
// something: a search without hits leaves the files' markers as they are.
FilterResult RunFilterSearch(TFilterStore &store, const TFilterCriteria &criteria, uint8_t markMode, bool markedOnly,
                             ProgressSink &progress);

// The marked records of the store as a result.
FilterResult CollectMarkedRecords(const TFilterStore &store, ProgressSink &progress);

// "Намерени %d подотдела с ..." for a result, or the no-hit text.
QString FilterResultStatus(const FilterResult &result, const QString &areaModeText, const QString &elapsed);
