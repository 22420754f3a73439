/*
 * Lists subcompartments (compartment, subcompartment name, area) for the description form and
 * steps through them with a click, the arrow buttons or F6/F7. setList loads a PodotdelList into
 * PodotdelListModel, selects the first row and sets the caption and status label. showRow is the
 * one path that moves the selection and calls showPodotdelFromMap. LocatePodotdel moves only the
 * selection. SaveListGridAs and ListExportFileName serve both list windows: they write any grid as
 * .xls or as .doc (RTF) under the extension of the chosen filter.
 */
#include "editor/forms/TfrmPodotdeliMap.h"

#include "core/app/UserMessages.h"
#include "core/forms/ControlTag.h"
#include "core/forms/SaveAsDialog.h"
#include "core/forms/TableColumnFit.h"
#include "core/forms/TitleWidth.h"
#include "core/util/CsvText.h"
#include "platform/GridExport.h"

#include <QAbstractTableModel>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

TfrmPodotdeliMap *frmPodotdeliMap = nullptr;

namespace {

// Index 0 is the Excel extension and index 1 the Word one; ListExportFileName and the filter order
// of SaveListGridAs both rely on this order.
const QStringList kListExtensions{QStringLiteral("xls"), QStringLiteral("doc")};

} // namespace

// A read-only flat table over a copy of the rows, in three columns: compartment, subcompartment,
// area.
class PodotdelListModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // A full reset, so the view drops its selection and current index, which setList sets again.
    void setRows(const QList<PodotdelListRow> &rows)
    {
        beginResetModel();
        rows_ = rows;
        endResetModel();
    }
    const QList<PodotdelListRow> &rows() const { return rows_; }

    // A valid parent means a child index; this table has none, so it reports 0 rows and columns
    // there.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 3; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        // The area is held as an integer in tenths.
        const PodotdelListRow &row = rows_.at(index.row());
        // The area is a number to a spreadsheet; the subcompartment name stays a text.
        if (index.column() == 2 && role == GridNumberRole)
            return double(row.area) / 10;
        // The format string gives the export one decimal place.
        if (index.column() == 2 && role == GridNumberFormatRole)
            return QStringLiteral("0.0");
        // Roles other than display, and the two number roles, give no data for any column.
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case 0: return row.otdel;
        case 1: return row.podotdel;
        default: {
            // The sign and magnitude are formatted apart, so negative tenths still split
            // correctly: area -37 gives a = 37, then "-", 3, the system decimal separator and 7,
            // shown as "-3.7" with a point separator.
            const qint64 a = qAbs(row.area);
            return QStringLiteral("%1%2%3%4")
                .arg(row.area < 0 ? QStringLiteral("-") : QString())
                .arg(a / 10)
                .arg(systemDecimalSeparator())
                .arg(a % 10);
        }
        }
    }

    // Only horizontal display titles are supplied.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        // Short titles: the columns keep their narrow widths.
        static const char *titles[] = {"отд", "под", "площ"};
        return QString::fromUtf8(titles[section]);
    }

private:
    QList<PodotdelListRow> rows_;
};

