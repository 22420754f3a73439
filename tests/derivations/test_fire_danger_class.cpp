/*
 * Checks the two fire-danger classifiers and the area-weighted mean class against hand-built
 * stands. Before each test the fixture replaces the global NameRecs nomenclature with six "tm" and
 * "vp" records, so the classifiers see only those parameters, and it restores the saved list
 * afterwards. Each regulation test runs a table of cases through one loop and tags any failure
 * with the case's description. The mean test fills a FireClassAreas array with areas per class and
 * checks half-way rounding, the empty input and the three-class regulation.
 */
#include "derivations/firedanger/FireDangerClass.h"

#include "core/record/LetterCodes.h"
#include "core/nomenclature/MainNomenclature.h"

#include "StandRecord.h"

#include <gtest/gtest.h>

namespace {

using S = StandRecord;

// Site types 10..13 with the fire parameter P4 2, 4, 1 and 3; kind 8 with P2 = 15.
class FireDangerClass : public ::testing::Test {
protected:
    // Letter codes are set up once for the whole suite, ahead of every SetUp.
    static void SetUpTestSuite() { InitLetterCodes(); }
    void SetUp() override
    {
        // The global list is copied before it is cleared so that TearDown can put it back, and no
        // other test sees these six records.
        saved_ = NameRecs;
        NameRecs.clear();
        // Each call sets a single parameter: add("tm", 10, 4, 2) writes P[3] = 2 for site type 10,
        // which the cases below call P4 2.
        add("tm", 10, 4, 2);
        add("tm", 11, 4, 4);
        add("tm", 12, 4, 1);
        add("tm", 13, 4, 3);
        add("vp", 8, 2, 15);
        add("vp", 7, 2, 0);
    }
    void TearDown() override { NameRecs = saved_; }

    static void add(const char *tip, quint16 code, int param, qint16 value)
    {
        TNameRec rec;
        rec.TIP = QString::fromLatin1(tip);
        rec.CODE = code;
        // param is 1-based, so 4 lands in P[3] and 2 in P[1]; every other entry of P keeps the
        // value a default-built TNameRec has.
        rec.P[param - 1] = value;
        NameRecs.append(rec);
    }

private:
    QList<TNameRec> saved_;
};

// Turns a damage text into the value ZSTextToValue gives for it, or -1 when the parse yields
// nothing.
int64_t damage(const char16_t *text)
{
    return ZSTextToValue(QString::fromUtf16(text)).value_or(-1);
}

} // namespace

TEST_F(FireDangerClass, NewRegulation)
{
    struct Case {
        const char *what;
        StandRecord stand;
        bool roads;
        int expected;
    } const cases[] = {
        {"coniferous on P4 2", S().vg(1).vp(1).site(10), false, 2},
        {"broadleaved on P4 2", S().vg(2).vp(1).site(10), false, 3},
        {"broadleaved on P4 1", S().vg(2).vp(1).site(12), false, 2},
        {"broadleaved on P4 3", S().vg(2).vp(1).site(13), false, 3},
        {"broadleaved on P4 4", S().vg(2).vp(1).site(11), false, 0},
        {"coniferous without a site type", S().vg(1).vp(1), false, 1},
        {"broadleaved without a site type", S().vg(3).vp(1), false, 2},
        {"road, class 3 asked", S().vg(1).vp(19).site(12), true, 3},
        {"road, class 3 not asked", S().vg(1).vp(19).site(12), false, 1},
        {"stand, class 3 asked", S().vg(1).vp(1).site(12), true, 1},
        {"site type unknown to the nomenclature", S().vg(1).vp(1).site(99), false, 0},
    };
    // Read together, the table fixes these outcomes. On P4 2, coniferous gives 2 and broadleaved
    // 3. On P4 4 the result is 0. Without a site type the result is 1 or 2. Kind 19 gives 3 only
    // when roads is true and 1 otherwise. A site type absent from NameRecs gives 0.
    for (const Case &c : cases)
        EXPECT_EQ(GetKlasPojar2016(c.stand, c.roads), c.expected) << c.what;
}

