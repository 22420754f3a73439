#pragma once

#include <QHash>
#include <QObject>

#include <functional>

class QEvent;
class QKeyEvent;
class QLineEdit;

// Hands the character a key types (Enter as '\r', Backspace as '\b') to a key handler,
// which may swallow it (set it to a null QChar) or replace it; a key that types nothing
// (an arrow, Delete, a function key) is passed over. True when the key event is taken:
// swallowed, or replaced by the handler's character, which a field not read-only takes.
bool deliverTypedKey(QLineEdit *edit, const QKeyEvent *event, const std::function<void(QChar &)> &handler);
// The per-field handlers of the description form's editing configuration, delivered the
// way the form's handlers are written: a typed character (Enter as '\r', Backspace as
// '\b') that the handler may swallow (set to a null QChar) or replace, leaving a field
// and entering it. The keys are taken here; the form, which follows the visits of the
// focus to all its fields, says when a field is entered and left. In the viewing
// configuration only the enter handlers run.
class FieldHandlers : public QObject {
public:
    using KeyPress = std::function<void(QLineEdit *, QChar &)>;
    using Focus = std::function<void(QLineEdit *)>;

    explicit FieldHandlers(QObject *parent) : QObject(parent) {}

    void bind(QLineEdit *edit, KeyPress onKeyPress, Focus onExit, Focus onEnter = {});
    // A visit of the field began or ended; nothing for a field without handlers.
    void entered(QLineEdit *edit);
    void left(QLineEdit *edit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Handlers {
        KeyPress keyPress;
        Focus exit;
        Focus enter;
    };
    QHash<QObject *, Handlers> handlers_;
};

// A form's handler method as a field handler.
template <class Form>
FieldHandlers::KeyPress keyHandler(Form *form, void (Form::*handler)(QLineEdit *, QChar &))
{
    return [form, handler](QLineEdit *edit, QChar &key) { (form->*handler)(edit, key); };
}

template <class Form>
FieldHandlers::Focus focusHandler(Form *form, void (Form::*handler)(QLineEdit *))
{
    return [form, handler](QLineEdit *edit) { (form->*handler)(edit); };
}
