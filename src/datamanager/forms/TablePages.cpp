/*
 * Builds the imoti, oldpod and notes sheets on tab pages 10, 11 and 16 and wires their grids and
 * buttons. The first two grids show StagingTable models, refilled from the project by
 * LoadCurrentImoti and LoadCurrentOldpod when pageActivated sees their tab or tab 13. The notes
 * grid is a DbfGridModel over notes.dbf, which openNotes opens in place. formShow resets flags,
 * default limits and the staging tables before loading. The Cyrillic repair links rewrite a
 * project DBF and then reload its view.
 */
#include "datamanager/forms/TablePages.h"

#include "core/app/AppState.h"
#include "core/app/UserMessages.h"
#include "core/batch/BatchRun.h"
#include "core/forms/GridNavigator.h"
#include "core/forms/TableColumnFit.h"
#include "core/project/ProjectTables.h"
#include "core/util/DbfGridModel.h"
#include "datamanager/CyrillicRepair.h"
#include "datamanager/SideTableImports.h"
#include "datamanager/StagingTable.h"
#include "datamanager/forms/ControlTable.h"
#include "datamanager/forms/FileChoosers.h"
#include "datamanager/forms/TfrmDataManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>

namespace {

using K = ControlKind;

// The viewing configuration moves each grid to the top of the file edit and makes it
// as high as the information image's top less 50: the file edits stay near the top.
// clang-format off
const ControlRow kImotiControls[] = {
    {K::Label,  "Label23",            "Входен файл", "",                     8,   8, 200, 16},
    {K::Edit,   "FilenameEditImoti",  "", "",                                8,  28, 380, 22},
    {K::Link,   "Label50",            "Избор на директория с файлове", "", 200,   8, 356, 16},
    {K::Check,  "chbImotiKeepData",   "Запази съществуващите данни", "",     8,  54, 300, 20},
    {K::Label,  "Label25",            "Допуск при пресечна площ над                  кв.м.", "", 8, 80, 330, 16},
    {K::Edit,   "EditImotiLimitArea", "", "",                              196,  77,  50, 22},
    {K::Check,  "chbImotiMode",       "Само за подотделите в проекта", "",   8, 102, 300, 20},
    {K::Button, "btnImotiTemplate",   "Изтегли шаблон", "",                396,  54, 160, 22},
    {K::Button, "btnImotiTest",       "Тест за съответствие", "",          396,  78, 160, 22},
    {K::Button, "btnImoti",           "Въвеждане", "",                     396, 102, 160, 22},
    {K::Label,  "LabelImoti",         "Данни", "",                           8, 128, 230, 16},
    {K::Button, "btnImotiSaveAsXLS",  "Запиши XLS", "",                    244, 122,  90, 22},
    {K::Button, "btnImotiSaveAsCSV",  "Запиши CSV", "",                    338, 122,  90, 22},
    {K::Button, "btnImotiEmptyTable", "Изтрий всички", "",                 432, 122, 124, 22},
    {K::Grid,   "DBGridImoti",        "", "",                                8, 146, 548, 272},
    {K::Image,  "Image1",             "", "",                                8, 424,  32, 32},
    {K::Link,   "LabelCyrFix_Imoti",  "Корекция на повредена кирилица", "", 48, 432, 260, 18},
    {K::StatusBar, "StatusBarImoti",  "", "",                                0, 458, 564, 20},
};
// Same row layout as kImotiControls. UpDown1 sits right after EditOldpodLimit2 (310 + 32 = 342)
// and is moved along with it by placeInGap.
const ControlRow kOldpodControls[] = {
    {K::Label,  "LabelOldpodFN",      "Входен файл", "",                     8,   8, 200, 16},
    {K::Edit,   "FilenameEditOldPod", "", "",                                8,  28, 380, 22},
    {K::Label,  "Label27",            "Допуск на подотдели с пресечна площ над                  кв.м.", "", 8, 56, 380, 16},
    {K::Edit,   "EditOldpodLimit",    "", "",                              250,  53,  50, 22},
    {K::Label,  "Label24",            "Добавяне на забежка \"част\" при пресечната площ под                  %", "", 8, 80, 440, 16},
    {K::Edit,   "EditOldpodLimit2",   "", "",                              310,  77,  32, 22},
    {K::Spin,   "UpDown1",            "", "",                              342,  77,  20, 22},
    {K::Check,  "chbOldPodMode",      "Само за подотделите в проекта", "",   8, 102, 300, 20},
    {K::Button, "btnOldpodTemplate",  "Изтегли шаблон", "",                396,  28, 160, 22},
    {K::Button, "btnOldPodTest",      "Тест за съответствие", "",          396,  54, 160, 22},
    {K::Button, "btnOldPod",          "Въвеждане", "",                     396, 102, 160, 22},
    {K::Label,  "LabelOldpod",        "Данни", "",                           8, 128, 230, 16},
    {K::Button, "btnOldpodSaveAsXLS", "Запиши XLS", "",                    244, 122,  90, 22},
    {K::Button, "btnOldpodSaveAsCSV", "Запиши CSV", "",                    338, 122,  90, 22},
    {K::Button, "btnOldpodEmptyTable", "Изтрий всички", "",                432, 122, 124, 22},
    {K::Grid,   "DBGridOldpod",       "", "",                                8, 146, 548, 272},
    {K::Image,  "ImageInfoCyrFix1",   "", "",                                8, 424,  32, 32},
    {K::Link,   "LabelCyrFix_OldPod", "Корекция на повредена кирилица", "", 48, 432, 260, 18},
    {K::StatusBar, "StatusBarOldpod", "", "",                                0, 458, 564, 20},
};
// The notes grid uses the same rectangle (8, 146, 548, 272) as the two staging grids.
const ControlRow kNotesControls[] = {
    {K::Label,  "Label45",            "Входен файл", "",                     8,   8, 200, 16},
    {K::Edit,   "FilenameEditNotes",  "", "",                                8,  28, 380, 22},
    {K::Button, "btnNotesTemplate",   "Изтегли шаблон", "",                396,  28, 160, 22},
    {K::Check,  "chbNotesInsertPos",  "Добавяне на единичен ред в", "",      8,  54, 220, 20},
    {K::Combo,  "cbNotesInsertPos",   "", "",                              230,  53, 150, 22},
    {K::Check,  "cbNotesImportInMarkedOnly", "Въвеждане на данни само за маркираните подотдели", "", 8, 78, 380, 20},
    {K::Button, "btnNotesCheck",      "Проверка", "",                      396,  54, 160, 22},
    {K::Button, "btnNotesSaveAs",     "Запиши като CSV", "",               396,  78, 160, 22},
    {K::Label,  "LabelNotes",         "Данни", "",                           8, 104, 190, 16},
    {K::Navigator, "DBNaviNotes",     "", "",                                8, 122, 300, 22},
    {K::Button, "btnNotesEmptyTableMarked", "Изтрий данни за маркирани", "", 204, 100, 190, 22},
    {K::Button, "btnNotesEmptyTable", "Изтрий всички данни", "",           398, 100, 158, 22},
    {K::Grid,   "DBGridPodotdNotes",  "", "",                                8, 146, 548, 272},
    {K::Image,  "Image2",             "", "",                                8, 424,  32, 32},
    {K::Link,   "LabelCyrFix_Notes",  "Корекция на повредена кирилица", "", 48, 432, 260, 18},
};
// clang-format on

const QString kRepairCaption = QStringLiteral("Корекция на повредена кирилица");

// Field, title and starting width of each notes column. The widths are later passed to
// widenColumnsToTexts.
struct NotesColumn {
    const char *field;
    const char *title;
    int pixels;
};
const NotesColumn kNotesColumns[] = {
    {"OTD", "Отдел", 40},
    {"POD", "Подотдел", 55},
    {"ROW1", "Допълнителна информация|Ред 1", 100},
    {"ROW2", "Допълнителна информация|Ред 2", 100},
    {"ROW3", "Допълнителна информация|Ред 3", 100},
    {"ROW4", "Допълнителна информация|Ред 4", 100},
};

// The edits that sit in the blank gap of their label's text go where the gap begins
// in the label's font.
void placeInGap(const QLabel *label, QWidget *edit, QWidget *after = nullptr)
{
    // The gap is the first run of three spaces; a label without one leaves the edit where the
    // control table put it. For Label25, the edit's x becomes 8 plus the pixel width of the text
    // before the spaces, plus 6. The after widget is placed at x plus the edit's width.
    const QString text = label->text();
    const qsizetype gap = text.indexOf(QStringLiteral("   "));
    if (gap < 0)
        return;
    const int x = label->x() + label->fontMetrics().horizontalAdvance(text.left(gap)) + 6;
    edit->move(x, edit->y());
    if (after)
        after->move(x + edit->width(), after->y());
}

// The designed widths cut some titles in the grid's font ("идентификатор на имот",
// "стар подотдел"): a column is as wide as its title where that is wider.
// The data grids users know drop a row inserted and never typed into once the user moves
// off it: to another row, or out of the grid to another control of the form.
void settleInsertsOnLeave(QTableView *grid, StagingTable *staging)
{
    // Every change of current row passes the new row to settleInserted, which deals with an
    // inserted row the user has moved off.
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, staging,
                     [staging](const QModelIndex &current) { staging->settleInserted(current.row()); });
    // focusChanged is application-wide; the grid is the connection's context, so the connection
    // ends when the grid is destroyed.
    QObject::connect(qApp, &QApplication::focusChanged, grid, [grid, staging](QWidget *old, QWidget *now) {
        const auto inGrid = [grid](const QWidget *w) { return w && (w == grid || grid->isAncestorOf(w)); };
        // A question the grid asks (Ctrl+Delete's) is a window of its own: the row it
        // asks about stays meanwhile.
        if (inGrid(old) && now && !inGrid(now) && now->window() == grid->window())
            staging->settleInserted();
    });
}

