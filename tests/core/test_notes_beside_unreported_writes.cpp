// The project's notes beside another program's writes that the system does not report: the
// reports lost to a full queue, a table on a network file system, a table on this machine's
// disk where no watch could be had, and the stores through a shared mapping and the
// asynchronous writes that no report covers, also one standing still across the moment its
// stamp would settle. Once such a write has ended, the next look-up of 3 а's note shows it.

#include "core/project/NotesTable.h"
#include "core/record/SubcompartmentNames.h"
#include "platform/CodePage.h"
#include "support/CoarseFileTimes.h"
#include "support/LargeNotesTable.h"
#include "support/QStringPrinter.h"
#include "support/StandingWrite.h"
#include "support/TablesOnAShare.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <linux/aio_abi.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr int kRows = 200;

// The notes table's bytes with that note for 3 а, in its last row.
QByteArray notesWithLastNote(const QString &note)
{
    return notesTableWithNoteOf3a(kRows, note);
}

QString noteOf3a()
{
    return GetPodotdNotesText(3, QStringLiteral("а"));
}

// Looks 3 а's note up every `period` until the write has ended, each time one of the two
// notes the file holds before and after it; answers whether it wrote every byte.
bool lookedUpUntilItEnds(StandingWrite &write, std::chrono::milliseconds period)
{
    while (!write.ended()) {
        const QString note = noteOf3a();
        EXPECT_TRUE(note == QStringLiteral("AAAA") || note == QStringLiteral("BBBB")) << note.toStdString();
        std::this_thread::sleep_for(period);
    }
    return write.waitEnded();
}

// How another program puts "BBBB" over "AAAA" at offset of the file at path.
enum class Path { Write, MappedStore, MappedStoreSynced, AsynchronousWrite };

const char *nameOf(Path path)
{
    switch (path) {
    case Path::Write:
        return "write(2)";
    case Path::MappedStore:
        return "a store through a shared mapping";
    case Path::MappedStoreSynced:
        return "a store through a shared mapping, msync()";
    case Path::AsynchronousWrite:
        return "an asynchronous write (io_submit)";
    }
    return "";
}

