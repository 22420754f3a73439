/*
 * Support for Google Benchmark programs: starting a Qt application (re-running the program under
 * Xvfb when xcb has no display), writing and opening demo project fixtures, and timing a subject
 * beside a baseline in the same iteration, with medians and ranges reported as counters.
 * runUntilPainted waits for a visible paint through an application-wide event filter.
 * ProgressWindow installs a progress form as the global progress sink for its lifetime.
 */
#include "BenchSupport.h"

#include "core/app/AppState.h"
#include "core/app/ProgressAndLog.h"
#include "core/forms/ProgramStyle.h"
#include "core/forms/TfrmProgress.h"
#include "core/land/LandAreas.h"
#include "core/nomenclature/AssortmentPercents.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/nomenclature/SideNomenclatures.h"
#include "core/record/LetterCodes.h"
#include "core/record/SubcompartmentNames.h"
#include "data/tools/DemoProject.h"

#include <QApplication>
#include <QElapsedTimer>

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
    // CPU time of all the process's threads, in seconds; a failing call leaves zero.
    timespec now {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Taken by copy because nth_element reorders it; for an even count the upper middle is returned,
// so {1, 2, 3, 4} gives 3.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// This program again, under a virtual X server of its own.
int runUnderXvfb(int argc, char **argv)
{
    char self[4096] = {};
    // readlink adds no terminating NUL; the zeroed buffer and the byte held back keep the path
    // terminated.
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return 1;
    // The executable's path takes the place of argv[0] and the other arguments follow unchanged;
    // -a lets xvfb-run pick a free server number.
    std::vector<char *> arguments = {const_cast<char *>("xvfb-run"), const_cast<char *>("-a"),
                                     const_cast<char *>("-s"), const_cast<char *>("-screen 0 1600x1200x24"), self};
    for (int i = 1; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    ::execvp("xvfb-run", arguments.data());
    // execvp returns only when it failed.
    std::fprintf(stderr, "xvfb-run cannot be started; set DISPLAY or QT_QPA_PLATFORM\n");
    return 1;
}

// Notes the paint of a widget or of any widget inside it, as seen on the screen: a
// hidden window rendered into memory is not yet painted for the user.
class PaintWatch : public QObject {
public:
    // The widget must outlive the watch, which keeps only a raw pointer.
    explicit PaintWatch(QWidget *widget) : widget_(widget) {}
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto *shown = static_cast<QWidget *>(watched);
            // Once true it stays true; only paints of visible widgets that are the watched widget
            // or inside it count.
            painted = painted || (shown->isVisible() && (shown == widget_ || widget_->isAncestorOf(shown)));
        }
        // The event is never consumed.
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *widget_;
};

// The median and the range of a series as counters named name, name_min and name_max.
void setSpreadCounters(benchmark::State &state, const std::string &name, const std::vector<double> &values,
                       double scale)
{
    if (values.empty())
        return;
    // scale turns seconds into the counter's unit, e.g. 1e3 for milliseconds.
    state.counters[name] = median(values) * scale;
    state.counters[name + "_min"] = *std::min_element(values.begin(), values.end()) * scale;
    state.counters[name + "_max"] = *std::max_element(values.begin(), values.end()) * scale;
}

double wallSeconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

int runSpecified(int argc, char **argv, void (*prepare)())
{
    // Initialize takes the benchmark flags out of argc and argv, and prepare runs after that,
    // before any benchmark, so its work is never timed.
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
    // Only xcb with no DISPLAY is re-run under Xvfb; any other platform set by the user, offscreen
    // say, runs here directly.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    if (qgetenv("QT_QPA_PLATFORM") == "xcb" && qEnvironmentVariableIsEmpty("DISPLAY"))
        return runUnderXvfb(argc, argv);
    // The application exists before the style is installed and before any widget is made.
    QApplication app(argc, argv);
    // The style the programs install, as the user sees them.
    installProgramStyle();
    return runSpecified(argc, argv, prepare);
}

bool runUntilPainted(QWidget *widget, const std::function<void()> &trigger)
{
    PaintWatch watch(widget);
    // Installed on the application, the filter sees the events of every object.
    qApp->installEventFilter(&watch);
    trigger();
    QElapsedTimer waited;
    waited.start();
    // At least once: a trigger that paints part of what it changed at once leaves the rest
    // posted, and the step is over only when that is painted too.
    do
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    while (!watch.painted && waited.elapsed() < 5000);
    qApp->removeEventFilter(&watch);
    return watch.painted;
}

int runBenchmarks(int argc, char **argv, void (*prepare)())
{
    QCoreApplication app(argc, argv);
    return runSpecified(argc, argv, prepare);
}

bool writeDemoFixture(const QString &folder, int subcompartments)
{
    const QString program = QStringLiteral(QTA_PROGRAM_DIR);
    // The name tables and letter codes are built before the loaders; the loaders stop at the first
    // that fails, with nothing printed.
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
    // Their results are not checked; true reports only the written fixture.
    LoadSortTable(folder);
    OpenZemTable(folder);
    return true;
}

OpenedDemoProject::OpenedDemoProject(int subcompartments)
{
    // dir is built before this body runs, so the project goes into a fresh temporary folder.
    folder = dir.filePath(QStringLiteral("demo"));
    if (!openDemoProject(folder, subcompartments))
        return;
    // The program state is touched only on success; on failure ready stays false.
    appState().ProjectDir = folder;
    appState().ProjectTitle = QStringLiteral("Демонстрационно ДГС");
    appState().ProjectYear = QStringLiteral("2026");
    ready = true;
}

long long readWholeFile(const std::string &path, std::vector<char> &buffer)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    struct stat st {};
    ::fstat(fd, &st);
    // One read sized to the file; the count returned is what read gave.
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
        // With UseManualTime() this, not the loop's own timing, is the iteration's time.
        state.SetIterationTime(s);
    }
    state.counters["baseline_ms"] = median(baselines) * 1e3;
    state.counters["subject_ms"] = median(subjects) * 1e3;
    state.counters["ratio"] = median(ratios);
}

