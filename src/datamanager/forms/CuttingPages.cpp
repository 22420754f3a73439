/*
 * Holds two data-manager pages about cuttings. CuttingRulesPage edits a list of old-to-new cutting
 * code rules in a grid backed by a DbfGridModel over TableSech, creates the rules file on demand,
 * checks the rules and applies them to the project through SechReplace; it also deletes cuttings
 * of marked subcompartments and adds rules for old codes. The table is closed and reopened around
 * each file-level change, and the model is reloaded after each, so the grid follows the table's
 * current state. CuttingDirectionPage runs NasokaSechIn over the project with two options and
 * shows its report in a read-only memo.
 */
#include "datamanager/forms/CuttingPages.h"

#include "core/app/AppState.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/batch/BatchRun.h"
#include "core/util/DbfGridModel.h"
#include "datamanager/forms/ControlTable.h"
#include "derivations/cuttings/CuttingReplace.h"
#include "derivations/cuttings/CuttingRules.h"
#include "derivations/cuttings/CuttingRuns.h"
#include "platform/TableRewrite.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>

namespace {

using K = ControlKind;

// clang-format off
const ControlRow kRulesControls[] = {
    {K::Label,  "LabelSechTitle", "Промяна на видове сечи", "", 8, 8, 200, 18},
    {K::Button, "SpeedButton1", "?", "", 210, 4, 24, 24},
    {K::Button, "btnSechEmptyTable", "Изтрий списъка", "", 420, 4, 136, 26},
    {K::Grid,   "DBGridEhSech", "", "", 8, 34, 300, 290},
    {K::Group,  "PanelSechiText", "", "", 316, 34, 240, 90},
    {K::Label,  "LabelSech", "", "PanelSechiText", 6, 6, 228, 78},
    {K::Button, "btnOldSechCheck", "Проверка за стари кодове сечи", "", 316, 132, 240, 28},
    {K::Button, "btnOldSechAddRules", "Добави правила за стари сечи", "", 316, 164, 240, 28},
    {K::Button, "btnOldSechReplace", "Корекция стар код \"гола\" сеч", "", 316, 196, 240, 28},
    {K::Button, "btnSechDelete", "Изтрий всички сечи за маркираните подотдели", "", 8, 334, 360, 28},
    {K::Check,  "chbSechMarkedOnly", "Само за маркираните подотдели", "", 8, 370, 280, 20},
    {K::Check,  "chbSechPolzvCalc", "Преизчисляване на ползване", "", 8, 392, 280, 20},
    {K::Button, "btnSechReplace", "Промени", "", 440, 384, 116, 28},
};

const ControlRow kDirectionControls[] = {
    {K::Group,  "GroupBoxNasokaSech", " Определяне насока на сеч (стопанисване) ", "", 8, 6, 548, 420},
    {K::Memo,   "memoNasokaSech", "", "GroupBoxNasokaSech", 12, 22, 524, 320},
    {K::Check,  "chbNasokaSechOnlyWhenMissing", "Само за подотделите в коитo липсва", "GroupBoxNasokaSech", 12, 350, 320, 20},
    {K::Check,  "chbNasokaSechOnlyMarkedPodotd", "Само в маркираните подотдели", "GroupBoxNasokaSech", 12, 372, 320, 20},
    {K::Button, "btnNasokaSech", "Старт", "GroupBoxNasokaSech", 420, 380, 116, 28},
};
// clang-format on

const QString kCaption = QString::fromUtf8(kCuttingRulesCaption);

// A rule that deletes its cutting (new code 0) stands out in red with white text.
class RuleRowDelegate : public QStyledItemDelegate {
public:
    RuleRowDelegate(DbfGridModel *model, QObject *parent) : QStyledItemDelegate(parent), model_(model) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // model_->record maps the view row to a record number of the table.
        const int record = model_->record(index.row());
        const DbfRow row = model_->table().row(record);
        // Only a valid record whose NEW_VS1 reads 0 gets the red style; every other cell is drawn
        // by the base delegate unchanged.
        if (record >= 0 && row.isValid() && row.integer(u"NEW_VS1") == 0) {
            // initStyleOption fills the copy with the cell's text and data before its colours are
            // overridden, and the rect is filled red first so the background shows even where the
            // style draws none.
            QStyleOptionViewItem red = option;
            initStyleOption(&red, index);
            painter->fillRect(option.rect, Qt::red);
            red.palette.setColor(QPalette::Text, Qt::white);
            red.backgroundBrush = QBrush(Qt::red);
            QStyledItemDelegate::paint(painter, red, index);
            return;
        }
        QStyledItemDelegate::paint(painter, option, index);
    }

private:
    DbfGridModel *model_;
};

