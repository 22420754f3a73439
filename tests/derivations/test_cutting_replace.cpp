/*
 * Tests for replacing cutting codes. They cover applyCuttingRules on single records, the
 * SechReplace and OldSechCheck runs over a small project on disk, and recalcUseAfterCuttingChange,
 * which works out the use again after the cuttings change. withCuts and cutsOf turn a record's
 * SECH/SECHP slots into (kind, percent) pairs and back, so cases read as lists. Run tests reset
 * the global appState, recorded messages and memory log first, because the runs report there.
 */
#include "derivations/BlankRecord.h"
#include "derivations/SmallNomenclature.h"
#include "derivations/SmallProject.h"

#include "core/app/AppState.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/taxation/TaxTables.h"
#include "composition/Stand.h"
#include "derivations/cuttings/CuttingEdits.h"
#include "derivations/cuttings/CuttingReplace.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace {

using Cuts = std::vector<std::pair<int, int>>; // kind, percent

TPodotdelRec withCuts(const Cuts &cuts)
{
    TPodotdelRec record = blankRecord();
    for (size_t i = 0; i < cuts.size(); ++i) {
        record.SECH[i] = uint16_t(cuts[i].first);
        record.SECHP[i] = uint16_t(cuts[i].second);
    }
    return record;
}

// Reads at most 10 slots and stops at the first empty one, so codes after a gap are left out of
// the comparison.
Cuts cutsOf(const TPodotdelRec &record)
{
    Cuts cuts;
    for (int i = 0; i < 10 && record.SECH[i] != 0; ++i)
        cuts.emplace_back(record.SECH[i], record.SECHP[i]);
    return cuts;
}

