/*
 * Builds and runs the main window: a menu bar and a bar of tool buttons made from two row tables,
 * over a status line that shows the project folder. FormCreate loads the program's name lists and
 * tables and answers false when one fails. The first show reads the settings and recent projects
 * and opens the project named on the command line or the last one. Commands that need a project
 * pass through runProjectCommand. scanRunning_ and batchRunning_ together lock the menus and
 * buttons, and a close asked for during a batch run waits until the run ends.
 */
#include "core/forms/TfrmMain.h"

#include "core/app/AppState.h"
#include "core/app/ProgramFolder.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/Settings.h"
#include "core/app/SettingsLocation.h"
#include "core/app/UserMessages.h"
#include "core/app/Version.h"
#include "core/batch/BatchRun.h"
#include "core/forms/ControlTag.h"
#include "core/forms/FormRegistry.h"
#include "core/forms/ModalForm.h"
#include "platform/ScreenPlacement.h"
#include "core/forms/TfrmAbout.h"
#include "core/forms/TfrmOpenProject.h"
#include "core/forms/TfrmSettings.h"
#include "core/forms/TfrmZem.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/nomenclature/SideNomenclatures.h"
#include "core/project/ProjectIni.h"
#include "core/project/ProjectSummary.h"
#include "core/record/LetterCodes.h"
#include "core/record/SubcompartmentNames.h"
#include "core/taxation/TaxTables.h"
#include "platform/FileNames.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <utility>

// Set by the constructor; the destructor clears it only while it still names that window.
TfrmMain *frmMain = nullptr;

namespace {

// Calls shown() when the watched window is next shown.
class ShownWatch : public QObject {
public:
    // Has no parent; N32Click keeps it on the stack for the length of one modal show.
    ShownWatch(QWidget *window, std::function<void()> shown) : window_(window), shown_(std::move(shown))
    {
        window_->installEventFilter(this);
    }
    ~ShownWatch() override
    {
        // QPointer turns null when the window is deleted first, so a deleted window is not
        // touched.
        if (window_)
            window_->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window_ && event->type() == QEvent::Show && shown_)
            std::exchange(shown_, nullptr)();
        return false;
    }

private:
    QPointer<QWidget> window_;
    std::function<void()> shown_;
};

// One row per menu entry, in menu order. A row without a parent is a top menu; a row
// whose caption is "-" is a separator. Hidden rows are the commands that no feature of
// this program stands behind.
struct MenuRow {
    // Object name of the menu this row goes in; empty for a top menu.
    const char *parent;
    // Object name; a row that other rows name as parent becomes a submenu.
    const char *name;
    const char *caption;
    // Control tag: items tagged 0 are enabled and disabled with the project by EnableProjectMenus;
    // those tagged 1 are left as they are.
    int tag;
    bool visible;
};

// One tool button: its object name, its caption, where \n breaks the text into two lines, and
// whether it is shown. Hidden buttons are still built, so findChild finds them and
// EnableProjectMenus switches them.
struct ButtonRow {
    const char *name;
    const char *caption;
    bool visible;
};

