/*
 * Checks the forest-type derivation against a table of its 49 steps, then runs whole stands
 * through GetVidoveGori. Each step is called alone through forestTypeStep with two stands: one
 * built to meet it and a twin that just misses it. The worked examples show that the first step
 * that applies decides the type, and that ForestTypeSettings moves the altitude and participation
 * thresholds. Before each test the fixture swaps the global NameRecs species list for four
 * entries, and it puts the saved list back afterwards. The steps therefore read only the P
 * parameters set here.
 */
#include "derivations/foresttypes/ForestTypes.h"

#include "core/nomenclature/MainNomenclature.h"

#include "StandRecord.h"

#include <gtest/gtest.h>

namespace {

using S = StandRecord;

// The species parameters the steps read: P3 = 1 marks a conifer (step 14), P1 = 21 a
// poplar (step 33), P4 = 21 or 65 a poplar or willow (step 34).
class ForestTypes : public ::testing::Test {
protected:
    // Saves the global list and then replaces it, because the steps look species up in NameRecs.
    // Species 1 and 2 become conifers, species 70 has P1 = 21 and species 65 has P4 = 65.
    void SetUp() override
    {
        saved_ = NameRecs;
        NameRecs.clear();
        addSpecies(1, 0, 1, 0);
        addSpecies(2, 0, 1, 0);
        addSpecies(70, 21, 2, 0);
        addSpecies(65, 0, 2, 65);
    }
    // Restores the saved list so that the cleared and refilled NameRecs does not leak into other
    // suites that read the nomenclature.
    void TearDown() override { NameRecs = saved_; }

    // P is zero-based, so the P1, P3 and P4 of the note above land in P[0], P[2] and P[3]. For
    // example, addSpecies(70, 21, 2, 0) gives species 70 P[0] = 21, which makes it a poplar for
    // step 33.
    static void addSpecies(quint16 code, qint16 p1, qint16 p3, qint16 p4)
    {
        TNameRec rec;
        rec.TIP = QStringLiteral("dv");
        rec.CODE = code;
        rec.P[0] = p1;
        rec.P[2] = p3;
        rec.P[3] = p4;
        NameRecs.append(rec);
    }