bool writeBy(Path how, const QString &path, qint64 offset, const QByteArray &bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool done = false;
    switch (how) {
    case Path::Write:
        done = ::pwrite(fd, bytes.constData(), size_t(bytes.size()), off_t(offset)) == bytes.size();
        break;
    case Path::MappedStore:
    case Path::MappedStoreSynced: {
        const off_t size = ::lseek(fd, 0, SEEK_END);
        void *map = ::mmap(nullptr, size_t(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (map == MAP_FAILED)
            break;
        std::memcpy(static_cast<char *>(map) + offset, bytes.constData(), size_t(bytes.size()));
        done = how == Path::MappedStore || ::msync(map, size_t(size), MS_SYNC) == 0;
        ::munmap(map, size_t(size));
        break;
    }
    case Path::AsynchronousWrite: {
        aio_context_t context = 0;
        if (::syscall(SYS_io_setup, 1, &context) != 0)
            break;
        struct iocb request {};
        request.aio_lio_opcode = IOCB_CMD_PWRITE;
        request.aio_fildes = quint32(fd);
        request.aio_buf = quint64(quintptr(bytes.constData()));
        request.aio_nbytes = quint64(bytes.size());
        request.aio_offset = offset;
        struct iocb *requests[] = {&request};
        struct io_event event {};
        done = ::syscall(SYS_io_submit, context, 1, requests) == 1
            && ::syscall(SYS_io_getevents, context, 1, 1, &event, nullptr) == 1 && event.res == bytes.size();
        ::syscall(SYS_io_destroy, context);
        break;
    }
    }
    ::close(fd);
    return done;
}

// A project folder whose notes say "AAAA" for 3 а.
class NotesProject {
public:
    NotesProject()
    {
        EXPECT_TRUE(BuildPodotdelNames());
        const QByteArray bytes = notesWithLastNote(QStringLiteral("AAAA"));
        path_ = dir_.write(QStringLiteral("notes.dbf"), bytes);
        offset_ = bytes.indexOf("AAAA");
    }
    ~NotesProject() { ClosePodotdNotesTable(); }
    QString folder() const { return dir_.path(); }
    QString path() const { return path_; }
    qint64 noteOffset() const { return offset_; }

private:
    TestDir dir_;
    QString path_;
    qint64 offset_ = -1;
};

// A file of the project that the program keeps open, written by another program.
class OtherTable {
public:
    explicit OtherTable(const QString &path)
    {
        EXPECT_TRUE(table_.open(path, DbfTable::Mode::ReadOnly));
        fd_ = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
        EXPECT_GE(fd_, 0);
    }
    ~OtherTable() { ::close(fd_); }
    // One byte past the end of the table's rows: the program's reading is not touched.
    void write(char value) const { EXPECT_EQ(::pwrite(fd_, &value, 1, 1 << 20), 1); }

private:
    DbfTable table_;
    int fd_ = -1;
};

} // namespace

// 40,000 writes to two other open tables between two look-ups of the notes, more than the
// system's queue of reports holds: the report of the change to the notes that follows them
// is lost. The notes' times show nothing (seen in units of an hour), so only the lost
// reports can: the overflow counts as a write to every watched file, and 3 а shows "BBBB".
TEST(NotesBesideUnreportedWrites, AChangeAfterTheReportQueueOverflowedIsShown)
{
    NotesProject project;
    const QString imoti = QDir(project.folder()).filePath(QStringLiteral("imoti.dbf"));
    const QString podotd = QDir(project.folder()).filePath(QStringLiteral("podotd.dbf"));
    ASSERT_TRUE(QFile::copy(project.path(), imoti));
    ASSERT_TRUE(QFile::copy(project.path(), podotd));
    const CoarseFileTimes hours(3600);
    const OtherTable first(imoti);
    const OtherTable second(podotd);
    ASSERT_TRUE(OpenPodotdNotesTable(project.folder()));
    ASSERT_EQ(noteOf3a(), QStringLiteral("AAAA"));
    ASSERT_EQ(noteOf3a(), QStringLiteral("AAAA"));
    for (int i = 0; i < 40000; ++i)
        (i % 2 ? first : second).write(char(i));
    ASSERT_TRUE(writeBy(Path::Write, project.path(), project.noteOffset(), "BBBB"));
    EXPECT_EQ(noteOf3a(), QStringLiteral("BBBB"));
}

// A table on a network file system or under FUSE is written by other machines, whose
// writes nothing reports here: a change right after the read that keeps the file's times
// (seen in whole seconds) and size is shown at the next look-up, as the share's rule says.
// Made here by a store through a shared mapping, which no report covers either.
TEST(NotesBesideUnreportedWrites, ATableOnANetworkFileSystemFollowsTheSharesRule)
{
    const struct {
        const char *name;
        unsigned long type;
    } cases[] = {
        {"NFS", TablesOnAShare::kNfs},
        {"FUSE", TablesOnAShare::kFuse},
        {"SMB2", TablesOnAShare::kSmb2},
        {"CIFS", TablesOnAShare::kCifs},
        {"9P", TablesOnAShare::k9p},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        NotesProject project;
        const TablesOnAShare share(TablesOnAShare::OfType{c.type});
        const CoarseFileTimes hours(3600);
        ASSERT_TRUE(OpenPodotdNotesTable(project.folder()));
        ASSERT_EQ(noteOf3a(), QStringLiteral("AAAA"));
        ASSERT_TRUE(writeBy(Path::MappedStoreSynced, project.path(), project.noteOffset(), "BBBB"));
        EXPECT_EQ(noteOf3a(), QStringLiteral("BBBB"));
    }
}

namespace {

// With the watches refused for `why`, another program's write stands still in the middle of
// 3 а's notes for `pause` while they are looked up every 50 ms: each look-up shows "AAAA" or
// "BBBB", and the first after the write ended, and one 0.5 s later, show "BBBB".
void shownOnceItEnds(TablesOnAShare::Why why, std::chrono::milliseconds pause)
{
    const QByteArray after = notesWithLastNote(QStringLiteral("BBBB"));
    NotesProject project;
    const TablesOnAShare refused(why);
    ASSERT_TRUE(OpenPodotdNotesTable(project.folder()));
    ASSERT_EQ(noteOf3a(), QStringLiteral("AAAA"));
    StandingWrite write(project.path(), after, pause);
    if (!write.refused().isEmpty())
        GTEST_SKIP() << "no write can be made to stand here: " << write.refused().toStdString();
    ASSERT_TRUE(write.start());
    ASSERT_TRUE(lookedUpUntilItEnds(write, 50ms));
    ASSERT_EQ(TestDir::read(project.path()), after);
    EXPECT_EQ(noteOf3a(), QStringLiteral("BBBB"));
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(noteOf3a(), QStringLiteral("BBBB"));
}

const char *whyName(TablesOnAShare::Why why)
{
    return why == TablesOnAShare::Why::NoWatchLeft ? "no watch left" : "no instance left";
}

} // namespace

// With the limit of watches or of watch instances reached, nothing reports the end of a
// write on this machine's disk: another program's write that stands still in the middle
// of the notes for 300 ms or 1 s while they are looked up is shown at the first look-up
// after it ended.
TEST(NotesBesideUnreportedWrites, WithoutWatchesAWriteThatStoodStillIsShownOnceItEnds)
{
    for (const auto why : {TablesOnAShare::Why::NoWatchLeft, TablesOnAShare::Why::NoInstanceLeft}) {
        for (const auto pause : {300ms, 1000ms}) {
            SCOPED_TRACE(std::string(whyName(why)) + ", a write standing " + std::to_string(pause.count()) + " ms");
            ASSERT_NO_FATAL_FAILURE(shownOnceItEnds(why, pause));
            if (IsSkipped())
                return;
        }
    }
}

// The same with the write standing 3 s: past the two seconds after which the stamp of a
// watched file settles, so that bytes found as read then would stand were the file watched.
// Nothing reports the end of this write, where the system can tell that a write is under way
// and where it cannot (as on file systems other than ext4 and XFS).
TEST(NotesBesideUnreportedWrites, WithoutWatchesAWriteThatStoodStillThreeSecondsIsShownOnceItEnds)
{
    for (const auto why : {TablesOnAShare::Why::NoWatchLeft, TablesOnAShare::Why::NoInstanceLeft}) {
        for (const bool seen : {true, false}) {
            SCOPED_TRACE(std::string(whyName(why)) + (seen ? "" : ", no write under way seen"));
            std::optional<WritesUnderWayUnseen> unseen;
            if (!seen)
                unseen.emplace();
            ASSERT_NO_FATAL_FAILURE(shownOnceItEnds(why, 3000ms));
            if (IsSkipped())
                return;
        }
    }
}

// Another program changes the notes by a path no report covers, within the unit of file
// times of the notes' last write and of the program's read of them, keeping their size:
// on fine, one-second and two-second times, the next look-up shows the change.
TEST(NotesBesideUnreportedWrites, AnUnreportedChangeWithinTheUnitOfTheReadIsShown)
{
    for (const int unit : {0, 1, 2}) {
        for (const Path how : {Path::MappedStore, Path::MappedStoreSynced, Path::AsynchronousWrite}) {
            SCOPED_TRACE(std::string(nameOf(how)) + ", times in units of " + std::to_string(unit) + " s");
            NotesProject project;
            std::optional<CoarseFileTimes> coarse;
            if (unit > 0) {
                coarse.emplace(unit);
                waitForFreshTimeUnit(unit);
            }
            ASSERT_TRUE(writeBy(Path::Write, project.path(), project.noteOffset(), "AAAA"));
            ASSERT_TRUE(OpenPodotdNotesTable(project.folder()));
            ASSERT_EQ(noteOf3a(), QStringLiteral("AAAA"));
            ASSERT_TRUE(writeBy(how, project.path(), project.noteOffset(), "BBBB"));
            EXPECT_EQ(noteOf3a(), QStringLiteral("BBBB"));
            ClosePodotdNotesTable();
        }
    }
}

// An asynchronous write (io_submit), which nothing reports, of the notes with 3 а's "BBBB"
// begins late in a unit of coarse file times and stands still in the middle of the table
// until after the moment two seconds past the unit's start: 0.9 s into a second of one-second
// times for 1.2 s, 1.9 s into a unit of two-second times for 1 s. No look can tell the tables
// that a write is under way (as on file systems other than ext4 and XFS). The notes are looked
// up every 100 ms meanwhile; once the write has ended, the next look-up shows "BBBB": the
// file's stamp, whose change time the file system keeps as the unit's start, settles only
// once its whole unit lies two seconds before the look-up.
TEST(NotesBesideUnreportedWrites, AnAsynchronousWriteThatStoodStillAcrossTheSettlingOfItsUnitIsShown)
{
    const QByteArray after = notesWithLastNote(QStringLiteral("BBBB"));
    const struct {
        int unit;
        int intoUnitMs;
        std::chrono::milliseconds pause;
    } cases[] = {{1, 900, 1200ms}, {2, 1900, 1000ms}};
    for (const auto &c : cases) {
        SCOPED_TRACE("times in units of " + std::to_string(c.unit) + " s, a write begun " + std::to_string(c.intoUnitMs)
                     + " ms into one standing " + std::to_string(c.pause.count()) + " ms");
        NotesProject project;
        const WritesUnderWayUnseen unseen;
        const CoarseFileTimes coarse(c.unit);
        ASSERT_TRUE(OpenPodotdNotesTable(project.folder()));
        ASSERT_EQ(noteOf3a(), QStringLiteral("AAAA"));
        StandingWrite write(project.path(), after, c.pause, StandingWrite::How::Asynchronous);
        if (!write.refused().isEmpty())
            GTEST_SKIP() << "no write can be made to stand here: " << write.refused().toStdString();
        waitForFreshTimeUnit(c.unit);
        QThread::msleep(quint64(c.intoUnitMs - 10));
        ASSERT_TRUE(write.start());
        ASSERT_TRUE(lookedUpUntilItEnds(write, 100ms));
        ASSERT_EQ(TestDir::read(project.path()), after);
        EXPECT_EQ(noteOf3a(), QStringLiteral("BBBB"));
        ClosePodotdNotesTable();
    }
}
