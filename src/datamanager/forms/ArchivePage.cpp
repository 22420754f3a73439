/*
 * Builds the archive tab's controls from the kControls table, finds each by name, and lets the
 * user choose one of three destinations: the project's archives folder, a folder of their own, or
 * a file. formShow fills in a name for this moment and then loads the saved settings. btnZipClick
 * holds the batch guard and resolves the target through archiveTarget. It then checks for a
 * refusal and asks about replacing, saves the settings, and runs ArchiveProject with callbacks
 * that update the label and the bar. Skipped and failed items go to the message log, which is
 * shown before the closing message whenever it has lines.
 */
#include "datamanager/forms/ArchivePage.h"

#include "core/app/AppState.h"
#include "core/batch/BatchRun.h"
#include "core/forms/SaveAsDialog.h"
#include "core/app/Options.h"
#include "core/app/Help.h"
#include "core/app/ReplaceQuestion.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "datamanager/ProjectArchive.h"
#include "datamanager/forms/ControlTable.h"
#include "datamanager/forms/FileChoosers.h"
#include "datamanager/forms/TfrmDataManager.h"
#include "platform/FileErrors.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>
#include <system_error>

namespace {

using K = ControlKind;

// clang-format off
const ControlRow kControls[] = {
    {K::Group,  "GroupBoxArchiv", "Директория за съхранение на архива ", "", 8, 8, 548, 196},
    {K::Radio,  "RadioArchivMode1", "Автоматично в директорията на проекта", "GroupBoxArchiv", 12, 24, 520, 20},
    {K::ReadOnlyEdit, "editFnAutoProjectZIP", "", "GroupBoxArchiv", 30, 46, 506, 24},
    {K::Radio,  "RadioArchivMode2", "Автоматично в директория по избор", "GroupBoxArchiv", 12, 80, 520, 20},
    {K::Edit,   "DirectoryEditProjectZIP", "", "GroupBoxArchiv", 30, 102, 506, 24},
    {K::Radio,  "RadioArchivMode3", "Избор на файл", "GroupBoxArchiv", 12, 136, 520, 20},
    {K::Edit,   "editFnCustomZIP", "", "GroupBoxArchiv", 30, 158, 506, 24},
    {K::Button, "btnZip", "Архивиране", "", 8, 216, 140, 30},
    {K::Button, "btnArchiveHelp", "Помощ", "", 156, 216, 100, 30},
    {K::Progress, "AbProgressBar1", "", "", 8, 258, 548, 20},
    {K::Progress, "AbMeter2", "", "", 8, 284, 548, 16},
    {K::Label,  "labelZipItem", "", "", 8, 306, 548, 18},
};
// clang-format on

constexpr int kArchiveHelpContext = 1066;
// Used both by the save dialog in chooseFile and by completedSaveName in archiveTarget, so a
// chosen name and a typed one are completed in the same way.
constexpr SaveExtension kArchiveExtension = SaveExtension::AppendWhenNone;

QString archiveCaption()
{
    return QStringLiteral("Архивиране") + projectCaptionSuffix();
}

} // namespace

ArchivePage::ArchivePage(TfrmDataManager *form, QWidget *sheet) : DataManagerPage(form, sheet)
{
    buildControls(sheet, kControls);
    // Each member is looked up by the name it has in kControls, so a control renamed in the table
    // must be renamed here as well.
    const auto find = [sheet]<class T>(T *&member, const char *name) { member = pageControl<T>(sheet, name); };
    find(RadioArchivMode1, "RadioArchivMode1");
    find(RadioArchivMode2, "RadioArchivMode2");
    find(RadioArchivMode3, "RadioArchivMode3");
    find(editFnAutoProjectZIP, "editFnAutoProjectZIP");
    find(DirectoryEditProjectZIP, "DirectoryEditProjectZIP");
    find(editFnCustomZIP, "editFnCustomZIP");
    find(btnZip, "btnZip");
    find(btnArchiveHelp, "btnArchiveHelp");
    find(AbProgressBar1, "AbProgressBar1");
    find(AbMeter2, "AbMeter2");
    find(labelZipItem, "labelZipItem");

    // Mode 1 is only the starting choice: formShow loads the saved mode afterwards.
    RadioArchivMode1->setChecked(true);
    editFnCustomZIP->setEnabled(false);
    AbMeter2->hide();
    labelZipItem->hide();
    addChooserButton(DirectoryEditProjectZIP, this, [this] { chooseFolder(); });
    addChooserButton(editFnCustomZIP, this, [this] { chooseFile(); });
    for (QRadioButton *radio : {RadioArchivMode1, RadioArchivMode2, RadioArchivMode3})
        connect(radio, &QRadioButton::clicked, this, &ArchivePage::RadioArchivModeClick);
    connect(btnZip, &QPushButton::clicked, this, &ArchivePage::btnZipClick);
    connect(btnArchiveHelp, &QPushButton::clicked, this, &ArchivePage::btnArchiveHelpClick);
    // Called once here so that the two edits are enabled to match the checked radio from the
    // start.
    RadioArchivModeClick();
}

