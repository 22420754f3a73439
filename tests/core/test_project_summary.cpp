/*
 * Checks the project summary in two ways: ProjectSummary fed with records built in memory, and the
 * path from compartment data files on disk through the N4 action to the message window. record()
 * builds a zeroed subcompartment record with stand rows, and writeCompartment() stores a list of
 * them as one compartment's data file. Each window test opens the project before it triggers N4.
 * The totals tests pin down which kinds, groups and rows add to which sums, with areas kept in
 * tenths of a hectare. The window tests cover a project swap during the scan, and read-only,
 * unreadable, FIFO and oversized data files.
 */
#include "MainWindowFixture.h"

#include "support/Unprivileged.h"

#include "core/project/ProjectSummary.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentRecord.h"
#include "core/util/ElapsedTime.h"

#include <QDateTime>
#include <QMenuBar>

#include <cstring>
#include <functional>

#include <sys/stat.h>

namespace {

// One stand row of a record. The StandRowsAndOverstorey cases call uch, etaj, pyl and b
// participation, storey, density and bonitet. The totals add v, vk, polz and polzk as stock, stock
// with branches, use and use with branches.
struct Row {
    int uch, etaj, pyl, b, v, vk, polz, polzk;
};

// Builds a record for compartment otd with area in tenths of a hectare (125 prints as 12.5 ха),
// kind vp and forest group vg. Row i fills slot i of each per-row array and marks it used with
// DRV[i] = 1. The narrowing casts keep only the low bits, so values must fit quint8 or quint16,
// and the rows must fit the record's arrays.
TPodotdelRec record(int otd, int area, int vp, int vg, QList<Row> rows = {})
{
    TPodotdelRec r;
    // Zeroing first makes every slot without a row read as unused and every field not set here
    // read as zero; the zero volume totals of records without rows depend on this.
    std::memset(&r, 0, sizeof r);
    r.OTD = quint16(otd);
    r.AREA = area;
    r.VP = quint16(vp);
    r.VG = quint8(vg);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Row &row = rows[i];
        r.DRV[i] = 1;
        r.UCH[i] = quint8(row.uch);
        r.ETAJ[i] = quint8(row.etaj);
        r.PYL[i] = quint8(row.pyl);
        r.B[i] = quint8(row.b);
        r.V[i] = quint16(row.v);
        r.VK[i] = quint16(row.vk);
        r.POLZ[i] = quint16(row.polz);
        r.POLZK[i] = quint16(row.polzk);
    }
    return r;
}

void writeCompartment(const QString &project, int otd, const QList<TPodotdelRec> &records)
{
    // ASSERT_TRUE in a helper returns only from the helper, so a failed write is reported with its
    // error text while the calling test goes on.
    QString error;
    ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(project, otd), records, &error)) << error.toStdString();
}

QString groupName(int group)
{
    // text() takes each group's label from this callback. Only codes 1 to 7 that got area produce
    // a line, as AreasByKindAndGroup shows with groups 0 and 8.
    return QStringLiteral("група %1").arg(group);
}

TEST(ProjectSummaryTotals, DwarfPineOnlyProject)
{
    // Two kind-6 records of 125 and 30 tenths give 155, printed as 15.5 ха in every area line,
    // Клек included. With no stand rows every volume line is 0. Lines end in \r\n, a blank line
    // separates the blocks, and the text has no final line break.
    ProjectSummary summary;
    summary.addRecord(record(1, 125, 6, 5));
    summary.addRecord(record(1, 30, 6, 5));
    EXPECT_EQ(summary.text(QStringLiteral("ДГС Клек"), QStringLiteral("2024"), groupName),
              QStringLiteral("ДГС Клек 2024\r\n\r\n"
                             "Дървопроизводителна площ: 15.5 ха\r\n"
                             "Залесена площ: 15.5 ха\r\n"
                             "Незалесена площ: 0.0 ха\r\n"
                             "Клек: 15.5 ха\r\n\r\n"
                             "Обща площ: 15.5 ха\r\n"
                             "група 5: 15.5 ха\r\n\r\n"
                             "Запас: 0 куб.м\r\n"
                             "Ползване: 0 куб.м\r\n\r\n"
                             "Запас с клони: 0 куб.м\r\n"
                             "Ползване с клони: 0 куб.м\r\n\r\n"
                             "Запас надлесни: 0 куб.м\r\n"
                             "Запас надлесни с клони: 0 куб.м"));
}

