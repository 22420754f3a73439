/*
 * Checks the marking commands on a small in-memory filter store: reading a compartment list,
 * marking by it, inverting and clearing markers, marking from a list file with per-line errors,
 * and marking undergrowth in mature stands. MarkingTest loads the process-wide name tables once
 * per suite and fills the store with nine records before each test. PodrastTest replaces that
 * set-up with an empty store. It also opens the table the undergrowth search needs, and it saves
 * and restores the three global undergrowth settings.
 */
#include "filter/MarkingCommands.h"

#include "core/app/Options.h"
#include "core/app/ProgressAndLog.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/nomenclature/SideNomenclatures.h"
#include "core/record/SubcompartmentNames.h"

#include "support/TestFiles.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

class MarkingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(BuildPodotdelNames());
        ASSERT_TRUE(LoadNames(QStringLiteral(QTA_PROGRAM_DIR)));
    }

    // Compartments 1..3 with subcompartments а, б, в each.
    void SetUp() override
    {
        // Records go in compartment-major order, so a record's index is (OTD - 1) * 3 plus the
        // letter's position: index 4 is 2:б and index 8 is 3:в. The mark vectors below rely on
        // this order.
        for (uint16_t otd = 1; otd <= 3; ++otd) {
            for (const char16_t *name : {u"а", u"б", u"в"}) {
                TPodotdelRec r{};
                r.OTD = otd;
                r.POD = PodotdelNameToCode(QString::fromUtf16(name));
                store.FilterRecs.push_back(r);
                store.FilterKlups.push_back({r.OTD, r.POD, 0, 0});
            }
        }
        store.FilterLoaded = true;
    }

    // Reads MARK back in store order, so each expectation is a nine-entry vector.
    std::vector<int> marks() const
    {
        std::vector<int> m;
        for (const TPodotdelRec &r : store.FilterRecs)
            m.push_back(r.MARK);
        return m;
    }

    TFilterStore store;
    ProgressSink progress;
};

TEST(OtdelList, AnswersTheCompartmentsOfTheItems)
{
    auto range = [](int from, int to) {
        QList<uint16_t> list;
        for (int n = from; n <= to; ++n)
            list.append(uint16_t(n));
        return list;
    };
    // Spaces around items are ignored and duplicates are kept. A range with an open end runs from
    // 1 or up to 9999. Equal or reversed ends yield nothing, and a 0, a 10000 or a word among the
    // items leaves the whole answer empty.
    const std::pair<QString, QList<uint16_t>> cases[] = {
        {QStringLiteral("1,2,7,15-23"), QList<uint16_t>{1, 2, 7} + range(15, 23)},
        {QStringLiteral("15-"), range(15, 9999)},
        {QStringLiteral("-3"), range(1, 3)},
        {QStringLiteral("5-5"), {}},
        {QStringLiteral("9-4"), {}},
        {QStringLiteral("0, 10000,word"), {}},
        {QStringLiteral("65537"), {}}, // not read as compartment 1
        {QStringLiteral(" 4 , 4"), {4, 4}},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(ParseOtdelList(text), expected) << text.toStdString();
}

TEST_F(MarkingTest, CompartmentListMarksExactlyItsCompartments)
{
    // Index 0 starts marked and ends cleared, so MarkOtdels sets every mark from the list rather
    // than adding to the old ones.
    store.FilterRecs[0].MARK = 1;
    MarkOtdels(store, ParseOtdelList(QStringLiteral("2-3")), progress);
    EXPECT_EQ(marks(), (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 1, 1}));
    EXPECT_TRUE(store.FilterMarkChanged);
}

TEST_F(MarkingTest, InvertingTwiceRestoresTheMarkers)
{
    store.FilterRecs[1].MARK = 1;
    // Only index 1 starts marked, so one inversion marks the other eight and a second restores the
    // starting state.
    InvertMarkers(store);
    EXPECT_EQ(marks(), (std::vector<int>{1, 0, 1, 1, 1, 1, 1, 1, 1}));
    InvertMarkers(store);
    EXPECT_EQ(marks(), (std::vector<int>{0, 1, 0, 0, 0, 0, 0, 0, 0}));
    ClearAllMarkers(store);
    EXPECT_EQ(marks(), std::vector<int>(9, 0));
}

