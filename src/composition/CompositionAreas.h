#pragma once

#include "composition/CompositionStoreys.h"

#include <array>

// Row areas in tenths of a hectare; kEmpty for a row that gets none.
using RowAreas = std::array<int, kCompositionRows>;

// The subcompartment area (tenths) divided over the rows of the first storey by
// participation so that the shares add up to it. Nothing when row 1 has no species,
// the area is empty or the first storey does not reach exactly 10.
RowAreas SplitAreaByParticipation(const RowParticipations &participations, bool firstRowHasSpecies,
                                  int area);
// The area divided over the storeys by their share of the stock, and within each storey
// by participation. A single storey is split by participation alone.
RowAreas SplitAreaByStock(const Stand &stand);
