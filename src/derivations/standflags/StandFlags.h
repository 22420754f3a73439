#pragma once

#include "core/record/SubcompartmentRecord.h"

// Clean-ups of the stock and use entries of one record.

// Every current-composition row without participation loses its density. True when a
// row had one.
bool removeDensityWithoutParticipation(TPodotdelRec &record);

// A use mode of manual modification or redistribution (above 1) in a record without use
// (the eleven POLZ sum to 0) becomes 1, by standard percentage. True when it changed.
bool removeManualUseModeWithoutUse(TPodotdelRec &record);
