#pragma once

#include "core/record/SubcompartmentRecord.h"

#include <QChar>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

// The short descriptions: one compact block per subcompartment, collected from the
// compartment data files in memory and printed two to a row on landscape pages.

// One block: the compartment it was read from and its texts by field name.
struct ShortTaxRow {
    int otd = 0;
    QHash<QString, QString> fields;

    QString field(const QString &name) const { return fields.value(name); }
};

// The fields of a block in order with their widths in characters; a longer text is cut.
const QList<QPair<QString, int>> &ShortTaxFields();

// The block of one record read from compartment otd. Fractions use the separator given.
ShortTaxRow BuildShortTaxRow(const TPodotdelRec &rec, int otd, QChar decimalSeparator);
ShortTaxRow BuildShortTaxRow(const TPodotdelRec &rec, int otd);

// The blocks of compartments first..last of the project in dir, compartment by
// compartment in file order, with the progress window. False, with the file named and
// why, when a data file cannot be read: a print then sends nothing rather than a part of
// the range.
bool FillShortTaxRows(const QString &dir, int first, int last, QList<ShortTaxRow> &rows, QString *error = nullptr);

// The compartments the blocks come from, ascending, each once.
QList<int> ShortTaxCompartments(const QList<ShortTaxRow> &rows);

// Print job names: one compartment, or a whole run from one compartment to another.
QString ShortTaxJobName(int otd);
QString ShortTaxJobName(int from, int to);
