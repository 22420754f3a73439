#include "core/forms/ScreenPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

QRect freeArea(const QWidget *window)
{
    const QScreen *screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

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
    QRect frame = window->frameGeometry();
    frame.moveCenter(room.center());
    window->move(keptOnScreen(frame, room).topLeft());
}

void placeOnScreen(QWidget *window, const QPoint &frameTopLeft, const QWidget *besideWindow)
{
    QRect frame = window->frameGeometry();
    frame.moveTopLeft(frameTopLeft);
    window->move(keptOnScreen(frame, freeArea(besideWindow)).topLeft());
}

void centreOnOwner(QWidget *window)
{
    const QWidget *owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible()) {
        centreOnScreen(window);
        return;
    }
    // Placed by its inside, which the window system keeps where it is asked: a place
    // given by the frame is taken from the frame's last size, which the first showing
    // does not know yet.
    QRect inside(QPoint(), window->size());
    inside.moveCenter(owner->geometry().center());
    window->setGeometry(keptOnScreen(inside, freeArea(owner)));
}
