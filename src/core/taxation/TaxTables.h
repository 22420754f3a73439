#pragma once

#include "core/taxation/TaxTable.h"
#include "core/taxation/TaxTableLayout.h"

#include <QList>

// The taxation query tables of the stock, bonitet and site look-ups. They stay empty,
// and their look-ups answer "not found", until loadTaxationTables finds their files.
extern TaxTable VolumeTable;
extern TaxTable BranchHeightTable;
extern TaxTable BranchAgeTable;
extern TaxTable GrowthTable;
extern TaxTable HabitatTypeTable;
extern TaxTable MechanizationTable;
extern TaxTable GoRegionTable;

struct TaxTableFile {
    TaxTable *table;
    const TaxTableLayout *layout;
};

// Every table with the layout of its file, in loading order.
QList<TaxTableFile> taxationTableFiles();

// What a calculation says when the table it needs holds no row (its file was missing
// from the program folder): "Липсва таблица на растежа (growth.csv) в папката на
// програмата!".
QString missingTableText(const TaxTable &table);

// Reads one table from a CSV file. Each damaged line is written to the message window
// with the file and line and left out; the sound lines are kept in file order. Answers
// false when anything was reported.
bool loadTaxTable(TaxTable &table, const QString &path, const TaxTableLayout &layout);

// Loads every table whose file lies in the program folder; a missing file leaves its
// table empty. Shows the message window when a file was damaged.
void loadTaxationTables(const QString &programDir);
