#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

// The land-area files come from DOS programs: their names are in MIK and are turned
// into Windows-1251 bytes before they are decoded.
QByteArray MikToWin1251(QByteArrayView text);

// The lines of a land-area CSV file, without their line ends, decoded as
// codepage::decodeTextFile does.
QStringList decodeLandAreaLines(QByteArrayView bytes);