TfrmPodotdeliMap::TfrmPodotdeliMap(QWidget *parent) : QDialog(parent)
{
    frmPodotdeliMap = this;
    setObjectName(QStringLiteral("frmPodotdeliMap"));
    setWindowTitle(QStringLiteral("Подотдели"));
    // Above the description form, which stays on top of the other windows.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);

    // Placeholder caption; setList replaces it with the caller's text.
    PanelOtdel = new QLabel(QStringLiteral("отдел: 1"), this);
    PanelOtdel->setObjectName(QStringLiteral("PanelOtdel"));
    QFont bold = PanelOtdel->font();
    bold.setBold(true);
    PanelOtdel->setFont(bold);
    PanelOtdel->setAlignment(Qt::AlignCenter);
    PanelOtdel->setFrameShape(QFrame::Panel);
    PanelOtdel->setFrameShadow(QFrame::Raised);

    model_ = new PodotdelListModel(this);
    DBGridEh_Map = new QTableView(this);
    DBGridEh_Map->setObjectName(QStringLiteral("DBGridEh_Map"));
    DBGridEh_Map->setModel(model_);
    // Whole rows are selected because a row is one subcompartment.
    DBGridEh_Map->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh_Map->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh_Map->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh_Map->verticalHeader()->hide();
    DBGridEh_Map->verticalHeader()->setDefaultSectionSize(18);
    // Called once here on the empty model and again after each setList, so the columns can widen
    // to the new contents.
    widenColumns();
    // The area column takes whatever width is left.
    DBGridEh_Map->horizontalHeader()->setStretchLastSection(true);
    DBGridEh_Map->setContextMenuPolicy(Qt::CustomContextMenu);

    btnPrev = new QToolButton(this);
    btnPrev->setObjectName(QStringLiteral("btnPrev"));
    btnPrev->setArrowType(Qt::UpArrow);
    btnPrev->setAutoRaise(true);
    btnPrev->setToolTip(QStringLiteral("Предишен   F6"));
    btnNext = new QToolButton(this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnNext->setArrowType(Qt::DownArrow);
    btnNext->setAutoRaise(true);
    btnNext->setToolTip(QStringLiteral("Следващ   F7"));

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // A label rather than a passing message: the window widens to its text, so a count
    // and an area are never cut.
    StatusText = new QLabel(StatusBar1);
    StatusText->setObjectName(QStringLiteral("StatusText"));
    StatusBar1->addWidget(StatusText, 1);

    popup_ = new QMenu(this);
    QAction *N1 = popup_->addAction(QStringLiteral("Запиши като..."));
    N1->setObjectName(QStringLiteral("N1"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnPrev, 1);
    buttons->addWidget(btnNext, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 0);
    layout->setSpacing(2);
    layout->addWidget(PanelOtdel);
    layout->addWidget(DBGridEh_Map, 1);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar1);
    resize(160, 420);
    fitWidthToTitle(this);

    // A click goes through showRow, so it also shows the subcompartment in the description form.
    connect(DBGridEh_Map, &QTableView::clicked, this, [this](const QModelIndex &index) { showRow(index.row()); });
    connect(btnPrev, &QToolButton::clicked, this, &TfrmPodotdeliMap::GoPrev);
    connect(btnNext, &QToolButton::clicked, this, &TfrmPodotdeliMap::GoNext);
    connect(N1, &QAction::triggered, this, &TfrmPodotdeliMap::N1Click);
    connect(DBGridEh_Map, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { popup_->popup(DBGridEh_Map->viewport()->mapToGlobal(at)); });
}

TfrmPodotdeliMap::~TfrmPodotdeliMap()
{
    if (frmPodotdeliMap == this)
        frmPodotdeliMap = nullptr;
}

// The rows are loaded before the columns are widened, so widenColumns sees the new texts.
void TfrmPodotdeliMap::setList(const PodotdelList &list, const QString &panelCaption)
{
    model_->setRows(list.rows);
    widenColumns();
    PanelOtdel->setText(panelCaption);
    StatusText->setText(PodotdelListStatus(list));
    // Row 0 is only selected, not shown: showPodotdelFromMap is not called here.
    if (!list.rows.isEmpty())
        DBGridEh_Map->selectRow(0);
}

void TfrmPodotdeliMap::widenColumns()
{
    // Compartments run to 9999: the number column holds four digits from the start, the
    // others widen to the names and areas of the list.
    widenColumnsToTexts(DBGridEh_Map, {35, 35, 45}, {QStringLiteral("9999")});
}

int TfrmPodotdeliMap::rowCount() const
{
    return model_->rowCount();
}

int TfrmPodotdeliMap::currentRow() const
{
    // -1 stands for no current row, e.g. right after an empty list is set.
    return DBGridEh_Map->currentIndex().isValid() ? DBGridEh_Map->currentIndex().row() : -1;
}

// The only place that calls showPodotdelFromMap; out-of-range rows, including -1 from an empty
// list, do nothing.
void TfrmPodotdeliMap::showRow(int row)
{
    if (row < 0 || row >= model_->rowCount())
        return;
    DBGridEh_Map->selectRow(row);
    const PodotdelListRow &r = model_->rows().at(row);
    if (showPodotdelFromMap)
        showPodotdelFromMap(r.otdel, r.podotdel);
}

void TfrmPodotdeliMap::GoFirst()
{
    showRow(0);
}

void TfrmPodotdeliMap::GoPrev()
{
    // With no current row, currentRow gives -1, -2 is clamped to 0 and the first row is shown; on
    // row 0 it shows row 0 again.
    showRow(std::max(currentRow() - 1, 0));
}

void TfrmPodotdeliMap::GoNext()
{
    // On the last row it shows that row again; with no current row it shows row 0; with an empty
    // list the target is -1 and showRow ignores it.
    showRow(std::min(currentRow() + 1, rowCount() - 1));
}

// Syncs the selection to a subcompartment without calling back into the description form.
void TfrmPodotdeliMap::LocatePodotdel(int otdel, const QString &podotdel)
{
    const int current = currentRow();
    const QList<PodotdelListRow> &rows = model_->rows();
    // An already current match returns early. Otherwise the first match is selected, and with no
    // match the selection stays as it was.
    if (current >= 0 && rows.at(current).otdel == otdel && rows.at(current).podotdel == podotdel)
        return;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).otdel == otdel && rows.at(i).podotdel == podotdel) {
            DBGridEh_Map->selectRow(i);
            return;
        }
    }
}

