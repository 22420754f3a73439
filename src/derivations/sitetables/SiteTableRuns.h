#pragma once

#include "derivations/sitetables/SiteTableValues.h"
#include "core/batch/BatchRun.h"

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
    explicit SubBeltRun(const SubBeltOptions &options) : options_(options) {}

    bool apply(quint16 otd, TPodotdelRec &rec);

    int determined() const { return determined_; }
    int skipped() const { return skipped_; }
    // Lines of the tab's memo and of the message window.
    const QStringList &memo() const { return memo_; }
    const QStringList &log() const { return log_; }
    // The counts and the memo cover only the files the run writes.
    void tallyWithWrites(BatchRun &run)
    {
        run.tallyWithWrites(determined_);
        run.tallyWithWrites(skipped_);
        run.tallyWithWrites(memo_);
    }

private:
    SubBeltOptions options_;
    int determined_ = 0;
    int skipped_ = 0;
    QStringList memo_;
    QStringList log_;
};

struct BonitetOptions {
    bool onlyMissing = true;
    bool markedOnly = false;
    bool recalculateManual = false;
};

class BonitetRun {
public:
    explicit BonitetRun(const BonitetOptions &options) : options_(options) {}

    bool apply(quint16 otd, TPodotdelRec &rec);

    int count() const { return count_; }
    const QStringList &lines() const { return lines_; }
    // The count and the lines cover only the files the run writes.
    void tallyWithWrites(BatchRun &run)
    {
        run.tallyWithWrites(count_);
        run.tallyWithWrites(lines_);
    }

private:
    BonitetOptions options_;
    int count_ = 0;
    QStringList lines_;
};

// The runs over the project (the write flag false visits every record and writes
// nothing). Each refuses over an empty table with an error box; the automatic input ends
// with the summary report, the other two fill the lines of their tab's memo.
void DataAutoInput(const QString &folder, const AutoInputOptions &options);
void PodpoiasIn(const QString &folder, bool write, const SubBeltOptions &options, QStringList &memo);
void BonitetIn(const QString &folder, bool write, const BonitetOptions &options, QStringList &memo);
