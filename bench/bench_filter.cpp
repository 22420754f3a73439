// The search store on the 50,000-subcompartment demo project: loading every record
// against a plain read of every data file, and one search with five criteria.

#include "BenchSupport.h"

#include "filter/FilterPredicate.h"
#include "filter/FilterStore.h"

#include "core/record/CompartmentFiles.h"
#include "core/app/ProgressAndLog.h"
#include "data/tools/DemoProject.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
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
    }
};

Project &project()
{
    static Project p;
    return p;
}

void BM_LoadData(benchmark::State &state)
{
    ProgressSink silent;
    TFilterStore store;
    for (auto _ : state) {
        const LoadDataResult loaded = LoadData(store, project().dir.path(), silent);
        if (!loaded.ok || store.FilterRecCount() != kMaxDemoSize)
            state.SkipWithError("records missing");
        benchmark::DoNotOptimize(store.FilterRecs.data());
    }
    state.SetItemsProcessed(state.iterations() * kMaxDemoSize);
}

void BM_PlainReadEveryDataFile(benchmark::State &state)
{
    std::vector<char> buffer;
    for (auto _ : state) {
        int64_t bytes = 0;
        for (const std::string &path : project().paths)
            bytes += readWholeFile(path, buffer);
        benchmark::DoNotOptimize(bytes);
        if (bytes != int64_t(kMaxDemoSize) * kPodotdelRecSize)
            state.SkipWithError("bytes missing");
    }
    state.SetItemsProcessed(state.iterations() * kMaxDemoSize);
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

BENCHMARK(BM_LoadData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadEveryDataFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchFiveCriteria)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv, [] { project(); });
}
