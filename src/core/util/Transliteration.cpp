/*
 * Maps each character of a text through one table. A character that is already a one-letter
 * replacement stays, a table source gives its replacement, and anything else becomes "_". So
 * "Пловдив 2" turns into "Plovdiv_2".
 */
#include "core/util/Transliteration.h"

namespace {

// Sources and replacements, searched in this order.
struct Transliteration {
    char16_t source;
    const char *replacement;
};

constexpr Transliteration kTransliterations[] = {
    {u'а', "a"}, {u'б', "b"}, {u'в', "v"}, {u'г', "g"}, {u'д', "d"}, {u'е', "e"},
    {u'ж', "j"}, {u'з', "z"}, {u'и', "i"}, {u'й', "i"}, {u'к', "k"}, {u'л', "l"},
    {u'м', "m"}, {u'н', "n"}, {u'о', "o"}, {u'п', "p"}, {u'р', "r"}, {u'с', "s"},
    {u'т', "t"}, {u'у', "u"}, {u'ф', "f"}, {u'х', "h"}, {u'ц', "tz"}, {u'ч', "ch"},
    {u'ш', "sh"}, {u'щ', "sht"}, {u'ъ', "y"}, {u'ы', "y"}, {u'ь', "y"}, {u'э', "e"},
    {u'ю', "yu"}, {u'я', "ya"},
    {u'А', "A"}, {u'Б', "B"}, {u'В', "V"}, {u'Г', "G"}, {u'Д', "D"}, {u'Е', "E"},
    {u'Ж', "J"}, {u'З', "Z"}, {u'И', "I"}, {u'Й', "I"}, {u'К', "K"}, {u'Л', "L"},
    {u'М', "M"}, {u'Н', "N"}, {u'О', "O"}, {u'П', "P"}, {u'Р', "R"}, {u'С', "S"},
    {u'Т', "T"}, {u'У', "U"}, {u'Ф', "F"}, {u'Х', "H"}, {u'Ц', "TZ"}, {u'Ч', "CH"},
    {u'Ш', "SH"}, {u'Щ', "SHT"}, {u'Ъ', "Y"}, {u'Ы', "Y"}, {u'Ь', "Y"}, {u'Э', "E"},
    {u'Ю', "YU"}, {u'Я', "YA"},
    {u'0', "0"}, {u'1', "1"}, {u'2', "2"}, {u'3', "3"}, {u'4', "4"}, {u'5', "5"},
    {u'6', "6"}, {u'7', "7"}, {u'8', "8"}, {u'9', "9"}, {u'-', "-"},
};

} // namespace

QString TransliterateChar(QChar c)
{
    // Only one-character replacements can match here. So Latin letters such as "a" or "V" pass
    // unchanged, while "c", "q", "w" and "x", which no entry produces, fall through to "_".
    for (const Transliteration &t : kTransliterations) {
        if (QLatin1StringView(t.replacement) == QStringView(&c, 1))
            return QString(c);
    }
    for (const Transliteration &t : kTransliterations) {
        if (c.unicode() == t.source)
            return QString::fromLatin1(t.replacement);
    }
    return QStringLiteral("_");
}

QString TransliterateText(const QString &text)
{
    QString result;
    result.reserve(text.size());
    // Each UTF-16 unit is mapped alone, so a character outside the basic plane becomes "__".
    for (QChar c : text)
        result += TransliterateChar(c);
    return result;
}
