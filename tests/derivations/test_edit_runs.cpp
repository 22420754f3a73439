// Each run over a small project on disk, over all and over the marked records: every
// record compared with an expectation written out here, and the reports the runs end with.

#include "derivations/SmallNomenclature.h"
#include "derivations/SmallProject.h"

#include "core/app/AppState.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/util/CsvText.h"
#include "derivations/cuttings/CuttingRuns.h"
#include "derivations/grazing/PashaRun.h"
#include "derivations/purposes/PurposeRuns.h"
#include "derivations/replacement/DataReplaceRun.h"
#include "derivations/standflags/StandFlagRuns.h"
#include "platform/DbfTable.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using Files = QMap<uint16_t, QList<TPodotdelRec>>;

// Shared fixture for the runs. SetUp resets the global app state, the message-box records and the
// memory log, including the count of times the log was shown. It also sets the title and year that
// each report heading repeats.
class ProjectRuns : public ::testing::Test {
protected:
    void SetUp() override
    {
        appState() = AppState{};
        appState().ProjectTitle = QStringLiteral("ДГС Тест");
        appState().ProjectYear = QStringLiteral("2024");
        recordedMessages().clear();
        memoryMessageLog().clear();
        memoryMessageLog().shownCount = 0;
    }

    QStringList log() const { return memoryMessageLog().lines(); }

    // Formats an area as the reports do, using the system decimal separator: hectares(11, 2) is
    // "11,2" or "11.2" by locale.
    static QString hectares(int whole, int tenth)
    {
        return QString::number(whole) + systemDecimalSeparator() + QString::number(tenth);
    }

    SmallNomenclature names;
    SmallProject project;
};

TEST_F(ProjectRuns, ReplacementOverAllRecords)
{
    // The third argument is the area in tenths of a hectare and the fourth marks the record. The
    // summary below adds 12 + 100 = 112 tenths, which is 11.2 ha, for the two changed records.
    project.add(1, "а", 12, true, [](TPodotdelRec &r) { r.SK = 1; });
    project.add(1, "б", 30, false, [](TPodotdelRec &r) { r.SK = 3; });
    project.add(1, "в", 5, true);
    project.add(45, "а", 100, false, [](TPodotdelRec &r) { r.SK = 1; });
    project.write();
    Files expected = project.written();
    expected[1][0].SK = 3;
    expected[45][0].SK = 3;

    // Over all records (last argument false), both records with code 1 become 3 whether marked or
    // not; 1:б already holds 3.
    ASSERT_TRUE(DataReplace(project.path(), 6, {2, "Високостъблени иглолистни"}, {3, "Нискостъблени"}, false));
    project.expectFiles(expected);
    // Log layout: heading, old and new value with codes, a summary line, a 54-dash rule, then one
    // line per changed record. The summary is checked only by its prefix.
    EXPECT_EQ(log(), (QStringList{"Промяна на данни за СТОПАНСКИ КЛАС - ДГС Тест 2024",
                                  "* старa стойност: Високостъблени иглолистни (код 1)",
                                  "* нова стойност: Нискостъблени (код 3)",
                                  log().value(3), QString(54, '-'), "1:а - нова стойност: Нискостъблени",
                                  "45:а - нова стойност: Нискостъблени"}));
    EXPECT_TRUE(log().value(3).startsWith(QStringLiteral("* общо променени 2 подотдела с площ ") + hectares(11, 2)
                                          + QStringLiteral(" xa за ")));
    // A run that changed something shows the log once at the end.
    EXPECT_EQ(memoryMessageLog().shownCount, 1);
}

TEST_F(ProjectRuns, ReplacementOverMarkedRecordsDeletesAndFills)
{
    project.add(1, "а", 12, true, [](TPodotdelRec &r) { r.SK = 1; });
    project.add(1, "б", 30, false, [](TPodotdelRec &r) { r.SK = 1; });
    project.add(2, "а", 5, true);
    project.write();

    Files expected = project.written();
    expected[1][0].SK = 0;
    // Marked only: 1:а loses its code, while the unmarked 1:б keeps 1.
    ASSERT_TRUE(DataReplace(project.path(), 6, {2, "Високостъблени иглолистни"}, {1, "--- изтрий стойност ---"}, true));
    project.expectFiles(expected);
    EXPECT_EQ(log().last(), QStringLiteral("1:а - изтрита стойност: Високостъблени иглолистни"));

    // The empty value fills only the empty fields of marked records: 1:а (just emptied)
    // and 2:а.
    expected[1][0].SK = 3;
    expected[2][0].SK = 3;
    ASSERT_TRUE(DataReplace(project.path(), 6, {1, "--- без стойност ---"}, {3, "Нискостъблени"}, true));
    project.expectFiles(expected);
}

