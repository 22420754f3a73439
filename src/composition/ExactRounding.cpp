/*
 * Rounds exact fractions of whole numbers to whole numbers or to multiples of a step, and clamps
 * results into a 16-bit stored field.
 */
#include "composition/ExactRounding.h"

#include <algorithm>

qint64 roundHalfEven(qint64 num, qint64 den)
{
    if (num < 0)
        return -roundHalfEven(-num, den);
    const qint64 q = num / den;
    const qint64 twice = 2 * (num % den);
    // 7/2 rounds to 4, 5/2 to 2.
    if (twice > den || (twice == den && (q & 1)))
        return q + 1;
    return q;
}

qint64 roundHalfUp(qint64 num, qint64 den)
{
    if (num < 0)
        return -roundHalfUp(-num, den);
    const qint64 q = num / den;
    return 2 * (num % den) >= den ? q + 1 : q;
}

qint64 roundToStep(qint64 step, qint64 num, qint64 den)
{
    if (step < 1)
        step = 1;
    // With step 5: 12 gives 10, 13 gives 15.
    return roundHalfUp(num, den * step) * step;
}

quint16 heldInWord(qint64 value)
{
    return quint16(std::clamp<qint64>(value, 0, 65535));
}
