#include "core/forms/GridEditActions.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>
#include <map>

namespace {

// The selected cells, or the current one when nothing is selected, in row order.
QModelIndexList selectedCells(const QTableView &grid)
{
    QModelIndexList cells = grid.selectionModel() ? grid.selectionModel()->selectedIndexes() : QModelIndexList{};
    if (cells.isEmpty() && grid.currentIndex().isValid())
        cells.append(grid.currentIndex());
    std::sort(cells.begin(), cells.end(), [](const QModelIndex &a, const QModelIndex &b) {
        return a.row() != b.row() ? a.row() < b.row() : a.column() < b.column();
    });
    return cells;
}

} // namespace

GridEditActions::GridEditActions(QTableView *grid) : QObject(grid), grid_(grid)
{
    cutAction = addAction("gridCut", QStringLiteral("Изрежи"), QKeySequence::keyBindings(QKeySequence::Cut));
    copyAction = addAction("gridCopy", QStringLiteral("Копирай"), QKeySequence::keyBindings(QKeySequence::Copy));
    pasteAction = addAction("gridPaste", QStringLiteral("Постави"), QKeySequence::keyBindings(QKeySequence::Paste));
    deleteAction = addAction("gridDelete", QStringLiteral("Изтрий"), {QKeySequence(Qt::CTRL | Qt::Key_Delete)});
    selectAllAction = addAction("gridSelectAll", QStringLiteral("Избери всичко"), {QKeySequence::SelectAll});
    grid_->setContextMenuPolicy(Qt::ActionsContextMenu);

    connect(copyAction, &QAction::triggered, this, [this] { QGuiApplication::clipboard()->setText(selectedText()); });
    connect(cutAction, &QAction::triggered, this, [this] {
        QGuiApplication::clipboard()->setText(selectedText());
        clearSelectedCells();
    });
    connect(pasteAction, &QAction::triggered, this, [this] { pasteText(QGuiApplication::clipboard()->text()); });
    connect(deleteAction, &QAction::triggered, this, &GridEditActions::clearSelectedCells);
    connect(selectAllAction, &QAction::triggered, grid_, &QTableView::selectAll);
}

QAction *GridEditActions::addAction(const char *name, const QString &text, const QList<QKeySequence> &keys)
{
    auto *action = new QAction(text, grid_);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcuts(keys);
    // Inside an open cell editor the keys belong to the editor's own text.
    action->setShortcutContext(Qt::WidgetShortcut);
    grid_->addAction(action);
    return action;
}

void GridEditActions::setEditable(bool editable)
{
    for (QAction *action : {cutAction, pasteAction, deleteAction})
        action->setEnabled(editable);
}

QString GridEditActions::selectedText() const
{
    const QModelIndexList cells = selectedCells(*grid_);
    if (cells.isEmpty())
        return {};
    int first = cells.first().column(), last = first;
    for (const QModelIndex &cell : cells) {
        first = std::min(first, cell.column());
        last = std::max(last, cell.column());
    }
    std::map<int, QStringList> rows;
    for (const QModelIndex &cell : cells) {
        QStringList &row = rows[cell.row()];
        if (row.isEmpty())
            row = QStringList(last - first + 1);
        row[cell.column() - first] = cell.data(Qt::DisplayRole).toString();
    }
    QStringList lines;
    for (const auto &[row, texts] : rows)
        lines.append(texts.join(QLatin1Char('\t')));
    return lines.join(QStringLiteral("\r\n"));
}

void GridEditActions::pasteText(const QString &text)
{
    const QModelIndexList cells = selectedCells(*grid_);
    QAbstractItemModel *model = grid_->model();
    if (cells.isEmpty() || !model || text.isEmpty())
        return;
    int top = cells.first().row(), left = cells.first().column();
    for (const QModelIndex &cell : cells)
        left = std::min(left, cell.column());
    QStringList lines = QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    for (int r = 0; r < lines.size() && top + r < model->rowCount(); ++r) {
        const QStringList values = lines.at(r).split(QLatin1Char('\t'));
        for (int c = 0; c < values.size() && left + c < model->columnCount(); ++c) {
            const QModelIndex cell = model->index(top + r, left + c);
            if (model->flags(cell) & Qt::ItemIsEditable)
                model->setData(cell, values.at(c));
        }
    }
}

void GridEditActions::clearSelectedCells()
{
    QAbstractItemModel *model = grid_->model();
    if (!model)
        return;
    for (const QModelIndex &cell : selectedCells(*grid_)) {
        if (model->flags(cell) & Qt::ItemIsEditable)
            model->setData(cell, QString());
    }
}
