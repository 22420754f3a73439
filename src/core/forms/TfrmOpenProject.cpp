/*
 * Lets the user pick a project folder through a drive list and a folder tree, shows the kind,
 * name, year and note read from that folder's project.ini, and opens or closes the project.
 * OpenProject fills appState(), stamps the access time, completes an interrupted compartment
 * transfer, removes leftovers, opens the tables through openProjectTables, and then records the
 * project as last opened and recent in settings.ini. CloseProject undoes this and resets the host
 * window. The recent list lives in recent_ and is mirrored into the host's project menu by
 * RebuildRecentMenu, with each item tagged by its position. Opening, closing and the Open button
 * do nothing while the host reports a running scan.
 */
#include "core/forms/TfrmOpenProject.h"

#include "core/app/ProgressAndLog.h"

#include "core/app/AppState.h"
#include "core/app/Help.h"
#include "core/app/Options.h"
#include "core/app/UserMessages.h"
#include "core/forms/ControlTag.h"
#include "core/forms/FormRegistry.h"
#include "core/forms/ProjectHost.h"
#include "platform/ScreenPlacement.h"
#include "core/land/LandAreas.h"
#include "core/nomenclature/AssortmentPercents.h"
#include "core/project/DesignersTable.h"
#include "core/project/NotesTable.h"
#include "core/project/OldSubcompartmentsTable.h"
#include "core/project/ProjectIni.h"
#include "core/project/ProjectLeftovers.h"
#include "core/project/ProjectTables.h"
#include "core/project/PropertiesTable.h"
#include "core/util/Transliteration.h"
#include "platform/CodePage.h"
#include "platform/FileNames.h"
#include "platform/IniFile.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStorageInfo>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

// The live dialog; the constructor sets it, and the destructor clears it only while it still
// points at that instance.
TfrmOpenProject *frmOpenProject = nullptr;

namespace {

// Section of settings.ini that holds the last opened project's title and folder keys, written by
// OpenProject and read by OpenLastProject and FormShow.
const QString kLastOpenedSection = QStringLiteral("Последно отворен");
// Text both info labels show when the selected folder holds no project.ini.
const QString kNoLabel = QStringLiteral("- -");
// Recent items carry 1000 * position; their closing separator 10000.
constexpr int kRecentTagStep = 1000;
// Example: the third recent item gets tag 3000, and RecentProjectClick turns that into 3000 / 1000
// - 1 = entry 2; both items and separator are at least 1000, so RebuildRecentMenu removes them all
// by that one test.
constexpr int kRecentSeparatorTag = 10000;

QString nativePath(const QString &folder, const QString &file)
{
    // Joins with '/' and then converts to the platform's separators, so on Windows "C:/p" and
    // "imoti.dbf" give "C:\p\imoti.dbf" for messages and the edit-table hooks.
    return QDir::toNativeSeparators(folder + QLatin1Char('/') + file);
}

// The program's own notes in settings.ini (the last project, the recent list): a
// rewrite that failed is said; the old file is as it was.
void saveSettingsOrSay(const IniFile &settings)
{
    if (QString error; !settings.save(&error))
        showError(error, QStringLiteral("Настройки"));
}

} // namespace

bool IsDriveReady(const QString &drive)
{
    const QStorageInfo volume(drive);
    // A drive counts as ready only when its volume is valid and ready and its root can be read.
    return volume.isValid() && volume.isReady() && QFileInfo(drive).isReadable();
}