QString projectDir()
{
    return appState().ProjectDir;
}

} // namespace

CuttingRulesPage::CuttingRulesPage(TfrmDataManager *form, QWidget *sheet) : DataManagerPage(form, sheet)
{
    buildControls(sheet, kRulesControls);
    const auto find = [sheet]<class T>(T *&member, const char *name) { member = pageControl<T>(sheet, name); };
    find(DBGridEhSech, "DBGridEhSech");
    find(LabelSech, "LabelSech");
    find(SpeedButton1, "SpeedButton1");
    find(btnSechEmptyTable, "btnSechEmptyTable");
    find(btnOldSechCheck, "btnOldSechCheck");
    find(btnOldSechAddRules, "btnOldSechAddRules");
    find(btnOldSechReplace, "btnOldSechReplace");
    find(btnSechDelete, "btnSechDelete");
    find(btnSechReplace, "btnSechReplace");
    find(chbSechMarkedOnly, "chbSechMarkedOnly");
    find(chbSechPolzvCalc, "chbSechPolzvCalc");
    LabelSech->setWordWrap(true);
    LabelSech->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The old-code replace button stays hidden; the delete button starts disabled and is enabled
    // by checking the marked-only box.
    btnOldSechReplace->hide();
    btnSechDelete->setEnabled(false);

    // The grid shows three fields of TableSech, each with a two-line header; the model reads
    // TableSech, so reopening the table must be followed by a model reload.
    model = new DbfGridModel(TableSech,
                             {{QStringLiteral("OLD_VS1"), QStringLiteral("стар вид сеч\nкод 1")},
                              {QStringLiteral("OLD_VS2"), QStringLiteral("стар вид сеч\nкод 2")},
                              {QStringLiteral("NEW_VS1"), QStringLiteral("нов вид сеч\nкод")}},
                             this);
    DBGridEhSech->setModel(model);
    DBGridEhSech->setItemDelegate(new RuleRowDelegate(model, this));
    // Column widths are set again after every reload in openTable.
    for (int column = 0; column < 3; ++column)
        DBGridEhSech->setColumnWidth(column, 88);
    DBGridEhSech->setContextMenuPolicy(Qt::CustomContextMenu);
    // The page filters the grid's keys: Insert appends a rule, and navigation keys refresh the
    // info label.
    DBGridEhSech->installEventFilter(this);
    auto *menu = new QMenu(DBGridEhSech);
    menu->setObjectName(QStringLiteral("PopupMenuSech"));
    QAction *deleteRow = menu->addAction(QStringLiteral("Изтрий"));
    deleteRow->setObjectName(QStringLiteral("N_DeleteRec"));
    connect(deleteRow, &QAction::triggered, this, &CuttingRulesPage::N_DeleteRecClick);
    // customContextMenuRequested gives a point in viewport coordinates for a table view, so it is
    // mapped from the viewport to global coordinates before the menu pops up.
    connect(DBGridEhSech, &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint &at) { menu->popup(DBGridEhSech->viewport()->mapToGlobal(at)); });
    // A click or an edited row refreshes the explanation of the current rule.
    connect(DBGridEhSech, &QTableView::clicked, this, &CuttingRulesPage::SechReplaceInfo);
    connect(model, &DbfGridModel::rowEdited, this, &CuttingRulesPage::SechReplaceInfo);
    connect(model, &DbfGridModel::writeFailed, this, [](const QString &message) { showError(message, kCaption); });

    connect(SpeedButton1, &QPushButton::clicked, this, &CuttingRulesPage::SpeedButton1Click);
    connect(btnSechEmptyTable, &QPushButton::clicked, this, &CuttingRulesPage::btnSechEmptyTableClick);
    // The check for old codes runs on the project folder without any confirmation.
    connect(btnOldSechCheck, &QPushButton::clicked, this, [] { OldSechCheck(appState().ProjectDir); });
    connect(btnOldSechAddRules, &QPushButton::clicked, this, &CuttingRulesPage::btnOldSechAddRulesClick);
    connect(chbSechMarkedOnly, &QCheckBox::clicked, this, &CuttingRulesPage::chbSechMarkedOnlyClick);
    connect(btnSechDelete, &QPushButton::clicked, this, &CuttingRulesPage::btnSechDeleteClick);
    connect(btnSechReplace, &QPushButton::clicked, this, &CuttingRulesPage::btnSechReplaceClick);
}

CuttingRulesPage::~CuttingRulesPage() = default;

void CuttingRulesPage::openTable()
{
    QString error;
    // On failure the error is shown but the model is still reloaded, so the grid reflects whatever
    // state TableSech is left in.
    if (!OpenSechReplaceMapTable(TableSech, projectDir(), error))
        showError(error, kCaption);
    model->reload();
    for (int column = 0; column < 3; ++column)
        DBGridEhSech->setColumnWidth(column, 88);
}

