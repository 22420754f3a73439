/*
 * Builds a modal tabbed dialog whose tabs come from kPages and whose per-tab behaviour is handed
 * to DataManagerPage objects created from kPageBuilders. On the first programmatic show after a
 * hide, it installs an application-wide event filter for F1 and runs FormShow. FormShow completes
 * an interrupted compartment transfer, empties the controls, reloads the compartment range, then
 * calls each page's formShow under a progress window. A programmatic hide removes the filter and
 * calls each page's formClose. Tab changes reach every page through pageActivated, and close or
 * Escape is refused while BatchRun reports a run in progress.
 */
#include "datamanager/forms/TfrmDataManager.h"

#include "core/app/AppState.h"
#include "core/batch/BatchRun.h"
#include "core/app/Help.h"
#include "platform/ScreenPlacement.h"
#include "core/record/CompartmentFiles.h"
#include "core/app/ProgressAndLog.h"
#include "datamanager/CompartmentOperations.h"
#include "datamanager/forms/ArchivePage.h"
#include "datamanager/forms/AutoInputPage.h"
#include "datamanager/forms/BonitetPage.h"
#include "datamanager/forms/CompartmentPage.h"
#include "datamanager/forms/CuttingPages.h"
#include "datamanager/forms/DataReplacePage.h"
#include "datamanager/forms/GrazingPages.h"
#include "datamanager/forms/PurposesPage.h"
#include "datamanager/forms/DataManagerPage.h"
#include "datamanager/forms/FireDangerPage.h"
#include "datamanager/forms/ForestTypePage.h"
#include "datamanager/forms/HabitatPage.h"
#include "datamanager/forms/ImportPages.h"
#include "datamanager/forms/SubBeltPage.h"
#include "datamanager/forms/TablePages.h"

#include <QAbstractSpinBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHideEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QApplication>
#include <QKeyEvent>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

// Set by the constructor; the destructor clears it only while it still points at that instance, so
// a newer form's registration survives an older one's destruction.
TfrmDataManager *frmDataManager = nullptr;

namespace {

// One tab: its object name, its caption and its F1 help context; a row's position in kPages is its
// tab index.
struct PageRow {
    const char *sheet;
    const char *caption;
    int helpContext; // 0: F1 opens nothing
};

// clang-format off
const PageRow kPages[] = {
    {"TabSheet1",  "Отдели и подотдели",      1064},
    {"TabSheet2",  "Площи",                   1065},
    {"TabSheet3",  "Натура 2000",             1067},
    {"TabSheet7",  "Местообитания ",          1068},
    {"TabSheet5",  "Пожарна опасност",        1069},
    {"TabSheet6",  "Паша",                    1074},
    {"TabSheet8",  "Запас / Ползване",        1073},
    {"TabSheet11", "Сечи",                    1070},
    {"TabSheet12", "Предназначения",          1092},
    {"TabSheet16", "Промяна на данни",        1072},
    {"TabSheet13", "Имоти",                   1093},
    {"TabSheet14", "Стари подотдели",         1095},
    {"TabSheet15", "Бонитет",                 10631},
    {"TabSheet4",  "Архивиране",              1066},
    {"TabSheet9",  "Зрели гори",              10633},
    {"TabSheet10", "Видове гори",             10634},
    {"TabSheet17", "Допълнителна информация", 10632},
    {"TabSheet18", "Насока на сеч",           10635},
    {"TabSheet19", "Подпояс",                 0},
    {"TabSheet20", "Пълнота",                 0},
};
// clang-format on

constexpr int kPreparationSteps = 16;

// The pages that have controls of their own, by page index, in the order their
// preparation runs on every show.
using PageFactory = DataManagerPage *(*)(TfrmDataManager *, QWidget *);
// Page index and factory of one page object; the table order is the order in which formShow,
// formClose and pageActivated reach the pages, and a sheet may carry several pages, as index 9
// does.
struct PageBuilder {
    int page;
    PageFactory make;
};

// Turns each page type into a plain function pointer, so kPageBuilders can stay a constant array.
template <class Page>
DataManagerPage *makePage(TfrmDataManager *form, QWidget *sheet)
{
    return new Page(form, sheet);
}

const PageBuilder kPageBuilders[] = {
    {0, makePage<CompartmentPage>},
    {13, makePage<ArchivePage>},
    {10, makePage<TablePages>},
    {5, makePage<GrazingPage>},
    {6, makePage<StockUsePage>},
    {7, makePage<CuttingRulesPage>},
    {8, makePage<PurposesPage>},
    {9, makePage<DataReplacePage>},
    {14, makePage<MatureStandsPage>},
    {17, makePage<CuttingDirectionPage>},
    {19, makePage<DensityPage>},
    {3, makePage<HabitatPage>},
    {4, makePage<FireDangerPage>},
    {15, makePage<ForestTypePage>},
    {9, makePage<AutoInputPage>},
    {12, makePage<BonitetPage>},
    {18, makePage<SubBeltPage>},
    {1, makePage<AreaPage>},
    {2, makePage<NaturaPage>},
};

// Edits keep their text when they are part of a spin or combo box, or are folder edits,
// which keep the chosen folder from one show to the next.
bool emptiedOnShow(const QLineEdit *edit)
{
    // The line edit inside a spin box or combo box is owned by it, and clearing it would fight the
    // box's own value.
    const QObject *parent = edit->parent();
    if (qobject_cast<const QAbstractSpinBox *>(parent) || qobject_cast<const QComboBox *>(parent))
        return false;
    // An edit named "DirectoryEdit1" keeps its text; any other standalone line edit is cleared.
    return !edit->objectName().startsWith(QLatin1String("DirectoryEdit"));
}

} // namespace