    // Default thresholds for the steps. Examples that move a threshold build their own
    // ForestTypeSettings instead of changing this one.
    const ForestTypeSettings defaults{};

private:
    QList<TNameRec> saved_;
};

// Pairs a step with the code it yields: the meets stand must give that code and the misses stand
// must give 0. From step 21 on, the step number and the code differ; for example, step 21 gives
// 46.
struct StepCase {
    int step;
    int code;
    StandRecord meets;
    StandRecord misses; // one condition just missed
};

// clang-format off
const StepCase kStepCases[] = {
    {1, 1, S{{1, 5}, {2, 5}}.vg(1).vp(1), S{{1, 4}, {2, 6}}.vg(1).vp(1)},
    {2, 2, S{{1, 5}, {2, 5}}.vg(1).vp(3).altitude(800), S{{1, 5}, {2, 5}}.vg(1).vp(3).altitude(799)},
    {3, 3, S{{1, 5}, {2, 5}}.vg(1).vp(4).altitude(799), S{{1, 5}, {2, 5}}.vg(1).vp(4).altitude(800)},
    {4, 4, S{{3, 4}, {11, 6}}.vg(1).vp(1), S{{3, 3}, {11, 7}}.vg(1).vp(1)},
    {5, 5, S{{3, 4}, {11, 6}}.vg(1).vp(4).altitude(500), S{{3, 4}, {11, 6}}.vg(1).vp(4).altitude(499)},
    {6, 6, S{{3, 4}, {11, 6}}.vg(1).vp(5).altitude(499), S{{3, 4}, {11, 6}}.vg(1).vp(5).altitude(500)},
    {7, 7, S{{2, 5}, {1, 5}}.vg(1).vp(1), S{{2, 4}, {1, 6}}.vg(1).vp(1)},
    {8, 8, S{{2, 5}, {1, 5}}.vg(1).vp(3).altitude(800), S{{2, 5}, {1, 5}}.vg(1).vp(3).altitude(799)},
    {9, 9, S{{2, 5}, {1, 5}}.vg(1).vp(3).altitude(799), S{{2, 5}, {1, 5}}.vg(1).vp(3).altitude(800)},
    {10, 10, S{{4, 5}, {11, 5}}.vg(1).vp(1), S{{11, 5}, {4, 5}}.vg(1).vp(1)},
    {11, 11, S{{4, 5}, {11, 5}}.vg(1).vp(3).altitude(500), S{{4, 5}, {11, 5}}.vg(1).vp(3).altitude(499)},
    {12, 12, S{{4, 5}, {11, 5}}.vg(1).vp(3).altitude(499), S{{4, 5}, {11, 5}}.vg(1).vp(3).altitude(500)},
    {13, 13, S{{1, 4}, {2, 3}, {11, 3}}.vg(1).vp(1), S{{1, 4}, {17, 6}}.vg(1).vp(1)},
    {14, 14, S{{5, 1}, {1, 3}, {11, 6}}.vg(1).vp(1), S{{5, 1}, {1, 2}, {11, 7}}.vg(1).vp(1)},
    {15, 15, S{{5, 2}, {6, 2}, {11, 6}}.vg(1).vp(3), S{{5, 2}, {6, 1}, {11, 7}}.vg(1).vp(3)},
    {16, 16, S{{47, 4}, {11, 6}}.vg(1).vp(6), S{{47, 4}, {11, 6}}.vg(1).vp(2)},
    {17, 17, S{{36, 2}, {11, 8}}.vg(5).vp(9), S{{36, 1}, {11, 9}}.vg(5).vp(9)},
    {18, 18, S{{7, 3}, {31, 2}, {11, 5}}.vg(1).vp(3), S{{7, 3}, {30, 2}, {11, 5}}.vg(1).vp(3)},
    {19, 19, S{{11, 6}, {13, 4}}.vg(2).vp(1).altitude(1000).bedrock(1), S{{11, 6}, {13, 4}}.vg(2).vp(1).altitude(1000).bedrock(45)},
    {20, 20, S{{63, 4}, {13, 6}}.vg(2).vp(3), S{{63, 3}, {13, 7}}.vg(2).vp(3)},
    {21, 46, S{{29, 6}, {13, 4}}.vg(2).vp(1), S{{29, 5}, {13, 5}}.vg(2).vp(1)},
    {22, 47, S{{73, 6}, {13, 4}}.vg(4).vp(2), S{{73, 6}, {13, 4}}.vg(4).vp(3)},
    {23, 32, S{{17, 4, 1}, {11, 2}, {13, 4}}.vg(2).vp(1), S{{11, 2, 1}, {17, 4}, {13, 4}}.vg(2).vp(1)},
    {24, 21, S{{13, 3}, {17, 2}, {12, 5}}.vg(2).vp(1).altitude(600), S{{13, 3}, {17, 2}, {12, 5}}.vg(2).vp(1).altitude(599)},
    {25, 24, S{{16, 5}, {12, 5}}.vg(2).vp(1), S{{16, 4}, {12, 6}}.vg(2).vp(1)},
    {26, 22, S{{14, 3}, {15, 2}, {12, 5}}.vg(2).vp(1).altitude(800), S{{14, 3}, {15, 2}, {12, 5}}.vg(2).vp(1).altitude(801)},
    {27, 33, S{{97, 2}, {98, 2}, {12, 6}}.vg(2).vp(2), S{{97, 2}, {98, 1}, {12, 7}}.vg(2).vp(2)},
    {28, 34, S{{97, 2}, {99, 3}, {12, 5}}.vg(2).vp(3), S{{97, 2}, {99, 2}, {12, 6}}.vg(2).vp(3)},
    {29, 30, S{{87, 3}, {12, 7}}.vg(6).vp(1), S{{87, 2}, {12, 8}}.vg(6).vp(1)},
    {30, 31, S{{87, 3}, {12, 7}}.vg(2).vp(4), S{{87, 3}, {12, 7}}.vg(4).vp(4)},
    {31, 23, S{{12, 3}, {28, 2}, {22, 5}}.vg(2).vp(5), S{{12, 3}, {28, 1}, {22, 6}}.vg(2).vp(5)},
    {32, 23, S{{19, 1}, {22, 9}}.vg(2).vp(3), S{{18, 1}, {22, 9}}.vg(2).vp(3)},
    {33, 27, S{{70, 1}, {22, 9}}.vg(7).vp(1), S{{84, 1}, {22, 9}}.vg(7).vp(1)},
    {34, 28, S{{65, 1}, {22, 9}}.vg(2).vp(3), S{{64, 1}, {22, 9}}.vg(2).vp(3)},
    {35, 36, S{{24, 6}, {22, 4}}.vg(2).vp(2), S{{24, 5}, {22, 5}}.vg(2).vp(2)},
    {36, 37, S{{24, 5}, {22, 5}}.vg(2).vp(3), S{{22, 5}, {24, 5}}.vg(2).vp(3)},
    {37, 38, S{{63, 4}, {22, 6}}.vg(4).vp(2).bedrock(7), S{{63, 4}, {22, 6}}.vg(4).vp(2).bedrock(1)},
    {38, 39, S{{11, 5}, {22, 5}}.vg(4).vp(2).bedrock(1), S{{11, 5}, {22, 5}}.vg(4).vp(2).bedrock(7)},
    {39, 40, S{{13, 5}, {22, 5}}.vg(4).vp(2), S{{13, 4}, {22, 6}}.vg(4).vp(2)},
    {40, 42, S{{16, 5}, {22, 5}}.vg(4).vp(2), S{{16, 4}, {22, 6}}.vg(4).vp(2)},
    {41, 41, S{{15, 3}, {18, 2}, {22, 5}}.vg(4).vp(2), S{{15, 3}, {18, 1}, {22, 6}}.vg(4).vp(2)},
    {42, 43, S{{17, 5}, {22, 5}}.vg(4).vp(1), S{{17, 5}, {22, 5}}.vg(2).vp(1)},
    {43, 44, S{{22, 3}, {86, 2}, {12, 5}}.vg(2).vp(1), S{{12, 5}, {22, 3}, {86, 2}}.vg(2).vp(1)},
    {44, 25, S{{28, 3}, {12, 7}}.vg(6).vp(4).altitude(799), S{{28, 2}, {12, 8}}.vg(6).vp(4).altitude(799)},
    {45, 26, S{{78, 3}, {12, 7}}.vg(2).vp(3), S{{78, 3}, {12, 7}}.vg(2).vp(1)},
    {46, 45, S{{27, 3}, {74, 2}, {12, 5}}.vg(6).vp(5), S{{12, 5}, {27, 3}, {74, 2}}.vg(6).vp(5)},
    {47, 48, S{{26, 3}, {104, 3}, {12, 4}}.vg(2).vp(3), S{{26, 3}, {104, 2}, {12, 5}}.vg(2).vp(3)},
    {48, 49, S{{80, 2}, {12, 8}}.vg(4).vp(1), S{{80, 1}, {12, 9}}.vg(4).vp(1)},
    {49, 50, S{{88, 3}, {12, 7}}.vg(2).vp(2), S{{88, 2}, {12, 8}}.vg(2).vp(2)},
};
// clang-format on

} // namespace

