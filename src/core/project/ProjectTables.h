#pragma once

#include "platform/DbfTable.h"

#include <QString>

// What the small dBASE tables of a project folder have in common: a fixed schema,
// created when the file is missing, and an error box captioned with the table's name.
struct ProjectTableSchema {
    QString fileName;  // "imoti.dbf"
    DbfFieldList fields;
    QString caption;   // "Таблица ИМОТИ"
};

// folder + the file name as it exists on disk (any letter case), or in lower case.
QString projectFilePath(const QString &folder, const QString &fileName);

// Opens the table read-write, creating it first when its file is missing. Any failure
// shows "Неможе да бъде отворен файл <name>" and answers false.
bool openProjectTable(DbfTable &table, const QString &folder, const ProjectTableSchema &schema);

// Writes a new empty table in place of the file and opens it. When the file was
// written but cannot be opened, the creation error box is shown here; a failure to
// write it is left to the caller's own message.
bool createProjectTable(DbfTable &table, const QString &folder, const ProjectTableSchema &schema);

// The live records of one subcompartment in a table of OTD and POD, in file order: OTD
// and POD compared as values, POD as the stored name text (trailing blanks are not
// significant, as in the file).
QList<int> podotdelRecords(const DbfTable &table, quint16 otd, const QString &name);
// Their rows, as the file holds them, each read back naming the subcompartment (see
// DbfTable::rowsWhere); records, when given, takes their numbers.
QList<DbfRow> podotdelRows(const DbfTable &table, quint16 otd, const QString &name, QList<int> *records = nullptr);

// Copies the program folder's "sort.dbf" over the project's. A missing template or a
// copy that fails is reported in a box captioned "Сортименти" and answers false.
bool CopySortTable(const QString &folder);
