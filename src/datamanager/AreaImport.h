#pragma once

#include "platform/DbfTable.h"

#include <QString>

// The areas of subcompartments loaded from a CAD system's area file (".are") or a CSV
// file into the project's staging table "plosti.dbf", and the deletion of every area
// from the records.

// "plosti.dbf": OTD, POD, AREA (ha), TRELIS, DITA, KEY ("12:а"), AREA10 (tenths).
const DbfFieldList &areaStagingFields();

struct AreaLoadResult {
    bool loaded = false;   // the whole file was read (a cancelled load keeps its rows)
    QString message;       // why nothing was loaded, for an error box
    bool stopped = false;  // the user stopped the load: the table is as it was
    int rows = 0;
    qint64 totalTenths = 0; // the stored areas' sum
    QString status;        // the status bar's text
};

// Re-creates "plosti.dbf" in table and loads the file. A line whose numbers cannot be
// read asks (OK/Cancel) whether to go on; negative and zero areas are reported in the
// message window with their line numbers.
AreaLoadResult LoadArea(DbfTable &table, const QString &projectDir, const QString &path, bool dosCyrillic);
AreaLoadResult LoadAreaCSV(DbfTable &table, const QString &projectDir, const QString &path);

struct AreaDeleteResult {
    bool ran = false;
    bool stopped = false; // on a file that could not be read or written, or by the user
    // Of the files written only.
    int records = 0;
    qint64 totalTenths = 0;
    QString closingText; // what was cleared, and the files left as they were
};

// Sets AREA and, in every composition row, the area, stock, use and species areas of
// every record to 0.
AreaDeleteResult AreaDel(const QString &projectDir);
