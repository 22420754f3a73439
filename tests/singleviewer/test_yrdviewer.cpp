#include "core/app/AppState.h"
#include "core/app/UserMessages.h"
#include "core/forms/ControlTag.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "platform/CodePage.h"
#include "singleviewer/forms/YrdViewerForm.h"
#include "support/TestFiles.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Every file under a folder with a hash of its bytes, to see that nothing changed.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[path] = QCryptographicHash::hash(TestDir::read(path), QCryptographicHash::Md5);
    }
    return files;
}

class YrdViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        appState() = AppState{};
        recordedMessages().clear();
        ASSERT_TRUE(BuildPodotdelNames());
    }

    void put(uint16_t otdel, const QStringList &names)
    {
        QList<TPodotdelRec> records;
        for (const QString &n : names) {
            TPodotdelRec r;
            ClearPodotdelRecord(r);
            r.OTD = otdel;
            r.POD = PodotdelNameToCode(n);
            r.AREA = 15;
            records += r;
        }
        ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(project.path(), otdel), records));
    }

    // A viewer started on the data file, shown.
    std::unique_ptr<YrdViewerForm> start(const QString &dataFile)
    {
        auto form = std::make_unique<YrdViewerForm>();
        EXPECT_TRUE(form->ViewerFormCreate(QStringLiteral(QTA_PROGRAM_DIR)));
        EXPECT_TRUE(form->takeArguments({dataFile}));
        form->show();
        return form;
    }

    QString shown(const YrdViewerForm &form) const
    {
        return form.field(QStringLiteral("editOTD"))->text() + QLatin1Char('/') + form.field(QStringLiteral("editPOD"))->text();
    }

    TestDir project;
};

} // namespace

TEST_F(YrdViewerTest, EndsSilentlyWithoutAnArgumentAndWithOneMessageForAMissingFile)
{
    YrdViewerForm form;
    ASSERT_TRUE(form.ViewerFormCreate(QStringLiteral(QTA_PROGRAM_DIR)));
    EXPECT_FALSE(form.takeArguments({}));
    EXPECT_TRUE(recordedMessages().texts().isEmpty());
    const QString missing = project.file(QStringLiteral("0/7.yrd"));
    EXPECT_FALSE(form.takeArguments({missing}));
    EXPECT_EQ(recordedMessages().texts(), QStringList{QStringLiteral("Неможе да бъде намерен файл %1!").arg(missing)});
}

TEST_F(YrdViewerTest, CaptionFromTheProjectFileOrItsKeyNames)
{
    put(1, {QStringLiteral("а")});
    const QString data = OtdelFilePath(project.path(), 1);
    {
        auto form = start(data);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Лесоустройствени данни"));
        EXPECT_EQ(form->ProjectDir, QDir(project.path()).absolutePath());
    }
    project.write(QStringLiteral("project.ini"), codepage::encodeWin1251(QStringLiteral("[Информация]\r\nдруго=1\r\n")));
    EXPECT_EQ(start(data)->windowTitle(), QStringLiteral("вид име година"));
}

TEST_F(YrdViewerTest, PagesThroughTheFileAndIntoTheNextCompartmentWritingNothing)
{
    put(3, {QStringLiteral("а"), QStringLiteral("б")});
    put(5, {QStringLiteral("в")});
    project.write(QStringLiteral("project.ini"),
                  codepage::encodeWin1251(QStringLiteral("[Информация]\r\nвид=ДГС\r\nиме=Проба\r\nгодина=2024\r\n")));
    const auto before = snapshot(project.path());
    auto form = start(OtdelFilePath(project.path(), 3));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("ДГС Проба 2024"));
    EXPECT_EQ(shown(*form), QStringLiteral("3/а"));
    QTest::keyClick(form.get(), Qt::Key_PageDown);
    EXPECT_EQ(shown(*form), QStringLiteral("3/б"));
    QTest::keyClick(form.get(), Qt::Key_PageDown);
    EXPECT_EQ(shown(*form), QStringLiteral("5/в"));
    QTest::keyClick(form.get(), Qt::Key_F4);
    EXPECT_EQ(shown(*form), QStringLiteral("3/а"));

    // Typing changes nothing; closing writes nothing (no "zemname.dbf" either).
    QLineEdit *area = form->field(QStringLiteral("editSK"));
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->isReadOnly());
    form->close();
    EXPECT_EQ(snapshot(project.path()), before);
}

TEST_F(YrdViewerTest, StepsBackFromTheFileItWasGiven)
{
    put(2, {QStringLiteral("а")});
    put(9, {QStringLiteral("б")});
    auto form = start(OtdelFilePath(project.path(), 9));
    QTest::keyClick(form.get(), Qt::Key_PageUp);
    EXPECT_EQ(shown(*form), QStringLiteral("2/а"));
}

TEST_F(YrdViewerTest, AnEmptyFileShowsANewSubcompartment)
{
    put(4, {});
    auto form = start(OtdelFilePath(project.path(), 4));
    EXPECT_EQ(form->statusPanelText(0), QStringLiteral("подотдел: 1 от 1"));
}

TEST_F(YrdViewerTest, OnlyTheExitCommandIsOffered)
{
    put(1, {QStringLiteral("а")});
    auto form = start(OtdelFilePath(project.path(), 1));
    QStringList visible;
    for (QAction *item : form->menuBar()->actions()) {
        if (item->isVisible())
            visible += item->text();
    }
    EXPECT_EQ(visible, QStringList{QStringLiteral("Файл")});
    for (QAction *item : form->findChildren<QAction *>()) {
        if (controlTag(item) == 0) {
            EXPECT_FALSE(item->isVisible()) << item->objectName().toStdString();
        }
    }
    if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS"))
        form->grab().save(qEnvironmentVariable("QTA_SCREENSHOTS") + QStringLiteral("/yrdviewer.png"));
}
