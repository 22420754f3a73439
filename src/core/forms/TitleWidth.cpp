#include "core/forms/TitleWidth.h"

#include <QApplication>
#include <QFontMetrics>
#include <QWidget>

#include <algorithm>

int widthForTitle(const QString &title)
{
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    // Title bars often use a larger font than the windows' own, and hold the icon and
    // three buttons, each about a line high with some room around it.
    const int decoration = 8 * metrics.height();
    return metrics.horizontalAdvance(title) * 5 / 4 + decoration;
}

void fitWidthToTitle(QWidget *window)
{
    // Only the first width: the smallest one stays the layout's, which follows the texts
    // of the window's own controls.
    // A window not sized yet would take its layout's size when shown.
    const QSize base = window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint();
    window->resize(std::max(base.width(), widthForTitle(window->windowTitle())), base.height());
}
