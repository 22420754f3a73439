#pragma once

#include "filter/FilterCriteria.h"
#include "filter/FilterStore.h"

#include "core/record/SubcompartmentRecord.h"
#include "core/record/Storeys.h"

#include <cstdint>

// The storey of each current-composition row as the search sees it: -1 overstorey,
// 0 no storey, 1, 2, ... the storeys. It differs from GetStoreyNumbers in how rows
// without a participation after the first storey are placed.
StoreyNumbers GetEtaj(const TPodotdelRec &record);

struct StandKind {
    uint16_t kind = 0;      // code of the "vn" nomenclature, 0 when none
    uint16_t noDominant = 0; // 1 when no species leads
};
// speciesGroup: P3 of the species' "dv" entry; null asks the nomenclature each time.
StandKind CalcVidNasajdenie(const TPodotdelRec &record, const std::vector<int16_t> *speciesGroup = nullptr);

// Builds the look-ups the criteria need (species groups for the stand kind, holders
// of the property number) so the search asks each table once.
void PrepareFilterLookups(TFilterCriteria &criteria);

// True when the record satisfies every criterion that is set. The tests run cheap
// first and stop at the first that fails.
bool yrdFilter(const TPodotdelRec &record, const TFilterKlupRec &entry, const TFilterCriteria &criteria);
