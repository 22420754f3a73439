#pragma once

#include "core/record/SubcompartmentRecord.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// What a run that changes records collects: the changed subcompartments, their area and
// one line per touched subcompartment, and the report it ends with when something changed.
struct ChangeReport {
    int changed = 0;
    int64_t areaTenths = 0;
    QStringList lines;

    // A changed record: counted, its area summed, its line kept.
    void addChange(const TPodotdelRec &record, const QString &line);

    // The message-window report: the header, the lines "* ..." naming the chosen values,
    // the summary line with count, area and elapsed time, 54 hyphens, then the lines.
    QStringList summary(const QString &header, const QStringList &valueLines, const QString &elapsed) const;
};

// "%d:%s - " of a record's line: the compartment number of the file and the
// subcompartment's name.
QString recordLinePrefix(uint16_t otdel, const TPodotdelRec &record);
