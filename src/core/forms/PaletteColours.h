#pragma once

#include <QColor>
#include <QPalette>

#include <initializer_list>
#include <utility>

class QWidget;

// Gives the widget's palette these colours in every colour group. A palette that
// already holds them as the widget's own is left alone: setting it again still costs a
// resolve over the widget's children and a repaint, and the description form recolours
// hundreds of controls for every record it shows.
void setPaletteColours(QWidget *widget, std::initializer_list<std::pair<QPalette::ColorRole, QColor>> colours);
