// Start-up over the sample program tables, every form created as the program creates
// them, to the painted main window, beside a bare window with a menu painted in the same
// run: each as a whole process of its own (this program started again in one of its two
// start-up modes), and within one warm process; and opening the demo project of 50,000
// subcompartments with its summary, through the real windows.

#include "BenchSupport.h"
#include "ProgramForms.h"

#include "core/app/ProgressAndLog.h"
#include "core/app/QtTranslations.h"
#include "core/forms/ProgramStyle.h"
#include "core/forms/TfrmLog.h"
#include "core/forms/TfrmMain.h"
#include "core/forms/TfrmOpenProject.h"
#include "core/forms/TfrmProgress.h"
#include "core/forms/TfrmSettings.h"
#include "data/tools/DemoProject.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Measures start-up of the program's forms to a painted main window against a bare QMainWindow
// with one menu, both in one warm process and as separate child processes, and times opening the
// demo project and its summary through real windows. ProgramFolder gives each benchmark a
// temporary program folder holding these sample tables and an empty settings.ini. Windows builds
// the main window and its helper forms and points the program's globals, progress sink and message
// log at them, and its destructor clears them again. main either performs one child start-up, when
// given a mode and a folder, or runs the benchmarks, which spawn this same binary in those modes.
const QStringList kProgramTables = {QStringLiteral("names.dbf"),   QStringLiteral("naturazones.dbf"),
                                    QStringLiteral("nom_obs.dbf"), QStringLiteral("nom_nas.dbf"),
                                    QStringLiteral("prosites.dbf"), QStringLiteral("sort.dbf")};

// A program folder of its own, so that opening a project writes no "settings.ini" into
// the build's program folder.
struct ProgramFolder {
    QTemporaryDir dir;
    ProgramFolder()
    {
        for (const QString &name : kProgramTables)
            QFile::copy(QStringLiteral(QTA_PROGRAM_DIR "/") + name, dir.filePath(name));
        // QFile creates the file empty when it is opened for writing, and closes it when
        // `settings` leaves scope at the end of the constructor.
        QFile settings(dir.filePath(QStringLiteral("settings.ini")));
        settings.open(QIODevice::WriteOnly);
    }
};

struct Windows {
    std::unique_ptr<TfrmMain> main;
    std::unique_ptr<TfrmOpenProject> openProject;
    std::unique_ptr<TfrmProgress> progress;
    std::unique_ptr<TfrmLog> log;
    std::unique_ptr<TfrmSettings> settings;

    // If FormCreate fails, only the main window exists and false is answered. Otherwise the helper
    // forms are parented to it and the globals point at them, and processEvents lets the shown
    // window handle its pending events before the caller goes on.
    bool start(const QString &programDir)
    {
        main = std::make_unique<TfrmMain>(programDir, QStringList());
        if (!main->FormCreate())
            return false;
        openProject = std::make_unique<TfrmOpenProject>(main.get());
        progress = std::make_unique<TfrmProgress>(main.get());
        log = std::make_unique<TfrmLog>(main.get());
        settings = std::make_unique<TfrmSettings>(main.get());
        frmProgress = progress.get();
        frmLog = log.get();
        frmSettings = settings.get();
        setProgressSink(progress.get());
        setMessageLog(log.get());
        main->show();
        QCoreApplication::processEvents();
        return true;
    }

    // Members are destroyed after this body runs, so the globals are cleared while the forms they
    // point at still exist.
    ~Windows()
    {
        if (frmOpenProject)
            frmOpenProject->CloseProject();
        setProgressSink(nullptr);
        setMessageLog(nullptr);
        frmSettings = nullptr;
        frmLog = nullptr;
        frmProgress = nullptr;
    }
};

// Shows the window and lets events through until its menu bar has been painted.
void showPainted(QMainWindow &window)
{
    runUntilPainted(window.menuBar(), [&window] { window.show(); });
}

void BM_StartUpBesideBareWindow(benchmark::State &state)
{
    ProgramFolder program;
    bool started = true;
    std::unique_ptr<QMainWindow> bare;
    std::unique_ptr<ProgramForms> forms;
    // The first lambda is the bare-window baseline, the second the program start-up, and the third
    // deletes both outside the timing.
    measureBesideBaseline(
        state,
        [&] {
            bare = std::make_unique<QMainWindow>();
            bare->resize(800, 120);
            bare->menuBar()->addMenu(QStringLiteral("Проект"))->addAction(QStringLiteral("Отвори"));
            showPainted(*bare);
        },
        [&] {
            forms = std::make_unique<ProgramForms>(program.dir.path(), QStringList());
            // create is still called after an earlier failure, but `started` stays false once any
            // call fails, and from then on no window is painted.
            started = forms->create() && started;
            if (started)
                showPainted(*forms->mainWindow());
        },
        [&] {
            forms.reset();
            bare.reset();
        });
    if (!started)
        state.SkipWithError("a loader failed");
}
BENCHMARK(BM_StartUpBesideBareWindow)->UseManualTime()->Unit(benchmark::kMillisecond);

struct DemoFixture {
    ProgramFolder program;
    QTemporaryDir projects;
    QString folder;
    bool ready = false;

