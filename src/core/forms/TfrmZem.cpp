/*
 * Edits the list of land-area codes (ZEMID, EKNM, IME in zemTable()) and imports land-area
 * assignments of OTD/POD rows from a CSV file or from a list of ARE files. The list page's grid
 * writes through zemModel_, while the form screens every key of the grid and its cell editors to
 * range-check codes, normalise EKNM and fill IME. Edits set ZemListChanged; on close, incomplete
 * rows are dropped and, if the list changed, the user is offered an EKNM update of the project.
 * Each import page loads files into a staging object, shows it read-only, and inputStaged checks
 * it and writes it into the project folder after a confirmation. ZemLastOtdel, read on each show,
 * is passed to every check, update and input.
 */
#include "core/app/Help.h"
#include "core/forms/TfrmZem.h"

#include "core/app/AppState.h"
#include "core/app/UserMessages.h"
#include "core/forms/CutCellTips.h"
#include "platform/ScreenPlacement.h"
#include "core/forms/GridEditActions.h"
#include "core/forms/GridNavigator.h"
#include "core/forms/GridPrint.h"
#include "core/forms/GridViewClipboard.h"
#include "core/forms/SaveAsDialog.h"
#include "core/land/LandAreas.h"
#include "core/land/LandNamesImport.h"
#include "core/nomenclature/SideNomenclatures.h"
#include "core/record/CompartmentFiles.h"
#include "core/util/DbfGridModel.h"
#include "platform/GridExport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

// Global pointer to the form; null until something assigns it.
TfrmZem *frmZem = nullptr;

namespace {

// Highest accepted land-area code; a stored ZEMID outside 1..254 is blanked by the key handler.
constexpr int kMaxZemId = 254;
// Longest IME text the key handler lets grow; a typed character is refused once the stored name is
// already longer than this.
constexpr int kImeWidth = 30;

// The cell editors of the land-area grid pass their keys through the form first, as
// the old grid's key handler saw every key typed into a cell. A key the form takes goes
// no further: Enter, which the form commits and closes itself, would otherwise be
// committed a second time by the delegate after its editor is gone.
class ZemCellDelegate : public QStyledItemDelegate {
public:
    // keyFilter is the form, whose eventFilter is called directly, not installed on the editor.
    ZemCellDelegate(QObject *keyFilter, QObject *parent) : QStyledItemDelegate(parent), keyFilter_(keyFilter) {}

protected:
    // Only key presses are offered to the form; all other events, and keys the form declines, get
    // the default delegate handling.
    bool eventFilter(QObject *editor, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && keyFilter_->eventFilter(editor, event))
            return true;
        return QStyledItemDelegate::eventFilter(editor, event);
    }

private:
    QObject *keyFilter_;
};

// Fills %1 with the project title and %2 with the project year, so "%1 %2г." gives the title, a
// space and the year followed by "г.".
QString projectCaption(const QString &format)
{
    return format.arg(appState().ProjectTitle, appState().ProjectYear);
}

// Three-digit, zero-padded position plus ". ": 7 gives "007. ", five characters, which is why list
// texts are cut with mid(5) to recover the file path.
QString areItemPrefix(int position)
{
    return QStringLiteral("%1. ").arg(position, 3, 10, QLatin1Char('0'));
}

// Creates a read view of the model with tooltips for cut-off cells and rows six pixels taller than
// the font.
QTableView *newGrid(QAbstractItemModel *model, QWidget *parent)
{
    auto *grid = new QTableView(parent);
    grid->setModel(model);
    showCutCellsInTooltips(grid);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    return grid;
}

} // namespace

