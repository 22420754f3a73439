/*
 * Keeps one process-wide table of 40 character/code pairs, filled by InitLetterCodes, and packs a
 * damage text into a decimal number two digits per character and back. LetterToCode and
 * CodeToLetter search the table linearly, so both conversions give nothing until the table is
 * filled.
 */
#include "core/record/LetterCodes.h"

#include <array>

namespace {

struct LetterCodeTable {
    std::array<LetterCode, kLetterCodeCount> pairs{};
    bool filled = false;
};

LetterCodeTable &table()
{
    static LetterCodeTable t;
    return t;
}

// Nine codes of two digits each still fit in a signed 64-bit value; ten do not.
constexpr int kMaxDamageTextLength = 9;

} // namespace

void InitLetterCodes()
{
    LetterCodeTable &t = table();
    int i = 0;
    // Each call writes the next slot; a second InitLetterCodes starts again at slot 0 and rewrites
    // the same 40 pairs.
    const auto add = [&](QChar c, int code) { t.pairs[size_t(i++)] = {c, uint8_t(code)}; };
    add(QLatin1Char('/'), 11);
    const QString letters = QStringLiteral("абвгдежзийклмнопрстуфхцчш");
    for (int k = 0; k < letters.size(); ++k)
        add(letters[k], 12 + k);
    add(QChar(u'ъ'), 37);
    add(QChar(u'ю'), 38);
    add(QChar(u'я'), 39);
    add(QLatin1Char('?'), 40);
    for (int digit = 1; digit <= 9; ++digit)
        add(QLatin1Char(char('0' + digit)), 40 + digit);
    add(QLatin1Char('0'), 50);
    t.filled = true;
}

uint8_t LetterToCode(QChar character)
{
    const LetterCodeTable &t = table();
    if (!t.filled)
        return 0;
    for (const LetterCode &pair : t.pairs) {
        if (pair.character == character)
            return pair.code;
    }
    return 0;
}

QChar CodeToLetter(uint8_t code)
{
    const LetterCodeTable &t = table();
    if (!t.filled || code == 0)
        return QChar(0);
    for (const LetterCode &pair : t.pairs) {
        if (pair.code == code)
            return pair.character;
    }
    return QChar(0);
}

std::optional<int64_t> ZSTextToValue(const QString &text)
{
    if (text.isEmpty() || text.size() > kMaxDamageTextLength)
        return std::nullopt;
    int64_t value = 0;
    for (QChar c : text) {
        const uint8_t code = LetterToCode(c);
        if (code == 0)
            return std::nullopt;
        // Example: "а1" gives а = 12, then 12 * 100 + 41 = 1241.
        value = value * 100 + code;
    }
    return value;
}

QString ZSValueToText(int64_t value)
{
    QString text;
    if (value <= 0)
        return text;
    // Every code is 11..50, so a value from ZSTextToValue has an even digit count and the pairs
    // line up from the left: 1241 reads back as "12" and "41".
    const QString digits = QString::number(value);
    // A pair without a character still takes its place (as QChar(0)): the cause
    // positions that the matching reads count it.
    for (qsizetype i = 0; i < digits.size(); i += 2)
        text.append(CodeToLetter(uint8_t(digits.mid(i, 2).toInt())));
    return text;
}
