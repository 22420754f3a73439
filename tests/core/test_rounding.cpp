/*
 * Pins the rounding helpers down with tables of inputs and results plus one exhaustive sweep.
 * RoundTo5 and RoundTo10 take integers to the nearest multiple, RoundTo10 sends 5 up, and both
 * leave negative input as it is. RoundHalfUp sends halves away from zero and caps large values at
 * 2147483647. RoundToStep rounds non-negative values to the nearest multiple of a step, with
 * halves going up.
 */
#include "core/record/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Rounding, RoundTo5)
{
    const std::pair<int, int> cases[] = {
        {0, 0}, {5, 5}, {10, 10}, {11, 10}, {12, 10}, {13, 15}, {14, 15}, {16, 15},
        {17, 15}, {18, 20}, {19, 20}, {-3, -3}, {-8, -8}, {1234, 1235}, {99, 100},
    };
    for (auto [n, expected] : cases)
        EXPECT_EQ(RoundTo5(n), expected) << n;
}

TEST(Rounding, RoundTo10)
{
    const std::pair<int, int> cases[] = {
        {0, 0}, {1, 0}, {4, 0}, {5, 10}, {14, 10}, {15, 20}, {19, 20}, {20, 20}, {-5, -5}, {995, 1000},
    };
    for (auto [n, expected] : cases)
        EXPECT_EQ(RoundTo10(n), expected) << n;
}

TEST(Rounding, RoundHalfUp)
{
    // 0.49999999999999994 is the largest double below 0.5, and adding 0.5 to it rounds to exactly
    // 1.0 in double arithmetic; this case catches a result formed by flooring x + 0.5.
    const std::pair<double, int> cases[] = {
        {0.0, 0}, {2.5, 3}, {2.49, 2}, {3.5, 4}, {0.5, 1}, {2.4999999999999996, 2},
        {0.49999999999999994, 0}, {-2.5, -3}, {-2.49, -2}, {-0.5, -1}, {7.0, 7}, {1e12, 2147483647},
    };
    for (auto [x, expected] : cases)
        EXPECT_EQ(RoundHalfUp(x), expected) << x;
}

TEST(Rounding, RoundToStepHalfWayGoesUp)
{
    // Half-way cases go up: 7.5 with step 5 gives 10, and 1 with step 2 lies between 0 and 2 and
    // gives 2.
    struct Case {
        uint16_t step;
        double x;
        int expected;
    } const cases[] = {
        {5, 7.4, 5},     {5, 7.5, 10},    {5, 7.49999999999999911, 5}, {5, 2.5, 5},
        {10, 25, 30},    {10, 24.99, 20}, {10, 15, 20},  {10, 14.999999999999998, 10},
        {10, 0, 0},      {1, 2.5, 3},     {1, 2.4999999999999996, 2},  {1, 0.49999999999999994, 0},
        {50, 1025, 1050}, {50, 1024, 1000}, {100, 350, 400}, {5, 1002.5, 1005},
        {10, -7, 0},     {10, -25, -20},  {5, -7.5, -5},  {2, 1, 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RoundToStep(c.step, c.x), c.expected) << c.step << " " << c.x;
}

TEST(Rounding, RoundToStepIsAMultipleNearestToX)
{
    for (uint16_t step : {1, 5, 10, 50}) {
        // Sweeps x from 0 to 500 in tenths, so each x is exact in tenths and the checks below stay
        // in integers.
        for (int tenths = 0; tenths <= 5000; ++tenths) {
            const double x = tenths / 10.0;
            const int r = RoundToStep(step, x);
            ASSERT_EQ(r % step, 0) << step << " " << x;
            // Exactly half-way only when the tenths say so.
            const int twice = 2 * tenths - 20 * r; // 20 * (x - r) in tenths
            // |x - r| <= step / 2 becomes |20(x - r)| <= 10 * step, so no floating comparison is
            // made.
            ASSERT_LE(std::abs(twice), 10 * step) << step << " " << x;
            if (std::abs(twice) == 10 * step) {
                // At exactly half way twice must be negative, meaning r lies above x, so halves
                // went up.
                ASSERT_LT(twice, 0) << step << " " << x;
            }
        }
    }
}
