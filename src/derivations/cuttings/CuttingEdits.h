#pragma once

#include "core/record/CutStoreys.h"
#include "core/record/SubcompartmentRecord.h"

#include <QString>

#include <cstdint>

// The record's cuttings as text: the PRINT text of every non-empty SECH slot, with
// " (p%)" when its percentage is not 0, joined by ", "; empty without cuttings.
QString GetSechText(const TPodotdelRec &record);

// True when one of the ten SECH slots is not 0.
bool hasCuttings(const TPodotdelRec &record);

// Deletes the cuttings of a record and what follows from them: kinds, percentages,
// intensity, year, management direction and the use with and without branches. The use
// mode becomes 1 (by standard percentage): with no use left no other mode has a meaning,
// and 0 is no mode at all.
void deleteCuttings(TPodotdelRec &record);
inline constexpr uint8_t kStandardUseMode = 1;

class NameTextCache;

// The use percentage the cuttings give storey 1: the percentages of the cuttings up to
// the storey-2 mark whose kind takes one (P2 of "vs" is 0), at most 100.
int cuttingsUsePercent(const TPodotdelRec &record);

// Works the use out again after the cuttings changed, as the description form does when
// a cut changes: the use percentage from the cuttings, then the use over the return
// period when a cutting year is entered, else the standard use. A use kept by hand
// (mode 3) stays as it is; a cut without yield leaves no use. When the use over the
// period needs a table the program lacks, the record is left as it was and the answer
// names the table; otherwise it is empty.
QString recalcUseAfterCuttingChange(TPodotdelRec &record, NameTextCache &names);

// The leading cutting: SECH slot 1, or slot 2 when slot 1 opens storey 2.
uint16_t leadingCutting(const TPodotdelRec &record);

// What deriving the management direction did to a record.
struct CuttingDirectionResult {
    bool passedOver = false;   // no leading cutting: neither looked at nor written
    bool derived = false;      // SECHN was set from the cutting (counted)
    bool noDirection = false;  // SECHN stays 0: with PRC above 0 an error, else a note
    uint16_t cutting = 0;      // the leading cutting
};

// Sets SECHN to the P10 of the leading cutting's "vs" entry; with onlyWhenMissing only
// where SECHN is 0.
CuttingDirectionResult deriveCuttingDirection(TPodotdelRec &record, bool onlyWhenMissing);
