#include "editor/forms/FieldHandlers.h"

#include "core/app/AppState.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// The character a key types, as the handlers see it; null for keys that type nothing
// (arrows, Delete, function keys), which reach the field untouched.
QChar typedChar(const QKeyEvent *key)
{
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        return QLatin1Char('\r');
    if (key->key() == Qt::Key_Backspace)
        return QLatin1Char('\b');
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return {};
    const QString text = key->text();
    if (text.size() != 1 || !text.at(0).isPrint())
        return {};
    return text.at(0);
}

bool movesWithinWindow(const QFocusEvent *focus)
{
    return focus->reason() != Qt::ActiveWindowFocusReason && focus->reason() != Qt::PopupFocusReason;
}

} // namespace

void FieldHandlers::bind(QLineEdit *edit, KeyPress onKeyPress, Focus onExit, Focus onEnter)
{
    if (!edit)
        return;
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
    auto *edit = static_cast<QLineEdit *>(watched);
    const bool editing = !appState().ReadOnlyMode;
    switch (event->type()) {
    case QEvent::KeyPress: {
        if (!editing || !found->keyPress)
            return false;
        const QChar typed = typedChar(static_cast<QKeyEvent *>(event));
        if (typed.isNull())
            return false;
        QChar key = typed;
        // The handler may move the focus or show a box; the field outlives both.
        const KeyPress handler = found->keyPress;
        handler(edit, key);
        if (key.isNull())
            return true;
        if (key != typed) {
            if (!edit->isReadOnly())
                edit->insert(QString(key));
            return true;
        }
        return false;
    }
    case QEvent::FocusIn:
        if (!movesWithinWindow(static_cast<QFocusEvent *>(event)))
            return false;
        found->entered = true;
        if (found->enter) {
            const Focus handler = found->enter;
            handler(edit);
        }
        return false;
    case QEvent::FocusOut: {
        // A field that lost the focus before it was ever entered (a handler sent the
        // focus elsewhere while it was passing) was never left either.
        if (!movesWithinWindow(static_cast<QFocusEvent *>(event)) || !found->entered)
            return false;
        found->entered = false;
        if (editing && found->exit) {
            const Focus handler = found->exit;
            handler(edit);
        }
        return false;
    }
    default:
        return false;
    }
}
