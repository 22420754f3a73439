/*
 * Reads and checks the header and field descriptors of a dBASE table. Field offsets are worked out
 * as running sums of the field widths. The descriptor list must end with '\r', and the record
 * length must match the field sum. The header and every counted row must fit inside the file.
 * sameFields compares two such field lists. readOnDisk reads the same header again through an open
 * descriptor, after checking that the path still names that file, and can return one record as raw
 * bytes.
 */
#include "platform/DbfHeader.h"

#include "platform/DbfHooks.h"

#include <QFile>

#include <algorithm>
#include <climits>
#include <sys/stat.h>

namespace dbf {

// The bytes are cast to unsigned before shifting so that values above 0x7F do not sign-extend.
quint16 le16(const char *p)
{
    return quint16(quint8(p[0]) | (quint8(p[1]) << 8));
}

quint32 le32(const char *p)
{
    return quint32(quint8(p[0])) | (quint32(quint8(p[1])) << 8) | (quint32(quint8(p[2])) << 16)
        | (quint32(quint8(p[3])) << 24);
}

bool readFieldList(QIODevice &file, DbfFieldList &fields, QString &reason)
{
    const QByteArray head = file.read(kHeaderSize);
    if (head.size() < kHeaderSize) {
        reason = QStringLiteral("непълна заглавна част");
        return false;
    }
    // The size once the count was read: another program appends a row before it counts it, so
    // a file growing meanwhile still holds every row its header counts.
    const qint64 fileSize = file.size();
    const quint32 records = le32(head.constData() + 4);
    const quint16 headerLength = le16(head.constData() + 8);
    const quint16 recordLength = le16(head.constData() + 10);
    // The header must hold at least the fixed part plus the '\r' terminator, and it must lie
    // within the file.
    if (headerLength < kHeaderSize + 1 || headerLength > fileSize) {
        reason = QStringLiteral("невярна дължина на заглавната част");
        return false;
    }
    const QByteArray descriptors = file.read(headerLength - kHeaderSize);
    if (descriptors.size() != headerLength - kHeaderSize) {
        reason = QStringLiteral("непълна заглавна част");
        return false;
    }
    int pos = 0;
    // Offsets start at 1 because the first byte of each record comes before the first field.
    int offset = 1;
    fields.clear();
    while (true) {
        if (pos >= descriptors.size()) {
            reason = QStringLiteral("липсва край на списъка с полета");
            return false;
        }
        if (descriptors.at(pos) == '\r')
            break;
        if (pos + kDescriptorSize > descriptors.size()) {
            reason = QStringLiteral("липсва край на списъка с полета");
            return false;
        }
        const char *d = descriptors.constData() + pos;
        DbfField f;
        // A name takes up to 11 bytes and stops at the first NUL byte.
        f.name = QString::fromLatin1(d, int(qstrnlen(d, 11))).trimmed();
        f.type = d[11];
        f.width = quint8(d[16]);
        f.decimals = quint8(d[17]);
        // Example: d[16] = 0x2C and d[17] = 0x01 give a width of 0x12C, which is 300.
        if (f.type == 'C')
            f.width |= quint8(d[17]) << 8; // long character fields keep the high byte here
        if (f.type == 'C')
            f.decimals = 0;
        f.offset = offset;
        if (f.width == 0) {
            reason = QStringLiteral("поле %1 с нулева дължина").arg(f.name);
            return false;
        }
        // A binary integer is four bytes; any other width would have its writes run
        // into the next field.
        if (f.type == 'I' && f.width != 4) {
            reason = QStringLiteral("поле %1 от тип I с дължина %2").arg(f.name).arg(f.width);
            return false;
        }
        offset += f.width;
        fields.append(f);
        pos += kDescriptorSize;
    }
    if (fields.isEmpty()) {
        reason = QStringLiteral("таблицата няма полета");
        return false;
    }
    // The field widths plus the leading byte must add up exactly to the record length in the
    // header.
    if (offset != recordLength) {
        reason = QStringLiteral("дължината на записа не отговаря на полетата");
        return false;
    }
    // The product is formed in 64 bits, because up to 2^32 − 1 records times 65,535 bytes
    // overflows 32 bits.
    if (qint64(headerLength) + qint64(records) * recordLength > fileSize) {
        reason = QStringLiteral("файлът е непълен");
        return false;
    }
    return true;
}

bool sameField(const DbfField &a, const DbfField &b)
{
    // Names match without regard to case; the type, width, decimals and offset must match exactly.
    return a.name.compare(b.name, Qt::CaseInsensitive) == 0 && a.type == b.type && a.width == b.width
        && a.decimals == b.decimals && a.offset == b.offset;
}

bool sameFields(const DbfFieldList &a, const DbfFieldList &b)
{
    // The four-iterator form returns false when the two lists differ in length.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameField);
}

// True only when the open descriptor and the path refer to the same device and inode. The result
// is false when the file was renamed, replaced or deleted, or when either stat call fails.
bool stillNamed(int fd, const QByteArray &path)
{
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::stat(path.constData(), &named) == 0 && open.st_dev == named.st_dev
        && open.st_ino == named.st_ino;
}

// disk.found stays false on any failure, so the caller can tell a failed read from a read with no
// record. The record bytes are read only when the index is in range and the record length matches
// the length asked for; otherwise found is true with an empty record.
OnDisk readOnDisk(int fd, const QByteArray &path, int record, int length)
{
    OnDisk disk;
    if (!stillNamed(fd, path))
        return disk;
    QFile file;
    QString reason;
    // DontCloseHandle leaves the descriptor open for the caller when the QFile goes out of scope.
    // The seek to 0 makes readFieldList start at the header whatever the descriptor's position
    // was.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle) || !file.seek(0)
        || !readFieldList(file, disk.fields, reason))
        return disk;
    char head[kHeaderSize];
    if (readAt(fd, head, kHeaderSize, 0) != kHeaderSize)
        return disk;
    // The count is clamped to INT_MAX so that it fits the int field.
    disk.records = int(qMin<quint32>(le32(head + 4), quint32(INT_MAX)));
    const quint16 headerLength = le16(head + 8);
    const quint16 recordLength = le16(head + 10);
    if (record >= 0 && record < disk.records && recordLength == length) {
        disk.record.resize(length);
        // The record's byte position is computed in 64 bits: the header length plus the record
        // index times the record length.
        const quint64 at = quint64(headerLength) + quint64(record) * recordLength;
        if (readAt(fd, disk.record.data(), length, at) != length)
            return disk;
    }
    disk.found = true;
    return disk;
}

} // namespace dbf