// clang-format off
const MenuRow kMenuRows[] = {
    {"",              "Menu_Projects",    "Проект",                               1, true},
    {"Menu_Projects", "N2",               "Отвори",                               1, true},
    {"Menu_Projects", "MenuCloseProject", "Затвори",                              0, true},
    {"Menu_Projects", "",                 "-",                                    0, true},
    {"Menu_Projects", "N4",               "Информация",                           0, true},
    {"Menu_Projects", "MenuExport",       "Експорт",                              0, false},
    {"MenuExport",    "N22",              "Таксационни описания",                 0, true},
    {"MenuExport",    "N23",              "Кратки таксационни описания",          0, true},
    {"Menu_Projects", "",                 "-",                                    0, true},
    {"Menu_Projects", "N53",              "Настройки",                            0, true},
    {"Menu_Projects", "N41",              "Изтрий списък последно отваряни",      1, true},
    {"Menu_Projects", "",                 "-",                                    0, true},
    {"Menu_Projects", "N5",               "Изход",                                1, true},
    {"",              "N9",               "Данни",                                0, true},
    {"N9",            "N10",              "Таксационни описания",                 0, true},
    {"N9",            "N11",              "Преглед на отделите",                  0, true},
    {"N9",            "",                 "-",                                    0, true},
    {"N9",            "N30",              "Землища",                              0, true},
    {"N9",            "",                 "-",                                    0, true},
    {"N9",            "N40",              "Имоти",                                0, true},
    {"N9",            "N43",              "Стари подотдели",                      0, true},
    {"N9",            "N44",              "Допълнителна информация",              0, true},
    {"N9",            "",                 "-",                                    0, true},
    {"N9",            "N32",              "Търсене",                              0, true},
    {"",              "N7",               "Сортиментиране",                       0, false},
    {"N7",            "Menu_SortMarkedList", "Списък маркирани насаждения",       0, true},
    {"N7",            "Menu_Sorting",     "Сортиментиране",                       0, true},
    {"N7",            "Menu_SortNames",   "Номенклатури",                         0, true},
    {"N7",            "Menu_SortSettings", "Настройки",                           0, true},
    {"",              "N8",               "Горско стопанство",                    0, false},
    {"N8",            "Menu_GSFilter",    "Търсене",                              0, true},
    {"N8",            "Menu_GSEdit",      "Актуализация на данни",                0, true},
    {"N8",            "Menu_GSTables",    "Таблици и справки",                    0, true},
    {"N8",            "Menu_GSBook",      "Главна книга за проведени сечи",       0, true},
    {"",              "N14",              "Печат",                                0, true},
    {"N14",           "N15",              "Таксационни описания",                 0, true},
    {"N14",           "N19",              "Таксационни описания (филтриране)",    0, true},
    {"N14",           "N20",              "Таксационни описания (eденичен печат)", 0, true},
    {"N14",           "N16",              "Кратки таксационни описания",          0, true},
    {"N14",           "",                 "-",                                    0, true},
    {"N14",           "N17",              "Настройки",                            0, true},
    {"",              "N35",              "Помощ",                                1, true},
    {"N35",           "N36",              "Ръководство на потребителя",           1, false},
    {"N35",           "N38",              "За нас",                               1, true},
};

// The button bar; every button is enabled with the project, whatever it is.
const ButtonRow kButtonRows[] = {
    {"btnEdit",        "Таксационни описания",   true},
    {"btnSearch",      "Търсене на данни",       true},
    {"btnPrint",       "Печат на описания",      true},
    {"RxSpeedButton2", "Информация\nза проекта", true},
    {"btnProjectInfo", "Информация\nза проекта", false},
    {"RxSpeedButton1", "Експорт\nописания",      false},
    {"btnTables",      "",                       false},
    {"btnGSEdit",      "",                       false},
    {"btnGSFilter",    "",                       false},
    {"btnGSBook",      "",                       false},
    {"btnGSTables",    "",                       false},
    {"btnSortList",    "",                       false},
    {"btnDiagrams",    "",                       false},
    {"btnArchive",     "",                       false},
    {"btnExpPDF",      "",                       false},
    {"btnHelp",        "Помощ",                  false},
};
// clang-format on

const QString kInfoCaption = QStringLiteral("Филтър");

} // namespace

TfrmMain::TfrmMain(const QString &programDir, const QStringList &arguments, QWidget *parent)
    : QMainWindow(parent), programDir_(QDir::cleanPath(programDir)), arguments_(arguments)
{
    setObjectName(QStringLiteral("frmMain"));
    frmMain = this;
    buildMenus();
    buildButtons();
    // A run writes the project's files and lets window messages through: nothing the
    // main window starts may write them meanwhile, nor end the program under the run.
    BatchRun::setBusyObserver([this](bool busy) {
        // Called as a run starts and ends; the lock follows it.
        batchRunning_ = busy;
        updateCommandLock();
        if (!busy && closeAfterRun_)
            QTimer::singleShot(0, this, [this] { close(); });
    });
    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBarMain"));
    status->setSizeGripEnabled(false);
    statusText_ = new QLabel(status);
    statusText_->setObjectName(QStringLiteral("StatusBarMainText"));
    // Stretch 1 gives the label the whole width of the status bar.
    status->addWidget(statusText_, 1);
    setStatusBar(status);
    // Must follow buildMenus and buildButtons, since it finds their actions and buttons by name.
    connectCommands();
    // A menu and button bar: as wide as its buttons and no taller than it needs.
    resize(sizeHint().width(), minimumSizeHint().height());
}

TfrmMain::~TfrmMain()
{
    if (frmMain == this)
        frmMain = nullptr;
    // The observer's lambda holds this, so it is removed before the window goes.
    BatchRun::setBusyObserver({});
}