    DemoFixture()
    {
        folder = projects.filePath(QStringLiteral("demo"));
        QString error;
        // On failure the error goes to stderr and ready stays false, which both demo benchmarks
        // turn into a skip.
        ready = writeDemoProject({folder, 1, kMaxDemoSize}, program.dir.path(), error);
        if (!ready)
            std::fprintf(stderr, "%s\n", qPrintable(error));
    }
};

DemoFixture &demo()
{
    // Built on first call and shared by both demo benchmarks, so the project is written only once
    // and before any timed loop.
    static DemoFixture fixture;
    return fixture;
}

void BM_OpenDemoProject(benchmark::State &state)
{
    DemoFixture &fixture = demo();
    Windows windows;
    if (!fixture.ready || !windows.start(fixture.program.dir.path())) {
        state.SkipWithError("no demo project");
        return;
    }
    // Each iteration times a close followed by an open, so closing the previous iteration's
    // project counts toward the time.
    for (auto _ : state) {
        frmOpenProject->CloseProject();
        frmOpenProject->OpenProject(fixture.folder, false);
    }
}
BENCHMARK(BM_OpenDemoProject)->Unit(benchmark::kMillisecond);

void BM_ProjectSummaryOfDemo(benchmark::State &state)
{
    DemoFixture &fixture = demo();
    Windows windows;
    if (!fixture.ready || !windows.start(fixture.program.dir.path())) {
        state.SkipWithError("no demo project");
        return;
    }
    frmOpenProject->OpenProject(fixture.folder, false);
    for (auto _ : state) {
        windows.main->ProjectInfo(fixture.folder);
        frmLog->hide();
    }
}
BENCHMARK(BM_ProjectSummaryOfDemo)->Unit(benchmark::kMillisecond);

// The start-up modes this program is started in by the benchmark below.
const char *const kStartProgram = "--start-program";
const char *const kStartBareWindow = "--start-bare-window";
// Set in main; it is non-const so that data() can give the char* that posix_spawn's argument list
// needs.
std::string benchmarkProgram;

// Runs this program in a start-up mode and answers the CPU seconds its process took.
double childStartUpSeconds(const char *mode, const QString &programDir)
{
    const std::string dir = programDir.toStdString();
    // The child sees its mode as argv[1] and the folder as argv[2], matching the check in main.
    char *const arguments[] = {benchmarkProgram.data(), const_cast<char *>(mode), const_cast<char *>(dir.c_str()),
                               nullptr};
    pid_t pid = 0;
    // Passing environ lets the child inherit this process's environment, QT_QPA_PLATFORM included.
    if (::posix_spawn(&pid, benchmarkProgram.c_str(), nullptr, nullptr, arguments, environ) != 0)
        return -1;
    int status = 0;
    rusage usage {};
    // wait4 fills usage with the child's resources. A failed spawn, a mismatched wait, an abnormal
    // exit or a non-zero status all answer -1.
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    // CPU time, not wall time: for example 0.30 s user plus 0.05 s system answers 0.35.
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_StartUpProcessBesideBareWindowProcess(benchmark::State &state)
{
    ProgramFolder program;
    bool ran = true;
    // Each lambda answers its own time in seconds. `ran` turns false on any failed run or on a
    // zero-second result.
    measureTimedBesideBaseline(
        state,
        [&] {
            const double seconds = childStartUpSeconds(kStartBareWindow, program.dir.path());
            ran = ran && seconds > 0;
            return seconds;
        },
        [&] {
            const double seconds = childStartUpSeconds(kStartProgram, program.dir.path());
            ran = ran && seconds > 0;
            return seconds;
        });
    if (!ran)
        state.SkipWithError("a start-up failed");
}
BENCHMARK(BM_StartUpProcessBesideBareWindowProcess)->UseManualTime()->Unit(benchmark::kMillisecond);

// One start-up in a process of its own, ended once the window is painted.
int startUpAndEnd(char **argv)
{
    // xcb is the default only when no platform is set, so a caller's choice is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    const bool bare = std::strcmp(argv[1], kStartBareWindow) == 0;
    const QString programDir = QString::fromLocal8Bit(argv[2]);
    // QApplication is given a count of one, so it sees only the program name and not the mode or
    // the folder. `one` outlives `app`, as QApplication requires of argc.
    int one = 1;
    QApplication app(one, argv);
    // The same window as the in-process baseline, built without translations or program style.
    if (bare) {
        QMainWindow window;
        window.resize(800, 120);
        window.menuBar()->addMenu(QStringLiteral("Проект"))->addAction(QStringLiteral("Отвори"));
        showPainted(window);
        return 0;
    }
    installQtTranslations(app);
    installProgramStyle();
    ProgramForms forms(programDir, {});
    if (!forms.create())
        return 1;
    showPainted(*forms.mainWindow());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Only exactly two arguments with a known mode select the child path; anything else runs the
    // benchmarks.
    if (argc == 3 && (std::strcmp(argv[1], kStartProgram) == 0 || std::strcmp(argv[1], kStartBareWindow) == 0))
        return startUpAndEnd(argv);
    // On Linux this path names the running executable, so children start this same binary however
    // it was invoked.
    benchmarkProgram = "/proc/self/exe";
    return runWidgetBenchmarks(argc, argv);
}
