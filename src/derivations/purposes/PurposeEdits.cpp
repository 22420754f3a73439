/*
 * Edits the ten PREDN slots of one record through a local copy: each edit reads the slots out,
 * changes the copy and writes it back only when something changed, so a call that finds nothing
 * leaves the record untouched. Both deletions pack the kept codes to the front, and replacement
 * keeps every position.
 */
#include "derivations/purposes/PurposeEdits.h"

#include <array>

namespace {

constexpr int kSlots = 10;
using Slots = std::array<uint16_t, kSlots>;

// Copied out and back: the record is packed, its members are not aligned.
Slots slotsOf(const TPodotdelRec &record)
{
    Slots slots{};
    for (int i = 0; i < kSlots; ++i)
        slots[i] = record.PREDN[i];
    return slots;
}

void setSlots(TPodotdelRec &record, const Slots &slots)
{
    for (int i = 0; i < kSlots; ++i)
        record.PREDN[i] = slots[i];
}

} // namespace

bool deletePurpose(TPodotdelRec &record, uint16_t code)
{
    const Slots old = slotsOf(record);
    // kept starts all zero, so the n kept codes land in front and the rest stay empty, e.g.
    // [4,9,4,2,0,…] without 4 gives [9,2,0,…]. With code 0, every empty slot counts as found and
    // the list is packed.
    Slots kept{};
    int n = 0;
    bool found = false;
    for (uint16_t value : old) {
        if (value == code)
            found = true;
        else
            kept[n++] = value;
    }
    if (found)
        setSlots(record, kept);
    return found;
}

QList<uint16_t> deleteDuplicatedPurposes(TPodotdelRec &record, uint16_t maxCode)
{
    Slots work = slotsOf(record);
    QList<uint16_t> repeated;
    // The first slot of code j stays and later ones become 0. Codes are tried in ascending order,
    // so repeated comes out sorted, and empty slots are never counted since j starts at 1.
    for (int j = 1; j <= maxCode; ++j) {
        int seen = 0;
        for (uint16_t &value : work) {
            if (value != j)
                continue;
            if (seen++ > 0)
                value = 0;
        }
        if (seen > 1)
            repeated.append(uint16_t(j));
    }
    if (repeated.isEmpty())
        return repeated;
    // Packing runs only when something repeated; otherwise any gaps already in the list stay.
    Slots packed{};
    int n = 0;
    for (uint16_t value : work) {
        if (value != 0)
            packed[n++] = value;
    }
    setSlots(record, packed);
    return repeated;
}

bool replacePurpose(TPodotdelRec &record, uint16_t oldCode, uint16_t newCode)
{
    Slots slots = slotsOf(record);
    bool changed = false;
    for (uint16_t &value : slots) {
        if (value == oldCode) {
            value = newCode;
            changed = true;
        }
    }
    if (changed)
        setSlots(record, slots);
    return changed;
}

AddPurposeOutcome addPurpose(TPodotdelRec &record, uint16_t code, bool leading)
{
    Slots slots = slotsOf(record);
    int free = 0;
    while (free < kSlots && slots[free] != 0)
        ++free;
    if (free == kSlots)
        return AddPurposeOutcome::NoFreeSlot;
    if (leading) {
        // Only the codes before the first free slot shift down one, into that slot, so none is
        // lost: [5,7,0,9,…] with 3 leading gives [3,5,7,9,…].
        for (int i = free; i > 0; --i)
            slots[i] = slots[i - 1];
        slots[0] = code;
    } else {
        slots[free] = code;
    }
    setSlots(record, slots);
    return AddPurposeOutcome::Added;
}
