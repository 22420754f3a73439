/*
 * Two in-place clean-ups of one subcompartment record, each answering whether it changed anything.
 */
#include "derivations/standflags/StandFlags.h"

bool removeDensityWithoutParticipation(TPodotdelRec &record)
{
    bool changed = false;
    for (int row = 0; row < kCompositionRows; ++row) {
        // Only a positive density is cleared, so a row already at 0 is no change.
        if (record.UCH[row] == 0 && record.PYL[row] > 0) {
            record.PYL[row] = 0;
            changed = true;
        }
    }
    return changed;
}

bool removeManualUseModeWithoutUse(TPodotdelRec &record)
{
    // Modes 0 and 1 are never touched.
    if (record.POLZV_MODE <= 1)
        return false;
    for (int row = 0; row < kCompositionRows; ++row) {
        if (record.POLZ[row] != 0)
            return false;
    }
    record.POLZV_MODE = 1;
    return true;
}
