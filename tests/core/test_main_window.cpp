/*
 * Drives the main window through the fixture's start(), item() and makeProject() helpers, then
 * checks the shared application state and the messages recorded for the user. The cases cover
 * which menu items and panel buttons work with and without a project, and how opening a project
 * copes with notes it cannot write. They also cover how a start argument and the remembered last
 * project compete, and how a vanished folder or damaged tables are reported. Others check how the
 * window locks itself while a summary scan or an import runs. Some tests build TfrmMain by hand
 * instead of calling start(), either to attach a log window or to watch FormCreate fail.
 */
#include "MainWindowFixture.h"
#include "core/batch/BatchRun.h"

#include "core/app/ProgramFolder.h"
#include "core/forms/TfrmAbout.h"
#include "core/forms/TfrmLog.h"
#include "core/taxation/TaxTables.h"
#include "support/FileSizeLimit.h"

#include <QLabel>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>

#include <cerrno>
#include <cstring>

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

    // Counts the items the rule was checked on, so the bound below proves the loop really saw the
    // menus. Items with an empty name, a tag of 1000 or more, or not visible are left out of the
    // rule.
    int named = 0;
    for (QAction *a : main->findChildren<QAction *>()) {
        // A hidden item (a command no feature stands behind) is never enabled.
        if (a->objectName().isEmpty() || controlTag(a) >= 1000 || !a->isVisible())
            continue;
        ++named;
        EXPECT_EQ(a->isEnabled(), kAlwaysAvailable.contains(a->objectName())) << a->objectName().toStdString();
    }
    EXPECT_GT(named, 30);
    // Without a project, every tool button inside PanelButtons is disabled.
    const QList<QToolButton *> buttons = main->findChild<QWidget *>(QStringLiteral("PanelButtons"))->findChildren<QToolButton *>();
    for (QToolButton *button : buttons)
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    EXPECT_NE(main->findChild<QToolButton *>(QStringLiteral("btnHelp")), nullptr);

    // Once a project is open, every visible named item is enabled, this time without the tag
    // filter, and the same panel buttons all turn on.
    frmOpenProject->OpenProject(makeProject(projects, QStringLiteral("Витоша")), false);
    for (QAction *a : main->findChildren<QAction *>()) {
        if (a->isVisible() && !a->objectName().isEmpty()) {
            EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
        }
    }
    for (QToolButton *button : buttons)
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();

    // Closing clears ProjectOpen and turns project items off again; two of them are sampled.
    item("MenuCloseProject")->trigger();
    EXPECT_FALSE(appState().ProjectOpen);
    EXPECT_FALSE(item("N10")->isEnabled());
    EXPECT_FALSE(item("N9")->isEnabled());
}

// Opening a project notes the access time in project.ini and the last project and the
// recent list in settings.ini. On a full disk each failed note is said, the old files
// stay whole, and the project opens all the same.
TEST_F(MainWindowStart, NotesThatCannotBeWrittenAreSaidAndTheProjectStillOpens)
{
    start();
    const QString folder = makeProject(projects, QStringLiteral("Витоша"));
    // The first opening makes the project's side tables.
    frmOpenProject->OpenProject(folder, false);
    ASSERT_TRUE(appState().ProjectOpen);
    item("MenuCloseProject")->trigger();
    const QString projectIni = folder + QStringLiteral("/project.ini");
    // Byte snapshots of both note files, compared at the end to show that the failed writes left
    // them untouched.
    const QByteArray projectBefore = TestDir::read(projectIni);
    const QByteArray settingsBefore = TestDir::read(settingsPath());
    // Cleared so that only the messages of the limited opening are counted.
    recordedMessages().clear();
    {
        // The limit lives only inside this block, so it is lifted before the files are read back
        // below.
        FileSizeLimit full(16);
        frmOpenProject->OpenProject(folder, false);
    }
    EXPECT_TRUE(appState().ProjectOpen);
    const QStringList told = recordedMessages().texts();
    const QString reason = QStringLiteral("(файлът е твърде голям)");
    ASSERT_FALSE(told.isEmpty());
    // Every message shares one prefix and the size reason. The first names project.ini and the
    // last names settings.ini, so the project note is tried before the settings notes.
    for (const QString &text : told)
        EXPECT_TRUE(text.startsWith(QStringLiteral("Не може да бъде записан файл ")) && text.contains(reason))
            << text.toStdString();
    EXPECT_TRUE(told.first().contains(projectIni)) << told.first().toStdString();
    EXPECT_TRUE(told.last().contains(settingsPath())) << told.last().toStdString();
    EXPECT_EQ(TestDir::read(projectIni), projectBefore);
    EXPECT_EQ(TestDir::read(settingsPath()), settingsBefore);
}

