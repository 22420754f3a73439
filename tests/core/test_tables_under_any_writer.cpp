// The project's notes under another program that writes the table by any path the system
// has: write(2) in place, a new file renamed over it, an appended row, a truncation and a
// write, a store through a shared memory map with and without msync, an asynchronous write
// (io_submit), and a write that stands still in the middle of the file. At random sizes and
// periods, on small tables and one over 64 MB, on fine and one- and two-second file times,
// with the system's write reports, without any watch, and on a share. Every look-up is held
// against the whole states the file went through while it ran.
//
// Seeded: each seed draws its own episodes; a failure names its seed, and
// QTA_WRITER_SEED=<seed> runs that seed alone; QTA_WRITER_PART=<k>/<n> takes every n-th of the
// fixed seeds from the k-th on, so that CI runs them as n entries side by side.

#include "core/project/NotesTable.h"
#include "core/record/SubcompartmentNames.h"
#include "platform/CodePage.h"
#include "platform/DbfTable.h"
#include "support/CoarseFileTimes.h"
#include "support/LargeNotesTable.h"
#include "support/OtherProgramWrites.h"
#include "support/QStringPrinter.h"
#include "support/StandingWrite.h"
#include "support/TablesOnAShare.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <linux/aio_abi.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer makes each look-up some times slower: fewer episodes keep the
// test within the time of the plain build.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

qint64 monotonicNow()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The ways another program writes the table.
enum class Path { InPlace, RenameOver, Append, TruncateAndWrite, Map, MapAndSync, Async, Standing, Count };

const char *pathName(Path path)
{
    static const char *names[] = {"write(2) in place",         "a new file renamed over it", "an appended row",
                                  "a truncation and a write",  "a store through a shared map",
                                  "a store through a shared map and msync", "an asynchronous write (io_submit)",
                                  "a write standing still in the middle"};
    return names[int(path)];
}

// Paths that rewrite the whole file; the table over 64 MB is written in place only.
bool rewritesWholeFile(Path path)
{
    return path == Path::RenameOver || path == Path::TruncateAndWrite || path == Path::Standing;
}

// How the tables meet the writes: reported as they end on this machine's disk, never
// reported there (no watch or no watch instance left), or on a share, where only the stamp
// tells them.
enum class Reports { Local, NoWatchLeft, NoInstanceLeft, OnAShare };

const char *reportsName(Reports reports)
{
    static const char *names[] = {"with write reports", "with no watch left", "with no watch instance left",
                                  "on a share"};
    return names[int(reports)];
}

// One write of the other program, leaving the file in state `state` once it has ended.
struct Op {
    int state = 0;
    qint64 pauseNs = 0; // before it
    QList<Patch> patches;  // in place, through a map, asynchronous; an appended row, then the header
    QByteArray whole;      // renamed over, truncated and written, standing
    int chunk = 0;         // the truncating writer's write size
};

// When each write began and ended, as the writer saw it: in memory shared with the writing
// process, on the clock every process shares.
struct WriterLog {
    static constexpr int kMax = 1024;
    struct Entry {
        qint64 begun;
        qint64 ended;
    };
    Entry entries[kMax];
};

// The notes table's fields and its rows' places.
constexpr int kRecordLength = 1 + 11 + 10 + 4 * 254;
constexpr int kNoteOffset = 1 + 11 + 10;
// "вариант " in Windows-1251 takes 8 bytes; the state's number follows in five digits.
constexpr int kDigitsOffset = kNoteOffset + 8;

QString stateNote(int state)
{
    return QStringLiteral("вариант %1").arg(state, 5, 10, QLatin1Char('0'));
}

QByteArray recordBytes(int otd, const QString &pod, const QString &note)
{
    return (' ' + QByteArray::number(otd).rightJustified(11, ' ') + codepage::encodeWin1251(pod).leftJustified(10, ' ')
            + codepage::encodeWin1251(note).leftJustified(254, ' '))
        .leftJustified(kRecordLength, ' ');
}

