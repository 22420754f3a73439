#pragma once

#include "core/record/CutStoreys.h"
#include "core/record/SubcompartmentRecord.h"

#include <QString>

#include <array>
#include <cstdint>

// The storey (1 or 2) of each cutting position 1..9 (element 0 is position 1).
using SechEtaji = CutStoreyArray;
void GetSechEtaj(const TPodotdelRec &record, SechEtaji &storeys);

// The assortment amounts S1..S6 of a record's use, in m3.
using Sortiments = std::array<uint32_t, 6>;

// The names of the cuttings' assortment kinds (P6 of a "vs" entry), 1..11; another kind
// is named by its number.
QString SortKindName(int kind);

// Splits the use with branches of the record by the project's assortment percentages
// of its cuts; problems of the cuttings go to the message window as
// "<compartment>:<name> - <problem>" lines.
void CalcSortiments(const TPodotdelRec &record, Sortiments &values);