TfrmOpenProject::TfrmOpenProject(ProjectHost *main) : QDialog(main->hostWindow()), main_(main)
{
    // Registered before any widget is built; the object names set below let the controls be found
    // by name.
    frmOpenProject = this;
    setObjectName(QStringLiteral("frmOpenProject"));
    setWindowTitle(QStringLiteral("Отваряне на проект"));
    setWindowFlag(Qt::WindowStaysOnTopHint);

    DriveComboBox1 = new QComboBox(this);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    // Each valid mounted volume adds its root; the system root is put first when no volume
    // reported it, so the fallback in DriveComboBox1Change has an entry to select.
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid())
            DriveComboBox1->addItem(volume.rootPath());
    }
    if (DriveComboBox1->findText(QDir::rootPath()) < 0)
        DriveComboBox1->insertItem(0, QDir::rootPath());

    btnUpDir = new QToolButton(this);
    btnUpDir->setObjectName(QStringLiteral("btnUpDir"));
    btnUpDir->setArrowType(Qt::UpArrow);

    folders_ = new QFileSystemModel(this);
    // Only folders and drives are listed, without "." and ".."; files never appear, so the tree
    // shows nothing to open but folders.
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    folders_->setRootPath(QDir::rootPath());
    DirectoryListBox1 = new QTreeView(this);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setModel(folders_);
    // Column 0 holds the name; hiding the rest leaves a plain folder tree.
    for (int column = 1; column < folders_->columnCount(); ++column)
        DirectoryListBox1->hideColumn(column);
    DirectoryListBox1->header()->hide();
    DirectoryListBox1->setMinimumSize(320, 280);
    // The folder model lists folders in the background: the chosen folder has no row to
    // scroll to until its parent folder is loaded.
    connect(folders_, &QFileSystemModel::directoryLoaded, this, [this](const QString &loaded) {
        // scrollTarget_ is set by selectFolder; each loaded folder retries the scroll, and the
        // target is dropped once its parent is loaded, e.g. target "C:/a/b" is cleared when "C:/a"
        // loads.
        if (scrollTarget_.isEmpty())
            return;
        DirectoryListBox1->scrollTo(folders_->index(scrollTarget_));
        if (QDir::cleanPath(loaded) == QFileInfo(scrollTarget_).path())
            scrollTarget_.clear();
    });

    auto *info = new QGroupBox(this);
    info->setObjectName(QStringLiteral("GroupBox1"));
    Label1 = new QLabel(kNoLabel, info);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(kNoLabel, info);
    Label2->setObjectName(QStringLiteral("Label2"));
    auto *infoLayout = new QVBoxLayout(info);
    infoLayout->addWidget(Label1);
    infoLayout->addWidget(Label2);

    BitBtn1 = new QPushButton(QStringLiteral("Отвори"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Отказ"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));

    auto *top = new QHBoxLayout;
    top->addWidget(DriveComboBox1, 1);
    top->addWidget(btnUpDir);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DirectoryListBox1, 1);
    layout->addWidget(info);
    layout->addLayout(buttons);

    connect(DriveComboBox1, &QComboBox::activated, this, &TfrmOpenProject::DriveComboBox1Change);
    connect(DirectoryListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TfrmOpenProject::DirectoryListBox1Change);
    connect(btnUpDir, &QToolButton::clicked, this, &TfrmOpenProject::btnUpDirClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmOpenProject::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmOpenProject::BitBtn2Click);
    // No folder is current yet, so this sets both labels to the empty mark and disables Open.
    DirectoryListBox1Change();
}

TfrmOpenProject::~TfrmOpenProject()
{
    if (frmOpenProject == this)
        frmOpenProject = nullptr;
}

QString TfrmOpenProject::settingsPath() const
{
    return appState().SettingsPath;
}

bool TfrmOpenProject::settingsExist() const
{
    // An empty path or a directory at that path counts as no settings file.
    return !settingsPath().isEmpty() && QFileInfo(settingsPath()).isFile();
}

