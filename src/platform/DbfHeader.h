#pragma once

// The header of a table file: read and checked before shapelib sees the file, and the table
// as the file holds it now, read past every block read ahead.

#include "platform/DbfRow.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace dbf {

constexpr int kHeaderSize = 32;
constexpr int kDescriptorSize = 32;

quint16 le16(const char *p);
quint32 le32(const char *p);
// Reads and checks the header before shapelib sees the file, so that a damaged table
// is refused with a reason instead of being read past its data.
bool readFieldList(QIODevice &file, DbfFieldList &fields, QString &reason);
bool sameField(const DbfField &a, const DbfField &b);
bool sameFields(const DbfFieldList &a, const DbfFieldList &b);

// The table as the file at path holds it now, read past every block read ahead: its
// layout, its record count and the bytes of one record. Not found when the path names
// another file than the open one (one put in place, or none) or the file is no table.
struct OnDisk {
    bool found = false;
    DbfFieldList fields;
    int records = 0;
    QByteArray record; // empty past the last record
};

OnDisk readOnDisk(int fd, const QByteArray &path, int record, int length);
// Whether the path still names the open file: another program may put a file in its place
// (by rename) at any moment, also between a write's check and the write itself.
bool stillNamed(int fd, const QByteArray &path);

} // namespace dbf
