#pragma once

#include <QtGlobal>

// Stock, use and area values are rounded from products of whole numbers (tenths of a
// hectare, m3 per hectare, percentages). They are rounded here as exact fractions
// num / den, so that a product that lands on a half goes the way the rule says and
// never the way a binary double happens to fall (0.7 ha x 350 m3/ha is 245, not
// 244.99...). den must be above 0.

// The nearest whole number, halves to the even neighbour.
qint64 roundHalfEven(qint64 num, qint64 den);
// The nearest whole number, halves away from zero.
qint64 roundHalfUp(qint64 num, qint64 den);
// The multiple of step nearest num / den, exactly half a step going up; a negative
// value gives the same as its mirror, negated.
qint64 roundToStep(qint64 step, qint64 num, qint64 den = 1);

// A stored row value is 16 bits: a larger result is held at the top.
quint16 heldInWord(qint64 value);
