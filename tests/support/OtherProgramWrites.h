#pragma once

// Another program's writes to a table by the paths the system has besides write(2): a store
// through a shared memory map, with or without msync, and an asynchronous write
// (io_submit), none of which the system reports as it ends; and what this machine lets a
// test make of them (SystemPaths).

#include "support/StandingWrite.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <linux/aio_abi.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// Bytes written at an offset of the file.
struct Patch {
    qint64 at = 0;
    QByteArray bytes;
};

inline long ioSetup(unsigned n, aio_context_t *context)
{
    return ::syscall(SYS_io_setup, n, context);
}

inline long ioDestroy(aio_context_t context)
{
    return ::syscall(SYS_io_destroy, context);
}

// size bytes at `at` (at the descriptor's position when at < 0), in writes of chunk bytes
// (0: as many as the system takes).
inline bool writeAll(int fd, const char *bytes, qint64 size, qint64 at, int chunk)
{
    for (qint64 done = 0; done < size;) {
        const qint64 want = chunk > 0 ? qMin<qint64>(chunk, size - done) : size - done;
        const ssize_t n = at >= 0 ? ::pwrite(fd, bytes + done, size_t(want), off_t(at + done))
                                  : ::write(fd, bytes + done, size_t(want));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The patch stored through a shared map of the file made for it, then unmapped.
inline bool storeThroughMap(int fd, const Patch &patch, bool sync)
{
    const qint64 page = ::sysconf(_SC_PAGESIZE);
    const qint64 start = patch.at / page * page;
    const size_t length = size_t(patch.at + patch.bytes.size() - start);
    void *map = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, off_t(start));
    if (map == MAP_FAILED)
        return false;
    std::memcpy(static_cast<char *>(map) + (patch.at - start), patch.bytes.constData(), size_t(patch.bytes.size()));
    const bool synced = !sync || ::msync(map, length, MS_SYNC) == 0;
    ::munmap(map, length);
    return synced;
}

// The patches as one io_submit(), waited for.
inline bool writeAsync(aio_context_t context, int fd, const QList<Patch> &patches)
{
    std::vector<iocb> blocks(size_t(patches.size()));
    std::vector<iocb *> pointers;
    for (qsizetype i = 0; i < patches.size(); ++i) {
        iocb &block = blocks[size_t(i)];
        std::memset(&block, 0, sizeof block);
        block.aio_lio_opcode = IOCB_CMD_PWRITE;
        block.aio_fildes = quint32(fd);
        block.aio_buf = quint64(quintptr(patches.at(i).bytes.constData()));
        block.aio_nbytes = quint64(patches.at(i).bytes.size());
        block.aio_offset = patches.at(i).at;
        pointers.push_back(&block);
    }
    if (::syscall(SYS_io_submit, context, long(pointers.size()), pointers.data()) != long(pointers.size()))
        return false;
    std::vector<io_event> events(pointers.size());
    for (size_t got = 0; got < events.size();) {
        const long n = ::syscall(SYS_io_getevents, context, 1L, long(events.size() - got), events.data() + got, nullptr);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += size_t(n);
    }
    for (size_t i = 0; i < events.size(); ++i) {
        const iocb *block = reinterpret_cast<const iocb *>(quintptr(events[i].obj));
        if (events[i].res != qint64(block->aio_nbytes))
            return false;
    }
    return true;
}

// Whether a store through a shared map of a file in folder changes the file's times.
inline bool mapStoreChangesTimes(const QString &folder, bool sync)
{
    const QString path = folder + QStringLiteral("/map-probe");
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const long page = ::sysconf(_SC_PAGESIZE);
    bool changed = false;
    if (::ftruncate(fd, page) == 0) {
        struct stat before {};
        ::fstat(fd, &before);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        void *map = ::mmap(nullptr, size_t(page), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (map != MAP_FAILED) {
            static_cast<char *>(map)[10] = 'x';
            if (sync)
                ::msync(map, size_t(page), MS_SYNC);
            ::munmap(map, size_t(page));
            struct stat after {};
            ::fstat(fd, &after);
            changed = after.st_mtim.tv_sec != before.st_mtim.tv_sec || after.st_mtim.tv_nsec != before.st_mtim.tv_nsec;
        }
    }
    ::close(fd);
    ::unlink(name.constData());
    return changed;
}

// What this machine lets a test do, found once.
struct SystemPaths {
    bool async = false;
    bool mapTimes = false;       // a store through a map changes the file's times
    bool mapSyncTimes = false;   // ... with msync
    bool standing = false;       // a write(2) made to stand still
    bool standingAsync = false;  // an asynchronous write made to stand still
    QStringList notTaken;
};

inline SystemPaths systemPaths(const QString &folder)
{
    SystemPaths paths;
    aio_context_t context = 0;
    paths.async = ioSetup(4, &context) == 0;
    if (paths.async)
        ioDestroy(context);
    else
        paths.notTaken << QStringLiteral("asynchronous writes (io_setup: %1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    // Where a store through a map changes neither times, size nor reports, nothing can show it
    // (tmpfs): not asked for.
    paths.mapTimes = mapStoreChangesTimes(folder, false);
    paths.mapSyncTimes = mapStoreChangesTimes(folder, true);
    if (!paths.mapTimes)
        paths.notTaken << QStringLiteral("stores through a map (they change no file time here)");
    if (!paths.mapSyncTimes)
        paths.notTaken << QStringLiteral("stores through a map with msync (they change no file time here)");
    const QString probe = folder + QStringLiteral("/standing-probe");
    for (const auto through : {StandingWrite::How::Write, StandingWrite::How::Asynchronous}) {
        if (through == StandingWrite::How::Asynchronous && !paths.async)
            continue;
        {
            QFile file(probe);
            (void)(file.open(QIODevice::WriteOnly) && file.write(QByteArray(3 * 4096, 'x')));
        }
        StandingWrite write(probe, QByteArray(3 * 4096, 'y'), std::chrono::milliseconds(30), through);
        const bool stood = write.refused().isEmpty() && write.start() && write.waitEnded();
        const bool asynchronous = through == StandingWrite::How::Asynchronous;
        (asynchronous ? paths.standingAsync : paths.standing) = stood;
        if (!stood) {
            paths.notTaken << QStringLiteral("%1 standing still (%2)")
                                  .arg(asynchronous ? QStringLiteral("asynchronous writes") : QStringLiteral("writes"),
                                       write.refused().isEmpty() ? QStringLiteral("it never stood") : write.refused());
        }
    }
    QFile::remove(probe);
    return paths;
}
