/*
 * Wrapped system calls read process-wide atomics set by the two guard classes. A TablesOnAShare
 * stores a mode (and, for OfType, a file system type) in its constructor and puts the mode back to
 * Local in its destructor, while WritesUnderWayUnseen toggles a separate flag, so both can be in
 * effect together. The fstatfs wrappers overwrite f_type after a successful real call, the inotify
 * wrappers fail before reaching the system in the refusing modes, and the preadv2 wrappers refuse
 * non-waiting reads. Each __wrap_ function stands in for the plain call and reaches the real one
 * through its __real_ name.
 */
#include "support/TablesOnAShare.h"

#include <atomic>
#include <cerrno>

#include <sys/uio.h>
#include <sys/vfs.h>

extern "C" {
int __real_fstatfs(int fd, struct statfs *fs);
int __real_fstatfs64(int fd, struct statfs64 *fs);
int __real_inotify_init1(int flags);
int __real_inotify_add_watch(int fd, const char *path, unsigned int mask);
ssize_t __real_preadv2(int fd, const struct iovec *iov, int count, off_t offset, int flags);
ssize_t __real_preadv64v2(int fd, const struct iovec *iov, int count, off64_t offset, int flags);
}

namespace {

enum class Mode { Local, OfType, NoWatchLeft, NoInstanceLeft };
std::atomic<Mode> mode{Mode::Local};
std::atomic<unsigned long> fileSystemType{0};
// Counts only instances the real call gave; one refused in NoInstanceLeft mode is not counted, and
// the count is never reset.
std::atomic<int> instances{0};
std::atomic<bool> underWayUnseen{false};

template <class Fs>
int asSeen(int result, Fs *fs)
{
    if (result == 0 && fs && mode.load() == Mode::OfType)
        fs->f_type = decltype(fs->f_type)(fileSystemType.load());
    return result;
}

} // namespace

extern "C" int __wrap_fstatfs(int fd, struct statfs *fs)
{
    return asSeen(__real_fstatfs(fd, fs), fs);
}

extern "C" int __wrap_fstatfs64(int fd, struct statfs64 *fs)
{
    return asSeen(__real_fstatfs64(fd, fs), fs);
}

extern "C" int __wrap_inotify_init1(int flags)
{
    if (mode.load() == Mode::NoInstanceLeft) {
        errno = EMFILE;
        return -1;
    }
    const int fd = __real_inotify_init1(flags);
    if (fd >= 0)
        ++instances;
    return fd;
}

extern "C" int __wrap_inotify_add_watch(int fd, const char *path, unsigned int mask)
{
    // NoInstanceLeft refuses watches too, so an instance opened earlier is of no more use than
    // none.
    if (mode.load() == Mode::NoWatchLeft || mode.load() == Mode::NoInstanceLeft) {
        errno = ENOSPC;
        return -1;
    }
    return __real_inotify_add_watch(fd, path, mask);
}

namespace {

// The direct read that asks, without waiting, whether a write holds the file's lock.
bool refusedAsUnsupported(int flags)
{
    // Only reads asking RWF_NOWAIT are refused; ordinary reads go through even while the flag is
    // set.
    if (!underWayUnseen.load() || !(flags & RWF_NOWAIT))
        return false;
    errno = EOPNOTSUPP;
    return true;
}

} // namespace

extern "C" ssize_t __wrap_preadv2(int fd, const struct iovec *iov, int count, off_t offset, int flags)
{
    return refusedAsUnsupported(flags) ? -1 : __real_preadv2(fd, iov, count, offset, flags);
}

extern "C" ssize_t __wrap_preadv64v2(int fd, const struct iovec *iov, int count, off64_t offset, int flags)
{
    return refusedAsUnsupported(flags) ? -1 : __real_preadv64v2(fd, iov, count, offset, flags);
}

TablesOnAShare::TablesOnAShare(Why why)
{
    switch (why) {
    case Why::OnAShare:
        fileSystemType.store(kSmb2);
        mode.store(Mode::OfType);
        break;
    case Why::NoWatchLeft:
        mode.store(Mode::NoWatchLeft);
        break;
    case Why::NoInstanceLeft:
        mode.store(Mode::NoInstanceLeft);
        break;
    }
}

TablesOnAShare::TablesOnAShare(OfType type)
{
    fileSystemType.store(type.fileSystemType);
    mode.store(Mode::OfType);
}

TablesOnAShare::~TablesOnAShare()
{
    mode.store(Mode::Local);
}

int TablesOnAShare::instancesGiven()
{
    return instances.load();
}

WritesUnderWayUnseen::WritesUnderWayUnseen()
{
    underWayUnseen.store(true);
}

WritesUnderWayUnseen::~WritesUnderWayUnseen()
{
    underWayUnseen.store(false);
}
