#pragma once

#include "derivations/foresttypes/ForestTypes.h"

#include "core/record/SubcompartmentRecord.h"

#include <QMap>
#include <QString>
#include <QStringList>

// The forest-type run over a project: the type of every forested subcompartment and
// the report of the area per type.

struct ForestTypeOptions {
    ForestTypeSettings settings;
    bool onlyWhenMissing = false;
    bool markedOnly = false;
};

class ForestTypeRun {
public:
    struct Tally {
        quint64 area = 0;
        int count = 0;
    };
    // The report's areas and counts per type and in all.
    struct Totals {
        QMap<int, Tally> byCode;
        Tally total;
        void add(const Totals &file);
    };

    explicit ForestTypeRun(const ForestTypeOptions &options) : options_(options) {}

    // True when the record changed; a type found is tallied in `into`.
    bool derive(quint16 otd, TPodotdelRec &rec, Totals &into);
    // The same, tallied in the run's own totals.
    bool derive(quint16 otd, TPodotdelRec &rec) { return derive(otd, rec, totals_); }
    // What the report shows; a run over the project adds each file's part once it is written.
    Totals &totals() { return totals_; }

    // The lines of the tab's report memo.
    QStringList report(const QString &projectTitle, const QString &projectYear) const;
    const QStringList &log() const { return log_; }

private:
    ForestTypeOptions options_;
    Totals totals_;
    QStringList log_;
};

// The run over the project; with write false nothing is written. memo gets the report
// lines of the tab; the records without a type go to the message window.
void VidoveGoriIn(const QString &folder, bool write, const ForestTypeOptions &options, QStringList &memo);