void showColumns(QTableView *grid, StagingTable *staging)
{
    // The model must be set before settleInsertsOnLeave, because setModel gives the grid a new
    // selection model and the connection must go to that one.
    grid->setModel(staging);
    settleInsertsOnLeave(grid, staging);
    QList<int> widths;
    for (const StagingTable::Column &column : staging->columns())
        widths.append(column.pixels);
    // The widths come from the staging table's columns, in column order.
    widenColumnsToTexts(grid, widths);
}

} // namespace

TablePages::TablePages(TfrmDataManager *form, QWidget *sheet) : DataManagerPage(form, sheet)
{
    // The sheets are taken by tab index rather than from the sheet argument. These indexes must
    // agree with the checks in pageActivated.
    QWidget *imoti = form->PageControl1->widget(10);
    QWidget *oldpod = form->PageControl1->widget(11);
    QWidget *notes = form->PageControl1->widget(16);
    buildControls(imoti, kImotiControls);
    buildControls(oldpod, kOldpodControls);
    buildControls(notes, kNotesControls);
    DBGridImoti = pageControl<QTableView>(imoti, "DBGridImoti");
    DBGridOldpod = pageControl<QTableView>(oldpod, "DBGridOldpod");
    DBGridPodotdNotes = pageControl<QTableView>(notes, "DBGridPodotdNotes");
    LabelImoti = pageControl<QLabel>(imoti, "LabelImoti");
    LabelOldpod = pageControl<QLabel>(oldpod, "LabelOldpod");
    LabelNotes = pageControl<QLabel>(notes, "LabelNotes");
    EditImotiLimitArea = pageControl<QLineEdit>(imoti, "EditImotiLimitArea");
    EditOldpodLimit = pageControl<QLineEdit>(oldpod, "EditOldpodLimit");
    EditOldpodLimit2 = pageControl<QLineEdit>(oldpod, "EditOldpodLimit2");
    FilenameEditNotes = pageControl<QLineEdit>(notes, "FilenameEditNotes");
    chbNotesInsertPos = pageControl<QCheckBox>(notes, "chbNotesInsertPos");
    cbNotesImportInMarkedOnly = pageControl<QCheckBox>(notes, "cbNotesImportInMarkedOnly");
    LabelCyrFix_Imoti = pageControl<QLabel>(imoti, "LabelCyrFix_Imoti");
    LabelCyrFix_OldPod = pageControl<QLabel>(oldpod, "LabelCyrFix_OldPod");
    LabelCyrFix_Notes = pageControl<QLabel>(notes, "LabelCyrFix_Notes");
    Image1 = pageControl<QLabel>(imoti, "Image1");
    ImageInfoCyrFix1 = pageControl<QLabel>(oldpod, "ImageInfoCyrFix1");
    Image2 = pageControl<QLabel>(notes, "Image2");

    // Runs after buildControls, so the labels already have their texts and fonts. EditOldpodLimit2
    // takes UpDown1 along with it.
    placeInGap(pageControl<QLabel>(imoti, "Label25"), EditImotiLimitArea);
    placeInGap(pageControl<QLabel>(oldpod, "Label27"), EditOldpodLimit);
    placeInGap(pageControl<QLabel>(oldpod, "Label24"), EditOldpodLimit2, pageControl<QWidget>(oldpod, "UpDown1"));

    // Both staging tables are children of the page and serve as the grids' models. The event
    // filters on the grids catch Insert and Ctrl+Delete.
    RxMemImoti = new StagingTable(imotiStagingColumns(), this);
    RxMemOldpod = new StagingTable(oldpodStagingColumns(), this);
    showColumns(DBGridImoti, RxMemImoti);
    showColumns(DBGridOldpod, RxMemOldpod);
    DBGridImoti->installEventFilter(this);
    DBGridOldpod->installEventFilter(this);
    QList<DbfGridModel::Column> notesColumns;
    for (const NotesColumn &c : kNotesColumns)
        notesColumns.append({QString::fromLatin1(c.field), QString::fromUtf8(c.title)});
    notesModel = new DbfGridModel(TableNotes, notesColumns, this);
    // A refused edit says why; the grid then shows the table as it is now, and so does
    // its row count.
    connect(notesModel, &DbfGridModel::writeFailed, this,
            [this](const QString &message) { showError(message, captioned("Допълнителна информация")); });
    // After every reset with the table open, the label shows the count; for example, 42 rows give
    // "Данни (42 записа)".
    connect(notesModel, &QAbstractItemModel::modelReset, this, [this] {
        if (TableNotes.isOpen())
            LabelNotes->setText(rowCountText(notesModel->rowCount()));
    });
    setupNotesGrid();
    DBGridPodotdNotes->setModel(notesModel);
    QList<int> notesWidths;
    for (const NotesColumn &c : kNotesColumns)
        notesWidths.append(c.pixels);
    widenColumnsToTexts(DBGridPodotdNotes, notesWidths);
    // All three labels start with the plain title; a count is added once data is loaded.
    for (QLabel *label : {LabelImoti, LabelOldpod, LabelNotes})
        label->setText(QStringLiteral("Данни"));

    // The 32 by 32 information icon comes from the form's style. A click on any of the three
    // images goes through eventFilter to the same help text.
    const QPixmap info = form->style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32);
    for (QLabel *image : {Image1, ImageInfoCyrFix1, Image2}) {
        image->setPixmap(info);
        image->setCursor(Qt::PointingHandCursor);
        image->installEventFilter(this);
    }
    connect(LabelCyrFix_Imoti, &QLabel::linkActivated, this, &TablePages::LabelCyrFix_ImotiClick);
    connect(LabelCyrFix_OldPod, &QLabel::linkActivated, this, &TablePages::LabelCyrFix_OldPodClick);
    connect(LabelCyrFix_Notes, &QLabel::linkActivated, this, &TablePages::LabelCyrFix_NotesClick);

    // One template button per sheet; each passes its kind to saveCsvTemplate.
    const struct {
        QWidget *page;
        const char *button;
        const char *kind;
    } templates[] = {{imoti, "btnImotiTemplate", "imoti"}, {oldpod, "btnOldpodTemplate", "oldpod"},
                     {notes, "btnNotesTemplate", "notes"}};
    for (const auto &t : templates) {
        const QString kind = QString::fromLatin1(t.kind);
        connect(pageControl<QPushButton>(t.page, t.button), &QPushButton::clicked, this,
                [this, kind] { saveCsvTemplate(this->form(), kind); });
    }
    cbNotesInsertPos = pageControl<QComboBox>(notes, "cbNotesInsertPos");
    cbNotesInsertPos->addItems({QStringLiteral("първа позиция"), QStringLiteral("последна позиция")});
    connect(chbNotesInsertPos, &QCheckBox::toggled, this, &TablePages::chbNotesInsertPosClick);
    // Called once now so the combo starts in step with the check box; after that, each toggle runs
    // it.
    chbNotesInsertPosClick();

    connectSideTablePages();

    addChooserButton(FilenameEditNotes, this, [this] { chooseNotesFile(); });
    const struct {
        const char *button;
        void (TablePages::*command)();
    } commands[] = {{"btnNotesSaveAs", &TablePages::btnNotesSaveAsClick},
                    {"btnNotesCheck", &TablePages::btnNotesCheckClick},
                    {"btnNotesEmptyTable", &TablePages::btnNotesEmptyTableClick},
                    {"btnNotesEmptyTableMarked", &TablePages::btnNotesEmptyTableMarkedClick}};
    for (const auto &c : commands)
        connect(pageControl<QPushButton>(notes, c.button), &QPushButton::clicked, this, c.command);
}

