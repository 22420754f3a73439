/*
 * Tests the grazing decision, its hectare report, the loading and restoring of the grazing tables
 * kept as DBF files, and two stand-flag cleanups. GetPasha receives a one-storey stand, changed
 * one field at a time, and is checked against GrazingTables held in memory. The fixture writes
 * real DBF tables into two folders: program holds the three ban tables and project holds the
 * mature-age table. They are then read back through loadGrazingTables or copied with
 * RestorePashaSK. The StandFlags tests call each cleanup twice, or once per mode, to show what it
 * changes and what it reports.
 */
#include "derivations/grazing/Grazing.h"
#include "derivations/standflags/StandFlags.h"
#include "support/TestFiles.h"

#include "platform/DbfTable.h"

#include <QDir>
#include <QFile>

#include "derivations/BlankRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// A stand of one storey: a 12 m high main species of 80 years.
TPodotdelRec stand()
{
    TPodotdelRec record = blankRecord();
    record.DRV[0] = 11;
    record.UCH[0] = 10;
    record.AGE[0] = 80;
    // H is in tenths of a metre, so 120 is the 12 m of the note above. The cases below at 25, 30
    // and 31 are 2.5, 3.0 and 3.1 m.
    record.H[0] = 120;
    return record;
}

GrazingTables tables()
{
    GrazingTables t;
    // Mature ages keyed by the SK class. Class 4 has a row with a blank age, and a class missing
    // from the map, such as 7 below, has no row at all.
    t.matureAges = {{1, 100}, {3, 40}, {4, std::nullopt}};
    // Each ban map holds one code that bans and one row whose BAN is false, so having a row does
    // not by itself forbid grazing.
    t.habitatBans = {{14, true}, {15, false}};
    t.purposeBans = {{9, true}, {5, false}};
    t.cuttingBans = {{101, true}, {121, false}};
    return t;
}

TEST(Grazing, DecisionsForATableOfRecords)
{
    struct Case {
        const char *what;
        std::function<void(TPodotdelRec &)> change;
        uint8_t expected;
    } cases[] = {
        {"a grown stand without bans", [](TPodotdelRec &) {}, kGrazingAllowed},
        {"no composition at all", [](TPodotdelRec &r) { r = blankRecord(); }, kGrazingAllowed},
        {"main species 2.5 m", [](TPodotdelRec &r) { r.H[0] = 25; }, kGrazingForbidden},
        {"main species 3.0 m", [](TPodotdelRec &r) { r.H[0] = 30; }, kGrazingForbidden},
        {"main species 3.1 m", [](TPodotdelRec &r) { r.H[0] = 31; }, kGrazingAllowed},
        {"species but no storey", [](TPodotdelRec &r) { r.UCH[0] = 0; }, kGrazingForbidden},
        {"the main species is the first row of storey 1",
         [](TPodotdelRec &r) {
             // Empties row 1 so that row 2, with its share of 10 and height of 5 m, becomes the
             // first row of storey 1 and supplies the height that is judged.
             r.UCH[0] = 0;
             r.H[0] = 0;
             r.DRV[1] = 1;
             r.UCH[1] = 10;
             r.H[1] = 50;
         },
         kGrazingAllowed},
        {"soil preparation 1", [](TPodotdelRec &r) { r.PP1 = 2; }, kGrazingForbidden},
        {"soil preparation 2", [](TPodotdelRec &r) { r.PP2 = 1; }, kGrazingForbidden},
        {"older than mature", [](TPodotdelRec &r) { r.SK = 3; }, kGrazingForbidden},
        {"younger than mature", [](TPodotdelRec &r) { r.SK = 1; }, kGrazingAllowed},
        {"exactly mature", [](TPodotdelRec &r) { r.SK = 1; r.AGE[0] = 100; }, kGrazingAllowed},
        {"one year past mature", [](TPodotdelRec &r) { r.SK = 1; r.AGE[0] = 101; }, kGrazingForbidden},
        {"blank mature age", [](TPodotdelRec &r) { r.SK = 4; r.AGE[0] = 300; }, kGrazingAllowed},
        {"class without a row", [](TPodotdelRec &r) { r.SK = 7; r.AGE[0] = 300; }, kGrazingAllowed},
        {"banned habitat", [](TPodotdelRec &r) { r.MESTOOBIT = 14; }, kGrazingForbidden},
        {"habitat row with BAN false", [](TPodotdelRec &r) { r.MESTOOBIT = 15; }, kGrazingAllowed},
        {"habitat without a row", [](TPodotdelRec &r) { r.MESTOOBIT = 16; }, kGrazingAllowed},
        {"banned purpose in slot 4", [](TPodotdelRec &r) { r.PREDN[0] = 5; r.PREDN[3] = 9; }, kGrazingForbidden},
        {"purposes without ban", [](TPodotdelRec &r) { r.PREDN[0] = 5; r.PREDN[1] = 12; }, kGrazingAllowed},
        {"banned cutting in slot 2", [](TPodotdelRec &r) { r.SECH[0] = 121; r.SECH[1] = 101; }, kGrazingForbidden},
        {"cutting without ban", [](TPodotdelRec &r) { r.SECH[0] = 121; }, kGrazingAllowed},
    };
    const GrazingTables t = tables();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a fresh stand(), so the change made by one case does not carry
        // into the next.
        TPodotdelRec record = stand();
        c.change(record);
        // In these cases a height of 3.0 m or less forbids grazing while 3.1 m allows it. An age
        // equal to the mature age allows it and one year more forbids it. A blank or absent mature
        // age allows it, and a banned code forbids it from any slot, for example purpose slot 4.
        EXPECT_EQ(GetPasha(record, t), c.expected);
    }
}

