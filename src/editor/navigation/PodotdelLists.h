#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class OtdelCursor;

// One row of the subcompartment list: compartment, subcompartment name, area in tenths
// of a hectare (the list shows hectares).
struct PodotdelListRow {
    int otdel = 0;
    QString podotdel;
    qint64 area = 0;
};

struct PodotdelList {
    QList<PodotdelListRow> rows;
    qint64 totalArea = 0;  // tenths of a hectare
};

// The records of the open compartment file, in file order.
PodotdelList ListOtdelRecords(OtdelCursor &cursor);

// Every marked record of the project's compartments 0..last, in compartment and file
// order. progress(compartment, last) is called after every compartment; the files are
// opened read-only. A compartment whose file cannot be read is named in passed.
PodotdelList ScanMarkedPodotdeli(const QString &projectDir,
                                 const std::function<void(int otdel, int last)> &progress = {},
                                 QStringList *passed = nullptr);

// The compartment grid: blocks of 10 rows of 4 numbers (the 40 compartments of one
// folder) with an empty row after each block; a compartment without data shows "-".
// openOtdel counts as having data without its file being read.
struct OtdeliGrid {
    QList<std::array<QString, 4>> rows;
    int count = 0;  // numbers written
};
// A compartment whose file cannot be read shows "-" and is named in passed.
OtdeliGrid FillOtdeliGrid(const QString &projectDir, int openOtdel,
                          const std::function<void(int otdel)> &progress = {}, QStringList *passed = nullptr);

// "подотд.: %d, площ: %1.1f"
QString PodotdelListStatus(const PodotdelList &list);
