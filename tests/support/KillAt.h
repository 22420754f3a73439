#pragma once

// Runs an operation in a child process that is killed at a moment the test chooses,
// as a user's run may be killed (power cut, task manager): at the n-th time the
// operation lets window messages through, or at its first write past a file size.
// Header only: the tests that use it link the core.

#include "core/app/ProgressAndLog.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <climits>
#include <cstdio>
#include <functional>

class PauseCounter : public ProgressSink {
public:
    explicit PauseCounter(int killAt = INT_MAX) : killAt_(killAt) {}
    void processEvents() override
    {
        if (++pauses >= killAt_)
            ::raise(SIGKILL);
    }
    int pauses = 0;

private:
    int killAt_;
};

// How often an uninterrupted run of work lets window messages through.
inline int countPauses(const std::function<void()> &work)
{
    PauseCounter counter;
    setProgressSink(&counter);
    work();
    setProgressSink(nullptr);
    return counter.pauses;
}

// Runs work in a child killed at its pause atPause (or never, with INT_MAX) or at its
// first write past sizeLimit bytes. Answers whether the child was killed.
inline bool runKilled(const std::function<void()> &work, int atPause, rlim_t sizeLimit = RLIM_INFINITY)
{
    const pid_t child = ::fork();
    if (child == 0) {
        PauseCounter killer(atPause);
        setProgressSink(&killer);
        if (sizeLimit != RLIM_INFINITY) {
            // The program ignores SIGXFSZ (a write past the limit fails); the killer's
            // own handler, which the program leaves in place, ends the child there.
            ::signal(SIGXFSZ, [](int) { ::raise(SIGKILL); });
            struct rlimit limit {};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = sizeLimit;
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        work();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status);
}
