/*
 * Tests the demo project generator. It checks that one seed always yields the same data and that
 * every record uses codes from the loaded nomenclatures. It also checks that derived values match
 * a recalculation, that the project files and tables are written, and that an existing folder is
 * replaced only when it holds an earlier demo. The fixture loads the names and EKATTE tables once
 * for the suite, and write() generates a project into the test's temporary folder.
 */
#include "data/tools/DemoProject.h"

#include "composition/GrowingStock.h"
#include "composition/StandUse.h"
#include "composition/TableBonitet.h"

#include "core/nomenclature/MainNomenclature.h"
#include "core/nomenclature/SideNomenclatures.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "platform/DbfTable.h"
#include "platform/IniFile.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// Joins the records of each compartment file in listing order, checking that each record's OTD
// matches the compartment its file belongs to.
QList<TPodotdelRec> allRecords(const QString &folder)
{
    QList<TPodotdelRec> all;
    for (const OtdelFileEntry &entry : listOtdelFiles(folder)) {
        QList<TPodotdelRec> records;
        EXPECT_TRUE(readOtdelRecords(entry.path, records));
        for (const TPodotdelRec &r : records)
            EXPECT_EQ(+r.OTD, entry.otdel) << entry.path.toStdString();
        all += records;
    }
    return all;
}

QByteArray dataBytes(const QString &folder)
{
    // Puts each compartment number before its file's bytes, so two projects compare equal only
    // with the same files holding the same content.
    QByteArray bytes;
    for (const OtdelFileEntry &entry : listOtdelFiles(folder))
        bytes += QByteArray::number(entry.otdel) + TestDir::read(entry.path);
    return bytes;
}

int rowCount(const QString &path)
{
    DbfTable table;
    // Returns -1 for a table that cannot be opened.
    return table.open(path, DbfTable::Mode::ReadOnly) ? table.rowCount() : -1;
}

class DemoProjectTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(LoadNames(QTA_PROGRAM_DIR));
        ASSERT_TRUE(LoadEkatte(QTA_PROGRAM_DIR));
    }

    // size is the number of subcompartments; the allRecords count below equals it.
    QString write(quint64 seed, int size, const QString &name = QStringLiteral("demo"))
    {
        const QString folder = dir.file(name);
        QString error;
        EXPECT_TRUE(writeDemoProject({folder, seed, size}, QTA_PROGRAM_DIR, error)) << error.toStdString();
        return folder;
    }

    TestDir dir;
};

TEST_F(DemoProjectTest, SameSeedSameProject)
{
    const QString a = write(7, 120, "a");
    const QString b = write(7, 120, "b");
    const QString c = write(8, 120, "c");
    EXPECT_EQ(dataBytes(a), dataBytes(b));
    EXPECT_NE(dataBytes(a), dataBytes(c));
    EXPECT_EQ(rowCount(a + "/imoti.dbf"), rowCount(b + "/imoti.dbf"));
}

TEST_F(DemoProjectTest, RecordsArePlausibleAndUseTheSampleCodes)
{
    const int size = 300;
    const QString folder = write(11, size);
    EXPECT_EQ(GetFirstOtdel(folder), 1);
    // Compartments hold kDemoPodotdelsPerOtdel subcompartments each, so 20 subcompartments end at
    // compartment 4, as a later test expects.
    EXPECT_EQ(GetLastOtdel(folder), size / kDemoPodotdelsPerOtdel);
    const QList<TPodotdelRec> records = allRecords(folder);
    ASSERT_EQ(records.size(), size);

    int marked = 0, damaged = 0, cut = 0, twoStoreys = 0, stocked = 0;
    for (int i = 0; i < records.size(); ++i) {
        const TPodotdelRec &r = records.at(i);
        const std::string where = std::to_string(r.OTD) + ":" + PodotdelCodeToName(r.POD).toStdString();
        ASSERT_NE(+r.POD, 0) << where;
        // Within one compartment the sort keys strictly increase, which rules out both repeated
        // and out-of-order subcompartments.
        if (i > 0 && records.at(i - 1).OTD == r.OTD) {
            EXPECT_LT(PodotdelCodeToSortKey(records.at(i - 1).POD), PodotdelCodeToSortKey(r.POD)) << where;
        }
        EXPECT_GT(+r.AREA, 0) << where;
        EXPECT_NE(NameCodeToPrint("vp", r.VP), "-") << where;
        EXPECT_TRUE(EknmExists(QString::asprintf("%.5d", r.EKNM))) << where;
        marked += r.MARK;
        // A record with no first tree species skips the stand checks below.
        if (r.DRV[0] == 0)
            continue;

        EXPECT_NE(NameCodeToPrint("sk", r.SK), "-") << where;
        EXPECT_NE(NameCodeToPrint("vg", r.VG), "-") << where;
        EXPECT_NE(NameCodeToPrint("tm", r.MESTO), "-") << where;
        EXPECT_NE(NameCodeToPrint("nzn", r.PREDN[0]), "-") << where;
        // Stock, use, branches and table bonitet are what the form works out and a save
        // check leaves: working them out again changes nothing.
        TPodotdelRec again = r;
        Stand stand = standFromRecord(again);
        CalcBonitetTabular(stand);
        RecalcStock(stand);
        CalcPolzK(stand);
        EXPECT_TRUE(stand.missingTable.isEmpty()) << where << stand.missingTable.toStdString();
        storeStandInRecord(stand, again);
        EXPECT_EQ(podotdelRecordBytes(again), podotdelRecordBytes(r)) << where;
        // Counts stands whose first row has a volume and a larger VK.
        stocked += r.V[0] > 0 && r.VK[0] > r.V[0] ? 1 : 0;
        // Indexed by storey, 1 or 2, so element 0 stays unused.
        std::array<int, 3> participation{};
        for (int row = 0; row < 11; ++row) {
            if (r.DRV[row] == 0)
                continue;
            EXPECT_NE(NameCodeToPrint("dv", r.DRV[row]), "-") << where;
            EXPECT_NE(NameCodeToPrint("pro", r.PR[row]), "-") << where;
            ASSERT_TRUE(r.ETAJ[row] == 1 || r.ETAJ[row] == 2) << where;
            participation[r.ETAJ[row]] += r.UCH[row];
            EXPECT_GT(r.AGE[row], 0) << where;
            EXPECT_GT(+r.H[row], 0) << where;
            EXPECT_GT(r.D[row], 0) << where;
            EXPECT_GE(r.VK[row], r.V[row]) << where;
            EXPECT_LE(r.POLZ[row], r.V[row]) << where;
            damaged += r.ZS[row] > 0;
        }
        // The first storey's shares add up to 10; a second storey is either absent or also sums to
        // 10.
        EXPECT_EQ(participation[1], 10) << where;
        EXPECT_TRUE(participation[2] == 0 || participation[2] == 10) << where;
        twoStoreys += participation[2] == 10;
        // SECH holds up to 10 codes and ends at its first 0.
        for (int k = 0; k < 10 && r.SECH[k] != 0; ++k) {
            EXPECT_NE(NameCodeToPrint("vs", r.SECH[k]), "-") << where;
            EXPECT_GT(r.SECH[k], 100) << where;
        }
        cut += r.SECH[0] != 0;
    }
    EXPECT_GT(marked, 0);
    EXPECT_GT(stocked, size / 2) << "with branches from the sample tables";
    EXPECT_GT(damaged, 0);
    EXPECT_GT(cut, 0);
    EXPECT_GT(twoStoreys, 0);
}

