// The fire-danger run record by record, its report and the mean class set by hand.

#include "derivations/firedanger/FireDangerRun.h"

#include "core/nomenclature/MainNomenclature.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "core/util/CsvText.h"

#include "StandRecord.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using S = StandRecord;

// Site types 10 (P4 2), 11 (P4 4) and 12 (P4 7, a nomenclature class past 5).
class FireDangerRunTest : public ::testing::Test {
protected:
    // Subcompartment names are built once for the suite; the log lines checked below name records
    // by compartment number and a letter for the subcompartment.
    static void SetUpTestSuite() { ASSERT_TRUE(BuildPodotdelNames()); }
    void SetUp() override
    {
        saved_ = NameRecs;
        NameRecs.clear();
        // Site 12 carries P4 7 so that one test can produce a class outside 1..5.
        for (auto [code, p4] : {std::pair(10, 2), std::pair(11, 4), std::pair(12, 7)}) {
            TNameRec rec;
            rec.TIP = u"tm"_s;
            rec.CODE = quint16(code);
            rec.P[3] = qint16(p4);
            NameRecs.append(rec);
        }
    }
    void TearDown() override { NameRecs = saved_; }

    // AREA is stored in tenths of a hectare, as the comments below read 100 as 10 ha. FONDOVA
    // defaults to 1, and the forest-only test uses 2 for a record outside the forest.
    static TPodotdelRec placed(const StandRecord &stand, int otd, int pod, int area, int fond = 1)
    {
        TPodotdelRec rec = stand;
        rec.OTD = quint16(otd);
        rec.POD = quint16(pod);
        rec.AREA = area;
        rec.FONDOVA = quint16(fond);
        return rec;
    }

    // Both passes over the records, as the project run makes them.
    static void run(FireDangerRun &fire, QList<TPodotdelRec> &records)
    {
        // Every record must pass through classify before computeMeans, because a compartment's
        // mean needs all of its areas. applyMean runs only afterwards, so it can write the
        // finished mean into each record.
        for (TPodotdelRec &rec : records)
            fire.classify(rec.OTD, rec);
        fire.computeMeans();
        for (TPodotdelRec &rec : records)
            fire.applyMean(rec.OTD, rec);
    }

private:
    QList<TNameRec> saved_;
};

} // namespace

TEST_F(FireDangerRunTest, ClassesMeansAndReport)
{
    // Compartment 1: 10 ha of class 1, 10 ha of class 2 (mean 1.5 → 2).
    // Compartment 2: 10 ha of class 2 (site 10, coniferous), 10 ha of class 3 (mean 2.5 → 2).
    // Compartment 3: nothing classified.
    QList<TPodotdelRec> records = {
        placed(S().vg(1).vp(1), 1, 1, 100),
        placed(S().vg(2).vp(1), 1, 2, 100),
        placed(S().vg(1).vp(1).site(10), 2, 1, 100),
        placed(S().vg(2).vp(1).site(10), 2, 2, 100),
        placed(S().vg(2).vp(1).site(11), 3, 1, 40),
        placed(S().vg(0).vp(0), 3, 2, 5),
    };
    // The record has neither forest group nor kind, so classify logs it and leaves this preset
    // class of 3 untouched.
    records[5].POJAR = 3;
    FireDangerOptions options;
    // With method 1 the classes follow the new-regulation cases: 1 and 2 without a site type, 2
    // and 3 on P4 2, and 0 on P4 4.
    options.method = 1;
    FireDangerRun fire(options);
    run(fire, records);

    EXPECT_EQ(records[0].POJAR, 1);
    EXPECT_EQ(records[1].POJAR, 2);
    EXPECT_EQ(records[2].POJAR, 2);
    EXPECT_EQ(records[3].POJAR, 3);
    // The site with P4 4 gets class 0 and is logged. Compartment 3 then has no classified area, so
    // both of its records get mean 0 and a log line each.
    EXPECT_EQ(records[4].POJAR, 0);
    EXPECT_EQ(records[5].POJAR, 3); // without forest group and kind: left as it is
    for (int i : {0, 1, 2, 3})
        EXPECT_EQ(records[i].SR_KLAS_POJAR, 2) << i;
    EXPECT_EQ(records[4].SR_KLAS_POJAR, 0);
    EXPECT_EQ(records[5].SR_KLAS_POJAR, 0);
    EXPECT_EQ(fire.log(), (QStringList{u"3:а - не е определен КЛАС НА ПОЖАРНА ОПАСНОСТ"_s,
                                       u"3:б - не в въведен ВИД ГОРА"_s, u"3:б - не в въведен ВИД ПОДОТДЕЛ "_s,
                                       u"3:а - не определен СРЕДЕН КЛАС НА ПОЖАРНА ОПАСНОСТ"_s,
                                       u"3:б - не определен СРЕДЕН КЛАС НА ПОЖАРНА ОПАСНОСТ"_s}));

    // The class block sums the classified areas: 10 ha in class 1, 20 in class 2 and 10 in class
    // 3, 40 ha in all. Neither the 4 ha class-0 record nor the 0.5 ha unclassified one appears.
    // The mean block puts all 40 ha under class 2.
    const QStringList report = fire.report(u"ДГС Пример"_s, u"2024"_s);
    // The expected text uses the system's decimal separator, so the comparison holds under any
    // locale.
    const QString sep = systemDecimalSeparator();
    EXPECT_EQ(report, (QStringList{
        u"ДГС Пример 2024"_s, QString(),
        u"Разпределение на площа по класове на пожарна опасност"_s, u"клас  \tплощ (ха)"_s, QString(30, u'-'),
        u"1 клас:\t10"_s + sep + u"0"_s, u"2 клас:\t20"_s + sep + u"0"_s, u"3 клас:\t10"_s + sep + u"0"_s,
        u"Всичко:\t40"_s + sep + u"0"_s, QString(),
        u"Разпределение на площа по среден клас на пожарна опасност"_s, u"клас  \tплощ (ха)"_s, QString(30, u'-'),
        u"2 клас:\t40"_s + sep + u"0"_s, u"Всичко:\t40"_s + sep + u"0"_s}));
}

