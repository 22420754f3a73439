// What the system tells of the writes to a file (WriteReports), alone: what a table's bytes
// stand on where a file lies on this machine's disk. Reports lost to a full queue count as a
// write to every watched file; a watch the system ended reports nothing more, also once its
// number is given to another watch; a file on a share (NFS, SMB, FUSE and the like) is never
// taken for one whose writes are reported; the instance, once had, is kept for the program's
// life, and one the system refused is asked for again; and a write under way is seen as such
// until its last byte is in.

#include "platform/WriteReports.h"
#include "support/StandingWrite.h"
#include "support/TablesOnAShare.h"
#include "support/TestFiles.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// A file of a few bytes, open read-write for as long as it lives.
class OpenFile {
public:
    explicit OpenFile(const QString &path) : path_(QFile::encodeName(path))
    {
        fd_ = ::open(path_.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        EXPECT_GE(fd_, 0);
        write(0);
    }
    ~OpenFile() { close(); }
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;

    int fd() const { return fd_; }
    void write(int value) const { EXPECT_EQ(::pwrite(fd_, &value, sizeof value, 0), ssize_t(sizeof value)); }
    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    void remove() const { EXPECT_EQ(::unlink(path_.constData()), 0); }

private:
    QByteArray path_;
    int fd_ = -1;
};

int queuedEventsLimit()
{
    QFile limit(QStringLiteral("/proc/sys/fs/inotify/max_queued_events"));
    if (!limit.open(QIODevice::ReadOnly))
        return 16384;
    return limit.readAll().trimmed().toInt();
}

} // namespace

// Two other watched files are written more often between two checks than the system's
// queue of reports holds (the default holds 16,384): the reports after the overflow are
// lost, the one of a write to the notes among them. The overflow counts as a write to
// every watched file, so the notes are compared, not left to their stamp.
TEST(WriteReports, AQueueOverflowCountsAsAWriteToEveryWatchedFile)
{
    TestDir dir;
    OpenFile notes(dir.file(QStringLiteral("notes.dbf")));
    OpenFile imoti(dir.file(QStringLiteral("imoti.dbf")));
    OpenFile podotd(dir.file(QStringLiteral("podotd.dbf")));
    const WriteReports notesReports = WriteReports::watch(notes.fd());
    const WriteReports imotiReports = WriteReports::watch(imoti.fd());
    const WriteReports podotdReports = WriteReports::watch(podotd.fd());
    ASSERT_TRUE(notesReports.reports() && imotiReports.reports() && podotdReports.reports());
    const std::optional<quint64> before = notesReports.count();
    ASSERT_TRUE(before);

    // Alternating, so that the system cannot fold one file's reports into one.
    const int writes = qMax(40000, 2 * queuedEventsLimit() + 1000);
    for (int i = 0; i < writes; ++i)
        (i % 2 ? imoti : podotd).write(i);
    notes.write(1);
    EXPECT_NE(notesReports.count(), before);
    EXPECT_TRUE(imotiReports.count() && podotdReports.count());
}

// The system ends a watch when the file's last link and holder are gone or its file system
// goes away: its holder hears of nothing more from then on, and reads it as a file whose
// writes are not reported. The ended watch stays ended, also should the system give its
// number again, and a new one counts its own file's writes.
TEST(WriteReports, AnEndedWatchReportsNothingMoreAlsoOnceItsNumberIsGivenAgain)
{
    TestDir dir;
    OpenFile gone(dir.file(QStringLiteral("gone.dbf")));
    const WriteReports goneReports = WriteReports::watch(gone.fd());
    ASSERT_TRUE(goneReports.reports());
    gone.write(1);
    const std::optional<quint64> lastCounted = goneReports.count();
    ASSERT_TRUE(lastCounted);
    gone.close();
    gone.remove();
    EXPECT_EQ(goneReports.count(), std::nullopt) << "the watch ended with the file";

    OpenFile next(dir.file(QStringLiteral("next.dbf")));
    const WriteReports nextReports = WriteReports::watch(next.fd());
    ASSERT_TRUE(nextReports.reports());
    const std::optional<quint64> nextBefore = nextReports.count();
    ASSERT_TRUE(nextBefore);
    next.write(2);
    EXPECT_NE(nextReports.count(), nextBefore) << "the new watch counts its file's writes";
    EXPECT_EQ(goneReports.count(), std::nullopt) << "the ended watch stays ended under a number given again";
}