TEST_F(ForestTypes, EachStepAppliesToItsStandAndNotToOneJustMissing)
{
    // Ties the table to kForestTypeStepCount, so a step added without a case fails here instead of
    // going untested.
    ASSERT_EQ(std::size(kStepCases), size_t(kForestTypeStepCount));
    for (const StepCase &c : kStepCases) {
        // Most twins move one share or one altitude across a border by a single unit. For example,
        // step 2 meets at altitude 800 and misses at 799, while step 3 does the reverse.
        EXPECT_EQ(forestTypeStep(c.step, c.meets, defaults), c.code) << "step " << c.step;
        EXPECT_EQ(forestTypeStep(c.step, c.misses, defaults), 0) << "step " << c.step;
    }
}

TEST_F(ForestTypes, WorkedExamples)
{
    // Shares of 5 and 5 give code 1. Shares of 4 and 3 miss step 1, which needs 5 and 5, and end
    // on code 13.
    EXPECT_EQ(GetVidoveGori(S{{1, 5}, {2, 5}}.vg(1).vp(1), defaults), 1);
    EXPECT_EQ(GetVidoveGori(S{{1, 4}, {2, 3}}.vg(1).vp(1), defaults), 13);

    // Pine at altitude 800 passes step 2 under the default altitudes. Raising both altitude
    // settings to 900 leaves it below the limit, so step 3's code follows.
    const StandRecord pineCulture = S{{1, 6}, {3, 4}}.vg(1).vp(3).altitude(800);
    EXPECT_EQ(GetVidoveGori(pineCulture, defaults), 2);
    ForestTypeSettings raised;
    raised.altitudes[0] = 900;
    raised.altitudes[1] = 900;
    EXPECT_EQ(GetVidoveGori(pineCulture, raised), 3);

    // The same beech gives 19 on bedrock 1 and 20 on bedrock 45. On bedrock 1 at altitude 900 it
    // also gives 20, so code 19 came here only with bedrock 1 at the higher altitude.
    const StandRecord beech = S{{11, 6}, {13, 4}}.vg(2).vp(3).altitude(1200);
    EXPECT_EQ(GetVidoveGori(StandRecord(beech).bedrock(1), defaults), 19);
    EXPECT_EQ(GetVidoveGori(StandRecord(beech).bedrock(45), defaults), 20);
    EXPECT_EQ(GetVidoveGori(StandRecord(beech).altitude(900).bedrock(1), defaults), 20);

    // With shares of 5 and 5, step 21 misses under the default participation limit, since its own
    // case meets at 6. A limit of 5 or 4 lets the share of species 29 reach code 46.
    const StandRecord rockOak = S{{29, 5}, {13, 5}}.vg(2).vp(1);
    EXPECT_NE(GetVidoveGori(rockOak, defaults), 46);
    for (int limit : {5, 4}) {
        ForestTypeSettings settings;
        settings.participationLimit = limit;
        EXPECT_EQ(GetVidoveGori(rockOak, settings), 46) << limit;
    }
}

TEST_F(ForestTypes, OakCodeFollowsTheAltitude)
{
    // Step 44 picks its code by altitude: 25 below 800 and 41 from 800 upward.
    const StandRecord oak = S{{28, 3}, {12, 7}}.vg(6).vp(4);
    EXPECT_EQ(forestTypeStep(44, StandRecord(oak).altitude(799), defaults), 25);
    EXPECT_EQ(forestTypeStep(44, StandRecord(oak).altitude(800), defaults), 41);
}

TEST_F(ForestTypes, OriginsCarryDownAndOnlyTheFirstStoreyCounts)
{
    // Row 2 of hornbeam takes the origin 1 of row 1 (step 23).
    EXPECT_EQ(forestTypeStep(23, S{{17, 4, 1}, {11, 2, 0}, {13, 4}}.vg(2).vp(1), defaults), 32);
    // A full first storey of beech; the fir of the second storey does not count.
    EXPECT_EQ(GetVidoveGori(S{{12, 10}, {4, 10}}.vg(1).vp(1), defaults), 0);
    // A stand with no rows at all yields 0.
    EXPECT_EQ(GetVidoveGori(StandRecord().vg(1).vp(1), defaults), 0);
}
