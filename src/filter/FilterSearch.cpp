#include "filter/FilterSearch.h"

#include "filter/FilterPredicate.h"

#include "core/util/AreaText.h"
#include "core/record/SubcompartmentNames.h"
#include "core/app/EventPacer.h"
#include "core/app/ProgressAndLog.h"

#include <map>

namespace {

FilterResultRow resultRow(const TPodotdelRec &r)
{
    FilterResultRow row;
    row.OTD = r.OTD;
    row.POD = PodotdelCodeToName(r.POD);
    row.AREA = r.AREA;
    for (int i = 0; i < kCompositionRows; ++i) {
        row.ZAPAS += r.V[i];
        row.POLZVANE += r.POLZ[i];
        row.ZAPAS_K += r.VK[i];
        row.POLZVANE_K += r.POLZK[i];
    }
    return row;
}

// Builds the rows of both views from the records that count, in store order.
class ResultBuilder {
public:
    // Room for every record that may count, so that the rows are never moved.
    explicit ResultBuilder(size_t records) { result_.detailed.reserve(records); }

    void add(const TPodotdelRec &r)
    {
        const int64_t area = r.AREA;
        const uint16_t vp = r.VP;
        result_.areaTotals[1] += area;
        if (vp < 10)
            result_.areaTotals[0] += area;
        if (vp < 6)
            result_.areaTotals[2] += area;
        if (vp >= 7)
            result_.areaTotals[3] += area;
        const FilterResultRow &row = result_.detailed.emplace_back(resultRow(r));
        // The hits of a compartment follow each other in the store.
        if (!group_ || group_->OTD != row.OTD) {
            group_ = &groups_[row.OTD];
            group_->OTD = row.OTD;
        }
        FilterResultRow &group = *group_;
        group.POD += row.POD;
        group.POD += QLatin1String(", ");
        group.AREA += row.AREA;
        group.ZAPAS += row.ZAPAS;
        group.POLZVANE += row.POLZVANE;
        group.ZAPAS_K += row.ZAPAS_K;
        group.POLZVANE_K += row.POLZVANE_K;
    }

    FilterResult finish()
    {
        for (auto &[otd, group] : groups_) {
            group.POD.chop(2);
            result_.grouped.push_back(std::move(group));
        }
        return std::move(result_);
    }

private:
    FilterResult result_;
    std::map<uint16_t, FilterResultRow> groups_;
    FilterResultRow *group_ = nullptr;
};

} // namespace

FilterResult RunFilterSearch(TFilterStore &store, const TFilterCriteria &criteria, uint8_t markMode, bool markedOnly,
                             ProgressSink &progress)
{
    progress.reset();
    progress.start(QStringLiteral("Моля изчакайте, данните се филтрират..."), QString(),
                   std::max(0, store.FilterRecCount() - 1));
    // A search over the store takes a few milliseconds: the window shows only for one
    // that lasts an interval, where mapping and painting it would cost more than the
    // search and show nothing the user could read.
    EventPacer pacer;
    pacer.restart();
    bool shown = false;
    ResultBuilder builder(store.FilterRecs.size());
    std::vector<bool> hits(store.FilterRecs.size(), false);
    bool anyHit = false;
    for (size_t v = 0; v < store.FilterRecs.size(); ++v) {
        if ((v & 0x3FF) == 0 && pacer.due()) {
            if (!shown)
                progress.showWindow();
            shown = true;
            progress.setProgress(int(v));
            progress.processEvents();
        }
        if (yrdFilter(store.FilterRecs[v], store.FilterKlups[v], criteria)) {
            hits[v] = true;
            anyHit = true;
            builder.add(store.FilterRecs[v]);
        }
    }
    if (shown)
        progress.closeWindow();
    // "маркирай" replaces the marking with the hits, also when there are none. Marking
    // cumulatively among the marked records only would change nothing.
    const bool marks = markMode == MarkHits || (markMode == MarkCumulative && !markedOnly);
    if (!marks)
        return builder.finish();
    for (size_t v = 0; v < hits.size(); ++v) {
        TPodotdelRec &record = store.FilterRecs[v];
        record.MARK = hits[v] ? 1 : markMode == MarkHits ? 0 : record.MARK;
    }
    // A search that finds nothing clears the store's markers but does not by itself
    // send them to the files: they follow only when another marking command does.
    if (anyHit)
        store.FilterMarkChanged = true;
    return builder.finish();
}

FilterResult CollectMarkedRecords(const TFilterStore &store, ProgressSink &progress)
{
    progress.reset();
    progress.start(QStringLiteral("Моля изчакайте, проследяване на маркировката..."), QString(),
                   std::max(0, store.FilterRecCount() - 1));
    progress.showWindow();
    ResultBuilder builder(store.FilterRecs.size());
    for (const TPodotdelRec &record : store.FilterRecs) {
        if (record.MARK != 0)
            builder.add(record);
    }
    progress.closeWindow();
    return builder.finish();
}

QString FilterResultStatus(const FilterResult &result, const QString &areaModeText, const QString &elapsed)
{
    if (result.detailed.empty())
        return QStringLiteral("Не са намерени подотдели отговарящи на зададените критерии!");
    return QStringLiteral("Намерени %1 подотдела с %2 %3 xa, от която залесена %4 xa и незалесенa %5 xa за %6")
        .arg(result.detailed.size())
        .arg(areaModeText.toLower(), formatTenths(result.areaTotals[1]), formatTenths(result.areaTotals[2]),
             formatTenths(result.areaTotals[3]), elapsed);
}
