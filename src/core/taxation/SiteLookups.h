#pragma once

#include <QString>
#include <QtGlobal>

// Which site attributes go together: the admissible values of a habitat type's
// attributes, of a soil's mechanical composition and the altitude range of a region's
// sub-belts. Over an absent table every look-up gives its "not found" answer.

// The table holds a row for the habitat type (for the soil type): only then has it
// anything to propose or to refuse.
bool HabitatTypeKnown(quint16 habitatType);
bool MechanizationSoilKnown(quint16 soilType);

quint16 GetHabitatAttrValue(quint16 habitatType, const QString &attribute, quint16 present);
// Also takes the number of the second field when the first is empty, for "RELEF",
// "POCHVA" and "PODPOIAS".
quint16 GetHabitatAttrValue2(quint16 habitatType, const QString &attribute, quint16 present);
QString GetHabitatAttrText(quint16 habitatType, const QString &attribute);
bool IsHabitatAttrAllowed(quint16 habitatType, const QString &attribute, quint16 value);

quint16 GetMechanizationValue(quint16 soilType, const QString &attribute, quint16 present);
QString GetMechanizationText(quint16 soilType, const QString &attribute);
bool IsMechanizationAllowed(quint16 soilType, const QString &attribute, quint16 value);

// Upper altitude × 65536 + lower altitude of sub-belt n (1..10) of the region; 0 when
// the region gives the sub-belt no range.
quint32 GetGoPPRange(quint16 region, int subBelt);
