/*
 * Turns a model's rows into tab-separated text, one line per row each ended by a newline, and puts
 * it on the system clipboard. An optional first line and a row of header titles come before the
 * cells. The cells are the display texts of the listed columns in list order, or of every column
 * when the list is empty.
 */
#include "core/util/GridClipboard.h"

#include "core/util/CsvText.h"

#include <QAbstractItemModel>
#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>

QString gridClipboardText(const QAbstractItemModel &model, bool withTitles, const QString &firstLine,
                          const QList<int> &columns)
{
    QList<int> shown = columns;
    if (shown.isEmpty()) {
        for (int c = 0; c < model.columnCount(); ++c)
            shown.append(c);
    }
    const QChar tab = QLatin1Char('\t');
    const QChar rowEnd = QLatin1Char('\n');
    QString text;
    if (!firstLine.isEmpty())
        text += firstLine + rowEnd;
    if (withTitles && !shown.isEmpty()) {
        QStringList titles;
        for (int c : shown)
            titles.append(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        text += titles.join(tab) + rowEnd;
    }
    // With no columns there are no cell lines, even when the model has rows.
    if (shown.isEmpty())
        return text;
    const int rows = model.rowCount();
    for (int r = 0; r < rows; ++r) {
        QStringList cells;
        for (int c : shown)
            cells.append(model.data(model.index(r, c), Qt::DisplayRole).toString());
        text += cells.join(tab) + rowEnd;
    }
    return text;
}

void CopyGridToClipboard(const QAbstractItemModel &model, bool withTitles, const QString &firstLine,
                         const QList<int> &columns)
{
    QGuiApplication::clipboard()->setText(gridClipboardText(model, withTitles, firstLine, columns));
}