TEST_F(ProjectRuns, ReplacementThatFindsNothingSaysSoInABox)
{
    project.add(1, "а", 12, false, [](TPodotdelRec &r) { r.SK = 1; });
    project.write();
    const Files expected = project.written();
    // The only record holding code 1 is unmarked, so nothing matches. One message box says so, and
    // the log is never shown.
    ASSERT_TRUE(DataReplace(project.path(), 6, {2, "Високостъблени иглолистни"}, {3, "Нискостъблени"}, true));
    project.expectFiles(expected);
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_EQ(recordedMessages().entries.first().caption, QStringLiteral("Промяна на СТОПАНСКИ КЛАС - ДГС Тест 2024"));
    EXPECT_EQ(recordedMessages().entries.first().text,
              QStringLiteral("Не бяха открити маркирани данни в които съществува СТОПАНСКИ КЛАС със стойност "
                             "\"Високостъблени иглолистни\"."));
    EXPECT_EQ(memoryMessageLog().shownCount, 0);
}

TEST_F(ProjectRuns, SecondDirectionEqualToTheFirstIsLoggedButNotChanged)
{
    project.add(3, "а", 20, false, [](TPodotdelRec &r) { r.SECHN = 3; r.SECHN2 = 1; });
    project.add(3, "б", 40, false, [](TPodotdelRec &r) { r.SECHN = 5; r.SECHN2 = 1; });
    project.write();
    Files expected = project.written();
    expected[3][1].SECHN2 = 3;
    // Kind 39 is SECHN2. 3:а has SECHN 3, so it is skipped; 3:б changes. The 4.0 ha is 3:б's 40
    // tenths alone.
    ASSERT_TRUE(DataReplace(project.path(), 39, {2, "Естествено възобновяване"}, {3, "Реконструкция"}, false));
    project.expectFiles(expected);
    // The skipped record counts in the number, not in the area.
    EXPECT_TRUE(log().value(3).startsWith(QStringLiteral("* общо променени 2 подотдела с площ ") + hectares(4, 0)))
        << log().value(3).toStdString();
    // From index 5 on come the per-record lines, after the heading, the two value lines, the
    // summary and the rule.
    EXPECT_EQ(log().mid(5), (QStringList{"3:а - пропусната дублирана стойност: Реконструкция",
                                         "3:б - нова стойност: Реконструкция"}));
}

// One matching record that already has the new value as its first direction: the run
// found it, so it reports it in the message window, not that nothing was found.
TEST_F(ProjectRuns, SecondDirectionOnlySkippedIsReportedNotCalledNothingFound)
{
    project.add(3, "а", 20, false, [](TPodotdelRec &r) { r.SECHN = 3; r.SECHN2 = 1; });
    project.write();
    const Files expected = project.written();
    ASSERT_TRUE(DataReplace(project.path(), 39, {2, "Естествено възобновяване"}, {3, "Реконструкция"}, false));
    project.expectFiles(expected);
    // A skip alone still shows the log once, with 1 record and 0.0 ha, and raises no message box.
    EXPECT_TRUE(recordedMessages().entries.isEmpty()) << recordedMessages().texts().join(u'\n').toStdString();
    EXPECT_EQ(memoryMessageLog().shownCount, 1);
    EXPECT_TRUE(log().value(3).startsWith(QStringLiteral("* общо променени 1 подотдела с площ ") + hectares(0, 0)))
        << log().value(3).toStdString();
    EXPECT_EQ(log().mid(5), (QStringList{"3:а - пропусната дублирана стойност: Реконструкция"}));
}