// silent only hides the messages for a missing folder or project.ini, as OpenLastProject needs at
// start. Callers close the current project first; the steps below run in a fixed order.
void TfrmOpenProject::OpenProject(const QString &folder, bool silent)
{
    if (main_->isScanRunning())
        return;
    if (folder.isEmpty() || !QDir(folder).exists()) {
        if (!silent)
            showMessage(QStringLiteral("Данните неможе да бъдат отворени! Не е открита указаната директорията ")
                        + QDir::toNativeSeparators(folder) + QStringLiteral("/ за съхранение на данните."));
        return;
    }
    if (!projectIniExists(folder)) {
        if (!silent)
            showMessage(QStringLiteral("Данните неможе да бъдат отворени! Не е открит конфигурационен файл ")
                        + QLatin1Char('"') + nativePath(folder, QStringLiteral("project.ini")) + QLatin1Char('"')
                        + QStringLiteral(". Възатановете файла и опитайте отново. "));
        // A folder without project.ini also closes the open project, whereas a missing folder
        // leaves it open.
        CloseProject();
        return;
    }

    const ProjectIniTexts texts = readProjectIni(folder);
    AppState &state = appState();
    // ProjectOpen is set before the tables open: when openProjectTables fails, its CloseProject
    // needs ProjectOpen true, or it would return at once and leave the fields and title filled.
    state.ProjectOpen = true;
    state.ProjectTitle = texts.title();
    state.ProjectYear = texts.year;
    state.ProjectDir = QDir::cleanPath(folder);
    // The title and year joined by '_' and transliterated give the base name for the project's
    // files.
    state.ProjectFileBase = TransliterateText(state.ProjectTitle + QLatin1Char('_') + state.ProjectYear);
    const QString caption = state.ProjectTitle + QLatin1Char(' ') + state.ProjectYear + QStringLiteral(" - ")
        + main_->CaptionBase();
    main_->hostWindow()->setWindowTitle(caption);
    // The application name carries the caption too; CloseProject resets it.
    QCoreApplication::setApplicationName(caption);
    // A project on read-only media opens all the same, without the stamp; a stamp that
    // could not be written is said, and the project still opens.
    if (QString error; !writeProjectAccessTime(folder, QDateTime::currentDateTime(), &error))
        showError(error, windowTitle());
    // A copy or move of compartments that a kill interrupted is completed, and said,
    // before anything reads the project; so is what an interrupted write left beside the
    // project's files.
    const auto &complete = formRegistry().completeOtdelTransfer;
    // The hook is optional; when it is unset, no completion is tried. The log is cleared first so
    // its window shows only this completion's lines, and it is shown only when the hook returns
    // true.
    if (complete && otdelTransferJournalPresent(state.ProjectDir)) {
        MessageLog &log = messageLog();
        log.clear();
        if (complete(state.ProjectDir))
            log.showWindow();
    }
    // Runs before any table is opened, so no table reads what an interrupted write left.
    removeProjectLeftovers(state.ProjectDir);

    // On failure openProjectTables has already reported and closed the project, so settings.ini,
    // the menus and the recent list stay as they were.
    if (!openProjectTables(state.ProjectDir))
        return;

    // "settings.ini" is kept in Windows-1251: a folder with a letter outside it would be
    // stored with "?" in its place and name a folder that does not exist. Such a project
    // opens for this run only; it becomes neither the last project nor a recent one.
    const bool storable =
        codepage::canEncodeWin1251(state.ProjectDir) && codepage::canEncodeWin1251(state.ProjectTitle);
    if (storable && !settingsPath().isEmpty()) {
        // The file is loaded before the keys are written so its other sections survive the
        // rewrite.
        IniFile settings(settingsPath());
        settings.load();
        settings.writeString(kLastOpenedSection, QStringLiteral("име"), state.ProjectTitle);
        settings.writeString(kLastOpenedSection, QStringLiteral("път"), state.ProjectDir);
        saveSettingsOrSay(settings);
    }

    main_->EnableProjectMenus(true);
    // AddRecentProject does nothing without a settings file; a folder not storable in Windows-1251
    // is reported instead.
    if (storable)
        AddRecentProject(RecentProjects::entryName(state.ProjectTitle, state.ProjectYear), state.ProjectDir);
    else
        sayNotRemembered(state.ProjectDir);
    main_->showProjectFolder(state.ProjectDir);
}

// Each such folder is reported only once per dialog: reopening the same project adds no second log
// line.
void TfrmOpenProject::sayNotRemembered(const QString &folder)
{
    if (notRememberedSaid_.contains(folder))
        return;
    notRememberedSaid_.insert(folder);
    MessageLog &log = messageLog();
    log.addLine(QStringLiteral("Пътят на проекта %1 съдържа знаци, които не могат да бъдат записани в settings.ini: "
                               "проектът не е добавен към последно отваряните проекти.")
                    .arg(QDir::toNativeSeparators(folder)));
    log.showWindow();
}

