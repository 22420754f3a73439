#pragma once

#include <QString>

class QTableView;

// Copies what the grid shows: its visible columns in their on-screen order.
void CopyGridToClipboard(const QTableView &grid, bool withTitles, const QString &firstLine);
