#pragma once

#include <QString>

#include <string>
#include <vector>

// Runs the benchmarks named on the command line under a widget application, offscreen
// unless a platform is set, for benchmarks that build windows.
int runWidgetBenchmarks(int argc, char **argv);
// The same under a core application; prepare builds the shared fixture before any
// timing starts.
int runBenchmarks(int argc, char **argv, void (*prepare)());

// The sample program tables loaded and a demo project of that many subcompartments
// written into folder; false, with the reason on stderr where there is one, when that
// fails.
bool writeDemoFixture(const QString &folder, int subcompartments);
// The same with the project's assortment and land tables open.
bool openDemoProject(const QString &folder, int subcompartments);

// One plain read of a whole file into buffer, as the fastest reading could do it; the
// bytes read.
long long readWholeFile(const std::string &path, std::vector<char> &buffer);
