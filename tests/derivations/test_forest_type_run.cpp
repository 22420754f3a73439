// The forest-type run record by record and its report.

#include "derivations/foresttypes/ForestTypeRun.h"

#include "core/nomenclature/MainNomenclature.h"
#include "core/record/SubcompartmentNames.h"
#include "core/util/CsvText.h"

#include "StandRecord.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using S = StandRecord;

class ForestTypeRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Names are loaded from the program directory before the subcompartment names are built,
        // and both must succeed for the suite.
        ASSERT_TRUE(LoadNames(QTA_PROGRAM_DIR));
        ASSERT_TRUE(BuildPodotdelNames());
    }

    static TPodotdelRec placed(const StandRecord &stand, int pod, int area)
    {
        TPodotdelRec rec = stand;
        rec.OTD = 7;
        rec.POD = quint16(pod);
        rec.AREA = area;
        return rec;
    }
};

} // namespace

TEST_F(ForestTypeRunTest, DerivesForestedRecordsAndReportsByType)
{
    // With default options every record is derived, whatever VGG it already holds.
    ForestTypeRun run({});
    TPodotdelRec pine = placed(S{{1, 10}}.vg(1).vp(1), 1, 25);
    TPodotdelRec pine2 = placed(S{{1, 10}}.vg(1).vp(1), 2, 10);
    pine2.VGG = 1; // derived again, unchanged, and counted
    TPodotdelRec beech = placed(S{{11, 10}}.vg(2).vp(1).altitude(500), 3, 40);
    TPodotdelRec unknown = placed(S{{22, 10}}.vg(1).vp(1), 4, 5);
    unknown.VGG = 9;
    TPodotdelRec glade = placed(S{{1, 10}}.vg(1).vp(7), 5, 5);
    TPodotdelRec emptyRow1 = placed(S{{0, 0}, {1, 10}}.vg(1).vp(1), 6, 5);

    EXPECT_TRUE(run.derive(7, pine));
    EXPECT_EQ(pine.VGG, 1);
    // derive returns true only when VGG changes; pine2 already holds 1, so it returns false yet
    // still counts in the report.
    EXPECT_FALSE(run.derive(7, pine2));
    EXPECT_TRUE(run.derive(7, beech));
    EXPECT_EQ(beech.VGG, 20);
    EXPECT_TRUE(run.derive(7, unknown));
    // Species 22 yields no forest type, so VGG 9 is reset to 0. The change returns true and adds
    // the run's only log line.
    EXPECT_EQ(unknown.VGG, 0);
    // Kind 7 is not derived, and neither is a record whose first row is empty; neither is logged.
    EXPECT_FALSE(run.derive(7, glade));
    EXPECT_EQ(glade.VGG, 0);
    EXPECT_FALSE(run.derive(7, emptyRow1));
    EXPECT_EQ(run.log(), QStringList{u"7:г - Не може да бъде определен ВИД ГОРИ"_s});

    const QString sep = systemDecimalSeparator();
    // Type 1 sums 2.5 + 1.0 = 3.5 ha over two subcompartments and type 20 has 4.0 ha, 7.5 ha in
    // all. The reset record is not counted.
    EXPECT_EQ(run.report(u"ДГС Пример"_s, u"2024"_s),
              (QStringList{u"ДГС Пример 2024"_s, u"Разпределение на площа по видове гори"_s, QString(),
                           u"видове гори, \tплощ (ха)"_s, QString(48, u'-'),
                           NameCodeToPrint(u"vgg"_s, 1) + u": 3"_s + sep + u"5 ха  (2 подотдела)"_s,
                           NameCodeToPrint(u"vgg"_s, 20) + u": 4"_s + sep + u"0 ха  (1 подотдела)"_s, QString(),
                           u"Всичко: 7"_s + sep + u"5 ха  (3 подотдела)"_s}));
}

TEST_F(ForestTypeRunTest, OnlyMissingAndMarkedOnly)
{
    ForestTypeOptions options;
    // onlyWhenMissing leaves an existing VGG of 7 alone and counts nothing, so the total is 0.0
    // ha.
    options.onlyWhenMissing = true;
    ForestTypeRun missing(options);
    TPodotdelRec kept = placed(S{{1, 10}}.vg(1).vp(1), 1, 25);
    kept.VGG = 7;
    EXPECT_FALSE(missing.derive(7, kept));
    EXPECT_EQ(kept.VGG, 7);
    EXPECT_EQ(missing.report(u"т"_s, u"г"_s).last(), u"Всичко: 0"_s + systemDecimalSeparator() + u"0 ха  (0 подотдела)"_s);

    ForestTypeOptions marked;
    // markedOnly derives a record only once MARK is set.
    marked.markedOnly = true;
    ForestTypeRun markedRun(marked);
    TPodotdelRec unmarked = placed(S{{1, 10}}.vg(1).vp(1), 1, 25);
    EXPECT_FALSE(markedRun.derive(7, unmarked));
    unmarked.MARK = 1;
    EXPECT_TRUE(markedRun.derive(7, unmarked));
}
