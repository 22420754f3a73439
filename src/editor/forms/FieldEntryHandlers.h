#pragma once

#include "core/forms/TypedText.h"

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

// The key rules the fields share.
bool isAsciiDigit(QChar c);
// Backspace, or a digit that leaves no leading zero.
bool wholeNumberKeyAccepted(const QLineEdit *edit, QChar key);
// The same up to a cap: a refused key is swallowed, and a digit that would pass the cap
// leaves the cap itself.
void capWholeNumberKey(QLineEdit *edit, QChar &key, int cap);
// The planting schemes ("1.5х2.5"): digits, "." (a typed "," becomes one) and the cross,
// Cyrillic or Latin; any other key is refused with a message that shows the form.
void schemeKey(TfrmEdit &form, QChar &key);
// Enter in a scheme: true when the field may be left, emptied or holding its cross; a
// text without the cross takes back what the record showed, with the message.
bool schemeEntered(TfrmEdit &form, QLineEdit *edit);
// The land-area labels for the settlement's name: without a name, or with one that reads
// as a number, the caption is "зем" beside the settlement code; a name stands alone.
void showZemLabels(TfrmEdit &form, const QString &zemCaption);

// Gives the named field the focus.
void focusFormField(TfrmEdit &form, const QString &name);
// True for an empty text and for "0": both empty a field.
bool isEmptyEntry(const QString &text);