void TfrmMain::buildMenus()
{
    auto *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    // Menus by object name. A parent row must come before its children, or menus.value finds no
    // menu for them.
    QHash<QString, QMenu *> menus;
    for (const MenuRow &row : kMenuRows) {
        const QString parentName = QString::fromUtf8(row.parent);
        const QString name = QString::fromUtf8(row.name);
        const QString caption = QString::fromUtf8(row.caption);
        QAction *item = nullptr;
        // A top row, or any row that another row names as parent, becomes a menu. MenuExport,
        // under Проект, thus becomes a submenu holding N22 and N23. Rows with an empty name are
        // menus only when they are top rows.
        const bool isMenu = parentName.isEmpty()
            || std::any_of(std::begin(kMenuRows), std::end(kMenuRows),
                           [&](const MenuRow &r) { return !name.isEmpty() && name == QString::fromUtf8(r.parent); });
        if (isMenu) {
            QMenu *menu = parentName.isEmpty() ? bar->addMenu(caption) : menus.value(parentName)->addMenu(caption);
            menu->setObjectName(name);
            menus.insert(name, menu);
            item = menu->menuAction();
        } else if (caption == QLatin1String("-")) {
            item = menus.value(parentName)->addSeparator();
        } else {
            item = menus.value(parentName)->addAction(caption);
        }
        // Separators get the row's empty name. Every item, separators included, carries its tag
        // and visibility and joins menuItems_.
        item->setObjectName(name);
        setControlTag(item, row.tag);
        // Hiding a submenu's action hides the whole submenu, so N22 and N23 stay out of sight
        // under the hidden MenuExport.
        item->setVisible(row.visible);
        menuItems_.append(item);
    }
    // The Проект menu, kept for projectMenu().
    projectMenu_ = menus.value(QStringLiteral("Menu_Projects"));
}

void TfrmMain::buildButtons()
{
    buttonBar_ = new QWidget(this);
    buttonBar_->setObjectName(QStringLiteral("PanelButtons"));
    auto *layout = new QHBoxLayout(buttonBar_);
    layout->setContentsMargins(4, 4, 4, 4);
    for (const ButtonRow &row : kButtonRows) {
        auto *button = new QToolButton(buttonBar_);
        button->setObjectName(QString::fromUtf8(row.name));
        button->setText(QString::fromUtf8(row.caption));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setAutoRaise(true);
        button->setMinimumSize(96, 48);
        button->setVisible(row.visible);
        layout->addWidget(button);
        buttons_.append(button);
    }
    // The stretch keeps the buttons packed at the left as the window widens.
    layout->addStretch(1);
    setCentralWidget(buttonBar_);
}

void TfrmMain::connectCommands()
{
    const auto action = [this](const char *name) { return findChild<QAction *>(QString::fromUtf8(name)); };
    const auto button = [this](const char *name) { return findChild<QToolButton *>(QString::fromUtf8(name)); };
    // Wraps a command so that a click first passes runProjectCommand's checks.
    const auto projectCommand = [this](void (TfrmMain::*command)()) {
        return [this, command] { runProjectCommand(command); };
    };

    // These connect straight to their handlers, without the scan, batch-run and folder checks.
    connect(action("N2"), &QAction::triggered, this, &TfrmMain::N2Click);
    connect(action("N41"), &QAction::triggered, this, &TfrmMain::N41Click);
    connect(action("N5"), &QAction::triggered, this, &TfrmMain::N5Click);
    connect(action("N38"), &QAction::triggered, this, &TfrmMain::N38Click);
    connect(action("MenuCloseProject"), &QAction::triggered, this, &TfrmMain::MenuCloseProjectClick);

    // Each listed item runs its handler only after runProjectCommand's checks.
    const struct {
        const char *item;
        void (TfrmMain::*command)();
    } projectCommands[] = {
        {"N53", &TfrmMain::N53Click}, {"N10", &TfrmMain::N10Click},
        {"N11", &TfrmMain::N11Click}, {"N30", &TfrmMain::N30Click}, {"N40", &TfrmMain::N40Click},
        {"N43", &TfrmMain::N43Click}, {"N44", &TfrmMain::N44Click}, {"N32", &TfrmMain::N32Click},
        {"N15", &TfrmMain::N15Click}, {"N19", &TfrmMain::N19Click}, {"N20", &TfrmMain::N20Click},
        {"N16", &TfrmMain::N16Click}, {"N17", &TfrmMain::N17Click},
    };
    for (const auto &row : projectCommands)
        connect(action(row.item), &QAction::triggered, this, projectCommand(row.command));

    // The summary checks its folder itself and reports a vanished one under its own caption.
    connect(action("N4"), &QAction::triggered, this, &TfrmMain::N4Click);
    // Both info buttons share N4's handler; btnProjectInfo is hidden.
    connect(button("RxSpeedButton2"), &QToolButton::clicked, this, &TfrmMain::N4Click);
    connect(button("btnProjectInfo"), &QToolButton::clicked, this, &TfrmMain::N4Click);
    // The buttons run the same checked commands as the menu items N10, N32 and N15.
    connect(button("btnEdit"), &QToolButton::clicked, this, projectCommand(&TfrmMain::N10Click));
    connect(button("btnSearch"), &QToolButton::clicked, this, projectCommand(&TfrmMain::N32Click));
    connect(button("btnPrint"), &QToolButton::clicked, this, projectCommand(&TfrmMain::N15Click));
}

