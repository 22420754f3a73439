/*
 * Turns land-area file bytes into text: names pass through the MIK to Windows-1251 mapping, and
 * CSV files become lines.
 */
#include "core/land/LandAreaText.h"

#include "platform/CodePage.h"

QByteArray MikToWin1251(QByteArrayView text)
{
    return codepage::mikToWin1251(text);
}

QStringList decodeLandAreaLines(QByteArrayView bytes)
{
    QString text = codepage::decodeTextFile(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Without this, a final line end would leave an empty last line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
