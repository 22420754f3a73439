#pragma once

#include <QString>

// Numbers as the composition cells hold them: whole numbers, and decimals with "." or
// "," as the separator. Decimals are read exactly: "0.25" in tenths is 2.5, rounded to
// the even 2. A cell that holds no number reads as kEmpty (-1).

int cellWhole(const QString &text);
// The text times 10^decimals, rounded to the nearest whole number, halves to even.
int cellScaled(const QString &text, int decimals);
// The text times 10^decimals with the fraction dropped.
int cellScaledTruncated(const QString &text, int decimals);
// The same, rounded or truncated, without the cap at the largest int: a value too large
// for its field can be told from one that fits. kEmpty for no number.
qint64 cellScaledWide(const QString &text, int decimals, bool truncate);
// The subcompartment area in tenths as the record keeps it, further decimals dropped:
// what is split and multiplied is what is stored.
inline int storedAreaTenths(const QString &text)
{
    return cellScaledTruncated(text, 1);
}

QString wholeText(int value); // empty for kEmpty
// value / 10^decimals with that many decimals and the system decimal separator; empty
// for kEmpty.
QString scaledText(int value, int decimals);
// A stored tenths field (an area) as the form shows it: one decimal, below 0 with its
// sign; empty for 0 only.
QString storedTenthsText(qint64 tenths);
// A height in tenths: one decimal when it has a fraction, none otherwise; empty for 0.
QString heightText(int tenths);
// A total: empty for 0.
QString totalText(int value);
