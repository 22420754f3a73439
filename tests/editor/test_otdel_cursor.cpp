/*
 * Tests OtdelCursor, which reads and writes one compartment's file of fixed-size subcompartment
 * records and tracks the shown record. Each test writes compartment files into a temporary project
 * with put(), opens one through the cursor, and then moves, inserts, updates or deletes. It then
 * reads the file back with readOtdelRecords or compares its raw bytes. Several tests rewrite the
 * file behind the open cursor, to show that writes act on the file as it is at the write, not as
 * it was opened. Other tests cover a held BatchGuard, the read-only setting and records that must
 * be refused.
 */
#include "core/batch/BatchRun.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "editor/navigation/OtdelCursor.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>

#include <cstring>

#include <gtest/gtest.h>

namespace {

// Area 10 and forestry section 1 are the defaults; the area sum 10 + 77 + 10 in the update test
// relies on the default area.
TPodotdelRec rec(uint16_t otdel, const QString &name, int32_t area = 10, uint8_t gtu = 1)
{
    // Cleared, the texts keep the bytes past their length: the same bytes in each record.
    TPodotdelRec r{};
    ClearPodotdelRecord(r);
    r.OTD = otdel;
    r.POD = PodotdelNameToCode(name);
    r.AREA = area;
    r.GTU = gtu;
    return r;
}

// Gives the names in file order. The read result is not checked, so a file that cannot be read
// shows as an empty list.
QStringList namesIn(const QString &path)
{
    QList<TPodotdelRec> records;
    readOtdelRecords(path, records);
    QStringList names;
    for (const TPodotdelRec &r : records)
        names += PodotdelCodeToName(r.POD);
    return names;
}

// Builds the name tables once, because each name-to-code conversion depends on them. Each test
// gets its own temporary directory as the cursor's project.
class OtdelCursorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(BuildPodotdelNames()); }

    void SetUp() override { cursor.setProjectDir(dir.path()); }

    // Replaces the compartment's file. An empty list writes an empty file, which the paging test
    // uses as a compartment with no data.
    void put(uint16_t otdel, const QStringList &names)
    {
        QList<TPodotdelRec> records;
        for (const QString &n : names)
            records += rec(otdel, n);
        ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(dir.path(), otdel), records));
    }

    // Compartment 5 with а, б and в, opened and showing б; the file's path.
    QString showB(TPodotdelRec &shown)
    {
        // Opening shows а at position 0; one Next moves to б at position 1.
        put(5, {QStringLiteral("а"), QStringLiteral("б"), QStringLiteral("в")});
        const QString path = OtdelFilePath(dir.path(), 5);
        cursor.open(path);
        cursor.MovePodotdel(OtdelCursor::Next);
        EXPECT_TRUE(cursor.current(shown));
        return path;
    }

    // Gives "compartment/name" for the shown record, or an empty string when the cursor shows
    // none.
    QString shownName()
    {
        TPodotdelRec r;
        return cursor.current(r) ? QString::number(r.OTD) + QLatin1Char('/') + PodotdelCodeToName(r.POD) : QString();
    }

    TestDir dir;
    OtdelCursor cursor;
};

} // namespace

// Files 3 (а, б), 4 (empty) and 41 (в). Next goes 3/а, 3/б, 41/в, skipping the empty 4. Previous
// from 41/в goes to 3/б, then to 3/а, and a third Previous returns Nothing. OpenNextOtdel and
// OpenPrevOtdel jump a whole compartment and land on its first record.
TEST_F(OtdelCursorTest, PagesAcrossCompartmentsAndStopsAtTheProjectsEnds)
{
    put(3, {QStringLiteral("а"), QStringLiteral("б")});
    put(4, {}); // empty file: no data
    put(41, {QStringLiteral("в")});
    ASSERT_EQ(cursor.open(cursor.FindFirstOtdelFile()), OtdelCursor::Opened::Records);
    EXPECT_EQ(cursor.FirstOtdel, 3);

    QStringList seen{shownName()};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cursor.MovePodotdel(OtdelCursor::Next), OtdelCursor::Moved::Shown);
        seen += shownName();
    }
    // Past the last compartment with data its own first record is shown again.
    EXPECT_EQ(seen, (QStringList{"3/а", "3/б", "41/в", "41/в"}));

    EXPECT_EQ(cursor.MovePodotdel(OtdelCursor::Previous), OtdelCursor::Moved::Shown);
    EXPECT_EQ(shownName(), QStringLiteral("3/б")); // the previous compartment at its last record
    cursor.MovePodotdel(OtdelCursor::Previous);
    EXPECT_EQ(cursor.MovePodotdel(OtdelCursor::Previous), OtdelCursor::Moved::Nothing);
    EXPECT_EQ(shownName(), QStringLiteral("3/а"));

    EXPECT_EQ(cursor.OpenNextOtdel(), OtdelCursor::Moved::Shown);
    EXPECT_EQ(shownName(), QStringLiteral("41/в"));
    EXPECT_EQ(cursor.OpenPrevOtdel(), OtdelCursor::Moved::Shown);
    EXPECT_EQ(shownName(), QStringLiteral("3/а"));
}

