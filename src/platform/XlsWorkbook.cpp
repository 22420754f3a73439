/*
 * Builds an .xls file in memory. addText and addNumber append each cell's record to cells_ at
 * once, and on the way register the shared string and the pair of number format and boldness the
 * cell needs. fileBytes then lays out the workbook globals from those lists, followed by the
 * sheet's widths, dimensions and cells. The sheet entry holds the stream position of the sheet's
 * first record, which is known only once the globals are written, so it is written as zero and
 * patched.
 */
#include "platform/XlsWorkbook.h"

#include "platform/CompoundFile.h"

#include <QtEndian>

#include <initializer_list>

namespace {

// No record body is longer; a longer string table goes on in continuation records.
constexpr int kMaxRecordBody = 8224;
// formats_[i] is written and referred to as 164 + i, so the first own code gets 164 and the second
// 165.
constexpr int kFirstOwnFormat = 164;
// fileBytes writes XFs 0 to 14 as style XFs and XF 15 as the plain cell XF, so the pairs in
// cellXfs_ start at 16.
constexpr int kFirstCellXf = 16;
// The bold font is the fifth font record written, and cells refer to it by 5.
constexpr int kBoldFont = 5; // font 4 does not exist in the format
constexpr int kMaxTextLength = 32767;

// Every number in the stream is little-endian, and these helpers write them that way.
void append16(QByteArray &to, quint16 value)
{
    char raw[2];
    qToLittleEndian(value, raw);
    to.append(raw, 2);
}

void append32(QByteArray &to, quint32 value)
{
    char raw[4];
    qToLittleEndian(value, raw);
    to.append(raw, 4);
}

QByteArray words(std::initializer_list<quint16> values)
{
    QByteArray out;
    for (quint16 v : values)
        append16(out, v);
    return out;
}

// Each record, those in cells_ included, is its type and its body's length as 16-bit words,
// followed by the body, so a body starts 4 bytes after its record.
void record(QByteArray &to, quint16 type, const QByteArray &body)
{
    append16(to, type);
    append16(to, quint16(body.size()));
    to += body;
}

void appendUtf16(QByteArray &to, const QString &text)
{
    for (QChar c : text)
        append16(to, c.unicode());
}

// fileBytes opens the globals with kind 0x0005 and the sheet with kind 0x0010.
QByteArray beginning(quint16 kind)
{
    QByteArray body = words({0x0600, kind, 0x0DBB, 0x07CC});
    append32(body, 0);
    append32(body, 6);
    return body;
}

QByteArray font(bool bold)
{
    QByteArray body = words({200, 0, 0x7FFF, quint16(bold ? 700 : 400), 0});
    body.append(4, '\0'); // underline, family, character set, reserved
    const QByteArray name("Arial");
    body.append(char(name.size()));
    body.append('\0'); // one byte per character
    body += name;
    return body;
}

// The style flag selects the style-XF word and a zero attribute byte; fileBytes writes style XFs
// only with font 0 and format 0.
QByteArray xf(int fontIndex, int formatIndex, bool style)
{
    QByteArray body = words({quint16(fontIndex), quint16(formatIndex), quint16(style ? 0xFFF5 : 0x0001)});
    body.append(char(0x20)); // aligned at the bottom
    body.append(2, '\0');
    // A cell's own number format, font, alignment, borders, pattern and protection.
    body.append(char(style ? 0x00 : 0xFC));
    append32(body, 0);
    append32(body, 0);
    append16(body, 0x20C0);
    return body;
}

// Matching is by exact text: empty counts as format 0, and "#,##0" gives 3. Any other code gives
// -1 and becomes an own format.
int builtInFormat(const QString &format)
{
    static const char *const builtIn[] = {"General", "0", "0.00", "#,##0", "#,##0.00"};
    if (format.isEmpty())
        return 0;
    for (int i = 0; i < 5; ++i)
        if (format == QLatin1String(builtIn[i]))
            return i;
    return -1;
}

} // namespace

