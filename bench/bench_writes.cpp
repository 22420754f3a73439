// Writes over the whole 50,000-subcompartment demo project on the real disk, with the
// real progress window on screen (offscreen): a batch pass that changes a record of
// every data file, and the search's write-back of every marker (from the form's close;
// the loading at its opening is not timed). Each is timed in wall time (what the user
// waits for, syncs included) and CPU time, beside a copy of the project with `cp -r`
// and one `sync` in the same run, and checks, by reading every data file back, that
// each one took its new bytes.

#include "BenchSupport.h"

#include "core/app/AppState.h"
#include "core/app/ProgressAndLog.h"
#include "core/batch/BatchRun.h"
#include "core/record/CompartmentFiles.h"
#include "data/tools/DemoProject.h"
#include "filter/FilterStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

struct Project {
    // Beside the build, not in a memory file system, so that the syncs reach the disk.
    QTemporaryDir dir{QDir::currentPath() + QStringLiteral("/bench-writes-XXXXXX")};
    int dataFiles = 0;

    Project()
    {
        if (!dir.isValid() || !writeDemoFixture(dir.path(), kMaxDemoSize))
            std::exit(1);
        appState().ProjectDir = dir.path();
        dataFiles = int(listOtdelFiles(dir.path()).size());
    }
};

Project &project()
{
    static Project p;
    return p;
}

struct Times {
    double wall = 0;
    double cpu = 0; // this process and the programs it ran
};

double cpuSeconds()
{
    double seconds = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        struct rusage usage {};
        ::getrusage(who, &usage);
        seconds += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                   + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    }
    return seconds;
}

template <class Work>
Times timed(Work &&work)
{
    const double cpu0 = cpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    work();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count(), cpuSeconds() - cpu0};
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QString copyPath()
{
    return project().dir.path() + QStringLiteral("-copy");
}

// The baseline: the whole project copied and put on the disk.
void copyProjectAndSync()
{
    const QByteArray command = "cp -r '" + QFile::encodeName(project().dir.path()) + "' '" + QFile::encodeName(copyPath())
                               + "' && sync";
    if (std::system(command.constData()) != 0)
        std::exit(1);
}

// The first record's marker byte of every data file, in the order of the files.
QByteArray firstMarkers()
{
    QByteArray markers;
    for (const OtdelFileEntry &entry : listOtdelFiles(project().dir.path())) {
        QByteArray bytes;
        if (!readOtdelBytes(entry.path, bytes) || bytes.size() < kPodotdelRecSize)
            std::exit(1);
        markers.append(bytes[qsizetype(offsetof(TPodotdelRec, MARK))]);
    }
    return markers;
}

// Runs the copy and the subject in every iteration, the subject after its untimed
// preparation; the iteration time is the subject's wall time, the counters the medians
// of both in wall and CPU time and their ratios. Every file's first marker must have
// flipped.
template <class Prepare, class Subject>
void measureBesideCopy(benchmark::State &state, Prepare &&prepare, Subject &&subject)
{
    std::vector<double> copyWall, copyCpu, wall, cpu, wallRatio;
    bool everyFileChanged = true;
    for (auto _ : state) {
        const Times copy = timed(copyProjectAndSync);
        QDir(copyPath()).removeRecursively();
        // The freed blocks of the copy are given back to the disk before the subject runs.
        ::sync();
        QByteArray expected = firstMarkers();
        for (char &marker : expected)
            marker = marker ? 0 : 1;
        prepare();
        const Times run = timed(subject);
        everyFileChanged = everyFileChanged && expected.size() == project().dataFiles && firstMarkers() == expected;
        copyWall.push_back(copy.wall);
        copyCpu.push_back(copy.cpu);
        wall.push_back(run.wall);
        cpu.push_back(run.cpu);
        wallRatio.push_back(run.wall / copy.wall);
        state.SetIterationTime(run.wall);
    }
    state.counters["copy_sync_wall_ms"] = median(copyWall) * 1e3;
    state.counters["copy_sync_cpu_ms"] = median(copyCpu) * 1e3;
    state.counters["wall_ms"] = median(wall) * 1e3;
    state.counters["cpu_ms"] = median(cpu) * 1e3;
    state.counters["wall_ratio"] = median(wallRatio);
    if (!everyFileChanged)
        state.SkipWithError("a data file did not take its new bytes");
}

void BM_BatchChangingEveryFileBesideCopy(benchmark::State &state)
{
    ProgressWindow window;
    bool everyFile = true;
    measureBesideCopy(state, [] {}, [&] {
        BatchRun run(project().dir.path(), {.caption = QStringLiteral("Маркиране"),
                                            .progressMessage = QStringLiteral("Маркиране..."),
                                            .clearLog = false});
        // The first record of every file changes, as a derivation changes a field.
        run.forEachRecord([](int, int index, TPodotdelRec &record) {
            if (index != 0)
                return false;
            record.MARK = record.MARK ? 0 : 1;
            return true;
        });
        everyFile = everyFile && !run.stopped() && run.filesWritten() == project().dataFiles;
    });
    if (!everyFile)
        state.SkipWithError("not every data file was written");
}

void BM_MarkerWriteBackOfEveryFileBesideCopy(benchmark::State &state)
{
    ProgressWindow window;
    TFilterStore &store = filterStore();
    ProgressSink silent;
    bool everyFile = true;
    const auto loadAndMark = [&] {
        LoadData(store, project().dir.path(), silent);
        for (TPodotdelRec &record : store.FilterRecs)
            record.MARK = record.MARK ? 0 : 1;
        store.FilterMarkChanged = true;
    };
    measureBesideCopy(state, loadAndMark, [&] {
        const UpdateMarkersResult written = UpdateMarkerData(store, progressSink());
        everyFile = everyFile && written.messages.isEmpty() && written.filesWritten == project().dataFiles;
    });
    if (!everyFile)
        state.SkipWithError("not every data file was written");
}

BENCHMARK(BM_BatchChangingEveryFileBesideCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MarkerWriteBackOfEveryFileBesideCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv, [] { project(); });
}
