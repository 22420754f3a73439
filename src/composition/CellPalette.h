#pragma once

#include <QColor>
#include <QWidget>

// Background and, when given, text colour of a cell.
void setCellColors(QWidget *cell, const QColor &background, const QColor *text);
void setCellTextColor(QWidget *cell, const QColor &text);
