#pragma once

#include <QRect>

class QWidget;

// Every placement below is of the window's frame, the title bar that the window manager
// adds included (before the window's first showing it is taken from another window's),
// at the size the window's layout gives it.

// The window's frame where the user sees it; the window alone while the window manager
// has not yet framed it.
QRect frameOf(const QWidget *window);
// The wanted frame moved as little as needed to lie within the screen's free area; a
// frame larger than the area keeps its top-left corner, and so its title bar, on it.
QRect keptOnScreen(const QRect &wanted, const QRect &room);
// Centres the window's frame on the free area of its screen, kept on it as above.
void centreOnScreen(QWidget *window);
// Moves the window's frame to the point, kept on the free area of the screen of the
// window it is placed against.
void placeOnScreen(QWidget *window, const QPoint &frameTopLeft, const QWidget *besideWindow);
// The size of the window's frame as placeOnScreen places it beside that window.
QSize frameSizeOf(QWidget *window, const QWidget *besideWindow);
// Gives the window the wanted size, made smaller where it would not fit with its frame
// within the free area of its owner's screen (of its own without one): a window sized
// for a large screen keeps all of itself, its title bar and buttons, on a laptop's.
void resizeWithinScreen(QWidget *window, const QSize &wanted);
// Centres the window on its owner's window (on the screen without one), kept on the
// screen. Placed so before each showing, a dialog opens where it opened first, not a
// title bar lower each time.
void centreOnOwner(QWidget *window);
// Centres the window on its owner as above each time it is shown, before it reaches the
// screen. A window that fills itself as it is shown calls centreOnOwner after that.
void centreOnOwnerAtEveryShowing(QWidget *window);
