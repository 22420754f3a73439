/*
 * Drives the data manager's area and Natura 2000 import pages through their public slots and
 * buttons, in a test project opened in a scratch directory that holds one subcompartment record.
 * Each test chooses a CSV file on a page, checks the grid, the status bar and the recorded message
 * boxes, then clicks the page's buttons and reads the compartment file back to see what was
 * written. The stop test installs a progress sink before loading and removes it afterwards, while
 * a zero-interval timer plays the user who clicks stop. A refused file must leave the file edit
 * and the grid as they were.
 */
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/nomenclature/SideNomenclatures.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "core/record/SubcompartmentRecord.h"
#include "core/forms/TfrmProgress.h"
#include "datamanager/forms/ImportPages.h"
#include "datamanager/forms/TfrmDataManager.h"
#include "platform/CodePage.h"
#include "support/FileTree.h"
#include "support/TestFiles.h"
#include "support/TestProject.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ImportPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The names table must be built first, because PodotdelNameToCode below takes the code for
        // "а" from it.
        ASSERT_TRUE(BuildPodotdelNames());
        openTestProject(dir.path());
        // The one zone's code matches the zone named in the Natura CSV lines, and the NATURA1
        // check expects the 1 that leads this entry.
        NaturaZonesTable = {
            {1, QStringLiteral("BG0000287"), {}, QStringLiteral("BG0000287"), QStringLiteral("Зона едно"), 127}};
        // Area 42 is reported by the pages as 4.2 ha, and V[0] is set so the delete test can see
        // that it too is zeroed.
        TPodotdelRec r{};
        r.OTD = 1;
        r.POD = PodotdelNameToCode(QStringLiteral("а"));
        r.AREA = 42;
        r.V[0] = 300;
        // Compartment 1 lives under directory 0, the same otd / 40 layout the notes fixture uses.
        dir.write(QStringLiteral("0/1.yrd"), podotdelRecordBytes(r));
        area = manager.findChild<AreaPage *>();
        natura = manager.findChild<NaturaPage *>();
        ASSERT_TRUE(area && natura);
        // Index 1 is the area tab; the Natura tests switch to index 2 themselves.
        manager.PageControl1->setCurrentIndex(1);
        manager.show();
    }

    void TearDown() override { manager.close(); }

    // Encodes the text as Windows-1251 and writes it to in.csv, returning its path; each call
    // overwrites the same file.
    QString csv(const char *utf8) { return dir.write(QStringLiteral("in.csv"), codepage::encodeWin1251(QString::fromUtf8(utf8))); }

    static QStringList titles(const QTableView *grid)
    {
        QStringList list;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            list.append(grid->model()->headerData(c, Qt::Horizontal).toString());
        return list;
    }

    TestDir dir;
    TfrmDataManager manager;
    AreaPage *area = nullptr;
    NaturaPage *natura = nullptr;
};

TEST_F(ImportPagesTest, TheAreaPageShowsTheLoadedAreasAndDeletesAll)
{
    EXPECT_TRUE(area->chbDontCalcManualZAP->isChecked());
    area->areaFileChosen(csv("ОТДЕЛ;ПОДОТДЕЛ;ПЛОЩ\r\n1;а;4.2\r\n1;б;0.5\r\n"), AreaPage::AreaFilter::Csv);
    // The headers come back lower-cased from the file's header line.
    EXPECT_EQ(titles(area->DBGridArea), (QStringList{QStringLiteral("отдел"), QStringLiteral("подотдел"), QStringLiteral("площ")}));
    ASSERT_EQ(area->DBGridArea->model()->rowCount(), 2);
    EXPECT_EQ(area->DBGridArea->model()->index(1, 1).data().toString(), QStringLiteral("б"));
    // 4.2 + 0.5 = 4.7 ha over both rows, although only 1:а exists in the project.
    EXPECT_EQ(area->StatusBarArea->currentMessage(), QStringLiteral("Прочетени 2 подотдела с площ 4.7 ха"));

    QTest::mouseClick(manager.findChild<QPushButton *>(QStringLiteral("btnAreaDelete")), Qt::LeftButton);
    // The second entry counts only 1:а with 4.2 ha, since 1:б has no record to clear.
    ASSERT_EQ(recordedMessages().entries.size(), 2);
    EXPECT_EQ(recordedMessages().entries[0].caption, QStringLiteral("Изтриване на площи - ДГС Тест 2024"));
    EXPECT_EQ(recordedMessages().entries[1].text, QStringLiteral("Бяха изтрити площи в 1 подотдела с обща площ 4.2 ха."));
    QList<TPodotdelRec> records;
    ASSERT_TRUE(readOtdelRecords(OtdelFilePath(dir.path(), 1), records));
    // Unary plus yields a plain int value, so EXPECT_EQ, which takes its arguments by reference,
    // never binds to the record's field itself.
    EXPECT_EQ(+records.value(0).AREA, 0);
    EXPECT_EQ(+records.value(0).V[0], 0);
}

