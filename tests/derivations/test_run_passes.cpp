// Each run's work on the records of a small project, all and marked only, record by record
// against expectations written out here, and the reports the runs end with.

#include "derivations/BlankRecord.h"
#include "derivations/SmallNomenclature.h"

#include "core/record/SubcompartmentNames.h"
#include "core/util/CsvText.h"
#include "derivations/cuttings/CuttingRuns.h"
#include "derivations/grazing/PashaRun.h"
#include "derivations/purposes/PurposeRun.h"
#include "derivations/replacement/DataReplaceRun.h"
#include "derivations/standflags/StandFlagRuns.h"

#include <QMap>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Files = QMap<uint16_t, QList<TPodotdelRec>>;

// The name goes through PodotdelNameToCode, so the name table built in SetUp must exist first;
// fill runs last and may override the area or the mark.
TPodotdelRec rec(const char *name, int32_t area, bool marked, const std::function<void(TPodotdelRec &)> &fill)
{
    TPodotdelRec record = blankRecord();
    record.POD = PodotdelNameToCode(QString::fromUtf8(name));
    record.AREA = area;
    record.MARK = marked ? 1 : 0;
    fill(record);
    return record;
}

// Visits every record in compartment and file order, as a batch run does; answers
// which records were to be written ("otd:index").
template <class Run>
QStringList visitAll(Run &run, Files &files)
{
    QStringList written;
    // QMap walks compartments in ascending key order, and each record is handed to visit by
    // reference, so the run's edits land in the files map.
    for (auto it = files.begin(); it != files.end(); ++it) {
        for (int i = 0; i < it.value().size(); ++i) {
            if (run.visit(it.key(), it.value()[i]))
                written.append(QStringLiteral("%1:%2").arg(it.key()).arg(i));
        }
    }
    return written;
}

void expectSame(const Files &actual, const Files &expected)
{
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        // memcmp compares whole records, padding included; only compartments and indices present
        // in expected are checked.
        for (int i = 0; i < it.value().size(); ++i)
            EXPECT_EQ(std::memcmp(&actual[it.key()][i], &it.value()[i], sizeof(TPodotdelRec)), 0)
                << "compartment " << it.key() << ", record " << i;
    }
}

class RunPasses : public ::testing::Test {
protected:
    // The name table is rebuilt before each test, since rec needs it to turn names into codes.
    void SetUp() override { BuildPodotdelNames(); }
    SmallNomenclature names;
};