TablePages::~TablePages() = default;

QString TablePages::rowCountText(int rows)
{
    return QStringLiteral("Данни (%1 записа)").arg(rows);
}

QString TablePages::captioned(const char *words)
{
    // The UTF-8 words followed by projectCaptionSuffix.
    return QString::fromUtf8(words) + projectCaptionSuffix();
}

void TablePages::formShow()
{
    // Flags and default limits are reset first: 100 for both area limits and 80 for the percentage
    // edit.
    ImotiDataPresent = ImotiCsvPending = false;
    OldpodDataPresent = OldpodCsvPending = false;
    EditImotiLimitArea->setText(QStringLiteral("100"));
    EditOldpodLimit->setText(QStringLiteral("100"));
    EditOldpodLimit2->setText(QStringLiteral("80"));
    // formClose empties the staging tables, so the current tab is reloaded from the project by
    // pageActivated, and then the notes are reopened.
    formClose();
    // pageActivated loads only for tabs 10, 11 and 13, so on any other tab the staging grids stay
    // empty until visited.
    pageActivated(form()->PageControl1->currentIndex());
    openNotes();
}

void TablePages::formClose()
{
    // reset drops the staged rows, and the labels go back to the plain title without a count.
    RxMemImoti->reset();
    RxMemOldpod->reset();
    LabelImoti->setText(QStringLiteral("Данни"));
    LabelOldpod->setText(QStringLiteral("Данни"));
}

