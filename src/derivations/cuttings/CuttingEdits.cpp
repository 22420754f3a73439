/*
 * Reads and rewrites the cutting slots of a subcompartment record, which are the ten SECH kinds
 * with their SECHP percentages. These slots are scanned to give text, presence, the use percentage
 * and the leading kind. Deleting clears the slots together with the use fields that come from
 * them. recalcUseAfterCuttingChange rebuilds the use through a Stand built from the record, and
 * writes it back only when the recalculation finished. deriveCuttingDirection reads a nomenclature
 * parameter of the leading cutting into SECHN.
 */
#include "derivations/cuttings/CuttingEdits.h"

#include "composition/PeriodUse.h"
#include "composition/Stand.h"
#include "composition/StandUse.h"
#include "core/nomenclature/MainNomenclature.h"

#include <algorithm>

#include <QStringList>

QString GetSechText(const TPodotdelRec &record)
{
    QStringList items;
    // An empty slot (kind 0) is skipped wherever it stands; it does not end the list.
    for (int i = 0; i < 10; ++i) {
        const uint16_t kind = record.SECH[i];
        if (kind == 0)
            continue;
        QString item = NameCodeToPrint(QStringLiteral("vs"), kind);
        const uint16_t percent = record.SECHP[i];
        if (percent != 0)
            item += QStringLiteral(" (%1%)").arg(percent);
        items.append(item);
    }
    return items.join(QStringLiteral(", "));
}

bool hasCuttings(const TPodotdelRec &record)
{
    for (int i = 0; i < 10; ++i) {
        if (record.SECH[i] != 0)
            return true;
    }
    return false;
}

void deleteCuttings(TPodotdelRec &record)
{
    record.PRC = 0;
    record.SECHG = 0;
    record.SECHN = 0;
    record.POLZV_MODE = kStandardUseMode;
    for (int i = 0; i < 10; ++i) {
        record.SECH[i] = 0;
        record.SECHP[i] = 0;
    }
    for (int row = 0; row < kCompositionRows; ++row) {
        record.POLZ[row] = 0;
        record.POLZK[row] = 0;
    }
}

int cuttingsUsePercent(const TPodotdelRec &record)
{
    int sum = 0;
    // The test looks at slot i-1, so the storey-2 mark's own slot is still read and only the slots
    // after it are left out. Example: A 30, B 50, mark, C 40, where A and B take use, gives 80.
    for (int i = 0; i < 10 && (i == 0 || record.SECH[i - 1] != kStorey2CutsStart); ++i) {
        const uint16_t kind = record.SECH[i];
        if (kind != 0 && record.SECHP[i] != 0 && GetNameParam(QStringLiteral("vs"), kind, 2) == 0)
            sum += record.SECHP[i];
    }
    // Capped, so percentages of 60 and 70 give 100, not 130.
    return std::min(sum, 100);
}

QString recalcUseAfterCuttingChange(TPodotdelRec &record, NameTextCache &names)
{
    // Kept so a recalculation that stops for a missing table can put the old percentage back.
    const uint8_t percentBefore = record.PRC;
    record.PRC = uint8_t(cuttingsUsePercent(record));
    Stand stand = standFromRecord(record, &names);
    if (stand.cutWithoutYield) {
        ClearUseForCutWithoutYield(stand);
    } else if (stand.useMode != 3 && hasValue(stand.returnPeriod)) {
        CalcPolzvByPeriod(stand);
        // A percentage without the use it gives would disagree with the record's use.
        if (!stand.missingTable.isEmpty()) {
            record.PRC = percentBefore;
            return stand.missingTable;
        }
    } else if (stand.useMode < 3) {
        stand.useMode = kStandardUseMode;
        CalcPolzvane(stand);
    } else {
        // Reached with mode 3, or with a higher mode and no return period. The new PRC set above
        // stays in the record, and no stand field is written back.
        return {};
    }
    storeStandInRecord(stand, record);
    return {};
}

uint16_t leadingCutting(const TPodotdelRec &record)
{
    const uint16_t first = record.SECH[0];
    return first == kStorey2CutsStart ? uint16_t(record.SECH[1]) : first;
}

CuttingDirectionResult deriveCuttingDirection(TPodotdelRec &record, bool onlyWhenMissing)
{
    CuttingDirectionResult result;
    if (record.SECH[0] == 0) {
        result.passedOver = true;
        return result;
    }
    result.cutting = leadingCutting(record);
    if (!onlyWhenMissing || record.SECHN == 0) {
        // A parameter that is no direction code leaves the direction unset, not a stray byte.
        const qint16 direction = GetNameParam(QStringLiteral("vs"), result.cutting, 10);
        // Example: a parameter of 300 or -1 leaves SECHN at 0.
        record.SECHN = direction > 0 && direction <= 0xFF ? uint8_t(direction) : 0;
        result.derived = true;
    }
    // Set even when nothing was derived, so a kept SECHN of 0 is reported as well.
    result.noDirection = record.SECHN == 0;
    return result;
}