TEST_F(FireDangerRunTest, NomenclatureClassPastFiveIsCountedApart)
{
    // P4 7 becomes POJAR 7 but stays out of classes 1..5, so only the 2 ha record counts in class
    // 1. The compartment's mean is therefore 1, and the report lists the 3 ha on a separate line.
    QList<TPodotdelRec> records = {placed(S().vg(1).vp(1).site(12), 1, 1, 30), placed(S().vg(1).vp(1), 1, 2, 20)};
    FireDangerOptions options;
    options.method = 1;
    FireDangerRun fire(options);
    run(fire, records);
    EXPECT_EQ(records[0].POJAR, 7);
    EXPECT_EQ(fire.classAreas()[1], 20u);
    EXPECT_EQ(records[0].SR_KLAS_POJAR, 1);
    EXPECT_TRUE(fire.log().contains(u"1:а - клас на пожарна опасност 7 извън класовете 1 до 5"_s));
    EXPECT_TRUE(fire.report(u"т"_s, u"г"_s).join(u'\n').contains(u"7 клас (извън 1 до 5):\t3"_s));
}

TEST_F(FireDangerRunTest, ForestTerritoryOnlyAndMeanOnly)
{
    QList<TPodotdelRec> records = {placed(S().vg(2).vp(1).site(10), 12, 1, 100),
                                   placed(S().vg(2).vp(1).site(10), 12, 2, 50, 2)};
    FireDangerOptions options;
    options.method = 1;
    // forestOnly skips the FONDOVA 2 record: it gets class 0 and no mean of its own. The kept
    // record, broadleaved on P4 2, gives the compartment a mean of 3.
    options.forestOnly = true;
    FireDangerRun fire(options);
    run(fire, records);
    EXPECT_EQ(records[1].POJAR, 0);
    EXPECT_EQ(records[1].SR_KLAS_POJAR, 0);
    EXPECT_EQ(records[0].SR_KLAS_POJAR, 3);
    // The record outside the forest still counts under its compartment's mean class.
    EXPECT_EQ(fire.meanAreas()[3], 150u);
    EXPECT_TRUE(fire.log().contains(u"12:б - извън горска територия"_s));

    // The mean alone, from the stored classes: a record with class 0 gets the others' mean.
    QList<TPodotdelRec> stored = {placed(S().vg(2).vp(1), 5, 1, 10), placed(S().vg(2).vp(1), 5, 2, 10),
                                  placed(S().vg(2).vp(1), 5, 3, 10)};
    stored[0].POJAR = 4;
    stored[1].POJAR = 5;
    FireDangerOptions meanOnly;
    // With meanOnly the stored classes are used as they are. 4 and 5 over 10 ha each give 4.5,
    // which rounds to 4. The record with class 0 is logged, keeps 0 and still receives the mean.
    meanOnly.method = 2;
    meanOnly.meanOnly = true;
    FireDangerRun mean(meanOnly);
    run(mean, stored);
    EXPECT_EQ(stored[0].POJAR, 4);
    EXPECT_EQ(stored[2].POJAR, 0);
    for (const TPodotdelRec &rec : stored)
        EXPECT_EQ(rec.SR_KLAS_POJAR, 4); // 4.5 rounds to the even 4
    EXPECT_TRUE(mean.log().contains(u"5:в - не е определен КЛАС НА ПОЖАРНА ОПАСНОСТ"_s));
}

TEST_F(FireDangerRunTest, MeanClassSetByHand)
{
    // The compartment file is written to a temporary directory, changed by UpdateSredenKlasPojar
    // and read back. The record with FONDOVA 3 keeps mean 0 while the other gets 3, and POJAR is
    // not touched.
    TestDir dir;
    QList<TPodotdelRec> records = {placed(S(), 12, 1, 10), placed(S(), 12, 2, 10, 3)};
    records[0].POJAR = 2;
    const QString path = OtdelFilePath(dir.path(), 12);
    ASSERT_TRUE(writeOtdelRecords(path, records));

    QString error, caption;
    ASSERT_TRUE(UpdateSredenKlasPojar(dir.path(), 12, 3, true, error, caption)) << error.toStdString();
    QList<TPodotdelRec> after;
    ASSERT_TRUE(readOtdelRecords(path, after));
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[0].SR_KLAS_POJAR, 3);
    EXPECT_EQ(after[1].SR_KLAS_POJAR, 0);
    EXPECT_EQ(after[0].POJAR, 2);

    // A missing compartment and a missing directory both return false and fill error; the missing
    // compartment also sets caption.
    EXPECT_FALSE(UpdateSredenKlasPojar(dir.path(), 13, 3, false, error, caption));
    EXPECT_EQ(error, u"Не може да бъде намерен отдел 13"_s);
    EXPECT_EQ(caption, u"Липсват данни"_s);
    EXPECT_FALSE(UpdateSredenKlasPojar(dir.file(u"none"_s), 12, 3, false, error, caption));
    EXPECT_TRUE(error.startsWith(u"Не може да бъде намеренa директория "_s)) << error.toStdString();
}
