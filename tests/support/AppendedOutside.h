#pragma once

// Another program's append of one record to a dBASE table file, in place as such programs
// write it: the record over the end-of-file mark, the mark after it, then the count in the
// header. The file stays the same file; its times are left to the system.

#include <QByteArray>
#include <QFile>
#include <QString>

// The record's bytes, deletion flag first, as long as the table's records.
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

// The table file's record `record`, deletion flag first, as the file holds it now.
inline QByteArray recordInFile(const QString &path, int record)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(12);
    if (head.size() < 12)
        return {};
    const int headerLength = quint8(head[8]) | quint8(head[9]) << 8;
    const int recordLength = quint8(head[10]) | quint8(head[11]) << 8;
    return file.seek(headerLength + qint64(record) * recordLength) ? file.read(recordLength) : QByteArray();
}