TEST_F(MainWindowStart, ButtonsCarryTheirCaptions)
{
    start();
    // Fixed panel captions; the last one spans two lines through an embedded newline.
    const struct {
        const char *button;
        const char *caption;
    } cases[] = {
        {"btnEdit", "Таксационни описания"},
        {"btnSearch", "Търсене на данни"},
        {"btnPrint", "Печат на описания"},
        {"RxSpeedButton2", "Информация\nза проекта"},
    };
    for (const auto &c : cases) {
        const auto *button = main->findChild<QToolButton *>(QString::fromUtf8(c.button));
        ASSERT_NE(button, nullptr) << c.button;
        EXPECT_EQ(button->text(), QString::fromUtf8(c.caption)) << c.button;
        EXPECT_TRUE(button->isVisible()) << c.button;
    }
}

TEST_F(MainWindowStart, N20CaptionKeepsItsLatinLetter)
{
    start();
    const QString caption = item("N20")->text();
    ASSERT_TRUE(caption.startsWith(QStringLiteral("Таксационни описания (")));
    // The prefix checked above is 22 characters long, so index 22 is the first letter inside the
    // parenthesis. Comparing with QLatin1Char fails if that letter is the Cyrillic look-alike.
    EXPECT_EQ(caption.at(22), QLatin1Char('e'));
}

TEST_F(MainWindowStart, ArgumentOpensItsProject)
{
    const QString folder = makeProject(projects, QStringLiteral("Аргумент"));
    // The argument is the project.qta path inside the folder, and opening through it records no
    // message.
    start({folder + QStringLiteral("/project.qta")});
    EXPECT_TRUE(appState().ProjectOpen);
    EXPECT_EQ(appState().ProjectDir, folder);
    EXPECT_TRUE(recordedMessages().texts().isEmpty());
}

TEST_F(MainWindowStart, ArgumentWithoutProjectIniOpensNothing)
{
    const QString last = makeProject(projects, QStringLiteral("Последен"));
    // A remembered project with automatic loading on shows that a lower-case project.qta argument
    // without project.ini still keeps automatic loading from running: nothing opens and nothing is
    // said.
    rememberLastProject(last, true);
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
    // The folder disappears while the project is still open, so the next command finds it gone.
    QDir(folder).removeRecursively();

    // Exactly one error, with the caption shown, names the missing folder; the project is closed
    // and the main window stays up.
    item("N4")->trigger();
    ASSERT_EQ(recordedMessages().texts().size(), 1);
    EXPECT_EQ(recordedMessages().texts().first(), QStringLiteral("Неможе да бъде намеренa директория ") + folder);
    EXPECT_EQ(recordedMessages().entries.first().caption, QStringLiteral("Филтър"));
    EXPECT_EQ(recordedMessages().entries.first().icon, UserMessages::Icon::Error);
    EXPECT_FALSE(appState().ProjectOpen);
    EXPECT_TRUE(main->isVisible());

    // The summary's button reports it the same way.
    ASSERT_EQ(makeProject(stick, QStringLiteral("Флашка")), folder);
    frmOpenProject->OpenProject(folder, false);
    ASSERT_TRUE(appState().ProjectOpen);
    QDir(folder).removeRecursively();
    recordedMessages().clear();
    QTest::mouseClick(main->findChild<QToolButton *>(QStringLiteral("RxSpeedButton2")), Qt::LeftButton);
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_EQ(recordedMessages().entries.first().caption, QStringLiteral("Филтър"));
    EXPECT_FALSE(appState().ProjectOpen);

    // Any other command of the project finds the same.
    frmOpenProject->OpenProject(makeProject(stick, QStringLiteral("Втора")), false);
    QDir(stick.file(QStringLiteral("Втора"))).removeRecursively();
    recordedMessages().clear();
    item("N10")->trigger();
    EXPECT_EQ(recordedMessages().texts().size(), 1);
    EXPECT_FALSE(appState().ProjectOpen);
}

