/*
 * Wraps rename() and unlink() at link time, with hooks held in file-scope function objects under
 * one mutex. A rename first asks the refusal hook, which can fail it with its own errno and no
 * renaming. Otherwise the real call runs, and after a success the after-action is given the path,
 * which for a rename is the source path. The RAII classes set a hook in their constructors and
 * clear it in their destructors.
 */
#include "support/AfterRename.h"

#include <cerrno>
#include <mutex>
#include <utility>

extern "C" {
int __real_rename(const char *from, const char *to);
int __real_unlink(const char *path);
}

namespace {

std::mutex actionMutex;
std::function<void(const std::string &)> afterAction;
std::function<int(const std::string &, const std::string &)> refusal;

// The real call's answer, the action run after a success; not again for the calls the
// action makes itself.
int afterRealCall(int result, const char *path)
{
    // Thread-local, so only calls the action makes on its own thread are skipped; other threads
    // still trigger it.
    static thread_local bool running = false;
    if (result != 0 || running)
        return result;
    std::function<void(const std::string &)> action;
    {
        const std::lock_guard lock(actionMutex);
        // Copied under the lock and run outside it: the action's renames lock the same mutex in
        // __wrap_rename, and holding it here would deadlock them.
        action = afterAction;
    }
    if (action) {
        // Restored afterwards, so the action's own calls leave errno as the real call left it.
        const int saved = errno;
        running = true;
        action(path);
        running = false;
        errno = saved;
    }
    return result;
}

} // namespace

extern "C" int __wrap_rename(const char *from, const char *to)
{
    std::function<int(const std::string &, const std::string &)> refuse;
    {
        const std::lock_guard lock(actionMutex);
        refuse = refusal;
    }
    if (refuse) {
        if (const int code = refuse(from, to); code != 0) {
            errno = code;
            return -1;
        }
    }
    return afterRealCall(__real_rename(from, to), from);
}

extern "C" int __wrap_unlink(const char *path)
{
    return afterRealCall(__real_unlink(path), path);
}

AfterRename::AfterRename(std::function<void(const std::string &path)> action)
{
    const std::lock_guard lock(actionMutex);
    afterAction = std::move(action);
}

AfterRename::~AfterRename()
{
    const std::lock_guard lock(actionMutex);
    afterAction = nullptr;
}

RenameRefusal::RenameRefusal(std::function<int(const std::string &from, const std::string &to)> refuse)
{
    const std::lock_guard lock(actionMutex);
    refusal = std::move(refuse);
}

RenameRefusal::~RenameRefusal()
{
    const std::lock_guard lock(actionMutex);
    refusal = nullptr;
}
