/*
 * Tests BatchRun, which walks the compartment files of a project folder and hands each record to a
 * callback that returns whether it changed the record. Only files with changes are rewritten, and
 * addChange collects the report lines, changed count and area that reportSummary prints. The
 * fixture writes small compartment files by the folder rule otd / 40 and reads them back to check
 * what the run wrote. Cases drive the failure paths from outside: a blocked rename, a file-size
 * limit, a progress-sink hook that rewrites a file mid-run, a forked process sweeping leftovers,
 * and files that are links, FIFOs or far too large. Others check the single-run guard, the
 * confirmation text and the summary.
 */
#include "core/app/AppState.h"
#include "core/app/EventPacer.h"
#include "core/batch/BatchRun.h"
#include "core/project/ProjectLeftovers.h"
#include "core/forms/TfrmProgress.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "platform/FileErrors.h"
#include "support/FileSizeLimit.h"
#include "support/TestFiles.h"
#include "support/TestProject.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cerrno>
#include <functional>
#include <cstring>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Zero-initialised, so every field the caller does not pass, GTU among them, reads 0.
TPodotdelRec record(uint16_t otd, uint16_t pod, int32_t area, uint8_t mark = 0)
{
    TPodotdelRec r{};
    r.OTD = otd;
    r.POD = pod;
    r.AREA = area;
    r.MARK = mark;
    return r;
}

class BatchRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, so no test runs without the subcompartment
        // names.
        ASSERT_TRUE(BuildPodotdelNames());
        openTestProject(dir.path());
    }

    // Compartment otd with one record per area, subcompartments а, б, в …
    QString writeOtdel(int otd, const QList<int32_t> &areas, uint8_t mark = 0)
    {
        QByteArray bytes;
        for (int i = 0; i < areas.size(); ++i)
            bytes += podotdelRecordBytes(record(uint16_t(otd), uint16_t(i + 1), areas[i], mark));
        // POD counts from 1, so areas {10, 25} give subcompartments 1 and 2. Compartment 41 lands
        // in 1/41.yrd and compartment 2 in 0/2.yrd.
        return dir.write(QStringLiteral("%1/%2.yrd").arg(otd / 40).arg(otd), bytes);
    }

    QList<TPodotdelRec> records(int otd)
    {
        QList<TPodotdelRec> list;
        EXPECT_TRUE(readOtdelRecords(OtdelFilePath(dir.path(), otd), list));
        return list;
    }

    static BatchRun::Options options()
    {
        // Only the caption and progress text are set; tests switch writeBack, markedOnly,
        // skipFilesInUse and lastOtdel on copies of this.
        BatchRun::Options o;
        o.caption = QStringLiteral("Промяна");
        o.progressMessage = QStringLiteral("Промяна...");
        return o;
    }

    TestDir dir;
};

// Sets GTU to 7 on every record that does not have it.
bool setGtu(int, int, TPodotdelRec &r)
{
    // Returning false tells the run the record is unchanged, so a file whose records all have GTU
    // 7 already is not rewritten.
    if (r.GTU == 7)
        return false;
    r.GTU = 7;
    return true;
}

