#include "editor/forms/FieldHandlers.h"

#include "core/app/AppState.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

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
    QChar key = typed;
    handler(key);
    if (key.isNull())
        return true;
    if (key == typed)
        return false;
    if (!edit->isReadOnly())
        edit->insert(QString(key));
    return true;
}

bool isFieldMove(const QEvent *focusEvent)
{
    const Qt::FocusReason reason = static_cast<const QFocusEvent *>(focusEvent)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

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
        // The handler may move the focus or show a box; the field outlives both.
        const KeyPress handler = found->keyPress;
        return deliverTypedKey(edit, static_cast<QKeyEvent *>(event), [&](QChar &key) { handler(edit, key); });
    }
    case QEvent::FocusIn:
        if (!isFieldMove(event))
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
        if (!isFieldMove(event) || !found->entered)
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