QString ArchivePage::archiveName() const
{
    const AppState &app = appState();
    return ProjectArchiveName(app.ProjectDir, app.ProjectTitle, app.ProjectYear, QDateTime::currentDateTime());
}

void ArchivePage::formShow()
{
    // Nothing is created here: the folder "archives" appears with the first archive.
    const QString path = QDir(projectArchivesDir(appState().ProjectDir)).filePath(archiveName());
    editFnAutoProjectZIP->setText(QDir::toNativeSeparators(path));
    editFnCustomZIP->setText(QDir::toNativeSeparators(path));
    AbProgressBar1->setValue(0);
    labelZipItem->clear();
    // The saved settings may change the checked radio and the chosen folder, but not the two names
    // just set.
    LoadSettingsAppArchiving(appState().SettingsPath);
}

void ArchivePage::RadioArchivModeClick()
{
    DirectoryEditProjectZIP->setEnabled(RadioArchivMode2->isChecked());
    editFnCustomZIP->setEnabled(RadioArchivMode3->isChecked());
}

void ArchivePage::LoadSettingsAppArchiving(const QString &settingsPath)
{
    loadArchiveSettings(settingsPath);
    // Any saved method other than 2 or 3, including 1 or an unknown number, selects mode 1.
    switch (ArchiveMethod) {
    case 2: RadioArchivMode2->setChecked(true); break;
    case 3: RadioArchivMode3->setChecked(true); break;
    default: RadioArchivMode1->setChecked(true); break;
    }
    RadioArchivModeClick();
    // A saved folder is shown only while it still exists as a folder; otherwise the edit is left
    // empty.
    DirectoryEditProjectZIP->setText(QFileInfo(ArchiveDir).isDir() && !ArchiveDir.isEmpty() ? ArchiveDir : QString());
}

void ArchivePage::SaveSettingsAppArchiving(const QString &settingsPath)
{
    // If no radio is checked, ArchiveMethod keeps the value it had.
    if (RadioArchivMode1->isChecked())
        ArchiveMethod = 1;
    else if (RadioArchivMode2->isChecked())
        ArchiveMethod = 2;
    else if (RadioArchivMode3->isChecked())
        ArchiveMethod = 3;
    const QString folder = DirectoryEditProjectZIP->text();
    // An empty or missing folder leaves the saved ArchiveDir as it was, so a bad entry does not
    // replace a good one.
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        ArchiveDir = folder;
    QString message;
    // A failure to save is reported, but btnZipClick goes on with the archive all the same.
    if (!saveArchiveSettings(settingsPath, &message))
        showError(message, archiveCaption());
}

void ArchivePage::chooseFolder()
{
    const QString folder = QFileDialog::getExistingDirectory(form(), QStringLiteral("Избор на директория за архивиране"),
                                                             DirectoryEditProjectZIP->text());
    // An empty result means the dialog was cancelled, and the edit keeps its text.
    if (!folder.isEmpty())
        DirectoryEditProjectZIP->setText(QDir::toNativeSeparators(folder));
}

void ArchivePage::chooseFile()
{
    SaveAsDialog dialog(form(), QStringLiteral("Избор на файл за архивиране на данните"),
                        {{QStringLiteral("ZIP files (*.zip)"), QStringLiteral("zip")}}, kArchiveExtension);
    const SaveFileTarget target = dialog.exec(QDir::fromNativeSeparators(editFnCustomZIP->text()));
    if (!target.path.isEmpty())
        editFnCustomZIP->setText(QDir::toNativeSeparators(target.path));
}

