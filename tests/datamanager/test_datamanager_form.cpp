/*
 * Tests the data manager form by driving its widgets. Each fixture builds a temporary project with
 * two compartment data files: 5 with two records and 9 with one. The program folder and settings
 * file point at a second temporary folder, and the fixture finds the compartment and archive
 * pages. Tests pick a tab with show, reach widgets by object name, click buttons, then check files
 * on disk, status bar text and the user messages that were recorded. Before a click that asks a
 * question, the recorded answer is set; afterwards it is set back to Ok.
 */
#include "core/app/AppState.h"
#include "core/app/Options.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "datamanager/forms/ArchivePage.h"
#include "datamanager/forms/CompartmentPage.h"
#include "datamanager/forms/TfrmDataManager.h"
#include "platform/HelpViewer.h"
#include "platform/IniFile.h"
#include "support/TestFiles.h"
#include "support/TestProject.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Builds the raw bytes of a compartment file holding `records` zero-initialised records, each with
// OTD set to otd and POD numbered from 1. For example, otdelBytes(5, 2) gives two records with OTD
// 5 and POD 1 and 2.
QByteArray otdelBytes(int otd, int records)
{
    QByteArray bytes;
    for (int i = 0; i < records; ++i) {
        TPodotdelRec r{};
        r.OTD = uint16_t(otd);
        r.POD = uint16_t(i + 1);
        bytes += podotdelRecordBytes(r);
    }
    return bytes;
}

// Every file and folder under a folder with its size.
QStringList listing(const QString &folder)
{
    QStringList entries;
    // Hidden entries and subfolders are walked, so a file the form writes anywhere under the
    // folder shows up, even one named with a leading dot.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // A folder is listed with size -1, so only files are compared by size.
        entries.append(info.filePath() + QLatin1Char(' ') + QString::number(info.isDir() ? -1 : info.size()));
    }
    // Sorting makes two listings comparable whatever order the iterator returns entries in.
    entries.sort();
    return entries;
}

class DataManagerFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without the
        // names table.
        ASSERT_TRUE(BuildPodotdelNames());
        openTestProject(dir.file(QStringLiteral("proj")));
        // The program folder and settings file live in their own temporary folder, so help lookups
        // and settings writes stay outside the project folder that tests list and compare.
        appState().ExeDir = program.path();
        appState().SettingsPath = program.file(QStringLiteral("settings.ini"));
        appState().ProjectOpen = true;
        dir.write(QStringLiteral("proj/project.ini"), "[Информация]\r\n");
        // The data files are written after the fixture's manager was constructed, so the form must
        // read the compartment range when it is shown. The first test checks this with 5 and 9.
        dir.write(QStringLiteral("proj/0/5.yrd"), otdelBytes(5, 2));
        dir.write(QStringLiteral("proj/0/9.yrd"), otdelBytes(9, 1));
        page0 = manager.findChild<CompartmentPage *>();
        archive = manager.findChild<ArchivePage *>();
        // Both pages must exist as children of the manager before any test reaches their members.
        ASSERT_TRUE(page0 && archive);
    }

    void show(int page)
    {
        // The tab is chosen before the form is shown, so showing starts on the page the test uses.
        manager.PageControl1->setCurrentIndex(page);
        manager.show();
    }

    template <class T = QWidget>
    T *control(const char *name)
    {
        // Returns nullptr when no child has that name and type, and callers dereference the result
        // at once.
        return manager.findChild<T *>(QString::fromUtf8(name));
    }

    TestDir dir;
    TestDir program;
    // Members are destroyed in reverse order, so the form goes before the two temporary folders it
    // may still refer to.
    TfrmDataManager manager;
    CompartmentPage *page0 = nullptr;
    ArchivePage *archive = nullptr;
};

TEST_F(DataManagerFormTest, ShowingWritesNothingAndStartsFromEmptyEdits)
{
    // These values are set before showing so the test can tell which ones showing resets (the
    // compartment edit and action combo) and which it keeps (the overwrite box).
    control<QLineEdit>("editOTD1")->setText(QStringLiteral("5"));
    control<QComboBox>("cbAction2")->setCurrentIndex(1);
    control<QCheckBox>("chbOverwrite2")->setChecked(true);
    // Showing must leave every file and folder under the project untouched.
    const QStringList before = listing(dir.path());
    show(0);
    EXPECT_EQ(listing(dir.path()), before);
    EXPECT_TRUE(control<QLineEdit>("editOTD1")->text().isEmpty());
    EXPECT_EQ(control<QComboBox>("cbAction2")->currentIndex(), 0);
    // The action button's text follows the combo: index 0 gives "Копирай".
    EXPECT_EQ(control<QPushButton>("btnAction2")->text(), QStringLiteral("Копирай"));
    EXPECT_TRUE(control<QCheckBox>("chbOverwrite2")->isChecked());
    EXPECT_EQ(manager.FirstOtdel, 5);
    EXPECT_EQ(manager.LastOtdel, 9);
    // The automatic archive name points into the project's archives folder.
    EXPECT_TRUE(control<QLineEdit>("editFnAutoProjectZIP")->text().contains(QStringLiteral("archives")));
    manager.close();
}

