#pragma once

#include <QList>
#include <QString>

class QTableView;

// The width a column of the view needs to show the text whole: the text at the view's
// font, the style's item margins and the grid line.
int columnWidthForText(const QTableView *view, const QString &text);
// Gives each column of the view its designed width or, where wider, the width of its
// header, its cells or the probe text given for it, and keeps the view at least wide
// enough to show every column beside its vertical scroll bar.
void widenColumnsToTexts(QTableView *view, const QList<int> &designWidths, const QList<QString> &probes = {});
