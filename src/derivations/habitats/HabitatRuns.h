#pragma once

#include "derivations/habitats/HabitatCsv.h"
#include "derivations/habitats/HabitatList.h"

#include "core/record/SubcompartmentRecord.h"

#include <QHash>
#include <QList>
#include <QStringList>

class HabitatNames;

// The habitat runs over a project: the derivation by the rules, the list of stored
// habitats and the import from a CSV file. Each works record by record; the caller
// walks the project and writes back the records that changed.

struct HabitatRunOptions {
    qint16 rdgid = 0;
    qint16 gsid = 0;
    bool naturaOnly = false;
    bool markedOnly = false;
    bool markPossible = false;
};

class HabitatRun {
public:
    // The list of the habitats found and the marked subcompartments with a possible one.
    struct Totals {
        QList<HabitatListRow> rows;
        QStringList possible;
        void add(const Totals &file);
    };

    // names may be null: the list then shows no full names.
    HabitatRun(const HabitatRunOptions &options, const HabitatNames *names) : options_(options), names_(names) {}

    // What it finds goes into `into`; the one-argument form into the run's own totals.
    bool apply(quint16 otd, TPodotdelRec &rec, Totals &into);
    bool apply(quint16 otd, TPodotdelRec &rec) { return apply(otd, rec, totals_); }
    // A run over the project adds each file's part once it is written.
    Totals &totals() { return totals_; }

    const QList<HabitatListRow> &rows() const { return totals_.rows; }
    // The message window's lines: the records without a forest group or kind, then the
    // marked subcompartments with a possible habitat under their heading.
    QStringList log() const;

private:
    HabitatRunOptions options_;
    const HabitatNames *names_;
    Totals totals_;
    QStringList missing_;
};

// A row of the list for a record with a stored habitat; nothing when it has none.
bool storedHabitatRow(quint16 otd, const TPodotdelRec &rec, const HabitatNames *names, HabitatListRow &row);

// Every record takes the code of the first line that names it with a known habitat
// code, and a record no line names has none. A line whose code no habitat has (told in
// the message window as the file is read) replaces nothing: its subcompartment keeps the
// code it had.
class HabitatImport {
public:
    // The records with a habitat after the import (kept codes among them), and the
    // codes the file gave, which the closing message counts.
    struct Totals {
        QList<HabitatListRow> rows;
        int imported = 0;
        void add(const Totals &file)
        {
            rows += file.rows;
            imported += file.imported;
        }
    };

    HabitatImport(QList<HabitatCsvEntry> entries, const HabitatNames *names);

    // The row of a record with a code goes into `into`; the one-argument form into the
    // import's own totals.
    bool apply(quint16 otd, TPodotdelRec &rec, Totals &into);
    bool apply(quint16 otd, TPodotdelRec &rec) { return apply(otd, rec, totals_); }
    // A run over the project adds each file's part once it is written.
    Totals &totals() { return totals_; }

    const QList<HabitatListRow> &rows() const { return totals_.rows; }
    int imported() const { return totals_.imported; }
    // The entries no record took, as "не открит в проекта" lines.
    QStringList unusedLines() const;

private:
    QList<HabitatCsvEntry> entries_;
    QHash<quint32, int> firstEntry_;      // compartment << 16 | subcompartment code → entry
    QMultiHash<quint32, int> badCodes_;   // the same key → entries without a known code
    const HabitatNames *names_;
    Totals totals_;
};

// The runs over the project. Each answers false when it did not run (another run, a
// missing folder, a refused or empty file) and fills rows with the list it made. The
// derivation and the import write back only with write set.
bool MestoobitaniaIn(const QString &folder, const HabitatRunOptions &options, bool write,
                     QList<HabitatListRow> &rows);
// The list of the stored habitats; writes nothing.
bool MestoobLoad(const QString &folder, QList<HabitatListRow> &rows);
// The habitats of a CSV file: the file is read whole first (a damaged line asks whether
// to go on), then every record of the project takes the code of its line or none
// (HabitatImport). A file that is no text, or that gives no known code for any
// subcompartment of the project, is refused and changes nothing.
bool MestoobitaniaInCSV(const QString &folder, const QString &fileName, bool write, QList<HabitatListRow> &rows);