TEST_F(DataManagerFormTest, F1OpensThePagesHelp)
{
    show(10);
    const struct {
        int page;
        int context;
    } cases[] = {{10, 1093}, {0, 1064}, {13, 1066}, {16, 10632}, {18, 0}};
    for (const auto &c : cases) {
        recordedMessages().clear();
        manager.PageControl1->setCurrentIndex(c.page);
        // F1 is sent to the page widget itself, so the key must travel from the page to the form's
        // help handling.
        QTest::keyClick(manager.PageControl1->currentWidget(), Qt::Key_F1);
        if (c.context == 0) {
            EXPECT_TRUE(recordedMessages().entries.isEmpty()) << c.page;
            continue;
        }
        // No help pages in the test's program folder: the missing page names its context.
        const QString page = helpPagePath(QDir(program.path()).filePath(QStringLiteral("help")), c.context);
        EXPECT_EQ(recordedMessages().texts(), QStringList{QStringLiteral("Липсва файл ") + QDir::toNativeSeparators(page)})
            << c.page;
    }
    manager.close();
}

TEST(DataManagerHelp, EveryPagesContextHasItsPageBesideTheProgram)
{
    // Unlike the fixture tests, this uses the real program folder, so every page that declares a
    // help context must have its help page shipped beside the program.
    const QString folder = QDir(QStringLiteral(QTA_PROGRAM_DIR)).filePath(QStringLiteral("help"));
    for (int page = 0; page < 20; ++page) {
        // Tabs 0 to 19 are checked; a context of 0 means no help and is skipped.
        if (const int context = TfrmDataManager::pageHelpContext(page)) {
            EXPECT_TRUE(QFileInfo(helpPagePath(folder, context)).isFile()) << page << " " << context;
        }
    }
}

TEST_F(DataManagerFormTest, CompartmentEditsTakeDigitsAndEnableTheirButtons)
{
    show(0);
    auto *from = control<QLineEdit>("editOTD1");
    auto *to = control<QLineEdit>("editOTD2");
    from->setFocus();
    // Typing "0x5" leaves "5", so both the letter and the leading zero are refused. A zero typed
    // after a digit is kept, giving "50".
    QTest::keyClicks(from, QStringLiteral("0x5"));
    EXPECT_EQ(from->text(), QStringLiteral("5"));
    QTest::keyClicks(from, QStringLiteral("0"));
    EXPECT_EQ(from->text(), QStringLiteral("50"));
    from->setText(QStringLiteral("5"));
    // With only the source compartment filled, the copy button stays disabled. It is enabled once
    // the target is set too.
    EXPECT_FALSE(control<QPushButton>("btnAction2")->isEnabled());
    to->setText(QStringLiteral("12"));
    EXPECT_TRUE(control<QPushButton>("btnAction2")->isEnabled());
    from->setText(QStringLiteral("6")); // no data
    EXPECT_FALSE(control<QPushButton>("btnAction2")->isEnabled());

    control<QLineEdit>("editOTDfrom")->setText(QStringLiteral("5"));
    control<QLineEdit>("editOTDto")->setText(QStringLiteral("9"));
    // An offset of 0 would move the range onto itself, so the range move stays disabled until the
    // offset is nonzero.
    control<QLineEdit>("editOffset")->setText(QStringLiteral("0"));
    EXPECT_FALSE(control<QPushButton>("btnAction3")->isEnabled());
    control<QLineEdit>("editOffset")->setText(QStringLiteral("10"));
    EXPECT_TRUE(control<QPushButton>("btnAction3")->isEnabled());

    // Two different subcompartments enable the subcompartment action. Typing the same one in both
    // disables it again.
    control<QLineEdit>("editPOD1")->setText(QStringLiteral("1:а"));
    control<QLineEdit>("editPOD2")->setText(QStringLiteral("1:б"));
    EXPECT_TRUE(control<QPushButton>("btnAction1")->isEnabled());
    control<QLineEdit>("editPOD2")->setText(QStringLiteral("1:а"));
    EXPECT_FALSE(control<QPushButton>("btnAction1")->isEnabled());
    manager.close();
}