TEST_F(MarkingTest, ListFileReportsEachBadLineAndMarksTheGoodOnes)
{
    TestDir dir;
    const QString path = dir.write(QStringLiteral("list.csv"),
                                   QStringLiteral("отдел;подотдел\r\n"
                                                  "1;б\r\n"
                                                  "2; в\r\n"
                                                  "\r\n"
                                                  "3\r\n"
                                                  "65537;а\r\n"
                                                  "4;а\r\n"
                                                  "3;в;забележка\r\n"
                                                  "1;б\r\n")
                                       .toUtf8());
    store.FilterRecs[8].MARK = 0;
    store.FilterRecs[4].MARK = 1; // marked before: stays marked
    const MarkListResult result = MarkFromList(store, path, progress);
    ASSERT_TRUE(result.opened);
    EXPECT_EQ(result.found, 3);
    const QString file = QDir::toNativeSeparators(path);
    // Errors come in file order, and each names the file with native separators. The not-found
    // message carries neither a line nor a file.
    EXPECT_EQ(result.errors,
              (QStringList{QStringLiteral("Грешка в данните в ред 1 при четене от файл %1").arg(file),
                           QStringLiteral("Невалидно име на подотдел в ред 3 при четене от файл %1").arg(file),
                           QStringLiteral("Грешка в данните в ред 4 при четене от файл %1").arg(file),
                           QStringLiteral("Невалидно име на подотдел в ред 5 при четене от файл %1").arg(file),
                           QStringLiteral("Невалиден номер на отдел в ред 6 при четене от файл %1 ").arg(file),
                           QStringLiteral("Подотдел 4:а не е открит в базата данни!")}));
    EXPECT_EQ(marks(), (std::vector<int>{0, 1, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_TRUE(store.FilterMarkChanged);

    TFilterStore untouched;
    EXPECT_FALSE(MarkFromList(untouched, dir.file(QStringLiteral("missing.csv")), progress).opened);
}

class PodrastTest : public MarkingTest {
protected:
    // Replaces MarkingTest::SetUp, so the store starts empty and each test fills FilterRecs
    // itself.
    void SetUp() override
    {
        ASSERT_TRUE(OpenPashaskTable());
        // These settings are globals; TearDown restores them so that one test's changes do not
        // reach the next.
        savedRule = PodrastConiferRule;
        savedConifer = PodrastMaxHeightConifer;
        savedGeneral = PodrastMaxHeight;
    }
    void TearDown() override
    {
        ClosePashaskTable();
        PodrastConiferRule = savedRule;
        PodrastMaxHeightConifer = savedConifer;
        PodrastMaxHeight = savedGeneral;
    }

    // A mature broadleaf stand (class 2 matures at 120) with a second storey of young
    // white pine 8 m high (participation 5) and beech (5).
    static TPodotdelRec matureStand()
    {
        // H is in tenths of a metre: the white pine row's 80 is logged as 8 m. The leading row is
        // aged 130, which is past the mature age of class 2.
        TPodotdelRec r{};
        r.OTD = 5;
        r.POD = PodotdelNameToCode(QStringLiteral("а"));
        r.AREA = 42;
        r.VG = 1;
        r.VP = 1;
        r.SK = 2;
        const struct {
            uint16_t drv;
            uint8_t uch;
            uint8_t pr;
            uint16_t age;
            uint16_t h;
        } rows[] = {{11, 10, 1, 130, 280}, {1, 5, 1, 20, 80}, {11, 5, 1, 20, 60}};
        for (int i = 0; i < 3; ++i) {
            r.DRV[i] = rows[i].drv;
            r.UCH[i] = rows[i].uch;
            r.PR[i] = rows[i].pr;
            r.AGE[i] = rows[i].age;
            r.H[i] = rows[i].h;
        }
        return r;
    }

    int savedRule = 0;
    int savedConifer = 0;
    int savedGeneral = 3;
};

TEST_F(PodrastTest, MatureStandNeedsClassAgeAndGroup)
{
    MemoryMessageLog log;
    // Each variant changes one field of the mature stand. Only the missing class and the missing
    // leading age are logged; an age of exactly 120 and VG 3 fail without a message.
    EXPECT_TRUE(IsZreloNasajdenie(matureStand(), log));
    TPodotdelRec young = matureStand();
    young.AGE[0] = 120; // not above the mature age
    EXPECT_FALSE(IsZreloNasajdenie(young, log));
    TPodotdelRec group = matureStand();
    group.VG = 3;
    EXPECT_FALSE(IsZreloNasajdenie(group, log));
    TPodotdelRec noClass = matureStand();
    noClass.SK = 0;
    EXPECT_FALSE(IsZreloNasajdenie(noClass, log));
    TPodotdelRec noAge = matureStand();
    noAge.AGE[0] = 0;
    EXPECT_FALSE(IsZreloNasajdenie(noAge, log));
    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("5:а - Липсва стопански клас"),
                                        QStringLiteral("5:а - Липсва възраст на водещия дървесен вид")}));
}

TEST_F(PodrastTest, ConiferUndergrowthByTheConiferRule)
{
    store.FilterRecs = {matureStand(), matureStand()};
    store.FilterRecs[1].UCH[1] = 0; // one storey only: never undergrowth
    store.FilterRecs[1].UCH[2] = 0;
    store.FilterRecs[1].POD = PodotdelNameToCode(QStringLiteral("б"));
    store.FilterRecs[1].MARK = 1;
    store.FilterRecs[1].PODRAST = 1;

    MemoryMessageLog log;
    PodrastConiferRule = 0;
    // Rule 0 counts the 8 m pine. The result is one subcompartment, with area 42 as the
    // undergrowth area and 84, from both stands, as the mature area.
    PodrastResult result = MarkPodrastInMature(store, log, progress);
    EXPECT_EQ(result.count, 1);
    EXPECT_EQ(result.podrastArea, 42);
    EXPECT_EQ(result.matureArea, 84);
    EXPECT_EQ(store.FilterRecs[0].MARK, 1);
    EXPECT_EQ(store.FilterRecs[0].PODRAST, 1);
    // The single-storey record loses the mark and the undergrowth flag it was given beforehand.
    EXPECT_EQ(store.FilterRecs[1].MARK, 0);
    EXPECT_EQ(store.FilterRecs[1].PODRAST, 0);
    EXPECT_TRUE(log.lines().contains(QStringLiteral("5:а - подраст: бял бор 5 8м")));

    // A conifer height limit of 0 stops the pine from counting. The first record's flag is cleared
    // and the none-found message is the last log line.
    PodrastConiferRule = 1;
    PodrastMaxHeightConifer = 0;
    PodrastMaxHeight = 3;
    log.clear();
    result = MarkPodrastInMature(store, log, progress);
    EXPECT_EQ(result.count, 0);
    EXPECT_EQ(store.FilterRecs[0].PODRAST, 0);
    EXPECT_EQ(log.lines().last(), QStringLiteral("Не бяха открити подотдели с подраст в зрели и презрели насаждения!"));
}

} // namespace
