// The search run and the result views of the search form, with the commands of the
// "Файл", "Редакция" and "Изглед" menus.

#include "filter/forms/TfrmFilter.h"

#include "filter/FilterSearch.h"
#include "filter/FilterStore.h"
#include "filter/forms/FilterResultModel.h"

#include "core/app/AppState.h"
#include "core/app/Help.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/forms/GridPrint.h"
#include "core/forms/SaveAsDialog.h"
#include "core/forms/GridViewClipboard.h"
#include "core/util/ElapsedTime.h"
#include "platform/GridExport.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCheckBox>
#include <QDateTime>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QKeyEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>

namespace {

constexpr int kHelpContext = 1054;
const int kColumnWidths[] = {35, 95, 55, 55, 55, 80, 92};

} // namespace

// Both views are emptied, and the footer is rebuilt so that its totals match the now-empty shown
// model.
void TfrmFilter::clearResults()
{
    RxMemTable->clear();
    RxMemTable2->clear();
    updateFooter();
}

void TfrmFilter::showResult(FilterResult result)
{
    // Both models receive the same shared, read-only result, so the detail and grouped views
    // always show the same search.
    const auto shared = std::make_shared<const FilterResult>(std::move(result));
    RxMemTable->setResult(&filterStore(), shared);
    RxMemTable2->setResult(&filterStore(), shared);
    updateFooter();
}

void TfrmFilter::btnSearchClick()
{
    // MakeFilter fills FilterCriteria from the form; when it fails, nothing is searched and the
    // shown results stay as they are.
    if (!MakeFilter())
        return;
    if (!FilterAnyCriterion)
        showMessage(QStringLiteral("Изберете критерии за търсене!"));
    TFilterStore &store = filterStore();
    // The store is loaded on the first search and reused by later ones.
    if (!store.FilterLoaded)
        loadStore();
    const QDateTime start = QDateTime::currentDateTime();
    FilterResult result = RunFilterSearch(store, FilterCriteria, store.FilterMarkMode, chbMarkirani->isChecked(),
                                          progressSink());
    // The four area totals are kept in the store as 64-bit values.
    store.FilterAreaTotals = {uint64_t(result.areaTotals[0]), uint64_t(result.areaTotals[1]),
                              uint64_t(result.areaTotals[2]), uint64_t(result.areaTotals[3])};
    // The status line reads the result here, before it is moved into showResult below and can no
    // longer be used.
    const QString status =
        FilterResultStatus(result, cbAreaMODE->currentText(), FormatElapsedSeconds(QDateTime::currentDateTime(), start));
    showResult(std::move(result));
    StatusBar1->showMessage(status);
}

void TfrmFilter::Button1Click()
{
    // Resets the criteria and empties the detail model, then refreshes the footer from whichever
    // model is shown.
    InitFilter();
    RxMemTable->clear();
    updateFooter();
}

void TfrmFilter::LoadMarkers()
{
    InitFilter();
    FilterDescription = QStringLiteral("маркировка");
    TFilterStore &store = filterStore();
    if (!store.FilterLoaded)
        loadStore();
    const QDateTime start = QDateTime::currentDateTime();
    // Same path as a search, but the records are the marked ones rather than the ones matching
    // criteria.
    FilterResult result = CollectMarkedRecords(store, progressSink());
    store.FilterAreaTotals = {uint64_t(result.areaTotals[0]), uint64_t(result.areaTotals[1]),
                              uint64_t(result.areaTotals[2]), uint64_t(result.areaTotals[3])};
    const QString status =
        FilterResultStatus(result, cbAreaMODE->currentText(), FormatElapsedSeconds(QDateTime::currentDateTime(), start));
    showResult(std::move(result));
    StatusBar1->showMessage(status);
    // The status is also shown in a dialog, titled for marking.
    showInformation(status, QStringLiteral("Маркиране"));
}

void TfrmFilter::DetailViewClick()
{
    // The check is set first because shownResults and updateFooter pick the model from GroupView's
    // state.
    DetailView->setChecked(true);
    DBGridEhResult->setModel(RxMemTable);
    updateFooter();
}

void TfrmFilter::GroupViewClick()
{
    GroupView->setChecked(true);
    // The footer is rebuilt from the grouped model, whose totals can differ from those of the
    // detail view.
    DBGridEhResult->setModel(RxMemTable2);
    updateFooter();
}

void TfrmFilter::AutoFitColClick()
{
    applyColumnWidths();
}

