#pragma once

class QAbstractItemView;

// A cell of the view whose text is cut at the cell's width shows its whole text in a
// tooltip, as a field of the forms does; a cell that shows its text whole, or a model
// that gives tooltips of its own, is left alone.
void showCutCellsInTooltips(QAbstractItemView *view);
// Whether the cell's text is wider than its place in the view.
bool cellTextCut(const QAbstractItemView *view, int row, int column);
