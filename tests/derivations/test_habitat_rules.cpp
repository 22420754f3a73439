/*
 * Checks the habitat rules one at a time and then the two lookups built on them. habitatRuleHolds
 * takes a stand, a directorate id and a unit id. Each of the 33 rules gets a stand that meets it
 * and a twin that just misses it, where the miss comes either from the stand or from a different
 * directorate. GetHabitat returns the code of the first rule that holds, subject to purpose and
 * Natura gates. GetPossibleHabitat returns candidate codes joined by commas, under the same gates.
 */
#include "derivations/habitats/HabitatRules.h"

#include "StandRecord.h"

#include <gtest/gtest.h>

namespace {

using S = StandRecord;

// rdgid and gsid go straight to habitatRuleHolds. Rules that depend on them set a non-zero value;
// for example, rule 12 needs unit 10101 and rule 27 needs unit 10203.
struct RuleCase {
    int rule;
    const char *code;
    int rdgid;
    int gsid;
    StandRecord meets;
    // The same stand with one condition just missed; a directorate or unit of 0 keeps
    // the one above.
    StandRecord misses;
    // Non-zero only where the miss comes from the directorate instead of the stand. For example,
    // rule 1 holds in 101 and fails for the same stand in 103.
    int missRdgid = 0;
    int missGsid = 0;
};

// clang-format off
const RuleCase kRuleCases[] = {
    {1, "4070", 101, 0, S{{36, 10}}.vp(6), S{{36, 10}}.vp(6), 103},
    {2, "4080", 102, 0, S{{65, 10}}.altitude(1700), S{{65, 10}}.altitude(1699)},
    {3, "40A0", 0, 0, S{{100, 3}, {11, 7}}.bedrock(7).vp(1), S{{100, 2}, {11, 8}}.bedrock(7).vp(1)},
    {4, "5130", 0, 0, S{{189, 6}, {11, 4}}.altitude(1500).bedrock(45).soil(1),
                      S{{189, 6}, {11, 4}}.altitude(1500).bedrock(45).soil(14)},
    {5, "5210", 102, 0, S{{189, 6}, {11, 4}}.altitude(1500).soil(14), S{{189, 6}, {11, 4}}.altitude(1501).soil(14)},
    {6, "9110", 0, 0, S{{11, 5}, {13, 5}}.richness(3).altitude(900).bedrock(1),
                      S{{11, 5}, {13, 5}}.richness(3).altitude(899).bedrock(1)},
    {7, "9130", 0, 0, S{{11, 5}, {13, 5}}.richness(4).altitude(900).bedrock(1),
                      S{{11, 5}, {13, 5}}.richness(8).altitude(900).bedrock(1)},
    {8, "9150", 0, 0, S{{11, 5}, {13, 5}}.bedrock(7), S{{11, 4}, {13, 6}}.bedrock(7)},
    {9, "9170", 0, 0, S{{13, 3}, {17, 2}, {1, 5}}.altitude(601), S{{13, 3}, {17, 2}, {1, 5}}.altitude(600)},
    {10, "9180", 0, 0, S{{18, 5}, {11, 5}}.slope(20).altitude(300), S{{18, 5}, {11, 5}}.slope(19).altitude(300)},
    {11, "91AA", 103, 0, S{{28, 4}, {11, 6}}.vp(2), S{{28, 4}, {11, 6}}.vp(2), 101},
    {12, "91BA", 0, 10101, S{{4, 4}, {11, 4}, {1, 2}}.vp(1), S{{4, 4}, {11, 5}, {1, 1}}.vp(1)},
    {13, "91CA", 101, 0, S{{1, 5}, {2, 5}}.vg(1).vp(1).altitude(1000), S{{1, 5}, {2, 5}}.vg(1).vp(1).altitude(1000), 104},
    {14, "91D0", 0, 0, S{{47, 1}, {11, 9}}.vg(1).vp(1).altitude(1301).soil(3),
                       S{{47, 1}, {11, 9}}.vg(1).vp(1).altitude(1300).soil(3)},
    {15, "91Е0", 101, 0, S{{21, 3}, {11, 7}}.vp(1).soil(2), S{{21, 3}, {14, 1}, {11, 6}}.vp(1).soil(2)},
    {16, "91Е0", 102, 0, S{{21, 3}, {11, 7}}.vp(1).soil(2).altitude(201), S{{21, 3}, {11, 7}}.vp(1).soil(2).altitude(200)},
    {17, "91F0", 0, 0, S{{14, 1}, {11, 9}}.vp(1).soil(5), S{{14, 1}, {11, 9}}.vp(1).soil(6)},
    {18, "91G0", 101, 0, S{{13, 3}, {17, 2}, {1, 5}}.altitude(600), S{{13, 3}, {17, 2}, {1, 5}}.altitude(601)},
    {19, "91H0", 101, 0, S{{28, 4}, {11, 6}}.vp(1), S{{28, 3}, {11, 7}}.vp(1)},
    {20, "91I0", 101, 0, S{{16, 5, 1}, {11, 5}}.bedrock(24).vp(1), S{{16, 5, 2}, {11, 5}}.bedrock(24).vp(1)},
    {21, "91M0", 0, 0, S{{15, 3}, {16, 2}, {11, 5}}.vp(2), S{{15, 3}, {16, 2}, {11, 5}}.vp(3)},
    {22, "91M0", 102, 0, S{{13, 5}, {11, 5}}.vp(1).altitude(600), S{{13, 5}, {11, 5}}.vp(1).altitude(601)},
    {23, "91S0", 103, 0, S{{63, 4}, {11, 6}}.vp(1), S{{63, 4}, {11, 6}}.vp(1), 102},
    {24, "91W0", 0, 0, S{{11, 5}, {13, 5}}.altitude(899).bedrock(1), S{{11, 5}, {13, 5}}.altitude(900).bedrock(1)},
    {25, "91Z0", 0, 0, S{{99, 4, 3}, {11, 6}}.vp(1), S{{99, 4, 2}, {11, 6}}.vp(1)},
    {26, "9260", 0, 0, S{{87, 2, 1}, {11, 8}}.vp(2), S{{87, 1, 1}, {11, 9}}.vp(2)},
    {27, "9270", 0, 10203, S{{4, 4}, {3, 2}, {11, 4}}, S{{4, 4}, {3, 3}, {11, 3}}},
    {28, "92A0", 102, 0, S{{65, 3}, {11, 7}}.vp(1).soil(1).altitude(200), S{{65, 3}, {11, 7}}.vp(1).soil(1).altitude(201)},
    {29, "92C0", 102, 0, S{{113, 3}, {11, 7}}.vp(1), S{{113, 2}, {11, 8}}.vp(1)},
    {30, "9410", 101, 0, S{{2, 6, 0, 50}, {11, 4}}.vg(1).vp(1).altitude(1200),
                         S{{2, 6, 0, 49}, {11, 4}}.vg(1).vp(1).altitude(1200)},
    {31, "9530", 0, 0, S{{3, 10, 1}}.vg(1).vp(1).altitude(350), S{{3, 10, 2}}.vg(1).vp(1).altitude(350)},
    {32, "9560", 102, 0, S{{36, 3}, {11, 7}}.vg(1), S{{36, 3}, {11, 7}}.vg(2)},
    {33, "95A0", 102, 0, S{{5, 3, 1}, {6, 2, 1}, {1, 5}}.vg(1).vp(1), S{{5, 3, 1}, {6, 2, 2}, {1, 5}}.vg(1).vp(1)},
};
// clang-format on

} // namespace

