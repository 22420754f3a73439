/*
 * Applies the replacement of one code to one record and reports what it did. The species kind
 * walks the rows of both compositions itself. Every other kind reads and writes its single field
 * through the kind table. A zero species code counts as a match only in a row that carries other
 * data, judged by the two row checks.
 */
#include "derivations/replacement/DataReplace.h"

#include "derivations/replacement/DataReplaceKinds.h"

bool isCurrentRowFilled(const TPodotdelRec &record, int row)
{
    return record.UCH[row] != 0 || record.ARE[row] != 0 || record.AGE[row] != 0 || record.H[row] != 0
        || record.D[row] != 0 || record.VXA[row] != 0 || record.V[row] != 0;
}

bool isFutureRowFilled(const TPodotdelRec &record, int row)
{
    return record.BS_UCH[row] != 0 || record.BS_ARE[row] != 0 || record.BS_B[row] != 0
        || record.BS_ZALES_ROW[row] != 0;
}

ReplaceOutcome replaceDataCode(TPodotdelRec &record, int kind, uint16_t oldCode, uint16_t newCode)
{
    if (kind == kKindSpecies) {
        bool changed = false;
        for (int row = 0; row < kCompositionRows; ++row) {
            // Without the row check an old code of 0 would match every unused row. For example,
            // old code 0 and new code 5: a row whose DRV and all numbers are 0 keeps DRV 0, while
            // a row with DRV 0 and AGE 40 gets DRV 5.
            if (record.DRV[row] == oldCode && (oldCode != 0 || isCurrentRowFilled(record, row))) {
                record.DRV[row] = newCode;
                changed = true;
            }
            if (record.BS_DRV[row] == oldCode && (oldCode != 0 || isFutureRowFilled(record, row))) {
                record.BS_DRV[row] = newCode;
                changed = true;
            }
        }
        return changed ? ReplaceOutcome::Changed : ReplaceOutcome::Unchanged;
    }
    const DataReplaceKind *k = dataReplaceKind(kind);
    if (!k || dataReplaceFieldValue(record, kind) != oldCode)
        return ReplaceOutcome::Unchanged;
    // A new code above 255 would be stored as its low byte, for example 300 as 44, so the record
    // is left as it is.
    if (k->width == 1 && (oldCode > 0xFF || newCode > 0xFF))
        return ReplaceOutcome::Unchanged;
    // This is checked only after the old code matched, so a skipped record is always one that held
    // the old code. Deleting (new code 0) is never refused, even when SECHN is 0.
    if (kind == kKindSechn2 && newCode != 0 && newCode == record.SECHN)
        return ReplaceOutcome::SkippedDuplicate;
    setDataReplaceFieldValue(record, kind, newCode);
    return ReplaceOutcome::Changed;
}
