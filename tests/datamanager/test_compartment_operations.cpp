#include "CompartmentPageFixture.h"

#include "core/app/AppState.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/project/ProjectLeftovers.h"
#include "datamanager/CompartmentOperations.h"
#include "datamanager/ReplacedOtdelFiles.h"
#include "datamanager/forms/TfrmDataManager.h"
#include "platform/CodePage.h"
#include "platform/DbfTable.h"
#include "platform/FileErrors.h"
#include "platform/FileReplace.h"
#include "platform/IniFile.h"
#include "support/AfterRename.h"
#include "support/ChildPart.h"
#include "support/CoarseFileTimes.h"
#include "support/TablesOnAShare.h"
#include "support/FileTree.h"
#include "support/FileSizeLimit.h"
#include "support/KillAt.h"
#include "support/LinkFailure.h"
#include "support/SyncFailure.h"
#include "support/QStringPrinter.h"
#include "support/TestFiles.h"
#include "support/TestProject.h"
#include "support/Unprivileged.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStatusBar>
#include <QTabWidget>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>

#include <gtest/gtest.h>

namespace {

// The kill tests' own checks beside the shared project.
class CompartmentOperationsTest : public CompartmentProjectTest {
protected:
    void killRandomTransfers();

    // Every file a kill left, but the journal and the operation's own "~" files, is as
    // it was before the operation or as the operation leaves it.
    // The names whose files differ between two snapshots, for a failure's message.
    static std::string differences(const QMap<QString, QByteArray> &a, const QMap<QString, QByteArray> &b)
    {
        QStringList names;
        for (const QString &name : QSet<QString>(a.keyBegin(), a.keyEnd()) | QSet<QString>(b.keyBegin(), b.keyEnd())) {
            if (a.value(name, "<none>") != b.value(name, "<none>"))
                names.append(name + (a.contains(name) ? (b.contains(name) ? QString() : QStringLiteral(" (only now)"))
                                                      : QStringLiteral(" (missing)")));
        }
        names.sort();
        return names.join(u' ').toStdString();
    }