TEST(HabitatRules, EachRuleHoldsForItsStandAndNotForOneJustMissing)
{
    // Keeps the table in step with kHabitatRuleCount, so a new rule cannot go untested.
    ASSERT_EQ(std::size(kRuleCases), size_t(kHabitatRuleCount));
    for (const RuleCase &c : kRuleCases) {
        EXPECT_EQ(habitatRuleCode(c.rule), QString::fromUtf8(c.code)) << c.rule;
        EXPECT_TRUE(habitatRuleHolds(c.rule, c.meets, qint16(c.rdgid), qint16(c.gsid))) << "rule " << c.rule;
        // A zero miss id reuses the meeting id, so only the stand differs.
        const int rdgid = c.missRdgid ? c.missRdgid : c.rdgid;
        const int gsid = c.missGsid ? c.missGsid : c.gsid;
        EXPECT_FALSE(habitatRuleHolds(c.rule, c.misses, qint16(rdgid), qint16(gsid))) << "rule " << c.rule;
    }
}

TEST(HabitatRules, TheCodeOfTheAlluvialForestsHasACyrillicE)
{
    const QString code = habitatRuleCode(15);
    ASSERT_EQ(code.size(), 4);
    // 0x0415 is the Cyrillic capital Е, so a Latin E in its place would not compare equal.
    EXPECT_EQ(code.at(2), QChar(0x0415));
    EXPECT_EQ(habitatRuleCode(16), code);
}