QString ArchivePage::archiveTarget()
{
    const QString projectDir = appState().ProjectDir;
    if (RadioArchivMode3->isChecked()) {
        const QString typed = QDir::fromNativeSeparators(editFnCustomZIP->text());
        // Only the file's folder has to exist; the file itself may be new.
        if (typed.isEmpty() || !QFileInfo(QFileInfo(typed).path()).isDir()) {
            showWarning(QStringLiteral("Изберете файл за архивиране на данните!"), archiveCaption());
            return {};
        }
        // A typed name is completed as the file dialog completes a chosen one.
        const QString file = completedSaveName(typed, {QStringLiteral("zip")}, 0, kArchiveExtension).path;
        // Written back so that the edit shows the name the archive is actually given.
        editFnCustomZIP->setText(QDir::toNativeSeparators(file));
        return file;
    }
    QString folder;
    if (RadioArchivMode2->isChecked()) {
        folder = QDir::fromNativeSeparators(DirectoryEditProjectZIP->text());
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
            showWarning(QStringLiteral("Изберете директория за архивиране!"), archiveCaption());
            return {};
        }
    } else {
        // Mode 1 creates the archives folder, with any missing parents, only at this point;
        // formShow merely names it.
        folder = projectArchivesDir(projectDir);
        std::error_code failed;
        // The error_code overload reports a failure through failed instead of throwing.
        std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), failed);
        if (failed) {
            showMessage(QStringLiteral("Не може да бъде създадена директория %1 (%2)")
                            .arg(QDir::toNativeSeparators(folder), fileErrorReason(failed.value())));
            return {};
        }
    }
    // A name of this moment, so a second archive does not replace the first.
    const QString path = QDir(folder).filePath(archiveName());
    // Only mode 1 shows the resulting file name; in mode 2 the edit holds the folder.
    if (RadioArchivMode1->isChecked())
        editFnAutoProjectZIP->setText(QDir::toNativeSeparators(path));
    return path;
}

void ArchivePage::btnZipClick()
{
    // Held for the whole click; when it cannot be acquired, nothing further happens here.
    BatchGuard guard(archiveCaption());
    if (!guard.acquired())
        return;
    const QString target = archiveTarget();
    // An empty target means archiveTarget has already shown its warning or message.
    if (target.isEmpty())
        return;
    // Refused before the question, which would offer to replace what cannot be.
    if (const QString refusal = archiveTargetRefusal(appState().ProjectDir, target); !refusal.isEmpty()) {
        showError(refusal, archiveCaption());
        return;
    }
    if (!mayReplaceFiles({target}, archiveCaption()))
        return;
    // Saved only after the user has confirmed, and before archiving, so the choice is kept even
    // when the archive fails.
    SaveSettingsAppArchiving(appState().SettingsPath);

    MessageLog &log = messageLog();
    // Cleared so that the window shows only this run's skipped and failed lines.
    log.clear();
    labelZipItem->show();
    AbProgressBar1->setValue(0);
    ArchiveProgress progress;
    // processEvents keeps the window repainting while ArchiveProject runs in this thread.
    progress.item = [this](const QString &name) {
        labelZipItem->setText(name);
        progressSink().processEvents();
    };
    progress.written = [this](double done) {
        // done is a fraction of the whole: 0.37 becomes 37 on the bar.
        AbProgressBar1->setValue(int(done * 100));
        progressSink().processEvents();
    };
    // Disabled so that a click handled during processEvents cannot start a second archive.
    btnZip->setEnabled(false);
    const ArchiveOutcome outcome = ArchiveProject(appState().ProjectDir, target, progress);
    btnZip->setEnabled(true);
    labelZipItem->hide();
    // Skipped items are logged first, then failures; either kind may be present even on success.
    for (const QString &line : outcome.skipped + outcome.failures)
        log.addLine(line);
    // On success the log window, if it has lines, appears before the information message with the
    // file count.
    if (outcome.ok) {
        AbProgressBar1->setValue(100);
        if (log.hasLines())
            log.showWindow();
        showInformation(QStringLiteral("Проектът е архивиран във файл %1 (%2 файла).")
                            .arg(QDir::toNativeSeparators(target))
                            .arg(outcome.files),
                        archiveCaption());
        return;
    }
    // The bar is reset to zero so that a failed run does not look partly done.
    AbProgressBar1->setValue(0);
    if (log.hasLines())
        log.showWindow();
    showError(QStringLiteral("Архивът не е създаден: %1").arg(outcome.message), archiveCaption());
}

void ArchivePage::btnArchiveHelpClick()
{
    ShowHelpContext(kArchiveHelpContext, form());
}
