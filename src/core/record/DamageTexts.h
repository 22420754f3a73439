#pragma once

#include "core/record/SubcompartmentRecord.h"

#include <QChar>
#include <QString>

#include <array>
#include <cstdint>

// Readings of a row's damage text: a degree part (three digits, or a kind letter л, с,
// з or н and a degree 1..10) followed by one or two cause letters.

// True when the whole text reads as a decimal number: leading blanks, a sign, digits
// with a decimal point "." and an exponent. Of single characters, the digits and "."
// are numbers.
bool IsNumberText(const QString &text);

// The degrees of the three damage kinds.
using DamageDegrees = std::array<uint8_t, 3>;
DamageDegrees ParseDamageText(const QString &text);

// The damaged share of the first storey, in tenths of a degree-weighted participation;
// a row without a damage takes the damage of the row above it.
int CalcDamageShare(const TPodotdelRec &record);

// Whether the damage text of the value has the cause character at its cause position
// (3rd of 3 characters, 4th of 4, 4th or 5th of 5).
bool DamageCodeMatches(QChar cause, int64_t value);

// The "pov" code of the text's cause letter (GetDamageCode of the main nomenclature).
// With three degree digits the cause is the first non-digit and a missing cause or entry
// answers a space (32); otherwise it is the last non-digit after the first character
// and a missing one answers 0, but a text of two characters answers a space. The text
// "/" answers the code of "/" itself.
uint8_t GetDamageTypeCodeFromText(const QString &text);
// The same for the text of a damage value, with no special case for "/".
uint8_t GetDamageTypeCode(int64_t value);
