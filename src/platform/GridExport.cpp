#include "platform/GridExport.h"

#include "platform/CodePage.h"
#include "platform/RtfText.h"
#include "platform/FileReplace.h"

#include <QAbstractItemModel>
#include <QtEndian>

namespace {

QList<int> exportedColumns(const QAbstractItemModel &model, const QList<int> &columns)
{
    if (!columns.isEmpty())
        return columns;
    QList<int> all;
    for (int c = 0; c < model.columnCount(); ++c)
        all.append(c);
    return all;
}

bool writeWhole(const QString &path, const QByteArray &bytes, QString *error)
{
    QString reason;
    if (replaceFileContents(path, bytes, &reason))
        return true;
    if (error)
        *error = fileWriteFailureText(path, reason);
    return false;
}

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

class BiffWriter {
public:
    void record(quint16 type, const QByteArray &body)
    {
        word(type);
        word(quint16(body.size()));
        bytes_ += body;
    }
    void label(int row, int column, const QString &text)
    {
        const QByteArray encoded = codepage::encodeWin1251(text).left(255);
        QByteArray body = cell(row, column);
        appendWord(body, quint16(encoded.size()));
        body += encoded;
        record(0x0204, body);
    }
    void number(int row, int column, double value)
    {
        QByteArray body = cell(row, column);
        char raw[8];
        qToLittleEndian(value, raw);
        body.append(raw, 8);
        record(0x0203, body);
    }
    const QByteArray &bytes() const { return bytes_; }

private:
    static void appendWord(QByteArray &to, quint16 value)
    {
        char raw[2];
        qToLittleEndian(value, raw);
        to.append(raw, 2);
    }
    void word(quint16 value) { appendWord(bytes_, value); }
    static QByteArray cell(int row, int column)
    {
        QByteArray body;
        appendWord(body, quint16(row));
        appendWord(body, quint16(column));
        appendWord(body, 0); // default cell format
        return body;
    }

    QByteArray bytes_;
};

QByteArray words(std::initializer_list<quint16> values)
{
    QByteArray out;
    for (quint16 v : values) {
        char raw[2];
        qToLittleEndian(v, raw);
        out.append(raw, 2);
    }
    return out;
}

} // namespace

bool exportModelAsXls(const QAbstractItemModel &model, const QString &path, QString *error, const QList<int> &columns)
{
    const QList<int> shown = exportedColumns(model, columns);
    BiffWriter biff;
    biff.record(0x0809, words({0, 0x10, 0, 0})); // beginning of a worksheet
    biff.record(0x0042, words({1251}));          // code page of the texts
    for (int i = 0; i < shown.size(); ++i)
        biff.label(0, i, model.headerData(shown[i], Qt::Horizontal, Qt::DisplayRole).toString());
    const int rows = qMin(model.rowCount(), 0xFFFE);
    for (int r = 0; r < rows; ++r) {
        for (int i = 0; i < shown.size(); ++i) {
            const QVariant value = model.data(model.index(r, shown[i]), Qt::DisplayRole);
            if (isNumber(value))
                biff.number(r + 1, i, value.toDouble());
            else if (!value.toString().isEmpty())
                biff.label(r + 1, i, value.toString());
        }
    }
    biff.record(0x000A, {});
    return writeWhole(path, biff.bytes(), error);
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
        qsizetype longest = 4;
        for (const QStringList &line : lines)
            longest = qMax(longest, line[i].size());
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
