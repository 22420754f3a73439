// What a copy or move of compartments says it did, checked against the disk, where a run
// meets what stops it: a range move stopped by a full disk (or a FIFO) whose side tables
// cannot follow either, a stale second name of a source's file under its kept name, and
// something put under a source's name after the source was set aside. Each is also
// killed right after every step it takes (every time it lets window messages through,
// syncs a file or a folder, renames or removes a file), and the next start then says no
// more than the disk holds.

#include "CompartmentPageFixture.h"

#include "core/record/CompartmentFiles.h"
#include "platform/FileErrors.h"
#include "platform/FileReplace.h"
#include "support/AfterRename.h"
#include "support/ChildPart.h"
#include "support/FileSizeLimit.h"
#include "support/FileTree.h"
#include "support/KillAt.h"
#include "support/QStringPrinter.h"
#include "support/SyncFailure.h"
#include "support/Unprivileged.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>
#include <optional>

namespace {

const QString kFinished = QStringLiteral("Операцията е довършена.");
const QString kUndone = QStringLiteral("Операцията не е извършена: отделите са оставени както бяха преди нея.");
const QString kLater = QStringLiteral("Операцията ще бъде довършена при следващото отваряне на управлението на данни.");
const QString kWayOn = QStringLiteral("Отстранете причината, посочена по-горе, и отворете отново управлението на данни: "
                                      "дотогава копиране и преместване на отдели не се извършва.");

// The steps of a run: each sync, rename or removal of a file that it makes, and each time
// it lets window messages through after one (those between rows of a table leave the
// disk as it was at the first). Those that matter come while the operation's journal
// lies in the project folder, and right after.
class StepCounter : public ProgressSink {
public:
    explicit StepCounter(const QString &journal, int killAt = 0)
        : journal_(QFile::encodeName(journal)), killAt_(killAt), syncs_([this](const std::string &) { step(true); }),
          renames_([this](const std::string &) { step(true); })
    {
        setProgressSink(this);
    }
    ~StepCounter() override { setProgressSink(nullptr); }
    void processEvents() override { step(false); }
    int stepsThatMatter() const { return std::min(lastWithJournal_ + 1, steps_); }

private:
    void step(bool onTheDisk)
    {
        if (!onTheDisk && !changed_)
            return;
        changed_ = onTheDisk;
        if (++steps_ == killAt_)
            ::raise(SIGKILL);
        struct stat st {};
        if (::lstat(journal_.constData(), &st) == 0)
            lastWithJournal_ = steps_;
    }
    QByteArray journal_;
    int killAt_;
    int steps_ = 0;
    int lastWithJournal_ = 0;
    bool changed_ = true;
    AfterSync syncs_;
    AfterRename renames_;
};

class TransferOutcomeTest : public CompartmentPageTest {
protected:
    // In memory: the runs killed at every step sync hundreds of files, which on a disk
    // would cost seconds and prove nothing more.
    TransferOutcomeTest() : CompartmentPageTest(ScratchDir::folderTemplate()) {}

    // How many steps of an uninterrupted run of work matter.
    int countSteps(const std::function<void()> &work) const
    {
        StepCounter counter(dir.file(kOtdelTransferJournal));
        work();
        return counter.stepsThatMatter();
    }

    // Runs work in a child killed right after its step n; answers whether it was killed.
    bool killedAtStep(int n, const std::function<void()> &work) const
    {
        return runKilled(
            [&] {
                StepCounter killer(dir.file(kOtdelTransferJournal), n);
                work();
            },
            INT_MAX);
    }


    QStringList log() const { return memoryMessageLog().lines(); }
    std::string logText() const { return log().join(u'\n').toStdString(); }

    // What an uninterrupted run leaves, from the project as it is now.
    QMap<QString, QByteArray> afterRange(int from, int to, int offset, bool overwrite) const
    {
        ScratchDir scratch;
        copyTree(dir.path(), scratch.path());
        MoveOtdelRange(scratch.path(), {from, to, offset, overwrite});
        return filesUnder(scratch.path());
    }

