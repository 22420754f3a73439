#include "BenchSupport.h"

#include "core/app/ProgressAndLog.h"
#include "core/forms/TfrmProgress.h"
#include "core/land/LandAreas.h"
#include "core/nomenclature/AssortmentPercents.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/nomenclature/SideNomenclatures.h"
#include "core/record/LetterCodes.h"
#include "core/record/SubcompartmentNames.h"
#include "data/tools/DemoProject.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

double processCpuSeconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

int runSpecified(int argc, char **argv, void (*prepare)())
{
    benchmark::Initialize(&argc, argv);
    if (prepare)
        prepare();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace

int runWidgetBenchmarks(int argc, char **argv, void (*prepare)())
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return runSpecified(argc, argv, prepare);
}

int runBenchmarks(int argc, char **argv, void (*prepare)())
{
    QCoreApplication app(argc, argv);
    return runSpecified(argc, argv, prepare);
}

bool writeDemoFixture(const QString &folder, int subcompartments)
{
    const QString program = QStringLiteral(QTA_PROGRAM_DIR);
    BuildPodotdelNames();
    InitLetterCodes();
    if (!LoadNames(program) || !LoadNaturaZones(program) || !LoadProSites(program) || !LoadEkatte(program))
        return false;
    QString error;
    if (!writeDemoProject({folder, 1, subcompartments}, program, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    return true;
}

bool openDemoProject(const QString &folder, int subcompartments)
{
    if (!writeDemoFixture(folder, subcompartments))
        return false;
    LoadSortTable(folder);
    OpenZemTable(folder);
    return true;
}

long long readWholeFile(const std::string &path, std::vector<char> &buffer)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    struct stat st {};
    ::fstat(fd, &st);
    buffer.resize(size_t(st.st_size));
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    ::close(fd);
    return got;
}

void measureTimedBesideBaseline(benchmark::State &state, const std::function<double()> &baseline,
                                const std::function<double()> &subject)
{
    std::vector<double> baselines, subjects, ratios;
    for (auto _ : state) {
        const double b = baseline();
        const double s = subject();
        baselines.push_back(b);
        subjects.push_back(s);
        if (b > 0)
            ratios.push_back(s / b);
        state.SetIterationTime(s);
    }
    state.counters["baseline_ms"] = median(baselines) * 1e3;
    state.counters["subject_ms"] = median(subjects) * 1e3;
    state.counters["ratio"] = median(ratios);
}

void measureBesideBaseline(benchmark::State &state, const std::function<void()> &baseline,
                           const std::function<void()> &subject, const std::function<void()> &untimed)
{
    // The untimed part runs at the start of the next round, so that the timing of each
    // round closes with its subject.
    bool first = true;
    measureTimedBesideBaseline(
        state,
        [&] {
            if (!first && untimed)
                untimed();
            first = false;
            const double t0 = processCpuSeconds();
            baseline();
            return processCpuSeconds() - t0;
        },
        [&] {
            const double t0 = processCpuSeconds();
            subject();
            return processCpuSeconds() - t0;
        });
    if (untimed)
        untimed();
}

ProgressWindow::ProgressWindow()
{
    main.resize(800, 600);
    main.show();
    progress = std::make_unique<TfrmProgress>(&main);
    frmProgress = progress.get();
    setProgressSink(progress.get());
    QApplication::processEvents();
}

ProgressWindow::~ProgressWindow()
{
    setProgressSink(nullptr);
    frmProgress = nullptr;
}