void TfrmPodotdeliMap::keyPressEvent(QKeyEvent *event)
{
    // F6/F7 are handled only when rows exist; other keys, and these keys on an empty list, go to
    // QDialog, so Escape and the like still work.
    if (rowCount() > 0 && event->key() == Qt::Key_F6) {
        GoPrev();
        return;
    }
    if (rowCount() > 0 && event->key() == Qt::Key_F7) {
        GoNext();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmPodotdeliMap::closeEvent(QCloseEvent *event)
{
    // Clears the control tag, the same as the compartment window does.
    setControlTag(this, 0);
    QDialog::closeEvent(event);
}

void TfrmPodotdeliMap::N1Click()
{
    SaveListGridAs(this, *DBGridEh_Map, QStringLiteral("podotdeli"));
}

// For example, with excel true "list" becomes "list.xls", and per the header rule "list.doc"
// becomes "list.doc.xls".
QString ListExportFileName(const QString &chosen, bool excel)
{
    return completedSaveName(chosen, kListExtensions, excel ? 0 : 1, SaveExtension::AppendUnlessExact).path;
}

// The grid's model is written as it is, through its number roles as well as its display text. An
// empty path from the dialog means cancel, and nothing is written.
void SaveListGridAs(QWidget *parent, const QTableView &grid, const QString &fileName)
{
    // Only the exact lower-case extension counts, so "LIST.XLS" becomes "LIST.XLS.xls".
    SaveAsDialog dialog(parent, QStringLiteral("Запиши като..."),
                        {{QStringLiteral("Microsoft Excel (*.xls)"), kListExtensions[0]},
                         {QStringLiteral("Microsoft Word (*.doc)"), kListExtensions[1]}});
    dialog.dialog()->setObjectName(QStringLiteral("SaveDialog1"));
    const SaveFileTarget target = dialog.exec(fileName);
    if (target.path.isEmpty())
        return;
    // Filter 0 is Excel; any other filter writes RTF to the .doc name.
    const bool excel = target.filter == 0;
    const QString &path = target.path;
    QString error;
    const bool saved = excel ? exportModelAsXls(*grid.model(), path, &error) : exportModelAsRtf(*grid.model(), path, &error);
    // Only a failure is reported, in a message box titled with the parent's title.
    if (!saved)
        showError(error, parent->windowTitle());
}