    // The kept copies left in the project.
    QStringList keptCopies() const
    {
        QStringList kept;
        for (const QString &name : projectFiles().keys()) {
            if (QFileInfo(name).fileName().startsWith(QStringLiteral("~replaced_")))
                kept.append(name);
        }
        return kept;
    }
};

// "Преместване на ГРУПА отдели" of 100..107 by +5 with overwrite stops at 104: its data
// file of 2,100 bytes does not fit on a full disk, or its .yrs is a FIFO. The compartments
// moved before it stay moved, but their side-table rows cannot follow them now: the new
// tables do not fit on the full disk either, or podotd.dbf has a second name (another
// program's hard link) and may not be replaced. The run never says that it stopped with
// 3 of 8 moved and the rest left, nor that it is done: the window and the box say where
// it stopped and why, how far the files got, and that the operation will be finished.
// The next start, with room and without the obstacles, finishes the whole range the user
// asked for, as an uninterrupted run with room leaves it. Killed right after any step
// of the stopping run instead, the next start leaves the project before the move or as
// that uninterrupted run leaves it, and says it is done only when it is.
TEST_F(TransferOutcomeTest, ARangeStoppedWhoseRowsCannotFollowIsFinishedWholeAtALaterStart)
{
    for (int otd = 100; otd <= 107; ++otd)
        writeOtdel(otd, otd == 104 ? 3 : 1, false);
    for (const int otd : {100, 104, 106, 107}) {
        for (const auto &table : kSideTables)
            addRow(table.first, otd, QStringLiteral("а"), QString::number(otd));
    }
    // Tables larger than the room left: 40 rows of a compartment outside the range.
    for (int row = 0; row < 40; ++row) {
        for (const auto &table : kSideTables)
            addRow(table.first, 140, QString::number(row + 1), QStringLiteral("140-%1").arg(row));
    }
    const QMap<QString, QByteArray> before = projectFiles();
    const QMap<QString, QByteArray> whole = afterRange(100, 107, 5, true);
    const QString podotd = dir.file(QStringLiteral("podotd.dbf"));
    const QString yrs = dir.file(QStringLiteral("2/104.yrs"));
    ScratchDir elsewhere; // on the project's file system, for a second name
    const QString secondName = elsewhere.file(QStringLiteral("podotd.dbf"));
    const struct {
        const char *name;
        QString stop;                  // the line of the file the range stopped at
        std::function<void()> obstacle; // put in place before the run
        std::function<void()> gone;     // taken away before the next start
        rlim_t room;
    } cases[] = {
        {"a full disk", fileWriteFailureText(OtdelKindPath(dir.path(), 109, kOtdelYrd), fileErrorReason(EFBIG)), [] {}, [] {},
         1500},
        {"a FIFO at 104.yrs and a second name of podotd.dbf", cannotOpen(yrs, notRegularFileReason()),
         [&] {
             ASSERT_EQ(::mkfifo(QFile::encodeName(yrs).constData(), 0600), 0);
             ASSERT_EQ(::link(QFile::encodeName(podotd).constData(), QFile::encodeName(secondName).constData()), 0);
         },
         [&] {
             QFile::remove(yrs);
             QFile::remove(secondName);
         },
         RLIM_INFINITY},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto stopped = [&] {
            std::optional<FileSizeLimit> full;
            if (c.room != RLIM_INFINITY)
                full.emplace(c.room);
            moveRange(100, 107, 5, true);
        };
        restoreProject(before);
        c.obstacle();
        memoryMessageLog().clear();
        recordedMessages().clear();
        stopped();
        QStringList lines = log();
        EXPECT_TRUE(journalLeft());
        EXPECT_TRUE(lines.contains(c.stop)) << logText();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const QString &line) { return line.contains(QDir::toNativeSeparators(podotd)); }))
            << logText();
        const QString howFar = QStringLiteral("Досега са преместени файловете на 3 от 8 отдела.");
        for (const QString &line : {howFar, kLater, kWayOn})
            EXPECT_EQ(lines.count(line), 1) << line.toStdString() << "\n" << logText();
        for (const QString &line : lines) {
            EXPECT_FALSE(line.startsWith(QStringLiteral("Операцията е спряна"))) << logText();
            EXPECT_NE(line, kFinished);
        }
        // After the question before the move, the box: where it stopped, and what comes.
        const QString box = recordedMessages().texts().value(1);
        EXPECT_TRUE(box.startsWith(QStringLiteral("Операцията е прекъсната: %1\n").arg(c.stop))) << box.toStdString();
        EXPECT_TRUE(box.endsWith(QStringList{howFar, kLater, kWayOn}.join(u'\n'))) << box.toStdString();

        c.gone();
        memoryMessageLog().clear();
        nextStart();
        EXPECT_TRUE(log().contains(kFinished)) << logText();
        EXPECT_FALSE(journalLeft());
        EXPECT_EQ(changedSince(whole), QStringList());

        // Killed right after each step of the run that stops.
        restoreProject(before);
        c.obstacle();
        const int steps = countSteps(stopped);
        c.gone();
        for (int step = 1; step <= steps; ++step) {
            SCOPED_TRACE(testing::Message() << "killed after step " << step << " of " << steps);
            restoreProject(before);
            c.obstacle();
            ASSERT_TRUE(killedAtStep(step, stopped));
            c.gone();
            const bool unfinished = journalLeft();
            memoryMessageLog().clear();
            nextStart();
            EXPECT_FALSE(journalLeft());
            const bool done = changedSince(whole).isEmpty();
            EXPECT_TRUE(done || (!unfinished && changedSince(before).isEmpty()))
                << changedSince(whole).join(u' ').toStdString();
            EXPECT_EQ(log().contains(kFinished), unfinished && done) << logText();
        }
    }
}

