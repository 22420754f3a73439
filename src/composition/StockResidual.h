#pragma once

#include "composition/CompositionStoreys.h"

#include <array>

// Stock of each row in m3; kEmpty for a row that gets none.
using RowStocks = std::array<int, kCompositionRows>;

// Gives the difference between a rounded stock total and the sum of the rounded row
// stocks to the rows, so that they add up to the total. perHectare is what each row's
// stock was worked out from. No row is left below 0: a row takes only what it can give,
// and what is left goes to the next row that can.
void settleStockResidual(RowStocks &stocks, const RowStocks &perHectare,
                         const RowParticipations &participations, const StoreyNumbers &storeys,
                         int residual);