TEST_F(ProjectRuns, SpeciesChangeInBothCompositionsInOnePass)
{
    project.add(8, "а", 10, false, [](TPodotdelRec &r) {
        r.DRV[0] = 11;
        r.UCH[0] = 10;
        r.BS_DRV[1] = 11;
        r.BS_UCH[1] = 10;
    });
    project.write();
    Files expected = project.written();
    expected[8][0].DRV[0] = 28;
    expected[8][0].BS_DRV[1] = 28;
    // Kind 40 changes DRV[0] and BS_DRV[1] to 28 in the same pass, and the record is logged once.
    ASSERT_TRUE(DataReplace(project.path(), 40, {3, "Бук"}, {4, "Горун"}, false));
    project.expectFiles(expected);
    EXPECT_EQ(log().mid(5), (QStringList{"8:а - нова стойност: Горун"}));
}

class PurposeRuns : public ProjectRuns {
protected:
    // Three records in section 2: "а", marked, with 5 twice; "б", unmarked, with 12 twice; "в",
    // marked, with all ten purpose slots full.
    void SetUp() override
    {
        ProjectRuns::SetUp();
        project.add(2, "а", 10, true, [](TPodotdelRec &r) { setPurposes(r, {5, 12, 5, 40}); });
        project.add(2, "б", 20, false, [](TPodotdelRec &r) { setPurposes(r, {12, 40, 12}); });
        project.add(2, "в", 30, true, [](TPodotdelRec &r) { setPurposes(r, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}); });
        project.write();
    }

    // Slots past the list get 0 through QList::value.
    static void setPurposes(TPodotdelRec &record, const QList<int> &purposes)
    {
        for (int i = 0; i < 10; ++i)
            record.PREDN[i] = uint16_t(purposes.value(i));
    }
};

TEST_F(PurposeRuns, DeleteOverAllRecords)
{
    Files expected = project.written();
    // Every copy of 5 is removed and the rest are packed to the front: {5, 12, 5, 40} becomes {12,
    // 40}.
    setPurposes(expected[2][0], {12, 40});
    setPurposes(expected[2][2], {1, 2, 3, 4, 6, 7, 8, 9, 10});
    ASSERT_TRUE(DeleteNZN(project.path(), 5, "Зелена зона", false));
    project.expectFiles(expected);
    EXPECT_EQ(log().mid(0, 2), (QStringList{"Изтриване на предназначение - ДГС Тест 2024", "* код (5): Зелена зона"}));
    EXPECT_EQ(log().mid(3), (QStringList{QString(54, '-'), "2:а - изтрито предназначение \"Зелена зона\"",
                                         "2:в - изтрито предназначение \"Зелена зона\""}));
}

TEST_F(PurposeRuns, ReplaceOverMarkedRecords)
{
    Files expected = project.written();
    setPurposes(expected[2][0], {5, 40, 5, 40});
    // Marked only: 2:а's 12 becomes 40 although 40 is already present, so the duplicate stays. 2:б
    // is unmarked and stays as written.
    ASSERT_TRUE(ReplaceNZN(project.path(), 12, "Залесяване на голини", 40, "Защитни гори", true));
    project.expectFiles(expected);
    EXPECT_EQ(log().mid(1, 2), (QStringList{"* стар код (12): Залесяване на голини", "* нов код (40): Защитни гори"}));
    EXPECT_EQ(log().last(), QStringLiteral("2:а - променено предназначение"));
}

TEST_F(PurposeRuns, DuplicatesOverEveryRecordMarkedOrNot)
{
    Files expected = project.written();
    // Marks are ignored here. The first copy of each code is kept in order: {5, 12, 5, 40} becomes
    // {5, 12, 40} and {12, 40, 12} becomes {12, 40}. The area is 1.0 + 2.0 = 3.0 ha.
    setPurposes(expected[2][0], {5, 12, 40});
    setPurposes(expected[2][1], {12, 40});
    ASSERT_TRUE(DeleteDuplicatedNZN(project.path()));
    project.expectFiles(expected);
    EXPECT_EQ(log().first(), QStringLiteral("Изтриване на дублирани предназначение - ДГС Тест 2024"));
    EXPECT_TRUE(log().value(1).startsWith(QStringLiteral("* общо променени 2 подотдела с площ ") + hectares(3, 0)));
    EXPECT_EQ(log().mid(3), (QStringList{"2:а - изтрито дублирано предназначение \"Зелена зона\"",
                                         "2:б - изтрито дублирано предназначение \"Залесяване на голини\""}));
}