void CuttingRulesPage::formShow()
{
    LabelSech->clear();
    // Closing first makes each showing reopen the file of the current project folder; without a
    // rules file the model is reloaded over the closed table, and ensureTable creates the file
    // later.
    TableSech.close();
    if (QFileInfo::exists(cuttingRulesPath(projectDir())))
        openTable();
    else
        model->reload();
}

// Opens the rules table, creating the file first when it is missing; answers whether the table
// ended up open, which callers check before writing rows.
bool CuttingRulesPage::ensureTable()
{
    if (TableSech.isOpen())
        return true;
    if (!QFileInfo::exists(cuttingRulesPath(projectDir()))) {
        QString error;
        if (!CreateSechReplaceMapTable(projectDir(), error)) {
            showError(error, kCaption);
            return false;
        }
    }
    openTable();
    return TableSech.isOpen();
}

bool CuttingRulesPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGridEhSech && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Insert is consumed here, so it appends a rule instead of reaching the view.
        if (key == Qt::Key_Insert) {
            appendRule();
            return true;
        }
        // The info label is refreshed through a queued call so it runs after the view has moved
        // the current index for this key; a direct call would describe the row being left.
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown)
            QMetaObject::invokeMethod(this, &CuttingRulesPage::SechReplaceInfo, Qt::QueuedConnection);
    }
    return DataManagerPage::eventFilter(watched, event);
}

void CuttingRulesPage::appendRule()
{
    if (!ensureTable())
        return;
    // The new row goes after the last one and becomes current, so editing starts in its first
    // column.
    const int row = model->rowCount();
    if (model->insertRows(row, 1))
        DBGridEhSech->setCurrentIndex(model->index(row, 0));
}

void CuttingRulesPage::SpeedButton1Click()
{
    LabelSech->clear();
    showInformation(QStringLiteral("Автоматична промяна на вид сеч от един вид в друг. В колона \"стар вид сеч\" \"код 1\" и \"код 2\" въведете\r\nедин или комбинация от два кода които искате да бъдат заменени с нов код.\r\n\r\nЗа изтриване на вид сеч въведете стойност 0 в колона нов код.\r\n\r\nЗабележка: Кодовете на видовете сечи може да видите от програмата за управление на номенклатурите."), kCaption);
}

void CuttingRulesPage::btnSechEmptyTableClick()
{
    if (!askYesNo(QStringLiteral("Сигурни ли сте, че желаете да изтриете всички въведени данни в списъка?"), kCaption,
                  UserMessages::Icon::Warning))
        return;
    // The table is closed and the model reloaded before the file is recreated, so the model is not
    // left reading a table whose file is being replaced.
    TableSech.close();
    model->reload();
    QString error;
    if (!CreateSechReplaceMapTable(projectDir(), error)) {
        showError(error, kCaption);
        return;
    }
    openTable();
}

void CuttingRulesPage::N_DeleteRecClick()
{
    const QModelIndex current = DBGridEhSech->currentIndex();
    // A row is removed only with an open table, at least one row and a current cell; the info
    // label is refreshed in every case.
    if (TableSech.isOpen() && model->rowCount() > 0 && current.isValid())
        model->removeRows(current.row(), 1);
    SechReplaceInfo();
}

void CuttingRulesPage::SechReplaceInfo()
{
    LabelSech->clear();
    const QModelIndex current = DBGridEhSech->currentIndex();
    if (!TableSech.isOpen() || !current.isValid())
        return;
    // The view row is mapped to its table record first, so the explanation is for the record the
    // grid shows.
    LabelSech->setText(::SechReplaceInfo(TableSech.row(model->record(current.row()))));
}

void CuttingRulesPage::btnSechReplaceClick()
{
    // An unopened or empty rules table leaves nothing to apply.
    if (!TableSech.isOpen() || TableSech.rowCount() == 0) {
        showWarning(QStringLiteral("Въведете данни (стар - нов код) по които да бъдат прекодирани сечите!"), kCaption);
        return;
    }
    LabelSech->clear();
    // Any finding is listed in the message log window and the run stops, so SechReplace only
    // receives a rule list without findings.
    const QStringList findings = CheckSechReplaceMapTable(TableSech);
    if (!findings.isEmpty()) {
        messageLog().clear();
        messageLog().setLines(findings);
        messageLog().showWindow();
        showWarning(QStringLiteral("Бяха открити грешки в зададения списък за прекодиране на сечи. Отстранете грешките и "
                                   "опитайте отново."),
                    kCaption);
        return;
    }
    if (!BatchRun::confirm(kCaption, QStringLiteral("ВНИМАНИЕ! Промяна на видове сечи ще препокрие съществуващите, "
                                                    "уверете се че сте направили архивно копие на проекта!\r\n\r\n"
                                                    "Сигурни ли сте, че желаете да продължите?")))
        return;
    // Both action buttons are disabled while SechReplace runs and enabled again once it returns.
    btnSechReplace->setEnabled(false);
    btnSechDelete->setEnabled(false);
    SechReplace(projectDir(), readCuttingRules(TableSech), chbSechMarkedOnly->isChecked(), chbSechPolzvCalc->isChecked());
    btnSechReplace->setEnabled(true);
    btnSechDelete->setEnabled(true);
}

