#pragma once

#include "filter/FilterCriteria.h"
#include "filter/FilterStore.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class ProgressSink;

// One row of the result views: a subcompartment, or a compartment with the names of
// its subcompartments. Sums are 64-bit, so they never wrap.
struct FilterResultRow {
    uint16_t OTD = 0;
    QString POD;
    int64_t AREA = 0; // tenths of a hectare
    int64_t ZAPAS = 0;
    int64_t POLZVANE = 0;
    int64_t ZAPAS_K = 0;
    int64_t POLZVANE_K = 0;
};

struct FilterResult {
    std::vector<FilterResultRow> detailed; // one row per subcompartment, in store order
    std::vector<FilterResultRow> grouped;  // one row per compartment, ascending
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
