#pragma once

#include <QString>

// A demo project written from a seed: the same seed and size always give the same
// bytes. Its codes are those of the sample program tables.
struct DemoOptions {
    QString folder;
    quint64 seed = 1;
    int size = 400; // subcompartments, 1..kMaxDemoSize
};

inline constexpr int kMaxDemoSize = 50000;
inline constexpr int kDemoPodotdelsPerOtdel = 5; // on average; compartments are at most 9,999

// The note of "project.ini" that marks a folder as a demo project: only such a folder
// (or a missing or empty one) is ever replaced.
extern const QString kDemoProjectNote;

// Writes "project.ini", "project.qta", the compartment data files, the project tables
// and a copy of the program folder's "sort.dbf". Answers false with a message when the
// folder holds anything but an earlier demo project, or when a file cannot be written.
bool writeDemoProject(const DemoOptions &options, const QString &programDir, QString &error);
