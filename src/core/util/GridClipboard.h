#pragma once

#include <QList>
#include <QString>

class QAbstractItemModel;

// The grid as clipboard text: the first line (when given), the column titles (when
// asked) and one line per row, cells separated by TAB; every line ends as text on this
// system does, with a line feed (a carriage return alone pastes as one line). Columns
// lists the grid's columns in their order; empty means every column of the model.
QString gridClipboardText(const QAbstractItemModel &model, bool withTitles, const QString &firstLine,
                          const QList<int> &columns = {});
void CopyGridToClipboard(const QAbstractItemModel &model, bool withTitles, const QString &firstLine,
                         const QList<int> &columns = {});