// The three models are created first because the page builders hand them to their grids; the menu
// is built before the pages because buildMenu fills the action members that later code reaches.
TfrmZem::TfrmZem(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmZem"));
    setWindowTitle(QStringLiteral("Землища"));
    setMinimumSize(480, 320);
    resize(472, 337);

    // Only zemModel_ is editable; its edits go straight into zemTable().
    zemModel_ = new DbfGridModel(zemTable(),
                                 {{QStringLiteral("ZEMID"), QStringLiteral("Код")},
                                  {QStringLiteral("EKNM"), QStringLiteral("ЕКНМ")},
                                  {QStringLiteral("IME"), QStringLiteral("Населено място")}},
                                 this);
    // The two staging tables are shown read-only; they change only through loading and input,
    // after which the models are reloaded.
    areModel_ = new DbfGridModel(stagingAre_.table(),
                                 {{QStringLiteral("OTD"), QStringLiteral("отдел")},
                                  {QStringLiteral("POD"), QStringLiteral("подотдел")},
                                  {QStringLiteral("ZEMID"), QStringLiteral("землище")}},
                                 this);
    csvModel_ = new DbfGridModel(stagingCsv_.table(),
                                 {{QStringLiteral("OTD"), QStringLiteral("Отдел")},
                                  {QStringLiteral("POD"), QStringLiteral("Подотдел")},
                                  {QStringLiteral("ZEMID"), QStringLiteral("Землище")}},
                                 this);
    areModel_->setReadOnly(true);
    csvModel_->setReadOnly(true);
    // Every edited row marks the list as changed; a failed write is shown to the user with the
    // table name as caption.
    connect(zemModel_, &DbfGridModel::rowEdited, this, &TfrmZem::rowEdited);
    connect(zemModel_, &DbfGridModel::writeFailed, this, &TfrmZem::reportWriteFailure);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    buildMenu();
    layout->setMenuBar(MainMenu);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(buildListPage(), QStringLiteral("Имена на землища"));
    PageControl1->addTab(buildCsvPage(), QStringLiteral("Импортиране от CSV файл"));
    PageControl1->addTab(buildArePage(), QStringLiteral("Импортиране от ARE файлове"));
    layout->addWidget(PageControl1);
    // Enter belongs to the grid and the file edit; no button of the window takes it.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
}

// Builds the three menus from a table: each entry names its menu by title, stores its new action
// into the member it points to, and connects its handler if one is given.
void TfrmZem::buildMenu()
{
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu1"));
    struct Item {
        const char *menu;
        const char *caption;
        const char *name;
        QAction *TfrmZem::*action;
        void (TfrmZem::*handler)();
    };
    const Item items[] = {
        {"Файл", "Проверка на данните", "Menu_CheckZem", &TfrmZem::Menu_CheckZem, &TfrmZem::ZemIdDuplicationCheck},
        {"Файл", "Обнови данните", "Menu_UpdateZem", &TfrmZem::Menu_UpdateZem, &TfrmZem::UpdateEknmData},
        {"Файл", "Запиши като...", "N6", &TfrmZem::N6, &TfrmZem::N6Click},
        {"Файл", "Печат", "N7", &TfrmZem::N7, &TfrmZem::N7Click},
        {"Файл", "Изход", "N2", &TfrmZem::N2, nullptr},
        {"Редакция", "Копирай", "N9", &TfrmZem::N9, &TfrmZem::N9Click},
        {"Редакция", "Автоматична корекция на всички имена", "N12", &TfrmZem::N12, &TfrmZem::N12Click},
        {"Инструменти", "Въвеждане имена на землища от файл", "Menu_Import_ZemNamesEKNM",
         &TfrmZem::Menu_Import_ZemNamesEKNM, &TfrmZem::Menu_Import_ZemNamesEKNMClick},
    };
    QMenu *fileMenu = MainMenu->addMenu(QStringLiteral("Файл"));
    Menu_EditZem = MainMenu->addMenu(QStringLiteral("Редакция"));
    Menu_ToolsZem = MainMenu->addMenu(QStringLiteral("Инструменти"));
    fileMenu->setObjectName(QStringLiteral("Menu_FileZem"));
    Menu_EditZem->setObjectName(QStringLiteral("Menu_EditZem"));
    Menu_ToolsZem->setObjectName(QStringLiteral("Menu_ToolsZem"));
    // The menu is found by comparing the entry's menu text with each menu's title; any entry that
    // matches neither title falls to the tools menu.
    for (const Item &item : items) {
        QMenu *menu = QString::fromUtf8(item.menu) == fileMenu->title()       ? fileMenu
                      : QString::fromUtf8(item.menu) == Menu_EditZem->title() ? Menu_EditZem
                                                                               : Menu_ToolsZem;
        // Exit is set apart from the other file commands by a separator.
        if (item.action == &TfrmZem::N2)
            menu->addSeparator();
        QAction *action = menu->addAction(QString::fromUtf8(item.caption));
        action->setObjectName(QString::fromLatin1(item.name));
        // Storing each action into its member lets ConfigureViewerMode hide those commands later.
        this->*item.action = action;
        if (item.handler)
            connect(action, &QAction::triggered, this, item.handler);
    }
    // Exit closes the window through closeEvent, so the same closing checks run as for the
    // title-bar button.
    connect(N2, &QAction::triggered, this, &QWidget::close);
}

