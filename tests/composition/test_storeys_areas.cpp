/*
 * Checks how composition rows group into storeys by running sums of participation, the checks
 * built on those sums, the split of a stand's area among rows, and the exact rounding helpers. The
 * rows and areas helpers put kEmpty into every slot a case does not list, while storeys leaves
 * those slots at 0, the number ComputeStoreys gives rows past the last filled one.
 */
#include "composition/CompositionAreas.h"
#include "composition/CompositionStoreys.h"
#include "composition/ExactRounding.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

RowParticipations rows(const std::vector<int> &participations)
{
    RowParticipations result;
    result.fill(kEmpty);
    for (size_t i = 0; i < participations.size(); ++i)
        result[i] = participations[i];
    return result;
}

StoreyNumbers storeys(const std::vector<int> &values)
{
    StoreyNumbers result{};
    for (size_t i = 0; i < values.size(); ++i)
        result[i] = values[i];
    return result;
}

RowAreas areas(const std::vector<int> &values)
{
    RowAreas result;
    result.fill(kEmpty);
    for (size_t i = 0; i < values.size(); ++i)
        result[i] = values[i];
    return result;
}

} // namespace

TEST(CompositionStoreys, RowsGroupIntoStoreysOfTen)
{
    struct Case {
        std::vector<int> participations;
        std::vector<int> expected;
    } const cases[] = {
        {{5, 5, 7, 3}, {1, 1, 2, 2}},
        {{kEmpty, 6, 4}, {-1, 1, 1}},
        {{6, kEmpty, 4}, {1, 0, 2}},
        {{6, 6, 4}, {1, 1, 1}},
        {{5, 5, kEmpty, 10}, {1, 1, 0, 2}},
        {{10, 10}, {1, 2}},
        {{5, 5, 5, 5}, {1, 1, 2, 2}},
        {{}, {}},
        // Sums are whole numbers: 90 + 90 + 80 + 6 is 266, never 10.
        {{90, 90, 80, 6, 10}, {1, 1, 1, 1, 1}},
    };
    // A storey closes when the running sum reaches exactly 10: 5 + 5 closes storey 1, and 7 + 3
    // closes storey 2. A leading empty row gets -1 and an empty row after a storey gets 0; an
    // empty row inside a storey also gets 0, and the next row starts a new storey (6, empty, 4). A
    // sum passing 10 without hitting it keeps all its rows in storey 1 (6 + 6 + 4).
    for (const Case &c : cases)
        EXPECT_EQ(ComputeStoreys(rows(c.participations)), storeys(c.expected));
}

TEST(CompositionStoreys, ViewerKeepsItsOlderGrouping)
{
    std::array<bool, kCompositionRows> stocked{};
    // The viewer keeps the 4 in storey 1 across the empty row, where ComputeStoreys starts storey
    // 2; a stocked row 3 without a participation also joins storey 1.
    EXPECT_EQ(ComputeStoreysViewer(rows({6, kEmpty, 4}), stocked), storeys({1, 0, 1}));
    stocked[2] = true;
    EXPECT_EQ(ComputeStoreysViewer(rows({5, 5, kEmpty}), stocked), storeys({1, 1, 1}));
}

TEST(CompositionStoreys, ChecksOfTheParticipations)
{
    EXPECT_TRUE(StoreysComplete(rows({})));
    EXPECT_FALSE(StoreysComplete(rows({20})));
    EXPECT_TRUE(StoreysComplete(rows({6, 4, 10})));
    EXPECT_FALSE(StoreysComplete(rows({6, kEmpty, 4})));

    EXPECT_FALSE(CompositionEntered(rows({5, 3}), true));
    EXPECT_TRUE(CompositionEntered(rows({10}), true));
    EXPECT_TRUE(CompositionEntered(rows({20}), true));
    EXPECT_TRUE(CompositionEntered(rows({}), true));
    EXPECT_FALSE(CompositionEntered(rows({}), false));
    EXPECT_FALSE(CompositionEntered(rows({90, 90, 80, 6}), true));

    // The result is the zero-based position where the unfinished storey stops: the empty row in
    // the first two cases, and the end of the rows for 10, 3.
    EXPECT_EQ(IncompleteStoreyRow(rows({6, kEmpty, 4})), 1);
    EXPECT_EQ(IncompleteStoreyRow(rows({10, 3, kEmpty, 7})), 2);
    EXPECT_EQ(IncompleteStoreyRow(rows({10, 3})), 2);
    EXPECT_EQ(IncompleteStoreyRow(rows({10, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1})), 0)
        << "unfinished at row 11";
}