// A new code goes to the end of formats_ and a new pair to the end of cellXfs_, while a repeat
// finds the earlier entry. Example: the first bold "0.0" cell gets format 164 and XF 16; a later
// plain "0.00" cell gets format 2 and XF 17.
int XlsWorkbook::cellFormat(const QString &format, bool bold)
{
    int formatIndex = builtInFormat(format);
    if (formatIndex < 0) {
        qsizetype own = formats_.indexOf(format);
        if (own < 0) {
            own = formats_.size();
            formats_.append(format);
        }
        formatIndex = kFirstOwnFormat + int(own);
    }
    const QPair<int, bool> key(formatIndex, bold);
    qsizetype xfIndex = cellXfs_.indexOf(key);
    if (xfIndex < 0) {
        xfIndex = cellXfs_.size();
        cellXfs_.append(key);
    }
    return kFirstCellXf + int(xfIndex);
}

// rows_ and columns_ grow to one past the largest row and column seen, the end values the
// dimensions record carries.
void XlsWorkbook::cellRecord(quint16 type, int row, int column, int xf, const QByteArray &value)
{
    rows_ = qMax(rows_, row + 1);
    columns_ = qMax(columns_, column + 1);
    QByteArray body = words({quint16(row), quint16(column), quint16(xf)});
    body += value;
    record(cells_, type, body);
}

void XlsWorkbook::addText(int row, int column, const QString &text, bool bold)
{
    // Text is cut before the lookup, so two texts that agree in their first 32767 characters share
    // one string.
    const QString kept = text.left(kMaxTextLength);
    auto found = stringIndex_.constFind(kept);
    if (found == stringIndex_.constEnd()) {
        found = stringIndex_.insert(kept, int(strings_.size()));
        strings_.append(kept);
    }
    // Every text cell is counted, repeats included; the string table gives this total beside the
    // number of distinct strings.
    ++stringUses_;
    QByteArray value;
    append32(value, quint32(*found));
    cellRecord(0x00FD, row, column, cellFormat(QString(), bold), value);
}

void XlsWorkbook::addNumber(int row, int column, double value, const QString &format, bool bold)
{
    char raw[8];
    qToLittleEndian(value, raw);
    cellRecord(0x0203, row, column, cellFormat(format, bold), QByteArray(raw, 8));
}

// A column never set keeps width 0, and fileBytes writes no width record for it.
void XlsWorkbook::setColumnWidth(int column, int characters)
{
    while (widths_.size() <= column)
        widths_.append(0);
    widths_[column] = characters;
}