TEST_F(DemoProjectTest, WritesTheProjectFilesAndTables)
{
    const QString folder = write(1, 200);
    IniFile ini(folder + "/project.ini");
    ASSERT_TRUE(ini.load());
    EXPECT_FALSE(ini.readString("Информация", "вид").isEmpty());
    EXPECT_FALSE(ini.readString("Информация", "име").isEmpty());
    EXPECT_EQ(ini.readString("Информация", "година"), "2026");
    EXPECT_TRUE(QFile::exists(folder + "/project.qta"));
    EXPECT_GT(rowCount(folder + "/imoti.dbf"), 0);
    EXPECT_GT(rowCount(folder + "/podotd.dbf"), 0);
    EXPECT_GT(rowCount(folder + "/notes.dbf"), 0);
    EXPECT_EQ(rowCount(folder + "/projectors.dbf"), 3);
    EXPECT_EQ(rowCount(folder + "/zemname.dbf"), 4);
    // sort.dbf must be a byte-for-byte copy of the one in the program folder.
    EXPECT_EQ(TestDir::read(folder + "/sort.dbf"), TestDir::read(QStringLiteral(QTA_PROGRAM_DIR "/sort.dbf")));
}

TEST_F(DemoProjectTest, ReplacesOnlyAnEarlierDemo)
{
    const QString folder = write(1, 400);
    // What the user added to the demo folder is his: it survives the next demo.
    const QStringList added = {"demo/mine.txt", "demo/extra/a.txt", "demo/0/mine.yrd", "demo/3/notes.txt"};
    for (const QString &file : added)
        dir.write(file, "mine");
    // A smaller demo written into the same folder replaces the larger one's compartments but keeps
    // the user's files.
    const QString smaller = write(1, 20);
    EXPECT_EQ(folder, smaller);
    EXPECT_EQ(GetLastOtdel(folder), 4) << "no compartment of the larger demo remains";
    EXPECT_FALSE(QDir(folder + "/2").exists()) << "an emptied compartment folder goes";
    for (const QString &file : added)
        EXPECT_EQ(TestDir::read(dir.file(file)), "mine") << file.toStdString();

    const QString other = dir.file("project");
    // A folder holding only a project.ini is not taken for a demo. The generator refuses it, names
    // the folder in the error, and adds nothing.
    dir.write("project/project.ini", "[Информация]\r\n");
    QString error;
    EXPECT_FALSE(writeDemoProject({other, 1, 20}, QTA_PROGRAM_DIR, error));
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(other)));
    EXPECT_EQ(QDir(other).entryList(QDir::Files), QStringList{"project.ini"});

    // Sizes 0 and kMaxDemoSize + 1 are refused before any folder is created.
    EXPECT_FALSE(writeDemoProject({dir.file("x"), 1, 0}, QTA_PROGRAM_DIR, error));
    EXPECT_FALSE(writeDemoProject({dir.file("x"), 1, kMaxDemoSize + 1}, QTA_PROGRAM_DIR, error));
    EXPECT_FALSE(QFile::exists(dir.file("x")));
}

} // namespace
