/*
 * Wraps pread and pread64 at link time so tests can count the bytes read and make reads of one
 * file fail. Each wrapper checks the refusal first, then brackets the real call with DuringRead's
 * notices and adds a positive result to the count. ReadCount and ReadRefusal switch this shared
 * state on when made and off when destroyed.
 */
#include "support/ReadCount.h"

#include "support/DuringRead.h"

#include <QFile>

#include <atomic>
#include <cerrno>

#include <sys/stat.h>
#include <sys/types.h>

extern "C" {
ssize_t __real_pread(int fd, void *buffer, size_t count, off_t offset);
ssize_t __real_pread64(int fd, void *buffer, size_t count, off_t offset);
}

namespace {

std::atomic<bool> counting{false};
std::atomic<long long> counted{0};

// The file whose reads fail, and with what.
std::atomic<bool> refusing{false};
dev_t refusedDevice = 0;
ino_t refusedInode = 0;
int refusedError = 0;
std::atomic<int> refusedReads{0};

// Matches by device and inode, not by path; a failed fstat lets the read through.
bool refuses(int fd)
{
    if (!refusing.load())
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_dev != refusedDevice || st.st_ino != refusedInode)
        return false;
    refusedReads.fetch_add(1);
    errno = refusedError;
    return true;
}

ssize_t counts(ssize_t n)
{
    // Errors (-1) and end of file (0) add nothing.
    if (n > 0 && counting.load())
        counted.fetch_add(n);
    return n;
}

} // namespace

extern "C" ssize_t __wrap_pread(int fd, void *buffer, size_t count, off_t offset)
{
    if (refuses(fd))
        return -1;
    DuringRead::aboutToRead(fd, count, offset);
    const ssize_t n = counts(__real_pread(fd, buffer, count, offset));
    DuringRead::hasRead(fd, count, offset);
    return n;
}

extern "C" ssize_t __wrap_pread64(int fd, void *buffer, size_t count, off_t offset)
{
    if (refuses(fd))
        return -1;
    DuringRead::aboutToRead(fd, count, offset);
    const ssize_t n = counts(__real_pread64(fd, buffer, count, offset));
    DuringRead::hasRead(fd, count, offset);
    return n;
}

ReadCount::ReadCount()
{
    counted.store(0);
    counting.store(true);
}

ReadCount::~ReadCount()
{
    counting.store(false);
}

long long ReadCount::bytes() const
{
    return counted.load();
}

ReadRefusal::ReadRefusal(const QString &path, int error)
{
    struct stat st {};
    // A path that cannot be stat'ed leaves reads unrefused.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return;
    refusedDevice = st.st_dev;
    refusedInode = st.st_ino;
    refusedError = error;
    refusedReads.store(0);
    // Stored last, so a read that sees refusing also sees the identity and error stored above.
    refusing.store(true);
}

ReadRefusal::~ReadRefusal()
{
    refusing.store(false);
}

int ReadRefusal::refused() const
{
    return refusedReads.load();
}
