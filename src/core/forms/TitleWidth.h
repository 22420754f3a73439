#pragma once

#include <QString>

class QWidget;

// The width a window needs for its title to show whole in the title bar, beside the
// window's icon and buttons. The window manager draws the bar; its font is taken as the
// application's in bold, the common choice.
int widthForTitle(const QString &title);

// Widens the window to its title's width.
void fitWidthToTitle(QWidget *window);
