#pragma once

// A notes table larger than the tables hold in memory (they read one over 64 MB from the
// file row by row), written straight as bytes so that a test makes it in a moment, and
// another program's swap of two of its rows in place.

#include "platform/CodePage.h"
#include "platform/DbfTable.h"
#include "support/CoarseFileTimes.h"

#include <QFile>
#include <QStorageInfo>

#include <utility>

struct LargeNote {
    int otd = 0;
    QString pod;
    QString text;
};

// 66,000 rows of 1,038 bytes: 68.5 MB.
inline constexpr int kLargeNotesRows = 66000;

// Whether the folder's disk has room for the table and a copy of it.
inline bool hasRoomForLargeNotes(const QString &folder)
{
    return QStorageInfo(folder).bytesAvailable() > qint64(kLargeNotesRows) * 1038 * 3;
}

inline DbfFieldList largeNotesFields()
{
    DbfFieldList fields{DbfField::integer(QStringLiteral("OTD")), DbfField::character(QStringLiteral("POD"), 10)};
    for (int r = 1; r <= 4; ++r)
        fields.append(DbfField::character(QStringLiteral("ROW%1").arg(r), 254));
    return fields;
}

inline int largeNotesHeaderLength(const QByteArray &head)
{
    return quint8(head[8]) | quint8(head[9]) << 8;
}

// A table with these fields at path, of `rows` records, each the bytes recordOf(r) gives
// after the deletion flag (padded with blanks to the record's length), written straight as
// bytes. False when it could not be written.
template <class RecordOf>
bool writeLargeTable(const QString &path, const DbfFieldList &fields, int rows, RecordOf &&recordOf)
{
    {
        DbfTable empty;
        if (!empty.create(path, fields))
            return false;
    }
    QByteArray bytes;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        bytes = file.readAll();
    }
    const int headerLength = largeNotesHeaderLength(bytes);
    const int recordLength = quint8(bytes[10]) | quint8(bytes[11]) << 8;
    bytes.truncate(headerLength);
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = char((quint32(rows) >> (8 * i)) & 0xFF);
    bytes.reserve(headerLength + qint64(rows) * recordLength + 1);
    for (int r = 0; r < rows; ++r)
        bytes += (' ' + recordOf(r)).leftJustified(recordLength, ' ');
    bytes += '\x1A';
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The notes table at path: the notes given, in their order, then one note for each
// subcompartment "а" of compartments 1000 on. False when it could not be written.
inline bool writeLargeNotesTable(const QString &path, const QList<LargeNote> &first)
{
    return writeLargeTable(path, largeNotesFields(), kLargeNotesRows, [&first](int r) {
        const LargeNote note = r < first.size() ? first.at(r)
                                                : LargeNote{1000 + r, QStringLiteral("а"), QStringLiteral("бележка %1").arg(r)};
        return QByteArray::number(note.otd).rightJustified(11, ' ') + codepage::encodeWin1251(note.pod).leftJustified(10, ' ')
            + codepage::encodeWin1251(note.text).leftJustified(254, ' ');
    });
}

// The bytes of a notes table of `rows` rows whose last row holds `note` for 3 а, the others
// a note each for the subcompartments "а" of compartments 1000 on.
inline QByteArray notesTableWithNoteOf3a(int rows, const QString &note)
{
    TestDir dir;
    const QString path = dir.file(QStringLiteral("notes.dbf"));
    const bool written = writeLargeTable(path, largeNotesFields(), rows, [&note, rows](int r) {
        const bool last = r == rows - 1;
        const QByteArray otd = QByteArray::number(last ? 3 : 1000 + r).rightJustified(11, ' ');
        const QByteArray pod = codepage::encodeWin1251(QStringLiteral("а")).leftJustified(10, ' ');
        return otd + pod + codepage::encodeWin1251(last ? note : QStringLiteral("бележка %1").arg(r)).leftJustified(254, ' ');
    });
    return written ? TestDir::read(path) : QByteArray();
}

// Where record `record` of the table at path begins in the file; -1 when the file cannot be read.
inline qint64 largeNotesRecordOffset(const QString &path, int record)
{
    QFile file(path);
    const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(32) : QByteArray();
    if (head.size() < 32)
        return -1;
    return largeNotesHeaderLength(head) + qint64(record) * (quint8(head[10]) | quint8(head[11]) << 8);
}

// Another program's swap of two rows of the table, in place, leaving its times to the system.
inline bool swapLargeNotesRows(const QString &path, int a, int b)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray head = file.read(32);
    const int headerLength = largeNotesHeaderLength(head);
    const int recordLength = quint8(head[10]) | quint8(head[11]) << 8;
    const auto at = [&](int record) { return qint64(headerLength) + qint64(record) * recordLength; };
    if (!file.seek(at(a)))
        return false;
    const QByteArray first = file.read(recordLength);
    if (!file.seek(at(b)))
        return false;
    const QByteArray second = file.read(recordLength);
    return file.seek(at(a)) && file.write(second) == recordLength && file.seek(at(b))
        && file.write(first) == recordLength;
}

// Another program swaps the first two rows; answers whether the swap left the file's times
// within the unit of `seconds` they had at the read (the change the stamp cannot show),
// through `swapped` whether it was made at all.
inline bool swapFirstRowsWithinTheUnitOfTheRead(const QString &path, int seconds, bool *swapped)
{
    const QList<qint64> atRead = coarseStamp(path, seconds);
    *swapped = swapLargeNotesRows(path, 0, 1);
    return *swapped && coarseStamp(path, seconds) == atRead;
}
