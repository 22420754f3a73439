#pragma once

#include "core/record/SubcompartmentRecord.h"

#include <cstdint>

// What replacing one code of a kind did to a record.
enum class ReplaceOutcome {
    Unchanged,
    Changed,
    // Kind 39 only: the new second direction equals the first; the record is left as it
    // is, counted, logged, and its area not summed.
    SkippedDuplicate,
};

// Replaces the old code by the new one in the kind's field (kinds 1..39), or in every
// species row of both compositions (kind 40). Old code 0 fills an empty field; in kind
// 40 it fills only rows that hold something besides the species, never an empty row
// of a composition. A code above 255 never matches a one-byte field.
ReplaceOutcome replaceDataCode(TPodotdelRec &record, int kind, uint16_t oldCode, uint16_t newCode);

// A composition row that carries data: participation, area, age, height, diameter or
// stock (current), participation, area, bonitet or afforestation area (future).
// row is 0-based.
bool isCurrentRowFilled(const TPodotdelRec &record, int row);
bool isFutureRowFilled(const TPodotdelRec &record, int row);
