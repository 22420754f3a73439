#include "support/TablesOnAShare.h"

#include <atomic>
#include <cerrno>

#include <sys/vfs.h>

extern "C" {
int __real_fstatfs(int fd, struct statfs *fs);
int __real_fstatfs64(int fd, struct statfs64 *fs);
int __real_inotify_add_watch(int fd, const char *path, unsigned int mask);
}

namespace {

enum class Mode { Local, OnAShare, NoWatchLeft };
std::atomic<Mode> mode{Mode::Local};

// What an SMB2 share gives as its file system type.
constexpr long kSmb2 = 0xFE534D42;

template <class Fs>
int asSeen(int result, Fs *fs)
{
    if (result == 0 && fs && mode.load() == Mode::OnAShare)
        fs->f_type = kSmb2;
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
    mode.store(why == Why::OnAShare ? Mode::OnAShare : Mode::NoWatchLeft);
}

TablesOnAShare::~TablesOnAShare()
{
    mode.store(Mode::Local);
}