TEST_F(PurposeRuns, TheLargestCodeRepeatedLosesItsSecondCopy)
{
    // 40 is the largest "nzn" code in the sample, and its second copy must be dropped too.
    ASSERT_EQ(GetMaxNameCode(QStringLiteral("nzn")), 40);
    SmallProject top;
    top.add(1, "а", 10, false, [](TPodotdelRec &r) { setPurposes(r, {40, 7, 40}); });
    top.write();
    Files expected = top.written();
    setPurposes(expected[1][0], {40, 7});
    ASSERT_TRUE(DeleteDuplicatedNZN(top.path()));
    top.expectFiles(expected);
    EXPECT_EQ(log().mid(3), (QStringList{"1:а - изтрито дублирано предназначение \"Защитни гори\""}));
}

TEST_F(PurposeRuns, AddInFrontOverMarkedRecordsListsTheFullOnes)
{
    Files expected = project.written();
    // 33 goes in front and shifts the others back. 2:в has no free slot, so it is logged instead,
    // and the unmarked 2:б is not touched.
    setPurposes(expected[2][0], {33, 5, 12, 5, 40});
    ASSERT_TRUE(AddNZN(project.path(), 33, "Рекреационни гори", true, true));
    project.expectFiles(expected);
    EXPECT_EQ(log().mid(3), (QStringList{QString(54, '-'), "2:а - добавено предназначение \"Рекреационни гори\"",
                                         "2:в - липсва свободна позиция за добавяне на предназначение \"Рекреационни гори\""}));
}

TEST_F(PurposeRuns, AddingNowhereStillNamesTheFullRecords)
{
    SmallProject full;
    full.add(1, "а", 10, false, [](TPodotdelRec &r) { setPurposes(r, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}); });
    full.write();
    const Files expected = full.written();
    // Nothing is written, yet the run raises one message box and shows the log naming the full
    // record.
    ASSERT_TRUE(AddNZN(full.path(), 33, "Рекреационни гори", false, false));
    full.expectFiles(expected);
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_EQ(recordedMessages().entries.first().caption, QStringLiteral("Добавяне на предназначение - ДГС Тест 2024"));
    EXPECT_EQ(memoryMessageLog().shownCount, 1);
    EXPECT_EQ(log().last(),
              QStringLiteral("1:а - липсва свободна позиция за добавяне на предназначение \"Рекреационни гори\""));
}

TEST_F(ProjectRuns, CuttingsOfMarkedRecordsAreDeleted)
{
    project.add(7, "а", 10, true, [](TPodotdelRec &r) {
        r.SECH[0] = 121;
        r.SECHP[0] = 20;
        r.PRC = 20;
        r.POLZ[0] = 30;
        r.POLZV_MODE = 1;
    });
    // 7:б has no cutting but has use fields, and it loses POLZ[2] and SECHG and goes back to mode
    // 1. The unmarked 7:в keeps everything.
    project.add(7, "б", 10, true, [](TPodotdelRec &r) { r.POLZ[2] = 4; r.SECHG = 25; r.POLZV_MODE = 3; });
    project.add(7, "в", 10, false, [](TPodotdelRec &r) { r.SECH[0] = 151; r.POLZ[0] = 9; });
    project.write();
    Files expected = project.written();
    expected[7][0].SECH[0] = 0;
    expected[7][0].SECHP[0] = 0;
    expected[7][0].PRC = 0;
    expected[7][0].POLZ[0] = 0;
    expected[7][1].POLZ[2] = 0;
    expected[7][1].SECHG = 0;
    expected[7][1].POLZV_MODE = 1;
    ASSERT_TRUE(SechDelete(project.path()));
    project.expectFiles(expected);
    const QStringList lines = log();
    ASSERT_EQ(lines.size(), 8);
    // Eight lines: title, project with year suffix, blank, one line per record, a rule, the marked
    // count 2, the count with deleted cuttings 1 (only 7:а, although 7:б changed too), then a time
    // line.
    EXPECT_EQ(lines.mid(0, 7), (QStringList{"Изтриване на сечи", "ДГС Тест 2024г.", "", "7:а - Изтрита сеч: Прореждане (20%)",
                                            "---", "Маркирани подотдели: 2", "Брой подотдели с изтрити сечи: 1"}));
    EXPECT_TRUE(lines.at(7).startsWith(QStringLiteral("Време: ")));
}

