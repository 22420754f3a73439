/*
 * Works out what a single typed character would do to a line edit's text, counting any selection
 * as replaced, and uses that to judge digit keys for a field that takes 1 to 10.
 */
#include "core/forms/TypedText.h"

#include <QLineEdit>

TextBeforeKey textBeforeKey(const QLineEdit *edit)
{
    TextBeforeKey before{edit->text(), edit->cursorPosition()};
    if (edit->hasSelectedText()) {
        before.caret = edit->selectionStart();
        before.text.remove(before.caret, edit->selectedText().size());
    }
    return before;
}

QString textWithKey(const QLineEdit *edit, QChar key)
{
    TextBeforeKey before = textBeforeKey(edit);
    return before.text.insert(before.caret, key);
}

bool oneToTenKeyAccepted(const QLineEdit *edit, QChar key)
{
    if (key == QChar(8))
        return true;
    if (key < u'0' || key > u'9')
        return false;
    const QString after = textWithKey(edit, key);
    // Example: "5" into an empty field gives "5", taken; "0" after "1" gives "10", taken; "1"
    // after "1" gives "11", refused.
    return (after.size() == 1 && after != QLatin1String("0")) || after == QLatin1String("10");
}
