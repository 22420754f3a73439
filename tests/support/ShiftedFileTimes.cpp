/*
 * Wraps stat, fstat and their 64-bit forms at link time and adds a process-wide shift, in seconds,
 * to the modification, change and access times each successful call returns; ShiftedFileTimes sets
 * the shift and its destructor restores zero.
 */
#include "support/ShiftedFileTimes.h"

#include <atomic>

#include <sys/stat.h>

extern "C" {
int __real_stat(const char *path, struct stat *st);
int __real_stat64(const char *path, struct stat64 *st);
int __real_fstat(int fd, struct stat *st);
int __real_fstat64(int fd, struct stat64 *st);
}

namespace {

std::atomic<qint64> shift{0};

template <class Stat>
int shifted(int result, Stat *st)
{
    // Only a successful call is shifted, and nanoseconds are left as they are.
    if (result == 0 && st) {
        const qint64 seconds = shift.load();
        st->st_mtim.tv_sec += seconds;
        st->st_ctim.tv_sec += seconds;
        st->st_atim.tv_sec += seconds;
    }
    return result;
}

} // namespace

extern "C" int __wrap_stat(const char *path, struct stat *st)
{
    return shifted(__real_stat(path, st), st);
}

extern "C" int __wrap_stat64(const char *path, struct stat64 *st)
{
    return shifted(__real_stat64(path, st), st);
}

extern "C" int __wrap_fstat(int fd, struct stat *st)
{
    return shifted(__real_fstat(fd, st), st);
}

extern "C" int __wrap_fstat64(int fd, struct stat64 *st)
{
    return shifted(__real_fstat64(fd, st), st);
}

ShiftedFileTimes::ShiftedFileTimes(qint64 seconds)
{
    shift.store(seconds);
}

ShiftedFileTimes::~ShiftedFileTimes()
{
    shift.store(0);
}
