#include "support/TablesOnAShare.h"

#include <atomic>
#include <cerrno>

#include <sys/vfs.h>

extern "C" {
int __real_fstatfs(int fd, struct statfs *fs);
int __real_fstatfs64(int fd, struct statfs64 *fs);
int __real_inotify_init1(int flags);
int __real_inotify_add_watch(int fd, const char *path, unsigned int mask);
}

namespace {

enum class Mode { Local, OfType, NoWatchLeft, NoInstanceLeft };
std::atomic<Mode> mode{Mode::Local};
std::atomic<unsigned long> fileSystemType{0};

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
    return __real_inotify_init1(flags);
}

extern "C" int __wrap_inotify_add_watch(int fd, const char *path, unsigned int mask)
{
    if (mode.load() == Mode::NoWatchLeft) {
        errno = ENOSPC;
        return -1;
    }
    return __real_inotify_add_watch(fd, path, mask);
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
