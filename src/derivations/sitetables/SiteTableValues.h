#pragma once

#include "core/record/SubcompartmentRecord.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// Site and stand values that follow from the site-type table (the admissible values of
// a site type's attributes) and the growth table (bonitet by species, origin, age and
// height).

// The kinds of data the automatic input fills, as the kind combo lists them (index 1..10).
struct AutoInputKind {
    const char *caption;   // as the combo shows it
    const char *attribute; // the site-type table's attribute
    const char *group;     // the nomenclature group of the value
    uint8_t TPodotdelRec::*field;
};
inline constexpr int kAutoInputKindCount = 10;
// Kind 1..kAutoInputKindCount; nullptr for any other.
const AutoInputKind *autoInputKind(int kind);

// The value the automatic input writes into the kind's field, or nothing when the record
// keeps what it has: a record without a site type is left alone; onlyMissing fills an
// empty field with the table's first value; overwrite replaces a set one by it; an
// answer of 0 from the table never empties a field.
std::optional<quint8> autoInputValue(const TPodotdelRec &rec, const AutoInputKind &kind, bool onlyMissing,
                                     bool overwrite);

// The sub-belts a site type allows, read from its comma-separated text: how many items
// are whole numbers and the last of them.
struct SubBeltChoice {
    int count = 0;
    int value = 0;
};
SubBeltChoice subBeltChoice(const QString &allowed);

// A current-composition row looked up in the growth table, with the origin, age and
// height carried down from the rows above where its own are missing.
struct TableBonitet {
    int row = 0; // 1..11
    quint16 species = 0;
    quint8 participation = 0;
    quint8 origin = 0;
    quint16 age = 0;
    double height = 0; // metres
    quint8 bonitet = 0; // 0: the table gives none
};
// The rows of the record that the growth table knows and that have a species, a
// participation and a carried origin, age and height; with onlyMissing only rows
// without a bonitet.
QList<TableBonitet> tableBonitets(const TPodotdelRec &rec, bool onlyMissing);
