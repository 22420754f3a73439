#pragma once

#include <QColor>
#include <QString>

class QKeyEvent;
class QLineEdit;
class QWidget;

// A cell of the composition grids as the description form's edits are: named, with the
// Tag that selects its names help, a limit on what the user types (a value the program
// puts in is never cut), and out of the tab order, since the form moves the focus itself.
void prepareGridCell(QLineEdit *cell, const QString &name, int tag, int maxLength);
// The key would type a character past the cell's limit.
bool typingLimitReached(const QLineEdit *cell, const QKeyEvent *key);

// Background and, when given, text colour of a cell.
void setCellColors(QWidget *cell, const QColor &background, const QColor *text);
void setCellTextColor(QWidget *cell, const QColor &text);
