#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

struct TPodotdelRec;

// The totals of the project summary: areas in tenths of a hectare, volumes in m³.
struct ProjectSummary {
    qint64 timberArea = 0;
    qint64 forestedArea = 0;
    qint64 unforestedArea = 0;
    qint64 dwarfPineArea = 0;
    qint64 totalArea = 0;
    std::array<qint64, 8> groupArea{}; // by forest-group code 1..7
    qint64 stock = 0;
    qint64 use = 0;
    qint64 stockWithBranches = 0;
    qint64 useWithBranches = 0;
    qint64 overstoreyStock = 0;
    qint64 overstoreyStockWithBranches = 0;

    void addRecord(const TPodotdelRec &record);

    // What the scan passed over (a FIFO under a data file's name, a file larger than
    // any compartment), one sentence each: the totals leave them out.
    QStringList skipped;

    // The summary as the message window shows it; groupName gives the printed name of a
    // forest-group code.
    QString text(const QString &title, const QString &year,
                 const std::function<QString(int)> &groupName) const;
};

// Adds up every record of the project's compartments 0 to the last with data, showing
// its progress. Data files are only read. One that is no data file is passed over and
// named in skipped. False, with the path, when a data file cannot be read; the progress
// window is closed either way.
bool scanProjectSummary(const QString &projectDir, ProjectSummary &summary, QString *failedPath,
                        QString *failedReason = nullptr);
