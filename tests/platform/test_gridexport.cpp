#include "platform/CodePage.h"
#include "platform/GridExport.h"
#include "support/TestFiles.h"
#include "support/XlsReadBack.h"

#include <QAbstractTableModel>
#include <QFileInfo>
#include <QStandardItemModel>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Land areas as a grid shows them: a number, a code that may be empty, a name.
void fillZem(QStandardItemModel &model)
{
    model.setColumnCount(3);
    model.setHorizontalHeaderLabels({QStringLiteral("Номер"), QStringLiteral("ЕКАТТЕ"), QStringLiteral("Име")});
    auto *number = new QStandardItem;
    number->setData(7, Qt::DisplayRole);
    model.appendRow({number, new QStandardItem(QString()), new QStandardItem(QStringLiteral("Рибарица {1}"))});
}

// Rows of numbers and texts made as they are asked for: a grid as long as a project's.
class CountingModel : public QAbstractTableModel {
public:
    CountingModel(int rows, int columns) : rows_(rows), columns_(columns) {}
    int rowCount(const QModelIndex & = {}) const override { return rows_; }
    int columnCount(const QModelIndex & = {}) const override { return columns_; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return index.column() == 1 ? QVariant(QStringLiteral("п%1").arg(index.row())) : QVariant(index.row() + index.column());
    }
    QVariant headerData(int section, Qt::Orientation, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("к%1").arg(section)) : QVariant();
    }

private:
    int rows_;
    int columns_;
};

} // namespace

// Read back by an independent reader: numbers are number cells with the format the grid
// shows them in, texts are text cells whatever they look like, long texts stay whole
// (the shared strings run over several records and split inside strings).
TEST(GridExport, XlsReadsBackWithNumbersAsNumbersAndTextsAsTexts)
{
    TestDir dir;
    QStandardItemModel model;
    fillZem(model);
    model.setItem(0, 1, new QStandardItem(QStringLiteral("00151")));
    auto *area = new QStandardItem(QStringLiteral("12.3"));
    area->setData(12.3, GridNumberRole);
    area->setData(QStringLiteral("0.0"), GridNumberFormatRole);
    const QString longName = QStringLiteral("Широколистни, ").repeated(50);
    model.appendRow({area, new QStandardItem(QStringLiteral("1")), new QStandardItem(longName)});
    for (int r = 0; r < 3000; ++r)
        model.appendRow({new QStandardItem(QString::number(r)), new QStandardItem(QStringLiteral("подотдел %1").arg(r)),
                         new QStandardItem(QStringLiteral("землище №%1 с дълго име").arg(r))});
    const QString path = dir.file(QStringLiteral("zemname.xls"));
    ASSERT_TRUE(exportModelAsXls(model, path));

    const XlsReadBack book = readXlsWithXlrd(path);
    ASSERT_TRUE(book.opened) << book.error.toStdString();
    ASSERT_EQ(book.rows.size(), 1 + 2 + 3000);
    EXPECT_EQ(book.rows[0][2].kind, 1);
    EXPECT_EQ(book.rows[0][2].value.toString(), QStringLiteral("Име"));

    const QList<XlsCell> &first = book.rows[1];
    EXPECT_EQ(first[0].kind, 2);
    EXPECT_EQ(first[0].value.toDouble(), 7.0);
    EXPECT_EQ(first[1].kind, 1) << "a code with leading zeros is a text";
    EXPECT_EQ(first[1].value.toString(), QStringLiteral("00151"));
    EXPECT_EQ(first[2].value.toString(), QStringLiteral("Рибарица {1}"));

    const QList<XlsCell> &second = book.rows[2];
    EXPECT_EQ(second[0].kind, 2);
    EXPECT_EQ(second[0].value.toDouble(), 12.3);
    EXPECT_EQ(second[0].format, QStringLiteral("0.0"));
    EXPECT_EQ(second[1].kind, 1) << "a name of digits is a text";
    EXPECT_EQ(second[1].value.toString(), QStringLiteral("1"));
    EXPECT_EQ(second[2].value.toString(), longName);

    for (int r = 0; r < 3000; ++r) {
        const QList<XlsCell> &row = book.rows[3 + r];
        ASSERT_EQ(row[0].kind, 1) << r; // texts of digits in the grid stay texts
        ASSERT_EQ(row[1].value.toString(), QStringLiteral("подотдел %1").arg(r));
        ASSERT_EQ(row[2].value.toString(), QStringLiteral("землище №%1 с дълго име").arg(r));
    }
}

// A sheet holds 65,536 rows: the titles and 65,535 rows are written and open (a file of
// that size lists its allocation table beyond the header); one row more is refused with
// a word of why, and no file is left.
TEST(GridExport, XlsTakesAsManyRowsAsASheetHoldsAndRefusesMore)
{
    TestDir dir;
    const QString full = dir.file(QStringLiteral("full.xls"));
    ASSERT_TRUE(exportModelAsXls(CountingModel(65535, 8), full));
    EXPECT_GT(QFileInfo(full).size(), 7 * 1024 * 1024);
    const XlsReadBack book = readXlsWithXlrd(full);
    ASSERT_TRUE(book.opened) << book.error.toStdString();
    ASSERT_EQ(book.rows.size(), 65536);
    EXPECT_EQ(book.rows.last()[0].value.toDouble(), 65534.0);
    EXPECT_EQ(book.rows.last()[1].value.toString(), QStringLiteral("п65534"));
    EXPECT_EQ(book.rows.last()[7].value.toDouble(), 65534.0 + 7);

    const QString over = dir.file(QStringLiteral("over.xls"));
    QString error;
    EXPECT_FALSE(exportModelAsXls(CountingModel(65536, 2), over, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("65536 реда"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("CSV"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(over));
}

TEST(GridExport, RtfTableWithEscapedCyrillic)
{
    TestDir dir;
    QStandardItemModel model;
    fillZem(model);
    const QString path = dir.file(QStringLiteral("zemname.doc"));
    ASSERT_TRUE(exportModelAsRtf(model, path, nullptr, {2, 0}));
    const QByteArray rtf = TestDir::read(path);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1251"));
    EXPECT_EQ(rtf.count("\\row"), 2);
    EXPECT_EQ(rtf.count("\\cell "), 4);
    // "Ри" in Windows-1251 is D0 E8; braces are escaped.
    EXPECT_TRUE(rtf.contains("\\'d0\\'e8\\'e1\\'e0\\'f0\\'e8\\'f6\\'e0 \\{1\\}\\cell \\pard\\intbl 7\\cell"));
    EXPECT_TRUE(std::all_of(rtf.begin(), rtf.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
}

TEST(GridExport, UnwritableFileNamesTheFile)
{
    TestDir dir;
    QStandardItemModel model;
    fillZem(model);
    QString error;
    const QString path = dir.file(QStringLiteral("missing/zemname.xls"));
    EXPECT_FALSE(exportModelAsXls(model, path, &error));
    EXPECT_TRUE(error.contains(path));
    error.clear();
    EXPECT_FALSE(exportModelAsRtf(model, path, &error));
    EXPECT_TRUE(error.contains(path));
}
