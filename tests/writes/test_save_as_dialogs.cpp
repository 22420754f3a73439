// Every "Запиши като" of the programs, as the user meets it: a name typed without an
// extension over a file of the kind the save completes it to asks first, naming that
// file; "Не" leaves it byte for byte and writes nothing, "Да" replaces it.

#include "core/app/AppState.h"
#include "core/app/UserMessages.h"
#include "core/forms/TfrmLog.h"
#include "core/forms/TfrmZem.h"
#include "core/land/LandAreas.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/record/SubcompartmentNames.h"
#include "datamanager/StagingTable.h"
#include "datamanager/forms/HabitatPage.h"
#include "datamanager/forms/TablePages.h"
#include "datamanager/forms/TfrmDataManager.h"
#include "derivations/habitats/HabitatList.h"
#include "editor/forms/TfrmOtdeliMap.h"
#include "editor/forms/TfrmPodotdeliMap.h"
#include "filter/forms/TfrmFilter.h"
#include "platform/DbfTable.h"
#include "support/FileTree.h"
#include "support/QStringPrinter.h"
#include "support/SaveDialogDriver.h"
#include "support/TestFiles.h"
#include "support/TestProject.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

const QByteArray kOld("old contents, kept unless the user says Да");

class SaveAsDialogs : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(LoadNames(QStringLiteral(QTA_PROGRAM_DIR)));
        ASSERT_TRUE(BuildPodotdelNames());
    }

    void SetUp() override
    {
        openTestProject(dir.path());
        appState().ExeDir = QStringLiteral(QTA_PROGRAM_DIR);
        ASSERT_TRUE(QDir().mkpath(out()));
        ASSERT_TRUE(OpenZemTable(dir.path()));
    }

    void TearDown() override
    {
        CloseZemTable();
        appState() = AppState{};
    }

    QString out() const { return dir.file(QStringLiteral("out")); }

    TestDir dir;
};

// The data manager with its tables page on the side tables and notes, holding a row of
// each, and its habitat list holding one row.
std::shared_ptr<TfrmDataManager> dataManager(const QString &project)
{
    DbfTable notes;
    QList<DbfField> fields{DbfField::integer(QStringLiteral("OTD")), DbfField::character(QStringLiteral("POD"), 10)};
    for (int r = 1; r <= 4; ++r)
        fields.append(DbfField::character(QStringLiteral("ROW%1").arg(r), 254));
    EXPECT_TRUE(notes.create(QDir(project).filePath(QStringLiteral("notes.dbf")), fields));
    DbfRow note = notes.newRow();
    note.setInteger(u"OTD", 7);
    note.setText(u"POD", QStringLiteral("в"));
    note.setText(u"ROW1", QStringLiteral("Първи ред"));
    EXPECT_GE(notes.append(note), 0);
    notes.close();

    auto manager = std::make_shared<TfrmDataManager>();
    manager->PageControl1->setCurrentIndex(11);
    manager->show();
    auto *pages = manager->findChild<TablePages *>();
    EXPECT_NE(pages, nullptr);
    EXPECT_TRUE(pages->TableNotes.isOpen());
    pages->RxMemImoti->appendRow({1, QStringLiteral("а"), QStringLiteral("100")});
    pages->RxMemOldpod->appendRow({2, QStringLiteral("б"), 7, QStringLiteral("в"), QStringLiteral("част")});
    manager->findChild<HabitatPage *>()->RxMemMesto->setRows(
        {{5, QStringLiteral("а"), 1, QStringLiteral("91M0"), QStringLiteral("Балканско-панонски церово-горунови гори"), 42}});
    return manager;
}

template <class Window>
std::function<void()> trigger(const std::shared_ptr<Window> &window, const char *action)
{
    return [window, action] {
        QAction *command = window->template findChild<QAction *>(QString::fromUtf8(action));
        ASSERT_NE(command, nullptr) << action;
        command->trigger();
    };
}

template <class Window>
std::function<void()> click(const std::shared_ptr<Window> &window, const char *button)
{
    return [window, button] {
        auto *command = window->template findChild<QPushButton *>(QString::fromUtf8(button));
        ASSERT_NE(command, nullptr) << button;
        command->click();
    };
}

struct SavePath {
    const char *name;
    // Opens the window with something to save; answers the command that shows the dialog.
    std::function<std::function<void()>(const QString &project)> open;
    int filter;            // chosen in the dialog's list of types, from 0
    const char *typed;     // the name typed
    const char *written;   // the file the save writes
    QByteArray startsWith; // what the written file starts with
};

const QByteArray kXls("\xD0\xCF\x11\xE0", 4);
const QByteArray kRtf("{\\rtf1");

std::function<void()> searchWindow(const QString &)
{
    return trigger(std::make_shared<TfrmFilter>(), "MenuSaveAs");
}

std::function<void()> subcompartmentList(const QString &)
{
    return trigger(std::make_shared<TfrmPodotdeliMap>(), "N1");
}

