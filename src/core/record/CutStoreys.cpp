/*
 * Reads the nine cutting positions of a record and splits them into storeys at the first 211;
 * storey2UsePercent finds that 211 through storey2CutsStartPosition and scans from it to position
 * 9.
 */
#include "core/record/CutStoreys.h"

#include <algorithm>

CutCodes recordCutCodes(const TPodotdelRec &record)
{
    CutCodes codes{};
    for (int i = 0; i < kCutPositions; ++i)
        codes[size_t(i)] = record.SECH[i];
    return codes;
}

CutStoreyArray cutPositionStoreys(const CutCodes &codes)
{
    CutStoreyArray storeys{};
    // Storey 1 holds until the first 211; that position and every one after it stay storey 2, so a
    // second 211 changes nothing.
    uint8_t storey = 1;
    for (size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] == kStorey2CutsStart)
            storey = 2;
        storeys[i] = storey;
    }
    return storeys;
}

int storey2CutsStartPosition(const CutCodes &codes)
{
    const auto it = std::find(codes.begin(), codes.end(), kStorey2CutsStart);
    // The answer is 1-based so that 0 can mean none: a 211 in the first slot gives 1.
    return it == codes.end() ? 0 : int(it - codes.begin()) + 1;
}

CutPositions recordCutPositions(const TPodotdelRec &record)
{
    CutPositions positions{};
    for (int i = 0; i < kCutPositions; ++i) {
        const uint16_t percent = record.SECHP[i];
        positions[size_t(i)] = {record.SECH[i], percent != 0, percent};
    }
    return positions;
}

int storey2UsePercent(const CutPositions &positions, Storey2PercentRule rule,
                      const std::function<bool(uint16_t code)> &withYield)
{
    CutCodes codes{};
    for (size_t i = 0; i < positions.size(); ++i)
        codes[i] = positions[i].code;
    const int start = storey2CutsStartPosition(codes);
    if (start == 0)
        return 0;
    int percent = 0;
    for (int p = start; p <= kCutPositions; ++p) {
        const CutPosition &at = positions[size_t(p - 1)];
        // Shown keeps the first percentage and goes on only to meet a 161: codes 211, 5 at 30%,
        // 161 give 30, then 100. Positions of code 0 are skipped even with a percentage.
        if (rule == Storey2PercentRule::Shown) {
            if (at.code == 0)
                continue;
            if (percent == 0 && at.hasPercent)
                percent = at.percent;
            if (at.code == kCutWholeStorey2)
                percent = 100;
            continue;
        }
        // Typed stops at whichever comes first: with the same codes and kind 5 yielding it answers
        // 30. An empty withYield accepts no percentage, so then only a 161 gives a value.
        if (at.hasPercent && at.code != 0 && withYield && withYield(at.code)) {
            percent = at.percent;
            break;
        }
        if (at.code == kCutWholeStorey2) {
            percent = 100;
            break;
        }
    }
    return std::clamp(percent, 0, kMaxStorey2Percent);
}
