#include "core/forms/PaletteColours.h"

#include <QWidget>

namespace {

constexpr QPalette::ColorGroup kGroups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};

} // namespace

void setPaletteColours(QWidget *widget, std::initializer_list<std::pair<QPalette::ColorRole, QColor>> colours)
{
    // Looked at in place: most calls find every colour already there.
    const QPalette &current = widget->palette();
    const auto held = [&current](QPalette::ColorRole role, const QColor &colour) {
        for (const QPalette::ColorGroup group : kGroups) {
            // A colour the widget only inherits is set, so that it stays when the parent's changes.
            if (!current.isBrushSet(group, role) || current.color(group, role) != colour)
                return false;
        }
        return true;
    };
    bool changed = false;
    for (const auto &[role, colour] : colours)
        changed = changed || !held(role, colour);
    if (!changed)
        return;
    QPalette palette = current;
    for (const auto &[role, colour] : colours) {
        for (const QPalette::ColorGroup group : kGroups)
            palette.setColor(group, role, colour);
    }
    widget->setPalette(palette);
}
