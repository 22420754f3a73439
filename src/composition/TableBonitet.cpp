/*
 * Fills the bonitet of composition rows from the growth table, using each row's species, origin,
 * age and height. CalcBonitetTabular picks the storey-1 rows with species and participation and
 * hands each to CalcRowBonitet, which takes missing origin, age and height from the nearest row
 * above. CalcStoreyBonitet instead carries those values only within the row's own storey, and only
 * while the bonitet mode is 0. Every path ends in setBonitet, which leaves the row untouched and
 * records the missing table when the growth table is empty.
 */
#include "composition/TableBonitet.h"

#include "composition/CompositionStoreys.h"
#include "core/taxation/TaxTables.h"
#include "core/taxation/VolumeLookups.h"

#include <algorithm>

namespace {

// Without the growth table every class would come out empty: the row keeps its bonitet.
void setBonitet(Stand &stand, StandRow &row, int origin, int age, int height)
{
    if (GrowthTable.isEmpty()) {
        stand.missingTable = missingTableText(GrowthTable);
        return;
    }
    // Origin and age are clamped into the table's unsigned argument ranges, and height is divided
    // by 10, so a stored 235 is passed as 23.5.
    const int b = GetTableBonitet(row.species, quint8(std::clamp(origin, 0, 255)),
                                  quint16(std::clamp(age, 0, 65535)), height / 10.0);
    // A negative result keeps its absolute value and sets the flag, so -3 becomes bonitet 3 marked
    // as outside the table, while 0 becomes kEmpty.
    row.bonitet = b == 0 ? kEmpty : std::abs(b);
    row.bonitetOutsideTable = b < 0;
}

// The value of the nearest row at or above the given one whose cell has one.
int carriedDown(const Stand &stand, int row, int StandRow::*cell)
{
    // Walks upward from this row to row 1 and gives 0 when none has a value; CalcRowBonitet passes
    // that 0 on to the table unchanged.
    for (int r = row; r >= 1; --r) {
        if (hasValue(stand.row(r).*cell))
            return stand.row(r).*cell;
    }
    return 0;
}

} // namespace

void CalcRowBonitet(Stand &stand, int row)
{
    setBonitet(stand, stand.row(row), carriedDown(stand, row, &StandRow::origin),
               carriedDown(stand, row, &StandRow::age), carriedDown(stand, row, &StandRow::height));
}

void CalcBonitetTabular(Stand &stand)
{
    const StoreyNumbers storeys = ComputeStoreys(participationsOf(stand));
    for (int r = 1; r <= kCompositionRows; ++r) {
        const StandRow &row = stand.row(r);
        // The storey array is 0-based while rows are numbered from 1.
        if (row.hasSpecies() && hasValue(row.participation) && storeys[size_t(r - 1)] == 1)
            CalcRowBonitet(stand, r);
    }
    // A command the missing table refused leaves the mode as it was too.
    if (stand.missingTable.isEmpty())
        stand.bonitetMode = 0;
}

void CalcStoreyBonitet(Stand &stand, int row)
{
    // Any mode other than 0 leaves every bonitet as it is.
    if (stand.bonitetMode != 0)
        return;
    const StoreyNumbers storeys = ComputeStoreys(participationsOf(stand));
    const int s = storeys[size_t(row - 1)];
    if (s == -1) {
        stand.row(row).bonitet = kEmpty;
        stand.row(row).bonitetOutsideTable = false;
        return;
    }
    int origin = 0, age = 0, height = 0;
    // origin, age and height persist across iterations, so a row lacking one takes the last value
    // seen above it in the same storey, never one from another storey.
    for (int r = FirstRowOfStorey(s, storeys); r <= LastRowOfStorey(s, storeys); ++r) {
        StandRow &current = stand.row(r);
        if (hasValue(current.origin))
            origin = current.origin;
        if (hasValue(current.age))
            age = current.age;
        if (hasValue(current.height))
            height = current.height;
        // A row without species or without any of the three values is cleared, so it keeps no
        // bonitet from earlier data.
        if (current.hasSpecies() && origin > 0 && age > 0 && height > 0) {
            setBonitet(stand, current, origin, age, height);
        } else {
            current.bonitet = kEmpty;
            current.bonitetOutsideTable = false;
        }
    }
}