    static void expectEachFileOldOrNew(const QMap<QString, QByteArray> &killed, const QMap<QString, QByteArray> &initial,
                                       const QMap<QString, QByteArray> &moved)
    {
        for (auto it = killed.constBegin(); it != killed.constEnd(); ++it) {
            if (QFileInfo(it.key()).fileName().startsWith(u'~') || it.key() == kOtdelTransferJournal)
                continue;
            EXPECT_TRUE(it.value() == initial.value(it.key()) || it.value() == moved.value(it.key()))
                << it.key().toStdString() << " is neither old nor new";
        }
    }
};

TEST_F(CompartmentOperationsTest, CopyRewritesTheNumberInEveryKindAndCopiesTheRows)
{
    writeOtdel(5, 2);
    addImoti(5, QStringLiteral("а"), QStringLiteral("100.1"));
    addImoti(7, QStringLiteral("б"), QStringLiteral("old"));
    QString status;
    ASSERT_TRUE(CopyOrMoveOtdel(dir.path(), {5, 47, false, false}, &status));
    EXPECT_EQ(status, QStringLiteral("Данните са записани!"));
    for (const OtdelFileKind &kind : kOtdelFileKinds) {
        EXPECT_EQ(file(47, kind), kindFile(kind, 47, 2)) << kind.extension;
        EXPECT_EQ(file(5, kind), kindFile(kind, 5, 2)) << kind.extension;
    }
    EXPECT_EQ(imoti(), (QList<SideRow>{{5, QStringLiteral("а"), QStringLiteral("100.1")},
                                       {7, QStringLiteral("б"), QStringLiteral("old")},
                                       {47, QStringLiteral("а"), QStringLiteral("100.1")}}));
}

TEST_F(CompartmentOperationsTest, CopyOverAnExistingCompartmentNeedsTheOverwriteBox)
{
    writeOtdel(5, 1, false);
    writeOtdel(7, 3);
    addImoti(5, QStringLiteral("а"), QStringLiteral("5a"));
    addImoti(7, QStringLiteral("в"), QStringLiteral("7v"));
    EXPECT_FALSE(CopyOrMoveOtdel(dir.path(), {5, 7, false, false}));
    EXPECT_EQ(recordedMessages().texts(), QStringList{QStringLiteral("Отдел 7 съществува!")});
    EXPECT_EQ(file(7, kOtdelYrd), kindFile(kOtdelYrd, 7, 3));

    ASSERT_TRUE(CopyOrMoveOtdel(dir.path(), {5, 7, false, true}));
    EXPECT_EQ(file(7, kOtdelYrd), kindFile(kOtdelYrd, 7, 1));
    // 5 has no companions: 7 keeps its own.
    EXPECT_EQ(file(7, kOtdelYrs), kindFile(kOtdelYrs, 7, 3));
    // The destination's rows are replaced by copies of the source's.
    EXPECT_EQ(imoti(), (QList<SideRow>{{5, QStringLiteral("а"), QStringLiteral("5a")},
                                       {7, QStringLiteral("а"), QStringLiteral("5a")}}));
}

TEST_F(CompartmentOperationsTest, MoveDeletesTheSourceAndRenamesItsRows)
{
    writeOtdel(5, 2);
    addImoti(5, QStringLiteral("а"), QStringLiteral("5a"));
    addImoti(9, QStringLiteral("б"), QStringLiteral("9b"));
    ASSERT_TRUE(CopyOrMoveOtdel(dir.path(), {5, 9, true, true}));
    for (const OtdelFileKind &kind : kOtdelFileKinds) {
        EXPECT_EQ(file(9, kind), kindFile(kind, 9, 2)) << kind.extension;
        EXPECT_EQ(file(5, kind), QByteArray("<none>")) << kind.extension;
    }
    EXPECT_EQ(imoti(), (QList<SideRow>{{9, QStringLiteral("а"), QStringLiteral("5a")},
                                       {9, QStringLiteral("б"), QStringLiteral("9b")}}));
    EXPECT_EQ(GetLastOtdel(dir.path()), 9);
}

// The properties table is held open by the program, and on a share (where nothing reports
// another program's write) whose times are coarser than the two seconds the tables allow for
// (six seconds here) its stamp vouches wrongly: another program changes 7 б's property
// number in place within that unit of file times. The copy of compartment 5 carries the
// rows as the file holds them at the copy: 7 б keeps the other program's number.
TEST_F(CompartmentOperationsTest, ACopyCarriesTheSideRowsAsTheFileHoldsThemWhateverTheStampSays)
{
    TablesOnAShare share;
    writeOtdel(5, 2);
    addImoti(5, QStringLiteral("а"), QStringLiteral("100.1"));
    addImoti(7, QStringLiteral("б"), QStringLiteral("old7"));
    const QString path = dir.file(QStringLiteral("imoti.dbf"));
    const qint64 at = TestDir::read(path).indexOf("old7");
    constexpr int kUnit = 6;
    CoarseFileTimes coarse(kUnit);
    DbfTable held;
    bool withinTheUnit = false;
    for (int attempt = 0; attempt < 4 && !withinTheUnit; ++attempt) {
        held.close();
        waitForFreshTimeUnit(kUnit);
        ASSERT_TRUE(writeInPlace(path, at, "old7"));
        ASSERT_TRUE(held.open(path, DbfTable::Mode::ReadOnly));
        ASSERT_EQ(held.rowCount(), 2);
        // Two seconds later the stamp vouches for what was read, as it would for times of
        // two-second units.
        QThread::msleep(2100);
        ASSERT_EQ(held.rowCount(), 2);
        const QList<qint64> atRead = coarseStamp(path, kUnit);
        ASSERT_TRUE(writeInPlace(path, at, "new7"));
        withinTheUnit = coarseStamp(path, kUnit) == atRead;
    }
    if (!withinTheUnit)
        GTEST_SKIP() << "this machine never wrote within the unit of file times of the read";

    ASSERT_TRUE(CopyOrMoveOtdel(dir.path(), {5, 47, false, false}));
    EXPECT_EQ(imoti(), (QList<SideRow>{{5, QStringLiteral("а"), QStringLiteral("100.1")},
                                       {7, QStringLiteral("б"), QStringLiteral("new7")},
                                       {47, QStringLiteral("а"), QStringLiteral("100.1")}}));
}

TEST_F(CompartmentOperationsTest, ACompartmentIsNeverCopiedOntoItself)
{
    writeOtdel(5, 2);
    const QByteArray before = file(5, kOtdelYrd);
    for (const bool move : {false, true}) {
        recordedMessages().clear();
        EXPECT_FALSE(CopyOrMoveOtdel(dir.path(), {5, 5, move, true}));
        EXPECT_EQ(recordedMessages().entries.size(), 1);
        EXPECT_EQ(file(5, kOtdelYrd), before);
    }
    recordedMessages().clear();
    EXPECT_EQ(MoveOtdelRange(dir.path(), {5, 6, 0, true}), -1);
    EXPECT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_EQ(file(5, kOtdelYrd), before);
}

TEST_F(CompartmentOperationsTest, AFailedCopyKeepsTheSourceOfAMove)
{
    writeOtdel(5, 2);
    // The destination's folder cannot be made: a file is in its way.
    dir.write(QStringLiteral("1"), "in the way");
    EXPECT_FALSE(CopyOrMoveOtdel(dir.path(), {5, 45, true, true}));
    EXPECT_EQ(file(5, kOtdelYrd), kindFile(kOtdelYrd, 5, 2));
    EXPECT_EQ(file(5, kOtdelYrdz), kindFile(kOtdelYrdz, 5, 2));
}

TEST_F(CompartmentOperationsTest, RangeMoveUpAndDown)
{
    for (int otd : {10, 11, 12})
        writeOtdel(otd, otd - 9);
    addImoti(11, QStringLiteral("а"), QStringLiteral("11a"));
    addImoti(30, QStringLiteral("а"), QStringLiteral("30a"));
    EXPECT_EQ(MoveOtdelRange(dir.path(), {10, 12, 2, false}), 3);
    for (int otd : {12, 13, 14})
        for (const OtdelFileKind &kind : kOtdelFileKinds)
            EXPECT_EQ(file(otd, kind), kindFile(kind, otd, otd - 11)) << otd << kind.extension;
    for (int otd : {10, 11})
        EXPECT_EQ(file(otd, kOtdelYrd), QByteArray("<none>"));
    EXPECT_EQ(imoti(), (QList<SideRow>{{13, QStringLiteral("а"), QStringLiteral("11a")},
                                       {30, QStringLiteral("а"), QStringLiteral("30a")}}));

    EXPECT_EQ(MoveOtdelRange(dir.path(), {12, 14, -11, false}), 3);
    for (int otd : {1, 2, 3})
        EXPECT_EQ(file(otd, kOtdelYrg), kindFile(kOtdelYrg, otd, otd)) << otd;
    EXPECT_EQ(imoti().at(0).otd, 2);
    const QStringList log = memoryMessageLog().lines();
    EXPECT_EQ(log.first(), QStringLiteral("Преместване на отдели от 12 до 14 със отместване -11"));
    EXPECT_TRUE(log.contains(QStringLiteral("Общо преместени отдели: 3 броя")));
}

// A range move, or a move or a copy over an existing compartment (whose replaced files
// are kept aside until it is done), killed at any moment (between its steps, right
// before any file is put in place, or in the middle of a write) leaves every file old
// or new, and the next start of the data manager completes it: the files and the
// side-table rows end as an uninterrupted run leaves them (a copy's source keeps its
// rows), with nothing kept aside left over. A completion of the move or copy that
// itself fails on a full disk leaves the project as before or after, or its journal
// for the next start, which then leaves it as before or after.
TEST_F(CompartmentOperationsTest, ATransferKilledAtAnyMomentIsCompletedAtTheNextStart)
{
    // 10..12 up by one: each compartment moves onto the one moved before it.
    writeOtdel(10, 2, false);
    writeOtdel(11, 1, false);
    writeOtdel(12, 1, false);
    dir.write(QStringLiteral("0/12.yrs"), kindFile(kOtdelYrs, 12, 2));
    for (int otd : {10, 11, 12, 30})
        addImoti(otd, QStringLiteral("а"), QString::number(otd));
    const QMap<QString, QByteArray> initial = filesUnder(dir.path());
    const struct {
        const char *name;
        std::function<void(const QString &)> run;
        const char *movedFile; // a file only the finished move has
        QByteArray movedBytes;
        bool single; // one compartment: it is undone whole where it cannot be done
    } operations[] = {
        {"range", [](const QString &project) { MoveOtdelRange(project, {10, 12, 1, false}); }, "0/13.yrs",
         kindFile(kOtdelYrs, 13, 2), false},
        {"over 11", [](const QString &project) { CopyOrMoveOtdel(project, {12, 11, true, true}); }, "0/11.yrs",
         kindFile(kOtdelYrs, 11, 2), true},
        {"copied over 11", [](const QString &project) { CopyOrMoveOtdel(project, {12, 11, false, true}); }, "0/11.yrs",
         kindFile(kOtdelYrs, 11, 2), true},
    };
    for (const auto &operation : operations) {
        SCOPED_TRACE(operation.name);
        // Killed right after the n-th sync of a file or a folder, if it comes.
        const auto move = [&operation](const QString &project, int killAtSync = 0) {
            return [&operation, project, killAtSync] {
                int syncs = 0;
                AfterSync killer([&](const std::string &) {
                    if (++syncs == killAtSync)
                        ::raise(SIGKILL);
                });
                operation.run(project);
            };
        };
        // The pauses while the move is unfinished (its journal in the folder), and the one
        // after; those of the closing clean-up change nothing.
        ScratchDir uninterrupted;
        copyTree(dir.path(), uninterrupted.path());
        struct : PauseCounter {
            void processEvents() override
            {
                PauseCounter::processEvents();
                if (QFileInfo::exists(QDir(folder).filePath(kOtdelTransferJournal)))
                    unfinishedUntil = pauses + 1;
            }
            QString folder;
            int unfinishedUntil = 0;
        } counter;
        counter.folder = uninterrupted.path();
        int syncs = 0;
        setProgressSink(&counter);
        {
            AfterSync count([&](const std::string &) { ++syncs; });
            operation.run(uninterrupted.path());
        }
        setProgressSink(nullptr);
        const int pauses = counter.unfinishedUntil;
        const QMap<QString, QByteArray> moved = filesUnder(uninterrupted.path());
        ASSERT_EQ(moved.value(QString::fromLatin1(operation.movedFile)), operation.movedBytes);

        struct Kill {
            int pause;
            rlim_t sizeLimit;
            int sync;
        };
        QList<Kill> kills;
        for (int pause = 1; pause <= pauses; ++pause)
            kills.append({pause, RLIM_INFINITY, 0});
        // In the middle of a copy of each kind, of the journal and of a new side table.
        for (rlim_t limit : {100, 600, 800, 1000, 1500})
            kills.append({INT_MAX, limit, 0});
        // Each file or folder synced, before the rename that puts a file in place.
        for (int sync = 1; sync <= syncs; ++sync)
            kills.append({INT_MAX, RLIM_INFINITY, sync});
        for (const Kill &kill : kills) {
            SCOPED_TRACE(testing::Message() << "pause " << kill.pause << ", size " << kill.sizeLimit << ", sync "
                                            << kill.sync);
            ScratchDir run;
            copyTree(dir.path(), run.path());
            if (!runKilled(move(run.path(), kill.sync), kill.pause, kill.sizeLimit))
                continue;
            const QMap<QString, QByteArray> killed = filesUnder(run.path());
            expectEachFileOldOrNew(killed, initial, moved);
            // The next start: the project opens, then the data manager. A move killed
            // before its journal was written has not begun; one whose journal is gone has
            // ended.
            const bool unfinished = killed.contains(kOtdelTransferJournal);
            const auto beforeOrAfter = [&](const QMap<QString, QByteArray> &files) {
                return files == moved || files == initial;
            };
            // The data file (700 bytes) or the .yrs (1,000 bytes) does not fit.
            for (rlim_t full : {600, 900}) {
                if (!operation.single || !unfinished)
                    break;
                SCOPED_TRACE(testing::Message() << "completed on a disk full at " << full);
                // The same kill again, not a copy of the killed folder: a copy would turn
                // the kept files' second names into files of their own.
                ScratchDir failing;
                copyTree(dir.path(), failing.path());
                ASSERT_TRUE(runKilled(move(failing.path(), kill.sync), kill.pause, kill.sizeLimit));
                removeProjectLeftovers(failing.path());
                {
                    FileSizeLimit limit(full);
                    CompleteOtdelTransfer(failing.path());
                }
                removeProjectLeftovers(failing.path());
                const QMap<QString, QByteArray> left = filesUnder(failing.path());
                EXPECT_TRUE(left.contains(kOtdelTransferJournal) || beforeOrAfter(left))
                    << QStringList(left.keys()).join(u' ').toStdString();
                CompleteOtdelTransfer(failing.path());
                EXPECT_TRUE(beforeOrAfter(filesUnder(failing.path())));
            }
            CompleteOtdelTransfer(run.path());
            removeProjectLeftovers(run.path());
            const QMap<QString, QByteArray> after = filesUnder(run.path());
            EXPECT_TRUE(after == moved || (!unfinished && after == initial))
                << QStringList(after.keys()).join(u' ').toStdString();
        }
    }
}

TEST_F(CompartmentOperationsTest, TransfersDrawnAtRandomKilledAtAnyMomentEndBeforeOrAfter)
{
    killRandomTransfers();
}

// Beside the named cases, transfers drawn at random from a seed, which a failure prints
// (CI runs the fixed seeds and every seed that ever failed; QTA_TEST_SEEDS,
// comma-separated, adds others): seven compartments among 1..14, each with its own count
// of records, some companions and side-table rows, and some stale kept copies beside
// their files (another name of the file itself, or an old copy); a range move (its offset
// up or down, with or without overwrite), or a move or a copy of one compartment. Each
// is killed at a pause, right after a sync, a rename or an unlink, or at a write past a
// size, and every file is then old or new. At the next start a name the kill left empty
// may hold a folder, a file the user may not read or a FIFO, or the disk may have little
// room: that completion says no more than the disk holds (done only when all is done, not
// made only when everything is as it was) and never leaves its journal gone with the
// project neither before nor after; with the obstacle gone, the start after leaves the
// project before or after. The same range without a kill and without overwrite fails on
// such an obstacle: it ends at once, no journal left, every compartment's data file once
// in the project and its rows under its number; or, when even the rows of the
// compartments it ends with cannot be written, it keeps the whole range, which a start
// with room then finishes.
void CompartmentOperationsTest::killRandomTransfers()
{
    QList<quint32> seeds;
    for (quint32 seed = 1; seed <= 24; ++seed)
        seeds.append(seed);
    // Seeds that once failed.
    seeds << 57 << 83 << 130 << 204 << 239 << 260 << 381 << 1131 << 1320 << 30074 << 62416 << 45647 << 77405 << 95384;
    for (const QString &seed : qEnvironmentVariable("QTA_TEST_SEEDS").split(u',', Qt::SkipEmptyParts))
        seeds.append(seed.toUInt());
    const QString finished = QStringLiteral("Операцията е довършена.");
    const QString undone = QStringLiteral("Операцията не е извършена: отделите са оставени както бяха преди нея.");
    const QString later = QStringLiteral("Операцията ще бъде довършена при следващото отваряне на управлението на данни.");
    for (const quint32 seed : seeds) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        QRandomGenerator random(seed);
        // The draws added later come from their own sequence, so that the ones before
        // stay as they were for every seed.
        QRandomGenerator more(seed ^ 0x5bd1e995u);
        ScratchDir base;
        createSideTables(base.path());
        QList<int> otdels;
        while (otdels.size() < 7) {
            const int otd = random.bounded(1, 15);
            if (!otdels.contains(otd))
                otdels.append(otd);
        }
        struct Stale {
            QString name; // the kept copy's
            QString of;   // the file it stands beside
            bool link;    // another name of that file, or an old copy of its own
        };
        QList<Stale> stale;
        for (qsizetype i = 0; i < otdels.size(); ++i) {
            const int otd = otdels[i];
            for (const OtdelFileKind &kind : kOtdelFileKinds) {
                const bool yrd = &kind == &kOtdelFileKinds[0];
                const QString name = QStringLiteral("%1/%2.%3").arg(otd / 40).arg(otd).arg(QLatin1String(kind.extension));
                const bool has = yrd || random.bounded(kind.recordSize > 10000 ? 6 : 2) == 0;
                if (has)
                    base.write(name, kindFile(kind, otd, yrd ? int(i) + 1 : 1));
                if (more.bounded(6) == 0)
                    stale.append({QStringLiteral("%1/~replaced_%2").arg(otd / 40).arg(QFileInfo(name).fileName()), name,
                                  has && more.bounded(2) == 0});
            }
            for (const auto &table : kSideTables)
                addRowIn(base.path(), table.first, otd, QStringLiteral("а"), QString::number(otd));
        }
        const int from = random.bounded(1, 10);
        const int to = from + random.bounded(2, 8);
        int offset = random.bounded(1, 6) * (random.bounded(2) == 0 ? 1 : -1);
        if (from + offset <= 0)
            offset = -offset;
        const bool overwrite = random.bounded(2) == 0;
        // A range move, or one compartment moved or copied.
        const int what = more.bounded(5);
        OtdelCopyRequest request{otdels[more.bounded(7)], 0, what == 3, more.bounded(2) == 0};
        do
            request.dst = more.bounded(1, 33);
        while (request.dst == request.src);
        const auto operation = [&](const QString &project) {
            if (what < 3)
                MoveOtdelRange(project, {from, to, offset, overwrite});
            else
                CopyOrMoveOtdel(project, request);
        };
        // A folder as the project stands before the operation: the stale copies are made
        // in each, as a copy of the folder would turn another name into a file of its own.
        const auto project = [&](ScratchDir &folder) {
            copyTree(base.path(), folder.path());
            for (const Stale &s : stale) {
                if (s.link)
                    ASSERT_EQ(::link(QFile::encodeName(folder.file(s.of)).constData(),
                                     QFile::encodeName(folder.file(s.name)).constData()),
                              0);
                else
                    folder.write(s.name, "an old copy of " + s.of.toUtf8());
            }
        };
        QStringList staleNames;
        for (const Stale &s : stale)
            staleNames.append(s.name + (s.link ? QStringLiteral(" (link)") : QString()));
        SCOPED_TRACE(testing::Message()
                     << (what < 3 ? QStringLiteral("range %1..%2 by %3%4").arg(from).arg(to).arg(offset).arg(overwrite ? QStringLiteral(" with overwrite") : QString())
                                  : QStringLiteral("%1 %2 -> %3%4").arg(request.move ? QStringLiteral("move") : QStringLiteral("copy")).arg(request.src).arg(request.dst).arg(request.overwrite ? QStringLiteral(" with overwrite") : QString()))
                            .toStdString()
                     << " over " << QStringList(filesUnder(base.path()).keys()).join(u' ').toStdString()
                     << "; stale copies " << staleNames.join(u' ').toStdString());

        ScratchDir uninterrupted;
        project(uninterrupted);
        const QMap<QString, QByteArray> initial = filesUnder(uninterrupted.path());
        // Before the operation, but for stale copies it cleared away.
        const auto asBefore = [&](const QMap<QString, QByteArray> &files) {
            for (auto it = initial.constBegin(); it != initial.constEnd(); ++it) {
                if (files.value(it.key(), it.value()) != it.value()
                    || (!files.contains(it.key()) && !it.key().contains(kKeptCopyPrefix)))
                    return false;
            }
            return std::all_of(files.keyBegin(), files.keyEnd(), [&](const QString &name) { return initial.contains(name); });
        };
        PauseCounter counter;
        int syncs = 0;
        int renames = 0;
        setProgressSink(&counter);
        {
            AfterSync count([&](const std::string &) { ++syncs; });
            AfterRename countRenames([&](const std::string &) { ++renames; });
            operation(uninterrupted.path());
        }
        setProgressSink(nullptr);
        const QMap<QString, QByteArray> moved = filesUnder(uninterrupted.path());

        // Killed at a pause, right after a sync, a rename or an unlink, or at a write past a size.
        const int way = random.bounded(4);
        const int pause = way == 0 ? random.bounded(1, counter.pauses + 1) : INT_MAX;
        const int killAtSync = way == 1 && syncs > 0 ? random.bounded(1, syncs + 1) : 0;
        const rlim_t size = way == 2 ? rlim_t(random.bounded(100, 8000)) : RLIM_INFINITY;
        const int killAtRename = way == 3 && renames > 0 ? random.bounded(1, renames + 1) : 0;
        SCOPED_TRACE(testing::Message() << "killed at pause " << pause << ", sync " << killAtSync << ", size " << size
                                        << ", rename or unlink " << killAtRename);
        ScratchDir run;
        project(run);
        if (runKilled(
                [&] {
                    int synced = 0;
                    AfterSync killer([&](const std::string &) {
                        if (++synced == killAtSync)
                            ::raise(SIGKILL);
                    });
                    int renamed = 0;
                    AfterRename renameKiller([&](const std::string &) {
                        if (++renamed == killAtRename)
                            ::raise(SIGKILL);
                    });
                    operation(run.path());
                },
                pause, size)) {
            const QMap<QString, QByteArray> killed = filesUnder(run.path());
            expectEachFileOldOrNew(killed, initial, moved);
            const bool unfinished = killed.contains(kOtdelTransferJournal);
            // A disk with little room, or a folder, a file the user may not read or a FIFO
            // under a name of the operation's that the kill left empty, at a first start.
            const bool failedFirst = unfinished && random.bounded(4) != 0;
            QStringList empty;
            for (const QMap<QString, QByteArray> *files : {&initial, &moved}) {
                for (const QString &name : files->keys()) {
                    if (!failedFirst || name == kOtdelTransferJournal || QFileInfo(name).path() == QStringLiteral("."))
                        continue;
                    for (const QString &candidate : {name, QFileInfo(name).path() + QLatin1Char('/') + kKeptCopyPrefix
                                                               + QFileInfo(name).fileName().remove(kKeptCopyPrefix)}) {
                        struct stat st {};
                        if (!empty.contains(candidate) && ::lstat(QFile::encodeName(run.file(candidate)).constData(), &st) != 0)
                            empty.append(candidate);
                    }
                }
            }
            const int obstacle = empty.isEmpty() ? 0 : more.bounded(4); // 0: a full disk
            const QString at = obstacle == 0 ? QString() : empty[more.bounded(int(empty.size()))];
            const rlim_t room = failedFirst && obstacle == 0 ? rlim_t(random.bounded(600, 5000)) : RLIM_INFINITY;
            const char *obstacles[] = {"a full disk", "a folder", "a file the user may not read", "a FIFO"};
            SCOPED_TRACE(testing::Message() << "the first start meeting "
                                            << (failedFirst ? obstacles[obstacle] + (" " + at.toStdString()) : "nothing"));
            if (failedFirst) {
                const QString path = run.file(at);
                const QByteArray pathName = QFile::encodeName(path);
                if (obstacle == 1) {
                    ASSERT_TRUE(QDir().mkpath(path));
                } else if (obstacle == 2) {
                    run.write(at, "not the program's");
                } else if (obstacle == 3) {
                    ASSERT_EQ(::mkfifo(pathName.constData(), 0600), 0);
                }
                // What stands there is what was put there, and goes.
                const auto removeObstacle = [&] {
                    struct stat st {};
                    if (::lstat(pathName.constData(), &st) != 0)
                        return;
                    if ((obstacle == 1 && S_ISDIR(st.st_mode)) || (obstacle == 3 && S_ISFIFO(st.st_mode))
                        || (obstacle == 2 && S_ISREG(st.st_mode) && (st.st_mode & 07777) == 0)) {
                        EXPECT_TRUE(obstacle == 1 ? QDir().rmdir(path) : QFile::remove(path)) << at.toStdString();
                    }
                };
                removeProjectLeftovers(run.path());
                const auto completion = [&] {
                    if (obstacle == 2) {
                        ASSERT_EQ(::chmod(pathName.constData(), 0), 0);
                    }
                    memoryMessageLog().clear();
                    {
                        std::optional<FileSizeLimit> full;
                        if (obstacle == 0)
                            full.emplace(room);
                        CompleteOtdelTransfer(run.path());
                    }
                    removeObstacle();
                    const QMap<QString, QByteArray> left = filesUnder(run.path());
                    const QStringList log = memoryMessageLog().lines();
                    const bool journal = left.contains(kOtdelTransferJournal);
                    const std::string said = log.join(u'\n').toStdString() + "\nnot as after the operation: "
                                             + differences(left, moved) + "\nnot as before: " + differences(left, initial);
                    if (log.contains(finished)) {
                        EXPECT_TRUE(!journal && left == moved) << said;
                    }
                    if (log.contains(undone)) {
                        EXPECT_TRUE(!journal && asBefore(left)) << said;
                    }
                    if (journal) {
                        EXPECT_TRUE(log.contains(later)) << said;
                    } else {
                        EXPECT_TRUE(left == moved || asBefore(left)) << said;
                    }
                };
                if (obstacle == 2) {
                    runAsUnprivilegedUser({run.path()}, completion);
                } else {
                    const int child = runPartWithinSeconds(60, completion);
                    EXPECT_TRUE(WIFEXITED(child) && WEXITSTATUS(child) == 0) << "wait status " << child;
                    removeObstacle();
                }
            }
            removeProjectLeftovers(run.path());
            memoryMessageLog().clear();
            CompleteOtdelTransfer(run.path());
            removeProjectLeftovers(run.path());
            const QMap<QString, QByteArray> after = filesUnder(run.path());
            EXPECT_TRUE(after == moved || ((!unfinished || failedFirst) && asBefore(after)))
                << memoryMessageLog().lines().join(u'\n').toStdString() << "\nnot as after the operation: "
                << differences(after, moved) << "\nnot as before: " << differences(after, initial);
        }
        if (what >= 3)
            continue;

        // The same range, not killed and without overwrite, failing on a folder or a FIFO
        // where a file it writes goes or on a disk with little room.
        ScratchDir whole;
        project(whole);
        MoveOtdelRange(whole.path(), {from, to, offset, false});
        ScratchDir failing;
        project(failing);
        QString at;
        for (auto it = moved.constBegin(); it != moved.constEnd(); ++it) {
            if (!initial.contains(it.key()) && QFileInfo(it.key()).path() != QStringLiteral(".") && random.bounded(2) == 0)
                at = it.key();
        }
        const bool fifo = !at.isEmpty() && more.bounded(2) == 0;
        const QString obstacle = failing.file(at);
        {
            std::optional<FileSizeLimit> full;
            if (at.isEmpty())
                full.emplace(rlim_t(random.bounded(600, 5000)));
            else if (fifo)
                ASSERT_EQ(::mkfifo(QFile::encodeName(obstacle).constData(), 0600), 0);
            else
                ASSERT_TRUE(QDir().mkpath(obstacle));
            SCOPED_TRACE(testing::Message() << "a run failing at "
                                            << (at.isEmpty() ? "a full disk" : (fifo ? "a FIFO " : "a folder ") + at.toStdString()));
            memoryMessageLog().clear();
            MoveOtdelRange(failing.path(), {from, to, offset, false});
        }
        if (fifo)
            QFile::remove(obstacle);
        else if (!at.isEmpty())
            QDir().rmdir(obstacle);
        if (QFileInfo::exists(failing.file(kOtdelTransferJournal))) {
            // The rows of the compartments it ended with could not follow them: the whole
            // range is finished at the next start.
            EXPECT_TRUE(memoryMessageLog().lines().contains(later)) << memoryMessageLog().lines().join(u'\n').toStdString();
            CompleteOtdelTransfer(failing.path());
            EXPECT_EQ(filesUnder(failing.path()), filesUnder(whole.path()));
            continue;
        }
        // Each compartment's data file, told by its count of records, is where its rows are.
        QHash<int, int> found; // the compartment's first number -> its number now
        for (int otd = 1; otd <= 32; ++otd) {
            const QFileInfo data(OtdelKindPath(failing.path(), otd, kOtdelYrd));
            if (!data.isFile())
                continue;
            const int index = int(data.size() / kOtdelYrd.recordSize) - 1;
            ASSERT_TRUE(index >= 0 && index < otdels.size()) << otd;
            EXPECT_FALSE(found.contains(otdels[index])) << otdels[index] << " twice";
            found.insert(otdels[index], otd);
        }
        EXPECT_EQ(found.size(), otdels.size());
        for (const auto &table : kSideTables) {
            for (const SideRow &row : rowsIn(failing.path(), table.first))
                EXPECT_EQ(row.otd, found.value(row.value.toInt())) << table.first.toStdString() << " " << row.value.toStdString();
        }
    }
}