std::function<void()> compartmentGrid(const QString &)
{
    return trigger(std::make_shared<TfrmOtdeliMap>(), "N1");
}

std::function<void()> messageWindow(const QString &)
{
    auto log = std::make_shared<TfrmLog>();
    log->SetLines({QStringLiteral("Данните са коректни!")});
    return trigger(log, "Menu_SaveAs");
}

std::function<void()> landAreas(const QString &)
{
    return trigger(std::make_shared<TfrmZem>(), "N6");
}

std::function<void()> dataManagerButton(const QString &project, const char *button)
{
    return click(dataManager(project), button);
}

const QList<SavePath> &savePaths()
{
    const auto button = [](const char *name) {
        return [name](const QString &project) { return dataManagerButton(project, name); };
    };
    static const QList<SavePath> list = {
        {"the search window, Excel", searchWindow, 0, "keep", "keep.xls", kXls},
        {"the search window, Word", searchWindow, 1, "keep", "keep.doc", kRtf},
        {"the search window, CSV", searchWindow, 2, "keep", "keep.csv", ""},
        {"the search window, another extension", searchWindow, 2, "keep.txt", "keep.txt.csv", ""},
        {"the subcompartment list, Excel", subcompartmentList, 0, "keep", "keep.xls", kXls},
        {"the subcompartment list, Word", subcompartmentList, 1, "keep", "keep.doc", kRtf},
        // Only the exact extension counts: the dialog leaves the name as typed.
        {"the subcompartment list, capitals", subcompartmentList, 0, "keep.XLS", "keep.XLS.xls", kXls},
        {"the compartment grid", compartmentGrid, 1, "keep", "keep.doc", kRtf},
        {"the message window", messageWindow, 0, "keep", "keep.txt", "\xC4"},
        {"the land areas", landAreas, 0, "keep", "keep.xls", kXls},
        {"the notes CSV", button("btnNotesSaveAs"), 0, "keep", "keep.csv", "\xCE"},
        {"the habitat list, Excel", button("btnMestoobSave"), 0, "keep", "keep.xls", kXls},
        {"the habitat list, RTF", button("btnMestoobSave"), 1, "keep", "keep.rtf", kRtf},
        {"the properties as XLS", button("btnImotiSaveAsXLS"), 0, "keep", "keep.xls", kXls},
        {"the properties as CSV", button("btnImotiSaveAsCSV"), 0, "keep", "keep.csv", "\xCE"},
        {"the old subcompartments as XLS", button("btnOldpodSaveAsXLS"), 0, "keep", "keep.xls", kXls},
        {"the old subcompartments as CSV", button("btnOldpodSaveAsCSV"), 0, "keep", "keep.csv", ""},
        {"a CSV template", button("btnImotiTemplate"), 0, "keep", "keep.csv", ""},
    };
    return list;
}

// What one save left: the questions asked and how often the dialog was shown.
struct SaveRun {
    QStringList questions;
    int shown = 0;
};

// Saves by the path in a fresh project, typing its name into the dialog and answering
// the question; put leaves something at the name the save writes first.
SaveRun saveOver(const SavePath &path, const QString &out, bool yes, const std::function<void(const QString &)> &put)
{
    TestDir project;
    openTestProject(project.path());
    appState().ExeDir = QStringLiteral(QTA_PROGRAM_DIR);
    appState().ReadOnlyMode = false;
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    put(QDir(out).filePath(QString::fromUtf8(path.written)));
    const std::function<void()> command = path.open(project.path());
    recordedMessages().clear();
    recordedMessages().answer = yes ? UserMessages::Answer::Yes : UserMessages::Answer::No;

    const auto driver = answerSaveDialog(path.filter, QDir(out).filePath(QString::fromUtf8(path.typed)));
    command();
    driver->finished = true;

    SaveRun run;
    run.shown = driver->shown;
    for (const RecordingMessages::Entry &entry : recordedMessages().entries)
        if (entry.buttons == UserMessages::Buttons::YesNo)
            run.questions << entry.text;
    return run;
}

QStringList replaceQuestion(const QString &written)
{
    return {QStringLiteral("Файлът %1 вече съществува.\nЖелаете ли да го замените?").arg(QDir::toNativeSeparators(written))};
}

TEST_F(SaveAsDialogs, ATypedNameOverAFileOfTheCompletedKindAsksAndNoKeepsIt)
{
    for (const SavePath &path : savePaths()) {
        for (const bool yes : {false, true}) {
            SCOPED_TRACE(std::string(path.name) + (yes ? ", Да" : ", Не"));
            const QString written = QDir(out()).filePath(QString::fromUtf8(path.written));
            const SaveRun run = saveOver(path, out(), yes, [this, &path](const QString &) {
                dir.write(QStringLiteral("out/") + QString::fromUtf8(path.written), kOld);
            });
            EXPECT_EQ(run.questions, replaceQuestion(written));
            // Nothing else beside it: no file of the name as typed, no temporary.
            EXPECT_EQ(filesUnder(out()).keys(), QStringList{QString::fromUtf8(path.written)});
            const QByteArray now = TestDir::read(written);
            if (yes) {
                EXPECT_NE(now, kOld);
                EXPECT_TRUE(!now.isEmpty() && now.startsWith(path.startsWith)) << now.left(16).toHex().toStdString();
                for (const RecordingMessages::Entry &entry : recordedMessages().entries)
                    EXPECT_NE(entry.icon, UserMessages::Icon::Error) << entry.text.toStdString();
            } else {
                EXPECT_EQ(now, kOld);
                EXPECT_EQ(run.shown, 2) << "Не goes back to the dialog";
            }
        }
    }
}

