#include "support/ReadCount.h"

#include "support/DuringRead.h"

#include <atomic>

#include <sys/types.h>

extern "C" {
ssize_t __real_pread(int fd, void *buffer, size_t count, off_t offset);
ssize_t __real_pread64(int fd, void *buffer, size_t count, off_t offset);
}

namespace {

std::atomic<bool> counting{false};
std::atomic<long long> counted{0};

ssize_t counts(ssize_t n)
{
    if (n > 0 && counting.load())
        counted.fetch_add(n);
    return n;
}

} // namespace

extern "C" ssize_t __wrap_pread(int fd, void *buffer, size_t count, off_t offset)
{
    DuringRead::aboutToRead(fd, count, offset);
    const ssize_t n = counts(__real_pread(fd, buffer, count, offset));
    DuringRead::hasRead(fd, count, offset);
    return n;
}

extern "C" ssize_t __wrap_pread64(int fd, void *buffer, size_t count, off_t offset)
{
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
