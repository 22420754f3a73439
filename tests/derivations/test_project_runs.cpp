// The derivations run over a whole demo project: every record compared with what the
// decision functions give for it as it was read.

#include "derivations/firedanger/FireDangerRun.h"
#include "derivations/foresttypes/ForestTypeRun.h"
#include "derivations/habitats/HabitatCodes.h"
#include "derivations/habitats/HabitatRules.h"
#include "derivations/habitats/HabitatRuns.h"
#include "derivations/report/AreaText.h"
#include "derivations/sitetables/SiteTableRuns.h"

#include "core/app/AppState.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "core/taxation/TaxTables.h"
#include "data/tools/DemoProject.h"

#include "support/TestFiles.h"

#include <QMap>

#include <cmath>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A record as read, with the compartment number of the file entry it came from; the tests
// themselves group records by their own OTD.
struct Placed {
    int otd;
    TPodotdelRec rec;
};

class ProjectRuns : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(LoadNames(QTA_PROGRAM_DIR));
        ASSERT_TRUE(BuildPodotdelNames());
    }
    void SetUp() override
    {
        DemoOptions demo;
        demo.folder = dir.path() + u"/demo"_s;
        demo.seed = 28;
        demo.size = 300;
        QString error;
        ASSERT_TRUE(writeDemoProject(demo, QTA_PROGRAM_DIR, error)) << error.toStdString();
        // The global state is reset and pointed at the fresh demo project, and the message and log
        // stores are emptied, so each test sees only what its own runs add.
        appState() = AppState{};
        appState().ProjectDir = demo.folder;
        appState().ProjectTitle = u"ДГС Пример"_s;
        appState().ProjectYear = u"2024"_s;
        appState().ExeDir = QTA_PROGRAM_DIR;
        recordedMessages().clear();
        memoryMessageLog().clear();
        // The snapshot is taken before any run. Tests compare it with a later records() call index
        // by index, which relies on the files and their records coming back in the same order.
        before = records();
        ASSERT_GT(before.size(), 100);
    }

    QList<Placed> records() const
    {
        QList<Placed> all;
        for (const OtdelFileEntry &file : listOtdelFiles(appState().ProjectDir)) {
            QList<TPodotdelRec> list;
            EXPECT_TRUE(readOtdelRecords(file.path, list));
            for (const TPodotdelRec &rec : list)
                all.append({file.otdel, rec});
        }
        return all;
    }

    static QByteArray bytes(const TPodotdelRec &rec)
    {
        // Comparing raw bytes covers every field at once, so a run that touches a field it should
        // not fails the comparison.
        return QByteArray(reinterpret_cast<const char *>(&rec), sizeof rec);
    }

    TestDir dir;
    QList<Placed> before;
};

} // namespace

TEST_F(ProjectRuns, ForestTypesOfEveryForestedRecord)
{
    QStringList memo;
    VidoveGoriIn(appState().ProjectDir, true, {}, memo);
    const QList<Placed> after = records();
    ASSERT_EQ(after.size(), before.size());
    quint64 area = 0;
    int count = 0;
    for (int i = 0; i < before.size(); ++i) {
        TPodotdelRec expected = before[i].rec;
        // Only records with VP up to 6 and a first species in DRV get a forest type. All other
        // records must come back byte for byte, and only types above 0 enter the total.
        if (expected.VP <= 6 && expected.DRV[0] != 0) {
            expected.VGG = GetVidoveGori(expected, ForestTypeSettings{});
            if (expected.VGG > 0) {
                area += quint64(expected.AREA);
                ++count;
            }
        }
        EXPECT_EQ(bytes(after[i].rec), bytes(expected)) << i;
    }
    EXPECT_GT(count, 0);
    // AREA values are summed as integers and formatted with formatTenths, so the total line must
    // match the run's own sum over the same records.
    EXPECT_EQ(memo.last(), u"Всичко: %1 ха  (%2 подотдела)"_s.arg(formatTenths(qint64(area))).arg(count));
}

