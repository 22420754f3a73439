#pragma once

#include <QString>

class DbfTable;

// Writes every live row of the table as a ";"-separated line (CR LF ends), optionally
// after a line of "F_" field names and an extra line, replacing the file; then tells
// the user how many rows went where. A value holding ";", a double quote or a line
// break is quoted so that SplitCsvLine reads it back unchanged. A file that cannot
// be written is reported and answers false.
bool ExportTableToCsv(const DbfTable &table, const QString &fileName, const QString &extraLine,
                      bool withHeader);