TEST(CuttingReplace, RulesChangeKindsPairsAndDeletions)
{
    // Each rule is {old 1, old 2 (0: none), new}; new 0 deletes the matched cutting.
    const QList<CuttingRule> rules = {{5, 8, 101}, {11, 0, 104}, {121, 0, 0}, {104, 0, 105}};
    // The rules are applied in one pass, so 11 becomes 104 but does not go on to 105, while a
    // record that already holds 104 becomes 105. A pair matches in either slot order but not
    // across a 211 entry. After a deletion the slots are packed, and a 211 left with nothing after
    // it is dropped.
    struct Case {
        const char *what;
        Cuts before;
        bool changed;
        Cuts after;
    } cases[] = {
        {"one old code", {{11, 20}}, true, {{104, 20}}}, // not chained on to 105
        {"a pair in one storey", {{8, 0}, {5, 30}}, true, {{101, 30}}},
        {"a pair split by storey 2 stays", {{5, 30}, {211, 0}, {8, 10}}, false, {{5, 30}, {211, 0}, {8, 10}}},
        {"half a pair stays", {{5, 30}}, false, {{5, 30}}},
        {"deletion packs the slots", {{121, 20}, {151, 5}}, true, {{151, 5}}},
        {"storey 2 emptied loses its mark", {{151, 5}, {211, 0}, {121, 10}}, true, {{151, 5}}},
        {"an existing new code goes on", {{104, 10}}, true, {{105, 10}}},
        {"nothing to do", {{151, 5}}, false, {{151, 5}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TPodotdelRec record = withCuts(c.before);
        EXPECT_EQ(applyCuttingRules(record, rules), c.changed);
        EXPECT_EQ(cutsOf(record), c.after);
    }
}

TEST(CuttingReplace, RunChangesMarkedRecordsAndLogsBeforeAndAfter)
{
    SmallNomenclature names;
    // State is reset so that the log's last line belongs to this run.
    appState() = AppState{};
    appState().ProjectTitle = QStringLiteral("ДГС Тест");
    appState().ProjectYear = QStringLiteral("2024");
    recordedMessages().clear();
    memoryMessageLog().clear();
    SmallProject project;
    // The fourth argument marks the record. With SechReplace's third argument true, only the
    // marked 2:а changes; 2:б holds the same pair and stays as written.
    project.add(2, "а", 10, true, [](TPodotdelRec &r) { r.SECH[0] = 5; r.SECH[1] = 8; r.SECHP[1] = 40; });
    project.add(2, "б", 10, false, [](TPodotdelRec &r) { r.SECH[0] = 5; r.SECH[1] = 8; });
    project.write();
    auto expected = project.written();
    // The pair 5/8 collapses into one slot with 101, carrying the 40 that stood on code 8, and the
    // second slot empties.
    expected[2][0].SECH[0] = 101;
    expected[2][0].SECHP[0] = 40;
    expected[2][0].SECH[1] = 0;
    expected[2][0].SECHP[1] = 0;
    ASSERT_TRUE(SechReplace(project.path(), {{5, 8, 101}}, true, false));
    project.expectFiles(expected);
    EXPECT_EQ(memoryMessageLog().lines().last(),
              QStringLiteral("2:а - Постепенна (стар код), Първо сечение (стар код) (40%) -> "
                             "Постепенна сеч - първо сечение (40%)"));
}

} // namespace

namespace {

TEST(CuttingReplace, OldCodesAreListedAndNothingIsWritten)
{
    SmallNomenclature names;
    appState() = AppState{};
    recordedMessages().clear();
    memoryMessageLog().clear();
    SmallProject project;
    project.add(6, "а", 10, false, [](TPodotdelRec &r) { r.SECH[0] = 121; r.SECH[1] = 8; });
    project.add(6, "б", 10, false, [](TPodotdelRec &r) { r.SECH[0] = 121; });
    project.write();
    const auto before = project.written();
    // OldSechCheck only reports, so the files compare unchanged. Only 6:а, which holds 8, is
    // counted, and its line names all its cuttings, including 121; 6:б with 121 alone is not
    // counted.
    ASSERT_TRUE(OldSechCheck(project.path()));
    project.expectFiles(before);
    EXPECT_EQ(memoryMessageLog().lines().value(1), QStringLiteral("* подотдели със стари кодове сечи: 1"));
    EXPECT_EQ(memoryMessageLog().lines().last(),
              QStringLiteral("6:а - стари кодове сечи: Прореждане, Първо сечение (стар код)"));
}

} // namespace

namespace {

// Beech in two rows of 300 and 200 m3 on 1.0 ha, with the given cuttings and use mode.
void putStand(TPodotdelRec &record, const Cuts &cuts, int useMode)
{
    for (size_t i = 0; i < cuts.size(); ++i) {
        record.SECH[i] = uint16_t(cuts[i].first);
        record.SECHP[i] = uint16_t(cuts[i].second);
    }
    // AREA is in tenths of a hectare: 10 is 1.0 ha.
    record.AREA = 10;
    const int participations[] = {6, 4};
    const int stocks[] = {300, 200};
    for (int i = 0; i < 2; ++i) {
        record.DRV[i] = 11;
        record.UCH[i] = uint8_t(participations[i]);
        record.V[i] = uint16_t(stocks[i]);
        record.POLZ[i] = 7; // stale
    }
    record.PRC = 99; // stale
    record.POLZV_MODE = uint8_t(useMode);
}

TEST(CuttingReplace, UseIsWorkedOutAgainFromTheNewCuttings)
{
    SmallNomenclature names;
    // Percentages of storey-1 cuttings add up, 20 + 10 = 30, and each row's use is its stock times
    // that percent: 300 × 30% = 90 and 200 × 30% = 60. Cuttings after a 211 do not count, so 151
    // at 10 gives 30 and 20. Mode 2 becomes 1. Mode 3 keeps the uses at 7 while PRC is still set.
    struct Case {
        const char *what;
        Cuts cuts;
        int useMode;
        int percent;
        std::array<int, 2> uses;
        int modeAfter;
    } const cases[] = {
        {"standard use of the summed percentages", {{151, 20}, {121, 10}}, 1, 30, {90, 60}, 1},
        {"a redistributed use becomes the standard one", {{151, 20}}, 2, 20, {60, 40}, 1},
        {"storey 2 cuttings do not count for storey 1", {{151, 10}, {211, 0}, {121, 50}}, 1, 10, {30, 20}, 1},
        {"no cuttings: no use", {}, 1, 0, {0, 0}, 1},
        {"a use kept by hand stays", {{151, 20}}, 3, 20, {7, 7}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TPodotdelRec record = blankRecord();
        putStand(record, c.cuts, c.useMode);
        NameTextCache cache;
        recalcUseAfterCuttingChange(record, cache);
        EXPECT_EQ(record.PRC, c.percent);
        EXPECT_EQ(record.POLZ[0], c.uses[0]);
        EXPECT_EQ(record.POLZ[1], c.uses[1]);
        EXPECT_EQ(record.POLZV_MODE, c.modeAfter);
        EXPECT_EQ(record.V[0], 300); // the stock is not touched
    }
}

TEST(CuttingReplace, RunWorksTheUseOutAgainOnlyWhenAsked)
{
    SmallNomenclature names;
    appState() = AppState{};
    recordedMessages().clear();
    memoryMessageLog().clear();
    // Each pass builds its own project. Without recalcUse, PRC and POLZ keep 99 and 7 even though
    // 121 is gone. With it, the remaining 151 at 10% gives 300 × 10% = 30 and 20.
    for (const bool recalcUse : {false, true}) {
        SCOPED_TRACE(recalcUse);
        SmallProject project;
        project.add(4, "а", 10, false, [](TPodotdelRec &r) { putStand(r, {{151, 10}, {121, 20}}, 1); });
        project.write();
        ASSERT_TRUE(SechReplace(project.path(), {{121, 0, 0}}, false, recalcUse));
        const TPodotdelRec after = project.read(4).at(0);
        EXPECT_EQ(cutsOf(after), (Cuts{{151, 10}}));
        EXPECT_EQ(after.PRC, recalcUse ? 10 : 99);
        EXPECT_EQ(after.POLZ[0], recalcUse ? 30 : 7);
        EXPECT_EQ(after.POLZ[1], recalcUse ? 20 : 7);
    }
}

// A cutting year asks for the use over the period, which a poplar's growth needs the
// growth table for. Without it the record keeps its use and percentage, and the run's
// summary says why; the cuttings are replaced all the same.
TEST(CuttingReplace, UseOverThePeriodWithoutItsTableIsKeptAndSaid)
{
    SmallNomenclature names;
    // Adds species code 60 to the nomenclature, so the record's first row names a known species.
    TNameRec poplar;
    poplar.TIP = QStringLiteral("dv");
    poplar.CODE = 60;
    poplar.PRINT = QStringLiteral("Топола");
    poplar.EKRAN = QStringLiteral("тп");
    NameRecs.append(poplar);
    // Moves both global tables aside and restores them in the destructor, so even a failed ASSERT
    // puts them back.
    struct TablesAside {
        TaxTable growth = std::exchange(GrowthTable, TaxTable());
        TaxTable volume = std::exchange(VolumeTable, TaxTable());
        ~TablesAside()
        {
            GrowthTable = growth;
            VolumeTable = volume;
        }
    } aside;
    const auto poplarWithCuttingYear = [](TPodotdelRec &r) {
        putStand(r, {{151, 10}, {121, 20}}, 1);
        r.DRV[0] = 60;
        r.D[0] = 20;
        r.SECHG = 10;
    };

    TPodotdelRec record = blankRecord();
    poplarWithCuttingYear(record);
    const TPodotdelRec before = record;
    NameTextCache cache;
    // With no growth table the call returns missingTableText(GrowthTable), and memcmp shows the
    // whole record untouched.
    EXPECT_EQ(recalcUseAfterCuttingChange(record, cache), missingTableText(GrowthTable));
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);

    appState() = AppState{};
    recordedMessages().clear();
    memoryMessageLog().clear();
    SmallProject project;
    project.add(4, "а", 10, false, poplarWithCuttingYear);
    project.write();
    // In the run, the rule still deletes 121. PRC and POLZ keep 99 and 7, and the summary gives
    // the reason along with the count of records whose use was not recalculated.
    ASSERT_TRUE(SechReplace(project.path(), {{121, 0, 0}}, false, true));
    const TPodotdelRec after = project.read(4).at(0);
    EXPECT_EQ(cutsOf(after), (Cuts{{151, 10}}));
    EXPECT_EQ(after.PRC, 99);
    EXPECT_EQ(after.POLZ[0], 7);
    EXPECT_TRUE(memoryMessageLog().lines().contains(
        QStringLiteral("* ") + missingTableText(GrowthTable) + QStringLiteral(" Ползването не е преизчислено в 1 подотдела.")))
        << memoryMessageLog().lines().join(u'\n').toStdString();
}

} // namespace
