#pragma once

#include "composition/ExactRounding.h"
#include "composition/Stand.h"

// The values a pass through the composition rows keeps going: a row whose cell is
// filled replaces the value, a row with an empty cell uses the last value before it
// (0 before the first).
struct RowCarry {
    QString species;
    int origin = 0;
    int density = 0; // tenths
    int height = 0;  // tenths of a metre
    int participation = 0;
    int age = 0;
    int bonitet = 0;

    void take(const StandRow &row)
    {
        if (row.hasSpecies())
            species = row.species;
        keep(origin, row.origin);
        keep(density, row.density);
        keep(height, row.height);
        keep(participation, row.participation);
        keep(age, row.age);
        keep(bonitet, row.bonitet);
    }
    // The height in whole metres, halves to the even metre.
    int heightMetres() const { return int(roundHalfEven(height, 10)); }

private:
    static void keep(int &kept, int cell)
    {
        if (hasValue(cell))
            kept = cell;
    }
};
