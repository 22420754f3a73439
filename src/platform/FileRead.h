#pragma once

#include <QByteArray>
#include <QString>

// Files a user can hand the program are read whole. A FIFO would block the start and a
// link to a device would grow without end, so only a regular file of sane size is read.
inline constexpr qint64 kMaxReadFileSize = qint64(256) * 1024 * 1024;

// True when the path names a regular file (links followed) no larger than maxSize.
bool isRegularFileOfSaneSize(const QString &path, qint64 maxSize = kMaxReadFileSize);

// The whole file, opened read-only. False with a reason (the system's error text, or
// that the path is no regular file of sane size) when it cannot be read.
bool readRegularFile(const QString &path, QByteArray &bytes, QString *error = nullptr,
                     qint64 maxSize = kMaxReadFileSize);
