#pragma once

#include "core/record/SubcompartmentRecord.h"

#include <QtGlobal>

#include <array>

// The forest type ("vgg" 1..50) of a subcompartment by an ordered list of 49 steps over
// its forest group, kind, altitude, bedrock and first-storey composition.

inline constexpr int kForestTypeStepCount = 49;
inline constexpr int kForestTypeThresholdCount = 9;

// What the user can change before a run: the altitude thresholds in metres (the first
// eight bound the cultures of Scots pine, black pine, spruce and fir inside and outside
// their natural zone, the ninth the seed beech forests) and the participation limit of
// the rock oak step.
struct ForestTypeSettings {
    std::array<int, kForestTypeThresholdCount> altitudes{800, 800, 500, 500, 800, 800, 500, 500, 1000};
    int participationLimit = 6;
};

// The code that step 1..kForestTypeStepCount gives for the record, 0 when it does not apply.
quint8 forestTypeStep(int step, const TPodotdelRec &rec, const ForestTypeSettings &settings);

// The code of the first step that applies; 0 when none does.
quint8 GetVidoveGori(const TPodotdelRec &rec, const ForestTypeSettings &settings);
