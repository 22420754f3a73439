#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Text written through the wrong code page loses the 0x40 bit of its Cyrillic letters:
// Windows-1251's 0xC0..0xFF land on 0x80..0xBF. FixCyrillic puts the bit back on every
// byte of 0x80..0xBF and leaves all other bytes alone.
QByteArray FixCyrillic(const QByteArray &bytes);

// A text shows the damage when it holds a byte of 0x80..0xBF and neither a Cyrillic
// letter nor one of the signs that sound Windows-1251 text holds in that range ("№",
// "ё", "°", no-break space, "«", "»", "–"); only such a text is repaired.
bool showsCyrillicDamage(const QString &text);
// The repaired text, or the text itself when it shows no damage.
QString repairCyrillicText(const QString &text);

// Repairs the fields of every row of a dBASE table; answers false with the message when
// the table cannot be opened or a row cannot be written (rows done before stay).
bool repairTableCyrillic(const QString &path, const QStringList &fields, QString *message);