TEST_F(ProjectRuns, CuttingDirectionOverAllMarkedAndMissing)
{
    project.add(9, "а", 10, true, [](TPodotdelRec &r) { r.SECH[0] = 211; r.SECH[1] = 134; });
    project.add(9, "б", 10, false, [](TPodotdelRec &r) { r.SECH[0] = 121; r.SECHN = 3; });
    project.add(9, "в", 10, true, [](TPodotdelRec &r) { r.SECH[1] = 121; });
    project.add(9, "г", 10, false, [](TPodotdelRec &r) { r.SECH[0] = 151; r.PRC = 20; });
    project.add(9, "д", 10, false, [](TPodotdelRec &r) { r.SECH[0] = 151; });
    project.write();
    const Files original = project.written();

    QStringList memo;
    // Second flag true: only 9:а, with no direction, is derived, and 211 puts 134 in the lead,
    // giving 3. 9:б keeps its 3.
    ASSERT_TRUE(NasokaSechIn(project.path(), true, false, memo));
    Files expected = original;
    expected[9][0].SECHN = 3;
    project.expectFiles(expected);
    EXPECT_EQ(memo.value(3).left(20), QStringLiteral("Брой подотдели: 3 за"));

    // With the flag false, 9:б's 3 becomes the 5 derived from 121. 9:г, with PRC 20, is listed as
    // an error. 9:д, with the same cutting and no percentage, is listed as a cutting without
    // direction.
    ASSERT_TRUE(NasokaSechIn(project.path(), false, false, memo));
    expected[9][1].SECHN = 5;
    project.expectFiles(expected);
    EXPECT_EQ(memo.mid(0, 3), (QStringList{"ДГС Тест 2024", "Определяне насока на сеч", ""}));
    EXPECT_EQ(memo.mid(4), (QStringList{"", "Грешки:", "9:г - Не може да бъде определенa насока на сеч", "",
                                        "Сечи без насока:", "9:д - Сеч \"Санитарна сеч\" бeз насока"}));

    SmallProject marked;
    marked.add(9, "а", 10, true, [](TPodotdelRec &r) { r.SECH[0] = 121; });
    marked.add(9, "б", 10, false, [](TPodotdelRec &r) { r.SECH[0] = 121; });
    marked.write();
    expected = marked.written();
    expected[9][0].SECHN = 5;
    // Third flag true: only the marked record is counted and changed.
    ASSERT_TRUE(NasokaSechIn(marked.path(), false, true, memo));
    marked.expectFiles(expected);
    EXPECT_EQ(memo.value(3).left(20), QStringLiteral("Брой подотдели: 1 за"));
}

class GrazingRun : public ProjectRuns {
protected:
    void SetUp() override
    {
        ProjectRuns::SetUp();
        // In the program folder, pashavs.dbf holds one row, 101 with BAN true, and the other two
        // tables are empty. pashask.dbf, with CODE and AGE, goes in the project folder.
        writeTable(program.path(), "pashavs.dbf", {{101, true}});
        writeTable(program.path(), "pashasp.dbf", {});
        writeTable(program.path(), "pashams.dbf", {});
        DbfTable ages;
        ASSERT_TRUE(ages.create(QDir(project.path()).filePath("pashask.dbf"),
                                {DbfField::numeric("CODE", 4), DbfField::numeric("AGE", 4)}));
        // Areas are 1.5, 2.5 and 0.7 ha; only "а" holds cutting 101.
        project.add(4, "а", 15, false, [](TPodotdelRec &r) { r.SECH[0] = 101; r.PASHA = 1; });
        project.add(4, "б", 25, false, [](TPodotdelRec &r) { r.PASHA = 2; });
        project.add(4, "в", 7, false);
        project.write();
    }

