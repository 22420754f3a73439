#include "platform/ScreenPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

QRect freeArea(const QWidget *window)
{
    const QScreen *screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Asked of the window system rather than of the widget, whose copy Qt refreshes only when
// the window moves or changes its size. A window manager that has only begun to build a
// frame has it smaller than the window inside: such a frame is not known yet.
QMargins marginsOf(const QWidget *window)
{
    QMargins margins;
    if (const QWindow *handle = window->windowHandle()) {
        margins = handle->frameMargins();
    } else {
        const QRect frame = window->frameGeometry();
        const QRect inside = window->geometry();
        margins = {inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
                   frame.bottom() - inside.bottom()};
    }
    if (margins.left() < 0 || margins.top() < 0 || margins.right() < 0 || margins.bottom() < 0)
        return {};
    return margins;
}

// What the window manager puts around the window's inside, title bar included: the
// window's own frame once it has been shown; before that the frame of its owner or of
// another shown window, which that window manager gives alike. A frameless window (the
// progress window) has none.
QMargins frameMarginsOf(const QWidget *window, const QWidget *owner)
{
    if (window->windowFlags() & Qt::FramelessWindowHint)
        return {};
    const QMargins own = marginsOf(window);
    if (!own.isNull())
        return own;
    if (owner && owner->isVisible() && !marginsOf(owner).isNull())
        return marginsOf(owner);
    QMargins widest;
    for (const QWidget *shown : QApplication::topLevelWidgets()) {
        if (shown == window || !shown->isVisible())
            continue;
        const QMargins m = marginsOf(shown);
        if (m.top() > widest.top())
            widest = m;
    }
    return widest;
}

const QWidget *ownerOf(const QWidget *window)
{
    return window->parentWidget() ? window->parentWidget()->window() : nullptr;
}

// The window's size as it will be shown: its layout has taken the texts and items that
// were just put in.
QSize finalSize(QWidget *window)
{
    if (QLayout *layout = window->layout())
        layout->activate();
    return window->size();
}

// Puts the window's frame at the place, given as the frame's rectangle; placed by its
// inside, which the window system keeps where it is asked, whether or not it knows the
// frame yet.
void placeFrame(QWidget *window, const QRect &frame, const QMargins &margins)
{
    window->setGeometry(frame.marginsRemoved(margins));
}

class CentredOnOwner : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *window = static_cast<QWidget *>(watched);
            if (window->isWindow())
                centreOnOwner(window);
        }
        return false;
    }
};

} // namespace

QRect keptOnScreen(const QRect &wanted, const QRect &room)
{
    if (room.isEmpty())
        return wanted;
    QRect frame = wanted;
    if (frame.right() > room.right())
        frame.moveRight(room.right());
    if (frame.bottom() > room.bottom())
        frame.moveBottom(room.bottom());
    if (frame.left() < room.left())
        frame.moveLeft(room.left());
    if (frame.top() < room.top())
        frame.moveTop(room.top());
    return frame;
}

void centreOnScreen(QWidget *window)
{
    const QRect room = freeArea(window);
    const QMargins margins = frameMarginsOf(window, ownerOf(window));
    QRect frame = QRect(QPoint(), finalSize(window)).marginsAdded(margins);
    frame.moveCenter(room.center());
    placeFrame(window, keptOnScreen(frame, room), margins);
}

void placeOnScreen(QWidget *window, const QPoint &frameTopLeft, const QWidget *besideWindow)
{
    const QMargins margins = frameMarginsOf(window, besideWindow);
    QRect frame = QRect(QPoint(), finalSize(window)).marginsAdded(margins);
    frame.moveTopLeft(frameTopLeft);
    placeFrame(window, keptOnScreen(frame, freeArea(besideWindow)), margins);
}

QSize frameSizeOf(QWidget *window, const QWidget *besideWindow)
{
    return QRect(QPoint(), finalSize(window)).marginsAdded(frameMarginsOf(window, besideWindow)).size();
}

QRect frameOf(const QWidget *window)
{
    return window->geometry().marginsAdded(marginsOf(window));
}

void resizeWithinScreen(QWidget *window, const QSize &wanted)
{
    const QWidget *owner = ownerOf(window);
    const QMargins margins = frameMarginsOf(window, owner);
    const QRect room = freeArea(owner && owner->isVisible() ? owner : window);
    QSize size = wanted;
    if (!room.isEmpty())
        size = size.boundedTo(room.marginsRemoved(margins).size());
    window->resize(size);
}

void centreOnOwner(QWidget *window)
{
    const QWidget *owner = ownerOf(window);
    if (!owner || !owner->isVisible()) {
        centreOnScreen(window);
        return;
    }
    const QMargins margins = frameMarginsOf(window, owner);
    QRect frame = QRect(QPoint(), finalSize(window)).marginsAdded(margins);
    frame.moveCenter(frameOf(owner).center());
    placeFrame(window, keptOnScreen(frame, freeArea(owner)), margins);
}

void centreOnOwnerAtEveryShowing(QWidget *window)
{
    window->installEventFilter(new CentredOnOwner(window));
}