QString keyName(int otd, const QString &pod)
{
    return QString::number(otd) + u'/' + pod;
}

// A table of `rows` notes: compartments 1, 2 and 3 (subcompartment а) at its first, middle
// and last rows carry the other program's changing note, 4 а a note that never changes;
// the rest are notes of compartments 1000 on.
struct NotesFile {
    QString path;
    QByteArray bytes; // as the file holds it
    int headerLength = 0;
    int records = 0;
    QList<int> movingRows;
    QMap<QString, QString> notes; // of the keys looked up
    int appended = 0;

    bool create(const QString &at, int rows, int state)
    {
        path = at;
        movingRows = {0, rows / 2, rows - 1};
        const int stableRow = rows / 3;
        if (!writeLargeTable(path, largeNotesFields(), rows, [&](int r) -> QByteArray {
                const int moving = int(movingRows.indexOf(r));
                if (moving >= 0)
                    return recordBytes(moving + 1, QStringLiteral("а"), stateNote(state)).mid(1);
                if (r == stableRow)
                    return recordBytes(4, QStringLiteral("а"), QStringLiteral("бележка, която не се мени")).mid(1);
                return recordBytes(1000 + r, QStringLiteral("а"), QStringLiteral("бележка %1").arg(r)).mid(1);
            }))
            return false;
        bytes = TestDir::read(path);
        headerLength = largeNotesHeaderLength(bytes);
        records = rows;
        notes.clear();
        for (int k = 1; k <= 3; ++k)
            notes.insert(keyName(k, QStringLiteral("а")), stateNote(state));
        notes.insert(keyName(4, QStringLiteral("а")), QStringLiteral("бележка, която не се мени"));
        return true;
    }

    qint64 recordAt(int record) const { return headerLength + qint64(record) * kRecordLength; }
};

struct LookUp {
    QString key;
    QString answer;
    qint64 begun;
    qint64 ended;
};

// One run of the other program against the table.
struct Episode {
    Path path = Path::InPlace;
    Reports reports = Reports::Local;
    int seconds = 0; // file times as the tables see them: 0 fine, else whole units
    int periodMs = 0;
    int sizeClass = 0; // 0: the changed digits, 1: the row, 2: a block up to 64 KB, 3: up to 1 MB
    bool keepOpen = false;
    int writes = 0;
    int standMs = 0;

    std::string name() const
    {
        std::string text = pathName(path);
        if (path == Path::Standing)
            text += " for " + std::to_string(standMs) + " ms";
        else
            text += " every " + std::to_string(periodMs) + " ms, " + std::to_string(writes) + " writes";
        static const char *sizes[] = {"the changed bytes", "the row", "a block up to 64 KB", "a block up to 1 MB"};
        if (!rewritesWholeFile(path) && path != Path::Append)
            text += std::string(", each of ") + sizes[sizeClass];
        if (!rewritesWholeFile(path))
            text += keepOpen ? ", the file kept open" : ", the file opened for each write";
        text += std::string(", ") + reportsName(reports) + ", "
            + (seconds ? "times in units of " + std::to_string(seconds) + " s" : std::string("fine times"));
        return text;
    }
};

bool taken(const SystemPaths &system, Path path)
{
    switch (path) {
    case Path::Async:
        return system.async;
    case Path::Map:
        return system.mapTimes;
    case Path::MapAndSync:
        return system.mapSyncTimes;
    case Path::Standing:
        return system.standing;
    default:
        return true;
    }
}

// ---------------------------------------------------------------- the writing process

