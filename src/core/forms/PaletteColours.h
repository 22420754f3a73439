#pragma once

#include <QColor>
#include <QPalette>

#include <QVarLengthArray>

#include <initializer_list>
#include <utility>

class QWidget;

// Gives the widget's palette these colours in every colour group. A palette that
// already holds them as the widget's own is left alone: setting it again still costs a
// resolve over the widget's children and a repaint, and the description form recolours
// hundreds of controls for every record it shows.
void setPaletteColours(QWidget *widget, std::initializer_list<std::pair<QPalette::ColorRole, QColor>> colours);

// The colours an owner last gave a widget through setPaletteColours, with the key of the
// palette that left: a set that repeats them is skipped without comparing the palette's
// colours (a record shown recolours every cell of the composition grids). Any other
// change of the widget's palette, a set elsewhere or a parent's, gives it another key,
// and the held colours are forgotten.
class HeldPaletteColours {
public:
    void set(QWidget *widget, std::initializer_list<std::pair<QPalette::ColorRole, QColor>> colours);

private:
    qint64 key_ = 0;
    QVarLengthArray<std::pair<QPalette::ColorRole, QColor>, 3> held_;
};
