#include "platform/CodePage.h"
#include "platform/GridExport.h"
#include "support/TestFiles.h"

#include <QStandardItemModel>
#include <QtEndian>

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

struct BiffRecord {
    quint16 type;
    QByteArray body;
};

QList<BiffRecord> biffRecords(const QByteArray &bytes)
{
    QList<BiffRecord> records;
    qsizetype at = 0;
    while (at + 4 <= bytes.size()) {
        const auto word = [&](qsizetype i) { return quint16(uchar(bytes[i]) | uchar(bytes[i + 1]) << 8); };
        const quint16 type = word(at);
        const quint16 size = word(at + 2);
        records.append({type, bytes.mid(at + 4, size)});
        at += 4 + size;
    }
    EXPECT_EQ(at, bytes.size());
    return records;
}

} // namespace

TEST(GridExport, XlsHoldsTitlesTextsAndNumbers)
{
    TestDir dir;
    QStandardItemModel model;
    fillZem(model);
    const QString path = dir.file(QStringLiteral("zemname.xls"));
    ASSERT_TRUE(exportModelAsXls(model, path));

    const QList<BiffRecord> records = biffRecords(TestDir::read(path));
    ASSERT_EQ(records.size(), 2 + 3 + 2 + 1); // BOF, code page, titles, number and name (empty code skipped), EOF
    EXPECT_EQ(records.first().type, 0x0809);
    EXPECT_EQ(records[1].type, 0x0042);
    EXPECT_EQ(qFromLittleEndian<quint16>(records[1].body.constData()), 1251);
    EXPECT_EQ(records.last().type, 0x000A);

    const QByteArray title = records[4].body; // row 0, column 2
    EXPECT_EQ(records[4].type, 0x0204);
    EXPECT_EQ(qFromLittleEndian<quint16>(title.constData()), 0);
    EXPECT_EQ(qFromLittleEndian<quint16>(title.constData() + 2), 2);
    EXPECT_EQ(title.mid(8), codepage::encodeWin1251(QStringLiteral("Име")));

    EXPECT_EQ(records[5].type, 0x0203);
    EXPECT_EQ(qFromLittleEndian<quint16>(records[5].body.constData()), 1);
    EXPECT_EQ(qFromLittleEndian<double>(records[5].body.constData() + 6), 7.0);
    EXPECT_EQ(records[6].body.mid(8), codepage::encodeWin1251(QStringLiteral("Рибарица {1}")));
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
