#pragma once

#include <QChar>
#include <QString>

class QLineEdit;

// What a key would make of a line edit's text, for the rules that judge a key by the
// text: a selection is the text the key replaces, as the edit itself then does, so a
// field entered with its whole text selected takes a new value key by key.

// The text the edit keeps when a character is typed, without its selection, and the
// place the character goes.
struct TextBeforeKey {
    QString text;
    int caret = 0;
};
TextBeforeKey textBeforeKey(const QLineEdit *edit);
// The text the edit would hold with the character typed at the caret, over any selection.
QString textWithKey(const QLineEdit *edit, QChar key);
// Backspace, or a digit that keeps the text a whole number from 1 to 10: a first digit
// other than 0, and after "1" only 0.
bool oneToTenKeyAccepted(const QLineEdit *edit, QChar key);
