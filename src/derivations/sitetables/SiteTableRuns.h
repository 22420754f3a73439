#pragma once

#include "derivations/sitetables/SiteTableValues.h"

#include "core/record/SubcompartmentRecord.h"

#include <QString>
#include <QStringList>

// The runs that fill site and stand values from the site-type and growth tables. Over an
// empty or missing table they run all the same, find nothing (every look-up answers "not
// found") and end with counts of 0; the message window names the table.

// The message window's line for a site-type table without rows; empty when it has rows.
QString siteTypeTableMissingLine();
// The same for the growth table.
QString growthTableMissingLine();

struct AutoInputOptions {
    int kind = 0; // 1..kAutoInputKindCount
    bool onlyWhenMissing = true;
    bool overwrite = false;
    bool markedOnly = false;
};

class AutoInputRun {
public:
    explicit AutoInputRun(const AutoInputOptions &options);

    bool apply(TPodotdelRec &rec);
    // The log text of a changed record: its new value.
    QString changeText(const TPodotdelRec &rec) const;
    // The kind's caption in capitals, as the messages name it.
    QString kindCaption() const;

private:
    AutoInputOptions options_;
    const AutoInputKind *kind_;
};

struct SubBeltOptions {
    bool onlyMissing = true;
    bool markedOnly = false;
};

class SubBeltRun {
public:
    // The memo's lines and counts.
    struct Totals {
        int determined = 0;
        int skipped = 0;
        QStringList memo;
        void add(const Totals &file);
    };

    explicit SubBeltRun(const SubBeltOptions &options) : options_(options) {}

    // What it determines goes into `into`; the one-argument form into the run's own totals.
    bool apply(quint16 otd, TPodotdelRec &rec, Totals &into);
    bool apply(quint16 otd, TPodotdelRec &rec) { return apply(otd, rec, totals_); }
    // A run over the project adds each file's part once it is written.
    Totals &totals() { return totals_; }

    int determined() const { return totals_.determined; }
    int skipped() const { return totals_.skipped; }
    // Lines of the tab's memo and of the message window.
    const QStringList &memo() const { return totals_.memo; }
    const QStringList &log() const { return log_; }

private:
    SubBeltOptions options_;
    Totals totals_;
    QStringList log_;
};

struct BonitetOptions {
    bool onlyMissing = true;
    bool markedOnly = false;
    bool recalculateManual = false;
};

class BonitetRun {
public:
    // The memo's count and lines.
    struct Totals {
        int count = 0;
        QStringList lines;
        void add(const Totals &file);
    };

    explicit BonitetRun(const BonitetOptions &options) : options_(options) {}

    // What it enters goes into `into`; the one-argument form into the run's own totals.
    bool apply(quint16 otd, TPodotdelRec &rec, Totals &into);
    bool apply(quint16 otd, TPodotdelRec &rec) { return apply(otd, rec, totals_); }
    // A run over the project adds each file's part once it is written.
    Totals &totals() { return totals_; }

    int count() const { return totals_.count; }
    const QStringList &lines() const { return totals_.lines; }

private:
    BonitetOptions options_;
    Totals totals_;
};

// The runs over the project (the write flag false visits every record and writes
// nothing). Each refuses over an empty table with an error box; the automatic input ends
// with the summary report, the other two fill the lines of their tab's memo.
void DataAutoInput(const QString &folder, const AutoInputOptions &options);
void PodpoiasIn(const QString &folder, bool write, const SubBeltOptions &options, QStringList &memo);
void BonitetIn(const QString &folder, bool write, const BonitetOptions &options, QStringList &memo);
