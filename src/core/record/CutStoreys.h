#pragma once

#include "core/record/SubcompartmentRecord.h"

#include <array>
#include <cstdint>
#include <functional>

// The cuttings of a description are read in nine positions. The kind 211 opens the
// second storey: it and every position after it are the cuttings of storey 2. There the
// kind 161 stands for the use of the whole storey.
inline constexpr uint16_t kStorey2CutsStart = 211;
inline constexpr uint16_t kCutWholeStorey2 = 161;
inline constexpr int kCutPositions = 9;
// A use of more than the whole storey is no use the stock can give.
inline constexpr int kMaxStorey2Percent = 100;

using CutCodes = std::array<uint16_t, kCutPositions>;
using CutStoreyArray = std::array<uint8_t, kCutPositions>;

// The kinds of positions 1..9 of a record (the tenth slot is never a position).
CutCodes recordCutCodes(const TPodotdelRec &record);

// The storey, 1 or 2, of each position.
CutStoreyArray cutPositionStoreys(const CutCodes &codes);
// The position (1..9) of the first 211; 0 when there is none.
int storey2CutsStartPosition(const CutCodes &codes);
inline bool hasStorey2Cuts(const CutCodes &codes) { return storey2CutsStartPosition(codes) != 0; }

struct CutPosition {
    uint16_t code = 0;
    bool hasPercent = false; // the position holds a percentage (a stored 0 holds none)
    int percent = 0;
};
using CutPositions = std::array<CutPosition, kCutPositions>;

CutPositions recordCutPositions(const TPodotdelRec &record);

// The use percentage of storey 2 from its cuttings, 0 for none, at most 100; only the
// positions from the 211 on count. The form works it out by one of two rules:
enum class Storey2PercentRule {
    // A record shown: the first storey-2 percentage, whatever its kind; a 161 anywhere in
    // storey 2 makes it 100.
    Shown,
    // Cuttings typed on the form: the first storey-2 percentage of a kind with yield
    // ends the search with that percentage; a 161 met before it ends it with 100.
    Typed,
};
// withYield answers whether a kind yields timber (its P2 is 0); only the Typed rule
// asks it.
int storey2UsePercent(const CutPositions &positions, Storey2PercentRule rule,
                      const std::function<bool(uint16_t code)> &withYield = {});
