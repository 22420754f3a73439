#pragma once

#include <QString>

class QAbstractItemModel;
class QTableView;

// Copies what the grid shows: its visible columns in their on-screen order, and the
// rows of the grid's model or of rows, a model of the same columns (the grid's rows
// with its totals).
void CopyGridToClipboard(const QTableView &grid, bool withTitles, const QString &firstLine,
                         const QAbstractItemModel *rows = nullptr);