// Tables open in a fixed order; a failed required step shows its message, closes the project
// (releasing what was opened) and returns false. The edit-table hooks are optional, and their
// steps are skipped when unset.
bool TfrmOpenProject::openProjectTables(const QString &folder)
{
    FormRegistry &forms = formRegistry();

    if (!OpenImotiTable(folder)) {
        showMessage(QStringLiteral("Неможе да бъде инициализиранa таблица ИМОТИ! Възтановете файла и опитайте отново."));
        CloseProject();
        return false;
    }
    if (forms.openEditImotiTable && !forms.openEditImotiTable(nativePath(folder, QStringLiteral("imoti.dbf")))) {
        showError(QStringLiteral("Файл %1 неможе да бъде отворен!").arg(nativePath(folder, QStringLiteral("imoti.dbf"))),
                  QStringLiteral("Таблица ИМОТИ"));
        CloseProject();
        return false;
    }
    if (!OpenOldPodotdTable(folder)) {
        showMessage(QStringLiteral(
            "Неможе да бъде инициализиранa таблица СТАРИ ПОДОТДЕЛИ! Възтановете файла и опитайте отново."));
        CloseProject();
        return false;
    }
    if (forms.openEditPodotdTable && !forms.openEditPodotdTable(nativePath(folder, QStringLiteral("podotd.dbf")))) {
        showError(QStringLiteral("Файл %1 неможе да бъде отворен!").arg(nativePath(folder, QStringLiteral("podotd.dbf"))),
                  QStringLiteral("Таблица СТАРИ ПОДОТДЕЛИ"));
        CloseProject();
        return false;
    }
    if (!OpenPodotdNotesTable(folder)) {
        showMessage(QStringLiteral(
            "Неможе да бъде инициализиранa таблица ДОПЪЛНИТЕНА ИНФОРМАЦИЯ! Възтановете файла и опитайте отново."));
        // The project is closed and the program goes on, so that the table can be
        // mended; ending the program would end every start that loads this project.
        CloseProject();
        return false;
    }
    if (!OpenZemTable(folder)) {
        showMessage(QStringLiteral("Неможе да бъде инициализиранa таблица ЗЕМЛИЩА! Възтановете файла и опитайте отново."));
        CloseProject();
        return false;
    }
    // sort.dbf is matched without regard to case; the default table is copied only when no such
    // file exists, and a copy that fails stops the opening.
    if (!QFileInfo(findFileNoCase(folder, QStringLiteral("sort.dbf"))).isFile() && !CopySortTable(folder)) {
        showError(QStringLiteral("Възникна грешка при опит за създаване на стандартните проценти за сортиментиране! "
                                 "Рестартирайте програмата и опитайте отново."),
                  QStringLiteral("Сортименти"));
        CloseProject();
        return false;
    }
    if (!LoadSortTable(folder)) {
        showError(QStringLiteral("Възникна грешка при опит за зареждане на проценти за сортиментиране! "
                                 "Рестартирайте програмата и опитайте отново."),
                  QStringLiteral("Сортименти"));
        CloseProject();
        return false;
    }
    // A designers table that fails to open is only reported: the project still opens and true is
    // returned.
    if (!OpenProjectorsTable(folder))
        showMessage(QStringLiteral("Неможе да бъде инициализиранa таблица ПРОЕКТАНТИ! Възтановете файла и опитайте отново."));
    return true;
}

void TfrmOpenProject::CloseProject()
{
    AppState &state = appState();
    // Nothing happens without an open project or during a scan, so a failure inside OpenProject
    // while scanning leaves the tables as they were.
    if (!state.ProjectOpen || main_->isScanRunning())
        return;
    CloseImotiTable();
    CloseOldPodotdTable();
    ClosePodotdNotesTable();
    CloseProjectorsTable();
    FreeSortTable();
    if (formRegistry().closeEditTables)
        formRegistry().closeEditTables();
    CloseZemTable();

    state.ProjectOpen = false;
    state.ProjectTitle.clear();
    state.ProjectDir.clear();
    state.ProjectFileBase.clear();
    main_->showProjectFolder(QString());
    main_->EnableProjectMenus(false);
    main_->hostWindow()->setWindowTitle(main_->CaptionBase());
    // Restores the fixed application name that OpenProject replaced with the caption.
    QCoreApplication::setApplicationName(QStringLiteral("QTA View"));
}