TEST_F(CompartmentOperationsTest, RangeMoveLeavesCompartmentsWhoseTargetExists)
{
    writeOtdel(10, 1);
    writeOtdel(11, 1);
    writeOtdel(16, 2);
    addImoti(11, QStringLiteral("а"), QStringLiteral("11a"));
    EXPECT_EQ(MoveOtdelRange(dir.path(), {10, 11, 5, false}), 1);
    EXPECT_TRUE(memoryMessageLog().lines().contains(QStringLiteral("Отдел 11 не е преместен, защото е открит отдел 16")));
    EXPECT_EQ(file(11, kOtdelYrd), kindFile(kOtdelYrd, 11, 1));
    EXPECT_EQ(file(15, kOtdelYrd), kindFile(kOtdelYrd, 15, 1));
    EXPECT_EQ(file(16, kOtdelYrd), kindFile(kOtdelYrd, 16, 2));
    // The rows of a compartment that stayed stay with it.
    EXPECT_EQ(imoti().at(0).otd, 11);
}

TEST_F(CompartmentOperationsTest, RangeLimits)
{
    writeOtdel(10, 1);
    const struct {
        OtdelRangeMove move;
        const char *message;
    } cases[] = {
        {{0, 10, 5, false}, "Некоректен диапазон \"от-до\" за група отдели!"},
        {{10, 9995, 5, false}, "Отместването надвишава максималния номер на отдел 9999!"},
        {{10, 12, -10, false}, "Отместването надвишава минималния номер на отдел 1!"},
    };
    for (const auto &c : cases) {
        recordedMessages().clear();
        EXPECT_EQ(MoveOtdelRange(dir.path(), c.move), -1);
        EXPECT_EQ(recordedMessages().texts(), QStringList{QString::fromUtf8(c.message)});
    }
    EXPECT_EQ(MoveOtdelRange(dir.path(), {10, 9994, 5, false}), 1);
    EXPECT_EQ(file(15, kOtdelYrd), kindFile(kOtdelYrd, 15, 1));
    EXPECT_EQ(MoveOtdelRange(dir.path(), {15, 15, -14, false}), 1);
    EXPECT_EQ(file(1, kOtdelYrd), kindFile(kOtdelYrd, 1, 1));
    EXPECT_EQ(MoveOtdelRange(dir.path(), {5, 1, 3, false}), 0);
}

