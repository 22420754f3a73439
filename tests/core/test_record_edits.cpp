// A save puts the user's edits onto the record as the file holds it now: what the user
// changed comes from the form, everything else from the file.

#include "core/record/RecordEdits.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The record as the form showed it when loaded: two species rows, two cuts with percents and a
// scheme text. Each case builds the form's, the file's and the expected record from a fresh copy
// of it.
TPodotdelRec standOfPine()
{
    TPodotdelRec r{};
    r.OTD = 1;
    r.POD = 1;
    r.GTU = 1;
    r.AREA = 33;
    r.DRV[0] = 1;
    r.UCH[0] = 7;
    r.DRV[1] = 2;
    r.UCH[1] = 3;
    r.ETAJ[0] = r.ETAJ[1] = 1;
    r.AGEMAX = 60;
    r.EKNM = 2676;
    r.OBS = 102;
    r.SECH[0] = 121;
    r.SECHP[0] = 10;
    r.SECH[1] = 151;
    r.SECHP[1] = 30;
    setShortStringText(r.SHEMA, QStringLiteral("2x1"));
    return r;
}

} // namespace

// Each case: what the user changed, what the file changed meanwhile, and what is saved.
TEST(RecordEdits, TheUsersFieldsGoOntoTheFilesRecord)
{
    // Each case changes a copy of the shown record three ways: user holds the form's edits, file
    // holds what was saved to the file since loading, and expected holds the record that must come
    // out.
    const struct {
        const char *name;
        void (*user)(TPodotdelRec &);
        void (*file)(TPodotdelRec &);
        void (*expected)(TPodotdelRec &);
    } cases[] = {
        {"a run's forestry section survives an edit of another field",
         [](TPodotdelRec &r) { r.AGEMAX = 90; }, [](TPodotdelRec &r) { r.GTU = 4; },
         [](TPodotdelRec &r) {
             r.AGEMAX = 90;
             r.GTU = 4;
         }},
        {"the user's value wins where both changed the field",
         [](TPodotdelRec &r) { r.AREA = 40; }, [](TPodotdelRec &r) { r.AREA = 35; },
         [](TPodotdelRec &r) { r.AREA = 40; }},
        {"rows are fields of their own: the user's row 1, the file's row 2",
         [](TPodotdelRec &r) { r.UCH[0] = 6; }, [](TPodotdelRec &r) { r.DRV[1] = 9; },
         [](TPodotdelRec &r) {
             r.UCH[0] = 6;
             r.DRV[1] = 9;
         }},
        {"a scheme is one field with its length",
         [](TPodotdelRec &r) { setShortStringText(r.SHEMA, QStringLiteral("3x1")); },
         [](TPodotdelRec &r) { r.MARK = 1; },
         [](TPodotdelRec &r) {
             setShortStringText(r.SHEMA, QStringLiteral("3x1"));
             r.MARK = 1;
         }},
        {"storeys come from the form with an edited participation, though they read back the same",
         [](TPodotdelRec &r) {
             // Only participation is edited, yet the expected storeys are the form's 1 and 1, not
             // the file's 1 and 2, so storeys go with an edited participation as one group.
             r.UCH[0] = 6;
             r.UCH[1] = 4;
             r.ETAJ[0] = r.ETAJ[1] = 1;
         },
         [](TPodotdelRec &r) {
             r.ETAJ[0] = 1;
             r.ETAJ[1] = 2;
         },
         [](TPodotdelRec &r) {
             r.UCH[0] = 6;
             r.UCH[1] = 4;
             r.ETAJ[0] = r.ETAJ[1] = 1;
         }},
        {"the municipality comes from the form with an edited settlement",
         [](TPodotdelRec &r) { r.EKNM = 21498; }, [](TPodotdelRec &r) { r.OBS = 113; },
         [](TPodotdelRec &r) { r.EKNM = 21498; }},
        {"an edited cut takes the cuts as the form lists them, the tenth stays the file's",
         [](TPodotdelRec &r) { r.SECHP[1] = 50; },
         [](TPodotdelRec &r) {
             // The file blanks cut 2, moves it to cut 3 and sets the tenth cut; the expected
             // record keeps the form's cuts with the edited percent and takes only the tenth, 211,
             // from the file.
             r.SECH[1] = 0;
             r.SECH[2] = 151;
             r.SECHP[2] = 30;
             r.SECH[9] = 211;
         },
         [](TPodotdelRec &r) {
             r.SECHP[1] = 50;
             r.SECH[9] = 211;
         }},
        {"a user who changed nothing leaves the file's record whole",
         [](TPodotdelRec &) {}, [](TPodotdelRec &r) {
             // Even bytes in a reserved range and the last PREDN element must come through from
             // the file when the form changed nothing.
             r.SR_KLAS_POJAR = 3;
             r.RESERVED1[5] = 0x7f;
             r.PREDN[9] = 12;
         },
         [](TPodotdelRec &r) {
             r.SR_KLAS_POJAR = 3;
             r.RESERVED1[5] = 0x7f;
             r.PREDN[9] = 12;
         }},
    };
    for (const auto &c : cases) {
        const TPodotdelRec shown = standOfPine();
        TPodotdelRec edited = shown;
        c.user(edited);
        TPodotdelRec now = shown;
        c.file(now);
        TPodotdelRec expected = shown;
        c.expected(expected);
        // Arguments go as the shown record, the form's record, then the file's record as it is
        // now.
        const TPodotdelRec merged = mergeRecordEdits(shown, edited, now);
        // memcmp compares every byte, so reserved bytes and scheme text bytes count as much as the
        // named fields.
        EXPECT_EQ(std::memcmp(&merged, &expected, sizeof merged), 0) << c.name;
    }
}

// No byte of the record is left out: an edit of every byte comes through whole.
TEST(RecordEdits, EveryByteOfTheRecordBelongsToAField)
{
    // Shown is all zeros and is also passed as the file's record, so the form's record is the only
    // source of a non-zero byte.
    TPodotdelRec shown{};
    TPodotdelRec other;
    // 0x5a in every byte makes every byte an edit against the zero record.
    std::memset(&other, 0x5a, sizeof other);
    const TPodotdelRec all = mergeRecordEdits(shown, other, shown);
    // Equality with the form's record means no byte was dropped or taken from the file.
    EXPECT_EQ(std::memcmp(&all, &other, sizeof all), 0);
}
