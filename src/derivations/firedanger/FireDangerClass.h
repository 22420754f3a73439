#pragma once

#include "core/record/SubcompartmentRecord.h"

#include <QtGlobal>

#include <array>

// The fire-danger class of a subcompartment by the two regulations, and the
// area-weighted mean class of a compartment.

// By the regulation with classes 1 to 3: from the site type's "tm" parameter P4 and the
// forest group; roads and rides take class 3 when roadsClass3 is set. 0 when the site
// type gives no class; a nomenclature P4 outside 1..3 is passed on as it stands.
quint8 GetKlasPojar2016(const TPodotdelRec &rec, bool roadsClass3);

// By the regulation with classes 1 to 5; always 1 to 5.
quint8 GetKlasPojar(const TPodotdelRec &rec);

// Areas in tenths of a hectare per class 1..5 (element 0 unused).
using FireClassAreas = std::array<quint64, 6>;

// The mean class of the areas, weighting the classes up to topClass (3 or 5, by the
// regulation) over the whole classified area, rounded to the nearest class with halves
// to the even one and computed exactly; 0 when no area is classified.
quint8 roundedMeanFireClass(const FireClassAreas &areas, int topClass);
