#include "filter/FilterSearch.h"

#include "filter/FilterPredicate.h"

#include "core/util/AreaText.h"
#include "core/record/SubcompartmentNames.h"
#include "core/app/ProgressAndLog.h"

#include <algorithm>

FilterResultSums &FilterResultSums::operator+=(const FilterResultSums &other)
{
    AREA += other.AREA;
    ZAPAS += other.ZAPAS;
    POLZVANE += other.POLZVANE;
    ZAPAS_K += other.ZAPAS_K;
    POLZVANE_K += other.POLZVANE_K;
    return *this;
}

FilterResultSums recordSums(const TPodotdelRec &r)
{
    // Eleven 16-bit values add up within 32 bits; the narrow sums let the compiler add
    // the rows side by side, which a search of every record feels.
    uint32_t stock = 0, use = 0, stockK = 0, useK = 0;
    for (int i = 0; i < kCompositionRows; ++i) {
        stock += r.V[i];
        use += r.POLZ[i];
        stockK += r.VK[i];
        useK += r.POLZK[i];
    }
    return {r.AREA, stock, use, stockK, useK};
}

namespace {

// Gathers the hits, their totals and their compartments' sums while the records are
// at hand, in store order.
class ResultBuilder {
public:
    explicit ResultBuilder(const FilterRecordList &records) : records_(records), slots_(kOtdCodes, 0) {}

    void add(uint32_t index)
    {
        const TPodotdelRec &r = records_[index];
        const int64_t area = r.AREA;
        const uint16_t vp = r.VP;
        result_.areaTotals[1] += area;
        if (vp < 10)
            result_.areaTotals[0] += area;
        if (vp < 6)
            result_.areaTotals[2] += area;
        if (vp >= 7)
            result_.areaTotals[3] += area;
        const FilterResultSums sums = recordSums(r);
        result_.totals += sums;
        uint32_t &slot = slots_[r.OTD];
        if (slot == 0) {
            result_.groups.push_back({r.OTD, 0, 0, {}});
            slot = uint32_t(result_.groups.size());
        }
        // A record whose compartment number is not that of its file may break the
        // order of the store's compartments.
        if (!result_.hits.empty() && records_[result_.hits.back()].OTD != r.OTD && slot != result_.groups.size())
            inOrder_ = false;
        FilterResultGroup &group = result_.groups[slot - 1];
        ++group.count;
        group.sums += sums;
        result_.hits.push_back(index);
    }

    FilterResult finish()
    {
        std::vector<FilterResultGroup> &groups = result_.groups;
        const auto byOtd = [](const FilterResultGroup &a, const FilterResultGroup &b) { return a.OTD < b.OTD; };
        if (!std::is_sorted(groups.begin(), groups.end(), byOtd)) {
            std::sort(groups.begin(), groups.end(), byOtd);
            inOrder_ = false;
        }
        uint32_t first = 0;
        for (size_t g = 0; g < groups.size(); ++g) {
            groups[g].first = first;
            first += groups[g].count;
            slots_[groups[g].OTD] = uint32_t(g + 1);
        }
        if (inOrder_) {
            result_.groupedHits = result_.hits;
            return std::move(result_);
        }
        result_.groupedHits.resize(result_.hits.size());
        std::vector<uint32_t> next(groups.size());
        for (size_t g = 0; g < groups.size(); ++g)
            next[g] = groups[g].first;
        for (uint32_t index : result_.hits)
            result_.groupedHits[next[slots_[records_[index].OTD] - 1]++] = index;
        return std::move(result_);
    }

private:
    static constexpr size_t kOtdCodes = 65536;
    const FilterRecordList &records_;
    FilterResult result_;
    std::vector<uint32_t> slots_; // 1 + the group of a compartment number, 0 for none yet
    bool inOrder_ = true;         // the hits of each compartment follow each other, ascending
};

} // namespace

FilterResult RunFilterSearch(TFilterStore &store, const TFilterCriteria &criteria, uint8_t markMode, bool markedOnly,
                             ProgressSink &progress)
{
    progress.reset();
    progress.start(QStringLiteral("Моля изчакайте, данните се филтрират..."), QString(),
                   std::max(0, store.FilterRecCount() - 1));
    progress.showWindow();
    ResultBuilder builder(store.FilterRecs);
    for (size_t v = 0; v < store.FilterRecs.size(); ++v) {
        // The window paces its own passes of events; a call per record would cost more
        // than the predicate.
        if ((v & 0x3FF) == 0) {
            progress.setProgress(int(v));
            progress.processEvents();
        }
        if (yrdFilter(store.FilterRecs[v], store.FilterKlups[v], criteria))
            builder.add(uint32_t(v));
    }
    progress.closeWindow();
    // "маркирай" replaces the marking with the hits, also when there are none. Marking
    // cumulatively among the marked records only would change nothing.
    const bool marks = markMode == MarkHits || (markMode == MarkCumulative && !markedOnly);
    FilterResult result = builder.finish();
    if (!marks)
        return result;
    if (markMode == MarkHits) {
        for (TPodotdelRec &record : store.FilterRecs)
            record.MARK = 0;
    }
    for (uint32_t v : result.hits)
        store.FilterRecs[v].MARK = 1;
    // A search that finds nothing clears the store's markers but does not by itself
    // send them to the files: they follow only when another marking command does.
    if (!result.hits.empty())
        store.FilterMarkChanged = true;
    return result;
}

FilterResult CollectMarkedRecords(const TFilterStore &store, ProgressSink &progress)
{
    progress.reset();
    progress.start(QStringLiteral("Моля изчакайте, проследяване на маркировката..."), QString(),
                   std::max(0, store.FilterRecCount() - 1));
    progress.showWindow();
    ResultBuilder builder(store.FilterRecs);
    for (size_t v = 0; v < store.FilterRecs.size(); ++v) {
        if (store.FilterRecs[v].MARK != 0)
            builder.add(uint32_t(v));
    }
    progress.closeWindow();
    return builder.finish();
}

QString FilterResultStatus(const FilterResult &result, const QString &areaModeText, const QString &elapsed)
{
    if (result.hits.empty())
        return QStringLiteral("Не са намерени подотдели отговарящи на зададените критерии!");
    return QStringLiteral("Намерени %1 подотдела с %2 %3 xa, от която залесена %4 xa и незалесенa %5 xa за %6")
        .arg(result.hits.size())
        .arg(areaModeText.toLower(), formatTenths(result.areaTotals[1]), formatTenths(result.areaTotals[2]),
             formatTenths(result.areaTotals[3]), elapsed);
}
