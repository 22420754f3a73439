#include "core/forms/HeldCode.h"

#include <QLineEdit>
#include <QVariant>

namespace {

constexpr char kHeldCode[] = "qtaHeldCode";
constexpr char kHeldText[] = "qtaHeldText";
constexpr char kEdited[] = "qtaHeldCodeEdited";
constexpr char kWatched[] = "qtaHeldCodeWatched";

bool holds(const QLineEdit *edit)
{
    return edit->property(kHeldCode).isValid() && !edit->property(kEdited).toBool() &&
           edit->property(kHeldText).toString() == edit->text();
}

} // namespace

void holdCode(QLineEdit *edit, qint64 code)
{
    if (!edit->property(kWatched).toBool()) {
        edit->setProperty(kWatched, true);
        // Typing, a paste or an undo: the text is the user's from now on.
        QObject::connect(edit, &QLineEdit::textEdited, edit, [edit] { edit->setProperty(kEdited, true); });
    }
    edit->setProperty(kHeldCode, code);
    edit->setProperty(kHeldText, edit->text());
    edit->setProperty(kEdited, false);
}

void showHeldCode(QLineEdit *edit, const QString &text, qint64 code)
{
    if (edit->text() != text)
        edit->setText(text);
    holdCode(edit, code);
}

void holdAgainIfShown(QLineEdit *edit)
{
    if (edit->property(kHeldCode).isValid() && edit->property(kHeldText).toString() == edit->text())
        edit->setProperty(kEdited, false);
}

void dropHeldCode(QLineEdit *edit)
{
    if (edit->property(kHeldCode).isValid()) {
        edit->setProperty(kHeldCode, QVariant());
        edit->setProperty(kHeldText, QVariant());
    }
}

void takeHeldCode(QLineEdit *to, const QLineEdit *from)
{
    if (to->text() != from->text())
        to->setText(from->text());
    if (holds(from))
        holdCode(to, from->property(kHeldCode).toLongLong());
    else
        dropHeldCode(to);
}

qint64 heldCodeOr(const QLineEdit *edit, const std::function<qint64(const QString &)> &lookUp)
{
    return holds(edit) ? edit->property(kHeldCode).toLongLong() : lookUp(edit->text());
}