// The other program: each write of ops after its pause, each logged as it begins and ends.
// Runs in a child process; answers its exit code.
int runWriter(const QByteArray &name, const Episode &episode, const std::vector<Op> &ops, WriterLog *log)
{
    const QByteArray temporary = name + ".new";
    int openFd = -1;
    aio_context_t context = 0;
    if (episode.path == Path::Async && ioSetup(8, &context) != 0)
        return 10;
    for (size_t i = 0; i < ops.size(); ++i) {
        const Op &op = ops[i];
        if (op.pauseNs > 0) {
            timespec pause{time_t(op.pauseNs / 1'000'000'000), long(op.pauseNs % 1'000'000'000)};
            while (::clock_nanosleep(CLOCK_MONOTONIC, 0, &pause, &pause) == EINTR) {
            }
        }
        log->entries[i].begun = monotonicNow();
        bool ok = true;
        switch (episode.path) {
        case Path::InPlace:
        case Path::Append:
        case Path::Async:
        case Path::Map:
        case Path::MapAndSync: {
            int fd = openFd;
            if (fd < 0)
                fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
            ok = fd >= 0;
            if (ok && episode.path == Path::Async)
                ok = writeAsync(context, fd, op.patches);
            for (const Patch &patch : op.patches) {
                if (!ok || episode.path == Path::Async)
                    break;
                ok = episode.path == Path::Map || episode.path == Path::MapAndSync
                    ? storeThroughMap(fd, patch, episode.path == Path::MapAndSync)
                    : writeAll(fd, patch.bytes.constData(), patch.bytes.size(), patch.at, 0);
            }
            if (fd >= 0 && episode.keepOpen)
                openFd = fd;
            else if (fd >= 0)
                ::close(fd);
            break;
        }
        case Path::RenameOver: {
            const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            ok = fd >= 0 && writeAll(fd, op.whole.constData(), op.whole.size(), -1, 0);
            ok = fd >= 0 && ::close(fd) == 0 && ok && ::rename(temporary.constData(), name.constData()) == 0;
            break;
        }
        case Path::TruncateAndWrite: {
            const int fd = ::open(name.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            ok = fd >= 0 && writeAll(fd, op.whole.constData(), op.whole.size(), -1, op.chunk);
            ok = fd >= 0 && ::close(fd) == 0 && ok;
            break;
        }
        case Path::Standing:
        case Path::Count:
            ok = false;
            break;
        }
        log->entries[i].ended = monotonicNow();
        if (!ok)
            return 11 + int(i % 100);
    }
    if (openFd >= 0)
        ::close(openFd);
    if (episode.path == Path::Async)
        ioDestroy(context);
    return 0;
}

// ---------------------------------------------------------------- the test

class WriterEpisodes {
public:
    explicit WriterEpisodes(quint64 seed) : random_(seed) {}

    // Draws an episode of the path, against the table over 64 MB or a small one. turn, when
    // given, chooses how the tables meet the writes and the file times in turn instead, so
    // that the fixed seeds together take each path under each way of meeting them.
    Episode draw(Path path, bool large, std::optional<int> turn = std::nullopt)
    {
        Episode e;
        e.path = path;
        e.reports = turn ? Reports(*turn % 4) : Reports(pick(4));
        if (path == Path::Standing && e.reports == Reports::OnAShare) {
            // On a share nothing reports the end of a write, and one standing still longer
            // than the file times' resolution across the comparison is not seen: what the
            // program can know there is the stamp.
            e.reports = Reports(pick(3));
        }
        e.seconds = turn ? *turn % 3 : int(pick(3));
        static const int periods[] = {0, 1, 5, 20, 100, 200};
        e.periodMs = periods[pick(6)];
        if (large && e.periodMs < 20)
            e.periodMs = 20; // a write every 20 ms already comes faster than a reading of 68 MB
        const int lastingMs = large ? (kSanitized ? 1000 : 1500) : (kSanitized ? 400 : 600);
        // Without a pause the writes are as many as a few readings of the table take.
        e.writes = qBound(2, lastingMs / qMax(1, e.periodMs), e.periodMs <= 1 || rewritesWholeFile(path) ? 60 : 300);
        e.sizeClass = int(pick(large ? 3 : 4));
        e.keepOpen = pick(2);
        e.standMs = 100 + int(pick(600));
        if (path == Path::Standing)
            e.writes = 1 + int(pick(2));
        return e;
    }

    quint64 pick(quint64 n) { return std::uniform_int_distribution<quint64>(0, n - 1)(random_); }

    std::mt19937_64 &random() { return random_; }

private:
    std::mt19937_64 random_;
};

// The block of `size` bytes around [at, at + length) within the file, as the file will hold it.
Patch blockAround(const QByteArray &bytes, qint64 at, qint64 length, qint64 size, std::mt19937_64 &random)
{
    size = qMin<qint64>(qMax(size, length), bytes.size());
    const qint64 earliest = qMax<qint64>(0, at + length - size);
    const qint64 latest = qMin<qint64>(at, bytes.size() - size);
    const qint64 start = earliest >= latest ? earliest
                                            : std::uniform_int_distribution<qint64>(earliest, latest)(random);
    return {start, bytes.mid(start, size)};
}

class TablesUnderAnyWriter : public ::testing::Test {
protected:
    // Prepares the writes of the episode from the file's current state on, each to the next
    // state; answers the notes of the keys looked up in each state, from the first.
    std::vector<Op> prepare(NotesFile &file, const Episode &e, WriterEpisodes &draw, QList<QMap<QString, QString>> &states)
    {
        std::vector<Op> ops;
        states = {file.notes};
        for (int w = 0; w < e.writes; ++w) {
            Op op;
            op.state = ++state_;
            op.pauseNs = qint64(e.periodMs) * 1'000'000;
            if (e.periodMs > 1)
                op.pauseNs = qint64(draw.pick(quint64(2 * e.periodMs))) * 1'000'000 + 1; // random, about the period
            if (e.path == Path::Append) {
                ++file.appended;
                const int otd = 5000 + op.state;
                const QString note = QStringLiteral("добавен %1").arg(op.state);
                const qint64 at = file.recordAt(file.records);
                const QByteArray row = recordBytes(otd, QStringLiteral("б"), note);
                file.bytes.truncate(at);
                file.bytes += row + '\x1A';
                ++file.records;
                QByteArray count(4, '\0');
                for (int i = 0; i < 4; ++i)
                    count[i] = char((quint32(file.records) >> (8 * i)) & 0xFF);
                file.bytes.replace(4, 4, count);
                op.patches = {{at, row + '\x1A'}, {4, count}};
                file.notes.insert(keyName(otd, QStringLiteral("б")), note);
                lastAppended_ = keyName(otd, QStringLiteral("б"));
            } else {
                const QByteArray digits = QByteArray::number(op.state).rightJustified(5, '0');
                for (int row : file.movingRows) {
                    const qint64 at = file.recordAt(row) + kDigitsOffset;
                    file.bytes.replace(at, 5, digits);
                }
                for (int k = 1; k <= 3; ++k)
                    file.notes.insert(keyName(k, QStringLiteral("а")), stateNote(op.state));
                if (rewritesWholeFile(e.path)) {
                    op.whole = file.bytes;
                    op.chunk = draw.pick(2) ? 0 : int(4096 << draw.pick(6));
                } else {
                    for (int row : file.movingRows) {
                        const qint64 at = file.recordAt(row) + kDigitsOffset;
                        switch (e.sizeClass) {
                        case 0:
                            op.patches.append({at, digits});
                            break;
                        case 1:
                            op.patches.append({file.recordAt(row), file.bytes.mid(file.recordAt(row), kRecordLength)});
                            break;
                        default: {
                            const qint64 most = e.sizeClass == 2 ? 64 * 1024 : 1024 * 1024;
                            const qint64 size = std::uniform_int_distribution<qint64>(5, most)(draw.random());
                            op.patches.append(blockAround(file.bytes, at, 5, size, draw.random()));
                        }
                        }
                    }
                }
            }
            states.append(file.notes);
            ops.push_back(std::move(op));
        }
        return ops;
    }

    // The look-ups' own choices, apart from the episodes' draws: how many look-ups an
    // episode makes depends on the machine's speed, and a seed draws the same episodes on
    // every machine.
    quint64 lookUpPick(quint64 n) { return std::uniform_int_distribution<quint64>(0, n - 1)(lookUpRandom_); }

    QString lookUp(const QString &key, bool throughNotes)
    {
        const int otd = key.section(u'/', 0, 0).toInt();
        const QString pod = key.section(u'/', 1);
        if (throughNotes)
            return GetPodotdNotesText(quint16(otd), pod);
        const QList<DbfRow> rows
            = direct_.rowsWhere(direct_.fieldIndex(u"OTD"), otd, direct_.fieldIndex(u"POD"), pod);
        return rows.isEmpty() ? QString() : rows.first().text(u"ROW1");
    }

    // Runs the episode against the file; every look-up made meanwhile and after is held to the
    // states the file went through.
    void run(NotesFile &file, const Episode &e, WriterEpisodes &draw, const QString &folder)
    {
        QList<QMap<QString, QString>> states;
        const std::vector<Op> ops = prepare(file, e, draw, states);
        std::optional<TablesOnAShare> share;
        if (e.reports != Reports::Local) {
            static const TablesOnAShare::Why why[] = {TablesOnAShare::Why::OnAShare, TablesOnAShare::Why::NoWatchLeft,
                                                      TablesOnAShare::Why::NoInstanceLeft, TablesOnAShare::Why::OnAShare};
            share.emplace(why[int(e.reports)]);
        }
        std::optional<CoarseFileTimes> coarse;
        if (e.seconds)
            coarse.emplace(e.seconds);
        ASSERT_TRUE(OpenPodotdNotesTable(folder));
        ASSERT_TRUE(direct_.open(file.path, DbfTable::Mode::ReadOnly)) << direct_.errorString().toStdString();

        QStringList keys = states.first().keys();
        for (int k = 1; k <= 3; ++k) // the changing notes most often
            keys << keyName(k, QStringLiteral("а"));
        if (!lastAppended_.isEmpty() && !keys.contains(lastAppended_))
            keys << lastAppended_;
        QStringList appendedNow;
        for (const auto &s : states) {
            for (auto it = s.begin(); it != s.end(); ++it) {
                if (!states.first().contains(it.key()) && !appendedNow.contains(it.key()))
                    appendedNow << it.key();
            }
        }
        // Of the keys appended in the episode, the first and the last.
        if (!appendedNow.isEmpty())
            keys << appendedNow.first() << appendedNow.last();

        std::vector<LookUp> lookUps;
        const auto look = [&](const QString &key) {
            const qint64 begun = monotonicNow();
            const QString answer = lookUp(key, lookUpPick(2));
            lookUps.push_back({key, answer, begun, monotonicNow()});
        };
        const auto lookAtRandom = [&] {
            look(keys.at(qsizetype(lookUpPick(quint64(keys.size())))));
            if (e.periodMs > 1 && lookUpPick(2))
                std::this_thread::sleep_for(std::chrono::milliseconds(lookUpPick(quint64(e.periodMs))));
        };

        // The log is in memory the writing process shares.
        void *shared = ::mmap(nullptr, sizeof(WriterLog), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(shared, MAP_FAILED);
        auto *log = new (shared) WriterLog{};
        const qint64 start = monotonicNow();
        look(keys.first());
        if (e.path == Path::Standing) {
            for (size_t i = 0; i < ops.size(); ++i) {
                StandingWrite write(file.path, ops[i].whole, std::chrono::milliseconds(e.standMs));
                log->entries[i].begun = monotonicNow();
                ASSERT_TRUE(write.start()) << write.refused().toStdString();
                while (!write.ended())
                    lookAtRandom();
                log->entries[i].ended = monotonicNow();
                ASSERT_TRUE(write.waitEnded());
                for (int n = 0; n < 2; ++n)
                    lookAtRandom();
            }
        } else {
            const QByteArray name = QFile::encodeName(file.path);
            std::fflush(nullptr);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0)
                ::_exit(runWriter(name, e, ops, log));
            int status = 0;
            while (::waitpid(child, &status, WNOHANG) == 0)
                lookAtRandom();
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << "the writing process failed (wait status " << status << ")";
        }
        // Once the other program has ended, every look-up shows what the file holds.
        for (int n = 0; n < 2; ++n) {
            for (const QString &key : keys)
                look(key);
        }
        direct_.close();
        ClosePodotdNotesTable();
        ASSERT_EQ(TestDir::read(file.path), file.bytes) << "the other program left another file than planned";

        judge(lookUps, states, *log, e, start);
        ::munmap(shared, sizeof(WriterLog));
    }

    // Each look-up answers with the key's note in a state the file held at some moment of the
    // look-up, or while a write that overlapped it was under way: never a state a write had
    // wholly replaced before the look-up began, and never none for a key every such state
    // holds (except while a truncating write left no table).
    void judge(const std::vector<LookUp> &lookUps, const QList<QMap<QString, QString>> &states,
               const WriterLog &log, const Episode &e, qint64 start)
    {
        constexpr qint64 kNever = std::numeric_limits<qint64>::min();
        const auto begunOf = [&](int state) { return state == 0 ? kNever : log.entries[state - 1].begun; };
        const auto endedOf = [&](int state) { return state == 0 ? kNever : log.entries[state - 1].ended; };
        const auto ms = [start](qint64 t) {
            return t == kNever ? std::string("before") : std::to_string(double(t - start) / 1e6) + " ms";
        };
        int wrong = 0;
        for (const LookUp &l : lookUps) {
            QStringList acceptable;
            bool noneAllowed = false;
            for (int s = 0; s < states.size(); ++s) {
                const bool begunBeforeItsEnd = begunOf(s) <= l.ended;
                const bool notReplacedBeforeItsStart = s + 1 == states.size() || endedOf(s + 1) >= l.begun;
                if (begunBeforeItsEnd && notReplacedBeforeItsStart)
                    acceptable << states.at(s).value(l.key);
                if (e.path == Path::TruncateAndWrite && s > 0 && begunOf(s) <= l.ended && endedOf(s) >= l.begun)
                    noneAllowed = true;
            }
            if (acceptable.contains(l.answer) || (noneAllowed && l.answer.isEmpty()))
                continue;
            if (++wrong > 8)
                continue;
            std::string held;
            for (int s = 0; s < states.size(); ++s) {
                const qint64 until = s + 1 < states.size() ? endedOf(s + 1) : std::numeric_limits<qint64>::max();
                if (until >= l.begun - 50'000'000 && begunOf(s) <= l.ended + 50'000'000)
                    held += "\n    state " + std::to_string(s) + " \"" + states.at(s).value(l.key).toStdString()
                        + "\": its write " + ms(begunOf(s)) + " to " + ms(endedOf(s));
            }
            ADD_FAILURE() << "the look-up of " << l.key.toStdString() << " from " << ms(l.begun) << " to "
                          << ms(l.ended) << " answered \"" << l.answer.toStdString() << "\"; it may answer "
                          << acceptable.join(QStringLiteral(" or ")).toStdString() << (noneAllowed ? " or none" : "")
                          << "; the writes around it:" << held;
        }
        if (wrong > 8)
            ADD_FAILURE() << wrong << " look-ups of " << lookUps.size() << " wrong in all";
    }

    void TearDown() override
    {
        direct_.close();
        ClosePodotdNotesTable();
    }

    DbfTable direct_;
    std::mt19937_64 lookUpRandom_;
    int state_ = 0;
    QString lastAppended_;
};

// Seeds that failed once: 1003, 2305, 2323, 2738 and 2756 (a store through a map sets the file's
// times a moment before its bytes land), 1849 and 3140 (a table read again while rows were
// appended took the file's size before the count that counted them).
constexpr quint64 kSeeds[] = {0, 1, 2, 3, 1003, 1849, 2305, 2323, 2738, 2756, 3140};

} // namespace