TEST_F(ImportPagesTest, TheNaturaPageTestsAndWritesTheLoadedZones)
{
    manager.PageControl1->setCurrentIndex(2);
    // The lines have no header row, yet the grid below shows five columns.
    natura->naturaFileChosen(csv("1;а;BG0000287;\r\n1;б;BG0000287;\r\n"));
    ASSERT_EQ(natura->DBGridNatura->model()->rowCount(), 2);
    EXPECT_EQ(titles(natura->DBGridNatura).size(), 5);
    EXPECT_EQ(natura->StatusBarNatura->currentMessage(), QStringLiteral("прочетени 2 записа"));

    // Snapshot so the test button can be shown to write nothing.
    const QByteArray before = TestDir::read(OtdelFilePath(dir.path(), 1));
    QTest::mouseClick(manager.findChild<QPushButton *>(QStringLiteral("btnNaturaTest")), Qt::LeftButton);
    EXPECT_TRUE(recordedMessages().entries.isEmpty()); // the test asks nothing
    EXPECT_EQ(TestDir::read(OtdelFilePath(dir.path(), 1)), before);
    EXPECT_TRUE(natura->StatusBarNatura->currentMessage().startsWith(
        QStringLiteral("Обхваната площ по зони натура 4.2 xa в 1 подотдела, общо 1 отдела")));
    // The missing 1:б is reported in the message log, not in a message box.
    EXPECT_TRUE(memoryMessageLog().lines().contains(QStringLiteral("Липсва подотдел 1:б за които има въведена зона натура")));

    QTest::mouseClick(manager.findChild<QPushButton *>(QStringLiteral("btnNaturaIn")), Qt::LeftButton);
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_EQ(recordedMessages().entries[0].caption, QStringLiteral("Въвеждане на зони Натура 2000 - ДГС Тест 2024"));
    QList<TPodotdelRec> records;
    ASSERT_TRUE(readOtdelRecords(OtdelFilePath(dir.path(), 1), records));
    EXPECT_EQ(records.value(0).NATURA1, 1);
}

