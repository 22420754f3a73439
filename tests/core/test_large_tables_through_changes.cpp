// The project's tables over 64 MB, which the tables read from the file row by row, through
// changes that leave a row where the look-ups must find it: a row the program removed that
// another program brings back, a row another program keeps moving inside the table, and a
// header another program rewrites in place, keeping the file's size and times.

#include "core/land/LandAreas.h"
#include "core/project/NotesTable.h"
#include "core/record/SubcompartmentNames.h"
#include "platform/CodePage.h"
#include "platform/DbfTable.h"
#include "support/CoarseFileTimes.h"
#include "support/LargeNotesTable.h"
#include "support/QStringPrinter.h"
#include "support/RepeatedWriter.h"
#include "support/TestFiles.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr int kRecordLength = 1 + 11 + 10 + 4 * 254;

QByteArray noteRecord(int otd, const QString &pod, const QString &note)
{
    return QByteArray::number(otd).rightJustified(11, ' ') + codepage::encodeWin1251(pod).leftJustified(10, ' ')
        + codepage::encodeWin1251(note).leftJustified(254, ' ');
}

QString noteOf(int otd)
{
    return GetPodotdNotesText(quint16(otd), QStringLiteral("а"));
}

// The notes of compartments 1000 on (subcompartment а) in `rows` rows, and at the rows given
// the notes given instead; `slack` blank bytes after the end-of-file mark, as a file written
// with room to spare has. Each row's first byte is its deletion mark.
bool writeNotes(const QString &path, int rows, const QMap<int, QByteArray> &at, int slack = 0)
{
    if (!writeLargeTable(path, largeNotesFields(), rows, [&at](int r) {
            return at.contains(r) ? at.value(r) : noteRecord(1000 + r, QStringLiteral("а"), QStringLiteral("бележка %1").arg(r));
        }))
        return false;
    if (slack == 0)
        return true;
    QFile file(path);
    return file.open(QIODevice::Append) && file.write(QByteArray(slack, ' ')) == slack;
}

class LargeTablesThroughChanges : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(BuildPodotdelNames());
        if (!hasRoomForLargeNotes(project.path()))
            GTEST_SKIP() << "no room on the disk for a table of 68 MB";
        path = project.file(QStringLiteral("notes.dbf"));
    }
    void TearDown() override { ClosePodotdNotesTable(); }

    TestDir project;
    QString path;
};

} // namespace

// The program removes 3 а's row (as the data manager's grid does, through its own table on
// the file); another program then brings it back, by clearing its deletion mark in place or by
// putting a copy of the table made before the removal in its place by a rename. The notes
// look-up finds the row again at once, and so does the grid's table.
TEST_F(LargeTablesThroughChanges, ARemovedRowThatAnotherProgramBringsBackIsFoundAgain)
{
    constexpr int kRowOf3a = kLargeNotesRows / 2;
    const QString note = QStringLiteral("бележка на 3 а");
    for (const bool renamed : {false, true}) {
        SCOPED_TRACE(renamed ? "a copy from before the removal renamed into place" : "recalled in place");
        ClosePodotdNotesTable();
        ASSERT_TRUE(writeNotes(path, kLargeNotesRows, {{kRowOf3a, noteRecord(3, QStringLiteral("а"), note)}}));
        const QString before = project.file(QStringLiteral("notes.before"));
        QFile::remove(before);
        if (renamed) {
            ASSERT_TRUE(QFile::copy(path, before));
        }
        ASSERT_TRUE(OpenPodotdNotesTable(project.path()));
        ASSERT_EQ(noteOf(3), note);

        DbfTable grid;
        ASSERT_TRUE(grid.open(path));
        const int otd = grid.fieldIndex(u"OTD");
        const int pod = grid.fieldIndex(u"POD");
        const QList<int> records = grid.recordsWhere(otd, 3, pod, QStringLiteral("а"));
        ASSERT_EQ(records, QList<int>{kRowOf3a});
        ASSERT_TRUE(grid.remove(records.first())) << grid.errorString().toStdString();
        ASSERT_EQ(noteOf(3), QString());

        if (renamed) {
            ASSERT_EQ(::rename(QFile::encodeName(before).constData(), QFile::encodeName(path).constData()), 0);
        } else {
            ASSERT_TRUE(writeInPlace(path, largeNotesRecordOffset(path, kRowOf3a), " "));
        }
        EXPECT_EQ(noteOf(3), note);
        EXPECT_EQ(grid.recordsWhere(otd, 3, pod, QStringLiteral("а")), QList<int>{kRowOf3a}) << "the grid's table";
        EXPECT_EQ(noteOf(3), note) << "looked up again";
    }
}

