#pragma once

#include "composition/Stand.h"
#include "core/record/Storeys.h"

#include <array>

// Participation of each of the 11 rows, kEmpty for an empty cell.
using RowParticipations = std::array<int, kCompositionRows>;

RowParticipations participationsOf(const Stand &stand);

// The storeys of the rows as the description form groups them: a storey is a run of
// rows whose participations add up to exactly 10; a row without participation below
// an unfinished sum ends that storey. -1 above the first participation, 0 for a later
// row without one. Sums are whole numbers (participations 90, 90, 80, 6 add up to 266).
StoreyNumbers ComputeStoreys(const RowParticipations &participations);
// The older grouping of the single-file viewer (the stored record's own rule): an empty
// row only restarts the sum, and once storey 1 has closed a later row without
// participation that has a species and a stock belongs to storey 1.
StoreyNumbers ComputeStoreysViewer(const RowParticipations &participations,
                                   const std::array<bool, kCompositionRows> &speciesWithStock);

// The storey of the last row that has one; 0 when none has.
int StoreyCount(const StoreyNumbers &storeys);
// The largest entry; 0 when none is positive.
int MaxStorey(const StoreyNumbers &storeys);
// The first (last) row 1..11 of the storey; 1 when no row is in it.
int FirstRowOfStorey(int storey, const StoreyNumbers &storeys);
int LastRowOfStorey(int storey, const StoreyNumbers &storeys);
int StoreySum(int storey, const StoreyNumbers &storeys, const RowParticipations &participations);

// Every storey adds up to exactly 10 (true when no participation is entered).
bool StoreysComplete(const RowParticipations &participations);
// The composition counts as entered: the participations add up to a multiple of 10,
// or, with none, some row has a species.
bool CompositionEntered(const RowParticipations &participations, bool anySpecies);
// The row 1..11 whose participation cell starts the first storey that an empty row
// interrupts; 0 when none is interrupted.
int IncompleteStoreyRow(const RowParticipations &participations);

// Colour groups of the future composition: per row the group 1.. of a run that reaches
// exactly 10, -1 for a run that an empty row ends short of (shown as an error), 0 for
// a row in no group.
std::array<int, kCompositionRows> FutureColorGroups(const RowParticipations &participations);