// The taxation tables are read while the main window is made, before the message
// window exists: their damaged lines reach it once it does, and it is shown.
TEST_F(MainWindowStart, DamagedTaxationLinesReachTheMessageWindow)
{
    // A volume table whose data line cannot be read yields a damaged line while the window is
    // being built.
    program.write(QStringLiteral("volume.csv"), "DV;CODE;LINK;PROIZHOD;VID_GORI\nbk;x;-;1;0\n");
    // Built by hand instead of with start(), so that the log window can be attached after
    // FormCreate and before show().
    main = std::make_unique<TfrmMain>(programDir, QStringList());
    ASSERT_TRUE(main->FormCreate());
    TfrmLog log(main.get());
    setMessageLog(&log);
    openProject = std::make_unique<TfrmOpenProject>(main.get());
    main->show();
    // Detached again so that later tests do not write into this stack object.
    setMessageLog(nullptr);
    // VolumeTable is global and was filled by this window; clearing it keeps later tests
    // independent.
    VolumeTable.clear();
    EXPECT_TRUE(log.isVisible());
    ASSERT_FALSE(log.lines().isEmpty());
    EXPECT_TRUE(log.lines().first().contains(QStringLiteral("volume.csv"))) << log.lines().first().toStdString();
    // After delivery to the log window, the in-memory log holds no lines.
    EXPECT_FALSE(memoryMessageLog().hasLines());
}

// Its own folder first, then the installed data folder beside it.
TEST(ProgramFolder, OwnFolderFirstThenTheInstalledDataFolder)
{
    TestDir prefix;
    // The prefix mimics an installed layout, with bin beside share/qtaview.
    const QString bin = prefix.file(QStringLiteral("bin"));
    const QString data = prefix.file(QStringLiteral("share/qtaview"));
    ASSERT_TRUE(QDir().mkpath(bin));
    EXPECT_EQ(findProgramFolder(bin), bin) << "neither holds the tables: the message names the own folder";
    ASSERT_TRUE(QDir().mkpath(data));
    prefix.write(QStringLiteral("share/qtaview/names.dbf"), "x");
    // Only the data folder holds names.dbf, so it is chosen and counts as the installed folder.
    EXPECT_EQ(findProgramFolder(bin), data);
    EXPECT_TRUE(isInstalledProgramFolder(findProgramFolder(bin), bin));
    // An upper-case NAMES.DBF in the own folder is found as well, and the own folder wins again.
    prefix.write(QStringLiteral("bin/NAMES.DBF"), "x");
    EXPECT_EQ(findProgramFolder(bin), bin);
    EXPECT_FALSE(isInstalledProgramFolder(findProgramFolder(bin), bin));
}

TEST_F(MainWindowStart, AboutShowsTheVersionAndClosesOnAClick)
{
    start();
    TfrmAbout about;
    // LabelVersion shows AppState's VersionText, and the form has no frame.
    EXPECT_EQ(about.findChild<QLabel *>(QStringLiteral("LabelVersion"))->text(), appState().VersionText);
    EXPECT_TRUE(about.windowFlags().testFlag(Qt::FramelessWindowHint));
    // Triggering the item makes the form built above visible; a click on its description label
    // hides it.
    item("N38")->trigger();
    ASSERT_TRUE(about.isVisible());
    QTest::mouseClick(about.findChild<QLabel *>(QStringLiteral("LabelDescription")), Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
}

} // namespace

