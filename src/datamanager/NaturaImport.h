#pragma once

#include "platform/DbfTable.h"

#include <QString>

// The Natura 2000 zones of subcompartments loaded from a CSV file into the project's
// staging table "natura.dbf", written from there into the records (NATURA1, NATURA2,
// optionally the leading purpose "защитена зона"), and the list of zones the project uses.

// "natura.dbf": PODOTD ("12:а"), ZONE1, NAME1, ZONE2, NAME2, MARKER.
const DbfFieldList &naturaStagingFields();

struct NaturaLoadResult {
    bool loaded = false;
    QString message; // why nothing was loaded, for an error box
    bool stopped = false; // the user stopped the load: the table is as it was
    int rows = 0;
    QString status;  // the status bar's text
};

// Re-creates "natura.dbf" in table and loads the file; invalid subcompartments and
// unknown zones go to the message window with their line numbers and good lines stay.
NaturaLoadResult LoadNatura(DbfTable &table, const QString &projectDir, const QString &path);

struct NaturaInResult {
    bool ran = false;
    QString status; // the status bar's text
};

// Matches every record to its row of the staging table by compartment number and
// subcompartment name, as values. With write the zones (and with addLeadingPurpose the
// purpose) go into the records and the matched rows get MARKER 1; without it nothing
// is written anywhere, the report is the same. A zone text that names no zone is
// reported and leaves its record field as it was.
NaturaInResult NaturaIn(DbfTable &table, const QString &projectDir, bool write, bool addLeadingPurpose);

// The zones of the records, each once in the order first met, with the area they cover,
// into the message window.
bool NaturaList(const QString &projectDir);

// The purpose code of "защитена зона" for the record's zones: 129 for two zones, else
// the one zone's own code from the zones table; 0 when none can be told.
int naturaPurposeCode(quint16 natura1, quint16 natura2);
