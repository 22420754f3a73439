// A batch pass of the data manager over the 50,000-subcompartment demo project with the
// real progress window on screen (offscreen), beside the search's load of the same
// records without a window in the same run: a visitor that changes nothing, and the
// removal of densities without participation (which, after its first pass, finds
// nothing more to change).

#include "BenchSupport.h"

#include "core/app/AppState.h"
#include "core/app/ProgressAndLog.h"
#include "core/batch/BatchRun.h"
#include "data/tools/DemoProject.h"
#include "derivations/standflags/StandFlagRuns.h"
#include "filter/FilterStore.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

struct Project {
    QTemporaryDir dir;

    Project()
    {
        if (!writeDemoFixture(dir.path(), kMaxDemoSize))
            std::exit(1);
        appState().ProjectDir = dir.path();
    }
};

Project &project()
{
    static Project p;
    return p;
}

void loadSilently()
{
    static TFilterStore store;
    ProgressSink silent;
    LoadData(store, project().dir.path(), silent);
    benchmark::DoNotOptimize(store.FilterRecs.data());
}

void BM_BatchPassInWindowBesideLoad(benchmark::State &state)
{
    ProgressWindow window;
    int64_t visited = 0;
    measureBesideBaseline(state, loadSilently, [&] {
        visited = 0;
        BatchRun run(project().dir.path(), {.caption = QStringLiteral("Преглед"),
                                            .progressMessage = QStringLiteral("Преглед..."),
                                            .clearLog = false});
        run.forEachRecord([&](int, int, TPodotdelRec &) {
            ++visited;
            return false;
        });
    });
    if (visited != kMaxDemoSize)
        state.SkipWithError("records missing");
}

void BM_RemoveDensitiesInWindowBesideLoad(benchmark::State &state)
{
    ProgressWindow window;
    measureBesideBaseline(state, loadSilently, [] { RemovePylnotaWithoutUchastie(project().dir.path()); });
}

BENCHMARK(BM_BatchPassInWindowBesideLoad)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveDensitiesInWindowBesideLoad)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv, [] { project(); });
}
