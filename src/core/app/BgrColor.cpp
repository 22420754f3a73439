/*
 * Converts between 0x00BBGGRR integers and QColor: red sits in the low byte, green in the second,
 * blue in the third.
 */
#include "core/app/BgrColor.h"

QColor colorFromBgr(BgrColor value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

BgrColor bgrFromColor(const QColor &color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}
