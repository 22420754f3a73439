/*
 * An atomic flag, set by the constructor and cleared by the destructor, makes the wrapped link()
 * fail with EPERM and count each failure. The count resets at each construction.
 */
#include "support/LinkFailure.h"

#include <atomic>
#include <cerrno>

extern "C" int __real_link(const char *from, const char *to);

namespace {

std::atomic<bool> armed{false};
std::atomic<int> failedCalls{0};

} // namespace

extern "C" int __wrap_link(const char *from, const char *to)
{
    if (armed.load()) {
        failedCalls.fetch_add(1);
        errno = EPERM;
        return -1;
    }
    return __real_link(from, to);
}

LinkFailure::LinkFailure()
{
    failedCalls.store(0);
    armed.store(true);
}

LinkFailure::~LinkFailure()
{
    armed.store(false);
}

int LinkFailure::failed() const
{
    return failedCalls.load();
}
