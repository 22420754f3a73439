#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Text written through the wrong code page loses the 0x40 bit of its Cyrillic letters:
// Windows-1251's 0xC0..0xFF land on 0x80..0xBF, where the DOS (MIK) code page keeps its
// Cyrillic letters. FixCyrillic puts the bit back on every byte of 0x80..0xBF and leaves
// all other bytes alone.
QByteArray FixCyrillic(const QByteArray &bytes);
// The same on a text as it is stored in Windows-1251.
QString FixCyrillicText(const QString &text);

// A text shows the damage when its Windows-1251 bytes hold none of the letters
// 0xC0..0xFF and a damaged word in 0x80..0xBF: a byte that is no typographic sign of the
// code page, or two signs in a row among letters or at an end ("30±¬" is "30см"). A text
// that holds a letter is sound (or repaired already) and is left alone, so that a second
// repair changes nothing; so is one whose high bytes are signs standing alone, side by
// side between digits, blanks or punctuation ("№ 15", "15°–20°", "1 №§ 2"), or touching a
// Latin letter ("«Rila»–5"). A damaged text is mended whole but for the signs that touch
// a Latin letter.
bool showsCyrillicDamage(const QString &text);
// The repaired text, or the text itself when it shows no damage.
QString repairCyrillicText(const QString &text);

// What a repaired field holds decides how it is mended. A subcompartment name holds
// letters and digits only: every byte 0x80..0xBF in it is damage, mended by FixCyrillic
// (a lone "°" is a damaged "р"). Free text holds signs as well, and is mended only where
// it shows the damage (repairCyrillicText).
enum class CyrillicFieldKind { Name, FreeText };

struct CyrillicRepairField {
    QString name;
    CyrillicFieldKind kind;
};

// The fields that the repair link of a project table ("imoti.dbf", "podotd.dbf",
// "notes.dbf") mends, each with what it holds; none for another table.
QList<CyrillicRepairField> cyrillicRepairFields(const QString &tableFileName);

// The field's text repaired by its kind, or the text itself when it shows no damage.
QString repairCyrillicField(const QString &text, CyrillicFieldKind kind);

// Repairs the fields of every row of a dBASE table; answers false with the message when
// the table cannot be opened or a row cannot be written (rows done before stay).
bool repairTableCyrillic(const QString &path, const QList<CyrillicRepairField> &fields, QString *message);