// Seeking a name the file lacks returns -1 and leaves the cursor at count(), the slot for a new
// record. From there, Previous shows the last record.
TEST_F(OtdelCursorTest, PreviousFromANewSubcompartmentShowsTheLastRecord)
{
    put(1, {QStringLiteral("а"), QStringLiteral("б")});
    cursor.open(cursor.FindFirstOtdelFile());
    EXPECT_EQ(cursor.FindPodotdelByName(QStringLiteral("в")), -1);
    EXPECT_EQ(cursor.position(), 2);
    cursor.MovePodotdel(OtdelCursor::Previous);
    EXPECT_EQ(shownName(), QStringLiteral("1/б"));
}

// Each file gets "TAIL" after its last whole record, and the insert must keep those bytes at the
// end. The cases show the order used: single letters first, then a letter with a digit, then
// numbers. The new record goes before the first record that sorts after it, so "а1" lands between
// "я" and "б1".
TEST_F(OtdelCursorTest, InsertsInSortOrderAndKeepsTheBytesAfterTheLastRecord)
{
    const struct {
        QStringList before;
        QString added;
        QStringList after;
    } cases[] = {
        {{"а", "в"}, "б", {"а", "б", "в"}},
        {{"а", "я", "б1"}, "а1", {"а", "я", "а1", "б1"}},
        {{"1", "2"}, "я", {"я", "1", "2"}},
        {{"а", "я1"}, "3", {"а", "я1", "3"}},
        {{}, "а", {"а"}},
    };
    // Compartment 7 is rewritten and the cursor closed on each pass, so no case sees an earlier
    // one's file.
    for (const auto &c : cases) {
        put(7, c.before);
        const QString path = OtdelFilePath(dir.path(), 7);
        {
            QFile f(path);
            f.open(QIODevice::Append);
            f.write("TAIL");
        }
        cursor.open(path);
        QString error;
        ASSERT_TRUE(cursor.InsertPodotdelSorted(rec(7, c.added), &error)) << error.toStdString();
        EXPECT_EQ(namesIn(path), c.after) << c.added.toStdString();
        EXPECT_TRUE(TestDir::read(path).endsWith("TAIL"));
        EXPECT_EQ(shownName(), QStringLiteral("7/") + c.added);
        cursor.close();
    }
}

TEST_F(OtdelCursorTest, TakesThe301stSubcompartmentAndRefusesTheNextLeavingTheFile)
{
    // One below the limit, the insert is taken and the file holds exactly the limit's worth of
    // records. At the limit, it is refused with an error and the file stays byte for byte the
    // same.
    for (const int held : {kMaxPodotdelsPerOtdel - 1, kMaxPodotdelsPerOtdel}) {
        QStringList names;
        for (int i = 1; i <= held; ++i)
            names += QString::number(i);
        put(2, names);
        const QString path = OtdelFilePath(dir.path(), 2);
        const QByteArray before = TestDir::read(path);
        cursor.open(path);
        QString error;
        const bool added = cursor.InsertPodotdelSorted(rec(2, QStringLiteral("а")), &error);
        cursor.close();
        if (held < kMaxPodotdelsPerOtdel) {
            EXPECT_TRUE(added) << error.toStdString();
            EXPECT_EQ(TestDir::read(path).size(), qsizetype(kMaxPodotdelsPerOtdel) * kPodotdelRecSize);
        } else {
            EXPECT_FALSE(added);
            EXPECT_FALSE(error.isEmpty());
            EXPECT_EQ(TestDir::read(path), before);
        }
    }
}