void measureBesideBaseline(benchmark::State &state, const std::function<void()> &baseline,
                           const std::function<void()> &subject, const std::function<void()> &untimed)
{
    std::vector<double> baseWall, baseCpu, subjectWall, subjectCpu, ratioWall, ratioCpu;
    const auto timed = [](const std::function<void()> &work, std::vector<double> &wall, std::vector<double> &cpu) {
        // The wall clock is started before and read after the CPU clock, so the wall interval
        // encloses the CPU one.
        const double w0 = wallSeconds();
        const double c0 = processCpuSeconds();
        work();
        cpu.push_back(processCpuSeconds() - c0);
        wall.push_back(wallSeconds() - w0);
    };
    for (auto _ : state) {
        timed(baseline, baseWall, baseCpu);
        timed(subject, subjectWall, subjectCpu);
        if (baseWall.back() > 0)
            ratioWall.push_back(subjectWall.back() / baseWall.back());
        if (baseCpu.back() > 0)
            ratioCpu.push_back(subjectCpu.back() / baseCpu.back());
        state.SetIterationTime(subjectWall.back());
        // Outside the timing of both.
        if (untimed)
            untimed();
    }
    // The baseline gets its median only, without a range.
    state.counters["base_wall_ms"] = median(baseWall) * 1e3;
    setSpreadCounters(state, "wall_ms", subjectWall, 1e3);
    setSpreadCounters(state, "ratio_wall", ratioWall, 1);
    state.counters["base_cpu_ms"] = median(baseCpu) * 1e3;
    setSpreadCounters(state, "cpu_ms", subjectCpu, 1e3);
    setSpreadCounters(state, "ratio_cpu", ratioCpu, 1);
}

ProgressWindow::ProgressWindow()
{
    main.resize(800, 600);
    // The main window is shown before the progress form is built over it, and processEvents lets
    // the show be handled before any timing.
    main.show();
    progress = std::make_unique<TfrmProgress>(&main);
    frmProgress = progress.get();
    setProgressSink(progress.get());
    QApplication::processEvents();
}

ProgressWindow::~ProgressWindow()
{
    // Cleared here, since the progress member is destroyed only after this body has run.
    setProgressSink(nullptr);
    frmProgress = nullptr;
}