TEST(CompositionStoreys, FutureColourGroups)
{
    EXPECT_EQ(FutureColorGroups(rows({6, 4, 10})), storeys({1, 1, 2}));
    // Complete storeys are numbered in order; rows of a storey left unfinished (6 before an empty
    // row, or 6 + 6) get -1, and an empty row gets 0.
    EXPECT_EQ(FutureColorGroups(rows({6, kEmpty, 10})), storeys({-1, 0, 1}));
    EXPECT_EQ(FutureColorGroups(rows({6, 6})), storeys({-1, -1})) << "an empty row follows";
}

TEST(CompositionAreas, AreaSplitByParticipation)
{
    struct Case {
        const char *what;
        int area;
        std::vector<int> participations;
        std::vector<int> expected;
    } const cases[] = {
        {"largest first, the last gives back", 25, {5, 3, 2}, {13, 8, 4}},
        {"sorted 4, 3, 3", 10, {3, 3, 4}, {3, 3, 4}},
        {"sum 11: nothing", 10, {6, 5}, {}},
        {"0.1 ha to the first of two", 1, {3, 7}, {1}},
        {"two entries keep row order", 5, {5, 5}, {3, 2}},
        {"empty rows are passed over", 10, {kEmpty, 4, kEmpty, 6}, {kEmpty, 4, kEmpty, 6}},
        {"an area of 0 gives nothing and divides by nothing", 0, {6, 4}, {}},
        {"only the first storey", 10, {5, 5, 10}, {5, 5}},
    };
    // 2.5 ha is 25 tenths, and 5, 3 and 2 tenths of it are 12.5, 7.5 and 5. The larger rows round
    // first, to 13 and 8, and the last takes the rest, 25 - 13 - 8 = 4. A first storey that does
    // not sum to 10 (6 + 5) gives no split.
    for (const Case &c : cases)
        EXPECT_EQ(SplitAreaByParticipation(rows(c.participations), true, c.area), areas(c.expected))
            << c.what;
    EXPECT_EQ(SplitAreaByParticipation(rows({10}), false, 10), areas({})) << "no species in row 1";
    EXPECT_EQ(SplitAreaByParticipation(rows({10}), true, kEmpty), areas({})) << "no area";
}

TEST(CompositionAreas, AreaSplitByStockShare)
{
    Stand stand;
    stand.area = 10;
    const int participations[] = {10, 10};
    const int v[] = {150, 50};
    for (int i = 0; i < 2; ++i) {
        stand.rows[size_t(i)].species = QStringLiteral("бк");
        stand.rows[size_t(i)].participation = participations[i];
        stand.rows[size_t(i)].v = v[i];
    }
    // 7.5 rounds to the even 8, 2.5 to the even 2.
    EXPECT_EQ(SplitAreaByStock(stand), areas({8, 2}));
    stand.rows[0].v = kEmpty;
    stand.rows[1].v = kEmpty;
    EXPECT_EQ(SplitAreaByStock(stand), areas({10})) << "no stock: the whole area to storey 1";
}

TEST(ExactRounding, HalvesGoTheWayTheRuleSays)
{
    EXPECT_EQ(roundHalfEven(25, 10), 2);
    EXPECT_EQ(roundHalfEven(35, 10), 4);
    EXPECT_EQ(roundHalfUp(25, 10), 3);
    // roundToStep takes halves up: 24.5 steps of 10 give 250, where half even would give 240.
    EXPECT_EQ(roundToStep(10, 245), 250);
    EXPECT_EQ(roundToStep(10, 244), 240);
    // A third argument divides first: 25 / 10 = 2.5 rounds to one step of 5, while 2.4 rounds to
    // none.
    EXPECT_EQ(roundToStep(5, 25, 10), 5);
    EXPECT_EQ(roundToStep(5, 24, 10), 0);
    EXPECT_EQ(heldInWord(-5), 0);
    EXPECT_EQ(heldInWord(70000), 65535);
}