TEST(ProjectSummaryTotals, AreasByKindAndGroup)
{
    ProjectSummary summary;
    summary.addRecord(record(1, 100, 1, 0));  // no forest group
    summary.addRecord(record(1, 50, 1, 8));   // a code above 7
    summary.addRecord(record(1, 20, 9, 2));   // unforested, timber-producing
    summary.addRecord(record(1, 7, 10, 2));   // neither
    summary.addRecord(record(1, 3, 1, 7));    // the last forest group
    // Total 100+50+20+7+3 = 180. Timber area leaves out only the kind-10 record: 180-7 = 173.
    // Forested is kind 1 alone: 100+50+3 = 153. Unforested is the rest: 20+7 = 27.
    EXPECT_EQ(summary.totalArea, 180);
    EXPECT_EQ(summary.timberArea, 173);
    EXPECT_EQ(summary.forestedArea, 153);
    EXPECT_EQ(summary.unforestedArea, 27);
    const QString text = summary.text(QStringLiteral("П"), QStringLiteral("1"), groupName);
    // Group 2 (20+7 = 27 → 2.7 ха) and group 7 (3 → 0.3 ха) follow the total directly, in code
    // order. Groups 0 and 8 get no line though they hold 15.0 ха.
    EXPECT_TRUE(text.contains(QStringLiteral("Обща площ: 18.0 ха\r\nгрупа 2: 2.7 ха\r\nгрупа 7: 0.3 ха\r\n\r\nЗапас")))
        << text.toStdString();
    // One rule for the decimal point: the one the elapsed-time text uses.
    const QDateTime start = QDateTime::currentDateTime();
    // Character 1 of the text for 1250 ms is taken as the separator, which needs exactly one digit
    // before it. The check below then ties the summary's decimal point to that same separator.
    const QChar point = FormatElapsedSeconds(start.addMSecs(1250), start).at(1);
    EXPECT_TRUE(text.contains(QStringLiteral("Обща площ: 18") + point + QStringLiteral("0 ха")));
    // No record has group 1, so no line may name it.
    EXPECT_FALSE(text.contains(QStringLiteral("група 1")));
}

TEST(ProjectSummaryTotals, StandRowsAndOverstorey)
{
    // Each case is one row with v 100, vk 110, polz 10 and polzk 11 in a 10-tenth record of group
    // 1. The stock field holds what must reach the stand sums, and over holds what must reach the
    // overstorey sums.
    const struct {
        const char *what;
        Row row;
        int vp;
        qint64 stock, over;
    } cases[] = {
        {"storey", {0, 1, 0, 0, 100, 110, 10, 11}, 1, 100, 0},
        {"participation", {10, 0, 0, 0, 100, 110, 10, 11}, 1, 100, 0},
        {"density", {0, 0, 7, 0, 100, 110, 10, 11}, 1, 100, 0},
        {"bonitet", {0, 0, 0, 2, 100, 110, 10, 11}, 1, 100, 0},
        {"species and stock only", {0, 0, 0, 0, 100, 110, 10, 11}, 1, 0, 100},
        {"unforested kind", {10, 1, 7, 2, 100, 110, 10, 11}, 7, 0, 0},
    };
    // A row counts toward stock and use once any of uch, etaj, pyl or b is non-zero on kind 1. If
    // all four are zero, its v and vk go to the overstorey sums and its polz and polzk go nowhere.
    // On kind 7 even a full row adds to no sum.
    for (const auto &c : cases) {
        ProjectSummary summary;
        summary.addRecord(record(1, 10, c.vp, 1, {c.row}));
        EXPECT_EQ(summary.stock, c.stock) << c.what;
        EXPECT_EQ(summary.stockWithBranches, c.stock ? 110 : 0) << c.what;
        EXPECT_EQ(summary.use, c.stock ? 10 : 0) << c.what;
        EXPECT_EQ(summary.useWithBranches, c.stock ? 11 : 0) << c.what;
        EXPECT_EQ(summary.overstoreyStock, c.over) << c.what;
        EXPECT_EQ(summary.overstoreyStockWithBranches, c.over ? 110 : 0) << c.what;
    }
}