TEST_F(CompartmentOperationsTest, ClearingRemovesEmptyFilesAndFolders)
{
    writeOtdel(1, 1);
    dir.write(QStringLiteral("0/2.yrd"), QByteArray());
    dir.write(QStringLiteral("0/3.yrd"), QByteArray(100, 'x')); // no whole record
    QDir().mkpath(dir.file(QStringLiteral("7")));
    dir.write(QStringLiteral("8/320.yrs"), "companion");
    ClearEmptyOtdel(dir.path(), true, 3);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("0/2.yrd"))));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("0/3.yrd"))));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("7"))));
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("8/320.yrs"))));
    const QStringList log = memoryMessageLog().lines();
    EXPECT_EQ(log.at(0), QStringLiteral("Почистване на празни отдели"));
    EXPECT_EQ(log.at(1), QStringLiteral("ДГС Тест 2024г."));
    EXPECT_TRUE(log.last().startsWith(QStringLiteral("Общо изтрити 2 файла за ")));

    memoryMessageLog().clear();
    ClearEmptyOtdel(dir.path(), true, 3);
    EXPECT_EQ(memoryMessageLog().lines().last(), QStringLiteral("Данните са коректни!"));
}

TEST_F(CompartmentOperationsTest, CopyIntoAnotherProject)
{
    TestDir other;
    writeOtdel(3, 2);
    writeOtdel(50, 1);
    other.write(QStringLiteral("1/50.yrd"), "old");
    CopyOtdelsToProject(dir.path(), other.path(), 1, 60);
    EXPECT_EQ(TestDir::read(other.file(QStringLiteral("0/3.yrd"))), file(3, kOtdelYrd));
    EXPECT_EQ(TestDir::read(other.file(QStringLiteral("1/50.yrd"))), file(50, kOtdelYrd));
    EXPECT_FALSE(QFileInfo::exists(other.file(QStringLiteral("0/3.yrs"))));
    EXPECT_EQ(recordedMessages().texts(),
              QStringList{QStringLiteral("Бяха копирани 2 файла в директория %1.").arg(other.path())});

    recordedMessages().clear();
    CopyOtdelsToProject(dir.path(), other.path(), 100, 200);
    EXPECT_EQ(recordedMessages().texts(),
              QStringList{QStringLiteral("Не бяха открити отдели в диапазона от 100 до 200.")});
    recordedMessages().clear();
    CopyOtdelsToProject(dir.path(), dir.path(), 1, 60);
    EXPECT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_EQ(TestDir::read(OtdelFilePath(dir.path(), 3)), kindFile(kOtdelYrd, 3, 2));
}


// A move, and a copy, over an existing compartment whose third file (read-only to the
// user) cannot be written: the two files already written over are put back, so both
// compartments and their side-table rows stay byte for byte as they were, and the box
// names the file and the reason.
TEST_F(CompartmentPageTest, ATransferFailingPartWayPutsBackEveryFileItReplaced)
{
    writeOtdel(5, 2);
    writeOtdel(9, 3);
    addImoti(5, QStringLiteral("а"), QStringLiteral("5a"));
    addImoti(9, QStringLiteral("в"), QStringLiteral("9v"));
    const QString readOnly = OtdelKindPath(dir.path(), 9, kOtdelYrg);
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const QMap<QString, QByteArray> before = projectFiles();
    for (const bool move : {true, false}) {
        SCOPED_TRACE(move ? "move" : "copy");
        runAsUnprivilegedUser({dir.path(), program.path()}, [&] {
            recordedMessages().clear();
            transfer(5, 9, move, true);
            EXPECT_EQ(recordedMessages().texts(), undone(fileWriteFailureText(readOnly, fileErrorReason(EACCES))));
            EXPECT_NE(status(), QStringLiteral("Данните са записани!"));
        });
        EXPECT_EQ(changedSince(before), QStringList());
    }
}

// A FIFO under the name of a data file or a companion file, of the source or of the
// target: typing the compartment and pressing the button return at once, the box names
// the file, and nothing is moved. The part runs under a time limit, so that a wait on
// the FIFO fails the test instead of holding it.
TEST_F(CompartmentPageTest, AFifoInTheCompartmentHoldsNothingAndIsNamed)
{
    writeOtdel(5, 2);
    for (const char *name : {"0/5.yrd", "0/5.yrs", "0/20.yrs"}) {
        SCOPED_TRACE(name);
        const QString fifo = dir.file(QString::fromLatin1(name));
        const QByteArray kept = QFileInfo::exists(fifo) ? TestDir::read(fifo) : QByteArray();
        QFile::remove(fifo);
        QDir().mkpath(QFileInfo(fifo).path());
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QMap<QString, QByteArray> before = projectFiles();
        const int child = runPartWithinSeconds(10, [&] {
            recordedMessages().clear();
            transfer(5, 20, true, false);
            EXPECT_EQ(recordedMessages().texts(), QStringList{cannotOpen(fifo, notRegularFileReason())});
        });
        EXPECT_TRUE(WIFEXITED(child) && WEXITSTATUS(child) == 0) << "wait status " << child;
        EXPECT_EQ(changedSince(before), QStringList());
        QFile::remove(fifo);
        if (!kept.isEmpty())
            dir.write(QString::fromLatin1(name), kept);
    }
}

