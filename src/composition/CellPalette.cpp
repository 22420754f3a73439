/*
 * Each setter changes only the named colour roles in a copy of the cell's palette and sets that
 * copy back, so every other role stays.
 */
#include "composition/CellPalette.h"

void setCellColors(QWidget *cell, const QColor &background, const QColor *text)
{
    QPalette palette = cell->palette();
    palette.setColor(QPalette::Base, background);
    if (text)
        palette.setColor(QPalette::Text, *text);
    cell->setPalette(palette);
}

void setCellTextColor(QWidget *cell, const QColor &text)
{
    QPalette palette = cell->palette();
    palette.setColor(QPalette::Text, text);
    cell->setPalette(palette);
}
