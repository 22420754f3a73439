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
// Focus that comes or goes with the window's activation or a pop-up (a message box) is
// no move between the form's fields.
bool isFieldMove(const QEvent *focusEvent);

// The per-field events of the description form's editing configuration, delivered the
// way the form's handlers are written: a typed character (Enter as '\r', Backspace as
// '\b') that the handler may swallow (set to a null QChar) or replace, leaving a field
// and entering it. Focus passing to another window, such as a message box, is neither
// leaving nor entering. In the viewing configuration only the enter handlers run.
class FieldHandlers : public QObject {
public:
    using KeyPress = std::function<void(QLineEdit *, QChar &)>;
    using Focus = std::function<void(QLineEdit *)>;

    explicit FieldHandlers(QObject *parent) : QObject(parent) {}

    void bind(QLineEdit *edit, KeyPress onKeyPress, Focus onExit, Focus onEnter = {});

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Handlers {
        KeyPress keyPress;
        Focus exit;
        Focus enter;
        bool entered = false;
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
