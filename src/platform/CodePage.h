#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Windows-1251 is the code page of every text the programs store: dBASE tables,
// ini files, compartment records. Conversion happens only at the file edges.
namespace codepage {

// Every byte maps to one character; 0x98, undefined in Windows-1251, maps to U+0098
// so that it survives a decode and encode unchanged.
QChar win1251ToUnicode(unsigned char byte);
QString decodeWin1251(QByteArrayView bytes);

// Characters outside the code page become '?'.
QByteArray encodeWin1251(QStringView text);
bool canEncodeWin1251(QStringView text);

// MIK, the Bulgarian DOS code page: its Cyrillic letters 0x80..0xBF stand at 0xC0..0xFF
// in Windows-1251. The conversion swaps the two upper ranges byte by byte, as the
// stored land-area files expect, so applying it twice gives the bytes back.
QByteArray mikToWin1251(QByteArrayView bytes);

// A text file that a user prepared by hand: UTF-8 (a byte-order mark dropped) when its
// bytes are valid UTF-8, as files saved on Linux are, else Windows-1251 as the old
// programs wrote it. Windows-1251 Cyrillic is practically never valid UTF-8.
QString decodeTextFile(QByteArrayView bytes);

} // namespace codepage
