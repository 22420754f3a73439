/*
 * Collects the grid's visible columns in their on-screen header order and hands them to the
 * model-based CopyGridToClipboard.
 */
#include "core/forms/GridViewClipboard.h"

#include "core/util/GridClipboard.h"

#include <QHeaderView>
#include <QTableView>

void CopyGridToClipboard(const QTableView &grid, bool withTitles, const QString &firstLine,
                         const QAbstractItemModel *rows)
{
    const QAbstractItemModel *model = rows ? rows : grid.model();
    if (!model)
        return;
    const QHeaderView *header = grid.horizontalHeader();
    QList<int> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!grid.isColumnHidden(logical))
            columns.append(logical);
    }
    // With no model or no visible column, nothing is copied.
    if (columns.isEmpty())
        return;
    CopyGridToClipboard(*model, withTitles, firstLine, columns);
}