// A file of the source the user cannot read is named with its reason, never called a
// missing compartment, and a move, of the one compartment or of a range, then leaves
// every file of the compartment where it is.
TEST_F(CompartmentPageTest, AFileTheUserCannotReadIsNamedAndNothingMoves)
{
    writeOtdel(5, 2);
    addImoti(5, QStringLiteral("а"), QStringLiteral("5a"));
    for (const OtdelFileKind *kind : {&kOtdelYrs, &kOtdelYrd}) {
        SCOPED_TRACE(kind->extension);
        const QString refused = OtdelKindPath(dir.path(), 5, *kind);
        ASSERT_TRUE(QFile::setPermissions(refused, QFileDevice::Permissions()));
        const QMap<QString, QByteArray> before = projectFiles();
        runAsUnprivilegedUser({dir.path(), program.path()}, [&] {
            recordedMessages().clear();
            transfer(5, 20, true, false);
            EXPECT_EQ(recordedMessages().texts(), QStringList{cannotOpen(refused, fileErrorReason(EACCES))});
            EXPECT_TRUE(status().isEmpty());

            // "Преместване на ГРУПА отдели" leaves the compartment and says why.
            memoryMessageLog().clear();
            control<QLineEdit>("editOTDfrom")->setText(QStringLiteral("5"));
            control<QLineEdit>("editOTDto")->setText(QStringLiteral("6"));
            control<QLineEdit>("editOffset")->setText(QStringLiteral("15"));
            ASSERT_TRUE(control<QPushButton>("btnAction3")->isEnabled());
            control<QPushButton>("btnAction3")->click();
            EXPECT_TRUE(memoryMessageLog().lines().contains(cannotOpen(refused, fileErrorReason(EACCES))))
                << memoryMessageLog().lines().join(QLatin1Char('\n')).toStdString();
        });
        EXPECT_EQ(changedSince(before), QStringList());
        ASSERT_TRUE(QFile::setPermissions(refused, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
}

// A side table the user cannot read is named with its reason before anything is moved,
// by the move of one compartment and by "Преместване на ГРУПА отдели": the rows never
// stay behind the files they follow.
TEST_F(CompartmentPageTest, ASideTableTheUserCannotReadStopsTheMoveBeforeItBegins)
{
    writeOtdel(5, 1);
    addImoti(5, QStringLiteral("а"), QStringLiteral("5a"));
    const QString table = dir.file(QStringLiteral("imoti.dbf"));
    ASSERT_TRUE(QFile::setPermissions(table, QFileDevice::Permissions()));
    const QMap<QString, QByteArray> before = projectFiles();
    runAsUnprivilegedUser({dir.path(), program.path()}, [&] {
        const auto expectNamed = [&] {
            const QStringList texts = recordedMessages().texts();
            ASSERT_FALSE(texts.isEmpty());
            EXPECT_TRUE(texts.last().contains(table) && texts.last().contains(fileErrorReason(EACCES)))
                << texts.last().toStdString();
        };
        transfer(5, 20, true, false);
        expectNamed();
        control<QLineEdit>("editOTDfrom")->setText(QStringLiteral("5"));
        control<QLineEdit>("editOTDto")->setText(QStringLiteral("6"));
        control<QLineEdit>("editOffset")->setText(QStringLiteral("15"));
        control<QPushButton>("btnAction3")->click();
        expectNamed();
    });
    EXPECT_EQ(changedSince(before), QStringList());
    ASSERT_TRUE(QFile::setPermissions(table, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
}

// A copy killed after its files and before its side-table rows, to a free number and
// over an existing compartment: the next start of the data manager finishes it as a
// copy. The source keeps every row of podotd.dbf, imoti.dbf and notes.dbf, the target's
// rows are copies of them.
TEST_F(CompartmentPageTest, ACopyInterruptedAfterItsFilesIsFinishedAsACopy)
{
    writeOtdel(132, 2);
    writeOtdel(7, 1);
    for (const auto &table : kSideTables) {
        addRow(table.first, 132, QStringLiteral("а"), QStringLiteral("132a"));
        addRow(table.first, 7, QStringLiteral("в"), QStringLiteral("7v"));
        addRow(table.first, 132, QStringLiteral("б"), QStringLiteral("132b"));
    }
    for (const int dst : {1001, 7}) {
        SCOPED_TRACE(dst);
        const QMap<QString, QByteArray> copied = uninterrupted({132, dst, false, true});
        // The first pause of the copy comes after its files.
        ASSERT_TRUE(runKilled([&] { transfer(132, dst, false, true); }, 1));
        ASSERT_TRUE(journalLeft());
        for (const OtdelFileKind &kind : kOtdelFileKinds)
            ASSERT_EQ(file(dst, kind), kindFile(kind, dst, 2)) << kind.extension;

        memoryMessageLog().clear();
        nextStart();
        EXPECT_TRUE(memoryMessageLog().lines().contains(QStringLiteral("Довършване на прекъснато копиране на отдели")));
        EXPECT_EQ(changedSince(copied), QStringList());
        for (const auto &table : kSideTables) {
            const QList<SideRow> found = rows(table.first);
            for (const int otd : {132, dst}) {
                EXPECT_EQ(std::count_if(found.begin(), found.end(), [&](const SideRow &row) {
                              return row.otd == otd && row.value.startsWith(u"132");
                          }),
                          2)
                    << table.first.toStdString() << " " << otd;
            }
        }
    }
}

// A move, and a copy, killed once the journal says the new side tables are ready and
// before any is put in place; then another program changes rows of notes.dbf in place:
// 7 в's, and one of the moved compartment's. The next start of the data manager keeps
// both changes and finishes the operation on the table as it is then: the moved rows
// carry the new number (a copy's target gets copies of the source's rows as they are now).
TEST_F(CompartmentPageTest, AnInterruptedTransferKeepsWhatAnotherProgramWroteToATableBeforeItsCompletion)
{
    writeOtdel(132, 2);
    for (const auto &table : kSideTables) {
        addRow(table.first, 132, QStringLiteral("а"), QStringLiteral("132a"));
        addRow(table.first, 7, QStringLiteral("в"), QStringLiteral("7v"));
        addRow(table.first, 132, QStringLiteral("б"), QStringLiteral("132b"));
    }
    const QString notes = dir.file(QStringLiteral("notes.dbf"));
    const QMap<QString, QByteArray> before = projectFiles();
    for (const bool move : {true, false}) {
        SCOPED_TRACE(move ? "move" : "copy");
        for (const QString &name : projectFiles().keys()) {
            if (!before.contains(name))
                QFile::remove(dir.file(name));
        }
        for (auto it = before.constBegin(); it != before.constEnd(); ++it)
            dir.write(it.key(), it.value());
        ASSERT_TRUE(runKilled(
            [&] {
                AfterSync killer([&](const std::string &) {
                    IniFile journal(dir.file(kOtdelTransferJournal));
                    if (journal.load()
                        && journal.readInteger(QStringLiteral("Прехвърляне на отдели"), QStringLiteral("таблици"), 0) == 1)
                        ::raise(SIGKILL);
                });
                transfer(132, 1001, move, false);
            },
            INT_MAX));
        ASSERT_TRUE(journalLeft());
        ASSERT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("~moved_notes.dbf"))));
        ASSERT_EQ(TestDir::read(notes), before.value(QStringLiteral("notes.dbf")));

        const QByteArray bytes = TestDir::read(notes);
        ASSERT_TRUE(changeFileOutside(notes, bytes.indexOf("7v"), "7w"));
        ASSERT_TRUE(changeFileOutside(notes, bytes.indexOf("132b"), "132x"));
        nextStart();
        EXPECT_FALSE(journalLeft());
        const SideRow a{132, QStringLiteral("а"), QStringLiteral("132a")};
        const SideRow b{132, QStringLiteral("б"), QStringLiteral("132x")};
        const SideRow v{7, QStringLiteral("в"), QStringLiteral("7w")};
        const auto to1001 = [](SideRow row) {
            row.otd = 1001;
            return row;
        };
        const QList<SideRow> expected = move ? QList<SideRow>{to1001(a), v, to1001(b)}
                                             : QList<SideRow>{a, v, b, to1001(a), to1001(b)};
        EXPECT_EQ(rows(QStringLiteral("notes.dbf")), expected);
        // The tables no other program wrote end as an uninterrupted run leaves them.
        const QList<SideRow> imoti = this->imoti();
        EXPECT_EQ(std::count_if(imoti.begin(), imoti.end(), [](const SideRow &row) { return row.otd == 1001; }), 2);
        EXPECT_EQ(std::count_if(imoti.begin(), imoti.end(), [](const SideRow &row) { return row.otd == 132; }),
                  move ? 0 : 2);
        for (const OtdelFileKind &kind : kOtdelFileKinds)
            EXPECT_EQ(file(1001, kind), kindFile(kind, 1001, 2)) << kind.extension;
        for (const QString &name : QDir(dir.path()).entryList({QStringLiteral("~*")}, QDir::Files | QDir::Hidden))
            ADD_FAILURE() << "left over: " << name.toStdString();
    }
}

// A move killed while it copies the source's .yrdz, after the target's other files were
// written, and the source's .yrdz is a FIFO at the next start, so that the completion
// cannot finish: the project is afterwards as before the move, and the message window
// says that the move was not done, or the journal is still there, and it says that the
// move will be finished; once the file is back the next completion leaves the move whole.
// The same after the copies, with the source's data file deleted as an older build
// deleted it, when only the deletions are left: the target holds the only copy of 132's
// data file, so the move is never undone; its journal stays until the .yrdz is back, and
// the next start then finishes the move.
TEST_F(CompartmentPageTest, AMoveWhoseCompletionFailsIsUndoneOrKeepsItsJournal)
{
    writeOtdel(132, 1);
    for (const auto &table : kSideTables)
        addRow(table.first, 132, QStringLiteral("а"), QStringLiteral("132a"));
    const QMap<QString, QByteArray> before = filesUnder(dir.path());
    const QMap<QString, QByteArray> moved = uninterrupted({132, 1001, true, false});
    const QString yrdz = OtdelKindPath(dir.path(), 132, kOtdelYrdz);
    const struct {
        const char *name;
        bool sourceDeleted; // the copies done and the source's data file deleted
    } cases[] = {{"during the copies", false}, {"during the deletions", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &name : projectFiles().keys()) {
            if (!before.contains(name))
                QFile::remove(dir.file(name));
        }
        for (auto it = before.constBegin(); it != before.constEnd(); ++it)
            dir.write(it.key(), it.value());
        for (const OtdelFileKind &kind : kOtdelFileKinds)
            QFile::remove(OtdelKindPath(dir.path(), 1001, kind));
        // A write past 50,000 bytes ends the run: the .yrdz has 100,000.
        ASSERT_TRUE(runKilled([&] { transfer(132, 1001, true, false); }, INT_MAX, 50000));
        ASSERT_TRUE(journalLeft());
        ASSERT_EQ(file(1001, kOtdelYrg), kindFile(kOtdelYrg, 1001, 1));
        ASSERT_EQ(file(1001, kOtdelYrdz), QByteArray("<none>"));
        if (c.sourceDeleted) {
            dir.write(QStringLiteral("25/1001.yrdz"), kindFile(kOtdelYrdz, 1001, 1));
            QFile::remove(OtdelKindPath(dir.path(), 132, kOtdelYrd));
        }
        QFile::remove(yrdz);
        ASSERT_EQ(::mkfifo(QFile::encodeName(yrdz).constData(), 0600), 0);
        QMap<QString, QByteArray> withFifo = before;
        withFifo.insert(QStringLiteral("3/132.yrdz"), QByteArray("<no regular file>"));

        memoryMessageLog().clear();
        nextStart();
        EXPECT_TRUE(!c.sourceDeleted || journalLeft());
        EXPECT_TRUE(memoryMessageLog().lines().contains(cannotOpen(yrdz, notRegularFileReason())))
            << memoryMessageLog().lines().join(u'\n').toStdString();
        // Undone, it says that the move was not done; left for later, that it will be.
        if (!journalLeft()) {
            EXPECT_EQ(changedSince(withFifo), QStringList());
            EXPECT_TRUE(memoryMessageLog().lines().contains(
                QStringLiteral("Операцията не е извършена: отделите са оставени както бяха преди нея.")));
        } else {
            EXPECT_TRUE(memoryMessageLog().lines().contains(
                QStringLiteral("Операцията ще бъде довършена при следващото отваряне на управлението на данни.")));
        }
        QFile::remove(yrdz);
        dir.write(QStringLiteral("3/132.yrdz"), before.value(QStringLiteral("3/132.yrdz")));
        nextStart();
        EXPECT_FALSE(journalLeft());
        EXPECT_TRUE(changedSince(before).isEmpty() || changedSince(moved).isEmpty())
            << changedSince(before).join(u' ').toStdString();
    }
}

// A kept copy "~replaced_41.yrd" left beside 41.yrd by an earlier failure is not 41's
// old file: a move 40 → 41 with overwrite that fails on the disk's limit at 41's .yrg
// puts back 41 byte for byte as it was before the move, and the stale copy is gone.
// Where the disk has no second names (link() fails) the kept files are copies, and 41's
// data file (another user's, mode 0600, the program run as root) comes back with its
// owner and mode; a user who may give no file away (not root) keeps copies all the same,
// and the move fails only on the .yrg.
TEST_F(CompartmentPageTest, AFailingMoveOverACompartmentPutsBackItsFilesAsTheyWere)
{
    writeOtdel(40, 2);
    dir.write(QStringLiteral("1/41.yrd"), kindFile(kOtdelYrd, 41, 2));
    dir.write(QStringLiteral("1/41.yrs"), kindFile(kOtdelYrs, 41, 2));
    const QString target = OtdelKindPath(dir.path(), 41, kOtdelYrd);
    const QByteArray targetName = QFile::encodeName(target);
    const struct {
        const char *name;
        bool links;
        bool asUser;
    } cases[] = {{"second names", true, false}, {"copies", false, false}, {"copies, as a user", false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Owned by a user other than the one who runs the move, where that can be made.
        if (::geteuid() == 0 && c.asUser)
            handToUnprivilegedUser(dir.path());
        if (::geteuid() == 0) {
            ASSERT_EQ(::lchown(targetName.constData(), c.asUser ? 0 : kUnprivilegedId, c.asUser ? 0 : kUnprivilegedId), 0);
        }
        ASSERT_EQ(::chmod(targetName.constData(), c.asUser ? 0666 : 0600), 0);
        struct stat was {};
        ASSERT_EQ(::stat(targetName.constData(), &was), 0);
        const QMap<QString, QByteArray> before = projectFiles();
        dir.write(QStringLiteral("1/~replaced_41.yrd"), kindFile(kOtdelYrd, 41, 1));
        const auto move = [&] {
            recordedMessages().clear();
            {
                std::optional<LinkFailure> noLinks;
                if (!c.links)
                    noLinks.emplace();
                // The data file and the .yrs fit, the .yrg of 6,000 bytes does not.
                FileSizeLimit full(2000);
                transfer(40, 41, true, true);
                EXPECT_TRUE(c.links || noLinks->failed() > 0);
            }
            EXPECT_EQ(recordedMessages().texts(),
                      undone(fileWriteFailureText(OtdelKindPath(dir.path(), 41, kOtdelYrg), fileErrorReason(EFBIG))));
        };
        if (c.asUser)
            runAsUnprivilegedUser({}, move);
        else
            move();
        EXPECT_EQ(changedSince(before), QStringList());
        struct stat st {};
        ASSERT_EQ(::stat(targetName.constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, was.st_mode & 07777);
        if (!c.asUser) {
            EXPECT_EQ(st.st_uid, was.st_uid);
            EXPECT_EQ(st.st_gid, was.st_gid);
        }
    }
}

// A move over an existing compartment killed part-way, whose completion at the next
// start fails and cannot put the target's files back either (their folder is read-only
// to the user): the journal stays, the project stays as the kill left it, which the
// journal describes, and the message window says that the operation will be finished.
// The start after that, with the folder writable again, finishes the move or undoes
// it: every file and side-table row as before or after, no kept copy left. Killed
// before the target is written (the kept files are then second names of the target's
// own) and after its data file and .yrs were.
TEST_F(CompartmentPageTest, ACompletionThatCannotPutBackTheTargetKeepsItsJournal)
{
    writeOtdel(5, 2);
    dir.write(QStringLiteral("1/45.yrd"), kindFile(kOtdelYrd, 45, 1));
    dir.write(QStringLiteral("1/45.yrs"), kindFile(kOtdelYrs, 45, 1));
    for (const auto &table : kSideTables) {
        addRow(table.first, 5, QStringLiteral("а"), QStringLiteral("5a"));
        addRow(table.first, 45, QStringLiteral("в"), QStringLiteral("45v"));
    }
    const QMap<QString, QByteArray> before = projectFiles();
    const QMap<QString, QByteArray> moved = uninterrupted({5, 45, true, true});
    const QString folder = dir.file(QStringLiteral("1"));
    const struct {
        const char *name;
        rlim_t killedAt; // the first write past it ends the run
        bool targetWritten;
    } cases[] = {{"before the target is written", 1000, false}, {"after the target's data file and .yrs", 5000, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &name : projectFiles().keys())
            QFile::remove(dir.file(name));
        for (const QString &name : projectFiles().keys()) {
            if (!before.contains(name))
                QFile::remove(dir.file(name));
        }
        for (auto it = before.constBegin(); it != before.constEnd(); ++it)
            dir.write(it.key(), it.value());
        ASSERT_TRUE(runKilled([&] { transfer(5, 45, true, true); }, INT_MAX, c.killedAt));
        ASSERT_TRUE(journalLeft());
        ASSERT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("1/~replaced_45.yrs"))));
        ASSERT_EQ(file(45, kOtdelYrs), c.targetWritten ? kindFile(kOtdelYrs, 45, 2) : kindFile(kOtdelYrs, 45, 1));
        removeProjectLeftovers(dir.path());
        const QMap<QString, QByteArray> killed = projectFiles();

        ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        runAsUnprivilegedUser({dir.path(), program.path()}, [&] {
            nextStart();
            EXPECT_TRUE(memoryMessageLog().lines().contains(
                QStringLiteral("Операцията ще бъде довършена при следващото отваряне на управлението на данни.")))
                << memoryMessageLog().lines().join(u'\n').toStdString();
        });
        ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        EXPECT_TRUE(journalLeft());
        EXPECT_EQ(changedSince(killed), QStringList());

        nextStart();
        EXPECT_FALSE(journalLeft());
        EXPECT_TRUE(changedSince(moved).isEmpty() || changedSince(before).isEmpty())
            << changedSince(moved).join(u' ').toStdString();
    }
}

// The kept copy of a target cannot be made (its folder is read-only to the user): the
// message names the target, never the kept copy's name, and nothing changes.
TEST_F(CompartmentPageTest, ATargetThatCannotBeKeptIsNamed)
{
    writeOtdel(5, 1);
    writeOtdel(136, 1);
    const QString folder = dir.file(QStringLiteral("3"));
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QMap<QString, QByteArray> before = projectFiles();
    runAsUnprivilegedUser({dir.path(), program.path()}, [&] {
        recordedMessages().clear();
        transfer(5, 136, true, true);
        EXPECT_EQ(recordedMessages().texts(),
                  undone(fileWriteFailureText(OtdelKindPath(dir.path(), 136, kOtdelYrd), fileErrorReason(EACCES))));
    });
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    EXPECT_EQ(changedSince(before), QStringList());
}

// A move 5 → 136 with overwrite is killed after 136's old files were given their kept
// names ("~replaced_136.yrg" beside 136.yrg) but before its journal said so. Then
// something the next start cannot get past stands where the kill left a name empty: a
// FIFO at 136.yrs, which 5's .yrs would go to, or a folder at 5.yrd's kept name. The
// start undoes the move and says so: 136 and 5 are as before, with no kept copy left that
// no journal names (before the mend, those after the one that failed stayed).
TEST_F(CompartmentPageTest, AnUndoneCompletionLeavesNoKeptCopyItsKilledRunMade)
{
    writeOtdel(5, 1);
    writeOtdel(136, 2, false);
    dir.write(QStringLiteral("3/136.yrg"), kindFile(kOtdelYrg, 136, 2));
    dir.write(QStringLiteral("3/136.yrdz"), kindFile(kOtdelYrdz, 136, 2));
    const QMap<QString, QByteArray> before = projectFiles();
    const QString lastKept = dir.file(QStringLiteral("3/~replaced_136.yrdz"));
    const struct {
        const char *at;
        bool fifo; // or a folder
    } cases[] = {{"3/136.yrs", true}, {"0/~replaced_5.yrd", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.at);
        restoreProject(before);
        ASSERT_TRUE(runKilled(
            [&] {
                AfterSync killer([&](const std::string &path) {
                    if (path.find("qta_otdel_move") != std::string::npos && QFileInfo::exists(lastKept))
                        ::raise(SIGKILL);
                });
                transfer(5, 136, true, true);
            },
            INT_MAX));
        ASSERT_TRUE(QFileInfo::exists(lastKept));
        const QString at = dir.file(QString::fromLatin1(c.at));
        if (c.fifo)
            ASSERT_EQ(::mkfifo(QFile::encodeName(at).constData(), 0600), 0);
        else
            ASSERT_TRUE(QDir().mkpath(at));

        memoryMessageLog().clear();
        nextStart();
        EXPECT_TRUE(memoryMessageLog().lines().contains(
            QStringLiteral("Операцията не е извършена: отделите са оставени както бяха преди нея.")))
            << memoryMessageLog().lines().join(u'\n').toStdString();
        EXPECT_FALSE(journalLeft());
        QMap<QString, QByteArray> withObstacle = before;
        if (c.fifo)
            withObstacle.insert(QString::fromLatin1(c.at), QByteArray("<no regular file>"));
        EXPECT_EQ(changedSince(withObstacle), QStringList());
        if (c.fifo)
            QFile::remove(at);
        else
            QDir().rmdir(at);
    }
}

// "Преместване на ГРУПА отдели" of 10..11 by +1 moves 11 to 12, then 10 to 11 (and 11..12
// by -1 moves 11 to 10, then 12 to 11). It is killed after 11's files were set aside
// under their kept names, before the journal says that 11 is done: the kept name of 11's
// old file, which the next compartment's move onto 11 would keep, is that of 11's
// set-aside file, which holds 11's data until the journal says its target holds it.
// Another hand then puts something at 11.yrd: a folder, or a file the user may not read.
// The next start finishes 11's move and says it is done only when the other compartment
// is moved too; once the obstacle is gone, a start ends the move as an uninterrupted run
// ends it. (Before the mend, the next compartment's move cleared the set-aside file as a
// stale copy; the start meeting the unreadable file then took it for 11's data at home
// and removed its target's files: 11's data was lost.)
TEST_F(CompartmentPageTest, ARangeMoveKilledBeforeASetAsideSourceIsDoneKeepsItThroughTheNextCompartment)
{
    const QMap<QString, QByteArray> empty = projectFiles();
    const QString source = OtdelKindPath(dir.path(), 11, kOtdelYrd);
    const QByteArray sourceName = QFile::encodeName(source);
    const QByteArray obstacleBytes("not the program's");
    const struct {
        int from, to, offset;
        int other;  // the compartment moved onto 11
        int target; // 11's
    } ranges[] = {{10, 11, 1, 10, 12}, {11, 12, -1, 12, 10}};
    for (const auto &r : ranges) {
        SCOPED_TRACE(testing::Message() << "by " << r.offset);
        restoreProject(empty);
        writeOtdel(r.other, 1);
        writeOtdel(11, 2, false); // a data file alone: nothing else of 11's shows it is aside
        for (const auto &table : kSideTables) {
            addRow(table.first, r.other, QStringLiteral("а"), QStringLiteral("a"));
            addRow(table.first, 11, QStringLiteral("б"), QStringLiteral("11b"));
        }
        const QMap<QString, QByteArray> before = projectFiles();
        ScratchDir scratch;
        copyTree(dir.path(), scratch.path());
        MoveOtdelRange(scratch.path(), {r.from, r.to, r.offset, false});
        const QMap<QString, QByteArray> moved = filesUnder(scratch.path());
        const QString target = OtdelKindPath(dir.path(), r.target, kOtdelYrd);
        const QString targetName = QStringLiteral("0/%1.yrd").arg(r.target);
        for (const bool folder : {true, false}) {
            SCOPED_TRACE(folder ? "a folder" : "a file the user may not read");
            restoreProject(before);
            ASSERT_TRUE(runKilled(
                [&] {
                    AfterSync killer([&](const std::string &path) {
                        if (path.find("qta_otdel_move") != std::string::npos && QFileInfo::exists(target)
                            && !QFileInfo::exists(source))
                            ::raise(SIGKILL);
                    });
                    moveRange(r.from, r.to, r.offset, false);
                },
                INT_MAX));
            ASSERT_TRUE(journalLeft());
            if (folder) {
                ASSERT_TRUE(QDir().mkpath(source));
            } else {
                dir.write(QStringLiteral("0/11.yrd"), obstacleBytes);
                ASSERT_EQ(::chmod(sourceName.constData(), 0), 0);
            }

            const auto start = [&] {
                memoryMessageLog().clear();
                nextStart();
                const QStringList log = memoryMessageLog().lines();
                EXPECT_TRUE(file(r.target, kOtdelYrd) == moved.value(targetName)) << log.join(u'\n').toStdString();
                if (log.contains(QStringLiteral("Операцията е довършена."))) {
                    EXPECT_FALSE(journalLeft());
                    EXPECT_TRUE(file(11, kOtdelYrd) == moved.value(QStringLiteral("0/11.yrd")));
                } else {
                    EXPECT_TRUE(journalLeft()) << log.join(u'\n').toStdString();
                }
            };
            if (folder) {
                start();
                ASSERT_TRUE(QDir().rmdir(source));
            } else {
                runAsUnprivilegedUser({dir.path(), program.path()}, start);
                struct stat st {};
                if (::lstat(sourceName.constData(), &st) == 0 && (st.st_mode & 07777) == 0) {
                    ASSERT_EQ(::chmod(sourceName.constData(), 0600), 0);
                    if (TestDir::read(source) == obstacleBytes)
                        ASSERT_TRUE(QFile::remove(source));
                }
            }

            memoryMessageLog().clear();
            nextStart();
            EXPECT_FALSE(journalLeft()) << memoryMessageLog().lines().join(u'\n').toStdString();
            EXPECT_EQ(changedSince(moved), QStringList());
        }
    }
}

// "Преместване на ГРУПА отдели" of 100..130 by +5 with overwrite (31 compartments) is
// killed a third of the way, after 10 compartments. Its completion at the next start
// stops on the full disk in the middle of the range, at 117's data file: it says, once,
// which file it could not write, that the move will be finished at the next start and
// what to do until then, never that it is done. The start after that, with room,
// finishes it: every compartment of the range moved with its rows, as an uninterrupted
// run moves them.
TEST_F(CompartmentPageTest, ARangeMoveWhoseCompletionFailsMidRangeEndsWholeAtALaterStart)
{
    for (int otd = 100; otd <= 130; ++otd)
        writeOtdel(otd, otd == 117 ? 3 : 1, false);
    for (const int otd : {100, 117, 125, 130, 140}) {
        for (const auto &table : kSideTables)
            addRow(table.first, otd, QStringLiteral("а"), QString::number(otd));
    }
    QMap<QString, QByteArray> whole;
    {
        ScratchDir scratch;
        copyTree(dir.path(), scratch.path());
        ASSERT_EQ(MoveOtdelRange(scratch.path(), {100, 130, 5, true}), 31);
        whole = filesUnder(scratch.path());
    }
    // 117's 2,100 bytes do not fit; one compartment's 700 bytes and the journal do.
    constexpr rlim_t kRoom = 1500;
    const QString failing = fileWriteFailureText(OtdelKindPath(dir.path(), 122, kOtdelYrd), fileErrorReason(EFBIG));
    const QString later = QStringLiteral("Операцията ще бъде довършена при следващото отваряне на управлението на данни.");
    const QString finished = QStringLiteral("Операцията е довършена.");
    // Each compartment moved lets window messages through once.
    ASSERT_TRUE(runKilled([&] { moveRange(100, 130, 5, true); }, 10));
    ASSERT_EQ(journalValue("готови"), 10);
    memoryMessageLog().clear();
    {
        FileSizeLimit full(kRoom);
        nextStart();
    }
    EXPECT_TRUE(memoryMessageLog().lines().contains(QStringLiteral("Довършване на прекъснато преместване на отдели")));
    const QStringList log = memoryMessageLog().lines();
    EXPECT_EQ(log.count(failing), 1) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Отдел 117 не е преместен във 122!")));
    EXPECT_TRUE(log.contains(later));
    EXPECT_TRUE(log.contains(QStringLiteral("Отстранете причината, посочена по-горе, и отворете отново управлението на "
                                            "данни: дотогава копиране и преместване на отдели не се извършва.")));
    EXPECT_FALSE(log.contains(finished));
    EXPECT_TRUE(journalLeft());
    EXPECT_EQ(file(117, kOtdelYrd), kindFile(kOtdelYrd, 117, 3));

    memoryMessageLog().clear();
    nextStart();
    EXPECT_TRUE(memoryMessageLog().lines().contains(finished)) << memoryMessageLog().lines().join(u'\n').toStdString();
    EXPECT_FALSE(journalLeft());
    EXPECT_EQ(changedSince(whole), QStringList());
}

// "Преместване на ГРУПА отдели" of 100..130 by +5 with overwrite stops, without a kill, in
// the middle of the range: at a FIFO in place of 110's .yrg, or at 117's data file on a
// full disk. The run ends at once: the compartment it stopped at stays where it was, the
// ones moved before it stay moved, and their side-table rows are renumbered with them
// right away, so that the project is what an uninterrupted move of those compartments
// leaves; the window and the box say where it stopped and how far it got, and no journal
// is left. The next start, with room, leaves the project so.
TEST_F(CompartmentPageTest, ARangeMoveFailingPartWayEndsWithItsFilesAndRowsTogether)
{
    for (int otd = 100; otd <= 130; ++otd)
        writeOtdel(otd, otd == 117 ? 3 : 1, false);
    dir.write(QStringLiteral("2/110.yrs"), kindFile(kOtdelYrs, 110, 1));
    dir.write(QStringLiteral("2/110.yrg"), kindFile(kOtdelYrg, 110, 1));
    for (const int otd : {100, 110, 111, 117, 118, 125, 130, 140}) {
        for (const auto &table : kSideTables)
            addRow(table.first, otd, QStringLiteral("а"), QString::number(otd));
    }
    const QMap<QString, QByteArray> before = projectFiles();
    const QString yrg = OtdelKindPath(dir.path(), 110, kOtdelYrg);
    const struct {
        const char *name;
        int stoppedAt; // the compartment the run stops at
        QString failure;
        rlim_t room;
    } cases[] = {
        {"a FIFO at 110.yrg", 110, cannotOpen(yrg, notRegularFileReason()), RLIM_INFINITY},
        // 117's 2,100 bytes do not fit; one compartment's 700 bytes and the journal do.
        {"a full disk", 117, fileWriteFailureText(OtdelKindPath(dir.path(), 122, kOtdelYrd), fileErrorReason(EFBIG)), 1500},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        restoreProject(before);
        // What moving only the compartments above the one it stops at leaves.
        QMap<QString, QByteArray> expected;
        {
            ScratchDir scratch;
            copyTree(dir.path(), scratch.path());
            ASSERT_EQ(MoveOtdelRange(scratch.path(), {c.stoppedAt + 1, 130, 5, true}), 130 - c.stoppedAt);
            expected = filesUnder(scratch.path());
        }
        if (c.room == RLIM_INFINITY) {
            QFile::remove(yrg);
            ASSERT_EQ(::mkfifo(QFile::encodeName(yrg).constData(), 0600), 0);
            expected.insert(QStringLiteral("2/110.yrg"), QByteArray("<no regular file>"));
        }
        memoryMessageLog().clear();
        recordedMessages().clear();
        {
            std::optional<FileSizeLimit> full;
            if (c.room != RLIM_INFINITY)
                full.emplace(c.room);
            moveRange(100, 130, 5, true);
        }
        EXPECT_FALSE(journalLeft());
        EXPECT_EQ(changedSince(expected), QStringList());
        const QString stopped = QStringLiteral("Операцията е спряна: преместени са %1 от 31 отдела заедно с редовете им "
                                               "в таблиците, останалите отдели са оставени както бяха.")
                                    .arg(130 - c.stoppedAt);
        const QStringList log = memoryMessageLog().lines();
        EXPECT_TRUE(log.contains(c.failure)) << log.join(u'\n').toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("Отдел %1 не е преместен във %2!").arg(c.stoppedAt).arg(c.stoppedAt + 5)));
        EXPECT_TRUE(log.contains(stopped));
        EXPECT_FALSE(log.contains(QStringLiteral("Операцията ще бъде довършена при следващото отваряне на управлението на данни.")));
        // After the question before the move, the box.
        EXPECT_EQ(recordedMessages().texts().value(1), QStringLiteral("Операцията е прекъсната: %1\n%2").arg(c.failure, stopped));

        memoryMessageLog().clear();
        nextStart();
        EXPECT_EQ(changedSince(expected), QStringList());
        EXPECT_FALSE(memoryMessageLog().lines().contains(QStringLiteral("Операцията е довършена.")));
        QFile::remove(yrg); // a FIFO would hold the next case's writing of the file
    }
}