// Builds the editable list page: grid, navigator and a status bar that shows the record count.
QWidget *TfrmZem::buildListPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    DBGridEhZEM = newGrid(zemModel_, page);
    DBGridEhZEM->setObjectName(QStringLiteral("DBGridEhZEM"));
    // The delegate routes cell-editor keys to this form's eventFilter before the editor acts on
    // them.
    DBGridEhZEM->setItemDelegate(new ZemCellDelegate(this, DBGridEhZEM));
    DBGridEhZEM->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                                 | QAbstractItemView::EditKeyPressed);
    // The grid itself is watched for keys typed while no editor is open; its viewport is watched
    // for resizes that refit the columns.
    DBGridEhZEM->installEventFilter(this);
    DBGridEhZEM->viewport()->installEventFilter(this);
    DBGridEhZEM->horizontalHeader()->setStretchLastSection(true);
    gridActions_ = new GridEditActions(DBGridEhZEM);
    layout->addWidget(DBGridEhZEM);
    layout->addWidget(buildNavigator());
    StatusBar1 = new QStatusBar(page);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1);
    return page;
}

// Builds the record navigator under the list grid; its callback reloads the model and refreshes
// the record count.
QWidget *TfrmZem::buildNavigator()
{
    DBNavigator1 = new QWidget(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    auto *layout = new QHBoxLayout(DBNavigator1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    using B = NavigatorButton;
    const QList<QToolButton *> buttons =
        makeGridNavigator(DBNavigator1, DBGridEhZEM,
                          {B::First, B::Prior, B::Next, B::Last, B::Insert, B::Delete, B::Refresh},
                          [this] { TitleGrid(); });
    for (QToolButton *button : buttons)
        layout->addWidget(button);
    layout->addStretch();
    return DBNavigator1;
}

// Builds the CSV import page: file name edit with browse button, a preview grid and the input
// button.
QWidget *TfrmZem::buildCsvPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Входен файл"), page));
    auto *fileRow = new QHBoxLayout;
    FilenameEditCSV = new QLineEdit(page);
    FilenameEditCSV->setObjectName(QStringLiteral("FilenameEditCSV"));
    auto *browse = new QToolButton(page);
    browse->setObjectName(QStringLiteral("FilenameEditCSVButton"));
    browse->setText(QStringLiteral("..."));
    fileRow->addWidget(FilenameEditCSV);
    fileRow->addWidget(browse);
    layout->addLayout(fileRow);
    connect(browse, &QToolButton::clicked, this, &TfrmZem::FilenameEditCSVDialog);
    // Enter in the file edit loads the file only when the text names an existing file; otherwise
    // nothing happens.
    connect(FilenameEditCSV, &QLineEdit::returnPressed, this, [this] {
        if (QFileInfo(FilenameEditCSV->text()).isFile())
            Load_CSV_File(FilenameEditCSV->text());
    });
    LabelDataCSV = new QLabel(QStringLiteral("Данни"), page);
    LabelDataCSV->setObjectName(QStringLiteral("LabelDataCSV"));
    layout->addWidget(LabelDataCSV);
    DBGridCSV = newGrid(csvModel_, page);
    DBGridCSV->setObjectName(QStringLiteral("DBGridCSV"));
    layout->addWidget(DBGridCSV);
    btnZemInCSV = new QPushButton(QStringLiteral("Въвеждане"), page);
    btnZemInCSV->setObjectName(QStringLiteral("btnZemInCSV"));
    connect(btnZemInCSV, &QPushButton::clicked, this, &TfrmZem::btnZemInCSVClick);
    // The button stays centred on the form as it is resized.
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(btnZemInCSV);
    buttonRow->addStretch();
    layout->addLayout(buttonRow);
    // Starts the first three columns at 60 pixels.
    for (int c = 0; c < 3; ++c)
        DBGridCSV->horizontalHeader()->resizeSection(c, 60);
    return page;
}

// Builds the ARE import page: a numbered file list with up, remove and down buttons on the left
// and the staged data grid on the right.
QWidget *TfrmZem::buildArePage()
{
    auto *page = new QWidget(this);
    auto *layout = new QGridLayout(page);
    Button1 = new QPushButton(QStringLiteral("1. Добави файл"), page);
    Button1->setObjectName(QStringLiteral("Button1"));
    ListBox1 = new QListWidget(page);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    GroupBoxOrder = new QGroupBox(QStringLiteral(" Подреждане на файолвете по номер на землище "), page);
    GroupBoxOrder->setObjectName(QStringLiteral("GroupBox1"));
    auto *orderLayout = new QHBoxLayout(GroupBoxOrder);
    struct Order {
        QToolButton *TfrmZem::*button;
        const char *name;
        const char *text;
        void (TfrmZem::*click)();
    };
    const Order order[] = {
        {&TfrmZem::SpeedButton1, "SpeedButton1", "↑", &TfrmZem::SpeedButton1Click},
        {&TfrmZem::SpeedButton3, "SpeedButton3", "✕", &TfrmZem::SpeedButton3Click},
        {&TfrmZem::SpeedButton2, "SpeedButton2", "↓", &TfrmZem::SpeedButton2Click},
    };
    // Each button is created, connected and stored into its member through the member pointer in
    // the table.
    for (const Order &o : order) {
        auto *button = new QToolButton(GroupBoxOrder);
        button->setObjectName(QString::fromLatin1(o.name));
        button->setText(QString::fromUtf8(o.text));
        connect(button, &QToolButton::clicked, this, o.click);
        orderLayout->addWidget(button);
        this->*o.button = button;
    }
    Button2 = new QPushButton(QStringLiteral("2. Зареди данните"), page);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = new QPushButton(QStringLiteral("3. Въвеждане"), page);
    Button3->setObjectName(QStringLiteral("Button3"));
    LabelARE = new QLabel(page);
    LabelARE->setObjectName(QStringLiteral("LabelARE"));
    LabelARE->setEnabled(false);
    DBGridARE = newGrid(areModel_, page);
    DBGridARE->setObjectName(QStringLiteral("DBGridARE"));
    for (int c = 0; c < 3; ++c)
        DBGridARE->horizontalHeader()->resizeSection(c, 60);

    auto *left = new QVBoxLayout;
    left->addWidget(Button1);
    left->addWidget(ListBox1);
    left->addWidget(GroupBoxOrder);
    left->addWidget(Button2);
    left->addWidget(Button3);
    left->addWidget(LabelARE);
    layout->addLayout(left, 0, 0);
    layout->addWidget(DBGridARE, 0, 1);
    layout->setColumnStretch(1, 1);

    connect(Button1, &QPushButton::clicked, this, &TfrmZem::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmZem::Load_ARE_Files);
    connect(Button3, &QPushButton::clicked, this, &TfrmZem::Button3Click);
    // Input stays disabled until a load leaves rows in the staging table; updateAreButtons needs
    // the order buttons, so it runs after they are created.
    Button3->setEnabled(false);
    updateAreButtons();
    return page;
}

// Turns the form into a viewer: hides both import pages, the commands that export, copy, check or
// update, the tools menu and the navigator. With zemModel_ read-only, DBGridEhZEMKeyPress declines
// every key and the grid opens no editors.
void TfrmZem::ConfigureViewerMode()
{
    PageControl1->setTabVisible(1, false);
    PageControl1->setTabVisible(2, false);
    // The automatic name correction stays: a command the user asks for may write the
    // list, as the Cyrillic repair does; only what the window merely shows never writes.
    for (QAction *action : {Menu_CheckZem, Menu_UpdateZem, N6, N7, N9})
        action->setVisible(false);
    Menu_ToolsZem->menuAction()->setVisible(false);
    DBNavigator1->hide();
    gridActions_->setEditable(false);
    zemModel_->setReadOnly(true);
    DBGridEhZEM->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// Reloads the grid from the table and refreshes the record count.
void TfrmZem::TitleGrid()
{
    zemModel_->reload();
    showRecordCount();
}

void TfrmZem::showRecordCount()
{
    // Shows 0 when the table is not open instead of asking a closed table for rows.
    StatusBar1->showMessage(QStringLiteral("Записи: %1").arg(zemTable().isOpen() ? zemTable().rowCount() : 0));
}

void TfrmZem::rowEdited()
{
    ZemListChanged = true;
    showRecordCount();
}

void TfrmZem::reportWriteFailure(const QString &message)
{
    showError(message, QStringLiteral("Таблица ЗЕМЛИЩА"));
}

// Only a programmatic show resets the form; a spontaneous show from the window system, such as
// restoring a minimised window, keeps the current page and the changed flag.
void TfrmZem::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        FormShow();
        centreOnOwner(this);
    }
}

