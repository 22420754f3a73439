/*
 * Shows the project's compartment numbers as a read-only grid of single cells and, through the
 * description form's hooks, opens a double-clicked compartment there. Each show queues FillOtdeli,
 * which rebuilds the model from FillOtdeliGrid and pumps events now and then so the dialog stays
 * responsive. It then reports any compartments the fill passed back. A click stores its column in
 * column_, which the double-click handler reads together with the current row. The control tag set
 * from outside decides whether double clicks act; closing resets it to 0.
 */
#include "editor/forms/TfrmOtdeliMap.h"

#include "core/app/AppState.h"
#include "core/app/EventPacer.h"
#include "core/app/UserMessages.h"
#include "core/forms/ControlTag.h"
#include "core/forms/TableColumnFit.h"
#include "core/forms/TitleWidth.h"
#include "editor/forms/TfrmPodotdeliMap.h"
#include "editor/navigation/PodotdelLists.h"
#include "platform/GridExport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QMenu>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

// Set by the constructor; the destructor clears it only while it still points at that instance, so
// destroying an older dialog never unsets a newer one.
TfrmOtdeliMap *frmOtdeliMap = nullptr;

TfrmOtdeliMap::TfrmOtdeliMap(QWidget *parent) : QDialog(parent)
{
    frmOtdeliMap = this;
    setObjectName(QStringLiteral("frmOtdeliMap"));
    setWindowTitle(QStringLiteral("Отдели"));
    // Above the description form, which stays on top of the other windows.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);

    model_ = new QStandardItemModel(0, 4, this);
    model_->setHorizontalHeaderLabels({QStringLiteral("c1"), QStringLiteral("c2"), QStringLiteral("c3"), QStringLiteral("c4")});
    DBGridEh_Map = new QTableView(this);
    DBGridEh_Map->setObjectName(QStringLiteral("DBGridEh_Map"));
    DBGridEh_Map->setModel(model_);
    // Cells rather than rows are selected because each cell is its own compartment.
    DBGridEh_Map->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGridEh_Map->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh_Map->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh_Map->horizontalHeader()->hide();
    DBGridEh_Map->verticalHeader()->hide();
    DBGridEh_Map->verticalHeader()->setDefaultSectionSize(18);
    // Compartments run to 9999: every column holds four digits.
    const QString widest = QStringLiteral("9999");
    widenColumnsToTexts(DBGridEh_Map, {30, 30, 30, 30}, {widest, widest, widest, widest});
    DBGridEh_Map->setContextMenuPolicy(Qt::CustomContextMenu);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);

    auto *popup = new QMenu(this);
    QAction *N1 = popup->addAction(QStringLiteral("Запиши като..."));
    N1->setObjectName(QStringLiteral("N1"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 0);
    layout->addWidget(DBGridEh_Map, 1);
    layout->addWidget(StatusBar1);
    resize(150, 420);
    fitWidthToTitle(this);

    // The double-click lambda records the column too, before the handler runs, so the handler
    // never uses the column of an earlier click.
    connect(DBGridEh_Map, &QTableView::clicked, this, [this](const QModelIndex &index) { column_ = index.column(); });
    connect(DBGridEh_Map, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        column_ = index.column();
        DBGridEh_MapDblClick();
    });
    connect(N1, &QAction::triggered, this, &TfrmOtdeliMap::N1Click);
    connect(DBGridEh_Map, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint &at) { popup->popup(DBGridEh_Map->viewport()->mapToGlobal(at)); });
}

TfrmOtdeliMap::~TfrmOtdeliMap()
{
    if (frmOtdeliMap == this)
        frmOtdeliMap = nullptr;
}

void TfrmOtdeliMap::showEvent(QShowEvent *event)
{
    // The fill is posted with a zero timer, so this show finishes and the window paints before the
    // grid is rebuilt; every show refills it.
    QDialog::showEvent(event);
    // The window is on screen before it fills.
    QTimer::singleShot(0, this, &TfrmOtdeliMap::FillOtdeli);
}

void TfrmOtdeliMap::closeEvent(QCloseEvent *event)
{
    // With the tag at 0, DBGridEh_MapDblClick ignores double clicks until an opener sets tag 2
    // again.
    setControlTag(this, 0);
    QDialog::closeEvent(event);
}

void TfrmOtdeliMap::FillOtdeli()
{
    StatusBar1->showMessage(QStringLiteral("Моля, изчакайте..."));
    // The old rows go first, so a refill never appends to the previous grid.
    model_->removeRows(0, model_->rowCount());
    // The progress callback ignores its argument and calls processEvents only when the pacer is
    // due, not on every step.
    EventPacer pacer;
    pacer.restart();
    QStringList passed;
    // Without the currentOtdel hook, 0 is passed, the value the header gives for no open
    // compartment.
    const OtdeliGrid grid = FillOtdeliGrid(
        appState().ProjectDir, currentOtdel ? currentOtdel() : 0,
        [&](int) {
            if (pacer.due())
                QCoreApplication::processEvents();
        },
        &passed);
    const QColor blockGrey(229, 229, 229);
    for (const auto &cells : grid.rows) {
        QList<QStandardItem *> items;
        for (const QString &text : cells) {
            auto *item = new QStandardItem(text);
            // A cell holds a compartment number the grid was filled with, "-" or nothing.
            bool number = false;
            // Only numeric cells also carry their number under GridNumberRole: "125" stores 125,
            // while "-" and "" store nothing.
            const int otdel = text.toInt(&number);
            if (number)
                item->setData(otdel, GridNumberRole);
            // The first cell decides a row's shading: when it has text, every item of that row is
            // black on grey.
            if (!cells[0].isEmpty()) {
                item->setBackground(blockGrey);
                item->setForeground(Qt::black);
            }
            items += item;
        }
        model_->appendRow(items);
    }
    if (model_->rowCount() > 0)
        DBGridEh_Map->setCurrentIndex(model_->index(0, 0));
    StatusBar1->showMessage(QStringLiteral("отдели: %1").arg(grid.count));
    // A compartment that shows "-" as its file cannot be read is named, once a filling.
    if (!passed.isEmpty())
        showWarning(passed.join(QLatin1Char('\n')), windowTitle());
}

void TfrmOtdeliMap::DBGridEh_MapDblClick()
{
    // Double clicks act only under tag 2 and with a current cell.
    if (controlTag(this) != 2 || !DBGridEh_Map->currentIndex().isValid())
        return;
    // The row comes from the current index, the column from column_.
    const QString text = model_->index(DBGridEh_Map->currentIndex().row(), column_).data().toString();
    if (text.isEmpty() || text == QLatin1String("-"))
        return;
    if (showOtdelFromMap)
        showOtdelFromMap(text.toInt());
}

void TfrmOtdeliMap::N1Click()
{
    SaveListGridAs(this, *DBGridEh_Map, QStringLiteral("otdeli"));
}