bool TfrmMain::FormCreate()
{
    AppState &state = appState();
    state.ExeDir = programDir_;
    // The About box reads the version from here when it is built.
    state.VersionText = GetVersionText();
    captionBase_ = QStringLiteral("QTA View ") + state.VersionText;
    setWindowTitle(captionBase_);
    // No project is open yet; opening one is what sets this.
    state.ProjectOpen = false;

    const struct {
        std::function<bool()> load;
        const char *message;
    } loaders[] = {
        {BuildPodotdelNames, "Неможе да бъде инициализиран списък подотдели!"},
        {[this] { return LoadNames(programDir_); }, "Неможе да бъде инициализиранa основната номенклатура!"},
        {[this] { return LoadNaturaZones(programDir_); }, "Неможе да бъде инициализиранa номенклатура Натура 2000!"},
        {[this] { return LoadEkatte(programDir_); }, "Неможе да бъде инициализиранa номенклатура EKATTE!"},
        {[this] { return LoadProSites(programDir_); },
         "Неможе да бъде инициализиранa номенклатура ЗАЩИТЕНИ МЕСТНОСТИ!"},
    };
    // Loaded in order; the first that fails shows its message and stops the start, so the later
    // ones are not loaded.
    for (const auto &step : loaders) {
        if (!step.load()) {
            showMessage(QString::fromUtf8(step.message));
            return false;
        }
    }
    // Reached only when every loader succeeded.
    InitLetterCodes();
    SetDefaultStoreyColors();
    loadTaxationTables(programDir_);
    state.ReadOnlyMode = true;
    return true;
}

void TfrmMain::EnableProjectMenus(bool enabled)
{
    for (QAction *item : std::as_const(menuItems_)) {
        // Only tag-0 items follow the project. Tag-1 items keep their state: Проект, Отвори, the
        // recent-list clear, Изход and the Помощ entries.
        if (controlTag(item) == 0)
            item->setEnabled(enabled);
    }
    // Every button follows the project, hidden or not.
    for (QToolButton *button : std::as_const(buttons_))
        button->setEnabled(enabled);
}

void TfrmMain::showProjectFolder(const QString &folder)
{
    // Native separators: on Windows "C:/p/x" shows as "C:\p\x".
    statusText_->setText(QDir::toNativeSeparators(folder));
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // FormShow runs on the first show only; later shows, such as after a restore, do nothing more.
    if (shownOnce_)
        return;
    shownOnce_ = true;
    FormShow();
}

void TfrmMain::FormShow()
{
    FormRegistry &forms = formRegistry();
    // Each registry hook may be unset and is called only when present.
    if (forms.setEditCurrentOtdel)
        forms.setEditCurrentOtdel(0);
    AppState &state = appState();
    state.ExeDir = programDir_;
    // Chosen from the program folder, the user's settings folder and whether the program runs from
    // its installed folder. It must be set before the settings and print settings below read it.
    state.SettingsPath = settingsFilePath(programDir_, userSettingsFolder(),
                                          isInstalledProgramFolder(programDir_, QCoreApplication::applicationDirPath()));
    // Project commands start disabled.
    EnableProjectMenus(false);
    ConfigureViewerMode();
    EditMenuControl(false);
    EditEventControl();
    // The recent list loads before openFromCommandLine, which may open the last project in it.
    frmOpenProject->LoadRecentProjects();
    if (frmSettings)
        frmSettings->LoadSettings(state.SettingsPath);
    if (forms.loadPrintSettings)
        forms.loadPrintSettings(state.SettingsPath);
    if (forms.applyPrintSettings)
        forms.applyPrintSettings();
    if (forms.applyNotesWordWrap)
        forms.applyNotesWordWrap();
    // Runs before any project is opened.
    showEarlyMessages();
    openFromCommandLine();
}