// Each show starts on the list page with the first cell selected and the changed flag cleared, and
// rereads ZemLastOtdel from the project folder for later checks and inputs.
void TfrmZem::FormShow()
{
    PageControl1->setCurrentIndex(0);
    TitleGrid();
    if (zemModel_->rowCount() > 0)
        DBGridEhZEM->setCurrentIndex(zemModel_->index(0, 0));
    ZemListChanged = false;
    LabelARE->clear();
    ZemLastOtdel = GetLastOtdel(appState().ProjectDir);
}

void TfrmZem::closeEvent(QCloseEvent *event)
{
    FormClose();
    event->accept();
}

// Skipped entirely in read-only mode. Otherwise an open cell editor is committed first so its text
// counts when incomplete rows are dropped. DropIncompleteZemRows returns the number of dropped
// rows, or a negative value with an error; either nonzero result marks the list changed. The EKNM
// update is offered only if the list changed and still has rows.
void TfrmZem::FormClose()
{
    if (appState().ReadOnlyMode)
        return;
    if (QWidget *editor = DBGridEhZEM->indexWidget(DBGridEhZEM->currentIndex()))
        Q_EMIT DBGridEhZEM->itemDelegate()->commitData(editor);
    QString error;
    const int dropped = DropIncompleteZemRows(&error);
    if (dropped != 0)
        ZemListChanged = true;
    if (dropped < 0)
        reportWriteFailure(error);
    TitleGrid();
    if (ZemListChanged && zemModel_->rowCount() > 0
        && askYesNo(QStringLiteral("Списъка със землища беше променен, желаете ли да обновите данни за ЕКНМ в проекта?"),
                    projectCaption(QStringLiteral("Обновяване на данни за ЕКНМ - %1 %2")), UserMessages::Icon::Warning))
        UpdateEknmData();
}

