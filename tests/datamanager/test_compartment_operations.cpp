#include "core/app/AppState.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/project/ProjectLeftovers.h"
#include "datamanager/CompanionFiles.h"
#include "datamanager/CompartmentOperations.h"
#include "platform/DbfTable.h"
#include "support/FileTree.h"
#include "support/KillAt.h"
#include "support/TestFiles.h"
#include "support/TestProject.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// A record of the kind: the compartment number at its offset, the rest a pattern that
// tells records apart.
QByteArray kindRecord(const OtdelFileKind &kind, int otd, int index)
{
    QByteArray r(kind.recordSize, char('a' + index));
    r[kind.otdOffset] = char(otd & 0xFF);
    r[kind.otdOffset + 1] = char(otd >> 8);
    return r;
}

QByteArray kindFile(const OtdelFileKind &kind, int otd, int records)
{
    QByteArray bytes;
    for (int i = 0; i < records; ++i)
        bytes += kindRecord(kind, otd, i);
    return bytes;
}

struct SideRow {
    int otd;
    QString pod;
    QString value;
    bool operator==(const SideRow &) const = default;
};

class CompartmentOperationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(BuildPodotdelNames());
        openTestProject(dir.path());
        DbfTable table;
        ASSERT_TRUE(table.create(dir.file(QStringLiteral("imoti.dbf")),
                                 {DbfField::integer(QStringLiteral("OTD")), DbfField::character(QStringLiteral("POD"), 10),
                                  DbfField::character(QStringLiteral("IMOT_ID"), 32)}));
        ASSERT_TRUE(table.create(dir.file(QStringLiteral("podotd.dbf")),
                                 {DbfField::integer(QStringLiteral("OTD")), DbfField::character(QStringLiteral("POD"), 10),
                                  DbfField::integer(QStringLiteral("OTD_OLD")),
                                  DbfField::character(QStringLiteral("POD_OLD"), 10),
                                  DbfField::character(QStringLiteral("ZABELEJKA"), 10)}));
    }

    // Compartment otd with its data file and, as asked, its companions.
    void writeOtdel(int otd, int records, bool companions = true)
    {
        for (const OtdelFileKind &kind : kOtdelFileKinds) {
            if (&kind != &kOtdelFileKinds[0] && !companions)
                continue;
            dir.write(QStringLiteral("%1/%2.%3").arg(otd / 40).arg(otd).arg(QLatin1String(kind.extension)),
                      kindFile(kind, otd, records));
        }
    }

    QByteArray file(int otd, const OtdelFileKind &kind) const
    {
        const QString path = OtdelKindPath(dir.path(), otd, kind);
        return QFileInfo::exists(path) ? TestDir::read(path) : QByteArray("<none>");
    }

    void addImoti(int otd, const QString &pod, const QString &id)
    {
        DbfTable table;
        ASSERT_TRUE(table.open(dir.file(QStringLiteral("imoti.dbf"))));
        DbfRow row = table.newRow();
        row.setInteger(u"OTD", otd);
        row.setText(u"POD", pod);
        row.setText(u"IMOT_ID", id);
        ASSERT_GE(table.append(row), 0);
    }

    QList<SideRow> imoti() const
    {
        DbfTable table;
        EXPECT_TRUE(table.open(dir.file(QStringLiteral("imoti.dbf")), DbfTable::Mode::ReadOnly));
        QList<SideRow> rows;
        table.forEachRow([&](int, const DbfRow &row) {
            rows.append({int(row.integer(u"OTD")), row.text(u"POD"), row.text(u"IMOT_ID")});
            return true;
        });
        return rows;
    }

    TestDir dir;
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

// A range move killed at any moment (between its steps, or in the middle of a write)
// leaves every file old or new, and the next start of the data manager completes it:
// the files and the side-table rows end as an uninterrupted move leaves them.
TEST_F(CompartmentOperationsTest, ARangeMoveKilledAtAnyMomentIsCompletedAtTheNextStart)
{
    // 10..12 up by one: each compartment moves onto the one moved before it.
    writeOtdel(10, 2, false);
    writeOtdel(11, 1, false);
    writeOtdel(12, 1, false);
    dir.write(QStringLiteral("0/12.yrs"), kindFile(kOtdelYrs, 12, 2));
    for (int otd : {10, 11, 12, 30})
        addImoti(otd, QStringLiteral("а"), QString::number(otd));
    const QMap<QString, QByteArray> initial = filesUnder(dir.path());
    const auto move = [](const QString &project) {
        return [project] { MoveOtdelRange(project, {10, 12, 1, false}); };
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
    setProgressSink(&counter);
    move(uninterrupted.path())();
    setProgressSink(nullptr);
    const int pauses = counter.unfinishedUntil;
    const QMap<QString, QByteArray> moved = filesUnder(uninterrupted.path());
    ASSERT_EQ(moved.value(QStringLiteral("0/13.yrs")), kindFile(kOtdelYrs, 13, 2));

    struct Kill {
        int pause;
        rlim_t sizeLimit;
    };
    QList<Kill> kills;
    for (int pause = 1; pause <= pauses; ++pause)
        kills.append({pause, RLIM_INFINITY});
    // In the middle of a copy of each kind, of the journal and of a new side table.
    for (rlim_t limit : {100, 600, 800, 1000, 1500})
        kills.append({INT_MAX, limit});
    for (const Kill &kill : kills) {
        SCOPED_TRACE(testing::Message() << "pause " << kill.pause << ", size " << kill.sizeLimit);
        ScratchDir run;
        copyTree(dir.path(), run.path());
        if (!runKilled(move(run.path()), kill.pause, kill.sizeLimit))
            continue;
        const QMap<QString, QByteArray> killed = filesUnder(run.path());
        for (auto it = killed.constBegin(); it != killed.constEnd(); ++it) {
            if (QFileInfo(it.key()).fileName().startsWith(u'~') || it.key() == kOtdelTransferJournal)
                continue;
            EXPECT_TRUE(it.value() == initial.value(it.key()) || it.value() == moved.value(it.key()))
                << it.key().toStdString() << " is neither old nor new";
        }
        // The next start: the project opens, then the data manager. A move killed
        // before its journal was written has not begun; one whose journal is gone has
        // ended.
        const bool unfinished = killed.contains(kOtdelTransferJournal);
        CompleteOtdelTransfer(run.path());
        removeProjectLeftovers(run.path());
        const QMap<QString, QByteArray> after = filesUnder(run.path());
        EXPECT_TRUE(after == moved || (!unfinished && after == initial))
            << QStringList(after.keys()).join(u' ').toStdString();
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

} // namespace