// A symbolic link whose file is gone, at the name the save writes, is a name the user
// would lose: every save asks first, as over a file. "Не" creates nothing through the
// link; "Да" writes the file, where the link leads.
TEST_F(SaveAsDialogs, ALinkToNoFileAtTheNameAsksFirst)
{
    const QString gone = dir.file(QStringLiteral("gone"));
    for (const SavePath &path : savePaths()) {
        for (const bool yes : {false, true}) {
            SCOPED_TRACE(std::string(path.name) + (yes ? ", Да" : ", Не"));
            const QString written = QDir(out()).filePath(QString::fromUtf8(path.written));
            QFile::remove(gone);
            const SaveRun run = saveOver(path, out(), yes, [&gone](const QString &at) {
                ASSERT_TRUE(QFile::link(gone, at));
                ASSERT_FALSE(QFileInfo::exists(at));
            });
            EXPECT_EQ(run.questions, replaceQuestion(written));
            EXPECT_EQ(QFileInfo(written).symLinkTarget(), gone);
            if (yes) {
                const QByteArray now = TestDir::read(gone);
                EXPECT_TRUE(!now.isEmpty() && now.startsWith(path.startsWith)) << now.left(16).toHex().toStdString();
            } else {
                EXPECT_FALSE(QFileInfo::exists(gone));
                EXPECT_EQ(run.shown, 2) << "Не goes back to the dialog";
            }
        }
    }
}

// A folder where the completed name lies is refused at once with its reason: no
// question about replacing a "file" that the save could never write; the dialog comes
// back and the folder stays as it was.
TEST_F(SaveAsDialogs, AFolderAtTheCompletedNameIsRefusedUnasked)
{
    for (const SavePath &path : savePaths()) {
        // Only where the dialog itself leaves the typed name alone: a folder at the name
        // the dialog completes is opened by the dialog, as a folder is.
        if (!QString::fromUtf8(path.typed).contains(u'.'))
            continue;
        SCOPED_TRACE(path.name);
        TestDir project;
        openTestProject(project.path());
        appState().ExeDir = QStringLiteral(QTA_PROGRAM_DIR);
        const QString written = QDir(out()).filePath(QString::fromUtf8(path.written));
        QDir(out()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(written));
        const std::function<void()> command = path.open(project.path());
        recordedMessages().clear();
        recordedMessages().answer = UserMessages::Answer::Yes;

        const auto driver = answerSaveDialog(path.filter, QDir(out()).filePath(QString::fromUtf8(path.typed)));
        command();
        driver->finished = true;

        ASSERT_EQ(recordedMessages().entries.size(), 1);
        EXPECT_EQ(recordedMessages().entries[0].icon, UserMessages::Icon::Error);
        EXPECT_EQ(recordedMessages().texts(), QStringList{QStringLiteral("Не може да бъде записан файл %1 (не е обикновен файл)")
                                                              .arg(QDir::toNativeSeparators(written))});
        EXPECT_EQ(driver->shown, 2) << "the dialog comes back";
        EXPECT_TRUE(QFileInfo(written).isDir());
        EXPECT_TRUE(QDir(written).isEmpty());
    }
}

// After a save, the next save dialog of that kind of file opens in the folder the file
// went to, not in the process's working folder.
TEST_F(SaveAsDialogs, TheNextSaveDialogOpensInTheFolderLastUsed)
{
    for (const SavePath &path : savePaths()) {
        SCOPED_TRACE(path.name);
        TestDir project;
        openTestProject(project.path());
        appState().ExeDir = QStringLiteral(QTA_PROGRAM_DIR);
        appState().ReadOnlyMode = false;
        TestDir chosen;
        const std::function<void()> command = path.open(project.path());
        recordedMessages().clear();
        const auto driver = answerSaveDialog(path.filter, chosen.file(QString::fromUtf8(path.typed)));
        command();
        driver->finished = true;
        ASSERT_TRUE(QFileInfo::exists(chosen.file(QString::fromUtf8(path.written))))
            << recordedMessages().texts().join(u'\n').toStdString();

        QString opened;
        QTimer::singleShot(0, [&opened] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr) << "no save dialog";
            opened = dialog->directory().absolutePath();
            dialog->reject();
        });
        command();
        EXPECT_EQ(opened, QDir(chosen.path()).absolutePath());
    }
}

} // namespace
