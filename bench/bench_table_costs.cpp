// What the user waits for in the project's tables: a table opened and closed with no other
// open, the program's tables opened one after another, a copy of a compartment, a range of
// compartments moved; and, with a notes table over 64 MB (read from the file row by row),
// the look-ups right after the user's own note save, beside another program writing the
// table every 20 ms, and where the system gives the process no watch instance, and
// PageDown on the description form right after a copy of a compartment and without an
// instance (on xcb, from the key to the paint).
//
// Each is timed in wall and CPU time beside a baseline in the same iteration: the same
// files read or written by plain calls (a page read, a plain synced copy, one read of the
// whole table), or, for PageDown, a repaint of one field.
//
// Each benchmark is meant to run in a process of its own (--benchmark_filter), so that the
// state one leaves (an instance had, a table indexed) never helps the next; the same source
// is built against an earlier commit and both are run in turn, for a side-by-side reading.

#include "BenchSupport.h"
#include "NotesWriter.h"
#include "PageDownSteps.h"

#include "core/app/AppState.h"
#include "core/land/LandAreas.h"
#include "core/project/NotesTable.h"
#include "core/record/CompartmentFiles.h"
#include "data/tools/DemoProject.h"
#include "datamanager/CompartmentOperations.h"
#include "editor/forms/TfrmEdit.h"
#include "platform/CodePage.h"
#include "platform/DbfTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

constexpr int kSubcompartments = 5000;
constexpr int kLargeRows = 66000; // some 68 MB of notes

// Every watch instance the system gives this user, held while this lives: what the
// process meets where another program took them all.
class NoInstanceLeft {
public:
    NoInstanceLeft()
    {
        for (int fd; (fd = ::inotify_init1(IN_CLOEXEC)) >= 0;)
            held_.push_back(fd);
    }
    ~NoInstanceLeft()
    {
        for (const int fd : held_)
            ::close(fd);
    }
    NoInstanceLeft(const NoInstanceLeft &) = delete;
    NoInstanceLeft &operator=(const NoInstanceLeft &) = delete;

private:
    std::vector<int> held_;
};

// The demo's notes table grown to kLargeRows rows by notes of compartments 1000 on, its
// own notes first.
bool enlargeNotes(const QString &folder)
{
    QFile file(folder + QStringLiteral("/notes.dbf"));
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    if (bytes.size() < 32)
        return false;
    const auto u16 = [&bytes](int at) { return int(quint8(bytes[at]) | quint8(bytes[at + 1]) << 8); };
    const int headerLength = u16(8);
    const int recordLength = u16(10);
    const int records = int(quint8(bytes[4]) | quint8(bytes[5]) << 8 | quint8(bytes[6]) << 16 | quint8(bytes[7]) << 24);
    int otdAt = -1, otdWidth = 0, podAt = -1, podWidth = 0, rowAt = -1, rowWidth = 0;
    for (int d = 32, offset = 1; d + 32 <= headerLength && bytes[d] != '\x0D'; d += 32) {
        const QByteArray name = bytes.mid(d, 11).left(bytes.mid(d, 11).indexOf('\0'));
        const int width = quint8(bytes[d + 16]);
        if (name == "OTD")
            otdAt = offset, otdWidth = width;
        else if (name == "POD")
            podAt = offset, podWidth = width;
        else if (name == "ROW1")
            rowAt = offset, rowWidth = width;
        offset += width;
    }
    if (otdAt < 0 || podAt < 0 || rowAt < 0)
        return false;
    bytes.truncate(headerLength + qsizetype(records) * recordLength);
    bytes.reserve(headerLength + qsizetype(kLargeRows) * recordLength + 1);
    for (int r = records; r < kLargeRows; ++r) {
        QByteArray record(recordLength, ' ');
        record.replace(otdAt, otdWidth, QByteArray::number(1000 + r).rightJustified(otdWidth, ' ').right(otdWidth));
        record.replace(podAt, podWidth, codepage::encodeWin1251(QStringLiteral("а")).leftJustified(podWidth, ' '));
        record.replace(rowAt, rowWidth,
                       codepage::encodeWin1251(QStringLiteral("бележка %1").arg(r)).leftJustified(rowWidth, ' '));
        bytes += record;
    }
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = char((kLargeRows >> (8 * i)) & 0xFF);
    bytes += '\x1A';
    return file.seek(0) && file.write(bytes) == bytes.size() && file.flush();
}

struct Demo {
    QTemporaryDir dir;
    QString folder;
    bool ready = false;

    explicit Demo(bool largeNotes)
    {
        folder = dir.filePath(QStringLiteral("demo"));
        ready = writeDemoFixture(folder, kSubcompartments) && (!largeNotes || enlargeNotes(folder));
        // As the user finds a project: written well before it is opened, its file times
        // settled, so that no look-up compares a table for a change just made.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        appState().ProjectDir = folder;
        appState().ExeDir = QStringLiteral(QTA_PROGRAM_DIR);
        appState().ReadOnlyMode = false;
    }
};

