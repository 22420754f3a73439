/*
 * Reads composition-cell texts as non-negative whole or scaled numbers, with kEmpty for anything
 * else, and writes such numbers back as text with the system decimal separator. decimalParts
 * splits a text into its digits and decimal count, cellScaledWide rescales them, and the int
 * readers cap the result.
 */
#include "composition/CellText.h"

#include "composition/ExactRounding.h"
#include "composition/Stand.h"
#include "core/util/CsvText.h"

namespace {

// The digits of a decimal text as a whole number and the count of its decimals.
bool decimalParts(const QString &text, qint64 &digits, int &decimals)
{
    const QString t = text.trimmed();
    digits = 0;
    decimals = -1;
    bool any = false;
    for (QChar c : t) {
        if (c == u'.' || c == u',') {
            // A second separator makes the text no number, as does a sign or any other non-digit.
            if (decimals >= 0)
                return false;
            decimals = 0;
            continue;
        }
        // The cap stops the digits before one more digit could overflow a qint64.
        if (!c.isDigit() || digits > 100000000000LL)
            return false;
        digits = digits * 10 + c.digitValue();
        any = true;
        if (decimals >= 0)
            ++decimals;
    }
    // "12,5" gives 125 with 1 decimal and "5." gives 5 with 0; "." alone has no digit and fails.
    decimals = std::max(decimals, 0);
    return any;
}

qint64 power10(int n)
{
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

} // namespace

qint64 cellScaledWide(const QString &text, int wanted, bool truncate)
{
    qint64 digits = 0;
    int decimals = 0;
    if (!decimalParts(text, digits, decimals) || decimals > 12)
        return kEmpty;
    // "0.25" in tenths is 25 with 2 decimals, which rounds by 10 to 2 and also truncates to 2; "3"
    // in hundredths is 300.
    return decimals <= wanted ? digits * power10(wanted - decimals)
                              : (truncate ? digits / power10(decimals - wanted)
                                          : roundHalfEven(digits, power10(decimals - wanted)));
}

namespace {

int scaled(const QString &text, int wanted, bool truncate)
{
    // kEmpty stays -1 under the cap.
    return int(std::min<qint64>(cellScaledWide(text, wanted, truncate), 0x7fffffff));
}

} // namespace

int cellWhole(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return kEmpty;
    bool ok = false;
    const qint64 value = t.toLongLong(&ok);
    // A signed text parses, but any value below 0 reads as no number.
    return ok && value >= 0 ? int(std::min<qint64>(value, 0x7fffffff)) : kEmpty;
}

int cellScaled(const QString &text, int decimals)
{
    return scaled(text, decimals, false);
}

int cellScaledTruncated(const QString &text, int decimals)
{
    return scaled(text, decimals, true);
}

QString wholeText(int value)
{
    return value < 0 ? QString() : QString::number(value);
}

QString scaledText(int value, int decimals)
{
    if (value < 0)
        return {};
    const qint64 p = power10(decimals);
    QString text = QString::number(value / p);
    if (decimals > 0)
        text += systemDecimalSeparator()
                + QStringLiteral("%1").arg(value % p, decimals, 10, QLatin1Char('0'));
    return text;
}

QString storedTenthsText(qint64 tenths)
{
    if (tenths == 0)
        return {};
    // A stored area may be below 0; its sign stands before the whole number, so that
    // -0.5 does not lose it and -1.5 is not written -1.-5.
    const quint64 size = tenths < 0 ? quint64(0) - quint64(tenths) : quint64(tenths);
    return (tenths < 0 ? QStringLiteral("-") : QString()) + QString::number(size / 10) + systemDecimalSeparator()
           + QString::number(size % 10);
}

QString heightText(int tenths)
{
    if (tenths <= 0)
        return {};
    // 150 gives "15", and 155 gives "15.5" with the system separator.
    return tenths % 10 == 0 ? QString::number(tenths / 10) : scaledText(tenths, 1);
}

QString totalText(int value)
{
    return value > 0 ? QString::number(value) : QString();
}
