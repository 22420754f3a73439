/*
 * Builds the two grids over property rows and old-subcompartment rows. Each grid uses a
 * SubcompartmentRowsModel over a SubcompartmentRows held here, with a caption and a delete button
 * at fixed places on the panel. Both models stamp posted rows through one callback that reads the
 * form's compartment and subcompartment fields. Posting is driven from here: leaving a row or
 * leaving a grid posts its pending row, and any refusal goes out as postFailed. Opening, closing
 * and filtering change the rows first, then have the model take them again.
 */
#include "editor/forms/PropertyGrids.h"

#include "editor/SubcompartmentRowsModel.h"

#include "core/forms/CutCellTips.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>
#include <QToolButton>

namespace {

// Applied as each grid's default row-header section size.
constexpr int kRowHeight = 18;

// A grid that tells whether a cell of it is open in an editor.
class RowsGrid : public QTableView {
public:
    using QTableView::QTableView;
    // EditingState is protected in QTableView; this exposes it so refilter can avoid replacing
    // texts under an open editor.
    bool editing() const { return state() == EditingState; }
};

QToolButton *deleteButton(QWidget *panel, QAction *action, const QRect &place)
{
    auto *button = new QToolButton(panel);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(place);
    return button;
}

} // namespace

PropertyGrids::PropertyGrids(QWidget *panel, std::function<QString()> stampOtd, std::function<QString()> stampName,
                             QObject *parent)
    : QObject(parent)
{
    // The stamp is called at post time, so it reads the two fields as they stand when the row is
    // posted.
    const auto stamp = [stampOtd, stampName] { return std::make_pair(stampOtd(), stampName()); };
    imotiModel_ = new SubcompartmentRowsModel(imoti_, {QStringLiteral("IMOT_ID")}, stamp, this);
    podotdModel_ = new SubcompartmentRowsModel(
        podotd_, {QStringLiteral("OTD_OLD"), QStringLiteral("POD_OLD"), QStringLiteral("ZABELEJKA")}, stamp, this);

    // Shows the caption for zero rows until a table is opened and filtered.
    LabelImoti = new QLabel(SubcompartmentRows::imotiCaption(0), panel);
    LabelImoti->setObjectName(QStringLiteral("LabelImoti"));
    LabelImoti->setGeometry(4, 2, 110, 13);
    Label108 = new QLabel(QStringLiteral("отдел    подотд  забележка"), panel);
    Label108->setObjectName(QStringLiteral("Label108"));
    Label108->setGeometry(140, 2, 180, 13);

    ImotiGrid = newGrid(panel, "ImotiGrid", imotiModel_, QRect(4, 16, 112, 108), {91});
    PodotdGrid = newGrid(panel, "PodotdGrid", podotdModel_, QRect(140, 16, 164, 108), {40, 40, 56});

    Imoti_DeleteRecord = new QAction(QStringLiteral("x"), this);
    Imoti_DeleteRecord->setObjectName(QStringLiteral("Imoti_DeleteRecord"));
    Imoti_DeleteRecord->setToolTip(QStringLiteral("Изтриване на имот"));
    Podotd_DeleteRecord = new QAction(QStringLiteral("x"), this);
    Podotd_DeleteRecord->setObjectName(QStringLiteral("Podotd_DeleteRecord"));
    Podotd_DeleteRecord->setToolTip(QStringLiteral("Изтриване на стар подотдел"));
    deleteButton(panel, Imoti_DeleteRecord, QRect(117, 16, 18, 18));
    deleteButton(panel, Podotd_DeleteRecord, QRect(305, 16, 18, 18));
    connect(Imoti_DeleteRecord, &QAction::triggered, this, &PropertyGrids::Imoti_DeleteRecordExecute);
    connect(Podotd_DeleteRecord, &QAction::triggered, this, &PropertyGrids::Podotd_DeleteRecordExecute);

    // Only the property caption carries a count, so only that model's changes refresh it.
    connect(imotiModel_, &SubcompartmentRowsModel::rowsChanged, this, &PropertyGrids::refreshImotiCaption);

    // A row is posted when the user leaves it or the grid.
    for (const auto &pair : {std::pair{ImotiGrid, imotiModel_}, std::pair{PodotdGrid, podotdModel_}}) {
        // Plain variables, not structured bindings: clang 14 cannot capture those.
        QTableView *grid = pair.first;
        SubcompartmentRowsModel *model = pair.second;
        connect(model, &SubcompartmentRowsModel::editRefused, this, &PropertyGrids::postFailed);
        connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this, model](const QModelIndex &current, const QModelIndex &previous) {
                    // previous must be valid, so the first current row after a reset posts
                    // nothing. A column change within the same row keeps the edit pending.
                    if (previous.isValid() && current.row() != previous.row() && !model->post())
                        Q_EMIT postFailed(model->lastError());
                });
        // focusChanged is application-wide. Focus moving into the grid or its cell editor, a
        // descendant of the grid, does not post. A null now, meaning focus left the application,
        // does post.
        connect(qApp, &QApplication::focusChanged, this, [this, grid, model](QWidget *, QWidget *now) {
            if (model->hasPendingRow() && !(now && (now == grid || grid->isAncestorOf(now))) && !model->post())
                Q_EMIT postFailed(model->lastError());
        });
    }
}