TEST(Grazing, ReportGivesTheAreasInHectares)
{
    // The allowed area 1234 is in tenths of a hectare and shows as 123, then 4, without asserting
    // the decimal separator. The forbidden area 0 is checked only for having the width of 0.0, and
    // the total line starts with 123 as well.
    const QStringList lines = grazingReportLines(QStringLiteral("ДГС Тест"), QStringLiteral("2024"), 1234, 0);
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines.at(0), QStringLiteral("ДГС Тест 2024"));
    EXPECT_EQ(lines.at(3), QStringLiteral("паша          \tплощ (ха)"));
    EXPECT_EQ(lines.at(4).size(), 48);
    EXPECT_TRUE(lines.at(5).startsWith(QStringLiteral("разрешена:\t123")));
    EXPECT_TRUE(lines.at(5).endsWith(QStringLiteral("4")));
    EXPECT_EQ(lines.at(6).size(), QStringLiteral("забранена:\t0.0").size());
    EXPECT_TRUE(lines.at(8).startsWith(QStringLiteral("Всичко:       \t123")));
}

class GrazingTablesTest : public ::testing::Test {
protected:
    // Creates a program-folder table with a numeric CODE and a logical BAN column, one row per
    // pair. A failed ASSERT here returns only from this helper, and the test goes on.
    void writeBans(const QString &name, const QList<QPair<int, bool>> &rows)
    {
        DbfTable table;
        ASSERT_TRUE(table.create(QDir(program.path()).filePath(name),
                                 {DbfField::numeric(QStringLiteral("CODE"), 6), DbfField::logical(QStringLiteral("BAN"))}));
        for (const auto &r : rows) {
            DbfRow row = table.newRow();
            row.setInteger(u"CODE", r.first);
            row.setLogical(u"BAN", r.second);
            ASSERT_GE(table.append(row), 0);
        }
    }

    // Creates pashask.dbf in the given folder. A negative age leaves AGE unset, which the loader
    // later reads back as a blank age, and the IME column is created but left empty.
    void writeAges(const QString &folder, const QList<QPair<int, int>> &rows)
    {
        DbfTable table;
        ASSERT_TRUE(table.create(QDir(folder).filePath(QStringLiteral("pashask.dbf")),
                                 {DbfField::numeric(QStringLiteral("CODE"), 4),
                                  DbfField::character(QStringLiteral("IME"), 60),
                                  DbfField::numeric(QStringLiteral("AGE"), 4)}));
        for (const auto &r : rows) {
            DbfRow row = table.newRow();
            row.setInteger(u"CODE", r.first);
            if (r.second >= 0)
                row.setInteger(u"AGE", r.second);
            ASSERT_GE(table.append(row), 0);
        }
    }

    // Program holds pashavs, pashasp and pashams, and project holds pashask, matching the folders
    // that loadGrazingTables receives.
    TestDir program;
    TestDir project;
};

TEST_F(GrazingTablesTest, FirstRowOfACodeCountsAndBlankAgesStayBlank)
{
    // Where a code repeats, the first row wins: 101 stays banned although a later row says false,
    // and class 1 keeps 100, not 50. Here pashavs feeds cuttingBans, pashasp purposeBans and
    // pashams habitatBans.
    writeBans(QStringLiteral("pashavs.dbf"), {{101, true}, {101, false}, {121, false}});
    writeBans(QStringLiteral("pashasp.dbf"), {{9, true}});
    writeBans(QStringLiteral("pashams.dbf"), {{14, true}});
    writeAges(project.path(), {{1, 100}, {1, 50}, {4, -1}});
    GrazingTables t;
    QString error;
    ASSERT_TRUE(loadGrazingTables(program.path(), project.path(), t, error)) << error.toStdString();
    EXPECT_TRUE(t.cuttingBans.value(101));
    EXPECT_FALSE(t.cuttingBans.value(121));
    EXPECT_TRUE(t.purposeBans.value(9));
    EXPECT_TRUE(t.habitatBans.value(14));
    EXPECT_EQ(t.matureAges.value(1), std::optional<int>(100));
    EXPECT_TRUE(t.matureAges.contains(4));
    // A blank age stays in the map as a key holding an empty optional. It is not dropped.
    EXPECT_FALSE(t.matureAges.value(4).has_value());
}