class ProjectInfoTest : public MainWindowTest {};

TEST_F(ProjectInfoTest, SummaryOfASmallProjectInTheMessageWindow)
{
    start();
    const QString folder = makeProject(projects, QStringLiteral("Малък"));
    // Compartment 3 holds a kind-1, group-1 record of 120 with two rows and a kind-9, group-0
    // record of 40. Compartment 41 holds a kind-6, group-5 record of 55 whose row has only
    // volumes. The expected totals: 215 → 21.5 ха; forested 120+55 → 17.5; unforested 40 → 4.0;
    // stock 150+80 = 230; use 20; with branches 170+90 = 260 and 22; overstorey 12 and 14 from the
    // dwarf pine row.
    writeCompartment(folder, 3, {record(3, 120, 1, 1, {{6, 1, 7, 2, 150, 170, 20, 22}, {4, 1, 7, 3, 80, 90, 0, 0}}),
                                 record(3, 40, 9, 0)});
    writeCompartment(folder, 41, {record(41, 55, 6, 5, {{0, 0, 0, 0, 12, 14, 0, 0}})});
    frmOpenProject->OpenProject(folder, false);

    item("N4")->trigger();
    // No recorded dialog message means no file failed. shownCount 1 means the message window was
    // shown once.
    ASSERT_EQ(recordedMessages().texts(), QStringList());
    EXPECT_EQ(memoryMessageLog().shownCount, 1);
    // Here the main window supplies the group labels: group 1 prints as Иглолистни and group 5 as
    // Клек.
    EXPECT_EQ(memoryMessageLog().lines(),
              QStringList({QStringLiteral("ДГС Малък 2024"), QString(),
                           QStringLiteral("Дървопроизводителна площ: 21.5 ха"), QStringLiteral("Залесена площ: 17.5 ха"),
                           QStringLiteral("Незалесена площ: 4.0 ха"), QStringLiteral("Клек: 5.5 ха"), QString(),
                           QStringLiteral("Обща площ: 21.5 ха"), QStringLiteral("Иглолистни: 12.0 ха"),
                           QStringLiteral("Клек: 5.5 ха"), QString(), QStringLiteral("Запас: 230 куб.м"),
                           QStringLiteral("Ползване: 20 куб.м"), QString(), QStringLiteral("Запас с клони: 260 куб.м"),
                           QStringLiteral("Ползване с клони: 22 куб.м"), QString(),
                           QStringLiteral("Запас надлесни: 12 куб.м"), QStringLiteral("Запас надлесни с клони: 14 куб.м")}));
    // Once the summary returns, no scan is running and the menu bar is enabled.
    EXPECT_FALSE(main->isScanRunning());
    EXPECT_TRUE(main->menuBar()->isEnabled());
}

// While the summary runs, the open-project dialog (modeless) can neither close the
// project nor open another, and the summary carries the title of the project it scanned.
TEST_F(ProjectInfoTest, NoProjectChangesWhileTheSummaryRuns)
{
    start();
    const QString first = makeProject(projects, QStringLiteral("Първи"));
    const QString second = makeProject(projects, QStringLiteral("Втори"));
    writeCompartment(first, 3, {record(3, 120, 1, 1)});
    frmOpenProject->OpenProject(first, false);
    struct Intruder : ProgressSink {
        // Called from inside the scan. The first call closes the project and opens the second one;
        // done keeps later calls from trying again.
        void processEvents() override
        {
            if (done)
                return;
            done = true;
            frmOpenProject->CloseProject();
            frmOpenProject->OpenProject(second, false);
        }
        QString second;
        bool done = false;
    } intruder;
    intruder.second = second;
    setProgressSink(&intruder);
    item("N4")->trigger();
    // The sink is a local object, so it is unset as soon as the scan ends, before anything else
    // can call it.
    setProgressSink(nullptr);
    // Without at least one call, the checks below would pass with no swap ever attempted.
    ASSERT_TRUE(intruder.done);
    EXPECT_EQ(appState().ProjectDir, QDir::cleanPath(first));
    ASSERT_FALSE(memoryMessageLog().lines().isEmpty());
    EXPECT_EQ(memoryMessageLog().lines().first(), QStringLiteral("ДГС Първи 2024"));
}