TEST_F(BatchRunTest, ChangesEveryRecordAndRewritesOnlyChangedFiles)
{
    writeOtdel(1, {10, 25});
    const QString untouched = writeOtdel(2, {5});
    // A tail past the last whole record is carried over unchanged.
    QFile tail(writeOtdel(41, {7}));
    ASSERT_TRUE(tail.open(QIODevice::Append));
    tail.write("xyz");
    tail.close();
    {
        QByteArray bytes = TestDir::read(untouched);
        // With byte 5 of its single record at 7, setGtu finds nothing to change in compartment 2,
        // so that file must come out byte for byte as before2.
        bytes[5] = 7; // already GTU 7
        dir.write(QStringLiteral("0/2.yrd"), bytes);
    }
    const QByteArray before2 = TestDir::read(untouched);

    BatchRun run(dir.path(), options());
    // The callback lists a record with addChange only when setGtu changed it, so the lines and
    // counts cover just the changed records.
    ASSERT_TRUE(run.forEachRecord([&run](int otd, int i, TPodotdelRec &r) {
        if (!setGtu(otd, i, r))
            return false;
        run.addChange(otd, r, QStringLiteral("ГТУ 7"));
        return true;
    }));
    // 41 is the highest compartment with a file here.
    EXPECT_EQ(run.lastOtdel(), 41);
    // Trace: compartment 1 gives 2 changes (areas 10 and 25), compartment 2 none, and compartment
    // 41 one (area 7). That makes 3 records, an area of 10 + 25 + 7 = 42, and 2 files rewritten, 1
    // and 41.
    EXPECT_EQ(run.changedCount(), 3);
    EXPECT_EQ(run.changedArea(), 42);
    EXPECT_EQ(run.filesWritten(), 2);
    EXPECT_EQ(run.lines(), QStringList({QStringLiteral("1:а - ГТУ 7"), QStringLiteral("1:б - ГТУ 7"),
                                        QStringLiteral("41:а - ГТУ 7")}));
    for (const TPodotdelRec &r : records(1))
        EXPECT_EQ(r.GTU, 7);
    EXPECT_EQ(TestDir::read(untouched), before2);
    EXPECT_TRUE(TestDir::read(OtdelFilePath(dir.path(), 41)).endsWith("xyz"));
    // 703 is the size the file had before the run, one record plus the three tail bytes, so the
    // rewrite neither grew it nor dropped anything.
    EXPECT_EQ(TestDir::read(OtdelFilePath(dir.path(), 41)).size(), 703);
}

TEST_F(BatchRunTest, WithoutTheWriteFlagNoFileChanges)
{
    const QString path = writeOtdel(3, {10});
    const QByteArray before = TestDir::read(path);
    BatchRun::Options o = options();
    // setGtu still changes the record in memory and visited counts the call, but with writeBack
    // off the file keeps its bytes.
    o.writeBack = false;
    BatchRun run(dir.path(), o);
    int visited = 0;
    ASSERT_TRUE(run.forEachRecord([&](int otd, int i, TPodotdelRec &r) { ++visited; return setGtu(otd, i, r); }));
    EXPECT_EQ(visited, 1);
    EXPECT_EQ(TestDir::read(path), before);
}

TEST_F(BatchRunTest, MarkedOnlyVisitsMarkedRecords)
{
    writeOtdel(1, {10}, 0);
    writeOtdel(2, {20}, 1);
    BatchRun::Options o = options();
    // Compartment 1 was written with MARK 0 and compartment 2 with MARK 1, so only the second gets
    // GTU 7.
    o.markedOnly = true;
    BatchRun run(dir.path(), o);
    ASSERT_TRUE(run.forEachRecord(setGtu));
    EXPECT_EQ(records(1).at(0).GTU, 0);
    EXPECT_EQ(records(2).at(0).GTU, 7);
}

// A file that cannot be written half-way: the compartments before it are complete,
// it and those after it are untouched, and the report names it.
TEST_F(BatchRunTest, AWriteFailureStopsTheRunAndSaysWhere)
{
    writeOtdel(1, {10});
    const QString blocked = writeOtdel(2, {20});
    const QString after = writeOtdel(3, {30});
    const QByteArray blockedBefore = TestDir::read(blocked);
    const QByteArray afterBefore = TestDir::read(after);

    BatchRun run(dir.path(), options());
    const bool completed = run.forEachRecord([&](int otd, int i, TPodotdelRec &r) {
        if (otd == 2) {
            // The rename onto a folder that is not empty fails, whoever runs the test.
            QFile::rename(blocked, blocked + QStringLiteral(".keep"));
            QDir().mkpath(blocked + QStringLiteral("/in"));
        }
        const bool changed = setGtu(otd, i, r);
        run.addChange(otd, r, QStringLiteral("ГТУ 7"));
        return changed;
    });
    EXPECT_FALSE(completed);
    EXPECT_TRUE(run.stopped());
    EXPECT_TRUE(run.stopMessage().contains(blocked)) << run.stopMessage().toStdString();
    EXPECT_EQ(records(1).at(0).GTU, 7);
    EXPECT_EQ(TestDir::read(blocked + QStringLiteral(".keep")), blockedBefore);
    EXPECT_EQ(TestDir::read(after), afterBefore);
    // Exactly one message box is shown, and it names the blocked path.
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_TRUE(recordedMessages().entries[0].text.contains(blocked));

    // The summary still prints after a stopped run, and its third line names the blocked path.
    run.reportSummary(QStringLiteral("Промяна на данни"), {}, QStringLiteral("x"), QStringLiteral("y"));
    const QStringList log = memoryMessageLog().lines();
    ASSERT_GE(log.size(), 4);
    EXPECT_TRUE(log[2].contains(blocked)) << log.join(QLatin1Char('\n')).toStdString();
}

