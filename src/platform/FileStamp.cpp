/*
 * Builds stamps from stat() results and compares them exactly, to the nanosecond, so any change of
 * file, size or time tells two stamps apart. For tests, the times can be rounded down to whole
 * seconds to imitate a coarse file system. steadyNow() reads the monotonic clock.
 */
#include "platform/FileStamp.h"

namespace {

int coarseTimesForTests = 0;

timespec asSeen(timespec t)
{
    if (coarseTimesForTests > 0) {
        // Adding the step before the second modulo keeps the remainder non-negative, so times
        // before 1970 also round down: with 2 seconds, tv_sec -3 gives -3 % 2 = -1, then (-1 + 2)
        // % 2 = 1, so -4.
        t.tv_sec -= ((t.tv_sec % coarseTimesForTests) + coarseTimesForTests) % coarseTimesForTests;
        t.tv_nsec = 0;
    }
    return t;
}

bool sameTime(const timespec &a, const timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

void FileStamp::roundTimesForTests(int seconds)
{
    coarseTimesForTests = qMax(0, seconds);
}

FileStamp FileStamp::of(const struct stat &st)
{
    return {st.st_dev, st.st_ino, st.st_size, asSeen(st.st_mtim), asSeen(st.st_ctim)};
}

FileStamp FileStamp::ofPath(const QByteArray &path)
{
    struct stat st {};
    // A stat that fails leaves the default stamp, whose size of -1 means no file.
    return ::stat(path.constData(), &st) == 0 ? of(st) : FileStamp{};
}

qint64 FileStamp::resolution() const
{
    return modified.tv_nsec != 0 || changed.tv_nsec != 0 ? kFineTimes : kCoarseTimes;
}

bool FileStamp::operator==(const FileStamp &o) const
{
    return device == o.device && inode == o.inode && size == o.size && sameTime(modified, o.modified)
        && sameTime(changed, o.changed);
}

qint64 steadyNow()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}