TEST_F(RunPasses, ReplacementOverAllAndOverMarkedRecords)
{
    const Files project = {
        {1, {rec("а", 12, true, [](TPodotdelRec &r) { r.SK = 1; }), rec("б", 30, false, [](TPodotdelRec &r) { r.SK = 3; }),
             rec("в", 5, true, [](TPodotdelRec &) {})}},
        {45, {rec("а", 100, false, [](TPodotdelRec &r) { r.SK = 1; })}},
    };
    // Records with SK 1 are the ones the old choice numbered 2 matches, and the summary reports
    // code 1 for it, so a choice's number is not the SK code itself.
    const DataReplaceChoice oldValue{2, "Високостъблени иглолистни"};
    const DataReplaceChoice newValue{3, "Нискостъблени"};

    Files all = project;
    DataReplaceRun run(6, oldValue, newValue, false);
    // Only the two records holding SK 1 are written; the one with SK 3 and the empty one stay as
    // they were.
    EXPECT_EQ(visitAll(run, all), (QStringList{"1:0", "45:0"}));
    Files expected = project;
    expected[1][0].SK = 3;
    expected[45][0].SK = 3;
    expectSame(all, expected);
    // The changed areas 12 and 100 sum to 112 tenths, printed as 11, the system decimal separator
    // and 2. A line of 54 dashes separates the totals from the per-record lines.
    EXPECT_EQ(run.summary("ДГС Тест", "2024", "0.50 секунди"),
              (QStringList{"Промяна на данни за СТОПАНСКИ КЛАС - ДГС Тест 2024",
                           "* старa стойност: Високостъблени иглолистни (код 1)",
                           "* нова стойност: Нискостъблени (код 3)",
                           QStringLiteral("* общо променени 2 подотдела с площ 11%1 xa за 0.50 секунди")
                               .arg(QString(systemDecimalSeparator()) + "2"),
                           QString(54, '-'), "1:а - нова стойност: Нискостъблени", "45:а - нова стойност: Нискостъблени"}));

    Files marked = project;
    DataReplaceRun markedRun(6, oldValue, newValue, true);
    // With the marked-only flag, the unmarked record in compartment 45 is skipped.
    EXPECT_EQ(visitAll(markedRun, marked), (QStringList{"1:0"}));
    expected = project;
    expected[1][0].SK = 3;
    expectSame(marked, expected);

    // Deleting the value logs the old value's text; filling the empty value reaches
    // only the fields that are empty.
    Files deleted = project;
    DataReplaceRun deletion(6, oldValue, {1, "--- изтрий стойност ---"}, false);
    visitAll(deletion, deleted);
    EXPECT_EQ(deletion.report().lines,
              (QStringList{"1:а - изтрита стойност: Високостъблени иглолистни",
                           "45:а - изтрита стойност: Високостъблени иглолистни"}));
    // Deleting writes 0 into the field.
    EXPECT_EQ(deleted[1][0].SK, 0);
    Files filled = project;
    DataReplaceRun fill(6, {1, "--- без стойност ---"}, newValue, false);
    // Only 1:2 had no value, so it alone is filled; records holding SK 1 or 3 are left alone.
    EXPECT_EQ(visitAll(fill, filled), (QStringList{"1:2"}));
    EXPECT_EQ(filled[1][2].SK, 3);

    // Nothing found with the marked-only box: the box names marked data.
    Files none = project;
    DataReplaceRun nothing(6, {4, "Стопански клас с голям код"}, newValue, true);
    EXPECT_TRUE(visitAll(nothing, none).isEmpty());
    // No record matched, so changedAny is false. The not-found text speaks of marked data because
    // of the flag.
    EXPECT_FALSE(nothing.changedAny());
    EXPECT_EQ(nothing.nothingFoundCaption("ДГС Тест", "2024"), QStringLiteral("Промяна на СТОПАНСКИ КЛАС - ДГС Тест 2024"));
    EXPECT_EQ(nothing.nothingFoundText(),
              QStringLiteral("Не бяха открити маркирани данни в които съществува СТОПАНСКИ КЛАС със стойност "
                             "\"Стопански клас с голям код\"."));
}

TEST_F(RunPasses, SecondDirectionDuplicateIsCountedButNotWrittenNorSummed)
{
    const Files project = {
        {3, {rec("а", 20, false, [](TPodotdelRec &r) { r.SECHN = 3; r.SECHN2 = 1; }),
             rec("б", 40, false, [](TPodotdelRec &r) { r.SECHN = 5; r.SECHN2 = 1; })}},
    };
    Files files = project;
    // Both records hold SECHN2 1 and so match. However, а already has SECHN 3, so the new value
    // would repeat its first direction.
    DataReplaceRun run(kKindSechn2, {2, "Естествено възобновяване"}, {3, "Реконструкция"}, false);
    EXPECT_EQ(visitAll(run, files), (QStringList{"3:1"}));
    // The skipped record still counts as changed and gets its own log line. It is not written,
    // though, and its area of 20 is left out of the 40 tenths.
    EXPECT_EQ(run.report().changed, 2);
    EXPECT_EQ(run.report().areaTenths, 40);
    EXPECT_EQ(run.report().lines, (QStringList{"3:а - пропусната дублирана стойност: Реконструкция",
                                               "3:б - нова стойност: Реконструкция"}));
    EXPECT_EQ(files[3][0].SECHN2, 1);
    EXPECT_EQ(files[3][1].SECHN2, 3);
}

