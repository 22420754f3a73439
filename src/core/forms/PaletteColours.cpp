/*
 * Sets palette colours on widgets only when they would change. setPaletteColours checks each role
 * in the active, inactive and disabled groups before copying the palette. HeldPaletteColours keeps
 * the colours it last set, with the palette's cache key, and skips even that check while the key
 * is unchanged.
 */
#include "core/forms/PaletteColours.h"

#include <QWidget>

#include <algorithm>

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
    // One brush shared by the groups.
    for (const auto &[role, colour] : colours)
        palette.setBrush(role, QBrush(colour));
    widget->setPalette(palette);
}

void HeldPaletteColours::set(QWidget *widget, std::initializer_list<std::pair<QPalette::ColorRole, QColor>> colours)
{
    // Another key means the palette changed elsewhere, so the held colours may no longer be what
    // it holds.
    if (widget->palette().cacheKey() != key_)
        held_.clear();
    const auto heldAt = [this](QPalette::ColorRole role) {
        return std::find_if(held_.begin(), held_.end(), [role](const auto &entry) { return entry.first == role; });
    };
    bool same = true;
    for (const auto &[role, colour] : colours) {
        const auto it = heldAt(role);
        // Any role never held, or held in another colour, lets the set go through; an empty list
        // returns at once.
        same = same && it != held_.end() && it->second == colour;
    }
    if (same)
        return;
    setPaletteColours(widget, colours);
    for (const auto &[role, colour] : colours) {
        if (const auto it = heldAt(role); it != held_.end())
            it->second = colour;
        else
            held_.append({role, colour});
    }
    // The key is read after the set, so a repeat with the same colours on an untouched palette
    // returns at once.
    key_ = widget->palette().cacheKey();
}
