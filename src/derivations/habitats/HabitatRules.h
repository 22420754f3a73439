#pragma once

#include "core/record/SubcompartmentRecord.h"

#include <QString>
#include <QtGlobal>

// Which Natura 2000 natural habitat type a subcompartment belongs to, decided from its
// record alone by an ordered list of rules. The rules are numbered from 1 as users
// check them against their own manual; the first that holds gives the code.

inline constexpr int kHabitatRuleCount = 33;

// The habitat code of the rule ("91Е0" carries the Cyrillic capital Е, as the
// nomenclature stores it); empty for a number outside 1..kHabitatRuleCount.
QString habitatRuleCode(int rule);

// Whether rule 1..kHabitatRuleCount holds for the record, with the preparation that
// GetHabitat makes but without its Natura and purpose gates.
bool habitatRuleHolds(int rule, const TPodotdelRec &record, qint16 rdgid, qint16 gsid);

// The habitat code or empty: nothing for a record outside every Natura 2000 zone when
// naturaOnly is set, nor for a record with purpose 127 and without purpose 128.
QString GetHabitat(TPodotdelRec rec, qint16 rdgid, qint16 gsid, bool naturaOnly);

// The habitat types the record may hold although no rule assigned one: "91F0", "92A0",
// "9260" in that order, joined with ", "; empty when none.
QString GetPossibleHabitat(TPodotdelRec rec, qint16 rdgid, bool naturaOnly);

// True when the participations of the eleven rows add up to a positive multiple of ten.
bool SS_IsFilled(const TPodotdelRec &rec);