// Tabs are all added before the pages are built, because each page is given the sheet at its
// index; the tab signal is connected last, so the handler only ever sees a complete page list.
TfrmDataManager::TfrmDataManager(QWidget *parent) : QDialog(parent)
{
    frmDataManager = this;
    setObjectName(QStringLiteral("frmDataManager"));
    setWindowTitle(QStringLiteral("Управление на данни"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setMinimumSize(588, 530);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    for (const PageRow &row : kPages) {
        auto *sheet = new QWidget(PageControl1);
        sheet->setObjectName(QString::fromUtf8(row.sheet));
        PageControl1->addTab(sheet, QString::fromUtf8(row.caption));
    }
    for (const PageBuilder &builder : kPageBuilders)
        pages_.append(builder.make(this, PageControl1->widget(builder.page)));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);

    connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmDataManager::PageControl1Change);
}

TfrmDataManager::~TfrmDataManager()
{
    if (frmDataManager == this)
        frmDataManager = nullptr;
}

int TfrmDataManager::pageHelpContext(int page)
{
    // Out-of-range indexes give 0: page -1 or 20 yields 0, page 18 yields 10635, and page 19
    // yields 0 from its own row.
    return page >= 0 && page < int(std::size(kPages)) ? kPages[page].helpContext : 0;
}

void TfrmDataManager::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimized window; only a
    // programmatic show while shown_ is false prepares the form, and hideEvent resets shown_ for
    // the next one.
    if (!event->spontaneous() && !shown_) {
        shown_ = true;
        // The form sees F1 before whichever of its controls has the focus.
        qApp->installEventFilter(this);
        FormShow();
    }
    if (!event->spontaneous())
        centreOnOwner(this);
}

void TfrmDataManager::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // Mirrors showEvent: the filter and the pages' formClose are undone once per prepared show.
    if (!event->spontaneous() && shown_) {
        shown_ = false;
        qApp->removeEventFilter(this);
        FormClose();
    }
}

// A run started from the form lets window messages through: closed meanwhile, the form
// would give the main window (and every form that writes) back to the user while the run
// still writes the project. The close waits for the run.
void TfrmDataManager::closeEvent(QCloseEvent *event)
{
    if (BatchRun::refuseWhileBusy(windowTitle())) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmDataManager::reject()
{
    // Escape goes through reject rather than closeEvent, so the same busy check is repeated here.
    if (!BatchRun::refuseWhileBusy(windowTitle()))
        QDialog::reject();
}

bool TfrmDataManager::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees every key press in the application; F1 is consumed only when the watched
    // widget's top-level window is this form, and all else passes on.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F1) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->window() == this) {
            FormKeyDown();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmDataManager::emptyControls()
{
    // Emptying a memo replaces the objects of its text document: skip what is gone.
    const QList<QObject *> children = findChildren<QObject *>();
    const QList<QPointer<QObject>> guarded(children.begin(), children.end());
    for (const QPointer<QObject> &object : guarded) {
        if (!object)
            continue;
        if (auto *edit = qobject_cast<QLineEdit *>(object)) {
            if (emptiedOnShow(edit))
                edit->clear();
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(object)) {
            memo->clear();
        } else if (auto *combo = qobject_cast<QComboBox *>(object)) {
            // A combo with no items is left alone; any other is set to its first item.
            if (combo->count() > 0)
                combo->setCurrentIndex(0);
        }
    }
}

void TfrmDataManager::refreshOtdelRange()
{
    // Both ends are read from the project folder, before the pages' formShow runs, so the pages
    // see the current range.
    FirstOtdel = GetFirstOtdel(appState().ProjectDir);
    LastOtdel = GetLastOtdel(appState().ProjectDir);
}

void TfrmDataManager::FormShow()
{
    // A copy or move of compartments that was interrupted is completed before the pages
    // read the project; its report stays in the message window.
    messageLog().clear();
    const bool completed = CompleteOtdelTransfer(appState().ProjectDir);
    // The transfer's report is copied now because the log is cleared again after preparation; the
    // copy is put back in the log at the end.
    const QStringList completion = completed ? messageLog().lines() : QStringList();
    ProgressSink &progress = progressSink();
    progress.reset();
    progress.start(QStringLiteral("Подготовка на данните..."), QString(), kPreparationSteps);
    progress.showWindow();
    int step = 0;
    // Each step raises the bar by one and processes pending events, so the progress window
    // repaints and events are delivered during preparation.
    const auto stepDone = [&] {
        progress.setProgress(++step);
        progress.processEvents();
    };
    emptyControls();
    stepDone();
    refreshOtdelRange();
    stepDone();
    for (DataManagerPage *page : pages_) {
        page->formShow();
        stepDone();
    }
    // Sets the bar to its full value whatever number of steps actually ran.
    progress.setProgress(kPreparationSteps);
    progress.closeWindow();
    messageLog().clear();
    if (completed) {
        messageLog().setLines(completion);
        messageLog().showWindow();
    }
}

void TfrmDataManager::FormClose()
{
    for (DataManagerPage *page : pages_)
        page->formClose();
}

void TfrmDataManager::PageControl1Change(int page)
{
    // The page status bar, when present, is cleared on any tab change, even while the form is
    // hidden.
    if (auto *status = findChild<QStatusBar *>(QStringLiteral("StatusBarPage1")))
        status->clearMessage();
    // While the form is hidden, pages are not told of tab changes.
    if (!isVisible())
        return;
    for (DataManagerPage *p : pages_)
        p->pageActivated(page);
}

void TfrmDataManager::FormKeyDown()
{
    // The page's own context, also when the viewing configuration hides other tabs.
    if (const int context = pageHelpContext(PageControl1->currentIndex()))
        ShowHelpContext(context, this);
}