TEST(HabitatRules, TheFirstRuleThatHoldsDecides)
{
    // Rule 20 comes before rule 21, which the stand also meets.
    const StandRecord oak = S{{16, 10, 1}}.vp(1).bedrock(24);
    // The stand meets rule 21 as well, yet in directorate 101 the answer is rule 20's code.
    EXPECT_TRUE(habitatRuleHolds(21, oak, 101, 0));
    EXPECT_EQ(GetHabitat(oak, 101, 0, false), QStringLiteral("91I0"));
    // Outside rule 20's directorates rule 21 gives the code.
    EXPECT_EQ(GetHabitat(oak, 102, 0, false), QStringLiteral("91M0"));
    // A stand that no rule covers gives an empty string.
    EXPECT_EQ(GetHabitat(S{{22, 10}}.vp(1), 101, 0, false), QString());
}

TEST(HabitatRules, PurposeAndNaturaGates)
{
    const StandRecord beech = S{{11, 10}}.altitude(500).bedrock(1);
    ASSERT_EQ(GetHabitat(beech, 101, 0, false), QStringLiteral("91W0"));
    // Purpose 127 in slot 3 withholds the habitat, and adding purpose 128 in slot 7 brings it
    // back. With the Natura flag on, the plain stand gets nothing, while the one with natura(5)
    // gets its code.
    EXPECT_EQ(GetHabitat(StandRecord(beech).purpose(3, 127), 101, 0, false), QString());
    EXPECT_EQ(GetHabitat(StandRecord(beech).purpose(3, 127).purpose(7, 128), 101, 0, false), QStringLiteral("91W0"));
    EXPECT_EQ(GetHabitat(beech, 101, 0, true), QString());
    EXPECT_EQ(GetHabitat(StandRecord(beech).natura(5), 101, 0, true), QStringLiteral("91W0"));

    const StandRecord chestnut = S{{87, 3}, {11, 7}}.vp(3);
    // The possible lookup obeys the same purpose 127, here in slot 0, and the same Natura flag.
    ASSERT_EQ(GetPossibleHabitat(chestnut, 101, false), QStringLiteral("9260"));
    EXPECT_EQ(GetPossibleHabitat(StandRecord(chestnut).purpose(0, 127), 101, false), QString());
    EXPECT_EQ(GetPossibleHabitat(chestnut, 101, true), QString());
}

TEST(HabitatRules, CarriedOriginAndAgeAndFirstStoreyOnly)
{
    // Row 2 takes the origin 1 of row 1 within the first storey.
    EXPECT_TRUE(habitatRuleHolds(20, S{{11, 5, 1}, {16, 5, 0}}.bedrock(24).vp(1), 101, 0));
    EXPECT_FALSE(habitatRuleHolds(20, S{{11, 5, 2}, {16, 5, 0}}.bedrock(24).vp(1), 101, 0));
    // A second-storey row never counts.
    EXPECT_FALSE(habitatRuleHolds(20, S{{11, 10, 1}, {16, 10, 1}}.bedrock(24).vp(1), 101, 0));
    // Rule 30 reads the age of the nearest row above that has one.
    EXPECT_TRUE(habitatRuleHolds(30, S{{13, 4, 0, 60}, {2, 6, 0, 0}}.vg(1).vp(1).altitude(1200), 101, 0));
    // A composition adding up to 15 is not complete.
    EXPECT_FALSE(habitatRuleHolds(1, S{{36, 10}, {36, 5}}.vp(6), 101, 0));
    // Shares adding up to 20 count as filled, 15 does not, and an empty stand is not filled
    // either.
    EXPECT_TRUE(SS_IsFilled(S{{36, 10}, {36, 10}}));
    EXPECT_FALSE(SS_IsFilled(S{{36, 10}, {36, 5}}));
    EXPECT_FALSE(SS_IsFilled(StandRecord()));
}

TEST(HabitatRules, PossibleHabitatsInTheirOrder)
{
    const StandRecord stand = S{{14, 1}, {65, 3}, {87, 2}, {11, 4}}.vp(1).soil(1).altitude(150);
    // The list depends on the directorate: 92A0 appears in 102 but not in 101, which matches rule
    // 28's directorate. A stand with no candidates gives an empty string.
    EXPECT_EQ(GetPossibleHabitat(stand, 102, false), QStringLiteral("91F0, 92A0, 9260"));
    EXPECT_EQ(GetPossibleHabitat(stand, 101, false), QStringLiteral("91F0, 9260"));
    EXPECT_EQ(GetPossibleHabitat(S{{11, 10}}.vp(1), 102, false), QString());
}
