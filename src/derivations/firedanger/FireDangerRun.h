#pragma once

#include "derivations/firedanger/FireDangerClass.h"

#include "core/record/SubcompartmentRecord.h"

#include <QMap>
#include <QString>
#include <QStringList>

// The fire-danger run over a project: the class of every subcompartment, then the mean
// class of every compartment written into each of its records, and the report of the
// areas per class.

struct FireDangerOptions {
    int method = 0; // 1 the regulation with classes 1..3, 2 the one with 1..5
    bool roadsClass3 = false;
    bool forestOnly = false;
    bool meanOnly = false; // keep POJAR, derive only the mean classes from it
};

class FireDangerRun {
public:
    // The areas the report and the mean classes are made of.
    struct Totals {
        FireClassAreas classAreas{};
        FireClassAreas meanAreas{};
        // Classes a nomenclature gives outside 1..5: counted apart, never in the tables.
        QMap<int, quint64> otherClassAreas;
        // The class areas of every compartment, keyed by the record's own compartment number.
        QMap<quint16, FireClassAreas> byOtd;
        void add(const Totals &file);
    };

    explicit FireDangerRun(const FireDangerOptions &options) : options_(options) {}

    // First pass: the class of the record (unless meanOnly), tallied in `into`. True when
    // the record changed.
    bool classify(quint16 otd, TPodotdelRec &rec, Totals &into);
    bool classify(quint16 otd, TPodotdelRec &rec) { return classify(otd, rec, totals_); }
    // Between the passes: the mean class of every compartment.
    void computeMeans();
    // Second pass: the compartment's mean class into the record.
    bool applyMean(quint16 otd, TPodotdelRec &rec, Totals &into);
    bool applyMean(quint16 otd, TPodotdelRec &rec) { return applyMean(otd, rec, totals_); }
    // What the report shows; a run over the project adds each file's part once it is written.
    Totals &totals() { return totals_; }

    // The lines of the tab's report memo.
    QStringList report(const QString &projectTitle, const QString &projectYear) const;
    // The lines for the message window, in the order the passes met them.
    const QStringList &log() const { return log_; }

    quint8 meanClass(quint16 otd) const { return means_.value(otd); }
    const FireClassAreas &classAreas() const { return totals_.classAreas; }
    const FireClassAreas &meanAreas() const { return totals_.meanAreas; }

private:
    FireDangerOptions options_;
    Totals totals_;
    QMap<quint16, quint8> means_;
    QStringList log_;
};

// The run over the project: the classes (unless meanOnly), then the mean classes; with
// write false nothing is written. memo gets the report lines of the tab; the records
// that could not be classified go to the message window.
void KlasPojarIn(const QString &folder, bool write, const FireDangerOptions &options, QStringList &memo);

// Sets the mean class of every record of one compartment by hand (0 outside the forest
// territory when forestOnly). Answers false with the system's message when the project
// folder or the compartment's file is missing or the file cannot be rewritten.
bool UpdateSredenKlasPojar(const QString &folder, quint16 otd, quint8 klas, bool forestOnly, QString &error,
                           QString &caption);
