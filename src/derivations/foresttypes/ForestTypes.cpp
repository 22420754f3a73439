/*
 * Classifies a subcompartment record into a forest-type code by walking an ordered table of steps.
 * Each step limits the forest group VG and the kind VP, then tests a predicate over a Stand. A
 * Stand copies the record, fills blank origins PR from the rows above, and finds each row's
 * storey, so the predicates read only storey-1 rows. GetVidoveGori returns the first step that
 * gives a nonzero code, so the table's order decides precedence, not the codes themselves.
 * forestTypeStep evaluates a single step by its 1-based position.
 */
#include "derivations/foresttypes/ForestTypes.h"

#include "core/nomenclature/MainNomenclature.h"
#include "core/record/Storeys.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

using Codes = std::initializer_list<int>;

bool in(int value, Codes set)
{
    // A linear search, matching exactly one value in a short code list.
    return std::find(set.begin(), set.end(), value) != set.end();
}

int speciesParam(int species, int n)
{
    // Reads parameter n of a species from the "dv" nomenclature group; the steps use parameters 1,
    // 3 and 4.
    return GetNameParam(QStringLiteral("dv"), quint16(species), n);
}

// The record as the steps read it: origins carried down every row, the first storey
// found.
struct Stand {
    TPodotdelRec rec{};
    StoreyNumberBytes storeys{};
    int first = -1; // the lowest storey-1 row, 0-based
    const ForestTypeSettings &settings;

    Stand(const TPodotdelRec &record, const ForestTypeSettings &options) : rec(record), settings(options)
    {
        // A row with PR 0 inherits the last nonzero origin above it: 2,0,0,1,0 becomes 2,2,2,1,1.
        // Rows above the first nonzero origin keep 0.
        uint8_t origin = 0;
        for (int r = 0; r < kCompositionRows; ++r) {
            if (rec.PR[r] == 0)
                rec.PR[r] = origin;
            else
                origin = rec.PR[r];
        }
        // The storeys are computed from the copy with the filled origins, not from the caller's
        // record.
        storeys = GetStoreyNumbersBytes(rec);
        // first stays -1 when no row is in storey 1, and then every firstIs test is false.
        for (int r = 0; r < kCompositionRows && first < 0; ++r) {
            if (storeys[r] == 1)
                first = r;
        }
    }

    int drv(int r) const { return rec.DRV[r]; }
    int uch(int r) const { return rec.UCH[r]; }
    int altitude() const { return rec.NADM_VIS; }
    // The user's threshold 1..9.
    int threshold(int n) const { return settings.altitudes[n - 1]; }
    bool bedrockR() const { return in(rec.OSN_SKALA, {7, 8, 9, 17, 23, 25, 26, 45, 53, 57, 59, 66}); }

    bool firstIs(Codes species, int minUch = 0) const
    {
        // Only the lowest storey-1 row is tested. With the default minUch of 0, the species alone
        // decides.
        return first >= 0 && in(drv(first), species) && uch(first) >= minUch;
    }
    template <class Condition>
    bool any(Condition condition) const
    {
        for (int r = 0; r < kCompositionRows; ++r) {
            if (storeys[r] == 1 && condition(r))
                return true;
        }
        return false;
    }
    bool any(Codes species, int minUch) const
    {
        return any([&](int r) { return in(drv(r), species) && uch(r) >= minUch; });
    }
    template <class Condition>
    int sum(Condition condition) const
    {
        // Adds the UCH of storey-1 rows that meet the condition. sigma restricts this to a species
        // list: rows of species 5 with 3 and species 6 with 2 give sigma({5, 6}) = 5.
        int total = 0;
        for (int r = 0; r < kCompositionRows; ++r) {
            if (storeys[r] == 1 && condition(r))
                total += uch(r);
        }
        return total;
    }
    int sigma(Codes species) const
    {
        return sum([&](int r) { return in(drv(r), species); });
    }
};

// clang-format off
constexpr Codes kS18 = {7, 8, 9, 31, 32, 33, 34, 35, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46,
                        48, 49, 50, 51, 52, 54, 169, 170, 173, 187, 193, 228, 229, 231, 281, 286, 287};
constexpr Codes kS23 = {19, 25, 56, 58, 64, 75, 87, 88, 94, 95, 96, 101, 103, 104, 105, 107,
                        109, 110, 111, 112, 119, 120, 121, 171, 172, 174, 175, 176, 177, 178, 179,
                        180, 181, 182, 185, 192, 194, 202, 204, 218, 219, 227, 230, 233, 234, 245,
                        246, 280, 282};
// clang-format on
using Values = std::vector<int>;
// An empty list places no restriction, as allowed shows.
const Values kAnyGroup = {};
const Values kCultures = {3, 4, 5};
const Values kAllKinds = {1, 2, 3, 4, 5};