TEST_F(RunPasses, PurposeRunsOverAllAndMarked)
{
    const Files project = {
        {2, {rec("а", 10, true, [](TPodotdelRec &r) { r.PREDN[0] = 5; r.PREDN[1] = 12; r.PREDN[2] = 5; r.PREDN[3] = 40; }),
             rec("б", 20, false, [](TPodotdelRec &r) { r.PREDN[0] = 12; r.PREDN[1] = 40; }),
             rec("в", 30, true, [](TPodotdelRec &r) {
                 for (int i = 0; i < 10; ++i)
                     r.PREDN[i] = uint16_t(i + 1);
             })}},
    };
    {
        Files files = project;
        // Code 5 appears twice in а and once in в. The later codes in в move up one slot, and its
        // last slot becomes 0.
        PurposeRun run = PurposeRun::deletion(5, "Зелена зона", false);
        EXPECT_EQ(visitAll(run, files), (QStringList{"2:0", "2:2"}));
        Files expected = project;
        const uint16_t first[10] = {12, 40};
        std::memcpy(expected[2][0].PREDN, first, sizeof first);
        const uint16_t third[10] = {1, 2, 3, 4, 6, 7, 8, 9, 10, 0};
        std::memcpy(expected[2][2].PREDN, third, sizeof third);
        expectSame(files, expected);
        EXPECT_EQ(run.report().lines, (QStringList{"2:а - изтрито предназначение \"Зелена зона\"",
                                                   "2:в - изтрито предназначение \"Зелена зона\""}));
        // Only the heading and the code line of the summary are checked.
        EXPECT_EQ(run.summary("Т", "2024", "1.00 секунди").mid(0, 2),
                  (QStringList{"Изтриване на предназначение - Т 2024", "* код (5): Зелена зона"}));
    }
    {
        Files files = project;
        PurposeRun run = PurposeRun::replacement(12, "Залесяване на голини", 40, "Защитни гори", true);
        // Only а is marked and holds 12; в is marked but has no 12, and б holds 12 but is not
        // marked.
        EXPECT_EQ(visitAll(run, files), (QStringList{"2:0"}));
        EXPECT_EQ(files[2][0].PREDN[1], 40);
        EXPECT_EQ(files[2][1].PREDN[0], 12); // not marked
        EXPECT_EQ(run.report().lines, (QStringList{"2:а - променено предназначение"}));
    }
    {
        Files files = project;
        PurposeRun run = PurposeRun::duplicatesDeletion();
        // Only а holds a repeated code, 5, whose name the log gives; after the pass its slots read
        // 5, 12, 40.
        EXPECT_EQ(visitAll(run, files), (QStringList{"2:0"}));
        EXPECT_EQ(run.report().lines, (QStringList{"2:а - изтрито дублирано предназначение \"Зелена зона\""}));
        EXPECT_EQ(files[2][0].PREDN[2], 40);
    }
    {
        Files files = project;
        PurposeRun run = PurposeRun::addition(33, "Рекреационни гори", true, true);
        // With both flags set, the code goes in front and only marked records are visited. а gains
        // the code, в has no free slot and is logged but not written, and only а's area of 10
        // tenths is summed.
        EXPECT_EQ(visitAll(run, files), (QStringList{"2:0"}));
        const uint16_t first[10] = {33, 5, 12, 5, 40};
        EXPECT_EQ(std::memcmp(files[2][0].PREDN, first, sizeof first), 0);
        EXPECT_EQ(run.report().lines,
                  (QStringList{"2:а - добавено предназначение \"Рекреационни гори\"",
                               "2:в - липсва свободна позиция за добавяне на предназначение \"Рекреационни гори\""}));
        EXPECT_EQ(run.report().changed, 1);
        EXPECT_EQ(run.report().areaTenths, 10);
    }
    {
        // Nothing added anywhere, yet the full lists are reported rather than hidden.
        Files files = {{2, {project[2][2]}}};
        PurposeRun run = PurposeRun::addition(33, "Рекреационни гори", false, false);
        EXPECT_TRUE(visitAll(run, files).isEmpty());
        EXPECT_TRUE(run.hasReport());
    }
}