TEST_F(DataManagerFormTest, CopyingACompartmentRefreshesTheRange)
{
    show(0);
    control<QLineEdit>("editOTD1")->setText(QStringLiteral("9"));
    control<QLineEdit>("editOTD2")->setText(QStringLiteral("40"));
    // Combo index 1 switches the action to a move and renames the button "Премести".
    control<QComboBox>("cbAction2")->setCurrentIndex(1);
    EXPECT_EQ(control<QPushButton>("btnAction2")->text(), QStringLiteral("Премести"));
    control<QPushButton>("btnAction2")->click();
    EXPECT_EQ(control<QStatusBar>("StatusBarPage1")->currentMessage(), QStringLiteral("Данните са записани!"));
    // After the move, the form's last compartment is 40 rather than 9. Compartment 9 is left
    // without data, and 40 holds its one record rewritten with OTD 40.
    EXPECT_EQ(manager.LastOtdel, 40);
    EXPECT_FALSE(OtdelFileHasData(appState().ProjectDir, 9));
    EXPECT_EQ(TestDir::read(OtdelFilePath(appState().ProjectDir, 40)), otdelBytes(40, 1));
    // Following the link fills the range's upper edit with the refreshed last compartment, 40.
    control<QLabel>("LabelGetAllOtd")->linkActivated(QString());
    EXPECT_EQ(control<QLineEdit>("editOTDto")->text(), QStringLiteral("40"));

    // "05" and "5" are one compartment.
    recordedMessages().clear();
    control<QLineEdit>("editOTD1")->setText(QStringLiteral("5"));
    control<QLineEdit>("editOTD2")->setText(QStringLiteral("05"));
    control<QPushButton>("btnAction2")->click();
    // Exactly one message comes back, and compartment 5 still holds its original two records.
    EXPECT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_EQ(TestDir::read(OtdelFilePath(appState().ProjectDir, 5)), otdelBytes(5, 2));
    manager.close();
}

// A side table the range move cannot open is named with its whole path and the reason.
TEST_F(DataManagerFormTest, ARangeMoveSaysWhyASideTableDidNotOpen)
{
    const QString imoti = dir.file(QStringLiteral("proj/imoti.dbf"));
    // A named pipe exists under the side table's name but is not a regular file, so opening it
    // fails for a reason the form can report.
    ASSERT_EQ(::mkfifo(QFile::encodeName(imoti).constData(), 0600), 0);
    show(0);
    control<QLineEdit>("editOTDfrom")->setText(QStringLiteral("5"));
    control<QLineEdit>("editOTDto")->setText(QStringLiteral("9"));
    control<QLineEdit>("editOffset")->setText(QStringLiteral("10"));
    recordedMessages().clear();
    // Yes answers the range move's confirmation, so the move reaches the point where it opens the
    // side table.
    recordedMessages().answer = UserMessages::Answer::Yes;
    control<QPushButton>("btnAction3")->click();
    recordedMessages().answer = UserMessages::Answer::Ok;
    QStringList errors;
    for (const RecordingMessages::Entry &entry : recordedMessages().entries)
        if (entry.icon == UserMessages::Icon::Error)
            errors.append(entry.text);
    ASSERT_EQ(errors.size(), 1) << recordedMessages().texts().join(u'\n').toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("%1 (не е обикновен файл)").arg(imoti))) << errors[0].toStdString();
    manager.close();
}

