// The search on the 50,000-subcompartment demo project, as the user waits for it: the
// load of every record with the real progress window on screen (offscreen), the whole
// opening of the search form, and the marker write-back at its closing, each beside a
// plain read of every data file in the same run; and one search with five criteria.

#include "BenchSupport.h"

#include "filter/FilterPredicate.h"
#include "filter/FilterStore.h"
#include "filter/forms/TfrmFilter.h"

#include "core/app/AppState.h"
#include "core/app/ProgressAndLog.h"
#include "core/record/CompartmentFiles.h"
#include "data/tools/DemoProject.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Project {
    QTemporaryDir dir;
    std::vector<std::string> paths;

    Project()
    {
        if (!writeDemoFixture(dir.path(), kMaxDemoSize))
            std::exit(1);
        for (const OtdelFileEntry &entry : listOtdelFiles(dir.path()))
            paths.push_back(entry.path.toStdString());
        appState().ProjectDir = dir.path();
        appState().ExeDir = QStringLiteral(QTA_PROGRAM_DIR);
    }
};

Project &project()
{
    static Project p;
    return p;
}

void plainReadEveryFile()
{
    std::vector<char> buffer;
    int64_t bytes = 0;
    for (const std::string &path : project().paths)
        bytes += readWholeFile(path, buffer);
    benchmark::DoNotOptimize(bytes);
}

void BM_LoadDataInWindowBesidePlainRead(benchmark::State &state)
{
    ProgressWindow window;
    TFilterStore store;
    measureBesideBaseline(state, plainReadEveryFile, [&] { LoadData(store, project().dir.path(), progressSink()); });
    if (store.FilterRecCount() != kMaxDemoSize)
        state.SkipWithError("records missing");
}

void BM_LoadDataSilentBesidePlainRead(benchmark::State &state)
{
    ProgressSink silent;
    TFilterStore store;
    measureBesideBaseline(state, plainReadEveryFile, [&] { LoadData(store, project().dir.path(), silent); });
    if (store.FilterRecCount() != kMaxDemoSize)
        state.SkipWithError("records missing");
}

// Showing the search form: the load and the criteria lists it fills, then closing it.
void BM_OpenSearchFormBesidePlainRead(benchmark::State &state)
{
    ProgressWindow window;
    TfrmFilter form(&window.main);
    measureBesideBaseline(state, plainReadEveryFile, [&] {
        form.show();
        QApplication::processEvents();
        form.reject();
    });
}

// Closing the form after every marker changed: every data file takes its new markers.
// The store is loaded again between the runs, as the files changed under it.
void markerWriteBack(benchmark::State &state, ProgressSink &progress)
{
    TFilterStore &store = filterStore();
    ProgressSink silent;
    LoadData(store, project().dir.path(), silent);
    bool written = true;
    measureBesideBaseline(
        state, plainReadEveryFile,
        [&] {
            for (TPodotdelRec &record : store.FilterRecs)
                record.MARK = record.MARK ? 0 : 1;
            store.FilterMarkChanged = true;
            written = UpdateMarkerData(store, progress).messages.isEmpty() && written;
        },
        [&] { LoadData(store, project().dir.path(), silent); });
    if (!written)
        state.SkipWithError("markers not written");
}

void BM_MarkerWriteBackInWindowBesidePlainRead(benchmark::State &state)
{
    ProgressWindow window;
    markerWriteBack(state, progressSink());
}

void BM_MarkerWriteBackSilentBesidePlainRead(benchmark::State &state)
{
    ProgressSink silent;
    markerWriteBack(state, silent);
}

void BM_SearchFiveCriteria(benchmark::State &state)
{
    ProgressSink silent;
    static TFilterStore store;
    if (!store.FilterLoaded)
        LoadData(store, project().dir.path(), silent);
    TFilterCriteria criteria;
    criteria.AREA_MODE = 0;
    criteria.DRV = 1;               // white pine in some row
    criteria.AGE = 40;              // older than 40 years
    criteria.AGE_KIND = 1;
    criteria.NADM_VIS_FROM = 600;   // between 600 and 1400 m
    criteria.NADM_VIS_TO = 1400;
    criteria.NADM_VIS_KIND = 3;
    criteria.PREDN = {1};           // timber production among the purposes
    criteria.PREDN_COUNT = 1;
    criteria.SOB = 100;             // state forest
    PrepareFilterLookups(criteria);
    int64_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (size_t i = 0; i < store.FilterRecs.size(); ++i)
            hits += yrdFilter(store.FilterRecs[i], store.FilterKlups[i], criteria);
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = double(hits);
    state.SetItemsProcessed(state.iterations() * int64_t(store.FilterRecs.size()));
}

BENCHMARK(BM_LoadDataInWindowBesidePlainRead)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDataSilentBesidePlainRead)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSearchFormBesidePlainRead)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkerWriteBackInWindowBesidePlainRead)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkerWriteBackSilentBesidePlainRead)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchFiveCriteria)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv, [] { project(); });
}