void TfrmZem::keyPressEvent(QKeyEvent *event)
{
    // Escape closes through the closing checks, as the window's close button does.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->key() == Qt::Key_F1) {
        // Maps the tab index 0..2 to the help context for that page; any other index shows no
        // help.
        static constexpr int kPageContexts[] = {1076, 1079, 1078};
        const int page = PageControl1->currentIndex();
        if (page >= 0 && page < 3)
            ShowHelpContext(kPageContexts[page], this);
        return;
    }
    QDialog::keyPressEvent(event);
}

// Resizes of the grid viewport refit the columns. Key presses on the grid, or on any widget inside
// it, such as a cell editor reached through ZemCellDelegate, go to DBGridEhZEMKeyPress, which is
// told which editor is involved.
bool TfrmZem::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == DBGridEhZEM->viewport())
        fitZemColumns();
    if (event->type() == QEvent::KeyPress) {
        auto *widget = qobject_cast<QWidget *>(watched);
        const bool isGrid = watched == DBGridEhZEM;
        const bool isEditor = widget && !isGrid && DBGridEhZEM->isAncestorOf(widget);
        if ((isGrid || isEditor) && DBGridEhZEMKeyPress(static_cast<QKeyEvent *>(event), isEditor ? widget : nullptr))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Returns true when the key is consumed. Only Enter, Backspace and printable keys are examined. In
// ZEMID and EKNM a non-digit is beeped and consumed. Enter in an editor commits and closes it,
// then the stored row is checked: an out-of-range ZEMID is blanked and saved, Enter normalises
// EKNM and fills IME, and a stored IME over 30 characters refuses the key. For example, typing 300
// and Enter stores 300, blanks it and asks for 1 to 254.
bool TfrmZem::DBGridEhZEMKeyPress(QKeyEvent *event, QWidget *editor)
{
    const QModelIndex cell = DBGridEhZEM->currentIndex();
    // A read-only list or no current cell leaves every key to the grid.
    if (zemModel_->isReadOnly() || !cell.isValid())
        return false;
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool backspace = key == Qt::Key_Backspace;
    const QString text = event->text();
    // Only keys that type a character reach the old grid's key handler. Delete, Tab and
    // Escape carry a control character as their text under X11 ("\x7f" for Delete).
    const bool typesCharacter = !text.isEmpty() && text.at(0).isPrint();
    if (!enter && !backspace && !typesCharacter)
        return false;
    const QString field = zemModel_->fieldName(cell.column());
    const bool numeric = field == QLatin1String("ZEMID") || field == QLatin1String("EKNM");
    // Only a single character '0'..'9' counts as a digit, so a pasted or multi-character key text
    // is dropped in the numeric columns.
    const bool digit = text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9');
    // A dropped key still runs the range check of the code column below.
    const bool dropped = numeric && !digit && !enter && !backspace;
    if (dropped)
        QApplication::beep();
    if (enter && editor) {
        // The typed value is stored before Enter acts on it.
        Q_EMIT DBGridEhZEM->itemDelegate()->commitData(editor);
        Q_EMIT DBGridEhZEM->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    DbfTable &table = zemTable();
    // The model row is mapped to its table record, and the checks below read the stored row, not
    // the editor's text.
    const int record = zemModel_->record(cell.row());
    DbfRow row = table.row(record);
    if (field == QLatin1String("ZEMID")) {
        const qint64 id = row.integer(u"ZEMID");
        if (!row.isBlank(u"ZEMID") && (id < 1 || id > kMaxZemId)) {
            row.setBlank(u"ZEMID");
            if (!table.update(record, row))
                reportWriteFailure(table.errorString());
            zemModel_->refreshRow(cell.row());
            rowEdited();
            showMessage(QStringLiteral("Въведете стойност от 1 до 254"));
        }
    } else if (field == QLatin1String("EKNM")) {
        if (enter && !row.text(u"EKNM").isEmpty()) {
            // EKNM is rewritten through eknmTextToCode and back, and IME is derived from the
            // rewritten EKNM, so both fields are saved together.
            const QString eknm = eknmCodeToText(eknmTextToCode(row.text(u"EKNM")));
            row.setText(u"EKNM", eknm);
            row.setText(u"IME", EknmToSettlementName(eknm));
            if (!table.update(record, row))
                reportWriteFailure(table.errorString());
            zemModel_->refreshRow(cell.row());
            rowEdited();
        }
    } else if (row.text(u"IME").size() > kImeWidth) {
        QApplication::beep();
        return true;
    }
    // Enter on the grid with no open editor is left to the grid; Enter in an editor was handled
    // here and must not reach the delegate.
    return dropped || (enter && editor);
}

// For example, a viewport 800 wide gives columns of 150 and 150, and the stretched last column
// takes the remaining 500.
void TfrmZem::fitZemColumns()
{
    // The titles are 30, 30 and 100 wide; the grid fits them to its width.
    const int width = DBGridEhZEM->viewport()->width();
    DBGridEhZEM->horizontalHeader()->resizeSection(0, width * 30 / 160);
    DBGridEhZEM->horizontalHeader()->resizeSection(1, width * 30 / 160);
}

void TfrmZem::ZemIdDuplicationCheck()
{
    ::ZemIdDuplicationCheck(appState().ProjectDir, ZemLastOtdel);
}

// Clearing the flag keeps the close from offering the same update again.
void TfrmZem::UpdateEknmData()
{
    ::UpdateEknmData(appState().ProjectDir, ZemLastOtdel);
    ZemListChanged = false;
}

// Filter index 0 saves as .xls; any other index saves as .doc.
void TfrmZem::N6Click()
{
    SaveAsDialog dialog(this, QString(),
                        {{QStringLiteral("MS Excel (*.xls)"), QStringLiteral("xls")},
                         {QStringLiteral("MS Word (*.doc)"), QStringLiteral("doc")}});
    dialog.dialog()->setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setQuestionCaption(windowTitle());
    const SaveFileTarget target = dialog.exec(QStringLiteral("zemname"));
    if (!target.path.isEmpty())
        SaveGridAs(target.path, target.filter == 0);
}

// The file name is completed with the extension of the chosen format. The .doc choice is written
// by exportModelAsRtf. An export failure is shown and false returned.
bool TfrmZem::SaveGridAs(const QString &fileName, bool asXls)
{
    const QString path =
        completedSaveName(fileName, {QStringLiteral("xls"), QStringLiteral("doc")}, asXls ? 0 : 1,
                          SaveExtension::AppendUnlessExact)
            .path;
    QString error;
    const bool saved = asXls ? exportModelAsXls(*zemModel_, path, &error) : exportModelAsRtf(*zemModel_, path, &error);
    if (!saved)
        showError(error, windowTitle());
    return saved;
}

void TfrmZem::N7Click()
{
    // Prints with the same 30, 30, 100 column proportions used by fitZemColumns.
    previewGrid(this, *zemModel_,
                {QStringLiteral("Номенклатура ЗЕМЛИЩА"), projectCaption(QStringLiteral("%1 %2г.")), {30, 30, 100}});
}

void TfrmZem::N9Click()
{
    CopyGridToClipboard(*DBGridEhZEM, true, projectCaption(QStringLiteral("Списък на землищата в %1 %2г.")));
}

// The list is marked changed even if writing the corrected names fails; the selection returns to
// the first row in the current column.
void TfrmZem::N12Click()
{
    if (!CorrectAllZemNames())
        reportWriteFailure(zemTable().errorString());
    ZemListChanged = true;
    TitleGrid();
    if (zemModel_->rowCount() > 0)
        DBGridEhZEM->setCurrentIndex(zemModel_->index(0, DBGridEhZEM->currentIndex().column()));
}

void TfrmZem::Menu_Import_ZemNamesEKNMClick()
{
    const QString file =
        QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("CSV (Comma delimited) (*.csv)"));
    if (!file.isEmpty())
        Input_ZemNames_fromCSV(file);
}

// The list is marked changed only when the import reports success, but the grid is reloaded in
// either case.
void TfrmZem::Input_ZemNames_fromCSV(const QString &fileName)
{
    if (::Input_ZemNames_fromCSV(fileName))
        ZemListChanged = true;
    TitleGrid();
}

void TfrmZem::Button1Click()
{
    AddAreFiles(QFileDialog::getOpenFileNames(this, QString(), QString(), QStringLiteral("ARE Files (*.are)")));
}

// Numbers continue from the current count: two listed files plus two new ones gives "003. " and
// "004. ".
void TfrmZem::AddAreFiles(const QStringList &paths)
{
    for (const QString &path : paths)
        ListBox1->addItem(areItemPrefix(ListBox1->count() + 1) + path);
    updateAreButtons();
}

// Loading and reordering make sense only with at least one listed file.
void TfrmZem::updateAreButtons()
{
    const bool any = ListBox1->count() > 0;
    for (QWidget *w : std::initializer_list<QWidget *>{Button2, SpeedButton1, SpeedButton2, SpeedButton3})
        w->setEnabled(any);
}

// Replaces each item's five-character prefix with its new position, then selects and focuses the
// given row.
void TfrmZem::renumberAreFiles(int selected)
{
    for (int i = 0; i < ListBox1->count(); ++i) {
        QListWidgetItem *item = ListBox1->item(i);
        item->setText(areItemPrefix(i + 1) + item->text().mid(5));
    }
    ListBox1->setCurrentRow(selected);
    ListBox1->setFocus();
}

// Moves the selected file up one place; nothing happens on the first row or with no selection.
void TfrmZem::SpeedButton1Click()
{
    const int row = ListBox1->currentRow();
    if (row <= 0)
        return;
    ListBox1->insertItem(row - 1, ListBox1->takeItem(row));
    renumberAreFiles(row - 1);
}

// Moves the selected file down one place; nothing happens on the last row or with no selection.
void TfrmZem::SpeedButton2Click()
{
    const int row = ListBox1->currentRow();
    if (row < 0 || row >= ListBox1->count() - 1)
        return;
    ListBox1->insertItem(row + 1, ListBox1->takeItem(row));
    renumberAreFiles(row + 1);
}

// Removes the selected file and renumbers the rest; the selection goes back to the first row.
void TfrmZem::SpeedButton3Click()
{
    const int row = ListBox1->currentRow();
    if (row < 0)
        return;
    delete ListBox1->takeItem(row);
    renumberAreFiles(0);
    updateAreButtons();
}

// Passes the paths, without their number prefixes, in list order, so the order set with the arrow
// buttons is the order given to loadAreFiles.
void TfrmZem::Load_ARE_Files()
{
    QStringList paths;
    for (int i = 0; i < ListBox1->count(); ++i)
        paths.append(ListBox1->item(i)->text().mid(5));
    stagingAre_.loadAreFiles(appState().ProjectDir, paths);
    areModel_->reload();
    // Input is allowed only when loading left rows in the staging table; the label shows how many
    // rows were loaded.
    Button3->setEnabled(stagingAre_.hasRows());
    LabelARE->setText(QStringLiteral("подотдели: %1").arg(areModel_->rowCount()));
}

bool TfrmZem::Check_Zem()
{
    return stagingAre_.check();
}

// Writes the staged ARE rows into folder, numbering from ZemLastOtdel, and reloads the grid to
// show what remains staged.
void TfrmZem::Input_Zem(const QString &folder, bool writeRecords)
{
    stagingAre_.input(folder, ZemLastOtdel, writeRecords);
    areModel_->reload();
}

void TfrmZem::Button3Click()
{
    inputStaged(stagingAre_, areModel_);
}

// The file dialog opens at the current text of the edit; cancelling leaves the edit and the loaded
// data unchanged.
void TfrmZem::FilenameEditCSVDialog()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Избор на файл"), FilenameEditCSV->text(),
                                                      QStringLiteral("CSV Comma Separated File (*.csv)"));
    if (file.isEmpty())
        return;
    FilenameEditCSV->setText(file);
    Load_CSV_File(file);
}

