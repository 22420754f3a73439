#pragma once

#include <QList>
#include <QString>

class QAbstractItemModel;
class QPagedPaintDevice;
class QWidget;

// A grid printed as the old grid pack printed it: a bold page header with a text on
// the left and one on the right, the column titles, the rows in ruled cells, and at
// the foot "page / pages" in the centre and the date and time on the right.
struct GridPrintLayout {
    QString headerLeft;
    QString headerRight;
    QList<int> columnWidths; // proportions; equal columns when empty
    // The model's last row is the grid's totals row, printed bold as the grid shows it.
    bool totalsRow = false;
};

// Paints every row onto the device's pages and answers the number of pages.
int printGrid(QPagedPaintDevice &device, const QAbstractItemModel &model, const GridPrintLayout &layout);
// The print preview of the grid, modal over the parent.
void previewGrid(QWidget *parent, const QAbstractItemModel &model, const GridPrintLayout &layout);