void CuttingRulesPage::btnOldSechAddRulesClick()
{
    // A Yes deletes the rules the list holds when asked, and no rule written since.
    const QList<QByteArray> existing = TableSech.isOpen() ? liveRowBytes(TableSech) : QList<QByteArray>();
    // The question is asked only when rows exist; their bytes are taken before ensureTable, so
    // creating or reopening the table afterwards does not change which rules count as existing.
    const bool deleteExisting =
        !existing.isEmpty()
        && askYesNo(QStringLiteral("Желаете ли да изтриете съществуващите правила за промяна сечи?"),
                    QStringLiteral("Добави правила за стари сечи"));
    if (!ensureTable())
        return;
    QString error;
    // The captured rows are passed for deletion only after a Yes; a null pointer keeps every
    // existing rule.
    if (!appendOldCuttingRules(TableSech, deleteExisting ? &existing : nullptr, error))
        showError(error, kCaption);
    // The model is reloaded even after an error so the grid shows what was written, and the first
    // row becomes current so the info label has a rule to describe.
    model->reload();
    if (model->rowCount() > 0)
        DBGridEhSech->setCurrentIndex(model->index(0, 0));
    SechReplaceInfo();
}

void CuttingRulesPage::chbSechMarkedOnlyClick()
{
    // Deleting cuttings acts on marked subcompartments, so its button follows the marked-only box.
    btnSechDelete->setEnabled(chbSechMarkedOnly->isChecked());
}

void CuttingRulesPage::btnSechDeleteClick()
{
    if (!BatchRun::confirm(QStringLiteral("Изтриване на видове сечи"), QStringLiteral("ВНИМАНИЕ! За всички МАРКИРАНИ подотдели ще бъдат ИЗТРИТИ: \r\n\r\n   > видове сечи\r\n   > процент сечи \r\n   > насокa на сечта\r\n   > година на ползване\r\n   > ползване с/без клони\r\n\r\nУверете се че сте направили архивно копие на проекта!\r\n\r\nСигурни ли сте, че желаете да продължите?")))
        return;
    btnSechReplace->setEnabled(false);
    btnSechDelete->setEnabled(false);
    SechDelete(projectDir());
    btnSechReplace->setEnabled(true);
    btnSechDelete->setEnabled(true);
}

CuttingDirectionPage::CuttingDirectionPage(TfrmDataManager *form, QWidget *sheet) : DataManagerPage(form, sheet)
{
    buildControls(sheet, kDirectionControls);
    const auto find = [sheet]<class T>(T *&member, const char *name) { member = pageControl<T>(sheet, name); };
    find(memoNasokaSech, "memoNasokaSech");
    find(chbNasokaSechOnlyWhenMissing, "chbNasokaSechOnlyWhenMissing");
    find(chbNasokaSechOnlyMarkedPodotd, "chbNasokaSechOnlyMarkedPodotd");
    find(btnNasokaSech, "btnNasokaSech");
    memoNasokaSech->setReadOnly(true);
    // The grey background sets the memo apart as output only.
    memoNasokaSech->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #f0f0f0; }"));
    connect(btnNasokaSech, &QPushButton::clicked, this, &CuttingDirectionPage::btnNasokaSechClick);
}

void CuttingDirectionPage::btnNasokaSechClick()
{
    if (!BatchRun::confirm(QStringLiteral("Въвеждане насока на сеч"),
                           QStringLiteral("ВНИМАНИЕ! Определянето насока на сеч (стопанисване) ще препокрие "
                                          "съществуващите стойности, уверете се че сте направили архивно копие на "
                                          "проекта!\r\n\r\nСигурни ли сте, че желаете да продължите?")))
        return;
    // The memo is cleared before the run, then replaced by the report lines NasokaSechIn
    // collected.
    memoNasokaSech->clear();
    QStringList memo;
    NasokaSechIn(projectDir(), chbNasokaSechOnlyWhenMissing->isChecked(), chbNasokaSechOnlyMarkedPodotd->isChecked(),
                 memo);
    memoNasokaSech->setPlainText(memo.join(QLatin1Char('\n')));
}
