/*
 * Helpers both composition grids use for their line-edit cells: preparing a new cell or taking
 * over one the panel already has, applying a typing limit, and showing text and colours only when
 * asked. They also lay out the column titles and row numbers and read or rewrite whole columns.
 * prepareGridCell stores the limit that typingLimitReached reads, so a taken-over cell without
 * that property has no limit. The row-removal helpers never move cells themselves: they call the
 * caller's deleteRow and read the species column again after each call.
 */
#include "composition/GridCell.h"

#include "composition/CellText.h"
#include "composition/CompositionAreas.h"
#include "core/forms/ControlTag.h"
#include "core/forms/PaletteColours.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

// Kept as a dynamic property rather than set with setMaxLength, so only typingLimitReached applies
// it, and only to keys.
constexpr char kMaxLength[] = "MaxLength";

} // namespace

void prepareGridCell(QLineEdit *cell, const QString &name, int tag, int maxLength)
{
    cell->setObjectName(name);
    setControlTag(cell, tag);
    // A limit of 0 or less stores nothing, so every key passes typingLimitReached for this cell.
    if (maxLength > 0)
        cell->setProperty(kMaxLength, maxLength);
    cell->setFocusPolicy(Qt::ClickFocus);
}

bool typingLimitReached(const QLineEdit *cell, const QKeyEvent *key)
{
    const QVariant limit = cell->property(kMaxLength);
    // Only a key that types one printable character can be stopped; editing keys, shortcuts and
    // keys with no text pass.
    if (!limit.isValid() || key->text().size() != 1 || !key->text().at(0).isPrint())
        return false;
    // Selected text is replaced by the key, so it does not count: with limit 3, text "123" and "2"
    // selected, 3 - 1 = 2 < 3 and the key is let through.
    return cell->text().size() - cell->selectedText().size() >= limit.toInt();
}

void showCellText(QLineEdit *cell, const QString &text)
{
    if (cell && cell->text() != text)
        cell->setText(text);
}

void setCellColors(QWidget *cell, HeldPaletteColours &held, const QColor &background, const QColor *text)
{
    // With text null only the Base role is set, and the text colour the cell had stays.
    if (text)
        held.set(cell, {{QPalette::Base, background}, {QPalette::Text, *text}});
    else
        held.set(cell, {{QPalette::Base, background}});
}

void setCellTextColor(QWidget *cell, HeldPaletteColours &held, const QColor &text)
{
    held.set(cell, {{QPalette::Text, text}});
}

QLineEdit *takeOrCreateCell(QWidget *panel, QObject *filter, const QString &name,
                            const QRect &place, int tag, int maxLength, bool *created)
{
    QLineEdit *edit = panel->findChild<QLineEdit *>(name);
    if (created)
        *created = !edit;
    if (!edit) {
        edit = new QLineEdit(panel);
        prepareGridCell(edit, name, tag, maxLength);
        edit->setGeometry(place);
    }
    // The filter is installed on a taken-over cell as well, so both kinds of cell reach the grid's
    // event filter.
    edit->installEventFilter(filter);
    return edit;
}

QLabel *addColumnTitle(QWidget *panel, const QString &title, int left, int width)
{
    auto *label = new QLabel(title, panel);
    label->setGeometry(left, 0, width, kGridTitleHeight);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

void addRowNumbers(QWidget *panel, int left, int width)
{
    for (int row = 1; row <= kCompositionRows; ++row) {
        auto *label = new QLabel(QString::number(row), panel);
        label->setGeometry(left, gridRowTop(row), width, kGridCellHeight);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
}

RowParticipations participationsIn(const GridColumnCells &participation)
{
    // Index i holds row i + 1, each read as a whole number by cellWhole.
    RowParticipations result{};
    for (size_t i = 0; i < participation.size(); ++i)
        result[i] = cellWhole(participation[i]->text());
    return result;
}

bool anyCellText(const GridColumnCells &column)
{
    for (const QLineEdit *cell : column) {
        if (!cell->text().isEmpty())
            return true;
    }
    return false;
}

void showAreaSplit(const QLineEdit *areaField, const GridColumnCells &species,
                   const GridColumnCells &participation, const GridColumnCells &areas)
{
    // Without an area field the split gets kEmpty as the area; it is also told whether row 1 has a
    // species.
    const int area = areaField ? storedAreaTenths(areaField->text()) : kEmpty;
    const RowAreas split = SplitAreaByParticipation(participationsIn(participation),
                                                    !species[0]->text().isEmpty(), area);
    // Every area cell is rewritten, including those of rows the split leaves without an area.
    for (size_t i = 0; i < areas.size(); ++i)
        areas[i]->setText(scaledText(split[i], 1));
}

bool removeRowsWithoutSpecies(const GridColumnCells &species, std::span<const GridColumnCells *const> moved,
                              const std::function<void(int row)> &deleteRow)
{
    // True when every moved column is empty from row down to the last row, so deleting row would
    // only move empty rows.
    const auto emptyFrom = [&](int row) {
        for (const GridColumnCells *column : moved) {
            for (int r = row; r <= kCompositionRows; ++r) {
                if (!(*column)[size_t(r - 1)]->text().isEmpty())
                    return false;
            }
        }
        return true;
    };
    bool deleted = false;
    for (int pass = 0; pass < 10; ++pass) {
        // A deletion moves the row below into row and the loop goes on at row + 1, so a gap of
        // several rows needs several passes. The last row is never deleted.
        for (int row = 1; row < kCompositionRows; ++row) {
            if (species[size_t(row - 1)]->text().isEmpty() && !emptyFrom(row)) {
                deleteRow(row);
                deleted = true;
            }
        }
    }
    return deleted;
}

bool closeUpRowsWithoutSpecies(const GridColumnCells &species, const std::function<void(int row)> &deleteRow)
{
    const auto hasSpecies = [&species](int row) { return !species[size_t(row - 1)]->text().isEmpty(); };
    bool deleted = false;
    // last ends at the lowest row with a species, or at 0 when no row has one, and then the loop
    // does nothing.
    int last = kCompositionRows;
    while (last > 0 && !hasSpecies(last))
        --last;
    // row is not advanced after a deletion, since the row below has moved into it; last drops by
    // one each time, so the loop ends. Species in rows 1, 3 and 4: last is 4, row 2 is deleted,
    // last becomes 3, and rows 2 and 3 then have species.
    for (int row = 1; row < last;) {
        if (hasSpecies(row)) {
            ++row;
            continue;
        }
        deleteRow(row);
        deleted = true;
        --last;
    }
    return deleted;
}

void focusInWindow(const QWidget *panel, const QString &name)
{
    // The whole window is searched, not just the panel, so controls elsewhere on the form can take
    // the focus.
    if (QWidget *target = panel->window()->findChild<QWidget *>(name))
        target->setFocus();
}
