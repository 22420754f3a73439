/*
 * Assigns each composition row a storey from the participations in UCH, closing a storey each time
 * the running sum reaches exactly 10, and derives the storey count and a storey's first row from
 * that result.
 */
#include "core/record/Storeys.h"

StoreyNumbers GetStoreyNumbers(const TPodotdelRec &record)
{
    StoreyNumbers result{};
    int sum = 0;
    int32_t storey = 1;
    bool participationSeen = false;
    for (int r = 0; r < kCompositionRows; ++r) {
        // Already claimed by the first storey as a row with stock but no participation.
        if (result[r] != 0)
            continue;
        const int participation = record.UCH[r];
        if (participation > 0) {
            result[r] = storey;
            participationSeen = true;
        }
        if (!participationSeen)
            result[r] = -1;
        sum += participation;
        if (sum == 10) {
            // Example: UCH 6, 4, 0, 5, 5 closes storey 1 at the second row; the third row, with a
            // species and stock, is claimed by storey 1, and the last two rows form storey 2.
            if (storey == 1) {
                for (int k = r + 1; k < kCompositionRows; ++k) {
                    if (record.UCH[k] == 0 && record.DRV[k] > 0 && record.V[k] > 0)
                        result[k] = 1;
                }
            }
            ++storey;
            sum = 0;
        } else if (sum != 0 && participation == 0 && participationSeen) {
            sum = 0;
        }
    }
    return result;
}

StoreyNumberBytes GetStoreyNumbersBytes(const TPodotdelRec &record)
{
    const StoreyNumbers storeys = GetStoreyNumbers(record);
    StoreyNumberBytes bytes{};
    for (int r = 0; r < kCompositionRows; ++r)
        bytes[r] = storeys[r] < 0 ? 0 : uint8_t(storeys[r]);
    return bytes;
}

uint8_t GetStoreyCount(const StoreyNumbers &storeys)
{
    for (int r = kCompositionRows - 1; r >= 0; --r) {
        if (storeys[r] >= 1)
            return uint8_t(storeys[r]);
    }
    return 0;
}

int FindStoreyRow(int storey, const StoreyNumbers &storeys)
{
    for (int r = 0; r < kCompositionRows; ++r) {
        if (storeys[r] == storey)
            return r + 1;
    }
    return 1;
}