// The notes' keys of the demo's first subcompartments that have notes.
std::vector<std::pair<quint16, QString>> notedKeys(const QString &folder, int count)
{
    std::vector<std::pair<quint16, QString>> keys;
    DbfTable notes;
    if (!notes.open(folder + QStringLiteral("/notes.dbf"), DbfTable::Mode::ReadOnly))
        return keys;
    for (int r = 0; r < notes.rowCount() && int(keys.size()) < count; ++r) {
        const DbfRow row = notes.row(r);
        keys.emplace_back(quint16(row.text(u"OTD").toInt()), row.text(u"POD").trimmed());
    }
    return keys;
}

// The baselines: the same files read or written by plain calls, in the same run.

// A file's first page read and the file closed: the least a table's opening reads.
bool readFirstPage(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char page[4096];
    const bool read = ::pread(fd, page, sizeof page, 0) > 0;
    ::close(fd);
    return read;
}

// One page of a file at offset read, as a look-up of one row reads it at the least.
bool readPageAt(const QString &path, off_t offset)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char page[4096];
    const bool read = ::pread(fd, page, sizeof page, offset) > 0;
    ::close(fd);
    return read;
}

// A compartment's files written under another number's names in toFolder, each synced,
// and the folders synced; with move, the source's files removed: what a transfer costs
// the disk at the least. False where the compartment has no data file.
bool plainTransfer(const QString &fromFolder, int src, const QString &toFolder, int dst, bool move)
{
    bool any = false;
    QStringList folders;
    for (const OtdelFileKind &kind : kOtdelFileKinds) {
        const QString from = OtdelKindPath(fromFolder, src, kind);
        QFile source(from);
        if (!source.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = source.readAll();
        const QString to = OtdelKindPath(toFolder, dst, kind);
        QDir().mkpath(QFileInfo(to).path());
        const int fd = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size() || ::fsync(fd) != 0) {
            if (fd >= 0)
                ::close(fd);
            return false;
        }
        ::close(fd);
        any = any || &kind == &kOtdelFileKinds[0];
        if (move)
            QFile::remove(from);
        for (const QString &folder : {QFileInfo(to).path(), QFileInfo(from).path()}) {
            if (!folders.contains(folder))
                folders.append(folder);
        }
    }
    for (const QString &folder : std::as_const(folders)) {
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
    return any;
}

void BM_OpenAndCloseOneTable(benchmark::State &state)
{
    Demo demo(false);
    const QString path = demo.folder + QStringLiteral("/imoti.dbf");
    bool opened = demo.ready;
    measureBesideBaseline(state, [&] { opened = readFirstPage(path) && opened; },
                          [&] {
                              DbfTable table;
                              opened = table.open(path, DbfTable::Mode::ReadOnly) && opened;
                              table.close();
                          });
    if (!opened)
        state.SkipWithError("not opened");
}
BENCHMARK(BM_OpenAndCloseOneTable)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_EighteenProgramTablesOneAfterAnother(benchmark::State &state)
{
    // The program's tables in turn, each opened and closed, 18 openings in all.
    QStringList paths;
    const QDir program(QStringLiteral(QTA_PROGRAM_DIR));
    const QStringList names = program.entryList({QStringLiteral("*.dbf")}, QDir::Files, QDir::Name);
    for (int i = 0; !names.isEmpty() && i < 18; ++i)
        paths.append(program.filePath(names.at(i % names.size())));
    bool opened = paths.size() == 18;
    measureBesideBaseline(
        state,
        [&] {
            for (const QString &path : paths)
                opened = readFirstPage(path) && opened;
        },
        [&] {
            for (const QString &path : paths) {
                DbfTable table;
                opened = table.open(path, DbfTable::Mode::ReadOnly) && opened;
                table.close();
            }
        });
    if (!opened)
        state.SkipWithError("not opened");
}
BENCHMARK(BM_EighteenProgramTablesOneAfterAnother)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CopyOfACompartment(benchmark::State &state)
{
    Demo demo(false);
    bool copied = demo.ready;
    // The baseline writes the same files under 9002's names.
    measureBesideBaseline(state, [&] { copied = plainTransfer(demo.folder, 1, demo.folder, 9002, false) && copied; },
                          [&] { copied = CopyOrMoveOtdel(demo.folder, {1, 9001, false, true}) && copied; });
    if (!copied)
        state.SkipWithError("not copied");
}
BENCHMARK(BM_CopyOfACompartment)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// "Преместване на ГРУПА отдели" of the demo's compartments 1..80 onto free numbers 9001..9080,
// and back in the next iteration: each compartment's files moved and its rows renamed.
void BM_RangeMoveOfEightyCompartments(benchmark::State &state)
{
    Demo demo(false);
    // The baseline moves copies of the same files the same way in a folder of their own.
    QTemporaryDir plain;
    int inRange = 0;
    for (int otd = 1; otd <= 80; ++otd)
        inRange += plainTransfer(demo.folder, otd, plain.path(), otd, false) ? 1 : 0;
    bool moved = demo.ready && inRange > 0;
    bool up = true;
    measureBesideBaseline(
        state,
        [&] {
            for (int otd = 1; otd <= 80; ++otd)
                moved = (up ? plainTransfer(plain.path(), otd, plain.path(), otd + 9000, true)
                            : plainTransfer(plain.path(), otd + 9000, plain.path(), otd, true))
                        && moved;
        },
        [&] {
            moved = (up ? MoveOtdelRange(demo.folder, {1, 80, 9000, false})
                        : MoveOtdelRange(demo.folder, {9001, 9080, -9000, false}))
                        == inRange
                    && moved;
        },
        [&] { up = !up; });
    state.counters["compartments"] = inRange;
    if (!moved)
        state.SkipWithError("not every compartment moved");
}
BENCHMARK(BM_RangeMoveOfEightyCompartments)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// 20 look-ups of notes right after the user saved a note; each iteration saves anew.
void BM_TwentyLookUpsAfterOwnSave(benchmark::State &state)
{
    Demo demo(true);
    const auto keys = notedKeys(demo.folder, 20);
    bool ready = demo.ready && keys.size() == 20 && OpenPodotdNotesTable(demo.folder);
    int n = 0;
    const auto save = [&] {
        PodotdNotesRows rows;
        rows[0] = QStringLiteral("наша %1").arg(++n);
        ready = SavePodotdNotes(keys[0].first, keys[0].second, rows) && ready;
    };
    // Beside one plain read of the whole table: the pass the save costs at the least.
    const std::string notes = QFile::encodeName(demo.folder + QStringLiteral("/notes.dbf")).toStdString();
    std::vector<char> buffer;
    save();
    measureBesideBaseline(
        state, [&] { ready = readWholeFile(notes, buffer) > 0 && ready; },
        [&] {
            for (const auto &[otd, pod] : keys)
                ready = !GetPodotdNotesRows(otd, pod)[0].isEmpty() && ready;
        },
        save);
    ClosePodotdNotesTable();
    if (!ready)
        state.SkipWithError("no notes");
}
BENCHMARK(BM_TwentyLookUpsAfterOwnSave)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

void lookUps(benchmark::State &state, bool writer)
{
    Demo demo(true);
    const auto keys = notedKeys(demo.folder, 20);
    bool ready = demo.ready && keys.size() == 20 && OpenPodotdNotesTable(demo.folder);
    std::unique_ptr<NotesWriter> notesWriter;
    if (writer)
        notesWriter = std::make_unique<NotesWriter>(demo.folder, std::chrono::milliseconds(20));
    // Beside a plain read of one page of the table, a page further on each time.
    const QString notes = demo.folder + QStringLiteral("/notes.dbf");
    const off_t size = QFileInfo(notes).size();
    size_t k = 0;
    off_t page = 0;
    measureBesideBaseline(
        state,
        [&] {
            page = (page + 37 * 4096) % std::max<off_t>(size, 1);
            ready = readPageAt(notes, page) && ready;
        },
        [&] {
            const auto &[otd, pod] = keys[k++ % keys.size()];
            ready = !GetPodotdNotesRows(otd, pod)[0].isEmpty() && ready;
        });
    notesWriter.reset();
    ClosePodotdNotesTable();
    if (!ready)
        state.SkipWithError("a look-up found no notes");
}

void BM_LookUpBesideAWriter(benchmark::State &state)
{
    lookUps(state, true);
}
BENCHMARK(BM_LookUpBesideAWriter)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LookUpWithoutAnInstance(benchmark::State &state)
{
    NoInstanceLeft none;
    lookUps(state, false);
}
BENCHMARK(BM_LookUpWithoutAnInstance)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);