// A move 132 → 1002 whose source the user may not delete: folder 3 belongs to another
// owner and lets the user only read it, or it is a shared folder (open to all, sticky)
// where 132.yrd is the user's own and its companions another owner's. Pressed on the
// page, the move is undone whole: the box says that 132 cannot be deleted, which file
// and why, and that nothing was done; every file and row stays as it was. A move
// stopped right after 132.yrd was set aside for deletion is never called done at the
// next start as that user, nor on a disk that refuses the renames (EIO), nor undone while
// 132.yrd cannot come back: the window names the file that cannot be deleted and why,
// the one that cannot be put back, what is left and where, and that the move will be
// finished; the journal stays, and the start after that, with the right to delete and a
// disk that renames, leaves what an uninterrupted move leaves.
TEST_F(CompartmentPageTest, AMoveWhoseSourceCannotBeDeletedIsNeverCalledDone)
{
    writeOtdel(132, 2);
    for (const auto &table : kSideTables) {
        addRow(table.first, 132, QStringLiteral("а"), QStringLiteral("132a"));
        addRow(table.first, 7, QStringLiteral("в"), QStringLiteral("7v"));
    }
    const QMap<QString, QByteArray> before = projectFiles();
    const QMap<QString, QByteArray> moved = uninterrupted({132, 1002, true, false});
    const QString folder = dir.file(QStringLiteral("3"));
    const QByteArray folderName = QFile::encodeName(folder);
    const auto companion = [&](const OtdelFileKind &kind) { return QFile::encodeName(OtdelKindPath(dir.path(), 132, kind)); };
    // Folder 3 as another owner's, the files the user's; in a shared folder the
    // companions another owner's too. As a user other than root, the folder is only
    // made read-only to that user.
    const auto lockFolder = [&](bool shared) {
        if (::geteuid() != 0) {
            ASSERT_EQ(::chmod(folderName.constData(), 0555), 0);
            return;
        }
        handToUnprivilegedUser(dir.path());
        ASSERT_EQ(::lchown(folderName.constData(), 0, 0), 0);
        ASSERT_EQ(::chmod(folderName.constData(), shared ? 01777 : 0755), 0);
        if (shared) {
            for (const OtdelFileKind *kind : {&kOtdelYrs, &kOtdelYrg, &kOtdelYrdz})
                ASSERT_EQ(::lchown(companion(*kind).constData(), 0, 0), 0);
        }
    };
    const auto unlockFolder = [&] { ASSERT_EQ(::chmod(folderName.constData(), 0755), 0); };
    const QString undeletable = QStringLiteral("Отдел 132 не може да бъде изтрит!");
    const auto cannotDelete = [&](const OtdelFileKind &kind, int error = EACCES) {
        return QStringLiteral("Файл %1 не може да бъде изтрит (%2)")
            .arg(QDir::toNativeSeparators(OtdelKindPath(dir.path(), 132, kind)), fileErrorReason(error));
    };

    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "a shared folder" : "another owner's folder");
        if (shared && ::geteuid() != 0)
            continue; // only root can give a file to another owner
        restoreProject(before);
        lockFolder(shared);
        runAsUnprivilegedUser({program.path()}, [&] {
            recordedMessages().clear();
            transfer(132, 1002, true, false);
            EXPECT_EQ(recordedMessages().texts(),
                      undone(undeletable + QLatin1Char('\n') + cannotDelete(shared ? kOtdelYrs : kOtdelYrd)));
            EXPECT_NE(status(), QStringLiteral("Данните са записани!"));
        });
        unlockFolder();
        EXPECT_EQ(changedSince(before), QStringList());
        EXPECT_FALSE(journalLeft());
    }

    // Stopped once the copies are written, right after 132.yrd was set aside. At the next
    // start the rest of 132 cannot be set aside, nor 132.yrd put back: the folder is
    // read-only to the user, or the disk refuses those renames (EIO).
    const QString yrd = OtdelKindPath(dir.path(), 132, kOtdelYrd);
    const QString keptYrd = dir.file(QStringLiteral("3/~replaced_132.yrd"));
    const struct {
        const char *name;
        bool locked;
        int error;
    } ways[] = {{"the folder read-only to the user", true, EACCES}, {"the disk refusing the renames", false, EIO}};
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        restoreProject(before);
        QFile::remove(keptYrd);
        ASSERT_TRUE(runKilled(
            [&] {
                AfterRename killer([&](const std::string &path) {
                    if (path == QFile::encodeName(yrd).toStdString())
                        ::raise(SIGKILL);
                });
                transfer(132, 1002, true, false);
            },
            INT_MAX));
        ASSERT_TRUE(journalLeft());
        ASSERT_EQ(journalValue("готови"), 0);
        ASSERT_EQ(TestDir::read(keptYrd), before.value(QStringLiteral("3/132.yrd")));
        removeProjectLeftovers(dir.path());
        const QMap<QString, QByteArray> stopped = projectFiles();
        const auto atTheStart = [&] {
            memoryMessageLog().clear();
            {
                const QByteArray folderPrefix = folderName + '/';
                RenameRefusal refused([&](const std::string &from, const std::string &) {
                    return !way.locked && QByteArray::fromStdString(from).startsWith(folderPrefix) ? way.error : 0;
                });
                nextStart();
            }
            const QStringList log = memoryMessageLog().lines();
            const QString text = log.join(u'\n');
            EXPECT_FALSE(log.contains(QStringLiteral("Операцията е довършена."))) << text.toStdString();
            EXPECT_TRUE(log.contains(undeletable)) << text.toStdString();
            EXPECT_TRUE(log.contains(cannotDelete(kOtdelYrs, way.error))) << text.toStdString();
            EXPECT_TRUE(log.contains(QStringLiteral("Файл %1 не може да бъде възстановен от %2 (%3)")
                                         .arg(QDir::toNativeSeparators(yrd), QDir::toNativeSeparators(keptYrd),
                                              fileErrorReason(way.error))))
                << text.toStdString();
            // 132's data file lies only under its kept name: nothing is undone, and the
            // journal stays, naming it.
            EXPECT_FALSE(log.contains(QStringLiteral("Операцията не е извършена: отделите са оставени както бяха преди нея.")));
            QStringList left{QDir::toNativeSeparators(keptYrd)};
            for (const OtdelFileKind *kind : {&kOtdelYrs, &kOtdelYrg, &kOtdelYrdz})
                left.append(QDir::toNativeSeparators(OtdelKindPath(dir.path(), 132, *kind)));
            EXPECT_TRUE(log.contains(QStringLiteral("Отдел 132 е записан във 1002, но файловете на отдел 132 остават: %1")
                                         .arg(left.join(QStringLiteral(", ")))))
                << text.toStdString();
            EXPECT_TRUE(log.contains(
                QStringLiteral("Операцията ще бъде довършена при следващото отваряне на управлението на данни.")));
            EXPECT_EQ(recordedMessages().texts(), QStringList());
        };
        if (way.locked) {
            lockFolder(false);
            runAsUnprivilegedUser({program.path()}, atTheStart);
            unlockFolder();
        } else {
            atTheStart();
        }
        EXPECT_TRUE(journalLeft());
        EXPECT_EQ(changedSince(stopped), QStringList());

        memoryMessageLog().clear();
        nextStart();
        EXPECT_TRUE(memoryMessageLog().lines().contains(QStringLiteral("Операцията е довършена.")));
        EXPECT_FALSE(journalLeft());
        EXPECT_EQ(changedSince(moved), QStringList());
    }
}