void TfrmOpenProject::OpenLastProject()
{
    // A zero AutoLoadLastProject turns the reopen at start off.
    if (AutoLoadLastProject == 0)
        return;
    IniFile settings(settingsPath());
    settings.load();
    // "-" marks a missing key; the folder must still hold project.ini, and it opens silently, so a
    // moved project gives no message at start.
    const QString folder = settings.readString(kLastOpenedSection, QStringLiteral("път"), QStringLiteral("-"));
    if (folder.isEmpty() || folder == QLatin1String("-") || !projectIniExists(folder))
        return;
    OpenProject(folder, true);
}

void TfrmOpenProject::LoadRecentProjects()
{
    // Without a settings file recent_ keeps what it holds, and the menu is still rebuilt from it.
    if (settingsExist()) {
        IniFile settings(settingsPath());
        settings.load();
        recent_.load(settings);
    }
    RebuildRecentMenu();
}

void TfrmOpenProject::AddRecentProject(const QString &name, const QString &folder)
{
    // Without a settings file nothing is remembered, not even in memory; otherwise list, menu and
    // file are updated in that order.
    if (!settingsExist())
        return;
    recent_.add(name, folder);
    RebuildRecentMenu();
    SaveRecentProjects();
}

void TfrmOpenProject::RebuildRecentMenu()
{
    QMenu *menu = main_->projectMenu();
    for (QAction *item : menu->actions()) {
        // Removed items are deleted later because one of them can be the action whose triggered
        // signal is running: RecentProjectClick reaches here through OpenProject and
        // AddRecentProject.
        if (controlTag(item) >= kRecentTagStep) {
            menu->removeAction(item);
            item->deleteLater();
        }
    }
    if (recent_.isEmpty())
        return;
    // New items go before the menu's last action, so that action stays at the bottom; the menu
    // must keep at least one other action, or constLast has nothing to return.
    QAction *last = menu->actions().constLast();
    int number = 0;
    for (const TMenuProjectTrack &entry : recent_.entries()) {
        ++number;
        auto *item = new QAction(RecentProjects::menuCaption(number, entry.name), menu);
        item->setObjectName(QStringLiteral("RecentProject%1").arg(number));
        item->setToolTip(RecentProjects::menuHint(entry));
        item->setStatusTip(RecentProjects::menuHint(entry));
        // The item at position n gets tag 1000 * n, e.g. 2000 for the second.
        setControlTag(item, kRecentTagStep * number);
        // The action is captured so the handler reads its tag, not a position that a later rebuild
        // could change.
        connect(item, &QAction::triggered, this, [this, item] { RecentProjectClick(item); });
        menu->insertAction(last, item);
    }
    auto *separator = new QAction(menu);
    separator->setSeparator(true);
    setControlTag(separator, kRecentSeparatorTag);
    menu->insertAction(last, separator);
}

void TfrmOpenProject::SaveRecentProjects()
{
    if (!settingsExist())
        return;
    IniFile settings(settingsPath());
    // Loaded first so the rewrite keeps the file's other sections.
    settings.load();
    recent_.save(settings);
    saveSettingsOrSay(settings);
}

void TfrmOpenProject::ClearRecentProjects()
{
    // The keys leave the file only when it exists, but memory and menu are cleared in any case.
    if (settingsExist()) {
        IniFile settings(settingsPath());
        settings.load();
        RecentProjects::clearKeys(settings);
        saveSettingsOrSay(settings);
    }
    recent_.clear();
    RebuildRecentMenu();
}

void TfrmOpenProject::RecentProjectClick(QAction *item)
{
    // A tag of 3000 gives entry 2; a tag outside the list, such as one from a stale action, is
    // ignored.
    const int entry = controlTag(item) / kRecentTagStep - 1;
    if (entry < 0 || entry >= recent_.entries().size())
        return;
    const QString folder = recent_.entries().at(entry).folder;
    // There is no scan check here: CloseProject and OpenProject each return at once while a scan
    // runs.
    CloseProject();
    OpenProject(folder, false);
}