// "Прекъсване" in the progress window stops a long area load: the project's files are
// byte for byte as before, no temporary is left, and the page still shows the file and
// the rows it showed.
TEST_F(ImportPagesTest, TheProgressWindowsStopButtonLeavesTheProjectAsItWas)
{
    // The progress window must be the sink during the load and be unset before it is destroyed
    // with this scope.
    TfrmProgress progress(&manager);
    setProgressSink(&progress);
    const QString first = csv("ОТДЕЛ;ПОДОТДЕЛ;ПЛОЩ\r\n1;а;4.2\r\n1;б;0.5\r\n");
    area->areaFileChosen(first, AreaPage::AreaFilter::Csv);
    ASSERT_EQ(area->DBGridArea->model()->rowCount(), 2);
    QByteArray big;
    // 300000 lines cycling through compartments 1 to 9999, enough that the load is still running
    // when the timer clicks.
    for (int line = 0; line < 300000; ++line)
        big += QByteArray::number(line % 9999 + 1) + ";а;1.5\r\n";
    const QString second = dir.write(QStringLiteral("big.csv"), big);
    // Every file in the project before the interrupted load, compared byte for byte afterwards.
    const QMap<QString, QByteArray> before = filesUnder(dir.path());

    // The user clicks once the load has gone some way.
    bool clicked = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        // Waits until the stop button is shown and the gauge has passed 1000, and clicks only
        // once.
        if (clicked || !progress.btnStop->isVisible() || progress.myGauge->value() < 1000)
            return;
        if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS"))
            progress.grab().save(qEnvironmentVariable("QTA_SCREENSHOTS") + QStringLiteral("/progress-stop.png"));
        EXPECT_EQ(progress.btnStop->text(), QStringLiteral("Прекъсване"));
        QTest::mouseClick(progress.btnStop, Qt::LeftButton);
        clicked = true;
    });
    // A zero-interval timer fires only while the event loop runs, so the clicks happen inside the
    // load call below.
    user.start(0);
    area->areaFileChosen(second, AreaPage::AreaFilter::Csv);
    user.stop();
    setProgressSink(nullptr);

    ASSERT_TRUE(clicked);
    EXPECT_LT(progress.myGauge->value(), 300000); // stopped before the end
    EXPECT_TRUE(filesUnder(dir.path()) == before);
    EXPECT_TRUE(recordedMessages().entries.isEmpty());
    // The stopped load keeps the first file's name and its two rows.
    EXPECT_EQ(area->FilenameEditArea->text(), QDir::toNativeSeparators(first));
    EXPECT_EQ(area->DBGridArea->model()->rowCount(), 2);
    EXPECT_FALSE(progress.isVisible());
    EXPECT_FALSE(progress.btnStop->isVisible());

    // The next load is not stopped by the click before it.
    area->areaFileChosen(csv("ОТДЕЛ;ПОДОТДЕЛ;ПЛОЩ\r\n2;а;1\r\n"), AreaPage::AreaFilter::Csv);
    // One row proves the earlier stop did not carry over into this load.
    EXPECT_EQ(area->DBGridArea->model()->rowCount(), 1);
}

// A file an import refuses leaves the file edit naming the file whose rows the grid
// holds, on both staging pages, so that "Въвеждане" applies what the edit names.
TEST_F(ImportPagesTest, ARefusedFileLeavesTheFileEditAndTheGridTogether)
{
    const QString good = csv("ОТДЕЛ;ПОДОТДЕЛ;ПЛОЩ\r\n1;а;4.2\r\n1;б;0.5\r\n");
    // An explicit length keeps the NUL bytes, which a C-string constructor would cut off.
    const QString binary = dir.write(QStringLiteral("binary.csv"), QByteArray("1;а;1\r\n\0\0\0", 10));
    area->areaFileChosen(good, AreaPage::AreaFilter::Csv);
    area->areaFileChosen(binary, AreaPage::AreaFilter::Csv);
    // The refusal is one message box whose text says the file is not a text file.
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_TRUE(recordedMessages().entries[0].text.contains(QStringLiteral("не е текстов файл")));
    EXPECT_EQ(area->FilenameEditArea->text(), QDir::toNativeSeparators(good));
    EXPECT_EQ(area->DBGridArea->model()->rowCount(), 2);

    manager.PageControl1->setCurrentIndex(2);
    const QString zones = dir.write(QStringLiteral("zones.csv"), codepage::encodeWin1251(QStringLiteral("1;а;BG0000287;\r\n")));
    natura->naturaFileChosen(zones);
    // The refused file leaves the Natura edit and grid on the zones file too.
    natura->naturaFileChosen(binary);
    EXPECT_EQ(natura->FilenameEditNatura->text(), QDir::toNativeSeparators(zones));
    EXPECT_EQ(natura->DBGridNatura->model()->rowCount(), 1);
}

} // namespace