TEST_F(GrazingTablesTest, AMissingTableStopsTheLoadWithItsPath)
{
    writeBans(QStringLiteral("pashavs.dbf"), {});
    writeBans(QStringLiteral("pashams.dbf"), {});
    writeAges(project.path(), {});
    GrazingTables t;
    // The entry placed here before the load shows that a failed load leaves the existing tables as
    // they were.
    t.cuttingBans.insert(1, true);
    QString error;
    EXPECT_FALSE(loadGrazingTables(program.path(), project.path(), t, error));
    // The message carries the missing table's full path with native separators.
    EXPECT_EQ(error, QStringLiteral("Липсва файл ") + QDir::toNativeSeparators(QDir(program.path()).filePath("pashasp.dbf")));
    EXPECT_TRUE(t.cuttingBans.value(1)); // untouched

    writeBans(QStringLiteral("pashasp.dbf"), {});
    // A missing project ages table gets a longer message that asks the user to restore the file
    // and try again.
    QFile::remove(QDir(project.path()).filePath(QStringLiteral("pashask.dbf")));
    EXPECT_FALSE(loadGrazingTables(program.path(), project.path(), t, error));
    EXPECT_EQ(error, QStringLiteral("Липсва файл %1. Възтановете файла и опитайте отново!")
                         .arg(QDir::toNativeSeparators(QDir(project.path()).filePath("pashask.dbf"))));

    // A table that is there and cannot be read is said so.
    project.write(QStringLiteral("pashask.dbf"), QByteArray("not a table"));
    // A file that exists but is not a DBF table gets the cannot-be-opened message, not the
    // missing-file one.
    EXPECT_FALSE(loadGrazingTables(program.path(), project.path(), t, error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Файл "))) << error.toStdString();
    EXPECT_TRUE(error.endsWith(QStringLiteral(" не може да бъде отворен! Възтановете файла и опитайте отново.")));
}

TEST_F(GrazingTablesTest, RestoreCopiesTheProgramsAgesOverTheProjects)
{
    writeAges(program.path(), {{1, 100}, {2, 120}});
    writeAges(project.path(), {{1, 5}});
    QString error;
    ASSERT_TRUE(RestorePashaSK(program.path(), project.path(), error)) << error.toStdString();
    // The restore copies the file byte for byte, so the project's single row is replaced by the
    // program's two.
    EXPECT_EQ(TestDir::read(QDir(project.path()).filePath("pashask.dbf")),
              TestDir::read(QDir(program.path()).filePath("pashask.dbf")));

    TestDir emptyProgram;
    const QByteArray before = TestDir::read(QDir(project.path()).filePath("pashask.dbf"));
    // When the program folder has no table, the restore fails and leaves the project's file
    // unchanged.
    EXPECT_FALSE(RestorePashaSK(emptyProgram.path(), project.path(), error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Липсва файл "))) << error.toStdString();
    EXPECT_EQ(TestDir::read(QDir(project.path()).filePath("pashask.dbf")), before);
}

TEST(StandFlags, DensityGoesFromRowsWithoutParticipation)
{
    TPodotdelRec record = blankRecord();
    record.UCH[0] = 3;
    record.PYL[0] = 7;
    record.UCH[1] = 0;
    record.PYL[1] = 7;
    record.PYL[10] = 2;
    // Density is cleared in each row whose participation is 0, including index 10, and kept where
    // participation is set. The return value says whether anything changed, so the second call
    // gives false.
    EXPECT_TRUE(removeDensityWithoutParticipation(record));
    EXPECT_EQ(record.PYL[0], 7);
    EXPECT_EQ(record.PYL[1], 0);
    EXPECT_EQ(record.PYL[10], 0);
    EXPECT_FALSE(removeDensityWithoutParticipation(record));
}

TEST(StandFlags, ManualUseModesGoWhereThereIsNoUse)
{
    struct Case {
        int mode;
        int use1;
        bool changed;
        int after;
    } cases[] = {
        {3, 0, true, 1}, {3, 5, false, 3}, {5, 0, true, 1}, {2, 0, true, 1}, {1, 0, false, 1}, {0, 0, false, 0},
    };
    // Modes 2, 3 and 5 fall back to 1 when the first use is 0, and mode 3 stays when a use is
    // present. Modes 0 and 1 are left alone and report no change.
    for (const Case &c : cases) {
        TPodotdelRec record = blankRecord();
        record.POLZV_MODE = uint8_t(c.mode);
        record.POLZ[0] = uint16_t(c.use1);
        EXPECT_EQ(removeManualUseModeWithoutUse(record), c.changed);
        EXPECT_EQ(record.POLZV_MODE, c.after);
    }
}

} // namespace
