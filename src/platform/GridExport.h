#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>

class QAbstractItemModel;

// A grid saved for a spreadsheet or a word processor, as the old program's grids
// saved themselves: the column titles, then one line per row of what the grid shows.
// Columns lists the grid's columns in their order; empty means every column of the
// model. The file is replaced through a temporary file; a failure answers false with
// a message that names the file.

// A cell the grid shows as a number answers the number for GridNumberRole (a double
// or an integer) and the format it is shown in for GridNumberFormatRole ("0.0",
// "#,##0.0"; none shows it as it is). A display value of a number type counts as that
// number; every other cell is a text, whatever it looks like: a name "1" or a code
// "00123" stays a text.
constexpr int GridNumberRole = Qt::UserRole + 0x470;
constexpr int GridNumberFormatRole = Qt::UserRole + 0x471;

// An Excel 97-2003 workbook (".xls") of one sheet: the titles in bold, then the rows.
// A grid longer than a sheet holds (65,535 rows below the titles) is refused with a
// message that says so, and nothing is written. The model's last totalsRows rows are
// the grid's totals: the message counts the list's rows without them.
bool exportModelAsXls(const QAbstractItemModel &model, const QString &path, QString *error = nullptr,
                      const QList<int> &columns = {}, int totalsRows = 0);
// A table in an RTF document, which word processors open as ".doc".
bool exportModelAsRtf(const QAbstractItemModel &model, const QString &path, QString *error = nullptr,
                      const QList<int> &columns = {});