QByteArray XlsWorkbook::fileBytes(const QString &sheetName) const
{
    QByteArray book;
    record(book, 0x0809, beginning(0x0005));
    record(book, 0x0042, words({1200})); // texts in UTF-16
    record(book, 0x003D, words({0x01E0, 0x005A, 0x3FCF, 0x2A4E, 0x0038, 0, 0, 1, 0x0258}));
    for (int i = 0; i < 4; ++i)
        record(book, 0x0031, font(false));
    record(book, 0x0031, font(true));
    for (qsizetype i = 0; i < formats_.size(); ++i) {
        QByteArray body = words({quint16(kFirstOwnFormat + i), quint16(formats_[i].size())});
        body.append('\0');
        body += formats_[i].toLatin1();
        record(book, 0x041E, body);
    }
    for (int i = 0; i < 15; ++i)
        record(book, 0x00E0, xf(0, 0, true));
    record(book, 0x00E0, xf(0, 0, false));
    for (const auto &[formatIndex, bold] : cellXfs_)
        record(book, 0x00E0, xf(bold ? kBoldFont : 0, formatIndex, false));
    record(book, 0x0293, words({0x8000, 0xFF00})); // the "Normal" style on XF 0

    // A sheet's name is at most 31 characters, and none of [ ] : * ? / \ is allowed in it.
    QString name = sheetName.left(31);
    // Each forbidden character becomes an underscore, so "Q1/Q2" is written as "Q1_Q2".
    for (QChar &c : name)
        if (QStringLiteral("[]:*?/\\").contains(c))
            c = u'_';
    // This is the sheet entry's first 32-bit field, found past the 4-byte header that record()
    // puts before the body.
    const int sheetPositionAt = book.size() + 4;
    QByteArray sheetEntry;
    append32(sheetEntry, 0); // put in below, once the globals are laid out
    sheetEntry.append(2, '\0');
    sheetEntry.append(char(name.size()));
    sheetEntry.append(char(1));
    appendUtf16(sheetEntry, name);
    record(book, 0x0085, sheetEntry);

    // The shared strings; a string that does not fit goes on in the next continuation
    // record, after a byte that says its characters take two bytes.
    QList<QByteArray> bodies{QByteArray()};
    append32(bodies.last(), quint32(stringUses_));
    append32(bodies.last(), quint32(strings_.size()));
    // An index entry is made for every bucket-th string, and at least every 8th. 1000 strings give
    // 1000/128 + 1 = 8, and 3000 give 24.
    const int bucket = qMax(8, int(strings_.size()) / 128 + 1);
    QList<QPair<int, int>> bucketStarts; // record and offset in its body
    for (qsizetype s = 0; s < strings_.size(); ++s) {
        const QString &text = strings_[s];
        // A new record begins when the current one cannot take a string's 3-byte header plus one
        // character, so a header never spans two records.
        if (bodies.last().size() + 3 + 2 > kMaxRecordBody)
            bodies.append(QByteArray());
        if (s % bucket == 0)
            bucketStarts.append({int(bodies.size() - 1), int(bodies.last().size())});
        append16(bodies.last(), quint16(text.size()));
        bodies.last().append(char(1));
        qsizetype written = 0;
        while (written < text.size()) {
            // room counts the whole characters that still fit. With one byte left it is 0, and the
            // string goes on in a new body that starts with the flag byte.
            const int room = (kMaxRecordBody - int(bodies.last().size())) / 2;
            if (room == 0) {
                bodies.append(QByteArray(1, char(1)));
                continue;
            }
            const qsizetype count = qMin<qsizetype>(room, text.size() - written);
            appendUtf16(bodies.last(), text.mid(written, count));
            written += count;
        }
    }
    QList<int> recordStarts;
    for (qsizetype i = 0; i < bodies.size(); ++i) {
        recordStarts.append(book.size());
        record(book, i == 0 ? 0x00FC : 0x003C, bodies[i]);
    }
    QByteArray index = words({quint16(bucket)});
    for (const auto &[recordIndex, offset] : bucketStarts) {
        // The bucket's first string starts at its record's position, plus the 4-byte header, plus
        // its offset in the body. The next word gives that offset counted from the record's start.
        append32(index, quint32(recordStarts[recordIndex] + 4 + offset));
        append16(index, quint16(4 + offset));
        append16(index, 0);
    }
    record(book, 0x00FF, index);
    record(book, 0x000A, {});
    // The sheet's opening record is written next, at exactly this position.
    qToLittleEndian(quint32(book.size()), book.data() + sheetPositionAt);

    record(book, 0x0809, beginning(0x0010));
    for (qsizetype c = 0; c < widths_.size(); ++c) {
        // Width is stored in 256ths of a character and capped at 250 characters (64000), so it
        // fits in 16 bits.
        if (widths_[c] > 0)
            record(book, 0x007D, words({quint16(c), quint16(c), quint16(qMin(widths_[c], 250) * 256), 15, 0, 0}));
    }
    QByteArray dimensions;
    append32(dimensions, 0);
    append32(dimensions, quint32(rows_));
    dimensions += words({0, quint16(columns_), 0});
    record(book, 0x0200, dimensions);
    // Cell records go in the order the add calls made them.
    book += cells_;
    record(book, 0x023E, words({0x06B6, 0, 0, 0x40, 0, 0, 0, 0, 0}));
    record(book, 0x000A, {});
    return compoundFileWithStream(QStringLiteral("Workbook"), book);
}
