/*
 * Reads one compartment data file record by record through a raw descriptor. open takes the
 * descriptor from openOtdelFileToRead and keeps its failure and reason. recordCount and readRecord
 * use fstat and pread on it. replacedUnderItsName compares the descriptor's device and inode with
 * what the path names now.
 */
#include "core/record/CompartmentFile.h"

#include "platform/FileErrors.h"

#include <QFile>
#include <QtCore/qglobal.h>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

bool OtdelFile::open(const QString &path)
{
    close();
    path_ = path;
    OpenedOtdelFile opened = openOtdelFileToRead(path);
    failure_ = opened.missing ? OtdelReadFailure::Open : opened.failure;
    error_ = opened.missing ? fileErrorReason(ENOENT) : opened.error;
    fd_ = opened.fd;
    return fd_ >= 0;
}

void OtdelFile::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

int OtdelFile::recordCount() const
{
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0)
        return 0;
    // The file may have grown since it was opened and checked.
    return int(std::min<qint64>(st.st_size, kMaxOtdelFileSize) / kPodotdelRecSize);
}

bool OtdelFile::readRecord(int index, TPodotdelRec &record)
{
    if (index < 0 || index >= recordCount())
        return false;
    TPodotdelRec read;
    const off_t at = off_t(index) * kPodotdelRecSize;
    ssize_t n;
    do {
        // pread at index × record size leaves the file offset alone and is retried on EINTR; a
        // short read fails rather than handing back part of a record.
        n = ::pread(fd_, &read, kPodotdelRecSize, at);
    } while (n < 0 && errno == EINTR);
    if (n != kPodotdelRecSize)
        return false;
    record = read;
    return true;
}

bool OtdelFile::replacedUnderItsName() const
{
    if (fd_ < 0)
        return false;
    struct stat open {};
    struct stat named {};
    if (::fstat(fd_, &open) != 0)
        return false;
    if (::stat(QFile::encodeName(path_).constData(), &named) != 0)
        return true;
    return open.st_dev != named.st_dev || open.st_ino != named.st_ino;
}