// One row of the decision table: code is the result, and the two lists restrict VG and VP before
// holds is called.
struct Step {
    int code;
    Values groups; // VG; empty: any
    Values kinds;  // VP; empty: any
    bool (*holds)(const Stand &s);
};

// clang-format off
const std::vector<Step> &steps()
{
    // Built once on the first call. Table positions differ from codes (code 32 is tried before
    // 21), and forestTypeStep numbers steps by position.
    static const std::vector<Step> table = {
        {1, {1}, {1}, [](const Stand &s) { return s.firstIs({1}, 5); }},
        {2, {1}, kCultures, [](const Stand &s) { return s.altitude() >= s.threshold(1) && s.firstIs({1}, 5); }},
        {3, {1}, kCultures, [](const Stand &s) { return s.altitude() < s.threshold(2) && s.firstIs({1}, 5); }},
        {4, {1}, {1}, [](const Stand &s) { return s.firstIs({3}, 4); }},
        {5, {1}, kCultures, [](const Stand &s) { return s.altitude() >= s.threshold(3) && s.firstIs({3}, 4); }},
        {6, {1}, kCultures, [](const Stand &s) { return s.altitude() < s.threshold(4) && s.firstIs({3}, 4); }},
        {7, {1}, {1}, [](const Stand &s) { return s.firstIs({2}, 5); }},
        {8, {1}, kCultures, [](const Stand &s) { return s.altitude() >= s.threshold(5) && s.firstIs({2}, 5); }},
        {9, {1}, kCultures, [](const Stand &s) { return s.altitude() < s.threshold(6) && s.firstIs({2}, 5); }},
        {10, {1}, {1}, [](const Stand &s) { return s.firstIs({4}, 5); }},
        {11, {1}, kCultures, [](const Stand &s) { return s.altitude() >= s.threshold(7) && s.firstIs({4}, 5); }},
        {12, {1}, kCultures, [](const Stand &s) { return s.altitude() < s.threshold(8) && s.firstIs({4}, 5); }},
        {13, {1}, {1}, [](const Stand &s) {
            // Step 13 counts storey-1 rows of the listed species with at most 4 each. Shares of 4
            // and 2 pass (two rows, total 6). Shares of 5 and 1 fail, because the 5 is not
            // counted.
            int rows = 0;
            int total = 0;
            for (int r = 0; r < kCompositionRows; ++r) {
                if (s.storeys[r] == 1 && in(s.drv(r), {1, 2, 4, 5, 6, 11, 63}) && s.uch(r) <= 4) {
                    ++rows;
                    total += s.uch(r);
                }
            }
            return rows >= 2 && total >= 6; }},
        {14, {1}, {1}, [](const Stand &s) {
            // a is the share of species 5 and 6, and b is the share of other species whose
            // parameter 3 is 1. a=2 with b=2 passes, while a=0 with b=5 fails.
            const int a = s.sigma({5, 6});
            const int b = s.sum([&](int r) { return !in(s.drv(r), {5, 6}) && speciesParam(s.drv(r), 3) == 1; });
            return a >= 4 || (a >= 1 && a + b >= 4); }},
        {15, {1}, kCultures, [](const Stand &s) { return s.sigma({5, 6}) >= 4; }},
        {16, {1}, {1, 6}, [](const Stand &s) { return s.any({47}, 4); }},
        {17, kAnyGroup, {}, [](const Stand &s) { return s.any({36}, 2); }},
        {18, {1}, kCultures, [](const Stand &s) {
            return s.sum([&](int r) { return s.uch(r) > 0 && in(s.drv(r), kS18); }) >= 5; }},
        {19, {2}, {1, 3, 4, 5}, [](const Stand &s) {
            return s.altitude() >= s.threshold(9) && s.any({11, 63}, 5) && !s.bedrockR(); }},
        {20, {2}, {1, 3, 4, 5}, [](const Stand &s) { return s.any({11}, 5) || s.any({63}, 4); }},
        {46, {2, 4, 6}, {1, 2}, [](const Stand &s) { return s.any({29}, s.settings.participationLimit); }},
        {47, {2, 4, 6}, {1, 2}, [](const Stand &s) { return s.any({73}, 6); }},
        {32, {2}, {1}, [](const Stand &s) {
            // Among storey-1 rows of species 17, 11 or 63 with a share and origin 1, the first
            // such row must be species 17, and their shares must total at least 6. Species 17 at 4
            // followed by 11 at 3 passes; species 11 coming first fails.
            int leader = 0;
            int total = 0;
            for (int r = 0; r < kCompositionRows; ++r) {
                if (s.storeys[r] == 1 && in(s.drv(r), {17, 11, 63}) && s.uch(r) > 0 && s.rec.PR[r] == 1) {
                    if (leader == 0)
                        leader = s.drv(r);
                    total += s.uch(r);
                }
            }
            return leader == 17 && total >= 6; }},
        {21, {2}, {1}, [](const Stand &s) { return s.sigma({13, 17}) >= 5 && s.altitude() >= 600; }},
        {24, {2}, {1}, [](const Stand &s) { return s.any({16}, 5); }},
        {22, {2}, {1}, [](const Stand &s) { return s.sigma({13, 14, 15, 16, 81, 289}) >= 5 && s.altitude() <= 800; }},
        {33, {2}, {1, 2}, [](const Stand &s) { return s.sigma({97, 98, 99}) >= 4; }},
        {34, {2}, kCultures, [](const Stand &s) { return s.sigma({97, 98, 99}) >= 5; }},
        {30, {2, 4, 6}, {1, 2}, [](const Stand &s) { return s.any({87}, 3); }},
        {31, {2}, kCultures, [](const Stand &s) { return s.any({87}, 3); }},
        {23, {2}, kCultures, [](const Stand &s) {
            return s.sigma({12, 13, 14, 15, 16, 28, 76, 77, 78, 79, 80, 81, 289}) >= 5; }},
        {23, {2}, kCultures, [](const Stand &s) { return s.sigma(kS23) >= 1; }},
        {27, {2, 7}, {1, 2}, [](const Stand &s) {
            // A storey-1 row with a positive share of species 85, or of a species whose parameter
            // 1 is 21, is enough.
            return s.sum([&](int r) { return s.drv(r) == 85 || speciesParam(s.drv(r), 1) == 21; }) >= 1; }},
        {28, {2, 7}, kCultures, [](const Stand &s) {
            return s.sum([&](int r) { return in(speciesParam(s.drv(r), 4), {21, 65}); }) >= 1; }},
        {36, {2}, {1, 2}, [](const Stand &s) { return s.any({24}, 6); }},
        {37, {2}, kCultures, [](const Stand &s) { return s.firstIs({24}, 5); }},
        {38, {4}, {2}, [](const Stand &s) { return (s.any({11}, 5) || s.any({63}, 4)) && s.bedrockR(); }},
        {39, {4}, {2}, [](const Stand &s) { return s.firstIs({11, 63}, 5) && !s.bedrockR(); }},
        {40, {4}, {2}, [](const Stand &s) { return s.firstIs({13}, 5); }},
        {42, {4}, {2}, [](const Stand &s) { return s.firstIs({16}, 5); }},
        {41, {4}, {2}, [](const Stand &s) { return s.sigma({13, 15, 16, 18, 25, 81, 89, 289}) >= 5; }},
        {43, {4}, {1, 2}, [](const Stand &s) { return s.firstIs({17}, 5); }},
        {44, {2}, {1, 2}, [](const Stand &s) { return s.sigma({22, 86}) >= 5 && s.firstIs({22, 86}); }},
        // The rock oak's code depends on the altitude: 25 below 800 m, 41 from there up.
        {25, {2, 4, 6}, kAllKinds, [](const Stand &s) { return s.any({28}, 3); }},
        {26, {2}, kCultures, [](const Stand &s) { return s.any({78}, 3); }},
        {45, {2, 6}, kAllKinds, [](const Stand &s) { return s.sigma({27, 74}) >= 5 && s.firstIs({27, 74}); }},
        {48, {2}, kCultures, [](const Stand &s) { return s.sigma({26, 104}) >= 6; }},
        {49, {2, 4, 6}, {1, 2}, [](const Stand &s) { return s.any({80}, 2); }},
        {50, {2}, {1, 2}, [](const Stand &s) { return s.any({88}, 3); }},
    };
    return table;
}
// clang-format on

