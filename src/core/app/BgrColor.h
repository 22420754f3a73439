#pragma once

#include <QColor>

// Colours are kept as the old program kept them, in memory and in "settings.ini":
// the value 0x00BBGGRR. QColor is made only where something is painted.
using BgrColor = int;

QColor colorFromBgr(BgrColor value);
BgrColor bgrFromColor(const QColor &color);
