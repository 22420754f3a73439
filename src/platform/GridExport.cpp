/*
 * Writes a Qt item model's rows as a one-sheet .xls workbook or as an RTF table. Both take their
 * columns from exportedColumns() and build the whole file in memory. Both then pass it to
 * writeWhole(), which replaces the file through replaceFileContents() and turns a failure into a
 * message that names the file.
 */
#include "platform/GridExport.h"

#include "platform/CodePage.h"
#include "platform/RtfText.h"
#include "platform/FileReplace.h"
#include "platform/XlsWorkbook.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileInfo>

namespace {

// An empty list stands for every column of the model, in the model's order.
QList<int> exportedColumns(const QAbstractItemModel &model, const QList<int> &columns)
{
    if (!columns.isEmpty())
        return columns;
    QList<int> all;
    for (int c = 0; c < model.columnCount(); ++c)
        all.append(c);
    return all;
}

// error is set only on failure, with the reason from replaceFileContents() wrapped into a sentence
// that names the path.
bool writeWhole(const QString &path, const QByteArray &bytes, QString *error)
{
    QString reason;
    if (replaceFileContents(path, bytes, &reason))
        return true;
    if (error)
        *error = fileWriteFailureText(path, reason);
    return false;
}

// Only these numeric types count, so a QString "00123" stays text even though it converts to a
// number.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Wide enough for the longest text of a column, as the document export makes it.
constexpr int kWidestColumn = 60;

} // namespace

bool exportModelAsXls(const QAbstractItemModel &model, const QString &path, QString *error, const QList<int> &columns,
                      int totalsRows)
{
    const QList<int> shown = exportedColumns(model, columns);
    const int rows = model.rowCount();
    // Sheet row 0 holds the titles, hence rows + 1. When the grid is too long, nothing is built or
    // written.
    if (rows + 1 > XlsWorkbook::kMaxRows) {
        // The user counts the list's rows, as the grid shows them above its totals.
        const int listed = rows - totalsRows;
        // The room leaves out the title row and the totals rows: with totalsRows 1 it is kMaxRows
        // - 2, and a model of 70000 rows is reported as 69999 listed.
        const int room = XlsWorkbook::kMaxRows - 1 - totalsRows;
        if (error)
            *error = (totalsRows > 0
                          ? QStringLiteral("Файлът %1 не е записан: списъкът има %2 реда, а лист на Excel (*.xls) "
                                           "побира най-много %3 реда под заглавията и над реда \"Общо\". Запишете "
                                           "списъка като CSV.")
                          : QStringLiteral("Файлът %1 не е записан: списъкът има %2 реда, а лист на Excel (*.xls) "
                                           "побира най-много %3 реда под заглавията. Запишете списъка като CSV."))
                         .arg(QDir::toNativeSeparators(path))
                         .arg(listed)
                         .arg(room);
        return false;
    }
    XlsWorkbook book;
    QList<int> widths;
    for (int i = 0; i < shown.size(); ++i) {
        const QString title = model.headerData(shown[i], Qt::Horizontal, Qt::DisplayRole).toString();
        book.addText(0, i, title, true);
        // Each width starts at its title's length in characters and grows with the longest
        // displayed text below.
        widths.append(int(title.size()));
    }
    for (int r = 0; r < rows; ++r) {
        for (int i = 0; i < shown.size(); ++i) {
            const QModelIndex index = model.index(r, shown[i]);
            const QVariant shownValue = model.data(index, Qt::DisplayRole);
            // An explicit GridNumberRole value wins; a numeric display value is the fallback. Any
            // other cell is written as text, and an empty text leaves no cell at all.
            QVariant number = model.data(index, GridNumberRole);
            if (!number.isValid() && isNumber(shownValue))
                number = shownValue;
            const QString text = shownValue.toString();
            widths[i] = qMax(widths[i], int(text.size()));
            if (number.isValid())
                book.addNumber(r + 1, i, number.toDouble(), model.data(index, GridNumberFormatRole).toString());
            else if (!text.isEmpty())
                book.addText(r + 1, i, text);
        }
    }
    for (int i = 0; i < shown.size(); ++i)
        book.setColumnWidth(i, qMin(widths[i], kWidestColumn) + 2);
    // The sheet is named after the file's base name, with "Лист1" used when that name is empty.
    const QString sheet = QFileInfo(path).completeBaseName();
    return writeWhole(path, book.fileBytes(sheet.isEmpty() ? QStringLiteral("Лист1") : sheet), error);
}

bool exportModelAsRtf(const QAbstractItemModel &model, const QString &path, QString *error, const QList<int> &columns)
{
    const QList<int> shown = exportedColumns(model, columns);
    QList<QStringList> lines;
    QStringList titles;
    for (int c : shown)
        titles.append(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    lines.append(titles);
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList cells;
        for (int c : shown)
            cells.append(model.data(model.index(r, c), Qt::DisplayRole).toString());
        lines.append(cells);
    }

    // Each column as wide as its longest text, in twips of a 10-point font.
    QString rowStart = QStringLiteral("\\trowd\\trgaph70");
    int right = 0;
    for (int i = 0; i < shown.size(); ++i) {
        // Starting at 4 gives even a column of short texts a minimum width.
        qsizetype longest = 4;
        for (const QStringList &line : lines)
            longest = qMax(longest, line[i].size());
        // Each column takes min(longest, 60) * 120 + 140 twips, so 10 characters add 1340. \cellx
        // takes the cumulative right edge, hence the running sum.
        right += int(qMin<qsizetype>(longest, 60)) * 120 + 140;
        rowStart += QStringLiteral("\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx%1").arg(right);
    }

    QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\\f0\\fs20\r\n");
    for (qsizetype l = 0; l < lines.size(); ++l) {
        rtf += rowStart + QStringLiteral("\r\n");
        for (const QString &cell : lines[l])
            rtf += QStringLiteral("\\pard\\intbl ") + (l == 0 ? QStringLiteral("\\b ") : QString()) + rtfEscaped(cell, RtfNonAscii::Win1251Escape)
                   + (l == 0 ? QStringLiteral("\\b0") : QString()) + QStringLiteral("\\cell ");
        rtf += QStringLiteral("\\row\r\n");
    }
    rtf += QStringLiteral("\\pard\\par}\r\n");
    return writeWhole(path, rtf.toLatin1(), error);
}
