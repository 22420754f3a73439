#include "derivations/BlankRecord.h"
#include "derivations/SmallNomenclature.h"
#include "derivations/SmallProject.h"

#include "core/app/AppState.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "derivations/cuttings/CuttingReplace.h"

#include <gtest/gtest.h>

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

Cuts cutsOf(const TPodotdelRec &record)
{
    Cuts cuts;
    for (int i = 0; i < 10 && record.SECH[i] != 0; ++i)
        cuts.emplace_back(record.SECH[i], record.SECHP[i]);
    return cuts;
}

TEST(CuttingReplace, RulesChangeKindsPairsAndDeletions)
{
    const QList<CuttingRule> rules = {{5, 8, 101}, {11, 0, 104}, {121, 0, 0}, {104, 0, 105}};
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
    appState() = AppState{};
    appState().ProjectTitle = QStringLiteral("ДГС Тест");
    appState().ProjectYear = QStringLiteral("2024");
    recordedMessages().clear();
    memoryMessageLog().clear();
    SmallProject project;
    project.add(2, "а", 10, true, [](TPodotdelRec &r) { r.SECH[0] = 5; r.SECH[1] = 8; r.SECHP[1] = 40; });
    project.add(2, "б", 10, false, [](TPodotdelRec &r) { r.SECH[0] = 5; r.SECH[1] = 8; });
    project.write();
    auto expected = project.written();
    expected[2][0].SECH[0] = 101;
    expected[2][0].SECHP[0] = 40;
    expected[2][0].SECH[1] = 0;
    expected[2][0].SECHP[1] = 0;
    ASSERT_TRUE(SechReplace(project.path(), {{5, 8, 101}}, true));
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
    ASSERT_TRUE(OldSechCheck(project.path()));
    project.expectFiles(before);
    EXPECT_EQ(memoryMessageLog().lines().value(1), QStringLiteral("* подотдели със стари кодове сечи: 1"));
    EXPECT_EQ(memoryMessageLog().lines().last(),
              QStringLiteral("6:а - стари кодове сечи: Прореждане, Първо сечение (стар код)"));
}

} // namespace
