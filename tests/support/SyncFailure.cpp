/*
 * Wraps fsync() and syncfs() at link time (__wrap_ over __real_), so tests can make them fail with
 * EIO or run an action after each success. Each call has its own Seam of atomics, which
 * SyncFailure arms with a count of calls to let through and disarms when destroyed. AfterSync
 * installs one shared action under a mutex. A wrapped call first asks its seam whether to fail;
 * otherwise it makes the real call and, on success, passes the descriptor's path to the action.
 */
#include "support/SyncFailure.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <mutex>
#include <string>

#include <unistd.h>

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
        // fetch_sub returns the old value: with passing 2, the first two calls see 2 and 1 and go
        // through, and the third sees 0 and fails.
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

std::mutex afterSyncMutex;
std::function<void(const std::string &)> afterSyncAction;

// The action of an AfterSync, once for each successful sync; not again for the
// syncs the action makes itself.
void runAfterSync(int fd)
{
    // Per thread, so a sync the action makes on the same thread returns here without running the
    // action again.
    static thread_local bool running = false;
    std::function<void(const std::string &)> action;
    {
        const std::lock_guard lock(afterSyncMutex);
        // Copied under the lock and run outside it: a sync inside the action would otherwise lock
        // the mutex twice and deadlock.
        action = afterSyncAction;
    }
    if (!action || running)
        return;
    char path[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    // readlink writes no terminator, so only the n bytes are used; a failed read skips the action.
    const ssize_t n = ::readlink(link.c_str(), path, sizeof path - 1);
    if (n <= 0)
        return;
    running = true;
    action(std::string(path, size_t(n)));
    running = false;
}

// The real call's answer, the action of an AfterSync run after a success.
int afterRealSync(int result, int fd)
{
    if (result == 0) {
        // errno is kept so the caller of a successful sync sees it as the real call left it.
        const int saved = errno;
        runAfterSync(fd);
        errno = saved;
    }
    return result;
}

} // namespace

extern "C" int __wrap_fsync(int fd)
{
    if (seam(SyncFailure::Call::Fsync).fails()) {
        errno = EIO;
        return -1;
    }
    return afterRealSync(__real_fsync(fd), fd);
}

extern "C" int __wrap_syncfs(int fd)
{
    if (seam(SyncFailure::Call::Syncfs).fails()) {
        errno = EIO;
        return -1;
    }
    return afterRealSync(__real_syncfs(fd), fd);
}

SyncFailure::SyncFailure(Call call, int passing) : call_(call)
{
    Seam &s = seam(call);
    // The count and tally are set before arming, so a call that sees armed reads the new count.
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

AfterSync::AfterSync(std::function<void(const std::string &path)> action)
{
    const std::lock_guard lock(afterSyncMutex);
    afterSyncAction = std::move(action);
}

AfterSync::~AfterSync()
{
    const std::lock_guard lock(afterSyncMutex);
    afterSyncAction = nullptr;
}