void TfrmFilter::applyColumnWidths()
{
    QHeaderView *header = DBGridEhResult->horizontalHeader();
    // Auto-fit sizes each column to its contents but never below 35 pixels. Otherwise every column
    // gets its fixed width from kColumnWidths.
    if (AutoFitCol->isChecked()) {
        DBGridEhResult->resizeColumnsToContents();
        for (int c = 0; c < FilterResultModel::ColumnCount; ++c)
            header->resizeSection(c, std::max(35, header->sectionSize(c)));
    } else {
        for (int c = 0; c < FilterResultModel::ColumnCount; ++c)
            header->resizeSection(c, kColumnWidths[c]);
    }
    // Whichever branch ran, a column is then widened to its title or total if the new width cuts
    // them. For example, a 55-pixel column with a wider total grows to fit it.
    widenColumnsToTexts();
}

void TfrmFilter::widenColumnsToTexts()
{
    // A title or a total is never shown cut; a column the user made wider stays so.
    QHeaderView *header = DBGridEhResult->horizontalHeader();
    // The footer font was made bold in buildResults, so totals are measured at their shown width.
    const QFontMetrics bold(footer_->font());
    // The margins a cell keeps either side of its text, and the grid line.
    const int margins = 2 * (footer_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, footer_) + 1) + 2;
    for (int c = 0; c < FilterResultModel::ColumnCount; ++c) {
        const QTableWidgetItem *total = footer_->item(0, c);
        const int footerWidth = total ? bold.horizontalAdvance(total->text()) + margins : 0;
        const int needed = std::max(header->sectionSizeHint(c), footerWidth);
        // Columns are only widened here, never narrowed.
        if (header->sectionSize(c) < needed)
            header->resizeSection(c, needed);
    }
    // Runs even when no column changed, so the footer lines up after every rebuild.
    syncFooterWidths();
}

FilterResultModel *TfrmFilter::shownResults() const
{
    // The action group in buildMenus keeps exactly one of the two views checked, so this picks the
    // model the grid shows.
    return GroupView->isChecked() ? RxMemTable2 : RxMemTable;
}

void TfrmFilter::updateFooter()
{
    const FilterResultModel *model = shownResults();
    for (int c = 0; c < FilterResultModel::ColumnCount; ++c)
        footer_->setItem(0, c, new QTableWidgetItem(model->footerText(c)));
    widenColumnsToTexts();
}

void TfrmFilter::syncFooterWidths()
{
    for (int c = 0; c < FilterResultModel::ColumnCount; ++c)
        footer_->setColumnWidth(c, DBGridEhResult->columnWidth(c));
}

void TfrmFilter::SaveAsClick()
{
    // A typed extension of another offered format chooses that format ("r.xls" under the
    // Word filter writes a workbook).
    SaveAsDialog dialog(this, QString(),
                        {{QStringLiteral("Microsoft Excel (*.xls)"), QStringLiteral("xls")},
                         {QStringLiteral("Microsoft Word (*.doc)"), QStringLiteral("doc")},
                         {QStringLiteral("CSV Comma Separated Values (*.csv)"), QStringLiteral("csv")}},
                        SaveExtension::TypedChoosesFilter);
    // The chosen filter's index selects the format in saveResults, in the order listed: 0 is
    // Excel, 1 is Word, 2 is CSV.
    dialog.setQuestionCaption(windowTitle());
    const SaveFileTarget target = dialog.exec();
    // An empty path means the dialog was cancelled, and nothing is written.
    if (!target.path.isEmpty())
        saveResults(target.path, target.filter);
}

bool TfrmFilter::saveResults(const QString &path, int kind)
{
    // The totals are the last row of every export, as the grid shows them under its rows.
    const std::unique_ptr<FilterResultModel> model = shownResults()->withTotalsRow();
    QString error;
    bool saved = false;
    if (kind == 0)
        saved = exportModelAsXls(*model, path, &error, {}, 1);
    else if (kind == 1)
        saved = exportModelAsRtf(*model, path, &error);
    else
        saved = model->writeCsv(path, GetFilterDescription(), &error);
    // On failure, the exporter's error text is shown under the form's title.
    if (!saved)
        showError(error, windowTitle());
    return saved;
}