// A write the disk refuses, in the middle of a run: the files before it are new, it and
// the files after it are old byte for byte, and its changes are not counted as made.
TEST_F(BatchRunTest, AWriteTheDiskRefusesStopsTheRunWithTheFilesBeforeItWritten)
{
    writeOtdel(1, {10});
    const QString refused = writeOtdel(2, {20, 21, 22});
    const QString after = writeOtdel(3, {30});
    const QByteArray refusedBefore = TestDir::read(refused);
    const QByteArray afterBefore = TestDir::read(after);

    BatchRun run(dir.path(), options());
    bool completed = true;
    {
        // One record is 700 bytes (703 minus the three tail bytes above). Compartment 1's file
        // fits under 1000 bytes, while compartment 2's 2100 do not. The limit ends with this
        // scope, before the checks read the files.
        FileSizeLimit full(1000); // room for one record's file, not for three
        completed = run.forEachRecord([&](int otd, int i, TPodotdelRec &r) {
            const bool changed = setGtu(otd, i, r);
            run.addChange(otd, r, QStringLiteral("ГТУ 7"));
            return changed;
        });
    }
    EXPECT_FALSE(completed);
    EXPECT_EQ(records(1).at(0).GTU, 7);
    EXPECT_EQ(TestDir::read(refused), refusedBefore);
    EXPECT_EQ(TestDir::read(after), afterBefore);
    // Only the three data files remain in folder 0, so nothing the failed write made is left next
    // to them.
    EXPECT_EQ(QDir(dir.file(QStringLiteral("0"))).entryList(QDir::Files),
              (QStringList{QStringLiteral("1.yrd"), QStringLiteral("2.yrd"), QStringLiteral("3.yrd")}));
    // Only compartment 1's change counts; the three records of the refused file are in neither the
    // count nor the lines.
    EXPECT_EQ(run.changedCount(), 1);
    EXPECT_EQ(run.lines().size(), 1);
    // The stop message names the compartment, the path and the reason text for EFBIG.
    EXPECT_EQ(run.stopMessage(), QStringLiteral("операцията е прекъсната при отдел 2: не може да бъде записан файл %1 (%2)")
                                     .arg(refused, fileErrorReason(EFBIG)));
}

// Another writer marks the records of a compartment the run has already passed, while
// the run lets window messages through: the marks survive, and the run stops naming the
// file instead of putting its older copy in place.
TEST_F(BatchRunTest, AWriteToACompartmentAlreadyPassedSurvivesTheRun)
{
    // Pauses: compartment 0 (no file) 1; compartment 1 2..5; 2 6..9; 3 10..13.
    for (const int atPause : {5, 9, 13}) {
        // Each pass rewrites all three files and clears the recorded messages at its end, so every
        // pass starts alike.
        SCOPED_TRACE(atPause);
        const QString passed = writeOtdel(1, {10, 20, 30});
        const QString next = writeOtdel(2, {40, 50, 60});
        writeOtdel(3, {70, 80, 90});
        const QByteArray nextBefore = TestDir::read(next);
        // processEvents is called at each pause of the run. On pause number at, it rewrites
        // compartment 1 with MARK 1 on every record; a failed ASSERT in it ends only that call.
        struct MarkAt : ProgressSink {
            int at = 0, pauses = 0;
            QString path;
            void processEvents() override
            {
                if (++pauses != at)
                    return;
                QList<TPodotdelRec> list;
                ASSERT_TRUE(readOtdelRecords(path, list));
                for (TPodotdelRec &r : list)
                    r.MARK = 1;
                ASSERT_TRUE(writeOtdelRecords(path, list));
            }
        } hook;
        hook.at = atPause;
        hook.path = passed;
        setProgressSink(&hook);
        BatchRun run(dir.path(), options());
        const bool completed = run.forEachRecord([&run](int otd, int i, TPodotdelRec &r) {
            const bool changed = setGtu(otd, i, r);
            run.addChange(otd, r, QStringLiteral("ГТУ 7"));
            return changed;
        });
        // The sink is cleared before the checks, since hook goes out of scope at the end of the
        // pass.
        setProgressSink(nullptr);
        EXPECT_FALSE(completed);
        for (const TPodotdelRec &r : records(1))
            EXPECT_EQ(r.MARK, 1);
        EXPECT_EQ(TestDir::read(next), nextBefore);
        // Whichever compartment the run is in when the marks appear, the stop names compartment 1,
        // compartment 2 keeps its old bytes, and no change is counted.
        EXPECT_TRUE(run.stopMessage().startsWith(QStringLiteral("операцията е прекъсната при отдел 1:")));
        EXPECT_TRUE(run.stopMessage().contains(passed)) << run.stopMessage().toStdString();
        EXPECT_EQ(run.changedCount(), 0);
        ASSERT_EQ(recordedMessages().entries.size(), 1);
        EXPECT_TRUE(recordedMessages().entries[0].text.contains(passed));
        recordedMessages().clear();
    }
}

