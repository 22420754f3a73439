/*
 * Checks that F1 and ShowHelpContext open the help window at the expected page under the program's
 * help folder, and that a missing page gives one missing-file message instead. shownPage reads the
 * page name from the help window's HelpBrowser. HelpTest points appState().ExeDir at the program
 * directory for each test, then restores it and deletes any help window.
 */
#include "MainWindowFixture.h"

#include "core/app/AppState.h"
#include "core/app/Help.h"
#include "core/app/UserMessages.h"
#include "core/forms/TfrmOpenProject.h"
#include "core/forms/TfrmZem.h"
#include "platform/HelpViewer.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

// Returns an empty string when there is no help window or it is hidden, so a test that expects no
// page compares against QString(). Otherwise it keeps only the file name of the browser's local
// source, e.g. "1076.html".
QString shownPage()
{
    QWidget *help = helpWindow();
    if (!help || !help->isVisible())
        return {};
    return QFileInfo(help->findChild<QTextBrowser *>(QStringLiteral("HelpBrowser"))->source().toLocalFile()).fileName();
}

class HelpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears messages from earlier tests so the isEmpty and size checks count only this test's
        // messages.
        recordedMessages().clear();
        previousExeDir = appState().ExeDir;
        appState().ExeDir = QStringLiteral(QTA_PROGRAM_DIR);
    }
    void TearDown() override
    {
        // The help window outlives the forms, so it is deleted here; otherwise a later test's
        // shownPage could see this test's page.
        if (helpWindow())
            delete helpWindow();
        appState().ExeDir = previousExeDir;
    }
    QString previousExeDir;
};

} // namespace

TEST_F(HelpTest, F1OnTheLandAreaWindowOpensThePageOfItsTab)
{
    TfrmZem form;
    form.show();
    const struct {
        int page;
        const char *file;
    } cases[] = {{0, "1076.html"}, {1, "1079.html"}, {2, "1078.html"}};
    // Each tab index of PageControl1 has its own page, and the same help window is reused for all
    // three key presses.
    for (const auto &c : cases) {
        form.PageControl1->setCurrentIndex(c.page);
        QTest::keyClick(&form, Qt::Key_F1);
        EXPECT_EQ(shownPage(), QString::fromLatin1(c.file)) << c.page;
    }
    EXPECT_TRUE(recordedMessages().texts().isEmpty());
}

TEST_F(HelpTest, AMissingPageIsReportedAsAMissingFile)
{
    // With ExeDir at an empty directory, the page path becomes <empty>/help/1076.html, which does
    // not exist.
    TestDir empty;
    appState().ExeDir = empty.path();
    TfrmZem form;
    form.show();
    QTest::keyClick(&form, Qt::Key_F1);
    EXPECT_EQ(shownPage(), QString());
    ASSERT_EQ(recordedMessages().texts().size(), 1);
    EXPECT_EQ(recordedMessages().texts().first(),
              QStringLiteral("Липсва файл ") + QDir::toNativeSeparators(empty.path() + QStringLiteral("/help/1076.html")));
}

TEST_F(HelpTest, TheWindowsOfTheOtherLibrariesHaveTheirPages)
{
    // The description form (F1 and its help menu), the print dialogs and the search
    // form; the data manager's pages are checked beside it.
    for (int context : {1317, 1017, 1084, 1085, 1086, 1087, 10831, 1054}) {
        ShowHelpContext(context, nullptr);
        EXPECT_EQ(shownPage(), QStringLiteral("%1.html").arg(context));
    }
    EXPECT_TRUE(recordedMessages().texts().isEmpty()) << recordedMessages().texts().join(u'\n').toStdString();
}

class OpenProjectHelpTest : public MainWindowTest {};

TEST_F(OpenProjectHelpTest, F1OnTheOpenProjectDialog)
{
    start();
    // HelpTest's SetUp does not run for this fixture, so ExeDir is set here.
    appState().ExeDir = QStringLiteral(QTA_PROGRAM_DIR);
    frmOpenProject->show();
    QTest::keyClick(frmOpenProject, Qt::Key_F1);
    EXPECT_EQ(shownPage(), QStringLiteral("1007.html"));
    // HelpTest's TearDown does not run for this fixture either, so the help window is deleted
    // here.
    delete helpWindow();
}
