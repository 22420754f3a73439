#pragma once

#include <QChar>
#include <QString>

class QLineEdit;
class TfrmEdit;

// The key and exit handlers of the description form's single fields, looked up by the
// field's name. A key handler takes the typed character (Enter is '\r', Backspace
// '\b') and sets it to 0 to refuse it; each answers false for a field it does not serve.

inline constexpr QChar kEnterKey = QChar(13);
inline constexpr QChar kBackspaceKey = QChar(8);

// The coded fields: the nomenclature look-up, the restore or clear of a bad entry and
// the Enter order; the purposes.
bool codedFieldKeyPress(TfrmEdit &form, QLineEdit *edit, QChar &key);
bool codedFieldExit(TfrmEdit &form, QLineEdit *edit);
// The number and text fields: identification, area, land area, afforestation.
bool numberFieldKeyPress(TfrmEdit &form, QLineEdit *edit, QChar &key);
bool numberFieldExit(TfrmEdit &form, QLineEdit *edit);

// Gives the named field the focus.
void focusFormField(TfrmEdit &form, const QString &name);
// True for an empty text and for "0": both empty a field.
bool isEmptyEntry(const QString &text);
