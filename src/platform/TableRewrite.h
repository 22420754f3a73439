#pragma once

#include "platform/DbfTable.h"

#include <QString>

#include <functional>

// Writes a new table with the fields of the open table's file beside it, lets fill
// append the rows, and puts it in place of the file through the checked replacement:
// the table and every other object open on the file are on the new table afterwards.
// Any failure leaves the old file as it was and answers false with the message.
// check, when given, is asked once the new table is on the disk, right before it takes
// the old one's place (see FileReplacement): an answer leaves the old file as it is.
bool rewriteTable(const DbfTable &table, const std::function<bool(DbfTable &fresh)> &fill, QString *error,
                  const ReplaceCheck &check = {});
// Rewrites a table from its own rows, as a run that keeps some of them does. plan is
// given the rows as the file holds them and decides what fill then writes; it answers
// false when what it planned from has moved meanwhile, and is asked again. When another
// program writes the file between the reading and the replacement (up to the moment of
// the rename, the new table already on the disk), both run again on the table as it is
// then, so that the run replaces only what it read; after five such tries the old file
// stays and the answer is false with the message.
bool rewriteTableFromRows(const DbfTable &table, const std::function<bool(const QList<DbfRow> &rows)> &plan,
                          const std::function<bool(DbfTable &fresh)> &fill, QString *error);
// The live rows of the table as the file holds them now, for a command that asks the
// user before it replaces them (see appendRowsWhole).
QList<QByteArray> liveRowBytes(const DbfTable &table);
// Adds rows (made by the table's newRow()) to a table by writing it anew whole, so that
// a failure part-way leaves the old file as it was and answers false with the message:
// never some rows gone and some new ones in. Without replacing, the new rows follow the
// rows the file holds at the write, another program's among them. With it they take the
// place of exactly those rows (liveRowBytes() when the user agreed); when the file holds
// other rows by then, it is left to the program that wrote them, with the message.
bool appendRowsWhole(const DbfTable &table, const QList<DbfRow> &added, const QList<QByteArray> *replacing,
                     QString *error);
// Removes the rows that drop picks by writing the table anew whole with the others, as
// the file holds them at the write: all of them go, or none. Answers how many went (0:
// none, and nothing is written), or -1 with the message, the old file then as it was.
int removeRowsWhole(const DbfTable &table, const std::function<bool(const DbfRow &row)> &drop, QString *error);
// The same for a table at target (there or not yet) built anew with the fields.
bool buildTable(const QString &target, const DbfFieldList &fields, const std::function<bool(DbfTable &fresh)> &fill,
                QString *error, const ReplaceCheck &check = {});

// A row of the old table as a row of the new one: byte for byte where the two have the
// same fields, so that no text is changed on the way, else field by field.
DbfRow carriedRow(const DbfTable &fresh, const DbfTable &old, const DbfRow &row);
