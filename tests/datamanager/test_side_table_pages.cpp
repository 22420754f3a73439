#include "core/app/AppState.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/record/SubcompartmentNames.h"
#include "core/record/SubcompartmentRecord.h"
#include "datamanager/StagingTable.h"
#include "datamanager/forms/TablePages.h"
#include "datamanager/forms/TfrmDataManager.h"
#include "platform/CodePage.h"
#include "platform/DbfTable.h"
#include "support/TestFiles.h"
#include "support/TestProject.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class SideTablePagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(BuildPodotdelNames());
        openTestProject(dir.path());
        TPodotdelRec r{};
        r.OTD = 1;
        r.POD = PodotdelNameToCode(QStringLiteral("а"));
        dir.write(QStringLiteral("0/1.yrd"), podotdelRecordBytes(r));
        pages = manager.findChild<TablePages *>();
        ASSERT_NE(pages, nullptr);
    }

    void TearDown() override { manager.close(); }

    void show(int page)
    {
        manager.PageControl1->setCurrentIndex(page);
        manager.show();
    }

    void click(const char *name) { QTest::mouseClick(manager.findChild<QPushButton *>(QString::fromLatin1(name)), Qt::LeftButton); }

    QString csv(const char *utf8) { return dir.write(QStringLiteral("in.csv"), codepage::encodeWin1251(QString::fromUtf8(utf8))); }

    int tableRows(const char *name)
    {
        DbfTable table;
        return table.open(dir.file(QString::fromLatin1(name)), DbfTable::Mode::ReadOnly) ? table.rowCount() : -1;
    }

    QStringList texts() { return recordedMessages().texts(); }

    TestDir dir;
    TfrmDataManager manager;
    TablePages *pages = nullptr;
};

TEST_F(SideTablePagesTest, PropertiesAreLoadedAppliedAndTested)
{
    show(10);
    EXPECT_EQ(pages->LabelImoti->text(), QStringLiteral("Данни (0 записа)"));
    click("btnImoti");
    EXPECT_EQ(texts().last(), QStringLiteral("Изберете входен CSV файл или директория с данни за идентификатори на имоти!"));
    click("btnImotiTest");
    EXPECT_TRUE(texts().last().startsWith(QStringLiteral("Липсват въведени данни за идентификатори на имоти!")));

    pages->imotiFileChosen(csv("Отдел;Подотдел;Идентификатор_на_имот\r\n1;а;100.1\r\n7;а;700.7\r\n"), 2);
    EXPECT_EQ(pages->LabelImoti->text(), QStringLiteral("Данни (2 записа)"));
    EXPECT_TRUE(pages->ImotiCsvPending);

    recordedMessages().clear();
    click("btnImotiTest"); // asks first: the test reads the table, not the loaded rows
    ASSERT_FALSE(texts().isEmpty());
    EXPECT_TRUE(texts().first().startsWith(QStringLiteral("ВНИМАНИЕ! Бяха заредени данни от CSV файл")));

    recordedMessages().clear();
    click("btnImoti");
    EXPECT_EQ(tableRows("imoti.dbf"), 1); // "Само за подотделите в проекта" is ticked
    EXPECT_FALSE(pages->ImotiCsvPending);
    EXPECT_TRUE(pages->StatusBarImoti->currentMessage().startsWith(QStringLiteral("Импортирани общо 1 записа за ")));

    memoryMessageLog().clear();
    click("btnImotiTest");
    EXPECT_EQ(memoryMessageLog().lines().last(), QStringLiteral("Данните са коректни!"));

    const QString xls = dir.file(QStringLiteral("saved"));
    ASSERT_TRUE(pages->saveImotiAs(xls, true));
    EXPECT_TRUE(QFileInfo::exists(xls + QStringLiteral(".xls")));

    click("btnImotiEmptyTable");
    EXPECT_EQ(tableRows("imoti.dbf"), 0);
    EXPECT_EQ(pages->LabelImoti->text(), QStringLiteral("Данни (0 записа)"));
    EXPECT_FALSE(pages->ImotiDataPresent);
}

TEST_F(SideTablePagesTest, AFolderWithoutCsvFilesIsReported)
{
    show(10);
    const QString empty = dir.file(QStringLiteral("empty"));
    QDir().mkpath(empty);
    pages->LoadCSVImotiFromDirectory(empty);
    EXPECT_EQ(texts().last(), QStringLiteral("Не бяха открити CSV файлове в указаната директория %1").arg(empty));
    EXPECT_EQ(pages->RxMemImoti->rowCount(), 0);
}

TEST_F(SideTablePagesTest, LimitEditsTakeDigitsOnly)
{
    show(11);
    const struct {
        QLineEdit *edit;
        const char *typed;
        const char *kept;
    } cases[] = {
        {pages->EditOldpodLimit, "0a12x0-5", "1205"},
        {pages->EditOldpodLimit2, "0x75", "75"},
    };
    for (const auto &c : cases) {
        c.edit->clear();
        QTest::keyClicks(c.edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(c.edit->text(), QString::fromLatin1(c.kept)) << c.typed;
    }
}

TEST_F(SideTablePagesTest, OldSubcompartmentsAreAddedToTheTable)
{
    show(11);
    pages->oldpodFileChosen(csv("Нов_отдел;Нов_подотдел;Стар_отдел;Стар_подотдел;Забележка\r\n1;а;3;б;\r\n"), 2);
    EXPECT_EQ(pages->LabelOldpod->text(), QStringLiteral("Данни (1 записа)"));
    click("btnOldPod");
    EXPECT_EQ(tableRows("podotd.dbf"), 1);
    EXPECT_TRUE(pages->OldpodDataPresent);
    click("btnOldpodEmptyTable");
    EXPECT_EQ(tableRows("podotd.dbf"), 0);
    EXPECT_TRUE(pages->OldpodDataPresent); // emptying leaves the flags
    recordedMessages().clear();
    click("btnOldPodTest");
    EXPECT_EQ(texts().last(), QStringLiteral("Липсват данни за стари подотдели!"));
}

} // namespace
