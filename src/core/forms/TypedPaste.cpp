#include "core/forms/TypedPaste.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>

namespace {

// Each character goes to the edit as a typed key, through every filter a key passes.
// Typing stops when a key moves the focus on, as the user's typing would then land in
// the next field.
void typeInto(QLineEdit *edit, const QString &text)
{
    QPointer<QLineEdit> target(edit);
    QWidget *focused = QApplication::focusWidget();
    for (const QChar c : text) {
        if (c.unicode() < 32 || c.unicode() == 127 || c.isSurrogate())
            continue;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(edit, &press);
        if (!target)
            return;
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(edit, &release);
        if (!target || QApplication::focusWidget() != focused)
            return;
    }
}

class TypedPasteFilter : public QObject {
public:
    explicit TypedPasteFilter(QLineEdit *edit) : QObject(edit), edit_(edit) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != edit_)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
            if (!static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste))
                return false;
            paste(QClipboard::Clipboard);
            return true;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent *>(event)->button() != Qt::MiddleButton ||
                !QGuiApplication::clipboard()->supportsSelection())
                return false;
            paste(QClipboard::Selection);
            return true;
        case QEvent::ContextMenu:
            showMenu(static_cast<QContextMenuEvent *>(event)->globalPos());
            return true;
        default:
            return false;
        }
    }

private:
    void paste(QClipboard::Mode mode)
    {
        if (!edit_->isReadOnly())
            typeInto(edit_, QGuiApplication::clipboard()->text(mode));
    }

    // The edit's own menu, its paste typed like the paste keys.
    void showMenu(const QPoint &at)
    {
        QMenu *menu = edit_->createStandardContextMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // The edit names its paste item with its own translated caption.
        const QString caption = QCoreApplication::translate("QLineEdit", "&Paste");
        for (QAction *action : menu->actions()) {
            if (action->text().section(u'\t', 0, 0) != caption)
                continue;
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, [this] { paste(QClipboard::Clipboard); });
        }
        menu->popup(at);
    }

    QLineEdit *edit_;
};

} // namespace

void pasteAsTyping(QLineEdit *edit)
{
    edit->setAcceptDrops(false);
    edit->installEventFilter(new TypedPasteFilter(edit));
}
