#pragma once

#include "composition/Stand.h"

// A stock per hectare or a stock typed into a row that the stock frame does not reach:
// a species mixed into storey 1 without its own participation, a row of a lower
// storey, a row outside every storey. The row's other stock cells, its branch volume
// and its use follow at once. Both answer false, and empty the row's stock and use,
// when the subcompartment has no area.

enum class TypedStock { PerHectare, Whole };

// Whether Enter in the row's cell works the row out here (true) or runs the stock mode.
bool isRowOutsideStockFrame(const Stand &stand, int row, TypedStock kind);
bool CalcTypedRowStock(Stand &stand, int row, TypedStock kind);
// A use typed into a row outside every storey: its branch use, from the values of the
// rows from the first row of storey 1 down to it.
void CalcTypedRowUse(Stand &stand, int row);
