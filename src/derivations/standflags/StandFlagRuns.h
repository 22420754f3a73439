#pragma once

#include "core/record/SubcompartmentRecord.h"

#include <QString>

// Removing density entries of rows without participation from every record.
struct RemovePylnotaRun {
    bool visit(uint16_t otdel, TPodotdelRec &record);
    static QString progressMessage();
};

// Removing the manual-modification and redistribution use modes from records without use.
struct RemoveManualPolzvRun {
    int count = 0;
    bool visit(uint16_t otdel, TPodotdelRec &record);
    static QString progressMessage();
    static QString caption(const QString &projectTitle, const QString &projectYear);
    QString resultText() const;
};
