#pragma once

#include "composition/Stand.h"

// Growing stock of the current composition by stock mode. Each routine works on the
// stand as the form's routine of the same name works on its cells, and ends, in use
// modes 1 and 2, with the use (over the return period when one is entered). Where a
// taxation table the routine needs is missing, the values it would work out from it
// stay as they are and the stand's missingTable names the table.

// Mode 1: per-hectare stock from the volume table.
void CalcZapasTabular(Stand &stand);
// Mode 2: the table stock at full density scaled by the stand's mass density.
void CalcZapasMassDensity(Stand &stand);
// Mode 3: typed stock per hectare; the mass density follows.
void CalcZapasManualVxa(Stand &stand);
// Mode 4: typed stock; the stock per hectare and the mass density follow.
void CalcZapasManualV(Stand &stand);
// The routine of the stand's stock mode; mode 5 (from calipering) changes nothing.
void RecalcStock(Stand &stand);

// Stock with branches of rows above the first participation, and the totals.
void CalcStockWithBranches(Stand &stand);
// Empties the stock cells of every row whose participation is entered, and its use
// cells in use mode 1.
void ClearStockCells(Stand &stand);
// The totals as the plain sums of the row cells.
void ShowStockTotals(Stand &stand);

// Branch volume of a value by the program's branch mode, rounded to the step.
int branchVolume(const Stand &stand, quint16 speciesCode, int origin, int heightMetres, int value,
                 int age, int step);
