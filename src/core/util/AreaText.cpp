/*
 * Integer division keeps the tenths exact; negating in unsigned arithmetic keeps the lowest int64
 * from overflowing, and -5 gives "-0.5".
 */
#include "core/util/AreaText.h"

#include "core/util/CsvText.h"

QString formatTenths(int64_t tenths)
{
    const uint64_t magnitude = tenths < 0 ? uint64_t(0) - uint64_t(tenths) : uint64_t(tenths);
    return (tenths < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 10)
        + systemDecimalSeparator() + QString::number(magnitude % 10);
}
