/*
 * These tests cover the assortment split that CalcSortiments makes of a subcompartment's use, with
 * two SortRecs rows of percentages on PageFixture's nomenclature. They also cover the messages
 * written to the memory log when cuts are wrong, the storey of each cut from GetSechEtaj, and the
 * words PovrToText makes of damage codes. Each test fills rec through addRow and the cut arrays,
 * then reads the six sums and the logged lines.
 */
#include "PageFixture.h"

#include "printing/DamageWords.h"
#include "printing/DescriptionAssortments.h"

namespace {

class Assortments : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        // Compartment 7 with subcompartment code 1 gives the "7:а" prefix that each expected
        // message begins with.
        rec.OTD = 7;
        rec.POD = 1;
        rec.VG = 1;
        // Thinning (kind 3) and technical cut (kind 7) of pine in forest group 1.
        SortRecs.append({3, 1, {0, 1, 0, 0, 0, 0, 0, 0}, {40, 30, 20, 10, 0, 0}});
        SortRecs.append({7, 1, {0, 1, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 100, 0, 0}});
    }
    // A row is put in storey 1 with both use fields set to use and its stock set to twice that:
    // use 100 gives V = 200.
    void addRow(int row, quint16 species, quint8 share, quint16 use)
    {
        rec.DRV[row] = species;
        rec.UCH[row] = share;
        rec.ETAJ[row] = 1;
        rec.V[row] = use * 2;
        rec.POLZ[row] = use;
        rec.POLZK[row] = use;
    }
    Sortiments run()
    {
        Sortiments values{};
        CalcSortiments(rec, values);
        return values;
    }
    QStringList messages() const { return memoryMessageLog().lines(); }
};

