#pragma once

// File systems with coarse file times, for the tests of what the programs show after
// another program changed a table: FAT keeps times to two seconds, many network shares
// and ext2 with small inodes to one. A test either has the tables see rounded times
// (CoarseFileTimes) or, as root where loop devices work, runs on a real ext2 made with
// 128-byte inodes (CoarseTimesMount).

#include "platform/DbfTable.h"
#include "platform/FileStamp.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QProcess>
#include <QThread>

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

// The tables see file times rounded down to whole units of `seconds` while it lives.
class CoarseFileTimes {
public:
    explicit CoarseFileTimes(int seconds) { FileStamp::roundTimesForTests(seconds); }
    ~CoarseFileTimes() { FileStamp::roundTimesForTests(0); }
    CoarseFileTimes(const CoarseFileTimes &) = delete;
    CoarseFileTimes &operator=(const CoarseFileTimes &) = delete;
};

// Sleeps until a new unit of `seconds` of the wall clock has just begun, so that what the
// test does next falls within one unit of file times.
inline void waitForFreshTimeUnit(int seconds)
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const qint64 intoUnit = qint64(now.tv_sec % seconds) * 1000 + now.tv_nsec / 1'000'000;
    QThread::msleep(quint64(seconds * 1000 - intoUnit + 10));
}

// The file's times as a file system with units of `seconds` keeps them, with its size:
// equal before and after a change when the change cannot be told by them.
inline QList<qint64> coarseStamp(const QString &path, int seconds)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {qint64(st.st_mtim.tv_sec) / seconds, qint64(st.st_ctim.tv_sec) / seconds, qint64(st.st_size)};
}

// Another program's write over part of a file, in place, leaving its times to the system.
inline bool writeInPlace(const QString &path, qint64 offset, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && f.seek(offset) && f.write(bytes) == bytes.size();
}

// A small ext2 with one-second file times, mounted over a loop device for the test's
// life and unmounted however the test ends. Needs root, mkfs.ext2 and loop devices;
// where one is missing, reason() says which and the test skips.
class CoarseTimesMount {
public:
    CoarseTimesMount()
    {
        if (::geteuid() != 0) {
            reason_ = QStringLiteral("not root");
            return;
        }
        const QString image = dir_.file(QStringLiteral("fs.img"));
        mountPoint_ = dir_.file(QStringLiteral("mnt"));
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(8 * 1024 * 1024)) {
            reason_ = QStringLiteral("no room for the image");
            return;
        }
        file.close();
        const QString mkfs = QFile::exists(QStringLiteral("/usr/sbin/mkfs.ext2")) ? QStringLiteral("/usr/sbin/mkfs.ext2")
                                                                                  : QStringLiteral("mkfs.ext2");
        if (run(mkfs, {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-I"),
                                              QStringLiteral("128"), image})
            != 0) {
            reason_ = QStringLiteral("mkfs.ext2 failed or is missing");
            return;
        }
        if (::mkdir(QFile::encodeName(mountPoint_).constData(), 0700) != 0
            || run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), image, mountPoint_}) != 0) {
            reason_ = QStringLiteral("no loop mount here");
            return;
        }
        mounted_ = true;
    }
    ~CoarseTimesMount()
    {
        if (mounted_ && run(QStringLiteral("umount"), {mountPoint_}) != 0)
            run(QStringLiteral("umount"), {QStringLiteral("-l"), mountPoint_});
    }
    CoarseTimesMount(const CoarseTimesMount &) = delete;
    CoarseTimesMount &operator=(const CoarseTimesMount &) = delete;

    bool isMounted() const { return mounted_; }
    QString path() const { return mountPoint_; }
    QString reason() const { return reason_; }

private:
    static int run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, arguments);
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    TestDir dir_;
    QString mountPoint_;
    QString reason_;
    bool mounted_ = false;
};
