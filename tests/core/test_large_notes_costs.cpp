// What the notes look-ups cost on a table over 64 MB, which the tables read from the file
// row by row, judged by the bytes they read and never by the clock: one comparing pass over
// the file for each change of it, after the program's own note save, beside another program's
// writes, and where no write is reported; a table opened where the system had no watch to give
// is watched once it has one. And opening and closing tables one after another never makes
// the watch instance anew: the system closes one only after milliseconds.

#include "core/project/NotesTable.h"
#include "core/record/SubcompartmentNames.h"
#include "support/LargeNotesTable.h"
#include "support/QStringPrinter.h"
#include "support/ReadCount.h"
#include "support/RepeatedWriter.h"
#include "support/TablesOnAShare.h"
#include "support/TestFiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// The rows whose compartment numbers a look-up can name (up to 65535).
constexpr int kRowsNamed = 65535 - 1000;

QString noteOf(int record)
{
    return GetPodotdNotesText(quint16(1000 + record), QStringLiteral("а"));
}

QString expectedNote(int record)
{
    return QStringLiteral("бележка %1").arg(record);
}

// Twenty look-ups of notes all over the table, each answered with its note.
void twentyLookUps()
{
    for (int i = 0; i < 20; ++i) {
        const int record = 1 + i * (kRowsNamed - 1) / 19;
        EXPECT_EQ(noteOf(record), expectedNote(record));
    }
}

// Writes 8 bytes into the last row's note every `period`, from its own descriptor, as another
// program does, until stopped.
class LastRowWriter : public RepeatedWriter {
public:
    LastRowWriter(const QString &path, std::chrono::milliseconds period)
        : RepeatedWriter(path, period, [note = largeNotesRecordOffset(path, kLargeNotesRows - 1) + 1 + 11 + 10 + 200](
                                           int fd, int i) {
            return ::pwrite(fd, i % 2 ? "ABCDEFGH" : "abcdefgh", 8, off_t(note)) == 8;
        })
    {
    }
};

class LargeNotesCosts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(BuildPodotdelNames());
        if (!hasRoomForLargeNotes(project.path()))
            GTEST_SKIP() << "no room on the disk for a table of 68 MB";
        path = project.file(QStringLiteral("notes.dbf"));
        ASSERT_TRUE(writeLargeNotesTable(path, {}));
        size = QFile(path).size();
    }
    void TearDown() override { ClosePodotdNotesTable(); }

    // How many passes over the table the bytes read make.
    double passes(const ReadCount &read) const { return double(read.bytes()) / double(size); }

    TestDir project;
    QString path;
    qint64 size = 0;
};

} // namespace

// The program saves 5 а's notes, then looks up twenty notes: one pass over the table compares
// it with what the program holds (another program may have written it meanwhile), and the
// look-ups after it read no more than their rows.
TEST_F(LargeNotesCosts, AfterTheProgramsOwnSaveTwentyLookUpsCostOnePass)
{
    ASSERT_TRUE(OpenPodotdNotesTable(project.path()));
    ASSERT_EQ(noteOf(5), expectedNote(5));
    PodotdNotesRows rows;
    rows[0] = QStringLiteral("нова бележка");
    ASSERT_TRUE(SavePodotdNotes(1005, QStringLiteral("а"), rows));
    const ReadCount read;
    twentyLookUps();
    EXPECT_EQ(noteOf(5), QStringLiteral("нова бележка"));
    EXPECT_LT(passes(read), 1.5);
}

// Another program writes into the last row every 20 ms for a second while the notes are looked
// up without pause: about one pass over the table for each of its writes (a pass that met a
// write under way is made again once it ended), beside the rows the look-ups read back (and the
// writing of the table itself, a change too); never one for each look-up.
TEST_F(LargeNotesCosts, BesideAnotherProgramsWritesALookUpCostsAPassForEachChangeAtMost)
{
    ASSERT_TRUE(OpenPodotdNotesTable(project.path()));
    ASSERT_EQ(noteOf(5), expectedNote(5));
    const ReadCount read;
    int lookUps = 0;
    LastRowWriter writer(path, 20ms);
    QElapsedTimer during;
    during.start();
    while (during.elapsed() < 1000) {
        const int record = 1 + (lookUps * 7919) % (kRowsNamed - 1);
        EXPECT_EQ(noteOf(record), expectedNote(record));
        ++lookUps;
    }
    writer.stop();
    constexpr int kRecordLength = 1 + 11 + 10 + 4 * 254;
    const double made = double(read.bytes() - qint64(lookUps) * kRecordLength) / double(size);
    std::printf("%d look-ups beside %d writes: %.1f passes over the table\n", lookUps, writer.writes(), made);
#if !defined(__SANITIZE_ADDRESS__)
    // Under the address sanitizer a pass over the table takes longer than the writer's period,
    // and look-ups do not outnumber its writes: the answers are judged alone.
    EXPECT_GT(lookUps, 2 * writer.writes());
    EXPECT_LE(made, 1.25 * writer.writes() + 3.0);
#endif
}

// With no watch instance to be had nothing reports a write; a look at the file that finds no
// write under way lets what a pass found stand until the file's times change, once another
// program's last change settled (a store through a mapping puts its bytes in a moment after
// it set the times). Twenty look-ups cost the pass that indexes the table.
TEST_F(LargeNotesCosts, WithoutWriteReportsTwentyLookUpsCostOnePass)
{
    const TablesOnAShare noInstance(TablesOnAShare::Why::NoInstanceLeft);
    QThread::msleep(2100);
    ASSERT_TRUE(OpenPodotdNotesTable(project.path()));
    const ReadCount read;
    twentyLookUps();
    EXPECT_LT(passes(read), 1.5);
}

// Where the system cannot tell a write under way, a table opened while it had no watch to give
// compares its file at every look-up. Once a watch can be had again, the table is watched: two
// seconds after the file's last change, look-ups read nothing more but their rows.
TEST_F(LargeNotesCosts, ATableOpenedWhereNoWatchCouldBeHadIsWatchedOnceOneCanBe)
{
    const WritesUnderWayUnseen unseen;
    {
        const TablesOnAShare noWatch(TablesOnAShare::Why::NoWatchLeft);
        ASSERT_TRUE(OpenPodotdNotesTable(project.path()));
        ASSERT_EQ(noteOf(5), expectedNote(5));
    }
    QThread::msleep(2100);
    ASSERT_EQ(noteOf(5), expectedNote(5));
    const ReadCount read;
    twentyLookUps();
    EXPECT_LT(passes(read), 0.5);
}

// A table opened and closed with no other open, eighteen times: the watch instance the first
// opening had is kept, never closed and made anew.
TEST(TablesOpenedOneAfterAnother, KeepTheWatchInstance)
{
    TestDir project;
    const QString path = project.file(QStringLiteral("notes.dbf"));
    ASSERT_TRUE(writeLargeTable(path, largeNotesFields(), 50, [](int r) {
        return QByteArray::number(1000 + r).rightJustified(11, ' ');
    }));
    ASSERT_TRUE(OpenPodotdNotesTable(project.path()));
    ClosePodotdNotesTable();
    const int given = TablesOnAShare::instancesGiven();
    for (int i = 0; i < 18; ++i) {
        ASSERT_TRUE(OpenPodotdNotesTable(project.path()));
        ClosePodotdNotesTable();
    }
    EXPECT_EQ(TablesOnAShare::instancesGiven(), given);
}