TEST_F(Assortments, NoForestGroupIsReportedAndGivesZeros)
{
    addRow(0, 1, 10, 100);
    rec.SECH[0] = 131;
    rec.SECHP[0] = 20;
    rec.VG = 0;
    // With no forest group, the computation gives all zeros and writes one message naming the
    // subcompartment.
    EXPECT_EQ(run(), (Sortiments{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(messages(), QStringList{"7:а - Липсва вид гора, неможе да бъдат определени сортименти при "
                                      "печат/експорт на таксационни описания"});
}

TEST_F(Assortments, OneCutSplitsTheUseByItsPercentages)
{
    addRow(0, 1, 10, 100);
    rec.SECH[0] = 131;
    rec.SECHP[0] = 20;
    // The 100 of use is split 40/30/20/10 by the thinning row's percentages.
    EXPECT_EQ(run(), (Sortiments{40, 30, 20, 10, 0, 0}));
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(Assortments, UnknownCutCodeStopsSilently)
{
    addRow(0, 1, 10, 100);
    rec.SECH[0] = 131;
    rec.SECHP[0] = 20;
    // Code 99 is not in NameRecs, so the whole result is zeros and nothing is logged.
    rec.SECH[1] = 99;
    EXPECT_EQ(run(), (Sortiments{0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(Assortments, TechnicalCutTakesItsShareOfEachRow)
{
    addRow(0, 1, 10, 100);
    rec.SECH[0] = 131;
    rec.SECHP[0] = 30;
    rec.SECH[1] = 171;
    rec.SECHP[1] = 10;
    // 100 × 10 / 40 = 25 by the technical cut (all firewood), 75 by thinning.
    const SortPercents thinning = DistributeBySortPercents(75, {40, 30, 20, 10, 0, 0});
    const Sortiments values = run();
    EXPECT_EQ(values[0], uint32_t(thinning[0]));
    EXPECT_EQ(values[3], uint32_t(thinning[3]) + 25u);
    // However the rounding falls, the six sums add back to the row's use of 100.
    EXPECT_EQ(values[0] + values[1] + values[2] + values[3] + values[4] + values[5], 100u);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(Assortments, TechnicalAmountNeverExceedsTheRowsUse)
{
    // 3 × 90 / 100 = 2.7 rounds to 3 and then up to 5: more than the row's 3.
    addRow(0, 1, 10, 3);
    rec.SECH[0] = 131;
    rec.SECHP[0] = 10;
    rec.SECH[1] = 171;
    rec.SECHP[1] = 90;
    const Sortiments values = run();
    for (uint32_t value : values)
        EXPECT_LE(value, 3u);
    EXPECT_EQ(values[0] + values[1] + values[2] + values[3] + values[4] + values[5], 3u);
}

TEST_F(Assortments, PercentsAboveAByteAreNotCutDown)
{
    // 256 % would be 0 as a byte, and the share of the technical cut a division by 0.
    addRow(0, 1, 10, 100);
    rec.SECH[0] = 131;
    rec.SECHP[0] = 256;
    rec.SECH[1] = 171;
    rec.SECHP[1] = 256;
    const Sortiments values = run();
    EXPECT_EQ(values[3], 50u + 5u); // half by the technical cut, firewood also from thinning
}

TEST_F(Assortments, CuttingMessages)
{
    addRow(0, 1, 10, 100);
    const struct Case {
        std::array<quint16, 4> cuts;
        std::array<quint16, 4> percents;
        const char *expected;
    } cases[] = {
        {{131, 141}, {20, 10}, "7:а - Некоректна сеч \"ПРОБИРКА 10%\" в позиция 2. Втори вид сеч в етаж 1 се "
                               "допускат само техническа сеч!"},
        {{131, 171, 141}, {20, 10, 0}, "7:а - Некоректна сеч \"ПРОБИРКА\" в позиция 3. Допускат се само два вида "
                                       "сечи за етаж 1!"},
        {{141, 131}, {0, 20}, "7:а - Липсва процент сеч за \"ПРОБИРКА\" в позиция 1."},
        {{131, 211}, {20, 0}, "7:а - Липсва процент за сеч \"ВТОРИ ЕТАЖ\" във втори етаж в позиция 2!"},
        {{131, 211, 141}, {20, 10, 5}, "7:а - Некоректна сеч \"ПРОБИРКА 5%\" за втори етаж  в позиция 3. Допускат "
                                       "се само един вид сеч в етаж 2!"},
        {{131, 211, 141}, {20, 10, 0}, "7:а - Некоректна сеч \"ПРОБИРКА\" за втори етаж в позиция 3. Допускат се "
                                       "само един вид сеч в етаж 2!"},
    };
    // The log is cleared for each case. Cases with fewer cuts have zeros in the rest of their
    // arrays, so all four positions are rewritten and a previous case's cuts do not remain.
    for (const Case &c : cases) {
        memoryMessageLog().clear();
        for (int i = 0; i < 4; ++i) {
            rec.SECH[i] = c.cuts[i];
            rec.SECHP[i] = c.percents[i];
        }
        run();
        EXPECT_TRUE(messages().contains(QString::fromUtf8(c.expected))) << c.expected << "\n"
                                                                        << messages().join('\n').toStdString();
    }
}

TEST_F(Assortments, MissingPercentagesAreNamed)
{
    // Spruce (code 2) has no SortRecs row, so its use is not split and a message names the cut,
    // species and forest group.
    addRow(0, 2, 10, 100);
    rec.SECH[0] = 131;
    rec.SECHP[0] = 20;
    const Sortiments values = run();
    EXPECT_EQ(values[5], 100u); // the balance
    EXPECT_EQ(messages(), QStringList{"7:а - Липсват проценти за сортментиране за вид сеч \"Прореждане\", дърв. вид "
                                      "(2) \"Смърч\", вид гори (1) \"Иглолистни\""});
}

TEST_F(Assortments, UseOfTheLastRowCounts)
{
    // Row 10 is the last one, and its use still counts.
    addRow(10, 1, 10, 100);
    rec.SECH[0] = 131;
    rec.SECHP[0] = 20;
    EXPECT_EQ(run(), (Sortiments{40, 30, 20, 10, 0, 0}));
}

// A 211 starts storey 2 at its position: SECH[2] = 211 makes positions 2 to 8 storey 2. The nine
// results cover SECH[0] to SECH[8] only.
TEST(SechEtaj, SecondStoreyFromTheFirstCut211)
{
    TPodotdelRec rec{};
    rec.SECH[0] = 131;
    rec.SECH[2] = 211;
    rec.SECH[3] = 141;
    rec.SECH[9] = 211;
    SechEtaji storeys{};
    GetSechEtaj(rec, storeys);
    EXPECT_EQ(storeys, (SechEtaji{1, 1, 2, 2, 2, 2, 2, 2, 2}));
}

class DamageWords : public PageFixture {};

// Each code has a degree letter (л, с or з), a tenth of a per cent, and damage letters from the
// "pov" entries, with "х" not among them. All-digit codes and "/" take the other forms listed.
TEST_F(DamageWords, Codes)
{
    const struct {
        const char *code;
        const char *words;
    } cases[] = {
        {"л3", "леко повредени, 30%, обезлистване"},
        {"з10", "загинали, 100%"},
        {"л3г", "леко повредени, 30%, гъбна"},
        {"л3гс", "леко повредени, 30%, гъбна, освен това снеголом"},
        {"с10гс", "силно повредени, 100%, гъбна, освен това снеголом"},
        {"л1г", "леко повредени 10%, гъбна"},
        {"л3х", "леко повредени, 30%, неизвестна повреда (х)"},
        {"/", "неповредени"},
        {"123", "обезлистване, леко 10%, силно 20%, загинали 30%"},
        {"302г", "гъбна, леко 30%, загинали 20%"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PovrToText(QString::fromUtf8(c.code)), QString::fromUtf8(c.words)) << c.code;
}

} // namespace