void TfrmOpenProject::keyPressEvent(QKeyEvent *event)
{
    // F1 opens the dialog's help topic; every other key keeps QDialog's handling, where Enter
    // presses the default Open button.
    if (event->key() == Qt::Key_F1) {
        ShowHelpContext(1007, this);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmOpenProject::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore; only programmatic shows
    // rerun FormShow, so the user's folder choice is not reset.
    if (event->spontaneous())
        return;
    FormShow();
    // Placed at the size the chosen folder gives it, before it reaches the screen.
    centreOnOwner(this);
}

void TfrmOpenProject::FormShow()
{
    // A missing settings file is reported, yet the dialog still opens.
    if (!settingsExist())
        showError(QStringLiteral("Неможе да бъде намерен файл %1").arg(QDir::toNativeSeparators(settingsPath())),
                  windowTitle());
    QString start;
    // The start folder is DefaultProjectDir when it exists, else the last opened folder from
    // settings, else the root of the working folder's volume; a missing key reads as the system
    // root.
    if (!DefaultProjectDir.isEmpty() && QDir(DefaultProjectDir).exists()) {
        start = DefaultProjectDir;
    } else {
        IniFile settings(settingsPath());
        settings.load();
        const QString last = settings.readString(kLastOpenedSection, QStringLiteral("път"), QDir::rootPath());
        start = QDir(last).exists() ? last : QStorageInfo(QDir::currentPath()).rootPath();
    }
    selectFolder(start);
}

QString TfrmOpenProject::selectedFolder() const
{
    const QModelIndex current = DirectoryListBox1->currentIndex();
    // Empty when no row is current.
    return current.isValid() ? folders_->filePath(current) : QString();
}

void TfrmOpenProject::selectFolder(const QString &folder)
{
    // The path is made absolute and normalised so the model index and the drive lookup match; the
    // drive list changes only when that root is listed.
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    const QString drive = QStorageInfo(path).rootPath();
    const int driveIndex = DriveComboBox1->findText(drive);
    if (driveIndex >= 0)
        DriveComboBox1->setCurrentIndex(driveIndex);
    const QModelIndex index = folders_->index(path);
    DirectoryListBox1->setCurrentIndex(index);
    scrollTarget_ = path;
    DirectoryListBox1->scrollTo(index);
    DirectoryListBox1->expand(index);
    // Called directly because setCurrentIndex emits no currentChanged when the index stays the
    // same, and the labels would then not be refreshed.
    DirectoryListBox1Change();
}

void TfrmOpenProject::DriveComboBox1Change()
{
    const QString drive = DriveComboBox1->currentText();
    if (!IsDriveReady(drive)) {
        // An unready drive is reported, and the tree falls back to the system root.
        showMessage(QStringLiteral("Устройство ") + drive + QLatin1Char(':') + QStringLiteral(" не е достъпно!"));
        selectFolder(QDir::rootPath());
        return;
    }
    selectFolder(drive);
}

void TfrmOpenProject::DirectoryListBox1Change()
{
    const QString folder = selectedFolder();
    // Open is enabled only for a folder holding project.ini; kind "A", name "B" and year "2020"
    // give "A B 2020г.".
    if (!folder.isEmpty() && projectIniExists(folder)) {
        const ProjectIniTexts texts = readProjectIni(folder);
        Label1->setText(texts.kind + QLatin1Char(' ') + texts.name + QLatin1Char(' ') + texts.year + QStringLiteral("г."));
        Label2->setText(texts.note);
        BitBtn1->setEnabled(true);
    } else {
        Label1->setText(kNoLabel);
        Label2->setText(kNoLabel);
        BitBtn1->setEnabled(false);
    }
}

void TfrmOpenProject::btnUpDirClick()
{
    const QString folder = selectedFolder();
    if (folder.isEmpty())
        return;
    QDir parent(folder);
    // cdUp fails at a drive root, and the selection then stays.
    if (parent.cdUp())
        selectFolder(parent.path());
}

void TfrmOpenProject::BitBtn1Click()
{
    // The dialog stays open, so the choice can be made again once the scan has ended.
    if (main_->isScanRunning())
        return;
    // The open project is closed before the new one opens, and the dialog closes whether or not
    // the opening succeeded, so a failure leaves no project open.
    const QString folder = selectedFolder();
    CloseProject();
    OpenProject(folder, false);
    close();
}

void TfrmOpenProject::BitBtn2Click()
{
    close();
}
