#pragma once

// The records of a dBASE table file as its bytes on disk: as another program reads them,
// and as another program appends one, past the tables' own reading.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

// The live records of a table file, as raw bytes (deletion flag first), in file order.
inline QList<QByteArray> liveRecords(const QString &path)
{
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    QList<QByteArray> records;
    if (bytes.size() < 12)
        return records;
    const int headerLength = quint8(bytes[8]) | quint8(bytes[9]) << 8;
    const int recordLength = quint8(bytes[10]) | quint8(bytes[11]) << 8;
    const int count = int(quint8(bytes[4]) | quint8(bytes[5]) << 8 | quint8(bytes[6]) << 16 | quint8(bytes[7]) << 24);
    for (int r = 0; r < count; ++r) {
        const QByteArray record = bytes.mid(headerLength + qsizetype(r) * recordLength, recordLength);
        if (record.startsWith(' '))
            records.append(record);
    }
    return records;
}

// Another program appends the record (deletion flag first, as long as the table's records)
// in place, as such programs write it: over the end-of-file mark, the mark after it, then
// the count in the header. The file stays the same file; its times are left to the system.
inline bool appendRecordOutside(const QString &path, const QByteArray &record)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray head = file.read(12);
    if (head.size() < 12)
        return false;
    const quint32 records = quint8(head[4]) | quint8(head[5]) << 8 | quint8(head[6]) << 16 | quint32(quint8(head[7])) << 24;
    const int headerLength = quint8(head[8]) | quint8(head[9]) << 8;
    const int recordLength = quint8(head[10]) | quint8(head[11]) << 8;
    if (record.size() != recordLength)
        return false;
    QByteArray count(4, '\0');
    for (int i = 0; i < 4; ++i)
        count[i] = char(((records + 1) >> (8 * i)) & 0xFF);
    return file.seek(headerLength + qint64(records) * recordLength) && file.write(record + '\x1A') == recordLength + 1
        && file.seek(4) && file.write(count) == 4 && file.flush();
}
