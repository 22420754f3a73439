#pragma once

#include "core/record/SubcompartmentRecord.h"

#include <array>
#include <cstdint>

// One entry per current-composition row (row i is element i - 1): -1 before the first
// row with a participation, 0 for a row of no storey, otherwise the storey 1, 2, ...
using StoreyNumbers = std::array<int32_t, kCompositionRows>;
// The same with 0 in place of -1.
using StoreyNumberBytes = std::array<uint8_t, kCompositionRows>;

StoreyNumbers GetStoreyNumbers(const TPodotdelRec &record);
StoreyNumberBytes GetStoreyNumbersBytes(const TPodotdelRec &record);

// The storey of the last row that has one; 0 when no row has one.
uint8_t GetStoreyCount(const StoreyNumbers &storeys);
// The first row (1..11) of the storey; row 1 when no row has it.
int FindStoreyRow(int storey, const StoreyNumbers &storeys);