// A data file with a second name, as a snapshot backup leaves it, is rewritten like any
// other; the other name keeps the old contents, and the message window says so.
TEST_F(BatchRunTest, AFileWithOtherNamesIsRewrittenAndTheSnapshotKept)
{
    writeOtdel(1, {10});
    const QString linked = writeOtdel(2, {20});
    writeOtdel(3, {30});
    const QString snapshot = dir.file(QStringLiteral("snapshot-2.yrd"));
    // A second hard link to the same file. It keeps the old bytes only if the run puts a new file
    // under the first name instead of writing into the shared one.
    ASSERT_EQ(::link(QFile::encodeName(linked).constData(), QFile::encodeName(snapshot).constData()), 0);
    const QByteArray before = TestDir::read(linked);
    BatchRun run(dir.path(), options());
    EXPECT_TRUE(run.forEachRecord(setGtu));
    EXPECT_FALSE(run.stopped());
    for (int otd = 1; otd <= 3; ++otd)
        EXPECT_EQ(records(otd).at(0).GTU, 7) << otd;
    EXPECT_EQ(TestDir::read(snapshot), before);
    // All three files are rewritten and no box is shown; the only report line is the note about
    // the other names.
    EXPECT_EQ(run.filesWritten(), 3);
    EXPECT_EQ(run.lines(),
              QStringList{QStringLiteral("%1 - файлът има и други имена (твърди връзки), които запазват старото съдържание")
                              .arg(linked)});
    EXPECT_TRUE(recordedMessages().entries.isEmpty());
}

// A second program opening the same project sweeps its leftovers while a run writes:
// the run's temporaries are not touched and the run completes.
TEST_F(BatchRunTest, ARunCompletesWhileAnotherProgramOpensTheProject)
{
    // 120 compartments of three records fill folders 0 to 3, which gives the sweeper time to run
    // during the writes.
    constexpr int kOtdels = 120;
    for (int otd = 1; otd <= kOtdels; ++otd)
        writeOtdel(otd, {10, 20, 30});
    const pid_t parent = ::getpid();
    const pid_t sweeper = ::fork();
    // The child sweeps until its parent process changes, which happens if the test process dies,
    // so it cannot outlive the test. _exit skips the parent's exit handlers and destructors in the
    // child.
    if (sweeper == 0) {
        while (::getppid() == parent)
            removeProjectLeftovers(dir.path());
        ::_exit(0);
    }
    // The callback returns true for every record, so every file is rewritten, with GTU 0 made 1.
    BatchRun run(dir.path(), options());
    const bool completed = run.forEachRecord([](int, int, TPodotdelRec &r) {
        r.GTU = uint8_t(r.GTU + 1);
        return true;
    });
    ::kill(sweeper, SIGKILL);
    ::waitpid(sweeper, nullptr, 0);
    // The sweeper was killed and reaped above, so no sweep runs while the files are read.
    EXPECT_TRUE(completed) << run.stopMessage().toStdString();
    EXPECT_FALSE(run.stopped());
    EXPECT_EQ(run.filesWritten(), kOtdels);
    for (int otd = 1; otd <= kOtdels; ++otd)
        EXPECT_EQ(records(otd).at(2).GTU, 1) << otd;
}