// A stale kept copy that is another name of the source's own file: 3/~replaced_132.yrd
// and 3/~replaced_132.yrs are hard links of 132.yrd and 132.yrs, as an interrupted copy
// over 132 leaves them once its journal is gone. A move 132 → 1002 on the page says
// "Данните са записани!" only with 132's files gone: the project is what the move leaves
// without the stale names, nothing left under a kept name. The same for a range move
// 100..104 by +5 with 2/~replaced_100.yrd another name of 100.yrd. Killed right after any
// step, the next start leaves the project before the move or after it.
TEST_F(TransferOutcomeTest, AStaleSecondNameUnderAKeptNameNeverKeepsTheSource)
{
    writeOtdel(132, 2);
    for (int otd = 100; otd <= 104; ++otd)
        writeOtdel(otd, 1, false);
    for (const auto &table : kSideTables) {
        addRow(table.first, 132, QStringLiteral("а"), QStringLiteral("132a"));
        addRow(table.first, 100, QStringLiteral("б"), QStringLiteral("100b"));
    }
    const QMap<QString, QByteArray> before = projectFiles();
    const QMap<QString, QByteArray> movedOne = uninterrupted({132, 1002, true, false});
    const QMap<QString, QByteArray> movedRange = afterRange(100, 104, 5, false);
    const auto secondNames = [&](std::initializer_list<const char *> names) {
        for (const char *name : names) {
            const QString file = dir.file(QString::fromLatin1(name));
            const QString kept = QFileInfo(file).dir().filePath(QStringLiteral("~replaced_") + QFileInfo(file).fileName());
            ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(kept).constData()), 0);
        }
    };
    const struct {
        const char *name;
        std::function<void()> stale;
        std::function<void()> run;
        const QMap<QString, QByteArray> &moved;
    } cases[] = {
        {"a move of 132", [&] { secondNames({"3/132.yrd", "3/132.yrs"}); },
         [&] { transfer(132, 1002, true, false); }, movedOne},
        {"a range move of 100..104", [&] { secondNames({"2/100.yrd"}); }, [&] { moveRange(100, 104, 5, false); },
         movedRange},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        restoreProject(before);
        c.stale();
        recordedMessages().clear();
        memoryMessageLog().clear();
        c.run();
        EXPECT_FALSE(journalLeft());
        EXPECT_EQ(changedSince(c.moved), QStringList());
        EXPECT_EQ(keptCopies(), QStringList());
        if (&c.moved == &movedOne) {
            EXPECT_EQ(status(), QStringLiteral("Данните са записани!"));
        } else {
            EXPECT_TRUE(log().contains(QStringLiteral("Общо преместени отдели: 5 броя"))) << logText();
        }

        restoreProject(before);
        c.stale();
        const int steps = countSteps(c.run);
        for (int step = 1; step <= steps; ++step) {
            SCOPED_TRACE(testing::Message() << "killed after step " << step << " of " << steps);
            restoreProject(before);
            c.stale();
            ASSERT_TRUE(killedAtStep(step, c.run));
            const bool unfinished = journalLeft();
            memoryMessageLog().clear();
            nextStart();
            EXPECT_FALSE(journalLeft());
            // Before, the stale names may be there or cleared away.
            QStringList changed = changedSince(before);
            changed.removeIf([](const QString &name) { return name.contains(QStringLiteral("~replaced_")); });
            EXPECT_TRUE(changedSince(c.moved).isEmpty() || (changed.isEmpty() && !log().contains(kFinished)))
                << changedSince(c.moved).join(u' ').toStdString();
            EXPECT_EQ(log().contains(kFinished), unfinished) << logText();
        }
    }
}