TEST_F(ProjectRuns, FireClassesAndTheMeansOfTheCompartments)
{
    FireDangerOptions options;
    options.method = 2;
    QStringList memo;
    KlasPojarIn(appState().ProjectDir, true, options, memo);
    const QList<Placed> after = records();
    // Area per compartment and fire class, taken from the records as read; only classes 1 to 5
    // enter the mean below.
    QMap<int, std::array<double, 6>> areas;
    for (const Placed &p : before) {
        if (p.rec.VG != 0 && p.rec.VP != 0)
            areas[p.rec.OTD][GetKlasPojar(p.rec)] += p.rec.AREA;
    }
    for (int i = 0; i < before.size(); ++i) {
        const TPodotdelRec &was = before[i].rec;
        const TPodotdelRec &now = after[i].rec;
        if (was.VG != 0 && was.VP != 0)
            EXPECT_EQ(now.POJAR, GetKlasPojar(was)) << i;
        else
            EXPECT_EQ(now.POJAR, was.POJAR) << i;
        // Every record gets its compartment's mean, even a skipped one. A compartment with no
        // counted area reads as all zeros and expects 0.
        const std::array<double, 6> &a = areas[was.OTD];
        double total = 0, weighted = 0;
        for (int k = 1; k <= 5; ++k) {
            total += a[k];
            weighted += k * a[k];
        }
        // The mean is weighted by area. With 10 in class 2 and 10 in class 3, 50 / 20 = 2.5, which
        // nearbyint turns into 2 under the default rounding mode.
        const int mean = total > 0 ? int(std::nearbyint(weighted / total)) : 0; // halves to even
        EXPECT_EQ(now.SR_KLAS_POJAR, mean) << i;
    }
    EXPECT_EQ(memo.first(), u"ДГС Пример 2024"_s);
}

TEST_F(ProjectRuns, HabitatsListedAndStoredThenLoadedAgain)
{
    HabitatRunOptions options;
    options.rdgid = 102;
    options.gsid = 10203;
    QList<HabitatListRow> rows;
    ASSERT_TRUE(MestoobitaniaIn(appState().ProjectDir, options, true, rows));
    const QList<Placed> after = records();
    int withHabitat = 0;
    for (int i = 0; i < before.size(); ++i) {
        const TPodotdelRec &was = before[i].rec;
        quint16 expected = 0;
        // Habitats are expected only for VP 1, 2 and 6, with the same directorate and unit ids the
        // options pass; every other record must end at 0.
        if (was.VP == 1 || was.VP == 2 || was.VP == 6)
            expected = habitatNameCode(GetHabitat(was, 102, 10203, false));
        EXPECT_EQ(after[i].rec.MESTOOBIT, expected) << i;
        withHabitat += expected != 0;
    }
    EXPECT_GT(withHabitat, 0);
    // The list holds one row per record that got a nonzero code, and loading it back below must
    // give the same rows in the same order.
    EXPECT_EQ(rows.size(), withHabitat);

    QList<HabitatListRow> loaded;
    ASSERT_TRUE(MestoobLoad(appState().ProjectDir, loaded));
    ASSERT_EQ(loaded.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(loaded[i].otd, rows[i].otd);
        EXPECT_EQ(loaded[i].pod, rows[i].pod);
        EXPECT_EQ(loaded[i].code, rows[i].code);
        EXPECT_FALSE(loaded[i].print.isEmpty());
    }
}