void TablePages::pageActivated(int page)
{
    // Tab 13 loads both staging tables; tabs 10 and 11 load only their own.
    if (page == 10 || page == 13)
        LoadCurrentImoti();
    if (page == 11 || page == 13)
        LoadCurrentOldpod();
    // The notes grid is over the file itself: shown again, it shows the file as it is.
    const QWidget *sheet = form()->PageControl1->widget(page);
    // followTable runs only when the table is open and the shown sheet contains the notes grid.
    if (TableNotes.isOpen() && sheet && sheet->isAncestorOf(DBGridPodotdNotes))
        notesModel->followTable();
}

// Fills staging through read, then shows its row count and sets dataPresent when it has rows. On a
// read failure the message is shown under openCaption, and the label and flag keep their last
// values.
bool TablePages::loadStaging(StagingTable *staging, ReadSideTable read, QLabel *label, bool &dataPresent,
                             const QString &openCaption)
{
    // Showing the page only reads: a missing table is an empty one here, created by the
    // commands that write it.
    QString message;
    if (!read(*staging, appState().ProjectDir, &message)) {
        showError(message, openCaption);
        return false;
    }
    label->setText(rowCountText(staging->rowCount()));
    dataPresent = staging->rowCount() > 0;
    return true;
}

// Others write the table while the form is open (the description form, other programs):
// the page shows it as it is now each time, with the user's rows not yet written.
bool TablePages::LoadCurrentImoti()
{
    return loadStaging(RxMemImoti, readImotiTable, LabelImoti, ImotiDataPresent,
                       QStringLiteral("Импорт на имоти от файл"));
}