// The update sets б's area to 77 and passes forestry section 9. Every record in the file takes GTU
// 9, not only б. The cursor stays at position 1, and the sum is 10 + 77 + 10 = 97.
TEST_F(OtdelCursorTest, UpdatesInPlaceAndCarriesTheForestrySection)
{
    TPodotdelRec shown;
    const QString path = showB(shown);
    ASSERT_EQ(PodotdelCodeToName(shown.POD), QStringLiteral("б"));
    TPodotdelRec changed = rec(5, QStringLiteral("б"), 77, 9);
    QString error;
    ASSERT_TRUE(cursor.UpdatePodotdel(shown, changed, &error, 9));
    QList<TPodotdelRec> records;
    readOtdelRecords(path, records);
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(+records[1].AREA, 77);
    for (const TPodotdelRec &r : records)
        EXPECT_EQ(r.GTU, 9);
    EXPECT_EQ(cursor.position(), 1);
    EXPECT_EQ(cursor.SumOtdelArea(), 10 + 77 + 10);
}

// Another program replaced the file after it was opened: records moved and the shown
// one took another forestry section. The save goes onto the shown subcompartment where
// it now stands, with only the edited field; once that record is gone nothing is written.
TEST_F(OtdelCursorTest, ASaveGoesOntoTheShownRecordAsTheFileHoldsItNow)
{
    TPodotdelRec shown;
    const QString path = showB(shown);
    ASSERT_EQ(PodotdelCodeToName(shown.POD), QStringLiteral("б"));
    TPodotdelRec edited = shown;
    edited.AREA = 77;

    // The rewrite moves б to index 2 with forestry section 4.
    ASSERT_TRUE(writeOtdelRecords(path, {rec(5, QStringLiteral("в")), rec(5, QStringLiteral("а")),
                                         rec(5, QStringLiteral("б"), 10, 4)}));
    TPodotdelRec now;
    ASSERT_TRUE(cursor.shownAsInFile(shown, now));
    EXPECT_EQ(now.GTU, 4);
    QString error;
    TPodotdelRec written;
    // No section is passed, so б keeps the file's GTU 4 and only its area becomes 77. `written`
    // must equal the bytes now in the file, and the position follows б to 2.
    ASSERT_TRUE(cursor.UpdatePodotdel(shown, edited, &error, std::nullopt, &written)) << error.toStdString();
    QList<TPodotdelRec> records;
    ASSERT_TRUE(readOtdelRecords(path, records));
    EXPECT_EQ(namesIn(path), (QStringList{"в", "а", "б"}));
    EXPECT_EQ((QList<int>{records[2].AREA, records[2].GTU}), (QList<int>{77, 4}));
    EXPECT_EQ((QList<int>{records[0].AREA, records[1].AREA}), (QList<int>{10, 10}));
    EXPECT_EQ(std::memcmp(&written, &records[2], sizeof written), 0);
    EXPECT_EQ(cursor.position(), 2);

    // Once б is gone from the file, the update fails, its error names "5:б" and nothing is
    // written.
    ASSERT_TRUE(writeOtdelRecords(path, {rec(5, QStringLiteral("а")), rec(5, QStringLiteral("в"))}));
    const QByteArray before = TestDir::read(path);
    EXPECT_FALSE(cursor.UpdatePodotdel(shown, edited, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("5:б"))) << error.toStdString();
    EXPECT_EQ(TestDir::read(path), before);
}

// A new subcompartment takes its place in the sort order of the file as it is at the
// write, also when another program added records after the file was opened.
TEST_F(OtdelCursorTest, ANewSubcompartmentIsPlacedInTheFileAsItIsNow)
{
    put(5, {QStringLiteral("а"), QStringLiteral("в")});
    const QString path = OtdelFilePath(dir.path(), 5);
    cursor.open(path);
    // The file is rewritten with б, г and д after opening; the insert must place в by this new
    // content.
    ASSERT_TRUE(writeOtdelRecords(path, {rec(5, QStringLiteral("а")), rec(5, QStringLiteral("б")),
                                         rec(5, QStringLiteral("г")), rec(5, QStringLiteral("д"))}));
    QString error;
    ASSERT_TRUE(cursor.InsertPodotdelSorted(rec(5, QStringLiteral("в")), &error)) << error.toStdString();
    EXPECT_EQ(namesIn(path), (QStringList{"а", "б", "в", "г", "д"}));
    EXPECT_EQ(shownName(), QStringLiteral("5/в"));
}