TEST_F(DataManagerFormTest, CopyTargetMustBeAnotherProject)
{
    show(0);
    TestDir other;
    // Choosing the current project as the target is refused, and so is a folder with no
    // project.ini. Either way the target edit stays empty, and the two refusals arrive in that
    // order.
    page0->chooseCopyTarget(appState().ProjectDir);
    EXPECT_TRUE(control<QLineEdit>("editCopyToProjectDir")->text().isEmpty());
    page0->chooseCopyTarget(other.path());
    EXPECT_TRUE(control<QLineEdit>("editCopyToProjectDir")->text().isEmpty());
    EXPECT_EQ(recordedMessages().texts(), (QStringList{QStringLiteral("Изберете директория различна то текущия проект!"),
                                                       QStringLiteral("Изберете директория със съществуващи данни за проект!")}));
    IniFile ini(other.file(QStringLiteral("project.ini")));
    ini.writeString(QStringLiteral("Информация"), QStringLiteral("вид"), QStringLiteral("ДЛС"));
    ini.writeString(QStringLiteral("Информация"), QStringLiteral("име"), QStringLiteral("Пирин"));
    // With its type, name and year written, the folder becomes a valid target. The label joins the
    // three values with spaces and adds "г." after the year.
    ini.writeString(QStringLiteral("Информация"), QStringLiteral("година"), QStringLiteral("2020"));
    ASSERT_TRUE(ini.save());
    page0->chooseCopyTarget(other.path());
    EXPECT_EQ(control<QLabel>("LabelCopyToProjectName")->text(), QStringLiteral("ДЛС Пирин 2020г."));
    control<QLineEdit>("editOTDfrom2")->setText(QStringLiteral("1"));
    control<QLineEdit>("editOTDto2")->setText(QStringLiteral("9"));
    ASSERT_TRUE(control<QPushButton>("btnCopyOtdToProject")->isEnabled());
    control<QPushButton>("btnCopyOtdToProject")->click();
    // Copying compartments 1 to 9 brings the one existing file in that range, 9.yrd, across byte
    // for byte.
    EXPECT_EQ(TestDir::read(other.file(QStringLiteral("0/9.yrd"))), otdelBytes(9, 1));
    manager.close();
}

TEST_F(DataManagerFormTest, ArchiveIntoTheProjectsFolderOfArchives)
{
    show(13);
    // Without stored settings, mode 1 is chosen and the custom folder edit stays disabled.
    EXPECT_TRUE(control<QRadioButton>("RadioArchivMode1")->isChecked());
    EXPECT_FALSE(control<QLineEdit>("DirectoryEditProjectZIP")->isEnabled());
    control<QPushButton>("btnZip")->click();
    const QStringList zips = QDir(QDir(appState().ProjectDir).filePath(QStringLiteral("archives")))
                                 .entryList({QStringLiteral("*.zip")}, QDir::Files);
    ASSERT_EQ(zips.size(), 1) << recordedMessages().texts().join(QLatin1Char('\n')).toStdString();
    // The archive name starts with the project folder's name followed by the test project's
    // details.
    EXPECT_TRUE(zips[0].startsWith(QStringLiteral("proj_DGS_Test_2024_(")));
    EXPECT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_EQ(recordedMessages().entries[0].icon, UserMessages::Icon::Information);
    IniFile ini(appState().SettingsPath);
    ini.load();
    // Archiving stores the chosen method, 1, in the settings file.
    EXPECT_EQ(ini.readInteger(QStringLiteral("Архивиране"), QStringLiteral("метод"), 0), 1);
    manager.close();
}

TEST_F(DataManagerFormTest, ArchiveSettingsChooseTheMethod)
{
    TestDir target;
    IniFile ini(appState().SettingsPath);
    // The settings are saved before show, so the form must read method 2 and its folder when it
    // opens.
    ini.writeInteger(QStringLiteral("Архивиране"), QStringLiteral("метод"), 2);
    ini.writeString(QStringLiteral("Архивиране"), QStringLiteral("директория"), target.path());
    ASSERT_TRUE(ini.save());
    show(13);
    EXPECT_TRUE(control<QRadioButton>("RadioArchivMode2")->isChecked());
    EXPECT_TRUE(control<QLineEdit>("DirectoryEditProjectZIP")->isEnabled());
    EXPECT_EQ(control<QLineEdit>("DirectoryEditProjectZIP")->text(), target.path());
    control<QPushButton>("btnZip")->click();
    EXPECT_EQ(QDir(target.path()).entryList({QStringLiteral("*.zip")}, QDir::Files).size(), 1);
    // In mode 2 nothing goes into the project, not even an empty archives folder.
    EXPECT_FALSE(QFileInfo::exists(QDir(appState().ProjectDir).filePath(QStringLiteral("archives"))));
    manager.close();
}

// The questions the user was asked (Yes/No boxes) since the messages were cleared.
QStringList questionsAsked()
{
    QStringList questions;
    for (const RecordingMessages::Entry &entry : recordedMessages().entries)
        if (entry.buttons == UserMessages::Buttons::YesNo)
            questions.append(entry.text);
    return questions;
}