void TfrmFilter::PrintClick()
{
    GridPrintLayout layout;
    layout.headerLeft = GetFilterDescription();
    // The right-hand header is the project title and year, separated by a space.
    layout.headerRight = appState().ProjectTitle + u' ' + appState().ProjectYear;
    // Printing uses the fixed column widths, whatever widths the grid has on screen.
    layout.columnWidths = QList<int>(std::begin(kColumnWidths), std::end(kColumnWidths));
    // The printed list ends with the totals, as the grid and every export do.
    layout.totalsRow = true;
    const std::unique_ptr<FilterResultModel> model = shownResults()->withTotalsRow();
    previewGrid(this, *model, layout);
}

void TfrmFilter::CopyClick()
{
    const std::unique_ptr<FilterResultModel> model = shownResults()->withTotalsRow();
    CopyGridToClipboard(*DBGridEhResult, true, GetFilterDescription(), model.get());
}

void TfrmFilter::CopyListClick()
{
    // Uses the shown model, so in the grouped view the list holds the grouped rows.
    QApplication::clipboard()->setText(GetPodotdListAsText(*shownResults()));
}

QString TfrmFilter::GetPodotdListAsText(const FilterResultModel &model)
{
    QString text;
    for (int row = 0; row < model.rowCount(); ++row)
        text += QStringLiteral(", %1 \"%2\"").arg(model.rowOtd(row)).arg(model.rowName(row));
    return text.mid(2);
}

void TfrmFilter::FindInResultsClick()
{
    // The grid takes focus before the dialog opens, so the found row is selected in the focused
    // grid.
    DBGridEhResult->setFocus();
    findInResults();
}

QWidget *TfrmFilter::buildResults()
{
    auto *panel = new QWidget(this);
    // A first width only; it is replaced at the end once the columns are measured.
    panel->setFixedWidth(kResultsWidth);
    // Both models are owned by the form. The detail model is the one shown first, to match
    // DetailView being checked in buildMenus.
    RxMemTable = new FilterResultModel(false, this);
    RxMemTable->setObjectName(QStringLiteral("RxMemTable"));
    RxMemTable2 = new FilterResultModel(true, this);
    RxMemTable2->setObjectName(QStringLiteral("RxMemTable2"));

    DBGridEhResult = new QTableView(panel);
    DBGridEhResult->setObjectName(QStringLiteral("DBGridEhResult"));
    DBGridEhResult->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEhResult->verticalHeader()->hide();
    // The scroll bar is there before the first rows come, so a search lays out nothing.
    DBGridEhResult->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DBGridEhResult->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    DBGridEhResult->setModel(RxMemTable);

    // The footer row: "Общо" and the sums, bold on a light background.
    footer_ = new QTableWidget(1, FilterResultModel::ColumnCount, panel);
    footer_->setObjectName(QStringLiteral("FooterResult"));
    footer_->horizontalHeader()->hide();
    footer_->verticalHeader()->hide();
    footer_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    footer_->setFocusPolicy(Qt::NoFocus);
    footer_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    footer_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont bold = footer_->font();
    bold.setBold(true);
    footer_->setFont(bold);
    // One row, whole: the row is as high as its bold text and the footer as its row.
    footer_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    footer_->verticalHeader()->setDefaultSectionSize(QFontMetrics(bold).height() + 6);
    // Fixed to one row plus the top and bottom frames, so the single row is always shown whole and
    // never scrolls.
    footer_->setFixedHeight(footer_->verticalHeader()->defaultSectionSize() + 2 * footer_->frameWidth());
    footer_->setStyleSheet(QStringLiteral("QTableWidget { background: #f4f4e8; }"));
    // Keeps the footer's column widths in step when grid columns are resized, by hand or in code.
    connect(DBGridEhResult->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { syncFooterWidths(); });
    // The footer's horizontal scroll bar is hidden but still scrolls, following the grid's so that
    // totals stay under their columns.
    connect(DBGridEhResult->horizontalScrollBar(), &QScrollBar::valueChanged, footer_->horizontalScrollBar(),
            &QScrollBar::setValue);

    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(DBGridEhResult, 1);
    layout->addWidget(footer_);

    // The grid is as wide as its columns at their first widths, with titles and usual
    // totals whole; larger totals widen their column and the grid scrolls.
    const char16_t *const usualTotals[] = {u"", u"Общо", u"99,999.9", u"9999999", u"9999999", u"9999999", u"9999999"};
    for (int c = 0; c < FilterResultModel::ColumnCount; ++c)
        footer_->setItem(0, c, new QTableWidgetItem(QString::fromUtf16(usualTotals[c])));
    for (int c = 0; c < FilterResultModel::ColumnCount; ++c)
        DBGridEhResult->setColumnWidth(c, kColumnWidths[c]);
    widenColumnsToTexts();
    // The width needed for all columns: the header's total length, the grid frame on both sides,
    // and the vertical scroll bar, which is always shown.
    const int width = DBGridEhResult->horizontalHeader()->length() + 2 * DBGridEhResult->frameWidth()
                      + DBGridEhResult->verticalScrollBar()->sizeHint().width();
    // The panel is never narrower than kResultsWidth.
    resultsWidth_ = std::max(kResultsWidth, width);
    panel->setFixedWidth(resultsWidth_);
    return panel;
}