// Another instance saved a subcompartment of the same name after this one was started as
// new: neither the insert nor the append past the last record adds it a second time, the
// file stays as the other instance left it and the error names the subcompartment.
TEST_F(OtdelCursorTest, ANameTheFileHoldsAtTheWriteIsNotAddedAgain)
{
    // Both ways of adding are checked. One is the sorted insert; the other is an update with an
    // empty old record at count(). The other writer's б (area 77) stays, and mine (area 25) is
    // refused.
    for (const bool append : {false, true}) {
        SCOPED_TRACE(append ? "append" : "insert");
        put(5, {QStringLiteral("а"), QStringLiteral("в")});
        const QString path = OtdelFilePath(dir.path(), 5);
        cursor.open(path);
        cursor.setPosition(cursor.count());
        ASSERT_TRUE(writeOtdelRecords(path, {rec(5, QStringLiteral("а")), rec(5, QStringLiteral("б"), 77),
                                             rec(5, QStringLiteral("в"))}));
        const QByteArray theirs = TestDir::read(path);
        QString error;
        const TPodotdelRec mine = rec(5, QStringLiteral("б"), 25);
        EXPECT_FALSE(append ? cursor.UpdatePodotdel(TPodotdelRec{}, mine, &error)
                            : cursor.InsertPodotdelSorted(mine, &error));
        EXPECT_EQ(TestDir::read(path), theirs);
        EXPECT_TRUE(error.startsWith(QStringLiteral("Подотдел 5:б вече е записан във файла "))) << error.toStdString();
        cursor.close();
    }
}

// While a batch run or an import holds the project, a save waits: nothing is written and
// the error says why.
TEST_F(OtdelCursorTest, ASaveDuringARunWritesNothing)
{
    put(5, {QStringLiteral("а"), QStringLiteral("б")});
    const QString path = OtdelFilePath(dir.path(), 5);
    const QByteArray before = TestDir::read(path);
    cursor.open(path);
    QString error;
    {
        // While the guard is held, the update and the insert both fail and leave the file alone.
        // After the scope ends, the same update succeeds, so it is the held guard that blocks the
        // write.
        BatchGuard run(QStringLiteral("Промяна на данни"));
        ASSERT_TRUE(run.acquired());
        EXPECT_FALSE(cursor.UpdatePodotdel(rec(5, QStringLiteral("а")), rec(5, QStringLiteral("а"), 77, 9), &error, 9));
        EXPECT_EQ(error, BatchRun::busyText());
        EXPECT_FALSE(cursor.InsertPodotdelSorted(rec(5, QStringLiteral("в"), 5, 9), &error));
        EXPECT_EQ(TestDir::read(path), before);
    }
    EXPECT_TRUE(cursor.UpdatePodotdel(rec(5, QStringLiteral("а")), rec(5, QStringLiteral("а"), 77, 9), &error, 9))
        << error.toStdString();
}

// Deleting the first record shows the next one. Deleting the last shows the new last one. Deleting
// the middle one shows the one that followed it.
TEST_F(OtdelCursorTest, DeletesAndShowsTheNeighbour)
{
    const struct {
        int position;
        QStringList after;
        QString shown;
    } cases[] = {
        {0, {"б", "в"}, "б"},
        {2, {"а", "б"}, "б"},
        {1, {"а", "в"}, "в"},
    };
    for (const auto &c : cases) {
        put(6, {QStringLiteral("а"), QStringLiteral("б"), QStringLiteral("в")});
        const QString path = OtdelFilePath(dir.path(), 6);
        cursor.open(path);
        cursor.setPosition(c.position);
        TPodotdelRec shown;
        ASSERT_TRUE(cursor.current(shown));
        QString error;
        ASSERT_TRUE(cursor.DeletePodotdel(shown, &error));
        EXPECT_EQ(namesIn(path), c.after);
        EXPECT_EQ(shownName(), QStringLiteral("6/") + c.shown);
        cursor.close();
    }
}