TEST_F(RunPasses, PurposeChoicesAreCheckedBeforeARun)
{
    // The first item, "-", stands for no purpose, which is why the first check below rejects index
    // 0.
    EXPECT_EQ(purposeComboItems(), (QStringList{"-", "Залесяване на голини", "Защитни гори", "Зелена зона",
                                                "Ловни стопанства", "Рекреационни гори"}));
    EXPECT_EQ(checkPurposeReplace(0, "-", "Зелена зона"), QStringLiteral("Не е избрано предназначение!"));
    EXPECT_EQ(checkPurposeReplace(2, "Зелена зона", "Няма"),
              QStringLiteral("Не е открит код за предназначение \"Няма\"!"));
    EXPECT_EQ(checkPurposeReplace(2, "Зелена зона", "Зелена зона"), QStringLiteral("Изберете различни предназначения!"));
    // An empty string means the choice passes every check.
    EXPECT_EQ(checkPurposeReplace(2, "Зелена зона", "Защитни гори"), QString());
}

TEST_F(RunPasses, CuttingsOfMarkedRecordsAreDeleted)
{
    const Files project = {
        {7, {rec("а", 10, true, [](TPodotdelRec &r) { r.SECH[0] = 121; r.SECHP[0] = 20; r.PRC = 20; r.POLZ[0] = 30; r.POLZV_MODE = 1; }),
             rec("б", 10, true, [](TPodotdelRec &r) { r.POLZ[2] = 4; r.SECHG = 25; r.POLZV_MODE = 3; }),
             rec("в", 10, false, [](TPodotdelRec &r) { r.SECH[0] = 151; r.POLZ[0] = 9; }),
             rec("г", 10, true, [](TPodotdelRec &r) { r.POLZV_MODE = 1; })}},
    };
    Files files = project;
    SechDeleteRun run;
    // Only marked records are visited, and only those with something to clear are written: г is
    // marked but empty, and в has cuttings but is not marked.
    EXPECT_EQ(visitAll(run, files), (QStringList{"7:0", "7:1"}));
    Files expected = project;
    expected[7][0].SECH[0] = 0;
    expected[7][0].SECHP[0] = 0;
    expected[7][0].PRC = 0;
    expected[7][0].POLZ[0] = 0;
    expected[7][1].POLZ[2] = 0;
    expected[7][1].SECHG = 0;
    // Clearing the uses sets POLZV_MODE back to 1 rather than 0.
    expected[7][1].POLZV_MODE = 1;
    expectSame(files, expected);
    // The log counts 3 marked records but only 1 with deleted cuttings. б loses its POLZ and
    // SECHG, but it had no cutting in SECH to report.
    EXPECT_EQ(run.log("ДГС Тест", "2024", "0.10 секунди"),
              (QStringList{"Изтриване на сечи", "ДГС Тест 2024г.", "", "7:а - Изтрита сеч: Прореждане (20%)", "---",
                           "Маркирани подотдели: 3", "Брой подотдели с изтрити сечи: 1", "Време: 0.10 секунди"}));
}

TEST_F(RunPasses, CuttingDirectionOverAllMarkedAndMissing)
{
    const Files project = {
        {9, {rec("а", 10, true, [](TPodotdelRec &r) { r.SECH[0] = 211; r.SECH[1] = 134; }),
             rec("б", 10, false, [](TPodotdelRec &r) { r.SECH[0] = 121; r.SECHN = 3; }),
             rec("в", 10, true, [](TPodotdelRec &r) { r.SECH[1] = 121; }),
             rec("г", 10, false, [](TPodotdelRec &r) { r.SECH[0] = 151; r.PRC = 20; }),
             rec("д", 10, false, [](TPodotdelRec &r) { r.SECH[0] = 151; })}},
    };
    {
        Files files = project;
        NasokaSechRun run(false, false);
        // With both flags off, б's direction 3 is recomputed to 5 and в, with nothing in SECH[0],
        // gets none. г cannot be given a direction and д's cutting has none, and these last two go
        // to the memo.
        EXPECT_EQ(visitAll(run, files), (QStringList{"9:0", "9:1"}));
        EXPECT_EQ(files[9][0].SECHN, 3);
        EXPECT_EQ(files[9][1].SECHN, 5);
        EXPECT_EQ(files[9][2].SECHN, 0);
        // The count of 4 matches the records with a cutting in SECH[0]: а, б, г and д.
        EXPECT_EQ(run.count(), 4);
        EXPECT_EQ(run.memo("Т", "2024", "0.01 секунди"),
                  (QStringList{"Т 2024", "Определяне насока на сеч", "", "Брой подотдели: 4 за 0.01 секунди", "",
                               "Грешки:", "9:г - Не може да бъде определенa насока на сеч", "", "Сечи без насока:",
                               "9:д - Сеч \"Санитарна сеч\" бeз насока"}));
    }
    {
        Files files = project;
        NasokaSechRun run(true, false);
        visitAll(run, files);
        // With the first flag set, б keeps the direction it already had and the count drops to 3.
        EXPECT_EQ(files[9][1].SECHN, 3);
        EXPECT_EQ(run.count(), 3);
    }
    {
        Files files = project;
        NasokaSechRun run(false, true);
        // With the second flag only marked records are visited; в is marked but has nothing in
        // SECH[0], so only а is counted.
        EXPECT_EQ(visitAll(run, files), (QStringList{"9:0"}));
        EXPECT_EQ(run.count(), 1);
    }
}