bool allowed(int value, const Values &set)
{
    // A step passes this test when its list is empty or contains the value.
    return set.empty() || std::find(set.begin(), set.end(), value) != set.end();
}

quint8 apply(const Step &step, const Stand &stand)
{
    // The predicate runs only once the record's group and kind both fit the step.
    if (!allowed(stand.rec.VG, step.groups) || !allowed(stand.rec.VP, step.kinds) || !step.holds(stand))
        return 0;
    // Step 25 gives 41 from 800 m up: an altitude of 750 gives 25, and one of 800 gives 41.
    if (step.code == 25 && stand.altitude() >= 800)
        return 41;
    return quint8(step.code);
}

} // namespace

quint8 forestTypeStep(int step, const TPodotdelRec &rec, const ForestTypeSettings &settings)
{
    // A position outside the table gives 0, the same result as a step that does not apply.
    if (step < 1 || step > kForestTypeStepCount)
        return 0;
    return apply(steps()[step - 1], Stand(rec, settings));
}

quint8 GetVidoveGori(const TPodotdelRec &rec, const ForestTypeSettings &settings)
{
    // One Stand is built and shared by all steps, so origins and storeys are worked out only once
    // per record.
    const Stand stand(rec, settings);
    for (const Step &step : steps()) {
        // The first match wins. A VG 2, VP 1 record with species 11 at 5 and species 29 at 6 gets
        // 20, because step 20 comes before step 46.
        if (const quint8 code = apply(step, stand))
            return code;
    }
    return 0;
}
