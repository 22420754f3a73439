#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/nomenclature/SideNomenclatures.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "core/record/SubcompartmentRecord.h"
#include "datamanager/forms/ImportPages.h"
#include "datamanager/forms/TfrmDataManager.h"
#include "platform/CodePage.h"
#include "support/TestFiles.h"
#include "support/TestProject.h"

#include <QCheckBox>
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
        ASSERT_TRUE(BuildPodotdelNames());
        openTestProject(dir.path());
        NaturaZonesTable = {
            {1, QStringLiteral("BG0000287"), {}, QStringLiteral("BG0000287"), QStringLiteral("Зона едно"), 127}};
        TPodotdelRec r{};
        r.OTD = 1;
        r.POD = PodotdelNameToCode(QStringLiteral("а"));
        r.AREA = 42;
        r.V[0] = 300;
        dir.write(QStringLiteral("0/1.yrd"), podotdelRecordBytes(r));
        area = manager.findChild<AreaPage *>();
        natura = manager.findChild<NaturaPage *>();
        ASSERT_TRUE(area && natura);
        manager.PageControl1->setCurrentIndex(1);
        manager.show();
    }

    void TearDown() override { manager.close(); }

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
    EXPECT_EQ(titles(area->DBGridArea), (QStringList{QStringLiteral("отдел"), QStringLiteral("подотдел"), QStringLiteral("площ")}));
    ASSERT_EQ(area->DBGridArea->model()->rowCount(), 2);
    EXPECT_EQ(area->DBGridArea->model()->index(1, 1).data().toString(), QStringLiteral("б"));
    EXPECT_EQ(area->StatusBarArea->currentMessage(), QStringLiteral("Прочетени 2 подотдела с площ 4.7 ха"));

    QTest::mouseClick(manager.findChild<QPushButton *>(QStringLiteral("btnAreaDelete")), Qt::LeftButton);
    ASSERT_EQ(recordedMessages().entries.size(), 2);
    EXPECT_EQ(recordedMessages().entries[0].caption, QStringLiteral("Изтриване на площи - ДГС Тест 2024"));
    EXPECT_EQ(recordedMessages().entries[1].text, QStringLiteral("Бяха изтрити площи в 1 подотдела с обща площ 4.2 ха."));
    QList<TPodotdelRec> records;
    ASSERT_TRUE(readOtdelRecords(OtdelFilePath(dir.path(), 1), records));
    EXPECT_EQ(+records.value(0).AREA, 0);
    EXPECT_EQ(+records.value(0).V[0], 0);
}

TEST_F(ImportPagesTest, TheNaturaPageTestsAndWritesTheLoadedZones)
{
    manager.PageControl1->setCurrentIndex(2);
    natura->naturaFileChosen(csv("1;а;BG0000287;\r\n1;б;BG0000287;\r\n"));
    ASSERT_EQ(natura->DBGridNatura->model()->rowCount(), 2);
    EXPECT_EQ(titles(natura->DBGridNatura).size(), 5);
    EXPECT_EQ(natura->StatusBarNatura->currentMessage(), QStringLiteral("прочетени 2 записа"));

    const QByteArray before = TestDir::read(OtdelFilePath(dir.path(), 1));
    QTest::mouseClick(manager.findChild<QPushButton *>(QStringLiteral("btnNaturaTest")), Qt::LeftButton);
    EXPECT_TRUE(recordedMessages().entries.isEmpty()); // the test asks nothing
    EXPECT_EQ(TestDir::read(OtdelFilePath(dir.path(), 1)), before);
    EXPECT_TRUE(natura->StatusBarNatura->currentMessage().startsWith(
        QStringLiteral("Обхваната площ по зони натура 4.2 xa в 1 подотдела, общо 1 отдела")));
    EXPECT_TRUE(memoryMessageLog().lines().contains(QStringLiteral("Липсва подотдел 1:б за които има въведена зона натура")));

    QTest::mouseClick(manager.findChild<QPushButton *>(QStringLiteral("btnNaturaIn")), Qt::LeftButton);
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_EQ(recordedMessages().entries[0].caption, QStringLiteral("Въвеждане на зони Натура 2000 - ДГС Тест 2024"));
    QList<TPodotdelRec> records;
    ASSERT_TRUE(readOtdelRecords(OtdelFilePath(dir.path(), 1), records));
    EXPECT_EQ(records.value(0).NATURA1, 1);
}

} // namespace
