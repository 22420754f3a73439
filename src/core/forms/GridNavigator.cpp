/*
 * Builds a grid's navigator tool buttons and carries out their actions on the grid's model and
 * current index. Each button's click is a lambda that captures the grid. Moves go through moveTo,
 * which clamps the target to the model's rows. New and delete go through insertGridRow and
 * deleteCurrentGridRow, and the model may refuse either. Post and cancel reach an open cell editor
 * only by moving focus or sending it an Escape key.
 */
#include "core/forms/GridNavigator.h"

#include "core/app/UserMessages.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QKeyEvent>
#include <QTableView>
#include <QToolButton>

namespace {

// The target maps the current row and the row count to a wanted row, which is clamped to
// 0..count-1. With 5 rows and no current index (row -1), Prior asks for -2 and lands on row 0. The
// current column is kept, or column 0 when there is none. An empty or missing model moves nothing.
void moveTo(QTableView *grid, const std::function<int(int row, int count)> &target)
{
    QAbstractItemModel *model = grid->model();
    const int count = model ? model->rowCount() : 0;
    if (count == 0)
        return;
    const int row = qBound(0, target(grid->currentIndex().row(), count), count - 1);
    grid->setCurrentIndex(model->index(row, qMax(0, grid->currentIndex().column())));
}

// The open cell editor, where the grid has one.
QWidget *openEditor(QTableView *grid)
{
    QWidget *focus = QApplication::focusWidget();
    // Only a focused widget inside the grid, other than the grid itself, counts as its editor;
    // otherwise the answer is null.
    return focus && focus != grid && grid->isAncestorOf(focus) ? focus : nullptr;
}

} // namespace

void insertGridRow(QTableView *grid, int row)
{
    QAbstractItemModel *model = grid->model();
    // Nothing happens when the grid has no model or the model refuses the row; otherwise column 0
    // of the new row becomes current and is opened for editing.
    if (!model || !model->insertRows(row, 1))
        return;
    const QModelIndex cell = model->index(row, 0);
    grid->setCurrentIndex(cell);
    grid->setFocus();
    grid->edit(cell);
}

void deleteCurrentGridRow(QTableView *grid)
{
    const QModelIndex cell = grid->currentIndex();
    // Without a current cell no question is asked; the row goes only on a yes answer, and the
    // model may still refuse removeRows.
    if (cell.isValid()
        && askYesNo(QStringLiteral("Изтриване на записа?"), grid->window()->windowTitle(), UserMessages::Icon::Question))
        grid->model()->removeRows(cell.row(), 1);
}

QList<QToolButton *> makeGridNavigator(QWidget *parent, QTableView *grid, const QList<NavigatorButton> &buttons,
                                       const std::function<void()> &refresh)
{
    struct Button {
        NavigatorButton kind;
        const char *name;
        const char *text;
        const char *hint;
        std::function<void()> click;
    };
    // The buttons in the order they are made; the new-row entry appends after the last row, or at
    // row 0 with no model.
    const Button all[] = {
        {NavigatorButton::First, "nbFirst", "|<", "Начало", [grid] { moveTo(grid, [](int, int) { return 0; }); }},
        {NavigatorButton::Prior, "nbPrior", "<", "Предишен", [grid] { moveTo(grid, [](int row, int) { return row - 1; }); }},
        {NavigatorButton::Next, "nbNext", ">", "Следващ", [grid] { moveTo(grid, [](int row, int) { return row + 1; }); }},
        {NavigatorButton::Last, "nbLast", ">|", "Последен",
         [grid] { moveTo(grid, [](int, int count) { return count - 1; }); }},
        {NavigatorButton::Insert, "nbInsert", "+", "Нов",
         [grid] { insertGridRow(grid, grid->model() ? grid->model()->rowCount() : 0); }},
        {NavigatorButton::Delete, "nbDelete", "-", "Изтрии", [grid] { deleteCurrentGridRow(grid); }},
        {NavigatorButton::Edit, "nbEdit", "▲", "Редакция",
         [grid] {
             grid->setFocus();
             grid->edit(grid->currentIndex());
         }},
        // Leaving the editor posts it; Escape in it cancels.
        {NavigatorButton::Post, "nbPost", "✓", "Запис", [grid] { grid->setFocus(); }},
        {NavigatorButton::Cancel, "nbCancel", "✗", "Отказ",
         [grid] {
             // Cancel sends an Escape key press straight to the open editor; with no editor open
             // it does nothing.
             if (QWidget *editor = openEditor(grid)) {
                 QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                 QApplication::sendEvent(editor, &escape);
             }
         }},
        {NavigatorButton::Refresh, "nbRefresh", "↻", "Обнови", refresh},
    };
    QList<QToolButton *> made;
    for (const Button &b : all) {
        // Buttons follow this table's order, not the order of the requested list, and a kind
        // listed twice still makes one button.
        if (!buttons.contains(b.kind))
            continue;
        auto *button = new QToolButton(parent);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setText(QString::fromUtf8(b.text));
        button->setToolTip(QString::fromUtf8(b.hint));
        // The parent is the connection's context, so the click handler is dropped when the parent
        // is destroyed.
        QObject::connect(button, &QToolButton::clicked, parent, b.click);
        made.append(button);
    }
    return made;
}