TEST_F(ProjectRuns, WithoutTheWriteFlagNoFileChanges)
{
    QStringList memo;
    FireDangerOptions fire;
    fire.method = 1;
    // Each of the three runs is called with its write flag off, and afterwards every record must
    // match the snapshot byte for byte.
    KlasPojarIn(appState().ProjectDir, false, fire, memo);
    VidoveGoriIn(appState().ProjectDir, false, {}, memo);
    QList<HabitatListRow> rows;
    MestoobitaniaIn(appState().ProjectDir, {}, false, rows);
    const QList<Placed> after = records();
    for (int i = 0; i < before.size(); ++i)
        EXPECT_EQ(bytes(after[i].rec), bytes(before[i].rec)) << i;
}

// Over empty (or missing) site-type and growth tables the runs find nothing: they end
// with their counts of 0, change no record and name the table in the message window.
TEST_F(ProjectRuns, EmptySiteAndGrowthTablesEndWithCountsOfNothing)
{
    // Both global tables are replaced by empty ones before any run uses them.
    HabitatTypeTable = TaxTable();
    GrowthTable = TaxTable();
    AutoInputOptions autoInput;
    autoInput.kind = 2;
    DataAutoInput(appState().ProjectDir, autoInput);
    ASSERT_EQ(recordedMessages().texts().size(), 1);
    EXPECT_EQ(recordedMessages().texts()[0], u"Не бяха открити липсващи данни за \"ПОДПОЯС\"."_s);
    EXPECT_EQ(memoryMessageLog().lines(), QStringList{siteTypeTableMissingLine()});
    EXPECT_TRUE(siteTypeTableMissingLine().contains(u"habitattype.csv"_s));

    QStringList memo;
    PodpoiasIn(appState().ProjectDir, true, {}, memo);
    EXPECT_EQ(memo.mid(memo.size() - 2), (QStringList{u"Oпределени подпояси: 0"_s, u"Пропуснати: 0"_s}));
    EXPECT_EQ(memoryMessageLog().lines().last(), siteTypeTableMissingLine());

    BonitetOptions bonitet;
    bonitet.onlyMissing = false;
    BonitetIn(appState().ProjectDir, true, bonitet, memo);
    EXPECT_EQ(memo.last(), u"Брой въведени: 0"_s);
    // At this point the log holds only the growth-table line, so the site-type lines written
    // earlier are no longer there.
    EXPECT_EQ(memoryMessageLog().lines(), QStringList{growthTableMissingLine()});
    EXPECT_TRUE(growthTableMissingLine().contains(u"growth.csv"_s));
    // Neither run adds a message box text; the one from the automatic input is still the only one.
    EXPECT_EQ(recordedMessages().texts().size(), 1);

    const QList<Placed> after = records();
    for (int i = 0; i < before.size(); ++i)
        EXPECT_EQ(bytes(after[i].rec), bytes(before[i].rec)) << i;
}

TEST_F(ProjectRuns, CsvImportGivesTheListedSubcompartmentsTheirCodes)
{
    const Placed &first = before.first();
    const QString name = PodotdelCodeToName(first.rec.POD);
    // The first row names the first record with a Latin E. The second names compartment 9998 with
    // a Latin M, which the log then reports as not found in the project.
    const QString csv = u"ОТДЕЛ;ПОДОТДЕЛ;МЕСТООБИТАНИЕ\r\n%1;%2;91E0\r\n9998;а;91M0\r\n"_s.arg(first.rec.OTD).arg(name);
    const QString path = dir.write(u"import.csv"_s, csv.toUtf8());
    QList<HabitatListRow> rows;
    ASSERT_TRUE(MestoobitaniaInCSV(appState().ProjectDir, path, true, rows));
    ASSERT_EQ(rows.size(), 1);
    const quint16 alluvial = habitatNameCode(u"91Е0"_s);
    const QList<Placed> after = records();
    for (int i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].rec.MESTOOBIT, i == 0 ? alluvial : 0) << i;
    EXPECT_TRUE(recordedMessages().texts().contains(u"Импортирани 1 природни местообитания."_s));
    EXPECT_TRUE(memoryMessageLog().lines().contains(u"9998:а - не открит в проекта (91M0)"_s));
}
