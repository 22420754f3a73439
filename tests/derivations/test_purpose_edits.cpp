/*
 * Checks the edits on the ten purpose slots of a record, PREDN: deleting a code, dropping repeats,
 * replacing in place, and adding at a free slot or in front. Each case builds a blank record with
 * the listed leading slots and applies one edit. It then compares all ten slots with the expected
 * list padded by zeros, so a write past the listed slots also fails. The 129 passed to the
 * duplicate pass is the largest code that pass counts as repeatable.
 */
#include "derivations/purposes/PurposeEdits.h"

#include "derivations/BlankRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Slots = std::vector<int>;

// Writes the given codes into the leading slots and leaves the rest as the blank record has them,
// which the padded zeros below assume.
TPodotdelRec withPurposes(const Slots &purposes)
{
    TPodotdelRec record = blankRecord();
    for (size_t i = 0; i < purposes.size(); ++i)
        record.PREDN[i] = uint16_t(purposes[i]);
    return record;
}

Slots purposesOf(const TPodotdelRec &record)
{
    Slots slots;
    for (int i = 0; i < 10; ++i)
        slots.push_back(record.PREDN[i]);
    return slots;
}

Slots padded(Slots slots)
{
    slots.resize(10, 0);
    return slots;
}

TEST(PurposeEdits, DeleteRemovesEveryOccurrenceAndPacks)
{
    struct Case {
        Slots before;
        int code;
        bool changed;
        Slots after;
    } cases[] = {
        {{5, 12, 5, 40}, 5, true, {12, 40}},
        {{5, 12, 5, 40}, 7, false, {5, 12, 5, 40}},
        {{12, 0, 40}, 12, true, {0, 40}}, // a gap stays a gap: only the code's slots go
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 10, true, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    // Deleting 5 from {5, 12, 5, 40} drops both copies and moves the later codes up to {12, 40}.
    // An empty slot before the code is moved up with the rest rather than removed.
    for (const Case &c : cases) {
        TPodotdelRec record = withPurposes(c.before);
        EXPECT_EQ(deletePurpose(record, uint16_t(c.code)), c.changed);
        EXPECT_EQ(purposesOf(record), padded(c.after));
    }
}

TEST(PurposeEdits, DuplicatesKeepTheFirstAndReportCodesAscending)
{
    TPodotdelRec record = withPurposes({12, 40, 12, 7, 40});
    // Each repeated code is reported once, in ascending order, and each first occurrence keeps its
    // place, so {12, 40, 12, 7, 40} becomes {12, 40, 7}.
    EXPECT_EQ(deleteDuplicatedPurposes(record, 129), (QList<uint16_t>{12, 40}));
    EXPECT_EQ(purposesOf(record), padded({12, 40, 7}));

    TPodotdelRec clean = withPurposes({12, 0, 40});
    EXPECT_TRUE(deleteDuplicatedPurposes(clean, 129).isEmpty());
    EXPECT_EQ(purposesOf(clean), padded({12, 0, 40})); // unchanged, not packed

    // The largest code itself is counted.
    TPodotdelRec top = withPurposes({129, 5, 129});
    EXPECT_EQ(deleteDuplicatedPurposes(top, 129), (QList<uint16_t>{129}));
    EXPECT_EQ(purposesOf(top), padded({129, 5}));

    // A code above the largest "nzn" code is never taken as repeated.
    TPodotdelRec stray = withPurposes({200, 200, 5});
    EXPECT_TRUE(deleteDuplicatedPurposes(stray, 129).isEmpty());
    EXPECT_EQ(purposesOf(stray), padded({200, 200, 5}));
}

TEST(PurposeEdits, ReplaceInPlaceThenDuplicatesGo)
{
    TPodotdelRec record = withPurposes({12, 40});
    EXPECT_TRUE(replacePurpose(record, 12, 40));
    // Replacing may leave a repeat behind; only the separate duplicate pass removes it.
    EXPECT_EQ(purposesOf(record), padded({40, 40}));
    EXPECT_EQ(deleteDuplicatedPurposes(record, 129), (QList<uint16_t>{40}));
    EXPECT_EQ(purposesOf(record), padded({40}));
    // No slot holds 12 any more, so the call reports no change.
    EXPECT_FALSE(replacePurpose(record, 12, 5));
}

TEST(PurposeEdits, AddAtTheFreeSlotOrInFront)
{
    struct Case {
        Slots before;
        bool leading;
        AddPurposeOutcome outcome;
        Slots after;
    } cases[] = {
        {{12, 40}, false, AddPurposeOutcome::Added, {12, 40, 33}},
        {{12, 40}, true, AddPurposeOutcome::Added, {33, 12, 40}},
        {{}, true, AddPurposeOutcome::Added, {33}},
        {{33}, false, AddPurposeOutcome::Added, {33, 33}},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, false, AddPurposeOutcome::NoFreeSlot, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, true, AddPurposeOutcome::NoFreeSlot, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        // An empty slot before the last one: the front insert moves the purposes down into
        // it and keeps the last one.
        {{1, 0, 3, 4, 5, 6, 7, 8, 9, 10}, true, AddPurposeOutcome::Added, {33, 1, 3, 4, 5, 6, 7, 8, 9, 10}},
        {{1, 0, 3, 4, 5, 6, 7, 8, 9, 10}, false, AddPurposeOutcome::Added, {1, 33, 3, 4, 5, 6, 7, 8, 9, 10}},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 42}, true, AddPurposeOutcome::Added, {33, 0, 0, 0, 0, 0, 0, 0, 0, 42}},
    };
    for (const Case &c : cases) {
        TPodotdelRec record = withPurposes(c.before);
        // With the leading flag the new code goes into slot 0 and the codes shift down as far as
        // the first empty slot. Without it the code fills the first empty slot. With no empty
        // slot, nothing changes.
        EXPECT_EQ(addPurpose(record, 33, c.leading), c.outcome);
        EXPECT_EQ(purposesOf(record), padded(c.after));
    }
}

} // namespace
