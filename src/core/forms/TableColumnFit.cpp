/*
 * Sizes table columns to fit their text. Each column takes the widest of its designed width, a
 * given probe text, its header's hint and the text of every cell as measured by
 * columnWidthForText, and the view's minimum width is raised to hold them all.
 */
#include "core/forms/TableColumnFit.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>

int columnWidthForText(const QTableView *view, const QString &text)
{
    // The item delegate keeps this margin on each side of a cell's text.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const int gridLine = view->showGrid() ? 1 : 0;
    // With a focus-frame margin of 2 and the grid shown, a 50-pixel text needs 50 + 2 × 3 + 1 =
    // 57.
    return view->fontMetrics().horizontalAdvance(text) + 2 * margin + gridLine;
}

void widenColumnsToTexts(QTableView *view, const QList<int> &designWidths, const QList<QString> &probes)
{
    const QAbstractItemModel *model = view->model();
    if (!model)
        return;
    int total = 0;
    for (int column = 0; column < model->columnCount(); ++column) {
        // A column beyond the end of designWidths starts from its current width.
        int width = designWidths.value(column, view->columnWidth(column));
        if (column < probes.size())
            width = qMax(width, columnWidthForText(view, probes[column]));
        if (!view->horizontalHeader()->isHidden())
            width = qMax(width, view->horizontalHeader()->sectionSizeHint(column));
        for (int row = 0; row < model->rowCount(); ++row)
            width = qMax(width, columnWidthForText(view, model->index(row, column).data().toString()));
        if (width != view->columnWidth(column))
            view->setColumnWidth(column, width);
        total += width;
    }
    const int frame = 2 * view->frameWidth();
    const int scrollBar = view->verticalScrollBar()->sizeHint().width();
    // The minimum only grows; a larger one set elsewhere is kept.
    view->setMinimumWidth(qMax(view->minimumWidth(), total + frame + scrollBar));
}