void TfrmMain::openFromCommandLine()
{
    // Only the first argument is looked at; any others are ignored.
    const QString folder = arguments_.isEmpty() ? QString() : projectFolderFromArgument(arguments_.first());
    if (folder.isEmpty()) {
        // With no usable folder from the command line, the last project opens instead.
        frmOpenProject->OpenLastProject();
        return;
    }
    // A "project.qta" beside no "project.ini" opens nothing, not even the last project.
    if (projectIniExists(folder))
        frmOpenProject->OpenProject(folder, false);
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // Closing in the middle of a scan would pull the project from under it.
    if (scanRunning_) {
        event->ignore();
        return;
    }
    // Ending in the middle of a run or an import would cut it short: the program ends
    // once it is over.
    if (BatchRun::isBusy()) {
        event->ignore();
        // The busy observer closes the window once the run ends; the status line meanwhile shows
        // what is running.
        closeAfterRun_ = true;
        statusText_->setText(BatchRun::busyText());
        return;
    }
    // Reached only by a close that passes both checks.
    FormClose();
    QMainWindow::closeEvent(event);
    // The program ends with its main window, whatever other windows are still open.
    QCoreApplication::quit();
}

void TfrmMain::FormClose()
{
    FreePodotdelNames();
}

void TfrmMain::runProjectCommand(void (TfrmMain::*command)())
{
    // Each check stops the command: a running scan with no message, a batch run through BatchRun's
    // refusal, and a vanished project folder through projectFolderPresent, which also closes the
    // project.
    if (scanRunning_ || BatchRun::refuseWhileBusy(QCoreApplication::applicationName())
        || !projectFolderPresent(QCoreApplication::applicationName()))
        return;
    (this->*command)();
}

bool TfrmMain::projectFolderPresent(const QString &caption)
{
    const AppState &state = appState();
    // With no project open there is no folder to lose, so the command goes on.
    if (!state.ProjectOpen || QDir(state.ProjectDir).exists())
        return true;
    // The folder vanished under an open project (a removed stick): say so and close it.
    showError(QStringLiteral("Неможе да бъде намеренa директория %1").arg(QDir::toNativeSeparators(state.ProjectDir)),
              caption);
    frmOpenProject->CloseProject();
    // The command is not run once its project has been closed.
    return false;
}

void TfrmMain::setScanRunning(bool running)
{
    scanRunning_ = running;
    updateCommandLock();
}

void TfrmMain::updateCommandLock()
{
    // Either flag locks. A scan that ends during a batch run leaves the lock on until the run ends
    // too.
    const bool locked = scanRunning_ || batchRunning_;
    // The whole menu bar is locked, Изход and Отвори included.
    menuBar()->setEnabled(!locked);
    buttonBar_->setEnabled(!locked);
}

void TfrmMain::N2Click()
{
    // Shown modeless, so the main window stays usable beside it.
    showModelessForm(frmOpenProject);
}

void TfrmMain::MenuCloseProjectClick()
{
    frmOpenProject->CloseProject();
}

void TfrmMain::N4Click()
{
    ProjectInfo(appState().ProjectDir);
}

void TfrmMain::N53Click()
{
    showModalForm(frmSettings);
}

void TfrmMain::N41Click()
{
    frmOpenProject->ClearRecentProjects();
}

void TfrmMain::N5Click()
{
    close();
}

void TfrmMain::N10Click()
{
    showModelessForm(formRegistry().frmEdit);
}

void TfrmMain::N11Click()
{
    QWidget *list = formRegistry().frmOtdeliMap;
    // Nothing happens when the registry holds no list form.
    if (!list)
        return;
    const QRect frame = frameOf(this);
    // Beside the main window and as high as it; the main window is a bar of menus and
    // buttons, so the list reaches down to the end of the screen's free area instead.
    int listHeight = height();
    if (const QScreen *shown = screen()) {
        // The decoration around the inside. With the free area ending at 1039, a frame top of 100
        // and a 30-pixel difference, the list gets 1039 − 100 + 1 − 30 = 910.
        const int titleBar = frame.height() - height();
        // Never shorter than the main window's inside.
        listHeight = std::max(listHeight, shown->availableGeometry().bottom() - frame.top() + 1 - titleBar);
    }
    list->resize(list->width(), listHeight);
    // Placed by its frame before it is shown and again once it is, as the description
    // form places its lists.
    const QPoint beside(frame.right() + 1, frame.top());
    placeOnScreen(list, beside, this);
    // Tells the list that it was opened from the main window.
    setControlTag(list, 1);
    showModelessForm(list);
    // Placed again once shown, when the list's frame is known.
    placeOnScreen(list, beside, this);
}

