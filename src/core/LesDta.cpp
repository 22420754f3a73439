/*
 * Decoding helpers for land-area files: converting names from MIK to Windows-1251, and splitting
 * file bytes into lines.
 */
#include "core/LesDta.h"

#include "platform/CodePage.h"

#include <QStringDecoder>

QByteArray MikToWin1251(QByteArrayView text)
{
    return codepage::mikToWin1251(text);
}

QStringList decodeLandAreaLines(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // Any invalid UTF-8 sends the whole file to Windows-1251; when the text is valid UTF-8, a
    // leading byte-order mark is stripped.
    if (utf8.hasError())
        text = codepage::decodeWin1251(bytes);
    else if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line end would otherwise leave an empty last line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
