#include "MainWindowFixture.h"

#include "core/forms/TfrmAbout.h"

#include <QLabel>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>

namespace {

class MainWindowStart : public MainWindowTest {};

// Items that can be chosen without a project.
const QStringList kAlwaysAvailable = {QStringLiteral("Menu_Projects"), QStringLiteral("N2"), QStringLiteral("N41"),
                                      QStringLiteral("N5"), QStringLiteral("N35"), QStringLiteral("N36"),
                                      QStringLiteral("N38")};

TEST_F(MainWindowStart, WithoutProjectOnlyTheProjectAndHelpItemsWork)
{
    start();
    EXPECT_EQ(main->windowTitle(), main->CaptionBase());
    EXPECT_TRUE(main->CaptionBase().startsWith(QStringLiteral("QTA View ")));
    EXPECT_TRUE(appState().ReadOnlyMode);
    EXPECT_EQ(appState().SettingsPath, settingsPath());

    int named = 0;
    for (QAction *a : main->findChildren<QAction *>()) {
        // A hidden item (a command no feature stands behind) is never enabled.
        if (a->objectName().isEmpty() || controlTag(a) >= 1000 || !a->isVisible())
            continue;
        ++named;
        EXPECT_EQ(a->isEnabled(), kAlwaysAvailable.contains(a->objectName())) << a->objectName().toStdString();
    }
    EXPECT_GT(named, 30);
    const QList<QToolButton *> buttons = main->findChild<QWidget *>(QStringLiteral("PanelButtons"))->findChildren<QToolButton *>();
    for (QToolButton *button : buttons)
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    EXPECT_NE(main->findChild<QToolButton *>(QStringLiteral("btnHelp")), nullptr);

    frmOpenProject->OpenProject(makeProject(projects, QStringLiteral("Витоша")), false);
    for (QAction *a : main->findChildren<QAction *>()) {
        if (a->isVisible() && !a->objectName().isEmpty()) {
            EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
        }
    }
    for (QToolButton *button : buttons)
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();

    item("MenuCloseProject")->trigger();
    EXPECT_FALSE(appState().ProjectOpen);
    EXPECT_FALSE(item("N10")->isEnabled());
    EXPECT_FALSE(item("N9")->isEnabled());
}

TEST_F(MainWindowStart, N20CaptionKeepsItsLatinLetter)
{
    start();
    const QString caption = item("N20")->text();
    ASSERT_TRUE(caption.startsWith(QStringLiteral("Таксационни описания (")));
    EXPECT_EQ(caption.at(22), QLatin1Char('e'));
}

TEST_F(MainWindowStart, ArgumentOpensItsProject)
{
    const QString folder = makeProject(projects, QStringLiteral("Аргумент"));
    start({folder + QStringLiteral("/project.qta")});
    EXPECT_TRUE(appState().ProjectOpen);
    EXPECT_EQ(appState().ProjectDir, folder);
    EXPECT_TRUE(recordedMessages().texts().isEmpty());
}

TEST_F(MainWindowStart, ArgumentWithoutProjectIniOpensNothing)
{
    const QString last = makeProject(projects, QStringLiteral("Последен"));
    writeIni(settingsPath(), {{QStringLiteral("Последно отворен"), QStringLiteral("път"), last},
                              {QStringLiteral("Настройки"), QStringLiteral("автоматично зареждане на последния проект"),
                               QStringLiteral("1")}});
    const QString bare = projects.file(QStringLiteral("без-ини"));
    QDir().mkpath(bare);
    start({bare + QStringLiteral("/project.qta")});
    EXPECT_FALSE(appState().ProjectOpen);
    EXPECT_TRUE(recordedMessages().texts().isEmpty());
}

TEST_F(MainWindowStart, ProjectFolderThatVanishedIsClosed)
{
    start();
    TestDir stick;
    const QString folder = makeProject(stick, QStringLiteral("Флашка"));
    frmOpenProject->OpenProject(folder, false);
    ASSERT_TRUE(appState().ProjectOpen);
    frmOpenProject->CloseProject();
    frmOpenProject->OpenProject(folder, false);
    QDir(folder).removeRecursively();

    item("N4")->trigger();
    ASSERT_EQ(recordedMessages().texts().size(), 1);
    EXPECT_EQ(recordedMessages().texts().first(), QStringLiteral("Неможе да бъде намеренa директория ") + folder);
    EXPECT_FALSE(appState().ProjectOpen);
    EXPECT_EQ(endProgramCalls, 0);
    EXPECT_TRUE(main->isVisible());

    // Any other command of the project finds the same.
    frmOpenProject->OpenProject(makeProject(stick, QStringLiteral("Втора")), false);
    QDir(stick.file(QStringLiteral("Втора"))).removeRecursively();
    recordedMessages().clear();
    item("N10")->trigger();
    EXPECT_EQ(recordedMessages().texts().size(), 1);
    EXPECT_FALSE(appState().ProjectOpen);
}

TEST_F(MainWindowStart, AboutShowsTheVersionAndClosesOnAClick)
{
    start();
    TfrmAbout about;
    EXPECT_EQ(about.findChild<QLabel *>(QStringLiteral("LabelVersion"))->text(), appState().VersionText);
    EXPECT_TRUE(about.windowFlags().testFlag(Qt::FramelessWindowHint));
    item("N38")->trigger();
    ASSERT_TRUE(about.isVisible());
    QTest::mouseClick(about.findChild<QLabel *>(QStringLiteral("LabelDescription")), Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
}

} // namespace