void TfrmMain::N30Click()
{
    // Modal: the main window waits until the form closes.
    showModalForm(frmZem);
}

void TfrmMain::showDataManagerPage(int page)
{
    QWidget *manager = formRegistry().dataManager();
    // The form is shown once at a time; during an import it is the import's.
    if (!manager || BatchRun::refuseWhileBusy(QStringLiteral("Управление на данни")) || manager->isVisible())
        return;
    // A manager without a page control opens on whatever page it last showed.
    if (auto *pages = manager->findChild<QTabWidget *>(QStringLiteral("PageControl1")))
        pages->setCurrentIndex(page);
    // The isVisible check above keeps a second command from showing it again while it is open.
    showModalForm(manager);
}

void TfrmMain::N40Click()
{
    showDataManagerPage(10);
}

void TfrmMain::N43Click()
{
    showDataManagerPage(11);
}

void TfrmMain::N44Click()
{
    showDataManagerPage(16);
}

void TfrmMain::N32Click()
{
    QWidget *form = formRegistry().filter();
    if (!form)
        return;
    // The search form loads the project before it is shown and lets events through
    // meanwhile: until it is seen (and modal) the main window takes no command, so that
    // a second click cannot open it again over the load of the first.
    setScanRunning(true);
    // The lock lifts as soon as the form is seen, not when it closes. The watch removes its filter
    // when this call returns.
    ShownWatch shown(form, [this] { setScanRunning(false); });
    showModalForm(form);
    // Cleared as well in case the form returns without ever being shown.
    setScanRunning(false);
}

void TfrmMain::N15Click()
{
    // Like the other print forms, shown modeless and left open beside the main window.
    showModelessForm(formRegistry().frmPrintTaxOpisDialog);
}

void TfrmMain::N19Click()
{
    showModelessForm(formRegistry().frmPrintTaxOpisDialogFilter);
}

void TfrmMain::N20Click()
{
    showModelessForm(formRegistry().frmPrintTaxOpisDialogEdin);
}

void TfrmMain::N16Click()
{
    showModelessForm(formRegistry().frmPrintTaxOpisDialogShort);
}

void TfrmMain::N17Click()
{
    showModelessForm(formRegistry().frmPrintSetting);
}

void TfrmMain::N38Click()
{
    // Not among the project commands, so it opens with or without a project.
    showModelessForm(frmAbout);
}

void TfrmMain::ProjectInfo(const QString &folder)
{
    // Another summary request during a scan returns at once.
    if (scanRunning_)
        return;
    if (!QDir(folder).exists()) {
        // The folder vanished under the open project: the project is closed, the
        // program goes on.
        showError(QStringLiteral("Неможе да бъде намеренa директория %1").arg(QDir::toNativeSeparators(folder)),
                  kInfoCaption);
        frmOpenProject->CloseProject();
        return;
    }
    // The summary carries the title of the project it scanned.
    const QString title = appState().ProjectTitle;
    const QString year = appState().ProjectYear;
    ProjectSummary summary;
    QString failedPath;
    QString failedReason;
    // Around the scan the menus and buttons are locked and the window refuses to close.
    setScanRunning(true);
    const bool scanned = scanProjectSummary(folder, summary, &failedPath, &failedReason);
    setScanRunning(false);
    if (!scanned) {
        // The reason, not a guess at another user: a link loop or a missing permission
        // is mended otherwise than a file held open.
        showMessage(QStringLiteral("Неможе да бъде отворен файл %1 (%2).")
                        .arg(QDir::toNativeSeparators(failedPath), failedReason));
        return;
    }
    // The summary replaces whatever the shared log held; each skipped entry follows as its own
    // line.
    MessageLog &log = messageLog();
    log.clear();
    log.addLine(summary.text(title, year,
                             [](int group) { return NameCodeToPrint(QStringLiteral("vg"), quint16(group)); }));
    for (const QString &line : std::as_const(summary.skipped))
        log.addLine(line);
    // The log shows the summary even when nothing was skipped.
    log.showWindow();
}
