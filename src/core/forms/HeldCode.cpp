#include "core/forms/HeldCode.h"

#include <QHash>
#include <QLineEdit>

namespace {

// What a field was shown with. Kept beside the field rather than in dynamic properties:
// a record shown sets it on a hundred fields, and each property set is an event sent
// through every event filter of the program.
struct Held {
    bool holding = false; // false: the field's text is looked up
    qint64 code = 0;
    QString text;         // the text the code was shown with
    bool edited = false;  // typed into since
};

QHash<const QLineEdit *, Held> &heldFields()
{
    // Never destroyed: a field may outlive the statics.
    static auto *fields = new QHash<const QLineEdit *, Held>;
    return *fields;
}

Held *heldOf(const QLineEdit *edit)
{
    const auto it = heldFields().find(edit);
    return it == heldFields().end() ? nullptr : &*it;
}

// The field's entry, made (and tied to the field's typing and life) on first use.
Held &watched(QLineEdit *edit)
{
    if (Held *held = heldOf(edit))
        return *held;
    // Typing, a paste or an undo: the text is the user's from now on.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit] {
        if (Held *held = heldOf(edit))
            held->edited = true;
    });
    QObject::connect(edit, &QObject::destroyed, [edit] { heldFields().remove(edit); });
    return heldFields()[edit];
}

bool holds(const QLineEdit *edit)
{
    const Held *held = heldOf(edit);
    return held && held->holding && !held->edited && held->text == edit->text();
}

} // namespace

void holdCode(QLineEdit *edit, qint64 code)
{
    Held &held = watched(edit);
    held.holding = true;
    held.code = code;
    held.text = edit->text();
    held.edited = false;
}

void showHeldCode(QLineEdit *edit, const QString &text, qint64 code)
{
    if (edit->text() != text)
        edit->setText(text);
    holdCode(edit, code);
}

void holdAgainIfShown(QLineEdit *edit)
{
    Held *held = heldOf(edit);
    if (held && held->holding && held->text == edit->text())
        held->edited = false;
}

void dropHeldCode(QLineEdit *edit)
{
    if (Held *held = heldOf(edit)) {
        held->holding = false;
        held->text.clear();
    }
}

void takeHeldCode(QLineEdit *to, const QLineEdit *from)
{
    if (to->text() != from->text())
        to->setText(from->text());
    if (holds(from))
        holdCode(to, heldOf(from)->code);
    else
        dropHeldCode(to);
}

qint64 heldCodeOr(const QLineEdit *edit, const std::function<qint64(const QString &)> &lookUp)
{
    return holds(edit) ? heldOf(edit)->code : lookUp(edit->text());
}
