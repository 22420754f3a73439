/*
 * Tests opening a project folder through the open-project form and the main window that shows it.
 * A good open fills the application state, window title, status text and settings entries, creates
 * the project tables and stamps the access time in "project.ini". A missing folder, a missing
 * "project.ini", a missing or damaged sort template and a damaged notes table are checked for the
 * messages recorded and for whether a project stays open. Other tests cover the completion of an
 * interrupted compartment transfer, read-only projects, the dialog's labels and folder navigation,
 * and where the settings file is found. Each fixture test calls start() before using the forms,
 * and a test that removes a file from the program folder or the settings file does so first.
 */
#include "MainWindowFixture.h"

#include "support/Unprivileged.h"

#include "core/app/SettingsLocation.h"
#include "core/project/ProjectIni.h"
#include "core/project/ProjectLeftovers.h"
#include "core/project/PropertiesTable.h"
#include "platform/CodePage.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <functional>

namespace {

// The fixture adds nothing to MainWindowTest; it only groups these tests under one name.
class OpenProjectTest : public MainWindowTest {};

QString statusText(const TfrmMain &main)
{
    // Reads the label found by its object name among the main window's children, the text the
    // status bar shows.
    return main.findChild<QLabel *>(QStringLiteral("StatusBarMainText"))->text();
}

TEST_F(OpenProjectTest, OpensAProjectAndRecordsIt)
{
    start();
    // The title and year checked below come from this project's "project.ini", e.g. "вид" ДГС and
    // "име" Витоша joined by a space.
    const QString folder = makeProject(projects, QStringLiteral("Витоша"));
    // The second argument false opens the project as one the user chose; true is the automatic
    // open, which reports a missing folder silently.
    frmOpenProject->OpenProject(folder, false);

    // On failure the recorded messages are printed one per line to show what went wrong.
    EXPECT_TRUE(recordedMessages().texts().isEmpty()) << recordedMessages().texts().join(QLatin1Char('\n')).toStdString();
    const AppState &state = appState();
    EXPECT_TRUE(state.ProjectOpen);
    EXPECT_EQ(state.ProjectTitle, QStringLiteral("ДГС Витоша"));
    EXPECT_EQ(state.ProjectYear, QStringLiteral("2024"));
    EXPECT_EQ(state.ProjectDir, folder);
    // The title is "<title> <year> - " followed by the base caption, here "ДГС Витоша 2024 - " +
    // CaptionBase(); the application name is set to the same text.
    EXPECT_EQ(main->windowTitle(), QStringLiteral("ДГС Витоша 2024 - ") + main->CaptionBase());
    EXPECT_EQ(QCoreApplication::applicationName(), main->windowTitle());
    EXPECT_EQ(statusText(*main), folder);
    // "N10" is enabled while a project is open; MissingProjectIniClosesTheProject checks that it
    // is disabled again after a failed open.
    EXPECT_TRUE(item("N10")->isEnabled());

    // The tables are created with the project, and the template of the assortments copied.
    for (const char *table : {"imoti.dbf", "podotd.dbf", "notes.dbf", "projectors.dbf", "sort.dbf"})
        EXPECT_TRUE(QFile::exists(folder + QLatin1Char('/') + QLatin1String(table))) << table;
    EXPECT_TRUE(imotiTable().isOpen());

    // Settings keep the last opened project's name and path, and the list entry "p1" holds
    // "<title> <year>;<folder>".
    EXPECT_EQ(settingsValue(QStringLiteral("Последно отворен"), QStringLiteral("име")), QStringLiteral("ДГС Витоша"));
    EXPECT_EQ(settingsValue(QStringLiteral("Последно отворен"), QStringLiteral("път")), folder);
    EXPECT_EQ(settingsValue(QStringLiteral("Проекти"), QStringLiteral("p1")), QStringLiteral("ДГС Витоша 2024;") + folder);

    IniFile ini(folder + QStringLiteral("/project.ini"));
    ini.load();
    const QString stamp = ini.readString(QStringLiteral("Информация"), QStringLiteral("достъп"));
    // The stamp holds the current time, so only its form dd.mm.yyyy hh:mm:ss can be checked.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d$")).match(stamp).hasMatch())
        << stamp.toStdString();
}

// A copy or move of compartments that a kill interrupted is completed as the project
// opens, as the data manager does it, and the message window says so; what an
// interrupted write left is swept, the user's own "~" files stay.
TEST_F(OpenProjectTest, AnInterruptedMoveIsCompletedAndSaidAsTheProjectOpens)
{
    start();
    const QString folder = makeProject(projects, QStringLiteral("Преместване"));
    const QString leftover = folder + QStringLiteral("/0/~3.yrd.qta-Ab12Cd~");
    // Starts with "~" but lacks that form, so the sweep must keep it.
    const QString users = folder + QStringLiteral("/~report.csv.backup");
    for (const QString &path : {leftover, users}) {
        // Parent folders are made first, and each file is created empty.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QStringList completed;
    // The fake completion records the folder, deletes the journal, writes a line only if a journal
    // was there, and reports whether it was.
    formRegistry().completeOtdelTransfer = [&](const QString &projectDir) {
        completed.append(projectDir);
        const bool journal = QFile::remove(QDir(projectDir).filePath(kOtdelTransferJournal));
        if (journal)
            messageLog().addLine(QStringLiteral("Довършване на прекъснато преместване на отдели"));
        return journal;
    };

    // Without a journal there is nothing to complete and nothing to say.
    frmOpenProject->OpenProject(folder, false);
    // The hook is not called at all without a journal, so the open checks for the journal before
    // it calls the completion.
    EXPECT_TRUE(completed.isEmpty());
    // shownCount counts how often the message window was shown; no line written means it stays
    // hidden.
    EXPECT_EQ(memoryMessageLog().shownCount, 0);
    // Closed so that the next open starts again from no open project.
    frmOpenProject->CloseProject();

    QFile journal(QDir(folder).filePath(kOtdelTransferJournal));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    // An empty journal is enough; only its presence makes the open call the completion.
    journal.close();
    frmOpenProject->OpenProject(folder, false);
    EXPECT_EQ(completed, QStringList{folder});
    EXPECT_EQ(memoryMessageLog().shownCount, 1);
    EXPECT_EQ(memoryMessageLog().lines(), QStringList{QStringLiteral("Довършване на прекъснато преместване на отдели")});
    EXPECT_TRUE(appState().ProjectOpen);
    // The sweep ran during the open: the write leftover is gone while the user's "~" file remains.
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_TRUE(QFileInfo::exists(users));
}

// A journal that cannot be read is there all the same: a link to nothing or a folder
// under its name has the completion run as the project opens, which says why it cannot
// be read, and the message window shows it.
TEST_F(OpenProjectTest, AJournalThatCannotBeReadIsTakenUpAsTheProjectOpens)
{
    start();
    const QString folder = makeProject(projects, QStringLiteral("Връзка"));
    const QString journal = QDir(folder).filePath(kOtdelTransferJournal);
    QStringList completed;
    formRegistry().completeOtdelTransfer = [&](const QString &projectDir) {
        completed.append(projectDir);
        // The fake always writes a line and returns true, so every call shows the window once.
        messageLog().addLine(QStringLiteral("Файлът не може да бъде прочетен"));
        return true;
    };
    const struct {
        const char *name;
        std::function<bool()> make;
    } cases[] = {
        {"a link to nothing", [&] { return QFile::link(projects.file(QStringLiteral("няма/qta_otdel_move.ini")), journal); }},
        {"a folder", [&] { return QDir().mkdir(journal); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        completed.clear();
        // Reset per case so the expectations count only this case's open.
        memoryMessageLog().shownCount = 0;
        ASSERT_TRUE(c.make());
        frmOpenProject->OpenProject(folder, false);
        EXPECT_EQ(completed, QStringList{folder});
        EXPECT_EQ(memoryMessageLog().shownCount, 1);
        frmOpenProject->CloseProject();
        // QFile::remove takes away the link and rmdir the folder; one of them must succeed so the
        // next case can create the journal again.
        ASSERT_TRUE(QFile::remove(journal) || QDir().rmdir(journal));
    }
}

// Stamping the access time changes only its own line of "project.ini".
TEST_F(OpenProjectTest, AccessTimeChangesOnlyItsLine)
{
    start();
    const QString folder = projects.file(QStringLiteral("Осогово"));
    QDir().mkpath(folder);
    // The text keeps a trailing space after "ДГС", a no-break space after "Осогово" and a comment
    // with trailing spaces; all of them must survive the rewrite.
    const QString before = QStringLiteral("[Информация]\nвид = ДГС \nиме=Осогово\u00a0\nдостъп=01.01.2020 10:00:00\n"
                                          "година=2024\n; бележка  \n");
    // Written in Windows-1251, the encoding used to read the file back below.
    projects.write(QStringLiteral("Осогово/project.ini"), codepage::encodeWin1251(before));
    frmOpenProject->OpenProject(folder, false);
    ASSERT_TRUE(appState().ProjectOpen);
    const QString after = codepage::decodeWin1251(TestDir::read(folder + QStringLiteral("/project.ini")));
    const QRegularExpression stampLine(QStringLiteral("достъп=\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d\n"));
    // Both texts get their stamp line replaced by "достъп=X\n", so only the stamp may differ, e.g.
    // "достъп=01.01.2020 10:00:00\n" becomes "достъп=X\n".
    EXPECT_EQ(QString(after).replace(stampLine, QStringLiteral("достъп=X\n")),
              QString(before).replace(QStringLiteral("достъп=01.01.2020 10:00:00\n"), QStringLiteral("достъп=X\n")));
}

TEST_F(OpenProjectTest, ProjectIniWithoutTextsGivesTheKeyWords)
{
    start();
    const QString folder = projects.file(QStringLiteral("bare"));
    QDir().mkpath(folder);
    // Only a section header, CRLF ends and an upper-case file name: the open still finds the file
    // and succeeds.
    projects.write(QStringLiteral("bare/PROJECT.INI"), "[Информация]\r\n");
    frmOpenProject->OpenProject(folder, false);

    EXPECT_TRUE(appState().ProjectOpen);
    // Each missing key reads back as its own name, so the title is "вид име" and the year
    // "година".
    EXPECT_EQ(appState().ProjectTitle, QStringLiteral("вид име"));
    EXPECT_EQ(appState().ProjectYear, QStringLiteral("година"));
    EXPECT_EQ(main->windowTitle(), QStringLiteral("вид име година - ") + main->CaptionBase());
}

TEST_F(OpenProjectTest, MissingFolderLeavesTheOpenProjectOpen)
{
    start();
    const QString folder = makeProject(projects, QStringLiteral("Рила"));
    frmOpenProject->OpenProject(folder, false);
    const QString missing = projects.file(QStringLiteral("няма"));

    // An automatic open of a missing folder reports nothing.
    frmOpenProject->OpenProject(missing, true);
    EXPECT_TRUE(recordedMessages().texts().isEmpty());

    // The same open chosen by the user records exactly one message, naming the path with a
    // trailing "/".
    frmOpenProject->OpenProject(missing, false);
    ASSERT_EQ(recordedMessages().texts().size(), 1);
    EXPECT_EQ(recordedMessages().texts().first(),
              QStringLiteral("Данните неможе да бъдат отворени! Не е открита указаната директорията ") + missing
                  + QStringLiteral("/ за съхранение на данните."));
    // A failed open leaves the project that was already open in place, with the same folder.
    EXPECT_TRUE(appState().ProjectOpen);
    EXPECT_EQ(appState().ProjectDir, folder);
}

TEST_F(OpenProjectTest, MissingProjectIniClosesTheProject)
{
    start();
    frmOpenProject->OpenProject(makeProject(projects, QStringLiteral("Рила")), false);
    const QString empty = projects.file(QStringLiteral("празна"));
    QDir().mkpath(empty);

    // Unlike a missing folder, a folder without "project.ini" closes the project that was open:
    // state, title, "N10" and status text are all reset.
    frmOpenProject->OpenProject(empty, false);
    ASSERT_EQ(recordedMessages().texts().size(), 1);
    EXPECT_EQ(recordedMessages().texts().first(),
              QStringLiteral("Данните неможе да бъдат отворени! Не е открит конфигурационен файл \"") + empty
                  + QStringLiteral("/project.ini\". Възатановете файла и опитайте отново. "));
    EXPECT_FALSE(appState().ProjectOpen);
    EXPECT_TRUE(appState().ProjectDir.isEmpty());
    EXPECT_EQ(main->windowTitle(), main->CaptionBase());
    EXPECT_FALSE(item("N10")->isEnabled());
    EXPECT_TRUE(statusText(*main).isEmpty());
}

TEST_F(OpenProjectTest, WithoutSortTemplateTheProjectIsClosed)
{
    // The sort template is removed from the program folder before start(), so the first open has
    // nothing to copy.
    QFile::remove(programDir + QStringLiteral("/sort.dbf"));
    start();
    frmOpenProject->OpenProject(makeProject(projects, QStringLiteral("Пирин")), false);

    const QStringList texts = recordedMessages().texts();
    // Two messages: the missing file, then the failure to create the standard sort percentages
    // under the caption "Сортименти".
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Липсва файл "))) << texts[0].toStdString();
    EXPECT_EQ(texts[1], QStringLiteral("Възникна грешка при опит за създаване на стандартните проценти за "
                                       "сортиментиране! Рестартирайте програмата и опитайте отново."));
    EXPECT_EQ(recordedMessages().entries[1].caption, QStringLiteral("Сортименти"));
    EXPECT_FALSE(appState().ProjectOpen);
    // The failed open also leaves the imoti table closed.
    EXPECT_FALSE(imotiTable().isOpen());
}

TEST_F(OpenProjectTest, ProjectOpensOnceADamagedSortTemplateIsMended)
{
    const QString templatePath = programDir + QStringLiteral("/sort.dbf");
    const QByteArray sound = TestDir::read(templatePath);
    QFile::remove(templatePath);
    // The template is written back 40 bytes short of its full size.
    program.write(QStringLiteral("sort.dbf"), sound.left(sound.size() - 40));
    start();
    const QString folder = makeProject(projects, QStringLiteral("Рила"));
    frmOpenProject->OpenProject(folder, false);
    EXPECT_FALSE(appState().ProjectOpen);
    // The failed open leaves no copy of the template in the project, so a later open copies it
    // again instead of keeping a damaged one.
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/sort.dbf")));

    QFile::remove(templatePath);
    program.write(QStringLiteral("sort.dbf"), sound);
    // Cleared so that a failure prints only the messages of the second open.
    recordedMessages().clear();
    frmOpenProject->OpenProject(folder, false);
    EXPECT_TRUE(appState().ProjectOpen) << recordedMessages().texts().join(u'\n').toStdString();
}

TEST_F(OpenProjectTest, DamagedNotesTable)
{
    start();
    const QString folder = makeProject(projects, QStringLiteral("Странджа"));
    // notes.dbf is overwritten with bytes that are no table.
    projects.write(QStringLiteral("Странджа/notes.dbf"), QByteArray("not a table"));
    const QString message = QStringLiteral(
        "Неможе да бъде инициализиранa таблица ДОПЪЛНИТЕНА ИНФОРМАЦИЯ! Възтановете файла и опитайте отново.");

    // Chosen by the user or loaded automatically: the project is closed, the program goes on.
    for (bool automatic : {false, true}) {
        recordedMessages().clear();
        frmOpenProject->OpenProject(folder, automatic);
        EXPECT_TRUE(recordedMessages().texts().contains(message)) << automatic;
        EXPECT_FALSE(appState().ProjectOpen) << automatic;
        EXPECT_FALSE(imotiTable().isOpen()) << automatic;
        // The main window stays visible in both modes; only the project is closed.
        EXPECT_TRUE(main->isVisible()) << automatic;
        EXPECT_EQ(main->windowTitle(), main->CaptionBase()) << automatic;
    }
}

TEST_F(OpenProjectTest, ReadOnlyProjectOpensWithoutTheAccessStamp)
{
    start();
    const QString folder = makeProject(projects, QStringLiteral("Диск"));
    // The tables exist already: a project handed out on read-only media.
    frmOpenProject->OpenProject(folder, true);
    frmOpenProject->CloseProject();
    const QByteArray before = TestDir::read(folder + QStringLiteral("/project.ini"));
    // The file list is taken while the folder can still be read and written, and used for both
    // changes of permissions.
    const QStringList files = QDir(folder).entryList(QDir::Files);
    const auto setWritable = [&](bool writable) {
        // The folder keeps read and execute for its owner so it can still be listed and entered.
        const QFileDevice::Permissions read = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
        for (const QString &file : files)
            QFile::setPermissions(folder + QLatin1Char('/') + file,
                                  writable ? QFileDevice::ReadOwner | QFileDevice::WriteOwner : QFileDevice::ReadOwner);
        QFile::setPermissions(folder, writable ? read | QFileDevice::WriteOwner : read);
    };
    setWritable(false);
    // The open runs as an unprivileged user given the projects and program folders, so the
    // permissions set above apply.
    runAsUnprivilegedUser({projects.path(), program.path()}, [&] {
        frmOpenProject->OpenProject(folder, false);
        EXPECT_TRUE(recordedMessages().texts().isEmpty())
            << recordedMessages().texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(appState().ProjectOpen);
        EXPECT_TRUE(imotiTable().isReadOnly());
        // "project.ini" stays byte for byte as it was: no access stamp is written.
        EXPECT_EQ(TestDir::read(folder + QStringLiteral("/project.ini")), before);
        frmOpenProject->CloseProject();
    });
    // Write permission is given back so the test folders can be removed afterwards.
    setWritable(true);
}

TEST_F(OpenProjectTest, DialogShowsTheTextsOfTheSelectedFolder)
{
    start();
    const QString folder = makeProject(projects, QStringLiteral("Беклемето"));
    // Adds "забележка=ревизия" to the Information section, the text the second label shows.
    writeIni(folder + QStringLiteral("/project.ini"),
             {{QStringLiteral("Информация"), QStringLiteral("забележка"), QStringLiteral("ревизия")}});
    auto *label1 = frmOpenProject->findChild<QLabel *>(QStringLiteral("Label1"));
    auto *label2 = frmOpenProject->findChild<QLabel *>(QStringLiteral("Label2"));
    auto *open = frmOpenProject->findChild<QPushButton *>(QStringLiteral("BitBtn1"));

    frmOpenProject->selectFolder(folder);
    // Label1 shows type, name and year followed by "г.", e.g. "ДГС Беклемето 2024г.".
    EXPECT_EQ(label1->text(), QStringLiteral("ДГС Беклемето 2024г."));
    EXPECT_EQ(label2->text(), QStringLiteral("ревизия"));
    EXPECT_TRUE(open->isEnabled());

    // One folder up there is no project.
    QTest::mouseClick(frmOpenProject->findChild<QToolButton *>(QStringLiteral("btnUpDir")), Qt::LeftButton);
    // The up button selects the parent folder, the projects root, which has no "project.ini": both
    // labels show "- -" and opening is disabled.
    EXPECT_EQ(frmOpenProject->selectedFolder(), projects.path());
    EXPECT_EQ(label1->text(), QStringLiteral("- -"));
    EXPECT_EQ(label2->text(), QStringLiteral("- -"));
    EXPECT_FALSE(open->isEnabled());

    frmOpenProject->selectFolder(folder);
    // A click on the open button opens the selected folder and hides the dialog.
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_TRUE(appState().ProjectOpen);
    EXPECT_EQ(appState().ProjectDir, folder);
    EXPECT_FALSE(frmOpenProject->isVisible());
}

// The chosen folder is scrolled into view once the folder model has listed its rows.
TEST_F(OpenProjectTest, DialogScrollsTheChosenFolderIntoView)
{
    start();
    for (int i = 0; i < 150; ++i)
        ASSERT_TRUE(QDir().mkpath(projects.file(QStringLiteral("папка%1").arg(i, 3, 10, QLatin1Char('0')))));
    // The last folder, already made by the loop, is turned into the project.
    const QString folder = makeProject(projects, QStringLiteral("папка149"));
    frmOpenProject->show();
    frmOpenProject->selectFolder(folder);
    auto *tree = frmOpenProject->findChild<QTreeView *>(QStringLiteral("DirectoryListBox1"));
    const auto shown = [&] {
        const QModelIndex index = tree->currentIndex();
        // Shown means a current index exists and its whole row lies inside the viewport.
        return index.isValid() && tree->viewport()->rect().contains(tree->visualRect(index));
    };
    for (int waited = 0; waited < 5000 && !shown(); waited += 20)
        QTest::qWait(20);
    EXPECT_TRUE(shown());
    EXPECT_EQ(frmOpenProject->selectedFolder(), folder);
    frmOpenProject->close();
}

TEST_F(OpenProjectTest, DialogReportsAMissingSettingsFile)
{
    // The settings file is removed before start(); showing the dialog then records one message
    // naming it, under the caption "Отваряне на проект".
    QFile::remove(settingsPath());
    start();
    frmOpenProject->show();
    ASSERT_EQ(recordedMessages().texts().size(), 1);
    EXPECT_EQ(recordedMessages().texts().first(), QStringLiteral("Неможе да бъде намерен файл ") + settingsPath());
    EXPECT_EQ(recordedMessages().entries.first().caption, QStringLiteral("Отваряне на проект"));
    frmOpenProject->close();
}

// The program folder as the build and the install ship it holds "settings.ini": neither
// the first start from that folder nor an installed program's first start for a new
// user (his own copy made from it) meets the missing-settings box in the open dialog.
TEST_F(OpenProjectTest, DialogFindsTheShippedSettingsAtTheFirstStart)
{
    const QString shipped = QStringLiteral(QTA_DEFAULT_SETTINGS);
    QFile::remove(settingsPath());
    // The shipped file is put where the settings are looked for, as the build and install provide
    // it.
    ASSERT_TRUE(QFile::copy(shipped, settingsPath()));
    TestDir home;
    const struct {
        const char *start;
        bool installed;
    } cases[] = {{"the program folder", false}, {"an installed program for a new user", true}};
    start();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.start);
        recordedMessages().clear();
        const QString userFolder = home.file(QStringLiteral(".config/QTA View"));
        // settingsFilePath chooses the path from the program folder, the user folder and whether
        // the program is installed.
        appState().SettingsPath = settingsFilePath(programDir, userFolder, c.installed);
        frmOpenProject->show();
        EXPECT_TRUE(recordedMessages().texts().isEmpty()) << recordedMessages().texts().join(QLatin1Char('\n')).toStdString();
        frmOpenProject->close();
        // Whatever path was chosen, the file there is the same as the shipped one.
        EXPECT_EQ(TestDir::read(appState().SettingsPath), TestDir::read(shipped));
    }
    // After the installed case the path lies in the user folder, where the user's own copy was
    // made.
    EXPECT_EQ(appState().SettingsPath, home.file(QStringLiteral(".config/QTA View/settings.ini")));
}

TEST(ProjectArgument, OnlyProjectQtaNamesAProject)
{
    // Only the exact lower-case name "project.qta" gives its folder; other case, other names and
    // an empty argument give an empty string.
    EXPECT_EQ(projectFolderFromArgument(QStringLiteral("/data/Витоша/project.qta")), QStringLiteral("/data/Витоша"));
    EXPECT_TRUE(projectFolderFromArgument(QStringLiteral("/data/Витоша/Project.qta")).isEmpty());
    EXPECT_TRUE(projectFolderFromArgument(QStringLiteral("/data/Витоша/project.ini")).isEmpty());
    EXPECT_TRUE(projectFolderFromArgument(QString()).isEmpty());
}

} // namespace
