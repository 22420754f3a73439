/*
 * Turns key presses in the form's fields into the typed-character calls that the form's handlers
 * expect, and runs each field's exit and enter handlers when the form reports a visit. bind
 * records the handlers per edit in a hash and installs this object as that edit's event filter.
 * eventFilter looks the edit up, lets through everything but key presses, and hands the key to
 * deliverTypedKey. The form itself calls entered and left, because this object never watches focus
 * events.
 */
#include "editor/forms/FieldHandlers.h"

#include "core/app/AppState.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

// Return and keypad Enter both become '\r'. A key with no text, a control character below 32, or
// DEL gives a null QChar, which deliverTypedKey treats as nothing typed.
QChar typedCharacter(const QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QLatin1Char('\r');
    case Qt::Key_Backspace: return QLatin1Char('\b');
    default: break;
    }
    const QString text = key->text();
    if (text.isEmpty() || text.at(0).unicode() < 32 || text.at(0).unicode() == 127)
        return {};
    return text.at(0);
}

} // namespace

bool deliverTypedKey(QLineEdit *edit, const QKeyEvent *event, const std::function<void(QChar &)> &handler)
{
    const QChar typed = typedCharacter(event);
    if (typed.isNull())
        return false;
    // The handler works on a copy so its answer can be compared with what was typed.
    QChar key = typed;
    handler(key);
    if (key.isNull())
        return true;
    // If the key is unchanged, the edit's own handling should run, so the event is not taken.
    if (key == typed)
        return false;
    // A replaced character has to be inserted by hand because the event would type the original.
    // For example, a ',' turned into '.' inserts '.' and swallows the key.
    if (!edit->isReadOnly())
        edit->insert(QString(key));
    return true;
}

void FieldHandlers::bind(QLineEdit *edit, KeyPress onKeyPress, Focus onExit, Focus onEnter)
{
    if (!edit)
        return;
    // operator[] creates the entry on the first bind. A later bind with an empty handler keeps the
    // earlier one, so repeated binds merge.
    Handlers &handlers = handlers_[edit];
    if (onKeyPress)
        handlers.keyPress = std::move(onKeyPress);
    if (onExit)
        handlers.exit = std::move(onExit);
    if (onEnter)
        handlers.enter = std::move(onEnter);
    edit->installEventFilter(this);
}

bool FieldHandlers::eventFilter(QObject *watched, QEvent *event)
{
    const auto found = handlers_.find(watched);
    if (found == handlers_.end())
        return false;
    // In read-only mode every key reaches the edit untouched.
    if (event->type() != QEvent::KeyPress || appState().ReadOnlyMode || !found->keyPress)
        return false;
    auto *edit = static_cast<QLineEdit *>(watched);
    // The handler may move the focus or show a box; the field outlives both.
    const KeyPress handler = found->keyPress;
    return deliverTypedKey(edit, static_cast<QKeyEvent *>(event), [&](QChar &key) { handler(edit, key); });
}

void FieldHandlers::entered(QLineEdit *edit)
{
    const auto found = handlers_.constFind(edit);
    if (found == handlers_.cend() || !found->enter)
        return;
    // The handler may move the focus or show a box; the field outlives both.
    const Focus handler = found->enter;
    handler(edit);
}

void FieldHandlers::left(QLineEdit *edit)
{
    const auto found = handlers_.constFind(edit);
    if (found == handlers_.cend() || !found->exit || appState().ReadOnlyMode)
        return;
    const Focus handler = found->exit;
    handler(edit);
}
