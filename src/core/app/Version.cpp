/*
 * Splits the build's QTA_VERSION at its dots into four 16-bit numbers, and formats them back as
 * text.
 */
#include "core/app/Version.h"

#include <QStringList>

void GetFileVersion(quint16 &major, quint16 &minor, quint16 &release, quint16 &build)
{
#ifdef QTA_VERSION
    const QStringList parts = QStringLiteral(QTA_VERSION).split(QLatin1Char('.'));
    quint16 numbers[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && i < parts.size(); ++i) {
        bool ok = false;
        const uint n = parts.at(i).toUInt(&ok);
        // A part that is not a number or exceeds 65535 returns before any output is set; missing
        // parts stay zero, so "2.5" gives 2.5.0.0.
        if (!ok || n > 0xFFFF)
            return;
        numbers[i] = quint16(n);
    }
    major = numbers[0];
    minor = numbers[1];
    release = numbers[2];
    build = numbers[3];
#else
    (void)major, (void)minor, (void)release, (void)build;
#endif
}

QString GetVersionText()
{
    quint16 major = 0, minor = 0, release = 0, build = 0;
    GetFileVersion(major, minor, release, build);
    return QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build);
}
