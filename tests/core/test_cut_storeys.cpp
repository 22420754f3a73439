#include "core/record/CutStoreys.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

constexpr uint16_t kThinning = 121;  // with yield
constexpr uint16_t kUnderwood = 199; // without yield (P2 above 0)

CutPositions positions(std::initializer_list<std::pair<uint16_t, int>> cuts)
{
    CutPositions p{};
    size_t i = 0;
    for (const auto &[code, percent] : cuts)
        p[i++] = {code, percent > 0, percent};
    return p;
}

bool withYield(uint16_t code)
{
    return code != kUnderwood;
}

TEST(CutStoreys, PositionsFromThe211OnAreStorey2)
{
    const CutCodes codes{101, 171, 211, 121, 0, 0, 0, 0, 0};
    EXPECT_EQ(cutPositionStoreys(codes), (CutStoreyArray{1, 1, 2, 2, 2, 2, 2, 2, 2}));
    EXPECT_EQ(storey2CutsStartPosition(codes), 3);
    EXPECT_TRUE(hasStorey2Cuts(codes));
    const CutCodes without{101, 171, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(cutPositionStoreys(without), (CutStoreyArray{1, 1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_FALSE(hasStorey2Cuts(without));
}

// A 211 in the record's tenth slot is no position: the record has no storey-2 cuts.
TEST(CutStoreys, TenthSlotIsNoPosition)
{
    TPodotdelRec record{};
    record.SECH[0] = 101;
    record.SECHP[0] = 30;
    record.SECH[9] = 211;
    record.SECHP[9] = 40;
    EXPECT_FALSE(hasStorey2Cuts(recordCutCodes(record)));
    EXPECT_EQ(storey2UsePercent(recordCutPositions(record), Storey2PercentRule::Shown), 0);
    record.SECH[8] = 211;
    record.SECHP[8] = 40;
    EXPECT_EQ(storey2UsePercent(recordCutPositions(record), Storey2PercentRule::Shown), 40);
}

TEST(CutStoreys, Storey2PercentByRule)
{
    struct Case {
        CutPositions cuts;
        int shown;
        int typed;
    };
    const Case cases[] = {
        // No 211: storey 1 alone, however the last position reads.
        {positions({{101, 30}, {121, 15}}), 0, 0},
        {positions({{101, 30}, {211, 0}, {121, 15}}), 15, 15},
        // The percentage of a kind without yield counts when shown, not when typed.
        {positions({{211, 0}, {kUnderwood, 20}, {121, 15}}), 20, 15},
        // 161 gives the whole storey: always when shown, when typed only before a percentage.
        {positions({{211, 0}, {161, 0}, {121, 15}}), 100, 100},
        {positions({{211, 0}, {121, 15}, {161, 0}}), 100, 15},
        {positions({{211, 0}, {kUnderwood, 0}}), 0, 0},
        // The first storey-2 percentage wins; the 211 position itself is storey 2.
        {positions({{211, 10}, {121, 15}}), 10, 10},
        // At most the whole storey: 100 is kept, 101 and more are 100.
        {positions({{211, 0}, {121, 100}}), 100, 100},
        {positions({{211, 0}, {121, 101}}), 100, 100},
        {positions({{211, 0}, {121, 255}}), 100, 100},
        {positions({{211, 0}, {121, 256}}), 100, 100},
        {positions({{211, 0}, {121, 99}}), 99, 99},
    };
    int n = 0;
    for (const Case &c : cases) {
        EXPECT_EQ(storey2UsePercent(c.cuts, Storey2PercentRule::Shown), c.shown) << "case " << n;
        EXPECT_EQ(storey2UsePercent(c.cuts, Storey2PercentRule::Typed, withYield), c.typed) << "case " << n;
        ++n;
    }
}

} // namespace