// A chosen file, typed without its extension, is the ".zip" the dialog would have made
// of it. Over an existing one (the first archive of that name at the second "Архивиране")
// the user is asked first; "Не" leaves it byte for byte and writes nothing, not even the
// settings; "Да" replaces it.
TEST_F(DataManagerFormTest, AChosenArchiveFileIsAskedAboutBeforeItIsReplaced)
{
    TestDir target;
    const QString zip = target.file(QStringLiteral("backup.zip"));
    // The first pass answers "Не" and the second "Да". Each pass starts with no zip, so its first
    // archive is made without a question.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Да" : "Не");
        QFile::remove(zip);
        show(13);
        control<QRadioButton>("RadioArchivMode3")->click();
        control<QLineEdit>("editFnCustomZIP")->setText(target.file(QStringLiteral("backup")));
        recordedMessages().clear();
        control<QPushButton>("btnZip")->click();
        EXPECT_EQ(questionsAsked(), QStringList{}) << "nothing to replace yet";
        // The typed name is replaced in the edit by the full path with ".zip" added.
        EXPECT_EQ(control<QLineEdit>("editFnCustomZIP")->text(), zip);
        const QByteArray first = TestDir::read(zip);
        ASSERT_TRUE(first.startsWith("PK")) << recordedMessages().texts().join(u'\n').toStdString();
        // This snapshot of the settings is taken after the first archive, so a "Не" answer must
        // leave it unchanged.
        const QByteArray settings = TestDir::read(appState().SettingsPath);

        // The second archive differs from the first by the project's new file.
        dir.write(QStringLiteral("proj/0/6.yrd"), otdelBytes(6, 1));
        recordedMessages().clear();
        recordedMessages().answer = yes ? UserMessages::Answer::Yes : UserMessages::Answer::No;
        control<QPushButton>("btnZip")->click();
        EXPECT_EQ(questionsAsked(), QStringList{QStringLiteral("Файлът %1 вече съществува.\nЖелаете ли да го замените?").arg(zip)});
        if (yes) {
            EXPECT_NE(TestDir::read(zip), first);
            EXPECT_TRUE(TestDir::read(zip).startsWith("PK"));
        } else {
            EXPECT_EQ(TestDir::read(zip), first);
            EXPECT_EQ(TestDir::read(appState().SettingsPath), settings);
            // The question is the only entry; no result box follows it.
            EXPECT_EQ(recordedMessages().entries.size(), 1) << "no box after the question";
        }
        // Only the archive itself may remain in the target folder, with no leftover working files.
        EXPECT_EQ(QDir(target.path()).entryList(QDir::Files), QStringList{QStringLiteral("backup.zip")});
        // The extra file and the answer are reset, so the next pass starts from the same project.
        QFile::remove(dir.file(QStringLiteral("proj/0/6.yrd")));
        recordedMessages().answer = UserMessages::Answer::Ok;
        manager.close();
    }
}

// A file the archive is made of cannot become the archive: the project's table or data
// file, named directly or through a link, is refused at once, unasked, and stays as it was.
TEST_F(DataManagerFormTest, AProjectFileIsRefusedAsTheArchive)
{
    TestDir outside;
    const QString notes = dir.write(QStringLiteral("proj/notes.dbf"), "the project's notes table");
    const QString link = outside.file(QStringLiteral("archive.zip"));
    // The link lives outside the project, so only resolving it shows that it points into the
    // project.
    ASSERT_TRUE(QFile::link(notes, link));
    const struct {
        const char *what;
        QString typed;
        QString file;
    } cases[] = {
        {"the notes table", notes, notes},
        {"a data file", dir.file(QStringLiteral("proj/0/5.yrd")), dir.file(QStringLiteral("proj/0/5.yrd"))},
        {"a link to the notes table", link, notes},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray before = TestDir::read(c.file);
        const QStringList files = listing(dir.path());
        show(13);
        control<QRadioButton>("RadioArchivMode3")->click();
        control<QLineEdit>("editFnCustomZIP")->setText(c.typed);
        recordedMessages().clear();
        // The answer is set to Yes so that, had a question been asked, archiving would go ahead.
        // The single error entry shows the refusal comes before any question.
        recordedMessages().answer = UserMessages::Answer::Yes;
        control<QPushButton>("btnZip")->click();
        ASSERT_EQ(recordedMessages().entries.size(), 1);
        EXPECT_EQ(recordedMessages().entries[0].icon, UserMessages::Icon::Error);
        EXPECT_EQ(recordedMessages().texts(),
                  QStringList{QStringLiteral("Файлът %1 е част от проекта и не може да бъде заменен с архива му.").arg(c.typed)});
        EXPECT_EQ(TestDir::read(c.file), before);
        EXPECT_EQ(listing(dir.path()), files);
        recordedMessages().answer = UserMessages::Answer::Ok;
        manager.close();
    }
}

} // namespace