// "Преместване на ГРУПА отдели" of 100..130 by +5 is killed after 10 compartments, and
// the user then copies 7 → 2000 on the page. On a full disk the range cannot be finished
// first: the copy is not made, and the message window and a box say so and why. With
// room, the range is finished and then the copy is made, and the window says both; the
// project is what the two uninterrupted operations leave.
TEST_F(CompartmentPageTest, ACopyAskedWhileAJournalWaitsIsMadeOrSaidNotMade)
{
    for (int otd = 100; otd <= 130; ++otd)
        writeOtdel(otd, otd == 117 ? 3 : 1, false);
    writeOtdel(7, 1, false);
    for (const int otd : {7, 100, 117, 130}) {
        for (const auto &table : kSideTables)
            addRow(table.first, otd, QStringLiteral("а"), QString::number(otd));
    }
    QMap<QString, QByteArray> both;
    {
        ScratchDir scratch;
        copyTree(dir.path(), scratch.path());
        ASSERT_EQ(MoveOtdelRange(scratch.path(), {100, 130, 5, true}), 31);
        ASSERT_TRUE(CopyOrMoveOtdel(scratch.path(), {7, 2000, false, false}));
        both = filesUnder(scratch.path());
    }
    ASSERT_TRUE(runKilled([&] { moveRange(100, 130, 5, true); }, 10));
    ASSERT_TRUE(journalLeft());

    const QString notMade = QStringLiteral("Копирането на отдел 7 във 2000 не е извършено, защото прекъснатото копиране "
                                           "или преместване на отдели не е довършено.");
    memoryMessageLog().clear();
    recordedMessages().clear();
    {
        // 117's 2,100 bytes do not fit.
        FileSizeLimit full(1500);
        transfer(7, 2000, false, false);
    }
    QStringList log = memoryMessageLog().lines();
    EXPECT_EQ(recordedMessages().texts(), QStringList{notMade});
    EXPECT_TRUE(log.contains(notMade)) << log.join(u'\n').toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Операцията е довършена.")));
    EXPECT_TRUE(journalLeft());
    EXPECT_EQ(file(2000, kOtdelYrd), QByteArray("<none>"));
    EXPECT_NE(status(), QStringLiteral("Данните са записани!"));

    memoryMessageLog().clear();
    recordedMessages().clear();
    transfer(7, 2000, false, false);
    log = memoryMessageLog().lines();
    EXPECT_EQ(recordedMessages().texts(), QStringList());
    EXPECT_TRUE(log.contains(QStringLiteral("Операцията е довършена."))) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Копиране на отдел 7 във 2000"))) << log.join(u'\n').toStdString();
    EXPECT_EQ(status(), QStringLiteral("Данните са записани!"));
    EXPECT_FALSE(journalLeft());
    EXPECT_EQ(changedSince(both), QStringList());
}