QTableView *PropertyGrids::newGrid(QWidget *panel, const char *name, SubcompartmentRowsModel *model,
                                   const QRect &place, const QList<int> &widths)
{
    auto *grid = new RowsGrid(panel);
    grid->setObjectName(QString::fromUtf8(name));
    grid->setModel(model);
    grid->setGeometry(place);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setFrameShape(QFrame::NoFrame);
    grid->setFocusPolicy(Qt::ClickFocus);
    grid->setTabKeyNavigation(true);
    // In the editable configuration any trigger opens a cell editor; setReadOnly turns this off.
    grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // Columns keep their proportions and fill the grid's width.
    int total = 0;
    for (int width : widths)
        total += width;
    for (int column = 0; column < widths.size(); ++column) {
        grid->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Interactive);
        // Integer shares of the width less two. For example, {40, 40, 56} in 164 gives a total of
        // 136 and columns of 47, 47 and 66, and the stretched last section takes any remainder.
        grid->setColumnWidth(column, widths[column] * (place.width() - 2) / total);
    }
    grid->horizontalHeader()->setStretchLastSection(true);
    // A property number, an old name or a remark at its full field width is cut.
    showCutCellsInTooltips(grid);
    return grid;
}

bool PropertyGrids::openImoti(const QString &path)
{
    // The model reloads even when the open fails, so it does not keep showing the previous table;
    // the result is only passed back.
    const bool opened = imoti_.open(path);
    imotiModel_->reload();
    return opened;
}

bool PropertyGrids::openPodotd(const QString &path)
{
    const bool opened = podotd_.open(path);
    podotdModel_->reload();
    return opened;
}

void PropertyGrids::close()
{
    // Both tables close before either model reloads, so neither grid is left reading a closed
    // table.
    imoti_.close();
    podotd_.close();
    imotiModel_->reload();
    podotdModel_->reload();
    refreshImotiCaption();
}

void PropertyGrids::filter(quint16 otd, const QString &name)
{
    refilter(ImotiGrid, imotiModel_, imoti_, otd, name);
    refreshImotiCaption();
    refilter(PodotdGrid, podotdModel_, podotd_, otd, name);
}

void PropertyGrids::refilter(QTableView *grid, SubcompartmentRowsModel *model, SubcompartmentRows &rows, quint16 otd,
                             const QString &name)
{
    // Taken before filtering, because cellsReplaced compares the grid's old row count with the new
    // one.
    const int shown = model->rowCount();
    rows.filter(otd, name);
    // A grid left as many rows, with no cell open in an editor, keeps its layout and
    // repaints its cells once; it loses its current cell and selection as a reset does.
    if (!static_cast<RowsGrid *>(grid)->editing() && model->cellsReplaced(shown)) {
        // Only the selection is cleared; without a model reset the view keeps its row layout.
        grid->selectionModel()->reset();
    } else {
        model->reload();
        // Laid out now, the row header first: left to their timers, a grid that lost rows
        // was painted with the record and then once more.
        grid->verticalHeader()->doItemsLayout();
        grid->doItemsLayout();
    }
}

void PropertyGrids::setEnabled(bool enabled)
{
    ImotiGrid->setEnabled(enabled);
    PodotdGrid->setEnabled(enabled);
}

void PropertyGrids::setReadOnly(bool readOnly)
{
    for (auto [grid, model] : {std::pair{ImotiGrid, imotiModel_}, std::pair{PodotdGrid, podotdModel_}}) {
        // The model's own read-only state and the grid's edit triggers are set together.
        model->setReadOnly(readOnly);
        grid->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
    }
}

bool PropertyGrids::post()
{
    bool posted = true;
    // Both models are posted even after the first fails, so each refusal is reported.
    for (SubcompartmentRowsModel *model : {imotiModel_, podotdModel_}) {
        if (!model->post()) {
            Q_EMIT postFailed(model->lastError());
            posted = false;
        }
    }
    return posted;
}

void PropertyGrids::Imoti_DeleteRecordExecute()
{
    // With no rows, the delete does nothing and shows no message.
    if (imoti_.count() < 1)
        return;
    // With no current index, row() is -1, so the delete acts on the first shown row. A refusal,
    // such as the new line, comes back as false.
    const int row = qMax(0, ImotiGrid->currentIndex().row());
    if (!imotiModel_->removeShownRow(row))
        Q_EMIT postFailed(imotiModel_->lastError());
    refreshImotiCaption();
}

void PropertyGrids::Podotd_DeleteRecordExecute()
{
    if (podotd_.count() < 1)
        return;
    if (!podotdModel_->removeShownRow(qMax(0, PodotdGrid->currentIndex().row())))
        Q_EMIT postFailed(podotdModel_->lastError());
}

void PropertyGrids::refreshImotiCaption()
{
    // Recomputed from the count of imoti_ after opening, closing, filtering, deletion and the
    // model's row changes.
    LabelImoti->setText(SubcompartmentRows::imotiCaption(imoti_.count()));
}