TEST_F(FireDangerClass, OldRegulation)
{
    // Storey 1: rows 1-2; storey 2: rows 3-4; storey 3: rows 5-6.
    const auto layered = [](int second, int third) {
        // Row 1 has species 1 at share 10. Rows 2 and 4 lead storeys 2 and 3 at share 5 with
        // density 7, so density × share is 35; the case with density 6 drops this to 30, which its
        // description calls not enough.
        return S{{1, 10}, {second, 5}, {12, 5}, {third, 5}, {12, 5}}.vg(1).vp(1).moisture(5)
            .height(1, 150).density(2, 7).density(4, 7);
    };
    struct Case {
        const char *what;
        StandRecord stand;
        int expected;
    } const cases[] = {
        {"unforested, 4 + 2 bounded to 5", S().vp(8).moisture(5).relief(3), 5},
        {"unforested, moist", S().vp(7).moisture(5), 4},
        {"unforested, dry rocks", S().vp(11).moisture(1), 1},
        {"unforested, middle", S().vp(7).moisture(3), 3},
        {"unforested, steep", S().vp(7).moisture(1).relief(9), 5},
        {"3 - 1 - 1 - 1 - 1 bounded to 1",
         S{{1, 10}, {2, 5}, {12, 5}}.vg(1).vp(6).moisture(1).height(1, 50).density(2, 7), 1},
        {"broadleaved, fresh", S{{11, 10}}.vg(2).vp(1).moisture(3), 4},
        {"coniferous, low first storey", S{{1, 10}}.vg(1).vp(1).moisture(3).height(1, 79), 2},
        {"coniferous, 8 m", S{{1, 10}}.vg(1).vp(1).moisture(3).height(1, 80), 3},
        {"storeys 2 and 3 led by 183", layered(183, 183), 2},
        {"storeys 2 and 3 led by 29", layered(29, 29), 3},
        {"storeys led by 1 and 3", layered(1, 3), 3},
        {"density x participation of 30 is not enough", layered(183, 183).density(2, 6).density(4, 6), 4},
        {"steep slope", S{{11, 10}}.vg(2).vp(1).moisture(3).relief(8), 5},
        {"steep slope, damaged by cause а", S{{11, 10}}.vg(2).vp(1).moisture(3).relief(8).damage(1, damage(u"з2а")), 1},
        {"damage share of 10 is not enough", S{{11, 10}}.vg(2).vp(1).moisture(3).relief(8).damage(1, damage(u"з1а")), 5},
        {"damage of another cause", S{{11, 10}}.vg(2).vp(1).moisture(3).relief(8).damage(1, damage(u"з2б")), 5},
        {"unforested kinds look at no damage", S{{11, 10}}.vp(8).moisture(3).relief(8).damage(1, damage(u"з2а")), 5},
    };
    // By the descriptions, unforested kinds take moisture and relief and are bounded to 1..5.
    // Forested stands subtract from 3 down to 1. Damage changes the steep-slope class only in the
    // single case whose description names cause а, and unforested kinds ignore damage.
    for (const Case &c : cases)
        EXPECT_EQ(GetKlasPojar(c.stand), c.expected) << c.what;
}

TEST(FireDangerMean, RoundsHalvesToTheEvenClassExactly)
{
    // Only the listed classes get an area; every other slot of the value-initialised array stays
    // 0.
    const auto mean = [](std::initializer_list<std::pair<int, quint64>> parts, int topClass = 5) {
        FireClassAreas areas{};
        for (auto [k, area] : parts)
            areas[k] = area;
        return roundedMeanFireClass(areas, topClass);
    };
    // Equal areas on classes 1 and 2 give 1.5, which rounds to 2; classes 2 and 3 give 2.5 → 2;
    // classes 3 and 4 give 3.5 → 4, always toward the even class.
    EXPECT_EQ(mean({{1, 100}, {2, 100}}), 2);
    EXPECT_EQ(mean({{2, 100}, {3, 100}}), 2);
    EXPECT_EQ(mean({{3, 100}, {4, 100}}), 4);
    // One extra unit of area moves the mean off the half: (100·1 + 101·2)/201 ≈ 1.502 → 2, while
    // (101·2 + 100·3)/201 ≈ 2.498 → 2.
    EXPECT_EQ(mean({{1, 100}, {2, 101}}), 2);
    EXPECT_EQ(mean({{2, 101}, {3, 100}}), 2);
    EXPECT_EQ(mean({{2, 100}, {3, 101}}), 3);
    EXPECT_EQ(mean({{5, 7}}), 5);
    // With no area at all the mean is 0, not a class.
    EXPECT_EQ(mean({}), 0);
    // The regulation with three classes weighs classes 1 to 3 over the whole area.
    EXPECT_EQ(mean({{3, 100}, {4, 100}}, 3), 2);
}
