/*
 * Escapes plain text for an RTF body, turning special characters into escapes or control words and
 * characters above ASCII into Unicode or Windows-1251 escapes as chosen.
 */
#include "platform/RtfText.h"

#include "platform/CodePage.h"

QString rtfEscaped(const QString &text, RtfNonAscii nonAscii)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += QLatin1Char('\\') + c;
        } else if (u == u'\r') {
            // CR followed by LF becomes a single break.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            // The trailing space ends the control word, so following text is not read as part of
            // it.
            out += QStringLiteral("\\line ");
        } else if (u == u'\n') {
            out += QStringLiteral("\\line ");
        } else if (u == u'\t') {
            out += QStringLiteral("\\tab ");
        } else if (u < 0x80) {
            out += c;
        } else if (nonAscii == RtfNonAscii::UnicodeEscape) {
            // RTF counts \u values as signed 16-bit numbers.
            out += QStringLiteral("\\u%1?").arg(int(static_cast<int16_t>(u)));
        } else {
            const QByteArray encoded = codepage::encodeWin1251(QStringView(&c, 1));
            // Only the first encoded byte is used, written as two lowercase hex digits.
            out += QStringLiteral("\\'%1").arg(uint(static_cast<unsigned char>(encoded.at(0))), 2, 16, QLatin1Char('0'));
        }
    }
    return out;
}
