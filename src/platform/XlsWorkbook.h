#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

// A workbook of one worksheet in the binary format of Excel 97-2003 (BIFF8 in a
// compound document), the ".xls" every spreadsheet program and reader opens. Cells are
// added row by row, left to right; texts are kept in Unicode, numbers as numbers with
// the number format they are shown in.
class XlsWorkbook {
public:
    // The rows one sheet of the format holds.
    static constexpr int kMaxRows = 65536;

    void addText(int row, int column, const QString &text, bool bold = false);
    // format: a number format code ("0.0", "#,##0.0"); empty shows the number as it is.
    void addNumber(int row, int column, double value, const QString &format = {}, bool bold = false);
    void setColumnWidth(int column, int characters);
    // The whole file.
    QByteArray fileBytes(const QString &sheetName) const;

private:
    int cellFormat(const QString &format, bool bold);
    void cellRecord(quint16 type, int row, int column, int xf, const QByteArray &value);

    QByteArray cells_;
    int rows_ = 0;
    int columns_ = 0;
    QList<QString> strings_;
    QHash<QString, int> stringIndex_;
    int stringUses_ = 0;
    QList<QString> formats_;          // number format codes of our own, from index 164
    QList<QPair<int, bool>> cellXfs_; // number format index and boldness, from XF 16
    QList<int> widths_;
};