namespace {

// Another program that keeps moving a row between two records: makes the copy at one live,
// then deletes the one at the other, and back, each mark by its own write, so that the file
// holds the row at every moment.
class RowMover : public RepeatedWriter {
public:
    RowMover(const QString &path, qint64 first, qint64 second, std::chrono::nanoseconds period)
        : RepeatedWriter(path, period, [first, second](int fd, int i) {
            const qint64 to = i % 2 ? second : first;
            const qint64 from = i % 2 ? first : second;
            return ::pwrite(fd, " ", 1, off_t(to)) == 1 && ::pwrite(fd, "*", 1, off_t(from)) == 1;
        })
    {
    }
    int moves() const { return writes(); }
};

} // namespace

namespace {

// A table over 64 MB in which another program keeps moving one row, and its look-up.
struct MovedRowCase {
    const char *name;
    QString file;
    int rows;
    std::function<bool(const QString &path, int first, int second)> write; // the row live at `second` only
    std::function<QString()> lookUp;
    QString expected;
};

// The land areas of a whole forestry unit, 1.5 million rows of 47 bytes, numbered 1 to 200 over
// and over but for 7, Дъбовица, at `first` and `second`.
bool writeLandAreas(const QString &path, int rows, int first, int second)
{
    const DbfFieldList fields{DbfField::integer(QStringLiteral("ZEMID")), DbfField::character(QStringLiteral("EKNM"), 5),
                              DbfField::character(QStringLiteral("IME"), 30)};
    const auto record = [](int zemid, const QString &name) {
        return QByteArray::number(zemid).rightJustified(11, ' ') + QByteArray("12345")
            + codepage::encodeWin1251(name).leftJustified(30, ' ');
    };
    const QByteArray moved = record(7, QStringLiteral("Дъбовица"));
    return writeLargeTable(path, fields, rows, [&](int r) {
        if (r == first || r == second)
            return moved;
        const int zemid = 1 + r % 199;
        return record(zemid >= 7 ? zemid + 1 : zemid, QStringLiteral("Землище"));
    }) && writeInPlace(path, largeNotesRecordOffset(path, first), "*");
}

} // namespace

// Another program moves a row between the second record and the last but one, every 20 ms, or
// every three passes over the table where a pass takes longer here (a loaded machine): it makes
// the copy at one live, then deletes the other, so that the file holds the row at every moment.
// A pass over the table that read the first record before the row reached it and the other
// after the row left it would find it nowhere. 7 а's notes, and the name of land area 7 (which
// the description form shows from a table looked up once, with no check before), are looked
// up for three seconds (a dozen moves at least) at moments that fall anywhere between two
// moves: each look-up finds them.
TEST_F(LargeTablesThroughChanges, ARowMovedInsideTheTableIsFoundAtEveryLookUp)
{
    const MovedRowCase cases[] = {
        {"7 а's notes", QStringLiteral("notes.dbf"), kLargeNotesRows,
         [](const QString &at, int first, int second) {
             const QByteArray row = noteRecord(7, QStringLiteral("а"), QStringLiteral("бележка на 7 а"));
             return writeNotes(at, kLargeNotesRows, {{first, row}, {second, row}})
                 && writeInPlace(at, largeNotesRecordOffset(at, first), "*");
         },
         [] { return noteOf(7); }, QStringLiteral("бележка на 7 а")},
        {"land area 7", QStringLiteral("zemname.dbf"), 1'500'000,
         [](const QString &at, int first, int second) { return writeLandAreas(at, 1'500'000, first, second); },
         [] { return GetZemName(7); },
         QStringLiteral("Дъбовица")},
    };
    for (const MovedRowCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString at = project.file(c.file);
        const int first = 1;
        const int second = c.rows - 2;
        ASSERT_TRUE(c.write(at, first, second));
        ASSERT_TRUE(OpenPodotdNotesTable(project.path()) && OpenZemTable(project.path()));
        ASSERT_EQ(c.lookUp(), c.expected);
        // A look-up after a write that changed no byte: one pass over the table, finding it as it
        // was. The slowest of three, as a parallel run's load comes and goes.
        qint64 passNs = 0;
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(writeInPlace(at, largeNotesRecordOffset(at, second), " "));
            QElapsedTimer pass;
            pass.start();
            ASSERT_EQ(c.lookUp(), c.expected);
            passNs = qMax(passNs, pass.nsecsElapsed());
        }
        const qint64 periodNs = qMax<qint64>(20'000'000, 3 * passNs);

        int lookUps = 0;
        int none = 0;
        std::mt19937 random(101);
        {
            const RowMover mover(at, largeNotesRecordOffset(at, first), largeNotesRecordOffset(at, second),
                                 std::chrono::nanoseconds(periodNs));
            // Three seconds, or a dozen moves where a pass takes longer (under the sanitizers).
            const qint64 lastingMs = qMax<qint64>(3000, 12 * periodNs / 1'000'000);
            QElapsedTimer during;
            during.start();
            while (during.elapsed() < lastingMs) {
                std::this_thread::sleep_for(std::chrono::nanoseconds(
                    std::uniform_int_distribution<qint64>(periodNs / 2, 3 * periodNs / 2)(random)));
                const QString found = c.lookUp();
                ++lookUps;
                if (found != c.expected)
                    ++none;
            }
            EXPECT_GT(mover.moves(), 10);
        }
        std::printf("%s, a move every %.1f ms: %d look-ups, %d without the row\n", c.name, double(periodNs) / 1e6,
                    lookUps, none);
        EXPECT_EQ(none, 0) << "of " << lookUps << " look-ups";
        EXPECT_EQ(c.lookUp(), c.expected);
        CloseZemTable();
        ClosePodotdNotesTable();
        QFile::remove(at);
    }
}

