#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

// The land-area files come from DOS programs: their names are in MIK and are turned
// into Windows-1251 bytes before they are decoded.
QByteArray MikToWin1251(QByteArrayView text);

// The lines of a land-area CSV file, without their line ends: Windows-1251 as the old program wrote it, or UTF-8
// (with or without a byte-order mark) when the bytes are valid UTF-8, as files saved
// on Linux are. Cyrillic in Windows-1251 is practically never valid UTF-8.
QStringList decodeLandAreaLines(QByteArrayView bytes);
