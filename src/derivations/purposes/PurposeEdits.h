#pragma once

#include "core/record/SubcompartmentRecord.h"

#include <QList>

#include <cstdint>

// The edits of the ten purpose slots (PREDN, group "nzn") of one record. Slot 1 (element
// 0) is the leading purpose; a packed list has its empty slots (0) at the end.

// Removes every slot holding the code; the others move up, the freed slots at the end
// become 0. True when the code was there.
bool deletePurpose(TPodotdelRec &record, uint16_t code);

// Keeps the first occurrence of every code 1..maxCode that occurs more than once and
// packs the list. Answers the repeated codes in ascending order (empty: unchanged).
// Codes above maxCode are never taken as repeated.
QList<uint16_t> deleteDuplicatedPurposes(TPodotdelRec &record, uint16_t maxCode);

// Every slot holding the old code gets the new one in place. True when one did.
bool replacePurpose(TPodotdelRec &record, uint16_t oldCode, uint16_t newCode);

enum class AddPurposeOutcome { Added, NoFreeSlot };

// Puts the code into the first empty slot, or with leading into slot 1, the purposes
// before the first empty slot moving down one slot into it: nothing is pushed out, also
// in a list whose empty slot is not at its end. Without an empty slot the record is
// left as it is. The code is added even when the list holds it already.
AddPurposeOutcome addPurpose(TPodotdelRec &record, uint16_t code, bool leading);
