#pragma once

#include "platform/DbfTable.h"

#include <QList>
#include <QString>
#include <QStringList>

// A dBASE table written out as readable text: UTF-8, ";"-separated, lines starting with
// "#" are comments, the first other line names the fields as NAME:TYPE:WIDTH[:DECIMALS]
// (types C, N, L, D), every further line is one row.
struct CsvTableSource {
    DbfFieldList fields;
    QList<QStringList> rows;
    QList<int> lineNumbers; // the source line of each row, for messages
};

// Reads and checks the source; on failure answers false with a message naming the
// file and line.
bool readCsvTableSource(const QString &path, CsvTableSource &table, QString &error);

// Writes the table through a temporary file and a rename.
bool writeDbfFromSource(const QString &sourcePath, const CsvTableSource &table,
                        const QString &dbfPath, QString &error);