namespace {

class StartUpTest : public MainWindowTest {};

TEST_F(StartUpTest, EachMissingNomenclatureEndsTheStart)
{
    const struct {
        const char *file;
        const char *message;
    } cases[] = {
        {"names.dbf", "Неможе да бъде инициализиранa основната номенклатура!"},
        {"naturazones.dbf", "Неможе да бъде инициализиранa номенклатура Натура 2000!"},
        {"nom_obs.dbf", "Неможе да бъде инициализиранa номенклатура EKATTE!"},
        {"nom_nas.dbf", "Неможе да бъде инициализиранa номенклатура EKATTE!"},
        {"prosites.dbf", "Неможе да бъде инициализиранa номенклатура ЗАЩИТЕНИ МЕСТНОСТИ!"},
    };
    // Each case copies the program tables into a fresh folder and deletes one. AppState is reset
    // so that ReadOnlyMode left by an earlier case cannot carry over.
    for (const auto &c : cases) {
        TestDir folder;
        copyProgramTables(folder.path());
        const QString missing = folder.file(QString::fromUtf8(c.file));
        QFile::remove(missing);
        recordedMessages().clear();
        appState() = AppState{};

        TfrmMain window(folder.path(), {});
        EXPECT_FALSE(window.FormCreate()) << c.file;
        // Two messages in order: the missing path, then the table's own text, with nom_obs.dbf and
        // nom_nas.dbf sharing one text. ReadOnlyMode stays false, unlike after a successful start,
        // so FormCreate stops before setting it.
        EXPECT_EQ(recordedMessages().texts(),
                  QStringList({QStringLiteral("Липсва файл ") + missing, QString::fromUtf8(c.message)}))
            << c.file;
        EXPECT_FALSE(appState().ReadOnlyMode) << c.file;
    }
}

TEST_F(StartUpTest, ArgumentOpensWhateverTheAutomaticLoading)
{
    const QString last = makeProject(projects, QStringLiteral("Последен"));
    const QString named = makeProject(projects, QStringLiteral("Посочен"));
    rememberLastProject(last, true);
    // The named project opens, although automatic loading would have opened the remembered one.
    start({named + QStringLiteral("/project.qta")});
    EXPECT_EQ(appState().ProjectDir, named);
}

TEST_F(StartUpTest, ArgumentWithCapitalLetterIsIgnored)
{
    const QString last = makeProject(projects, QStringLiteral("Последен"));
    const QString named = makeProject(projects, QStringLiteral("Посочен"));
    rememberLastProject(last, true);
    // Project.qta with a capital letter is not taken as a project argument, so the remembered
    // project opens instead.
    start({named + QStringLiteral("/Project.qta")});
    EXPECT_EQ(appState().ProjectDir, last);
}

TEST_F(StartUpTest, AutomaticLoadingFollowsTheSetting)
{
    const QString last = makeProject(projects, QStringLiteral("Последен"));
    // With automatic loading off, the remembered project is not opened.
    rememberLastProject(last, false);
    start();
    EXPECT_FALSE(appState().ProjectOpen);
}

TEST_F(StartUpTest, AutomaticLoadingOfADeletedFolderOpensNothingQuietly)
{
    const QString last = makeProject(projects, QStringLiteral("Изтрит"));
    rememberLastProject(last, true);
    // The remembered folder is removed before start; nothing opens and no message is shown.
    QDir(last).removeRecursively();
    start();
    EXPECT_FALSE(appState().ProjectOpen);
    EXPECT_TRUE(recordedMessages().texts().isEmpty());
}

TEST_F(StartUpTest, AutomaticLoadingClosesAProjectWithDamagedNotes)
{
    const QString last = makeProject(projects, QStringLiteral("Бележки"));
    // A notes.dbf with garbage content makes the opening fail after the project was chosen. The
    // project is closed with the table message, and the window stays up.
    projects.write(QStringLiteral("Бележки/notes.dbf"), QByteArray("damaged"));
    rememberLastProject(last, true);
    start();
    EXPECT_FALSE(appState().ProjectOpen);
    EXPECT_TRUE(recordedMessages().texts().contains(QStringLiteral(
        "Неможе да бъде инициализиранa таблица ДОПЪЛНИТЕНА ИНФОРМАЦИЯ! Възтановете файла и опитайте отново.")));
    EXPECT_TRUE(main->isVisible());
}

// Tries to start the summary again, and to close the window, while the first one runs.
class ReenteringProgress : public ProgressSink {
public:
    explicit ReenteringProgress(TfrmMain *main) : main_(main) {}
    // Called by the scan at each step. The menu state is OR-ed over all steps, so a single enabled
    // step fails the test. Only the first step tries to re-enter: an unchanged shownCount means
    // neither the item nor the button started a second summary. It then asks the window to close
    // mid-scan.
    void processEvents() override
    {
        ++steps;
        menuEnabledDuringScan = menuEnabledDuringScan || main_->menuBar()->isEnabled();
        if (steps == 1) {
            const int before = memoryMessageLog().shownCount;
            main_->findChild<QAction *>(QStringLiteral("N4"))->trigger();
            main_->findChild<QToolButton *>(QStringLiteral("RxSpeedButton2"))->click();
            reentered = memoryMessageLog().shownCount != before;
            main_->close();
        }
    }
    int steps = 0;
    bool menuEnabledDuringScan = false;
    bool reentered = false;

private:
    TfrmMain *main_;
};

TEST_F(StartUpTest, SummaryCannotBeStartedTwiceAtOnce)
{
    start();
    const QString folder = makeProject(projects, QStringLiteral("Зает"));
    // One 700-byte data file under 0/ gives the scan work to step through, so the sink gets
    // called.
    QDir().mkpath(folder + QStringLiteral("/0"));
    QFile data(folder + QStringLiteral("/0/1.yrd"));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.write(QByteArray(700, '\0'));
    data.close();
    frmOpenProject->OpenProject(folder, false);

    ReenteringProgress progress(main.get());
    // The sink is installed only around the command and removed before the checks.
    setProgressSink(&progress);
    item("N4")->trigger();
    setProgressSink(nullptr);

    EXPECT_GT(progress.steps, 0);
    EXPECT_FALSE(progress.menuEnabledDuringScan);
    EXPECT_FALSE(progress.reentered);
    // One summary was shown, the close request made during the scan did not close the window, and
    // the menu bar is enabled again afterwards.
    EXPECT_EQ(memoryMessageLog().shownCount, 1);
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->menuBar()->isEnabled());
}

