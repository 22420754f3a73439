#pragma once

#include "composition/CompositionStoreys.h"
#include "core/forms/PaletteColours.h"

#include <QColor>
#include <QString>

#include <array>
#include <functional>
#include <span>
#include <utility>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QObject;
class QRect;
class QWidget;

// A cell of the composition grids as the description form's edits are: named, with the
// Tag that selects its names help, a limit on what the user types (a value the program
// puts in is never cut), and out of the tab order, since the form moves the focus itself.
void prepareGridCell(QLineEdit *cell, const QString &name, int tag, int maxLength);
// The key would type a character past the cell's limit.
bool typingLimitReached(const QLineEdit *cell, const QKeyEvent *key);

// The text in a cell, changed only when it differs: showing a record then lays out and
// repaints only the cells whose text changed.
void showCellText(QLineEdit *cell, const QString &text);

// Background and, when given, text colour of a cell, with the colours its grid last gave it.
void setCellColors(QWidget *cell, HeldPaletteColours &held, const QColor &background, const QColor *text);
void setCellTextColor(QWidget *cell, HeldPaletteColours &held, const QColor &text);

// The layout both grids give the cells they create themselves.
inline constexpr int kGridTitleHeight = 18;
inline constexpr int kGridRowPitch = 20;
inline constexpr int kGridCellHeight = 19;
// Top of a row (1 for the first) below the column titles.
constexpr int gridRowTop(int row)
{
    return kGridTitleHeight + (row - 1) * kGridRowPitch;
}

// The panel's own cell of that name, or a new one at place; either way filter watches it.
// created tells which, when given.
QLineEdit *takeOrCreateCell(QWidget *panel, QObject *filter, const QString &name,
                            const QRect &place, int tag, int maxLength, bool *created);
// A centred title over a column the grid created.
QLabel *addColumnTitle(QWidget *panel, const QString &title, int left, int width);
// The numbers 1..11 beside rows the grid created.
void addRowNumbers(QWidget *panel, int left, int width);

// One column of a grid, rows 1..11 at indexes 0..10.
using GridColumnCells = std::array<QLineEdit *, kCompositionRows>;

// Column index and row 1..11 of object among a grid's cells; row 0 when it is none.
template <size_t Columns>
std::pair<int, int> findGridCell(const std::array<GridColumnCells, Columns> &cells,
                                 const QObject *object)
{
    for (size_t c = 0; c < Columns; ++c) {
        for (size_t r = 0; r < cells[c].size(); ++r) {
            if (cells[c][r] == object)
                return {int(c), int(r) + 1};
        }
    }
    return {0, 0};
}

RowParticipations participationsIn(const GridColumnCells &participation);
bool anyCellText(const GridColumnCells &column);
// The area field's value split over the rows by participation into the area cells.
void showAreaSplit(const QLineEdit *areaField, const GridColumnCells &species,
                   const GridColumnCells &participation, const GridColumnCells &areas);
// Rows without species are deleted until the filled rows close up: ten passes over
// rows 1-14, each deleting a row whose species is empty; deleteRow moves the rows below
// it up in the moved columns and empties the last. A deletion with only empty rows
// below it would change nothing and is passed: a short composition would otherwise
// cost a hundred moves of empty rows. Answers whether a row was deleted, so that the
// caller colours the rows and works out the totals once; a composition whose filled rows
// already close up is left as it is, its stored totals and branch use with it.
bool removeRowsWithoutSpecies(const GridColumnCells &species, std::span<const GridColumnCells *const> moved,
                              const std::function<void(int row)> &deleteRow);
// Every row without a species that stands above a row with one is deleted (deleteRow
// moves the rows below it up), so the species rows close up; rows after the last species
// are left as they are. Answers whether a row was deleted.
bool closeUpRowsWithoutSpecies(const GridColumnCells &species, const std::function<void(int row)> &deleteRow);
// Focus to the named control of the panel's window, when it has one.
void focusInWindow(const QWidget *panel, const QString &name);
