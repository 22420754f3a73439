#include "support/SyncFailure.h"

#include <atomic>
#include <cerrno>

extern "C" {
int __real_fsync(int fd);
int __real_syncfs(int fd);
}

namespace {

struct Seam {
    std::atomic<bool> armed{false};
    std::atomic<int> passing{0};
    std::atomic<int> failed{0};

    // The real call, or a failure once the calls to let through are used up.
    bool fails()
    {
        if (!armed.load())
            return false;
        if (passing.fetch_sub(1) > 0)
            return false;
        failed.fetch_add(1);
        return true;
    }
};

Seam &seam(SyncFailure::Call call)
{
    static Seam fsyncSeam;
    static Seam syncfsSeam;
    return call == SyncFailure::Call::Fsync ? fsyncSeam : syncfsSeam;
}

} // namespace

extern "C" int __wrap_fsync(int fd)
{
    if (seam(SyncFailure::Call::Fsync).fails()) {
        errno = EIO;
        return -1;
    }
    return __real_fsync(fd);
}

extern "C" int __wrap_syncfs(int fd)
{
    if (seam(SyncFailure::Call::Syncfs).fails()) {
        errno = EIO;
        return -1;
    }
    return __real_syncfs(fd);
}

SyncFailure::SyncFailure(Call call, int passing) : call_(call)
{
    Seam &s = seam(call);
    s.passing.store(passing);
    s.failed.store(0);
    s.armed.store(true);
}

SyncFailure::~SyncFailure()
{
    seam(call_).armed.store(false);
}

int SyncFailure::failed() const
{
    return seam(call_).failed.load();
}
