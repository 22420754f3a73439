#pragma once

#include "composition/Stand.h"
#include "composition/StockResidual.h"

// Use over the return period: the rows of the growth species are grown along the growth
// table to their age plus the period; the other rows keep their stock per hectare.

// Stock of storeys 1 and 2 at the end of the period, m3 each (0 when there is none).
struct PeriodStoreyStocks {
    int storey1 = 0;
    int storey2 = 0;
};

PeriodStoreyStocks CalcPeriodUse(const Stand &stand);
// Stock of every row at the end of the period, m3; 0 for a row without one.
RowStocks CalcRowPeriodUse(const Stand &stand);
// The message naming the growth or volume table that the rows grown over the period
// need and the program lacks; empty when nothing is missing. The use routines then
// leave the use as it is.
QString periodTableMissing(const Stand &stand);
// The complete use over the period; without a period, the standard use.
void CalcPolzvByPeriod(Stand &stand);
