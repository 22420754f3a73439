#pragma once

// A part of a test run in a child process: one that may wait for ever (the open of a
// FIFO) is ended by the system after a time limit instead of holding the test, and one
// that changes the process (its user) leaves the test's own process as it was. The
// child's failures are reported where they happen; it ends with status 1 when it added
// any, whatever failures the test had recorded before it was forked.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include <gtest/gtest.h>

// How many failures the running test has recorded.
inline int recordedFailures()
{
    const ::testing::TestResult *result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    int failures = 0;
    for (int i = 0; i < result->total_part_count(); ++i)
        failures += result->GetTestPartResult(i).failed() ? 1 : 0;
    return failures;
}

// Ends a forked child: status 1 when it recorded failures beyond `before`.
[[noreturn]] inline void endChildPart(int before)
{
    std::fflush(nullptr);
    ::_exit(recordedFailures() > before ? 1 : 0);
}

// Runs part in a child that the system ends after `seconds`; answers the child's wait
// status, which is 0 when the part ended in time and added no failure.
inline int runPartWithinSeconds(unsigned seconds, const std::function<void()> &part)
{
    std::fflush(nullptr);
    const int before = recordedFailures();
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(seconds); // SIGALRM's default action ends the child
        part();
        endChildPart(before);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}