// 100 PageDowns from the key to the painted form, over the demo with the large notes table
// and the project tables open, on the screen the user's windows are painted on (xcb, under
// Xvfb where there is no display).
void pageDowns(benchmark::State &state, bool afterACopy)
{
    Demo demo(true);
    TfrmEdit form;
    if (!demo.ready || !form.OpenImotiTable(demo.folder + QStringLiteral("/imoti.dbf"))
        || !form.OpenPodotdTable(demo.folder + QStringLiteral("/podotd.dbf")) || !OpenPodotdNotesTable(demo.folder)
        || !OpenZemTable(demo.folder)) {
        state.SkipWithError("demo project tables");
        return;
    }
    if (!showAsActiveWindow(form)) {
        state.SkipWithError("the description form was not shown as the active window");
        return;
    }
    if (afterACopy && !CopyOrMoveOtdel(demo.folder, {1, 9001, false, true})) {
        state.SkipWithError("not copied");
        return;
    }
    measurePageDowns(state, form);
    form.CloseProjectTables();
    ClosePodotdNotesTable();
    CloseZemTable();
}

void BM_HundredPageDownsAfterACopy(benchmark::State &state)
{
    pageDowns(state, true);
}
BENCHMARK(BM_HundredPageDownsAfterACopy)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_HundredPageDownsWithoutAnInstance(benchmark::State &state)
{
    NoInstanceLeft none;
    pageDowns(state, false);
}
BENCHMARK(BM_HundredPageDownsWithoutAnInstance)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