TEST_F(ProjectInfoTest, ReadOnlyDataFilesAreSummedAndLeftAlone)
{
    start();
    const QString folder = makeProject(projects, QStringLiteral("Само четене"));
    writeCompartment(folder, 7, {record(7, 33, 1, 2)});
    frmOpenProject->OpenProject(folder, false);
    const QString path = OtdelFilePath(folder, 7);
    const QByteArray before = TestDir::read(path);
    // Only read permission is left, for owner, group and others. The summary still totals 33 → 3.3
    // ха with no message, and the byte comparison afterwards shows it wrote nothing.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);

    item("N4")->trigger();
    EXPECT_TRUE(recordedMessages().texts().isEmpty());
    EXPECT_TRUE(memoryMessageLog().lines().contains(QStringLiteral("Обща площ: 3.3 ха")));
    EXPECT_EQ(TestDir::read(path), before);
}

TEST_F(ProjectInfoTest, UnreadableDataFileStopsTheSummary)
{
    start();
    const QString folder = makeProject(projects, QStringLiteral("Счупен"));
    writeCompartment(folder, 1, {record(1, 10, 1, 1)});
    writeCompartment(folder, 2, {record(2, 10, 1, 1)});
    frmOpenProject->OpenProject(folder, false);
    // A data file held by another program: it cannot be read.
    const QString path = OtdelFilePath(folder, 1);
    QFile::setPermissions(path, QFileDevice::Permissions());
    // A privileged user reads files whatever their permission bits, so the trigger runs through
    // runAsUnprivilegedUser with the project and program folders. The single message names the
    // path, the message window stays unshown and the project stays open.
    runAsUnprivilegedUser({projects.path(), program.path()}, [&] {
        item("N4")->trigger();
        ASSERT_EQ(recordedMessages().texts().size(), 1);
        EXPECT_EQ(recordedMessages().texts().first(),
                  QStringLiteral("Неможе да бъде отворен файл %1 (нямате права за достъп до файла).").arg(path));
        EXPECT_EQ(memoryMessageLog().shownCount, 0);
        EXPECT_TRUE(appState().ProjectOpen);
    });
}

// A FIFO under a data file's name, or a data file of several GB (sparse; a 64 GB one
// crashed the summary), is named in the message window and left out; the summary of
// the other compartments is there, and the scan goes on past it.
TEST_F(ProjectInfoTest, WhatIsNoDataFileIsNamedAndTheOthersSummed)
{
    start();
    const QString folder = makeProject(projects, QStringLiteral("Чудат"));
    writeCompartment(folder, 1, {record(1, 10, 1, 1)});
    writeCompartment(folder, 2, {record(2, 20, 1, 1)});
    writeCompartment(folder, 3, {record(3, 40, 1, 1)});
    frmOpenProject->OpenProject(folder, false);
    const QString path = OtdelFilePath(folder, 2);
    const struct {
        const char *what;
        std::function<void()> put;
        QString line;
    } cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         QStringLiteral("Пропуснат е файл %1, който не е обикновен файл.").arg(path)},
        {"a file of 64 GB", [&] {
             // The file is written again, then grown to 64 << 30 = 68,719,476,736 bytes, far past
             // the 256 MB named in the notice.
             writeCompartment(folder, 2, {record(2, 20, 1, 1)});
             ASSERT_TRUE(QFile::resize(path, qint64(64) << 30));
         },
         QStringLiteral("Пропуснат е файл %1, който е по-голям от 256 MB.").arg(path)},
    };
    // Each case replaces compartment 2's file, so the old file is removed first: the regular file
    // before the FIFO, and the FIFO before the large file. Both logs are cleared so that only this
    // run's output is checked.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QFile::remove(path));
        c.put();
        recordedMessages().clear();
        memoryMessageLog().clear();
        item("N4")->trigger();
        EXPECT_EQ(recordedMessages().texts(), QStringList());
        const QStringList lines = memoryMessageLog().lines();
        // Compartments 1 and 3 give 10+40 = 50 → 5.0 ха, so the skipped file added nothing and the
        // scan went on past it. The skip notice is the window's last line, not a dialog.
        EXPECT_TRUE(lines.contains(QStringLiteral("Обща площ: 5.0 ха"))) << lines.join(u'\n').toStdString();
        EXPECT_EQ(lines.value(lines.size() - 1), c.line);
    }
}

} // namespace