// A move 132 → 1002 killed right after any step; where the kill left 132.yrd's name
// empty (the file set aside under its kept name, to be removed once the move is done),
// a folder, a FIFO or a file the user may not read is put there. The next start says
// no more than the disk holds: done, only with 132's data in 1002, nothing under a kept
// name and the journal gone; never that nothing was done; and while it does not finish,
// the journal stays and the window names the kept copy and what to do. 132's data is
// never under a kept name alone with the journal gone. What was put at 132.yrd is no
// file of 132's and stays as it is. With it gone, the start after leaves the project as
// the move leaves it.
TEST_F(TransferOutcomeTest, SomethingPutWhereASourceWasSetAsideIsNeverTakenForIt)
{
    writeOtdel(132, 2);
    for (const auto &table : kSideTables)
        addRow(table.first, 132, QStringLiteral("а"), QStringLiteral("132a"));
    const QMap<QString, QByteArray> before = projectFiles();
    const QMap<QString, QByteArray> moved = uninterrupted({132, 1002, true, false});
    const QString yrd = OtdelKindPath(dir.path(), 132, kOtdelYrd);
    const QString keptYrd = dir.file(QStringLiteral("3/~replaced_132.yrd"));
    const QByteArray yrdName = QFile::encodeName(yrd);
    const auto move = [&] { transfer(132, 1002, true, false); };
    const int steps = countSteps(move);
    // Each step where the kill leaves 132.yrd's name empty meets one of the three, in turn.
    const char *const obstacles[] = {"a folder", "a FIFO", "a file the user may not read"};
    int met = 0;
    for (int step = 1; step <= steps; ++step) {
        {
            const char *obstacle = obstacles[met % 3];
            SCOPED_TRACE(testing::Message() << "killed after step " << step << " of " << steps << ", then " << obstacle);
            QFile::remove(keptYrd);
            restoreProject(before);
            ASSERT_TRUE(killedAtStep(step, move));
            struct stat st {};
            if (::lstat(yrdName.constData(), &st) == 0)
                continue; // the kill left 132.yrd where it was
            ++met;
            const bool unreadable = obstacle[2] == 'f' && obstacle[7] == 'u';
            if (obstacle[2] == 'f' && obstacle[3] == 'o') {
                ASSERT_TRUE(QDir().mkdir(yrd));
            } else if (obstacle[2] == 'F') {
                ASSERT_EQ(::mkfifo(yrdName.constData(), 0600), 0);
            } else {
                // A record's worth, which the clearing of empty compartments leaves.
                dir.write(QStringLiteral("3/132.yrd"), QByteArray("not 132's").repeated(100));
            }
            removeProjectLeftovers(dir.path());
            const auto atTheStart = [&] {
                if (unreadable) {
                    ASSERT_EQ(::chmod(yrdName.constData(), 0), 0);
                }
                memoryMessageLog().clear();
                nextStart();
                const QStringList lines = log();
                const bool journal = journalLeft();
                // What differs from the move's end, but what was put at 132.yrd.
                QStringList changed = changedSince(moved);
                changed.removeAll(QStringLiteral("3/132.yrd"));
                EXPECT_FALSE(lines.contains(kUndone)) << logText();
                if (lines.contains(kFinished)) {
                    EXPECT_FALSE(journal);
                    EXPECT_EQ(changed, QStringList());
                }
                if (journal) {
                    EXPECT_TRUE(lines.contains(kLater)) << logText();
                    EXPECT_TRUE(lines.join(u'\n').contains(QDir::toNativeSeparators(keptYrd))) << logText();
                } else {
                    EXPECT_EQ(keptCopies(), QStringList());
                    EXPECT_EQ(changed, QStringList());
                }
            };
            if (unreadable)
                runAsUnprivilegedUser({dir.path(), program.path()}, atTheStart);
            else
                atTheStart();
            // What was put there stays as it was put.
            ASSERT_EQ(::lstat(yrdName.constData(), &st), 0);
            EXPECT_TRUE(obstacle[2] == 'f' && obstacle[3] == 'o' ? S_ISDIR(st.st_mode)
                        : obstacle[2] == 'F'                    ? S_ISFIFO(st.st_mode)
                                                                : S_ISREG(st.st_mode));
            if (S_ISDIR(st.st_mode))
                ASSERT_TRUE(QDir().rmdir(yrd));
            else
                ASSERT_TRUE(QFile::remove(yrd));
            nextStart();
            EXPECT_FALSE(journalLeft());
            EXPECT_EQ(changedSince(moved), QStringList());
        }
    }
    EXPECT_GE(met, 3);
}