// While an import holds the project (it lets window messages through), the main window
// takes no command that reaches the project's files: the data manager is refused with a
// message, the menus and buttons are locked, and Exit waits for the import to end, then
// closes the window and the program.
TEST_F(StartUpTest, CommandsWaitForAnImportAndExitEndsAfterIt)
{
    start();
    frmOpenProject->OpenProject(makeProject(projects, QStringLiteral("Внос")), false);
    ASSERT_TRUE(appState().ProjectOpen);
    {
        // While the guard is held the project is busy and the menu bar is disabled.
        BatchGuard import(QStringLiteral("Вход на площи"));
        ASSERT_TRUE(import.acquired());
        EXPECT_FALSE(main->menuBar()->isEnabled());
        // The data manager is refused, and the busy text is the only message.
        item("N40")->trigger();
        ASSERT_EQ(recordedMessages().texts(), QStringList{BatchRun::busyText()});
        // Exit is asked for, but the window stays visible while the guard is held.
        item("N5")->trigger();
        QCoreApplication::processEvents();
        EXPECT_TRUE(main->isVisible());
    }
    // Leaving the block releases the guard: the menus come back and the pending exit closes the
    // window, polled up to 100 times 10 ms.
    EXPECT_TRUE(main->menuBar()->isEnabled());
    for (int i = 0; i < 100 && main->isVisible(); ++i)
        QTest::qWait(10);
    EXPECT_FALSE(main->isVisible());
}

} // namespace

namespace {

class SettingsFileTest : public MainWindowTest {};

TEST_F(SettingsFileTest, SettingsFileIsFoundWhateverItsLetterCase)
{
    const QString folder = makeProject(projects, QStringLiteral("Главни"));
    rememberLastProject(folder, true);
    // Only an upper-case SETTINGS.INI exists. Start finds it, reads the last project from it, and
    // creates no lower-case copy.
    ASSERT_TRUE(QFile::rename(settingsPath(), programDir + QStringLiteral("/SETTINGS.INI")));
    start();
    EXPECT_EQ(appState().SettingsPath, programDir + QStringLiteral("/SETTINGS.INI"));
    EXPECT_EQ(appState().ProjectDir, folder);
    EXPECT_FALSE(QFile::exists(settingsPath()));
}

} // namespace
