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
// The same for a table at target (there or not yet) built anew with the fields.
bool buildTable(const QString &target, const DbfFieldList &fields, const std::function<bool(DbfTable &fresh)> &fill,
                QString *error, const ReplaceCheck &check = {});

// A row of the old table as a row of the new one: byte for byte where the two have the
// same fields, so that no text is changed on the way, else field by field.
DbfRow carriedRow(const DbfTable &fresh, const DbfTable &old, const DbfRow &row);
