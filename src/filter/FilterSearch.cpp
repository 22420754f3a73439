#include "filter/FilterSearch.h"

#include "filter/FilterPredicate.h"

#include "core/util/AreaText.h"
#include "core/record/SubcompartmentNames.h"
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
        const FilterResultRow row = resultRow(r);
        result_.detailed.push_back(row);
        FilterResultRow &group = groups_[row.OTD];
        group.OTD = row.OTD;
        group.POD += row.POD + QStringLiteral(", ");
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
};

} // namespace

FilterResult RunFilterSearch(TFilterStore &store, const TFilterCriteria &criteria, uint8_t markMode, bool markedOnly,
                             ProgressSink &progress)
{
    progress.reset();
    progress.start(QStringLiteral("Моля изчакайте, данните се филтрират..."), QString(),
                   std::max(0, store.FilterRecCount() - 1));
    progress.showWindow();
    ResultBuilder builder;
    std::vector<bool> hits(store.FilterRecs.size(), false);
    bool anyHit = false;
    for (size_t v = 0; v < store.FilterRecs.size(); ++v) {
        if ((v & 0x3FF) == 0) {
            progress.setProgress(int(v));
            progress.processEvents();
        }
        if (yrdFilter(store.FilterRecs[v], store.FilterKlups[v], criteria)) {
            hits[v] = true;
            anyHit = true;
            builder.add(store.FilterRecs[v]);
        }
    }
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
    ResultBuilder builder;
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