// A copy 132 → 140 with overwrite killed after 140's data file and .yrs were written,
// whose journal is then damaged, each way on a fresh kill: a key removed or garbled, a
// value that does not read, a plan item out of range, the file cut inside or before the
// plan, emptied, binary, its section name damaged, more transfers done than the plan
// holds, the kept files' key removed, the keys of an older build. The next start never
// takes it for a whole journal: 132 keeps its files and rows, 14 and every other
// compartment stay, and 140 is as before, a whole copy, or as the kill left it, with the
// journal still there and every kept copy of an old file named in the message window.
// The message window says that the journal is damaged, never that the operation is done.
// Where the damage takes what says which files were kept, the completion would also
// fail on a full disk, and put back what it had.
TEST_F(CompartmentPageTest, ADamagedJournalIsNeverTakenForAWholeOne)
{
    writeOtdel(132, 2);
    writeOtdel(140, 1);
    writeOtdel(14, 1, false);
    for (const auto &table : kSideTables) {
        addRow(table.first, 132, QStringLiteral("а"), QStringLiteral("132a"));
        addRow(table.first, 140, QStringLiteral("в"), QStringLiteral("140v"));
        addRow(table.first, 14, QStringLiteral("г"), QStringLiteral("14g"));
    }
    const QMap<QString, QByteArray> before = projectFiles();
    const QMap<QString, QByteArray> copied = uninterrupted({132, 140, false, true});

    using Damage = std::function<QByteArray(const QByteArray &)>;
    const auto bytesOf = [](const char *text) { return codepage::encodeWin1251(QString::fromUtf8(text)); };
    const auto without = [bytesOf](std::initializer_list<const char *> keys) -> Damage {
        QList<QByteArray> starts;
        for (const char *key : keys)
            starts.append(bytesOf(key) + '=');
        return [starts](const QByteArray &journal) {
            QByteArray kept;
            for (const QByteArray &line : journal.split('\n')) {
                if (!line.isEmpty() && std::none_of(starts.begin(), starts.end(), [&](const QByteArray &s) { return line.startsWith(s); }))
                    kept += line + '\n';
            }
            return kept;
        };
    };
    const auto with = [bytesOf](const char *key, QByteArray value) -> Damage {
        const QByteArray start = bytesOf(key) + '=';
        return [start, value](const QByteArray &journal) {
            QByteArray changed;
            for (const QByteArray &line : journal.split('\n')) {
                if (!line.isEmpty())
                    changed += (line.startsWith(start) ? start + value + '\r' : line) + '\n';
            }
            return changed;
        };
    };
    const auto replaced = [bytesOf](const char *text, QByteArray by) -> Damage {
        const QByteArray what = bytesOf(text);
        return [what, by](QByteArray journal) { return journal.replace(what, by); };
    };
    const auto cut = [bytesOf](const char *text, bool after) -> Damage {
        const QByteArray at = bytesOf(text);
        return [at, after](const QByteArray &journal) {
            return journal.left(journal.indexOf(at) + (after ? at.size() : 0));
        };
    };
    const struct {
        const char *name;
        Damage damage;
        bool failingCompletion;
    } cases[] = {
        {"the kind's line removed", without({"вид"}), false},
        {"the kind garbled", with("вид", "\xea\x6f\xef\xe8\xf0\xe0\xed\xe5"), false}, // a Latin "o" in "копиране"
        {"an unknown kind", with("вид", bytesOf("изтриване")), false},
        {"a value that does not read", with("група", "x"), false},
        {"a plan item out of range", with("отдели", "132>10140:0123:"), false},
        {"cut inside the plan", cut("отдели=132>14", true), false},
        {"cut before the plan", cut("отдели=", false), false},
        {"emptied", [](const QByteArray &) { return QByteArray(); }, false},
        {"binary",
         [](const QByteArray &) {
             QByteArray junk;
             for (int i = 0; i < 700; ++i)
                 junk += char((i * 37 + 11) % 256);
             return junk;
         },
         false},
        {"the section name damaged", replaced("на отдели]", bytesOf("на отд").append('\0').append(bytesOf("ли]"))), false},
        {"more done than the plan holds", with("готови", "5"), false},
        {"the kept files' key removed", without({"запазени"}), true},
        {"the keys of an older build", without({"брой", "започнат", "запазени", "контрола"}), true},
    };
    const QString journalPath = QDir::toNativeSeparators(dir.file(kOtdelTransferJournal));
    const auto withoutLeftovers = [](QMap<QString, QByteArray> files) {
        for (const QString &name : files.keys()) {
            if (QFileInfo(name).fileName().startsWith(u'~') || name == kOtdelTransferJournal)
                files.remove(name);
        }
        return files;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        restoreProject(before);
        // Past 5,000 bytes: the data file (1,400) and the .yrs (1,000) are written, the .yrg
        // (6,000) is not.
        ASSERT_TRUE(runKilled([&] { transfer(132, 140, false, true); }, INT_MAX, 5000));
        ASSERT_TRUE(journalLeft());
        ASSERT_EQ(file(140, kOtdelYrs), kindFile(kOtdelYrs, 140, 2));
        ASSERT_EQ(file(140, kOtdelYrg), kindFile(kOtdelYrg, 140, 1));
        removeProjectLeftovers(dir.path());
        QMap<QString, QByteArray> killed = projectFiles();
        const QByteArray journal = killed.take(kOtdelTransferJournal);
        const QByteArray damaged = c.damage(journal);
        ASSERT_NE(damaged, journal);
        dir.write(kOtdelTransferJournal, damaged);

        memoryMessageLog().clear();
        {
            std::optional<FileSizeLimit> full;
            if (c.failingCompletion)
                full.emplace(1000);
            nextStart();
        }
        const QStringList log = memoryMessageLog().lines();
        const QString logText = log.join(u'\n');
        EXPECT_FALSE(log.contains(QStringLiteral("Операцията е довършена."))) << logText.toStdString();
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const QString &line) {
            return line.contains(journalPath)
                   && (line.contains(QStringLiteral("е повреден")) || line.contains(QStringLiteral("по-стара версия")));
        })) << logText.toStdString();
        QMap<QString, QByteArray> now = projectFiles();
        now.remove(kOtdelTransferJournal);
        if (now == killed) {
            EXPECT_TRUE(journalLeft());
            for (const QString &name : now.keys()) {
                if (QFileInfo(name).fileName().startsWith(QStringLiteral("~replaced_"))) {
                    EXPECT_TRUE(logText.contains(QDir::toNativeSeparators(dir.file(name)))) << name.toStdString();
                }
            }
        } else {
            const QMap<QString, QByteArray> left = withoutLeftovers(now);
            EXPECT_TRUE(left == withoutLeftovers(before) || left == withoutLeftovers(copied))
                << QStringList(left.keys()).join(u' ').toStdString();
        }
    }
}

// The messages of a transfer that cannot be done name the file they are about: a folder
// where the kept copy of 41's data file goes is named as the kept copy's place (41.yrd
// itself is a file), as is a folder where 40's .yrs goes aside before it is deleted, and
// nothing is moved; the side table that the completion of a move killed after its files
// cannot write on a full disk is named as the table, never as the program's own prepared
// file.
TEST_F(CompartmentPageTest, ATransferThatCannotBeDoneNamesTheFileItIsAbout)
{
    writeOtdel(40, 1);
    writeOtdel(41, 1, false);
    addRow(QStringLiteral("podotd.dbf"), 40, QStringLiteral("а"), QStringLiteral("40a"));
    const QString yrd41 = QDir::toNativeSeparators(OtdelKindPath(dir.path(), 41, kOtdelYrd));
    const QString yrs40 = QDir::toNativeSeparators(OtdelKindPath(dir.path(), 40, kOtdelYrs));
    const struct {
        const char *stale;
        int dst;
        QString said; // with the stale folder's path
    } cases[] = {
        {"1/~replaced_41.yrd", 41,
         QStringLiteral("Не може да бъде записан файл %1: мястото за копие на стария му файл е заето от %2 (%3)").arg(yrd41)},
        {"1/~replaced_40.yrs", 42,
         QStringLiteral("Файл %1 не може да бъде изтрит: мястото, където се премества до изтриването, е заето от %2 (%3)")
             .arg(yrs40)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stale);
        const QString stale = dir.file(QString::fromLatin1(c.stale));
        ASSERT_TRUE(QDir().mkpath(stale));
        const QMap<QString, QByteArray> before = projectFiles();
        recordedMessages().clear();
        transfer(40, c.dst, true, true);
        EXPECT_EQ(recordedMessages().texts(), undone(c.said.arg(QDir::toNativeSeparators(stale), fileErrorReason(EISDIR))));
        EXPECT_EQ(changedSince(before), QStringList());
        EXPECT_TRUE(QFileInfo(stale).isDir());
        ASSERT_TRUE(QDir(stale).removeRecursively());
    }

    // The first pause of the move comes after its files.
    ASSERT_TRUE(runKilled([&] { transfer(40, 41, true, true); }, 1));
    ASSERT_TRUE(journalLeft());
    recordedMessages().clear();
    memoryMessageLog().clear();
    {
        // Not even the new table's header fits.
        FileSizeLimit full(100);
        nextStart();
    }
    const QStringList said = recordedMessages().texts() + memoryMessageLog().lines();
    const QString table = QDir::toNativeSeparators(dir.file(QStringLiteral("podotd.dbf")));
    EXPECT_TRUE(std::any_of(said.begin(), said.end(), [&](const QString &text) { return text.contains(table); }))
        << said.join(u'\n').toStdString();
    for (const QString &text : said)
        EXPECT_FALSE(text.contains(QStringLiteral("~moved_"))) << text.toStdString();
}

} // namespace