    static void writeTable(const QString &folder, const char *name, const QList<QPair<int, bool>> &rows)
    {
        DbfTable table;
        ASSERT_TRUE(table.create(QDir(folder).filePath(QString::fromUtf8(name)),
                                 {DbfField::numeric("CODE", 6), DbfField::logical("BAN")}));
        for (const auto &r : rows) {
            DbfRow row = table.newRow();
            row.setInteger(u"CODE", r.first);
            row.setLogical(u"BAN", r.second);
            ASSERT_GE(table.append(row), 0);
        }
    }

    TestDir program;
};

TEST_F(GrazingRun, DecidesEveryRecordAndReportsTheAreas)
{
    Files expected = project.written();
    // Every record is decided again. "а", with 101, gets 2 and the rest get 1. Allowed area is 2.5
    // + 0.7 = 3.2 ha and banned area is 1.5, out of a total of 4.7.
    expected[4][0].PASHA = 2;
    expected[4][1].PASHA = 1;
    expected[4][2].PASHA = 1;
    QStringList memo;
    ASSERT_TRUE(PashaIn(program.path(), project.path(), false, memo));
    project.expectFiles(expected);
    ASSERT_EQ(memo.size(), 9);
    EXPECT_EQ(memo.at(0), QStringLiteral("ДГС Тест 2024"));
    EXPECT_EQ(memo.at(5), QStringLiteral("разрешена:\t") + hectares(3, 2));
    EXPECT_EQ(memo.at(6), QStringLiteral("забранена:\t") + hectares(1, 5));
    EXPECT_EQ(memo.at(8), QStringLiteral("Всичко:       \t") + hectares(4, 7));
}

TEST_F(GrazingRun, OnlyWhereMissingKeepsTheDecidedOnes)
{
    Files expected = project.written();
    // Only "в", which had no PASHA, gets 1. The memo then shows 0.7 allowed and 0.0 banned, so it
    // counts only the records this run decided.
    expected[4][2].PASHA = 1;
    QStringList memo;
    ASSERT_TRUE(PashaIn(program.path(), project.path(), true, memo));
    project.expectFiles(expected);
    EXPECT_EQ(memo.at(5), QStringLiteral("разрешена:\t") + hectares(0, 7));
    EXPECT_EQ(memo.at(6), QStringLiteral("забранена:\t") + hectares(0, 0));
}

TEST_F(GrazingRun, AMissingBanTableChangesNothing)
{
    // Without pashams.dbf the run fails before writing anything: files compare unchanged, and one
    // box starts with the missing-file text.
    QFile::remove(QDir(program.path()).filePath("pashams.dbf"));
    const Files expected = project.written();
    QStringList memo;
    EXPECT_FALSE(PashaIn(program.path(), project.path(), false, memo));
    project.expectFiles(expected);
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_TRUE(recordedMessages().entries.first().text.startsWith(QStringLiteral("Липсва файл ")));
}

TEST_F(ProjectRuns, StandCleanUps)
{
    // 5:а has a density in a row without participation and mode 3 without use. 5:б has density
    // where participation is 10, and POLZ 5. 6:а has mode 5 and no use.
    project.add(5, "а", 1, false, [](TPodotdelRec &r) { r.PYL[1] = 7; r.POLZV_MODE = 3; });
    project.add(5, "б", 1, false, [](TPodotdelRec &r) { r.UCH[0] = 10; r.PYL[0] = 7; r.POLZV_MODE = 3; r.POLZ[0] = 5; });
    project.add(6, "а", 1, false, [](TPodotdelRec &r) { r.POLZV_MODE = 5; });
    project.write();
    Files expected = project.written();
    expected[5][0].PYL[1] = 0;
    // Only the density in a row without participation is removed, and no message box is raised.
    ASSERT_TRUE(RemovePylnotaWithoutUchastie(project.path()));
    project.expectFiles(expected);
    EXPECT_TRUE(recordedMessages().entries.isEmpty());

    expected[5][0].POLZV_MODE = 1;
    expected[6][0].POLZV_MODE = 1;
    // Records in a mode other than 1 that have no use go back to 1: 5:а and 6:а, but not 5:б with
    // POLZ 5. One box reports the 2 records.
    ASSERT_TRUE(RemoveManualPolzvWithOutPolzv(project.path()));
    project.expectFiles(expected);
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_TRUE(recordedMessages().entries.first().text.contains(QStringLiteral(" в 2 подотделa без ползване.")));
}

} // namespace