bool TablePages::LoadCurrentOldpod()
{
    return loadStaging(RxMemOldpod, readOldpodTable, LabelOldpod, OldpodDataPresent,
                       QStringLiteral("Импорт на стари подотдели от файл"));
}

void TablePages::openNotes()
{
    // Closed first so each show opens the file fresh. A project without notes.dbf leaves the table
    // closed and the grid empty.
    TableNotes.close();
    const QString path = projectFilePath(appState().ProjectDir, QStringLiteral("notes.dbf"));
    if (QFileInfo::exists(path)) {
        // The viewer only shows the notes; the editing configuration edits them in place.
        const auto mode = appState().ReadOnlyMode ? DbfTable::Mode::ReadOnly : DbfTable::Mode::ReadWrite;
        // On a failed open, the reason is added in brackets when TableNotes gives one, and the
        // table stays closed.
        if (!TableNotes.open(path, mode)) {
            const QString reason = TableNotes.errorReason();
            showMessage(QStringLiteral("Неможе да бъде отворен файл notes.dbf")
                        + (reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason)));
        }
    }
    // Runs in every case so the grid drops the rows of a closed table. With the table closed, the
    // label keeps its text.
    notesModel->reload();
    if (TableNotes.isOpen())
        LabelNotes->setText(rowCountText(notesModel->rowCount()));
}