// Files another machine may write are never taken for ones whose writes are reported: they
// follow the share's rule. This machine's own file systems are watched.
TEST(WriteReports, FilesOnASharedFileSystemAreNeverTakenForReportedOnes)
{
    const struct {
        const char *name;
        unsigned long type;
        WriteCoverage coverage;
    } cases[] = {
        {"NFS", TablesOnAShare::kNfs, WriteCoverage::Share},
        {"SMB2", TablesOnAShare::kSmb2, WriteCoverage::Share},
        {"CIFS", TablesOnAShare::kCifs, WriteCoverage::Share},
        {"FUSE (sshfs, shared folders)", TablesOnAShare::kFuse, WriteCoverage::Share},
        {"9P (WSL, virtual machines)", TablesOnAShare::k9p, WriteCoverage::Share},
        {"ext4", TablesOnAShare::kExt4, WriteCoverage::Reported},
        {"tmpfs", TablesOnAShare::kTmpfs, WriteCoverage::Reported},
    };
    TestDir dir;
    OpenFile file(dir.file(QStringLiteral("notes.dbf")));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TablesOnAShare onType(TablesOnAShare::OfType{c.type});
        const WriteReports reports = WriteReports::watch(file.fd());
        EXPECT_EQ(int(reports.coverage()), int(c.coverage));
        EXPECT_EQ(reports.reports(), c.coverage == WriteCoverage::Reported);
    }
}

// With the per-user limit of watch instances reached, a file is read as one whose writes
// are not reported; once the limit was freed, a file watched afterwards is. The instance had
// then is kept for the program's life: the system closes an instance only once it has let go
// of every watch of it, which takes milliseconds, so watching files one after another never
// makes it anew. In a process of its own, which has never had an instance.
TEST(WriteReports, AnInstanceTheSystemRefusedIsAskedForAgainAndKeptOnceHad)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TestDir dir;
            OpenFile file(dir.file(QStringLiteral("notes.dbf")));
            bool right = true;
            const auto expect = [&right](bool holds, const char *what) {
                if (!holds)
                    std::fprintf(stderr, "not so: %s\n", what);
                right = right && holds;
            };
            {
                const TablesOnAShare noInstance(TablesOnAShare::Why::NoInstanceLeft);
                const WriteReports refused = WriteReports::watch(file.fd());
                expect(!refused.reports() && refused.coverage() == WriteCoverage::Unreported, "refused: not reported");
                expect(refused.count() == std::nullopt, "refused: nothing counted");
            }
            const int given = TablesOnAShare::instancesGiven();
            for (int i = 0; i < 18; ++i) {
                const WriteReports later = WriteReports::watch(file.fd());
                expect(later.reports() && later.coverage() == WriteCoverage::Reported, "watched once freed");
                const std::optional<quint64> before = later.count();
                file.write(3 + i);
                expect(later.count() != before, "its writes counted");
            }
            expect(TablesOnAShare::instancesGiven() == given + 1, "one instance for the 18 watches one after another");
            std::exit(right ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A write to the file standing still in the middle (its source paged in slowly) is under way
// until its last byte is in; none is before it began and after it ended. Where the system
// cannot tell (file systems other than ext4 and XFS), nothing is said either way.
TEST(WriteReports, AWriteIsUnderWayUntilItsLastByteIsIn)
{
    TestDir dir;
    const QString path = dir.write(QStringLiteral("notes.dbf"), QByteArray(64 * 1024, 'a'));
    OpenFile file(path);
    const WriteReports reports = WriteReports::watch(file.fd());
    if (reports.writeUnderWay(file.fd()) == std::nullopt)
        GTEST_SKIP() << "this file system cannot tell a write under way";
    EXPECT_EQ(reports.writeUnderWay(file.fd()), false);
    StandingWrite write(path, QByteArray(64 * 1024, 'b'), std::chrono::milliseconds(300));
    if (!write.refused().isEmpty())
        GTEST_SKIP() << "no write can be made to stand here: " << write.refused().toStdString();
    ASSERT_TRUE(write.start());
    EXPECT_EQ(reports.writeUnderWay(file.fd()), true) << "the write stands in the middle of the file";
    ASSERT_TRUE(write.waitEnded());
    EXPECT_EQ(reports.writeUnderWay(file.fd()), false);
    {
        const WritesUnderWayUnseen unseen;
        EXPECT_EQ(WriteReports::watch(file.fd()).writeUnderWay(file.fd()), std::nullopt);
    }
}

// With the limit of watches reached, the same.
TEST(WriteReports, AWatchTheSystemRefusedLeavesTheFileUnreported)
{
    TestDir dir;
    OpenFile file(dir.file(QStringLiteral("notes.dbf")));
    {
        const TablesOnAShare noWatch(TablesOnAShare::Why::NoWatchLeft);
        const WriteReports refused = WriteReports::watch(file.fd());
        EXPECT_EQ(int(refused.coverage()), int(WriteCoverage::Unreported));
    }
    EXPECT_EQ(int(WriteReports::watch(file.fd()).coverage()), int(WriteCoverage::Reported));
}
