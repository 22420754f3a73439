#pragma once

#include <QByteArray>
#include <QString>

// Files a user can hand the program are read whole. A FIFO would block the start and a
// link to a device would grow without end, so only a regular file of sane size is read.
inline constexpr qint64 kMaxReadFileSize = qint64(256) * 1024 * 1024;

// True when the path names a regular file (links followed) no larger than maxSize.
bool isRegularFileOfSaneSize(const QString &path, qint64 maxSize = kMaxReadFileSize);

// Why the path cannot be read as a regular file, in the shared words (a link to nothing,
// no file, no right to reach it, a folder, a FIFO or a device); empty when it is a
// regular file. Nothing is opened, so a FIFO never blocks.
QString regularFileRefusal(const QString &path);

// The whole file, opened read-only. False with a reason (the system's error text, or
// that the path is no regular file of sane size) when it cannot be read.
bool readRegularFile(const QString &path, QByteArray &bytes, QString *error = nullptr,
                     qint64 maxSize = kMaxReadFileSize);
