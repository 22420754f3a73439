#pragma once

#include <QMainWindow>
#include <QString>
#include <QTemporaryDir>

class QWidget;

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Runs the benchmarks named on the command line under a widget application, for
// benchmarks that build windows: on the X server the user's windows are painted by
// (xcb), under Xvfb where there is no display, unless another platform is set; prepare,
// when given, builds the shared fixture before any timing starts.
int runWidgetBenchmarks(int argc, char **argv, void (*prepare)() = nullptr);
// The same under a core application; prepare builds the shared fixture before any
// timing starts.
int runBenchmarks(int argc, char **argv, void (*prepare)());

class TfrmProgress;

// The program's progress window over a shown main window, installed as the program
// main installs it, for as long as this lives.
struct ProgressWindow {
    QMainWindow main;
    std::unique_ptr<TfrmProgress> progress;

    ProgressWindow();
    ~ProgressWindow();
};

// The sample program tables loaded and a demo project of that many subcompartments
// written into folder; false, with the reason on stderr where there is one, when that
// fails.
bool writeDemoFixture(const QString &folder, int subcompartments);
// The same with the project's assortment and land tables open.
bool openDemoProject(const QString &folder, int subcompartments);

// A demo project of that many subcompartments in a temporary folder, open as the
// project of the program ("Демонстрационно ДГС 2026"); ready is false when it could not
// be written.
struct OpenedDemoProject {
    explicit OpenedDemoProject(int subcompartments);

    QTemporaryDir dir;
    QString folder;
    bool ready = false;
};

// One plain read of a whole file into buffer, as the fastest reading could do it; the
// bytes read.
long long readWholeFile(const std::string &path, std::vector<char> &buffer);

// Runs the baseline and the subject one after the other in every iteration and times
// both in wall time and in CPU time of the process (the CPU ratio holds on a machine
// shared with other work). The iteration time is the subject's wall time (register
// with UseManualTime()); the counters give, for wall and CPU time, the medians of both
// and of their per-iteration ratio, and the range of the subject and of the ratio.
// untimed, when given, runs after both in every iteration, outside the timing (tearing
// down what they built).
void measureBesideBaseline(benchmark::State &state, const std::function<void()> &baseline,
                           const std::function<void()> &subject, const std::function<void()> &untimed = {});
// The same for work timed by itself (in another process, say): each function answers
// the seconds its run took.
void measureTimedBesideBaseline(benchmark::State &state, const std::function<double()> &baseline,
                                const std::function<double()> &subject);

// Runs trigger (a click, a key, a show) and lets events through until widget, or a
// widget inside it, has been painted: what the user waits for ends with the pixels on
// the screen (a window's widgets are painted in one pass). False when no paint came
// within a few seconds.
bool runUntilPainted(QWidget *widget, const std::function<void()> &trigger);