TEST_F(BatchRunTest, AFileThatCannotBeOpenedIsSkippedOrStopsTheRun)
{
    writeOtdel(1, {10});
    // A data file that cannot be opened, whoever runs the test: a link to itself.
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("0/2.yrd")), dir.file(QStringLiteral("0/2.yrd"))));
    writeOtdel(3, {30});
    // Each pass rewrites compartments 1 and 3 with GTU 0, and lastOtdel 3 makes the run go on past
    // the broken compartment 2. When skipping, the run completes and 3 gets GTU 7; otherwise it
    // stops at 2 and 3 stays at 0.
    for (const bool skip : {true, false}) {
        writeOtdel(1, {10});
        writeOtdel(3, {30});
        recordedMessages().clear();
        memoryMessageLog().clear();
        BatchRun::Options o = options();
        o.skipFilesInUse = skip;
        o.lastOtdel = 3;
        {
            BatchRun run(dir.path(), o);
            // Opening the self-naming link fails with ELOOP, the reason the messages below are
            // checked for.
            EXPECT_EQ(run.forEachRecord(setGtu), skip);
        }
        EXPECT_EQ(records(1).at(0).GTU, 7);
        EXPECT_EQ(records(3).at(0).GTU, skip ? 7 : 0);
        // Said with its reason, never blamed on another user: skipped, it is asked about
        // once and listed at the end; otherwise the stop says it.
        ASSERT_EQ(recordedMessages().entries.size(), 1);
        const RecordingMessages::Entry said = recordedMessages().entries[0];
        EXPECT_EQ(said.buttons == UserMessages::Buttons::YesNo, skip);
        EXPECT_TRUE(said.text.contains(fileErrorReason(ELOOP))) << said.text.toStdString();
        EXPECT_FALSE(said.text.contains(QStringLiteral("Вероятно")));
        const QStringList listed = memoryMessageLog().lines();
        if (skip) {
            // When skipping, the log has three lines: the file with its ELOOP reason at index 1,
            // and the count of unchanged files at index 2.
            ASSERT_EQ(listed.size(), 3) << listed.join(u'\n').toStdString();
            EXPECT_EQ(listed[1], QStringLiteral("Не може да бъде отворен файл %1 (%2).")
                                     .arg(dir.file(QStringLiteral("0/2.yrd")), fileErrorReason(ELOOP)));
            EXPECT_EQ(listed[2], QStringLiteral("1 файла с данни не са променени."));
        } else {
            EXPECT_TRUE(listed.isEmpty());
        }
    }
}

TEST_F(BatchRunTest, ASecondRunCannotStartWhileOneIsGoing)
{
    writeOtdel(1, {10});
    BatchRun run(dir.path(), options());
    bool innerStarted = true;
    bool innerConfirmed = true;
    bool guardAcquired = true;
    // The callback tries three ways of starting a second operation while the outer run is inside
    // forEachRecord, and all three must be refused.
    ASSERT_TRUE(run.forEachRecord([&](int, int, TPodotdelRec &) {
        BatchRun inner(dir.path(), options());
        innerStarted = inner.start();
        innerConfirmed = BatchRun::confirm(QStringLiteral("Друга"), QStringLiteral("?"));
        guardAcquired = BatchGuard(QStringLiteral("Друга")).acquired();
        return false;
    }));
    EXPECT_FALSE(innerStarted);
    EXPECT_FALSE(innerConfirmed);
    EXPECT_FALSE(guardAcquired);
    // finish() alone leaves the run busy; TheGuardIsReleasedWhenTheRunEnds shows the guard going
    // when the object is destroyed.
    run.finish();
    EXPECT_TRUE(BatchRun::isBusy());
}

