/*
 * Checks how a composition's rows are grouped into storeys by participation. The helper
 * composition builds a TPodotdelRec whose UCH, DRV and V arrays give each row's participation,
 * species and stock. GetStoreyNumbers answers one number for each of the kCompositionRows rows: -1
 * before the first storey and on every row of an empty composition, 0 outside any storey,
 * otherwise the storey. GetStoreyNumbersBytes gives the same numbers with -1 as 0. GetStoreyCount
 * and FindStoreyRow read such numbers.
 */
#include "core/record/Storeys.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Rows 1.. of participation; rows listed in stocked get a species and a stock.
TPodotdelRec composition(const std::vector<int> &participations, const std::vector<int> &stocked = {})
{
    // Value-initialised, so rows past the list have no participation, species or stock.
    TPodotdelRec r{};
    for (size_t i = 0; i < participations.size(); ++i) {
        r.UCH[i] = uint8_t(participations[i]);
        if (participations[i] > 0)
            r.DRV[i] = 1;
    }
    for (int row : stocked) {
        // Rows are numbered from 1. A stocked row gets species 3 and stock 40 whatever its
        // participation, overriding the species 1 set above.
        r.DRV[row - 1] = 3;
        r.V[row - 1] = 40;
    }
    return r;
}

} // namespace

TEST(Storeys, GroupsByParticipationsSummingToTen)
{
    // Participations add up row by row, and a storey closes when they reach 10. For 3, 7, 10 and
    // five 2s, that gives storeys 1, 2 and 3. A sum that passes 10 without meeting it, such as 6 +
    // 6, keeps a single storey.
    struct Case {
        const char *what;
        TPodotdelRec record;
        StoreyNumbers expected;
    } const cases[] = {
        {"leading empty row, stocked row joins storey 1", composition({0, 6, 4, 0, 5, 5}, {4}),
         {-1, 1, 1, 1, 2, 2, 0, 0, 0, 0, 0}},
        {"empty row restarts the sum", composition({6, 0, 4}), {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"stocked row after storey 2 is still storey 1", composition({10, 6, 4, 0}, {4}),
         {1, 2, 2, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"nothing", composition({}), {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
        {"species without stock stays outside", composition({10, 0}, {}), {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a species with neither stock nor participation stays outside",
         [] {
             TPodotdelRec r = composition({10, 0});
             r.DRV[1] = 3;
             return r;
         }(),
         {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"participations overshooting 10 stay one storey", composition({6, 6, 4}), {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"three storeys", composition({3, 7, 10, 2, 2, 2, 2, 2}), {1, 1, 2, 3, 3, 3, 3, 3, 0, 0, 0}},
        {"incomplete storey", composition({3, 3}), {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GetStoreyNumbers(c.record), c.expected) << c.what;
        StoreyNumberBytes bytes{};
        for (int i = 0; i < kCompositionRows; ++i)
            bytes[i] = uint8_t(std::max(0, c.expected[i]));
        EXPECT_EQ(GetStoreyNumbersBytes(c.record), bytes) << c.what;
    }
}

TEST(Storeys, CountIsTheStoreyOfTheLastRowWithOne)
{
    // The count is the storey of the last row with a positive number. That is 1 in the first case,
    // though storey 2 comes earlier, and 0 when every row is -1.
    EXPECT_EQ(GetStoreyCount({1, 2, 2, 1, 0, 0, 0, 0, 0, 0, 0}), 1);
    EXPECT_EQ(GetStoreyCount({-1, 1, 1, 1, 2, 2, 0, 0, 0, 0, 0}), 2);
    EXPECT_EQ(GetStoreyCount({-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}), 0);
    EXPECT_EQ(GetStoreyCount({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3}), 3);
}

TEST(Storeys, FindStoreyRow)
{
    const StoreyNumbers storeys = {-1, 1, 1, 1, 2, 2, 0, 0, 0, 0, 0};
    // The answer is the 1-based row where the number first appears: 0 first appears at row 7. A
    // storey that is absent, such as 3, answers 1.
    EXPECT_EQ(FindStoreyRow(1, storeys), 2);
    EXPECT_EQ(FindStoreyRow(2, storeys), 5);
    EXPECT_EQ(FindStoreyRow(3, storeys), 1);
    EXPECT_EQ(FindStoreyRow(-1, storeys), 1);
    EXPECT_EQ(FindStoreyRow(0, storeys), 7);
}