// On coarse file times another program rewrites the header in place, the file keeping its
// size and (within the unit of its times) its stamp: it lowers the record count to 12, or it
// puts a row with 8 а's note into the room after the last record and counts it. The next
// look-up follows the header: 1020 а's row, past the twelfth, is no longer there; 8 а's is
// found. On the table over 64 MB and on one the tables hold in memory.
TEST_F(LargeTablesThroughChanges, AHeaderRewrittenInPlaceIsFollowedOnCoarseTimes)
{
    constexpr int kUnit = 2;
    const CoarseFileTimes coarse(kUnit);
    const QString appended = QStringLiteral("бележка на 8 а");
    for (const int rows : {kLargeNotesRows, 50}) {
        for (const bool lowered : {true, false}) {
            SCOPED_TRACE(std::string(rows > 1000 ? "over 64 MB" : "held in memory") + ", "
                         + (lowered ? "the count lowered to 12" : "a row appended into the room after the last"));
            bool inTheUnit = false;
            for (int attempt = 0; attempt < 3 && !inTheUnit; ++attempt) {
                ClosePodotdNotesTable();
                waitForFreshTimeUnit(kUnit);
                ASSERT_TRUE(writeNotes(path, rows, {}, 4 * kRecordLength));
                ASSERT_TRUE(OpenPodotdNotesTable(project.path()));
                ASSERT_EQ(noteOf(1020), QStringLiteral("бележка 20"));
                ASSERT_EQ(noteOf(8), QString());
                const QList<qint64> atRead = coarseStamp(path, kUnit);
                const quint32 count = lowered ? 12 : quint32(rows) + 1;
                const char countBytes[4] = {char(count), char(count >> 8), char(count >> 16), char(count >> 24)};
                if (!lowered) {
                    const QByteArray row = ' ' + noteRecord(8, QStringLiteral("а"), appended).leftJustified(kRecordLength - 1, ' ');
                    ASSERT_TRUE(writeInPlace(path, largeNotesRecordOffset(path, rows), row + '\x1A'));
                }
                ASSERT_TRUE(writeInPlace(path, 4, QByteArray(countBytes, 4)));
                inTheUnit = coarseStamp(path, kUnit) == atRead;
            }
            ASSERT_TRUE(inTheUnit) << "the other program's write never fell in the unit of the reading";
            EXPECT_EQ(noteOf(1020), lowered ? QString() : QStringLiteral("бележка 20"));
            EXPECT_EQ(noteOf(8), lowered ? QString() : appended);
            ClosePodotdNotesTable();
        }
    }
}