// A range move 100..104 by +10 whose 102 cannot be set aside whole: the disk refuses the
// rename of 102.yrs (EACCES) and then the put-back of 102.yrd (EIO). The window says
// each line of the failure once, beside the compartment, and not again at the end: that
// 102 cannot be deleted, which file and why, which one could not be put back, what is
// left where, and that the operation will be finished. The next start finishes the whole
// range.
TEST_F(TransferOutcomeTest, AFailedPutBackInARangeIsSaidOnce)
{
    for (int otd = 100; otd <= 104; ++otd)
        writeOtdel(otd, 1);
    const QMap<QString, QByteArray> whole = afterRange(100, 104, 10, false);
    const QString yrd = dir.file(QStringLiteral("2/102.yrd"));
    const QString yrs = dir.file(QStringLiteral("2/102.yrs"));
    const QString keptYrd = dir.file(QStringLiteral("2/~replaced_102.yrd"));
    memoryMessageLog().clear();
    recordedMessages().clear();
    {
        RenameRefusal refused([&](const std::string &from, const std::string &) {
            return from == QFile::encodeName(yrs).toStdString()       ? EACCES
                   : from == QFile::encodeName(keptYrd).toStdString() ? EIO
                                                                       : 0;
        });
        moveRange(100, 104, 10, false);
    }
    const QStringList lines = log();
    const QStringList said = {
        QStringLiteral("Oтдел 102 не може да бъде изтрит!"),
        QStringLiteral("Файл %1 не може да бъде изтрит (%2)").arg(QDir::toNativeSeparators(yrs), fileErrorReason(EACCES)),
        QStringLiteral("Файл %1 не може да бъде възстановен от %2 (%3)")
            .arg(QDir::toNativeSeparators(yrd), QDir::toNativeSeparators(keptYrd), fileErrorReason(EIO)),
        kLater,
        kWayOn,
    };
    for (const QString &line : said)
        EXPECT_EQ(lines.count(line), 1) << line.toStdString() << "\n" << logText();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const QString &line) { return line.startsWith(QStringLiteral("Отдел 102 е записан във 112")); }),
              1)
        << logText();
    EXPECT_FALSE(lines.contains(kUndone));
    EXPECT_TRUE(journalLeft());
    EXPECT_TRUE(QFileInfo::exists(keptYrd));

    memoryMessageLog().clear();
    nextStart();
    EXPECT_TRUE(log().contains(kFinished)) << logText();
    EXPECT_FALSE(journalLeft());
    EXPECT_EQ(changedSince(whole), QStringList());
}

} // namespace
