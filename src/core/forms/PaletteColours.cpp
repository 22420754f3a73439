#include "core/forms/PaletteColours.h"

#include <QWidget>

void setPaletteColours(QWidget *widget, std::initializer_list<std::pair<QPalette::ColorRole, QColor>> colours)
{
    QPalette palette = widget->palette();
    bool changed = false;
    for (const auto &[role, colour] : colours) {
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            // A colour the widget only inherits is set, so that it stays when the parent's changes.
            if (!palette.isBrushSet(group, role) || palette.color(group, role) != colour) {
                palette.setColor(group, role, colour);
                changed = true;
            }
        }
    }
    if (changed)
        widget->setPalette(palette);
}
