// The project's tables while another program writes them: a write that stands still in the
// middle of the notes table for hundreds of milliseconds or seconds, a writer that never
// stops, and the opening of tables, which never waits for time to pass.

#include "core/project/DesignersTable.h"
#include "core/project/NotesTable.h"
#include "core/project/OldSubcompartmentsTable.h"
#include "core/project/PropertiesTable.h"
#include "core/land/LandAreas.h"
#include "core/record/SubcompartmentNames.h"
#include "platform/CodePage.h"
#include "platform/DbfTable.h"
#include "support/CoarseFileTimes.h"
#include "support/LargeNotesTable.h"
#include "support/QStringPrinter.h"
#include "support/StandingWrite.h"
#include "support/TablesOnAShare.h"
#include "support/TestFiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include <cstdio>

#include <fcntl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// 3,000 rows, 3 MB: held in memory by the tables, as a table ten times that size is. 3 а's
// note is in the last row.
constexpr int kRows = 3000;

// The notes table's bytes with that note for 3 а.
QByteArray notesWithLastNote(const QString &note)
{
    return notesTableWithNoteOf3a(kRows, note);
}

} // namespace

// Another program rewrites notes.dbf in place, same size, 3 а's "AAAA" becoming "BBBB", with
// one write that stands still in the middle of the file for 300 ms, 2 s or 3 s. The project's
// notes were open before the write and looked up; during it they are looked up every 50 or
// 250 ms and opened again, as a project opens, halfway; or looked up first 2.5 s into a write
// standing 3 s, which the same table object then reads again. Each look-up answers with a note
// the file held; once the write has ended, the next look-up shows "BBBB", and so do those 0.1 s
// and 0.6 s later. The write needs userfaultfd, which the system may refuse an ordinary user:
// the test is then skipped, and runs alone so that ctest reports it so.
TEST(TablesBesideWriters, AWriteThatStandsStillInTheMiddleOfTheTableIsShownOnceItEnds)
{
    {
        TestDir probe;
        const QString path = probe.write(QStringLiteral("probe"), QByteArray(3 * 4096, 'x'));
        StandingWrite write(path, QByteArray(3 * 4096, 'y'), 0ms);
        if (!write.refused().isEmpty())
            GTEST_SKIP() << "no write can be made to stand here: " << write.refused().toStdString();
    }
    ASSERT_TRUE(BuildPodotdelNames());
    const QByteArray before = notesWithLastNote(QStringLiteral("AAAA"));
    const QByteArray after = notesWithLastNote(QStringLiteral("BBBB"));
    const struct {
        std::chrono::milliseconds pause;
        std::chrono::milliseconds firstLookUp; // into the write
        std::chrono::milliseconds every;
        bool reopened;
    } cases[] = {{300ms, 0ms, 50ms, true},   {300ms, 0ms, 250ms, true},    {2000ms, 0ms, 50ms, true},
                 {2000ms, 0ms, 250ms, true}, {3000ms, 2500ms, 50ms, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE("a write standing " + std::to_string(c.pause.count()) + " ms, look-ups from "
                     + std::to_string(c.firstLookUp.count()) + " ms into it every " + std::to_string(c.every.count())
                     + " ms" + (c.reopened ? ", the notes opened again halfway" : ""));
        TestDir project;
        const QString path = project.file(QStringLiteral("notes.dbf"));
        project.write(QStringLiteral("notes.dbf"), before);
        ASSERT_TRUE(OpenPodotdNotesTable(project.path()));
        ASSERT_EQ(GetPodotdNotesText(3, QStringLiteral("а")), QStringLiteral("AAAA"));

        StandingWrite write(path, after, c.pause);
        ASSERT_TRUE(write.start()) << write.refused().toStdString();
        QElapsedTimer during;
        during.start();
        std::this_thread::sleep_for(c.firstLookUp);
        bool reopened = false;
        while (!write.ended()) {
            if (c.reopened && !reopened && during.elapsed() >= c.pause.count() / 2) {
                ClosePodotdNotesTable();
                ASSERT_TRUE(OpenPodotdNotesTable(project.path()));
                reopened = true;
            }
            const QString note = GetPodotdNotesText(3, QStringLiteral("а"));
            EXPECT_TRUE(note == QStringLiteral("AAAA") || note == QStringLiteral("BBBB")) << note.toStdString();
            std::this_thread::sleep_for(c.every);
        }
        ASSERT_TRUE(write.waitEnded());
        ASSERT_EQ(TestDir::read(path), after);
        EXPECT_EQ(GetPodotdNotesText(3, QStringLiteral("а")), QStringLiteral("BBBB"));
        QThread::msleep(100);
        EXPECT_EQ(GetPodotdNotesText(3, QStringLiteral("а")), QStringLiteral("BBBB"));
        QThread::msleep(500);
        EXPECT_EQ(GetPodotdNotesText(3, QStringLiteral("а")), QStringLiteral("BBBB"));
        ClosePodotdNotesTable();
    }
}

namespace {

struct Note {
    quint16 otd;
    QString pod;
    QString text;
};

// The subcompartments with notes in the table at path, with their notes as the look-ups
// join them.
QList<Note> notesOf(const QString &path)
{
    QList<Note> notes;
    DbfTable table;
    EXPECT_TRUE(table.open(path, DbfTable::Mode::ReadOnly));
    table.forEachRow([&notes](int, const DbfRow &row) {
        QStringList rows;
        for (const char *field : {"ROW1", "ROW2", "ROW3", "ROW4"}) {
            const QString text = row.text(QString::fromLatin1(field));
            if (!text.isEmpty())
                rows.append(text);
        }
        if (!rows.isEmpty())
            notes.append({quint16(row.integer(u"OTD")), row.text(u"POD"), rows.join(QStringLiteral("; "))});
        return true;
    });
    return notes;
}

// Where another program's repair writes 8 bytes into the notes table's first row: its last
// line of notes.
qint64 repairOffset(const QString &path)
{
    const QByteArray head = TestDir::read(path).left(32);
    return (quint8(head[8]) | quint8(head[9]) << 8) + 1 + 11 + 10 + 3 * 254;
}

QByteArray repairLine(int n)
{
    return codepage::encodeWin1251(QStringLiteral("ремонт %1").arg(n));
}

// Another program that writes 8 bytes into the table's first row, in place, every `every`,
// until it is destroyed: in turn "ремонт 1" and "ремонт 2" into its last line of notes.
class ContinualWriter {
public:
    ContinualWriter(const QString &path, std::chrono::milliseconds every)
    {
        thread_ = std::thread([this, name = QFile::encodeName(path), at = repairOffset(path), every] {
            const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
            for (int n = 0; fd >= 0 && !stop_; ++n) {
                const QByteArray bytes = repairLine(n % 2 + 1);
                (void)::pwrite(fd, bytes.constData(), size_t(bytes.size()), off_t(at));
                ++writes_;
                std::this_thread::sleep_for(every);
            }
            if (fd >= 0)
                ::close(fd);
        });
    }
    ~ContinualWriter()
    {
        stop_ = true;
        thread_.join();
    }
    int writes() const { return writes_; }

private:
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> writes_{0};
};

// What a pass of look-ups cost this thread: the processor's time it took, how often it gave
// the processor up (to sleep or to wait), and the time on the clock.
struct PassCost {
    qint64 processor = 0;
    long waits = 0;
    qint64 wall = 0;
};

qint64 threadProcessorTime()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

long threadWaits()
{
    rusage usage {};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

// One pass of the look-ups the description form makes for each subcompartment with notes
// (has it notes, their text); answers its cost, each wrong answer added to failures.
PassCost lookUpPass(const QList<Note> &notes, const QString &firstOfTwo, QStringList &failures)
{
    QElapsedTimer timer;
    timer.start();
    const qint64 processor = threadProcessorTime();
    const long waits = threadWaits();
    for (int i = 0; i < notes.size(); ++i) {
        const Note &note = notes.at(i);
        const bool has = HasPodotdNotes(note.otd, note.pod);
        const QString text = GetPodotdNotesText(note.otd, note.pod);
        // The first row's last line is the other program's, either of its two.
        const bool right = i == 0 ? text == firstOfTwo.arg(1) || text == firstOfTwo.arg(2) : text == note.text;
        if (!has || !right)
            failures.append(QStringLiteral("%1:%2 %3").arg(note.otd).arg(note.pod, text));
    }
    return {threadProcessorTime() - processor, threadWaits() - waits, timer.nsecsElapsed()};
}

// A notes table as the demo project's: 240 subcompartments with notes, 3 to 7 of them in
// each of compartments 1 to 60, every other one with a second line.
void writeDemoLikeNotes(const QString &path)
{
    const QStringList names = {QStringLiteral("а"), QStringLiteral("б"), QStringLiteral("в1"), QStringLiteral("г"),
                               QStringLiteral("д-2"), QStringLiteral("е"), QStringLiteral("12")};
    QList<std::pair<int, QString>> keys;
    for (int otd = 1; keys.size() < 240; ++otd) {
        for (int n = 0; n < 3 + otd % 5 && keys.size() < 240; ++n)
            keys.append({otd, names.at(n)});
    }
    ASSERT_TRUE(writeLargeTable(path, largeNotesFields(), int(keys.size()), [&keys](int r) {
        const QString second = r % 2 ? QStringLiteral("Горски път в добро състояние по южната граница.") : QString();
        return QByteArray::number(keys.at(r).first).rightJustified(11, ' ')
            + codepage::encodeWin1251(keys.at(r).second).leftJustified(10, ' ')
            + codepage::encodeWin1251(QStringLiteral("Примерна бележка: единични сухи дървета.")).leftJustified(254, ' ')
            + codepage::encodeWin1251(second).leftJustified(254, ' ');
    }));
}

} // namespace

// The notes of a project while another program writes 8 bytes into the table's first row
// every 5 ms or every 20 ms, on this machine's disk and on a share: every subcompartment
// with notes is answered with its notes, and a pass over all of them costs a small multiple
// of a pass with no writer.
TEST(TablesBesideWriters, EveryNoteIsAnsweredWhileAnotherProgramWritesTheTableWithoutPause)
{
    ASSERT_TRUE(BuildPodotdelNames());
    TestDir project;
    const QString path = project.file(QStringLiteral("notes.dbf"));
    ASSERT_NO_FATAL_FAILURE(writeDemoLikeNotes(path));
    QList<Note> notes = notesOf(path);
    ASSERT_EQ(notes.size(), 240);
    // The first row as the writer leaves it: its notes, then either of its two lines.
    DbfTable first;
    ASSERT_TRUE(first.open(path, DbfTable::Mode::ReadOnly));
    ASSERT_TRUE(first.row(0).text(u"ROW4").isEmpty());
    ASSERT_EQ(notes.constFirst().otd, first.row(0).integer(u"OTD"));
    const QString firstOfTwo = notes.constFirst().text + QStringLiteral("; ремонт %1");
    first.close();

    for (const bool onAShare : {false, true}) {
        for (const auto every : {5ms, 20ms}) {
            SCOPED_TRACE(std::string(onAShare ? "on a share" : "on this machine's disk") + ", a write every "
                         + std::to_string(every.count()) + " ms");
            std::optional<TablesOnAShare> share;
            if (onAShare)
                share.emplace();
            QStringList failures;
            // The processor's time of this thread: the writer's thread and the other tests of a
            // parallel run take the processor from it now and then, which the clock counts.
            qint64 quiet = 0;
            qint64 reading = 0;
            qint64 indexing = 0; // the first look-up of a reading, which indexes the table
            // The quiet passes, the first row as the writer leaves it: the table opened and
            // read once, then the look-ups.
            {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.seek(repairOffset(path))
                            && file.write(repairLine(1)) == 8);
            }
            for (int pass = 0; pass < 3; ++pass) {
                const qint64 opening = threadProcessorTime();
                ASSERT_TRUE(OpenPodotdNotesTable(project.path()));
                const qint64 opened = threadProcessorTime() - opening;
                reading = pass == 0 ? opened : qMin(reading, opened);
                const qint64 first = threadProcessorTime();
                (void)HasPodotdNotes(notes.constFirst().otd, notes.constFirst().pod);
                indexing = pass == 0 ? threadProcessorTime() - first : qMin(indexing, threadProcessorTime() - first);
                const qint64 time = lookUpPass(notes, firstOfTwo, failures).processor;
                quiet = pass == 0 ? time : qMin(quiet, time);
                ClosePodotdNotesTable();
            }
            ASSERT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();

            ASSERT_TRUE(OpenPodotdNotesTable(project.path()));
            // Each pass beside the writer: its cost and the writes made meanwhile.
            std::vector<std::pair<PassCost, int>> noisy;
            {
                ContinualWriter writer(path, every);
                QThread::msleep(30);
                for (int pass = 0; pass < 5; ++pass) {
                    const int writesBefore = writer.writes();
                    const PassCost cost = lookUpPass(notes, firstOfTwo, failures);
                    noisy.emplace_back(cost, writer.writes() - writesBefore);
                }
            }
            ClosePodotdNotesTable();
            // What the look-ups show is the judge: every answer right.
            EXPECT_TRUE(failures.isEmpty()) << failures.size() << " wrong of " << 5 * notes.size() << ":\n"
                                            << failures.mid(0, 20).join(u'\n').toStdString();
#if !defined(__SANITIZE_ADDRESS__)
            // The cost, by the middle pass of each measure. A look-up through the index costs a
            // fraction of the table's indexing, never a new index each; where it compares the
            // file's bytes with those held (on a share, and for a file time's resolution after
            // another program's write), for that resolution at most. Where writes are reported, a pass
            // beside the writer costs a small multiple of a quiet one and, for each write it
            // meets, a few readings of the table (a comparison, a reading, another when a write
            // ended in the first) and the comparisons of a resolution of fine times (a write
            // seen by its stamp before its report). On a share nothing tells when the file
            // changed, and a look-up may read it each time: about one reading of the table.
            // A look-up never waits: the pass gives the processor up a few times at most (a
            // page the writer holds locked), never once for each look-up, and waits for no
            // file time's resolution (up to two seconds). Under the address sanitizer the
            // answers are judged alone.
            const auto middle = [&noisy](auto measure) {
                std::vector<qint64> values;
                for (const auto &[cost, writes] : noisy)
                    values.push_back(qint64(measure(cost, writes)));
                std::nth_element(values.begin(), values.begin() + qsizetype(values.size() / 2), values.end());
                return values[values.size() / 2];
            };
            const qint64 time = middle([](const PassCost &c, int) { return c.processor; });
            const qint64 writes = middle([](const PassCost &, int w) { return w; });
            const qint64 waits = middle([](const PassCost &c, int) { return c.waits; });
            const qint64 wall = middle([](const PassCost &c, int) { return c.wall; });
            const qint64 lookUps = 2 * notes.size();
            const qint64 resolution = 20'000'000;
            const qint64 bound = 2'000'000
                + (onAShare ? quiet + lookUps * 3 * reading
                            : 3 * quiet + (writes + 1) * (10 * reading + resolution));
            const std::string figures = "quiet " + std::to_string(quiet / 1000) + " µs, beside the writer "
                + std::to_string(time / 1000) + " µs (" + std::to_string(writes) + " writes), a reading of the table "
                + std::to_string(reading / 1000) + " µs, its indexing " + std::to_string(indexing / 1000)
                + " µs of the processor; " + std::to_string(waits)
                + " waits, " + std::to_string(wall / 1000) + " µs on the clock";
            EXPECT_LT(quiet, resolution + lookUps * indexing / 4) << figures;
            EXPECT_LT(time, bound) << figures;
            EXPECT_LT(waits, lookUps / 4) << figures;
            EXPECT_LT(wall, 1'000'000'000) << figures;
            std::printf("%s\n", figures.c_str());
#endif
        }
    }
}

// Opening the project's tables, and 18 tables one after the other, right after they were
// written: the program never gives up the processor to wait for time to pass.
TEST(TablesBesideWriters, OpeningTablesNeverSleeps)
{
    TestDir project;
    for (auto *open : {OpenImotiTable, OpenOldPodotdTable, OpenPodotdNotesTable, OpenProjectorsTable, OpenZemTable})
        ASSERT_TRUE(open(project.path()));
    CloseImotiTable();
    CloseOldPodotdTable();
    ClosePodotdNotesTable();
    CloseProjectorsTable();
    CloseZemTable();
    QStringList copies;
    for (int i = 0; i < 18; ++i) {
        copies.append(project.file(QStringLiteral("copy%1.dbf").arg(i)));
        project.write(QStringLiteral("copy%1.dbf").arg(i), TestDir::read(project.file(QStringLiteral("notes.dbf"))));
    }

    QElapsedTimer timer;
    timer.start();
    const long before = threadWaits();
    for (auto *open : {OpenImotiTable, OpenOldPodotdTable, OpenPodotdNotesTable, OpenProjectorsTable, OpenZemTable})
        EXPECT_TRUE(open(project.path()));
    const long projectSwitches = threadWaits() - before;
    std::vector<DbfTable> tables(copies.size());
    for (int i = 0; i < copies.size(); ++i)
        EXPECT_TRUE(tables[size_t(i)].open(copies.at(i)));
    const long switches = threadWaits() - before;
    const qint64 ms = timer.elapsed();
    EXPECT_LE(projectSwitches, 1) << "the project's tables";
    EXPECT_LE(switches, 3) << "23 tables opened in " << ms << " ms";
    CloseImotiTable();
    CloseOldPodotdTable();
    ClosePodotdNotesTable();
    CloseProjectorsTable();
    CloseZemTable();
}

namespace {

// How the tables meet other programs' writes: reported as they end on this machine's disk,
// or not at all, on a share or where the system's watches are used up.
enum class Reports { Local, OnAShare, NoWatchLeft };

const char *reportsName(Reports reports)
{
    const char *names[] = {"on this machine's disk", "on a share", "with no watch left"};
    return names[int(reports)];
}

void reportsAs(Reports reports, std::optional<TablesOnAShare> &share)
{
    if (reports != Reports::Local)
        share.emplace(reports == Reports::OnAShare ? TablesOnAShare::Why::OnAShare : TablesOnAShare::Why::NoWatchLeft);
}

} // namespace

// Another program saves notes.dbf in place in two writes within one second of one-second
// file times, keeping its size: the first leaves a header no table has (its length 0), the
// second the table with 3 а's note "BBBB". A look-up between them finds no table; the next
// one shows "BBBB", though the file's stamp is the one under which no table was found.
TEST(TablesBesideWriters, ATableFoundUnreadableInTheMiddleOfAnotherProgramsSaveIsReadOnceItIsWhole)
{
    ASSERT_TRUE(BuildPodotdelNames());
    for (const Reports reports : {Reports::Local, Reports::OnAShare, Reports::NoWatchLeft}) {
        SCOPED_TRACE(reportsName(reports));
        TestDir project;
        const QString path = project.file(QStringLiteral("notes.dbf"));
        std::optional<TablesOnAShare> share;
        reportsAs(reports, share);
        CoarseFileTimes coarse(1);
        bool inTheSecond = false;
        for (int attempt = 0; attempt < 4 && !inTheSecond; ++attempt) {
            ClosePodotdNotesTable();
            if (attempt > 0)
                waitForFreshTimeUnit(1);
            QFile::remove(path);
            ASSERT_TRUE(OpenPodotdNotesTable(project.path()));
            PodotdNotesRows rows;
            rows[0] = QStringLiteral("AAAA");
            ASSERT_TRUE(SavePodotdNotes(3, QStringLiteral("а"), rows));
            ASSERT_EQ(GetPodotdNotesText(3, QStringLiteral("а")), QStringLiteral("AAAA"));
            const QList<qint64> atRead = coarseStamp(path, 1);
            const QByteArray whole = TestDir::read(path);
            ASSERT_TRUE(writeInPlace(path, 8, QByteArray(2, '\0')));
            ASSERT_EQ(GetPodotdNotesText(3, QStringLiteral("а")), QString());
            QByteArray saved = whole;
            saved.replace("AAAA", "BBBB");
            ASSERT_TRUE(writeInPlace(path, 0, saved));
            inTheSecond = coarseStamp(path, 1) == atRead;
        }
        ASSERT_TRUE(inTheSecond) << "the save never fell in the second of the read";
        EXPECT_EQ(GetPodotdNotesText(3, QStringLiteral("а")), QStringLiteral("BBBB"));
        ClosePodotdNotesTable();
    }
}
