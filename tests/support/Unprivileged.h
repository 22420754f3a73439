#pragma once

// Runs the part of a test that is about permissions as a user they bind. Root passes
// every permission check, and CI runs as root: there the part runs in a child process
// that has dropped to the unprivileged user "nobody" (65534), after the test's folders
// were handed to that user so that it can reach its fixture. As any other user it runs
// in the test's own process. A failure of the child fails the test.

#include "support/ChildPart.h"

#include <QDirIterator>
#include <QFile>
#include <QStringList>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include <gtest/gtest.h>

inline constexpr uid_t kUnprivilegedId = 65534;

inline void handToUnprivilegedUser(const QString &folder)
{
    const auto give = [](const QString &path) {
        EXPECT_EQ(::lchown(QFile::encodeName(path).constData(), kUnprivilegedId, kUnprivilegedId), 0) << path.toStdString();
    };
    give(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        give(it.next());
}

inline void runAsUnprivilegedUser(const QStringList &folders, const std::function<void()> &part)
{
    if (::geteuid() != 0) {
        part();
        return;
    }
    for (const QString &folder : folders)
        handToUnprivilegedUser(folder);
    std::fflush(nullptr);
    const int before = recordedFailures();
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivilegedId) != 0 || ::setuid(kUnprivilegedId) != 0)
            ::_exit(3);
        part();
        endChildPart(before);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the part run as an unprivileged user failed (wait status " << status << ")";
}