bool TablePages::eventFilter(QObject *watched, QEvent *event)
{
    // The staging grids take rows as the data grids users know do: Insert puts a new row
    // before the current one, Ctrl+Delete deletes the current row after a question.
    // Read-only, in the viewing configuration, they take neither.
    if (event->type() == QEvent::KeyPress && (watched == DBGridImoti || watched == DBGridOldpod)) {
        auto *grid = static_cast<QTableView *>(watched);
        const auto *key = static_cast<QKeyEvent *>(event);
        // A grid counts as editable when it has any edit trigger; a grid with none takes neither
        // key.
        const bool editable = grid->editTriggers() != QAbstractItemView::NoEditTriggers;
        if (editable && key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
            const QModelIndex current = grid->currentIndex();
            // With no current cell, the new row goes at the end, at position rowCount.
            insertGridRow(grid, current.isValid() ? current.row() : grid->model()->rowCount());
            // Returning true consumes the key so the view does not handle it as well.
            return true;
        }
        if (editable && key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
            deleteCurrentGridRow(grid);
            return true;
        }
    }
    // A click is taken on mouse release over any of the three information images.
    if (event->type() == QEvent::MouseButtonRelease
        && (watched == Image1 || watched == ImageInfoCyrFix1 || watched == Image2)) {
        ImageInfoCyrFix1Click();
        return true;
    }
    return DataManagerPage::eventFilter(watched, event);
}

void TablePages::ImageInfoCyrFix1Click()
{
    showInformation(QStringLiteral("Експериментална функция имаща за цел при проблем с кирилицата да възтанови "
                                   "повреденото кодиране,\nвъзникнало при работа с данните в различни версии на "
                                   "Windows.\n\nПреди да използвате функцията се уверете, че сте направили "
                                   "архивно копие на проекта."),
                    kRepairCaption);
}

void TablePages::LabelCyrFix_ImotiClick()
{
    // After a repair of imoti.dbf, the staged rows are dropped and reloaded from the rewritten
    // file.
    if (repairTable(QStringLiteral("imoti.dbf"))) {
        RxMemImoti->reset();
        LoadCurrentImoti();
    }
}

void TablePages::LabelCyrFix_OldPodClick()
{
    // Same for oldpod, which is staged from podotd.dbf.
    if (repairTable(QStringLiteral("podotd.dbf"))) {
        RxMemOldpod->reset();
        LoadCurrentOldpod();
    }
}

void TablePages::LabelCyrFix_NotesClick()
{
    // The notes repair requires notes.dbf to be open, and the model is reloaded after it.
    if (!TableNotes.isOpen())
        return;
    if (repairTable(QStringLiteral("notes.dbf")))
        notesModel->reload();
}

// Returns false, changing nothing, when the user declines, the file is missing or the guard is not
// acquired. Once repairTableCyrillic has run it returns true, and a failure is reported by its
// message, so callers reload either way.
bool TablePages::repairTable(const QString &fileName)
{
    if (!askYesNo(QStringLiteral("Преди да използвате функцията се уверете, че сте направили архивно копие на "
                                 "проекта.\n\nЖелаете ли да продължите?"),
                  kRepairCaption))
        return false;
    const QString path = projectFilePath(appState().ProjectDir, fileName);
    if (!QFileInfo::exists(path))
        return false;
    BatchGuard guard(kRepairCaption);
    if (!guard.acquired())
        return false;
    QString message;
    // The fields to repair are chosen by cyrillicRepairFields from the file name alone.
    const bool repaired = repairTableCyrillic(path, cyrillicRepairFields(fileName), &message);
    if (!repaired)
        showError(message, QStringLiteral("Корекция на кирилица"));
    return true;
}
