#pragma once

#include "composition/Stand.h"

// Bonitet of the composition rows from the growth table. A row's bonitet is the class
// the table gives for its species, origin, age and height, empty when the table has
// none; a height outside the table's band gives the nearest class, marked. Without a
// growth table nothing changes and the stand's missingTable says so.

// Every storey-1 row with species and participation; the bonitet mode becomes 0 (table).
// Rows without their own origin, age or height take those of the nearest row above.
void CalcBonitetTabular(Stand &stand);
// The rows of the storey of row (1..11), with origin, age and height carried inside the
// storey; only in bonitet mode 0. A row above the first participation loses its bonitet.
void CalcStoreyBonitet(Stand &stand, int row);
// One row alone, its origin, age and height carried from row 1 down.
void CalcRowBonitet(Stand &stand, int row);