void TfrmFilter::buildMenus()
{
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    // Each command's action gets an object name and a connection to its handler, and is returned
    // so that the view actions can be kept.
    auto add = [this](QMenu *menu, const char *name, const QString &caption, auto handler) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    QMenu *file = MainMenu->addMenu(QStringLiteral("Файл"));
    add(file, "MenuSearch", QStringLiteral("Търсене"), [this] { btnSearchClick(); });
    add(file, "MenuClear", QStringLiteral("Изчисти"), [this] { Button1Click(); });
    file->addSeparator();
    add(file, "MenuSaveAs", QStringLiteral("Запиши като..."), [this] { SaveAsClick(); });
    add(file, "MenuPrint", QStringLiteral("Печат"), [this] { PrintClick(); });
    file->addSeparator();
    add(file, "MenuExit", QStringLiteral("Изход"), [this] { close(); });

    QMenu *edit = MainMenu->addMenu(QStringLiteral("Редакция"));
    add(edit, "MenuCopy", QStringLiteral("Копирай"), [this] { CopyClick(); });
    add(edit, "MenuCopyList", QStringLiteral("Копирай списъка с подотдели като текст"), [this] { CopyListClick(); });
    edit->addSeparator();
    add(edit, "MenuFindInResults", QStringLiteral("Търсене в резултатите"), [this] { FindInResultsClick(); });

    // Called here so that the marking menus sit between "Редакция" and "Изглед" in the menu bar.
    buildMarkingMenus();

    QMenu *view = MainMenu->addMenu(QStringLiteral("Изглед"));
    // A QActionGroup is exclusive by default, so checking one view unchecks the other.
    auto *views = new QActionGroup(this);
    DetailView = add(view, "DetailView", QStringLiteral("Детайлно"), [this] { DetailViewClick(); });
    GroupView = add(view, "GroupView", QStringLiteral("Групирано"), [this] { GroupViewClick(); });
    for (QAction *action : {DetailView, GroupView}) {
        action->setCheckable(true);
        views->addAction(action);
    }
    DetailView->setChecked(true);
    view->addSeparator();
    // A checkable action changes its state before triggered fires, so applyColumnWidths sees the
    // new setting.
    AutoFitCol = add(view, "AutoFitCol", QStringLiteral("Автоматична ширина на колоните"), [this] { AutoFitColClick(); });
    AutoFitCol->setCheckable(true);

    // Added straight to the menu bar, so Help is a single command, not a menu.
    QAction *help = MainMenu->addAction(QStringLiteral("Помощ"));
    help->setObjectName(QStringLiteral("MenuHelp"));
    connect(help, &QAction::triggered, this, [this] { ShowHelpContext(kHelpContext, this); });
}

void TfrmFilter::findInResults()
{
    bool ok = false;
    const QString text = QInputDialog::getText(this, QStringLiteral("Търсене в резултатите"), QString(),
                                               QLineEdit::Normal, QString(), &ok);
    // A cancelled dialog or an empty text leaves the selection as it was.
    if (!ok || text.isEmpty())
        return;
    const QAbstractItemModel *model = DBGridEhResult->model();
    const int rows = model->rowCount();
    // The search starts at the row after the current one. With no current row, the index is -1, so
    // the search starts at row 0.
    const int start = DBGridEhResult->currentIndex().row() + 1;
    for (int step = 0; step < rows; ++step) {
        // The search wraps around, so the current row is checked last. For example, with 10 rows
        // and current row 7, the order is 8, 9, 0, …, 7. With no rows the loop never runs, so
        // there is no modulo by zero.
        const int row = (start + step) % rows;
        for (int column = 0; column < model->columnCount(); ++column) {
            // A match is a case-insensitive substring of any column's display text; the first
            // match is selected and scrolled into view.
            if (model->index(row, column).data().toString().contains(text, Qt::CaseInsensitive)) {
                DBGridEhResult->selectRow(row);
                DBGridEhResult->scrollTo(model->index(row, 0));
                return;
            }
        }
    }
}