TEST_F(RunPasses, GrazingDecidesAllOrOnlyMissingAndSumsTheAreas)
{
    GrazingTables tables;
    // Cutting code 101 is banned, so а, which has it, becomes 2 and the others 1. The sums come to
    // 25 + 7 = 32 allowed and 15 forbidden.
    tables.cuttingBans = {{101, true}};
    const Files project = {
        {4, {rec("а", 15, false, [](TPodotdelRec &r) { r.SECH[0] = 101; r.PASHA = 1; }),
             rec("б", 25, false, [](TPodotdelRec &r) { r.PASHA = 2; }),
             rec("в", 7, false, [](TPodotdelRec &) {})}},
    };
    {
        Files files = project;
        PashaRun run(tables, false);
        EXPECT_EQ(visitAll(run, files), (QStringList{"4:0", "4:1", "4:2"}));
        EXPECT_EQ(files[4][0].PASHA, 2);
        EXPECT_EQ(files[4][1].PASHA, 1);
        EXPECT_EQ(files[4][2].PASHA, 1);
        EXPECT_EQ(run.allowedTenths(), 32);
        EXPECT_EQ(run.forbiddenTenths(), 15);
    }
    {
        Files files = project;
        PashaRun run(tables, true);
        // With the second flag only в, which had no PASHA yet, is decided; а and б keep their
        // values, and the sums cover в alone.
        EXPECT_EQ(visitAll(run, files), (QStringList{"4:2"}));
        EXPECT_EQ(files[4][1].PASHA, 2);
        EXPECT_EQ(run.allowedTenths(), 7);
        EXPECT_EQ(run.forbiddenTenths(), 0);
    }
}

TEST_F(RunPasses, StandClean_upsWriteOnlyWhatChanged)
{
    const Files project = {
        {5, {rec("а", 1, false, [](TPodotdelRec &r) { r.PYL[1] = 7; r.POLZV_MODE = 3; }),
             rec("б", 1, false, [](TPodotdelRec &r) { r.UCH[0] = 10; r.PYL[0] = 7; r.POLZV_MODE = 3; r.POLZ[0] = 5; })}},
    };
    Files files = project;
    RemovePylnotaRun density;
    // Only а is written: its density in slot 1 has no UCH beside it, while б's density in slot 0
    // sits next to UCH 10.
    EXPECT_EQ(visitAll(density, files), (QStringList{"5:0"}));
    RemoveManualPolzvRun modes;
    // The second run visits the records as the first left them. а's mode 3 goes back to 1 since it
    // has no POLZ, while б keeps 3 beside its POLZ 5.
    EXPECT_EQ(visitAll(modes, files), (QStringList{"5:0"}));
    EXPECT_EQ(modes.count, 1);
    Files expected = project;
    expected[5][0].PYL[1] = 0;
    expected[5][0].POLZV_MODE = 1;
    expectSame(files, expected);
    EXPECT_TRUE(modes.resultText().contains(QStringLiteral(" в 1 подотделa без ползване.")));
}

} // namespace