// Another program put a record in front of the shown one after the file was opened: the
// delete removes the shown subcompartment, not the record now at its old place.
TEST_F(OtdelCursorTest, DeletingRemovesTheShownRecordWhereTheFileNowHoldsIt)
{
    put(6, {QStringLiteral("а"), QStringLiteral("б")});
    const QString path = OtdelFilePath(dir.path(), 6);
    cursor.open(path);
    cursor.setPosition(1);
    TPodotdelRec shown;
    ASSERT_TRUE(cursor.current(shown));
    // The rewrite puts а1 at position 1, where б stood. The delete must still remove б, now at
    // position 2.
    put(6, {QStringLiteral("а"), QStringLiteral("а1"), QStringLiteral("б")});
    QString error;
    ASSERT_TRUE(cursor.DeletePodotdel(shown, &error)) << error.toStdString();
    EXPECT_EQ(namesIn(path), (QStringList{"а", "а1"}));
}

TEST_F(OtdelCursorTest, NextFreeNameStepsOverLettersThatNameNothing)
{
    const struct {
        QStringList names;
        QString next;
    } cases[] = {
        {{}, "а"}, {{"и"}, "к"}, {{"щ"}, "ю"}, {{"3"}, "4"}, {{"а", "я"}, "а1"},
    };
    // The cases show that the next name follows the file's highest name. Past я comes а1, and an
    // empty file gives а.
    for (const auto &c : cases) {
        put(8, c.names);
        cursor.open(OtdelFilePath(dir.path(), 8));
        EXPECT_EQ(cursor.NextFreePodotdelName(), c.next) << c.names.join(',').toStdString();
        cursor.close();
    }
    // A record with the last code leaves no name to give, so the result is an empty string.
    QList<TPodotdelRec> last{rec(8, QString())};
    last[0].POD = kPodotdelNameCount - 1;
    writeOtdelRecords(OtdelFilePath(dir.path(), 8), last);
    cursor.open(OtdelFilePath(dir.path(), 8));
    EXPECT_EQ(cursor.NextFreePodotdelName(), QString());
}

// With writing off, opening the first compartment of an empty project gives Empty with
// CurrentOtdel 1. Neither opening nor the refused update creates any file or directory. With
// writing on, opening a missing compartment 45 creates its file at 1/45.yrd.
TEST_F(OtdelCursorTest, TheViewingConfigurationCreatesAndWritesNothing)
{
    cursor.setWritable(false);
    EXPECT_EQ(cursor.open(cursor.FindFirstOtdelFile()), OtdelCursor::Opened::Empty);
    EXPECT_EQ(cursor.CurrentOtdel, 1);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_EQ(cursor.MovePodotdel(OtdelCursor::Next), OtdelCursor::Moved::Empty);
    QString error;
    EXPECT_FALSE(cursor.UpdatePodotdel(TPodotdelRec{}, rec(1, QStringLiteral("а")), &error));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

    cursor.setWritable(true);
    EXPECT_EQ(cursor.open(OtdelFilePath(dir.path(), 45)), OtdelCursor::Opened::Empty);
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("1/45.yrd"))));
}

TEST_F(OtdelCursorTest, ARecordWithoutCompartmentOrNameIsNeverAdded)
{
    put(3, {QStringLiteral("а")});
    const QString path = OtdelFilePath(dir.path(), 3);
    const QByteArray before = TestDir::read(path);
    const struct {
        uint16_t otdel;
        QString name;
    } cases[] = {{0, QStringLiteral("б")}, {10000, QStringLiteral("б")}, {3, QString()}};
    // Compartments 0 and 10000, and an empty name, are each refused both by the insert and by an
    // update at count(). The cursor is reopened on each pass, so a position set on one pass does
    // not carry over.
    for (const auto &c : cases) {
        cursor.open(path);
        QString error;
        EXPECT_FALSE(cursor.InsertPodotdelSorted(rec(c.otdel, c.name), &error)) << c.otdel;
        EXPECT_FALSE(error.isEmpty());
        // Past the last record an update would append it.
        cursor.setPosition(cursor.count());
        EXPECT_FALSE(cursor.UpdatePodotdel(TPodotdelRec{}, rec(c.otdel, c.name), &error)) << c.otdel;
        EXPECT_EQ(TestDir::read(path), before);
    }
}