// A FIFO or a file far past any compartment's size under a data file's name is named and
// passed over, instead of being waited on for ever or read into memory; a link to a file
// that is gone is a compartment without data.
TEST_F(BatchRunTest, WhatIsNoDataFileIsNamedAndPassedOver)
{
    writeOtdel(1, {10});
    writeOtdel(3, {30});
    const QString second = dir.file(QStringLiteral("0/2.yrd"));
    // A link to a path that does not exist: the run takes compartment 2 as having no data,
    // completes, and shows nothing.
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("gone/2.yrd")), second));
    {
        BatchRun::Options o = options();
        o.lastOtdel = 3;
        BatchRun run(dir.path(), o);
        EXPECT_TRUE(run.forEachRecord(setGtu));
        EXPECT_EQ(records(3).at(0).GTU, 7);
        EXPECT_TRUE(recordedMessages().entries.isEmpty());
    }
    // Each case puts something that is no readable data file under 0/2.yrd, paired with the text
    // its log line must contain.
    const struct {
        const char *name;
        std::function<bool()> make;
        const char *said;
    } cases[] = {
        {"a FIFO", [&] { return ::mkfifo(QFile::encodeName(second).constData(), 0600) == 0; }, "не е обикновен файл"},
        {"a sparse file of 8 GB",
         [&] {
             QFile f(second);
             // Resizing to 8 << 30 bytes makes the file that large without writing data into it.
             return f.open(QIODevice::WriteOnly) && f.resize(qint64(8) << 30);
         },
         "по-голям от 256 MB"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(second);
        ASSERT_TRUE(c.make());
        // With either skip setting, the run completes and compartments 1 and 3 get GTU 7. The file
        // is named only in the log, by its native-separator path.
        for (const bool skip : {true, false}) {
            writeOtdel(1, {10});
            writeOtdel(3, {30});
            recordedMessages().clear();
            memoryMessageLog().clear();
            BatchRun::Options o = options();
            o.skipFilesInUse = skip;
            o.lastOtdel = 3;
            {
                BatchRun run(dir.path(), o);
                EXPECT_TRUE(run.forEachRecord(setGtu)) << run.stopMessage().toStdString();
            }
            EXPECT_EQ(records(1).at(0).GTU, 7);
            EXPECT_EQ(records(3).at(0).GTU, 7);
            // Named in the list at the end, not in a box of its own.
            EXPECT_TRUE(recordedMessages().entries.isEmpty());
            const QStringList listed = memoryMessageLog().lines();
            ASSERT_EQ(listed.size(), 3) << listed.join(u'\n').toStdString();
            EXPECT_TRUE(listed[1].contains(QDir::toNativeSeparators(second)));
            EXPECT_TRUE(listed[1].contains(QString::fromUtf8(c.said))) << listed[1].toStdString();
        }
    }
}

// With the program's progress window, which lets events through only now and then, a
// click on another operation during a run still gets through, and is refused.
TEST_F(BatchRunTest, AClickDuringARunWithTheProgressWindowIsRefused)
{
    writeOtdel(1, {10, 20, 30});
    QWidget owner;
    // TfrmProgress passes events through only at intervals; with it as the progress sink, the
    // queued call below runs at one of those passes.
    TfrmProgress window(&owner);
    setProgressSink(&window);
    bool clicked = false;
    bool refused = false;
    int visited = 0;
    {
        BatchRun run(dir.path(), options());
        ASSERT_TRUE(run.forEachRecord([&](int, int, TPodotdelRec &) {
            if (visited++ == 0) {
                // The call stands for a click on another operation, and confirm must refuse it
                // while the run is busy. Sleeping kEventIntervalMs + 5 makes the next pass of
                // events due by the next record, where the queued call runs.
                QMetaObject::invokeMethod(
                    &owner,
                    [&] {
                        clicked = true;
                        refused = !BatchRun::confirm(QStringLiteral("Друга"), QStringLiteral("?"));
                    },
                    Qt::QueuedConnection);
                // The next pass of events is due by the next record.
                QTest::qSleep(kEventIntervalMs + 5);
            }
            // Returning false leaves every file unwritten, while visited still reaches all 3
            // records.
            return false;
        }));
        EXPECT_TRUE(clicked);
        EXPECT_EQ(visited, 3);
    }
    setProgressSink(nullptr);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(recordedMessages().texts().contains(QStringLiteral("Изчакайте да завърши операцията, която се изпълнява.")));
    EXPECT_FALSE(window.isVisible());
    // After the run, the progress window is hidden and the guard is free.
    EXPECT_FALSE(BatchRun::isBusy());
}

TEST_F(BatchRunTest, TheGuardIsReleasedWhenTheRunEnds)
{
    {
        BatchRun run(dir.path(), options());
        ASSERT_TRUE(run.start());
        EXPECT_TRUE(BatchRun::isBusy());
    }
    EXPECT_FALSE(BatchRun::isBusy());
    // Once the run object is gone, a new guard can be taken.
    EXPECT_TRUE(BatchGuard(QStringLiteral("x")).acquired());
}

