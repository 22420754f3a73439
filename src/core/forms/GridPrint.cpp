/*
 * Prints a model as a paged, ruled table onto any paged device, and offers it in a print preview.
 * printGrid works out one line height from a 9-point font, how many rows fit between the header
 * and footer bands, and the column edges from the layout's weights. It then paints page by page:
 * the header texts, the column titles, that page's rows, and the page number with the print time.
 * previewGrid only ties the preview's paint requests to printGrid.
 */
#include "core/forms/GridPrint.h"

#include "platform/report/ReportPreview.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

// Turns weights into columns+1 edges running from 0 to width, and weights of the wrong count give
// equal columns. Weights 1,2,1 over 400 give a total of 4 and edges 0,100,300,400. All-zero
// weights put every edge after the first at width.
QList<int> columnEdges(const QList<int> &weights, int columns, int width)
{
    QList<int> w = weights.size() == columns ? weights : QList<int>(columns, 1);
    int total = 0;
    for (int v : w)
        total += v;
    QList<int> edges{0};
    int sum = 0;
    for (int v : w) {
        sum += v;
        edges.append(total > 0 ? width * sum / total : width);
    }
    return edges;
}

} // namespace

int printGrid(QPagedPaintDevice &device, const QAbstractItemModel &model, const GridPrintLayout &layout)
{
    QPainter painter(&device);
    // A device that cannot be painted on prints nothing and answers 0 pages.
    if (!painter.isActive())
        return 0;
    const QRect page = painter.viewport();
    QFont font = painter.font();
    font.setPointSize(9);
    painter.setFont(font);
    const int lineHeight = painter.fontMetrics().height() * 3 / 2;
    const int top = lineHeight * 2;
    const int bottom = page.height() - lineHeight * 2;
    // Two lines at the top and two at the bottom are kept for header and footer, and one more line
    // goes to the column titles. With lineHeight 100 and a page 3000 high, rows fit in 2600/100-1
    // = 25; never fewer than 1.
    const int rowsPerPage = qMax(1, (bottom - top) / lineHeight - 1);
    const int rows = model.rowCount();
    // Ceiling division: 51 rows at 25 per page give 3 pages, and an empty model still prints one
    // page of titles.
    const int pages = qMax(1, (rows + rowsPerPage - 1) / rowsPerPage);
    const int columns = model.columnCount();
    // Edges end one pixel short of the page width, so the last cell's right border stays inside
    // the viewport.
    const QList<int> edges = columnEdges(layout.columnWidths, columns, page.width() - 1);
    // The time is read once, so every page shows the same one.
    const QString printed = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);

    auto paintRow = [&](int y, auto cellText) {
        for (int c = 0; c < columns; ++c) {
            const QRect cell(edges[c], y, edges[c + 1] - edges[c], lineHeight);
            painter.drawRect(cell);
            painter.drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, cellText(c));
        }
    };

    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            device.newPage();
        QFont bold = font;
        bold.setBold(true);
        painter.setFont(bold);
        const QRect header(0, 0, page.width(), lineHeight);
        painter.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, layout.headerLeft);
        painter.drawText(header, Qt::AlignRight | Qt::AlignVCenter, layout.headerRight);
        paintRow(top, [&](int c) { return model.headerData(c, Qt::Horizontal).toString(); });
        painter.setFont(font);
        int y = top + lineHeight;
        for (int r = p * rowsPerPage; r < qMin(rows, (p + 1) * rowsPerPage); ++r, y += lineHeight) {
            // Bold stays on for the totals row and is reset after the page's rows.
            if (layout.totalsRow && r == rows - 1)
                painter.setFont(bold);
            paintRow(y, [&](int c) { return model.index(r, c).data().toString(); });
        }
        painter.setFont(font);
        const QRect footer(0, page.height() - lineHeight, page.width(), lineHeight);
        painter.drawText(footer, Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("%1 / %2").arg(p + 1).arg(pages));
        painter.drawText(footer, Qt::AlignRight | Qt::AlignVCenter, printed);
    }
    return pages;
}

void previewGrid(QWidget *parent, const QAbstractItemModel &model, const GridPrintLayout &layout)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, parent);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&](QPrinter *target) { printGrid(*target, model, layout); });
    placePreviewWindow(preview);
    preview.exec();
}