TEST_F(TablesUnderAnyWriter, EveryLookUpAnswersFromAStateTheFileHeldDuringIt)
{
    ASSERT_TRUE(BuildPodotdelNames());
    TestDir project;
    const SystemPaths system = systemPaths(project.path());
    if (!system.notTaken.isEmpty())
        std::printf("Not taken on this system: %s\n", qPrintable(system.notTaken.join(QStringLiteral("; "))));
    std::vector<quint64> seeds(std::begin(kSeeds), std::end(kSeeds));
    if (const QByteArray given = qgetenv("QTA_WRITER_SEED"); !given.isEmpty())
        seeds = {given.toULongLong()};
    if (const QStringList part = qEnvironmentVariable("QTA_WRITER_PART").split(u'/'); part.size() == 2) {
        const int k = part.first().toInt();
        const int n = qMax(1, part.last().toInt());
        std::vector<quint64> mine;
        for (size_t i = 0; i < seeds.size(); ++i) {
            if (int(i % size_t(n)) == k - 1)
                mine.push_back(seeds[i]);
        }
        seeds = mine;
    }
    const bool large = hasRoomForLargeNotes(project.path());
    if (!large)
        std::printf("No room on the disk for a table of 68 MB: the small tables only\n");

    // One table over 64 MB serves every seed: writing it takes a while.
    TestDir largeFolder;
    NotesFile largeFile;
    if (large)
        ASSERT_TRUE(largeFile.create(largeFolder.file(QStringLiteral("notes.dbf")), kLargeNotesRows, ++state_));

    const auto runEpisode = [&](NotesFile &file, const Episode &e, WriterEpisodes &draw, const QString &folder) {
        const std::string name = "a table of " + std::to_string(file.records) + " rows: " + e.name();
        SCOPED_TRACE(name);
        const qint64 began = monotonicNow();
        run(file, e, draw, folder);
        std::printf("%6.2f s  %s\n", double(monotonicNow() - began) / 1e9, name.c_str());
        std::fflush(stdout);
    };
    for (const quint64 seed : seeds) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " (QTA_WRITER_SEED=" + std::to_string(seed)
                     + " runs it alone)");
        std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
        WriterEpisodes draw(seed);
        lookUpRandom_.seed(seed);
        // Small tables: every path the system has, in a random order, then a few more at random.
        {
            TestDir folder;
            NotesFile file;
            ASSERT_TRUE(file.create(folder.file(QStringLiteral("notes.dbf")), draw.pick(2) ? 240 : 3000, ++state_));
            std::vector<Path> paths;
            for (int p = 0; p < int(Path::Count); ++p) {
                if (taken(system, Path(p)))
                    paths.push_back(Path(p));
            }
            std::shuffle(paths.begin(), paths.end(), draw.random());
            std::vector<Episode> episodes;
            for (const Path p : paths)
                episodes.push_back(draw.draw(p, false, int(seed) + int(p)));
            const size_t more = kSanitized ? 0 : 2;
            for (size_t extra = 0; extra < more; ++extra)
                episodes.push_back(draw.draw(paths[draw.pick(paths.size())], false));
            for (const Episode &e : episodes) {
                ASSERT_NO_FATAL_FAILURE(runEpisode(file, e, draw, folder.path()));
                if (HasFatalFailure())
                    return;
            }
            lastAppended_.clear();
        }
        // The table over 64 MB, read row by row: written in place faster than a reading,
        // and by one more path at random.
        if (large) {
            std::vector<Path> paths = {Path::InPlace};
            std::vector<Path> others = {Path::Append, Path::InPlace};
            for (const Path p : {Path::Map, Path::MapAndSync, Path::Async}) {
                if (taken(system, p))
                    others.push_back(p);
            }
            const Path other = others[draw.pick(others.size())];
            if (!kSanitized)
                paths.push_back(other);
            for (const Path p : paths) {
                ASSERT_NO_FATAL_FAILURE(runEpisode(largeFile, draw.draw(p, true), draw, largeFolder.path()));
                if (HasFatalFailure())
                    return;
            }
            lastAppended_.clear();
        }
    }
}
