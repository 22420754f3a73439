/*
 * Turns two clock times into an elapsed-seconds text with dates ignored, so a run over midnight
 * gains one day: 23:59:59.500 to 00:00:00.750 gives 1250 ms, "1.25 секунди".
 */
#include "core/util/ElapsedTime.h"

#include "core/util/CsvText.h"

#include <QDateTime>

QString FormatElapsedSeconds(const QDateTime &end, const QDateTime &start)
{
    constexpr qint64 msPerDay = 24 * 60 * 60 * 1000;
    qint64 ms = qint64(end.time().msecsSinceStartOfDay()) - start.time().msecsSinceStartOfDay();
    if (ms < 0)
        ms += msPerDay;
    QString seconds = QString::number(double(ms) / 1000.0, 'f', 2);
    seconds.replace(QLatin1Char('.'), systemDecimalSeparator());
    return seconds + QStringLiteral(" секунди");
}