// loadCsvFile returns the number of land areas; the label shows it beside the number of staged
// rows.
void TfrmZem::Load_CSV_File(const QString &fileName)
{
    const int zemCount = stagingCsv_.loadCsvFile(appState().ProjectDir, fileName);
    csvModel_->reload();
    LabelDataCSV->setText(QStringLiteral("Данни (%1 землища, %2 подотдела)").arg(zemCount).arg(csvModel_->rowCount()));
}

bool TfrmZem::Check_Zem_fromCSV()
{
    return stagingCsv_.check();
}

// Same as Input_Zem, but for the CSV staging table.
void TfrmZem::Input_Zem_fromCSV(const QString &folder, bool writeRecords)
{
    stagingCsv_.input(folder, ZemLastOtdel, writeRecords);
    csvModel_->reload();
}

void TfrmZem::btnZemInCSVClick()
{
    inputStaged(stagingCsv_, csvModel_);
}

// Shared by both import pages: nothing is written if the staged data fails its check or the user
// declines the overwrite warning; otherwise the data is written into the project folder and the
// page's grid is reloaded.
void TfrmZem::inputStaged(ZemStaging &staging, DbfGridModel *model)
{
    if (!staging.check())
        return;
    if (!askYesNo(QStringLiteral("ВНИМАНИЕ! Въвеждането на ЗЕМЛИЩА ще препокрие съществуващите, уверете се че сте "
                                 "направили архивно копие на проекта!\nСигурни ли сте, че желаете да продължите?"),
                  projectCaption(QStringLiteral("Въвеждане на землища - %1 %2")), UserMessages::Icon::Warning))
        return;
    staging.input(appState().ProjectDir, ZemLastOtdel, true);
    model->reload();
}
