/*
 * Reads a row's damage text and derives from it the damage degrees, the cause's code and a
 * record's storey-1 damage share. A text holds either three number characters, one degree per
 * place, or a leading kind letter with one degree. ZS values reach these readers as text through
 * ZSValueToText, and a per-character IsNumberText test decides which reading applies.
 */
#include "core/record/DamageTexts.h"

#include "core/nomenclature/MainNomenclature.h"
#include "core/record/LetterCodes.h"
#include "core/record/Storeys.h"

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

int countNumberCharacters(const QString &text)
{
    int count = 0;
    for (QChar c : text) {
        // Each character is tested alone, so digits count and so does a lone '.', which
        // IsNumberText accepts.
        if (IsNumberText(QString(c)))
            ++count;
    }
    return count;
}

constexpr uint8_t kNoCauseSpace = 32;

uint8_t damageTypeCode(const QString &text)
{
    // The first non-digit is the cause; a text with none, or a letter FindDamageCode does not
    // know, answers 32.
    if (countNumberCharacters(text) == 3) {
        for (QChar c : text) {
            if (!isDigit(c))
                return FindDamageCode(QString(c)).value_or(kNoCauseSpace);
        }
        return kNoCauseSpace;
    }
    if (text.size() == 2)
        return kNoCauseSpace;
    // Otherwise the last non-digit is the cause; the first character is never taken, and a text of
    // digits after it gives 0.
    for (qsizetype k = text.size() - 1; k >= 1; --k) {
        if (!isDigit(text[k]))
            return GetDamageCode(QString(text[k]));
    }
    return 0;
}

} // namespace

bool IsNumberText(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Leading spaces are skipped but trailing ones are not: " -3.5e2" is a number, "7 " and "1e"
    // are not.
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    bool digits = false;
    bool point = false;
    while (i < n && isDigit(text[i])) {
        ++i;
        digits = true;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        point = true;
        while (i < n && isDigit(text[i])) {
            ++i;
            digits = true;
        }
    }
    if (!digits && !point)
        return false;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            ++i;
        bool exponentDigits = false;
        while (i < n && isDigit(text[i])) {
            ++i;
            exponentDigits = true;
        }
        if (!exponentDigits)
            return false;
    }
    return i == n;
}

DamageDegrees ParseDamageText(const QString &text)
{
    DamageDegrees degrees{};
    if (countNumberCharacters(text) == 3) {
        // Digits stand by place: "203" gives degrees 2, 0 and 3, and a non-digit among the first
        // three leaves its slot 0.
        for (int k = 0; k < 3 && k < text.size(); ++k) {
            if (isDigit(text[k]))
                degrees[k] = uint8_t(text[k].unicode() - '0');
        }
        return degrees;
    }
    int degree = 0;
    int kind = 0;
    for (qsizetype k = 0; k < text.size(); ++k) {
        const QChar c = text[k];
        if (isDigit(c)) {
            if (c == QLatin1Char('1'))
                degree = k + 1 < text.size() && text[k + 1] == QLatin1Char('0') ? 10 : 1;
            else if (c != QLatin1Char('0'))
                degree = c.unicode() - '0';
        } else if (k == 0) {
            if (c == QChar(u'л'))
                kind = 1;
            else if (c == QChar(u'с'))
                kind = 2;
            else if (c == QChar(u'з') || c == QChar(u'н'))
                kind = 3;
        }
    }
    if (kind > 0)
        degrees[kind - 1] = uint8_t(degree);
    return degrees;
}

int CalcDamageShare(const TPodotdelRec &record)
{
    const StoreyNumbers storeys = GetStoreyNumbers(record);
    int64_t carried = 0;
    // Sum of participation x degree: the share in tenths, exact without a division.
    int total = 0;
    int sum = 0;
    for (int r = 0; r < kCompositionRows; ++r) {
        if (storeys[r] != 1 || record.DRV[r] == 0 || record.UCH[r] == 0)
            continue;
        const int64_t damage = record.ZS[r];
        // A row without damage of its own takes the last one above it, until a "/" ends the
        // carrying; skipped rows leave the carried value as it was.
        if (damage > 0)
            carried = damage;
        if (carried > 0) {
            const QString text = ZSValueToText(carried);
            if (text != QLatin1String("/"))
                total += record.UCH[r] * ParseDamageText(text)[2];
            else
                carried = 0;
        }
        sum += record.UCH[r];
        if (sum == 10)
            break;
    }
    return total;
}

bool DamageCodeMatches(QChar cause, int64_t value)
{
    const QString text = ZSValueToText(value);
    // The cause stands third in a three-character text, fourth in four, fourth or fifth in five;
    // other lengths never match.
    switch (text.size()) {
    case 3: return text[2] == cause;
    case 4: return text[3] == cause;
    case 5: return text[3] == cause || text[4] == cause;
    default: return false;
    }
}

uint8_t GetDamageTypeCodeFromText(const QString &text)
{
    // A "/" has no character past the first, so damageTypeCode would answer 0; it is looked up
    // whole instead.
    if (text == QLatin1String("/"))
        return GetDamageCode(text);
    return damageTypeCode(text);
}

uint8_t GetDamageTypeCode(int64_t value)
{
    return damageTypeCode(ZSValueToText(value));
}