TEST_F(BatchRunTest, SummaryReport)
{
    writeOtdel(1, {7, 25});
    BatchRun run(dir.path(), options());
    // Both records are reported as changed although the callback returns false, so the summary
    // counts addChange calls, not rewritten files.
    ASSERT_TRUE(run.forEachRecord([&run](int otd, int, TPodotdelRec &r) {
        run.addChange(otd, r, QStringLiteral("нова стойност: 7"));
        return false;
    }));
    run.reportSummary(QStringLiteral("Промяна на данни ГТУ"), {QStringLiteral("* стара стойност: -")},
                      QStringLiteral("Промяна"), QStringLiteral("Не са открити данни"));
    const QStringList log = memoryMessageLog().lines();
    // Six lines: the heading with the project caption, the extra line passed in, the totals, a
    // rule of 54 dashes, then the change lines.
    ASSERT_EQ(log.size(), 6);
    EXPECT_EQ(log[0], QStringLiteral("Промяна на данни ГТУ - ДГС Тест 2024"));
    EXPECT_EQ(log[1], QStringLiteral("* стара стойност: -"));
    // The total area 7 + 25 = 32 is checked in two pieces, 3 at the end of the start and 2 before
    // xa, which leaves the characters between them open.
    EXPECT_TRUE(log[2].startsWith(QStringLiteral("* общо променени 2 подотдела с площ 3")));
    EXPECT_TRUE(log[2].contains(QStringLiteral("2 xa за ")));
    EXPECT_TRUE(log[2].endsWith(QStringLiteral(" секунди")));
    EXPECT_EQ(log[3], QString(54, QLatin1Char('-')));
    EXPECT_EQ(log[4], QStringLiteral("1:а - нова стойност: 7"));
    // The log window is shown once.
    EXPECT_EQ(memoryMessageLog().shownCount, 1);
}

TEST_F(BatchRunTest, NothingChangedGivesTheInformationBox)
{
    writeOtdel(1, {7});
    BatchRun run(dir.path(), options());
    ASSERT_TRUE(run.forEachRecord([](int, int, TPodotdelRec &) { return false; }));
    run.reportSummary(QStringLiteral("Промяна"), {}, QStringLiteral("Промяна на данни"),
                      QStringLiteral("Не са открити данни"));
    // With no change, the log stays empty and unshown, and the no-data text comes as a message box
    // instead.
    EXPECT_TRUE(memoryMessageLog().lines().isEmpty());
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_EQ(recordedMessages().entries[0].text, QStringLiteral("Не са открити данни"));
    EXPECT_EQ(memoryMessageLog().shownCount, 0);
}

TEST_F(BatchRunTest, AMissingFolderIsReportedAndNothingRuns)
{
    // For a folder that does not exist, the run stops before any callback, shows one box captioned
    // Липсват данни, and holds no guard afterwards.
    BatchRun run(dir.file(QStringLiteral("gone")), options());
    bool visited = false;
    EXPECT_FALSE(run.forEachRecord([&](int, int, TPodotdelRec &) { return visited = true; }));
    EXPECT_FALSE(visited);
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_EQ(recordedMessages().entries[0].caption, QStringLiteral("Липсват данни"));
    EXPECT_FALSE(BatchRun::isBusy());
}

TEST_F(BatchRunTest, ConfirmationCaptionAndAnswer)
{
    // entries[0] is the box from the first call, answered No. Its text is what warningText
    // returns: the given sentence after ВНИМАНИЕ! and before the fixed question.
    recordedMessages().answer = UserMessages::Answer::No;
    EXPECT_FALSE(BatchRun::confirm(QStringLiteral("Изтриване на площи"), BatchRun::warningText(QStringLiteral("Ще бъдат изтрити."))));
    recordedMessages().answer = UserMessages::Answer::Yes;
    EXPECT_TRUE(BatchRun::confirm(QStringLiteral("Изтриване на площи"), QStringLiteral("?")));
    const auto &e = recordedMessages().entries[0];
    // The caption ends with - ДГС Тест 2024, the same text the summary heading carries.
    EXPECT_EQ(e.caption, QStringLiteral("Изтриване на площи - ДГС Тест 2024"));
    EXPECT_EQ(e.text, QStringLiteral("ВНИМАНИЕ! Ще бъдат изтрити.\n\nСигурни ли сте, че желаете да продължите?"));
    EXPECT_EQ(e.icon, UserMessages::Icon::Warning);
    EXPECT_EQ(e.buttons, UserMessages::Buttons::YesNo);
}

} // namespace
