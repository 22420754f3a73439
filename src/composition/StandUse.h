#pragma once

#include "composition/Stand.h"
#include "composition/StockResidual.h"

// Use of the current composition: the standard percentage of the stock of storeys 1
// and 2, per row and in total, with branch use.

// The standard use of every row, the totals and the branch use. With a return period
// the stock at the end of the period is the base.
void CalcPolzvane(Stand &stand);
// Branch use of every row from its present use, and its total.
void CalcPolzK(Stand &stand);
// The use total that the standard percentage gives; 0 without an area or percentage.
int CalcPolzTotal(const Stand &stand);
// The use total is above the stock (at the end of the return period when one is
// entered). Use and stock are compared exactly.
bool UseAboveStock(const Stand &stand);
// Sums of the row uses and branch uses.
int SumPolz(const Stand &stand);
int SumPolzK(const Stand &stand);
// A cut without yield: no use at all, and the standard mode.
void ClearUseForCutWithoutYield(Stand &stand);

// Gives each row of storeys 1 and 2 its share of the storey's use and settles the
// rounding leftovers within each storey, then works out the branch use and the totals.
// base holds the stock each row's use is taken from; rows of storeys 1 and 2 without
// one lose their use, and so do all rows without one when clearUnbased is set.
struct UseShares {
    int storey1 = 0; // use of storey 1, m3
    int storey2 = 0;
    int percent1 = 0;
    int percent2 = 0;
    int step = 5;
};
void distributeUse(Stand &stand, const StoreyNumbers &storeys, const RowStocks &base,
                   const UseShares &shares, bool clearUnbased);
