#pragma once

#include <QList>
#include <QString>

class QAbstractItemModel;

// A grid saved for a spreadsheet or a word processor, as the old program's grids
// saved themselves: the column titles, then one line per row of what the grid shows.
// Columns lists the grid's columns in their order; empty means every column of the
// model. The file is replaced through a temporary file; a failure answers false with
// a message that names the file.

// An Excel worksheet of the old binary kind (".xls"), texts in Windows-1251;
// numbers stay numbers.
bool exportModelAsXls(const QAbstractItemModel &model, const QString &path, QString *error = nullptr,
                      const QList<int> &columns = {});
// A table in an RTF document, which word processors open as ".doc".
bool exportModelAsRtf(const QAbstractItemModel &model, const QString &path, QString *error = nullptr,
                      const QList<int> &columns = {});
