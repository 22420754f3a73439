/*
 * Routes shapelib's file calls for ".dbf" requests straight to the system. hookOpen takes the
 * descriptor handed over in tlsOpenedFd, or else opens tlsTarget, and wraps it in a HookFile that
 * keeps its own position. Reads come from the held bytes when the table is held, and by pread
 * otherwise. Writes go by pwrite, keep the held copy or header in step, and record the first
 * failure. writeError, closeDbf and refusedWriteMessage read that failure back, since shapelib
 * drops it.
 */
#include "platform/DbfHooks.h"

#include "platform/DbfHeader.h"
#include "platform/FileErrors.h"
#include "platform/FileReplace.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace dbf {

thread_local QByteArray tlsTarget;
thread_local QByteArray tlsShapelibError;
// The failure of the last file the hooks closed (0 when none): shapelib's close
// answers nothing.
thread_local int tlsCloseError = 0;
thread_local int tlsOpenedFd = -1;
thread_local QByteArray tlsOpenedContent;
thread_local bool tlsHoldsContent = false;

namespace {

std::atomic<qint64> contentLimitForTests{0};

} // namespace

qint64 contentLimit()
{
    const qint64 lowered = contentLimitForTests.load(std::memory_order_relaxed);
    // For example, a test storing 4096 sends any table past 4096 bytes to the file; 0 gives
    // kContentLimit.
    return lowered > 0 ? lowered : kContentLimit;
}

void setContentLimitForTests(qint64 bytes)
{
    // A negative value is stored as 0, so it too puts kContentLimit back.
    contentLimitForTests.store(qMax<qint64>(0, bytes), std::memory_order_relaxed);
}

HookFile *hookFile(SAFile file)
{
    return reinterpret_cast<HookFile *>(file);
}

bool isDbfRequest(const char *name)
{
    const QByteArray n(name);
    // The suffix is compared in any letter case, so "t.DBF" passes while "t.cpg" does not, and
    // hookOpen answers null for it.
    return n.size() >= 4 && n.right(4).toLower() == ".dbf";
}

SAFile hookOpen(const char *name, const char *access)
{
    if (!isDbfRequest(name))
        return nullptr;
    const QByteArray a(access);
    int flags = O_CLOEXEC;
    if (a.startsWith('w'))
        flags |= O_CREAT | O_TRUNC | (a.contains('+') ? O_RDWR : O_WRONLY);
    else
        flags |= a.contains('+') ? O_RDWR : O_RDONLY;
    // The name asked for is never opened: a descriptor handed over in tlsOpenedFd is taken, else
    // tlsTarget is opened.
    const int fd = tlsOpenedFd >= 0 ? tlsOpenedFd : ::open(tlsTarget.constData(), flags, 0666);
    // The handed-over descriptor and bytes are cleared before the failure check, so they serve
    // this one open only.
    tlsOpenedFd = -1;
    QByteArray content = std::exchange(tlsOpenedContent, {});
    const bool holdsContent = std::exchange(tlsHoldsContent, false);
    if (fd < 0)
        return nullptr;
    auto *file = new HookFile;
    file->fd = fd;
    (holdsContent ? file->content : file->head) = std::move(content);
    file->holdsContent = holdsContent;
    return reinterpret_cast<SAFile>(file);
}

qint64 readAt(int fd, char *into, qint64 size, quint64 at)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, into + done, size_t(size - done), off_t(at + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

SAOffset hookRead(void *p, SAOffset size, SAOffset count, SAFile handle)
{
    HookFile *file = hookFile(handle);
    const qint64 wanted = qint64(size * count);
    if (wanted <= 0)
        return 0;
    char *into = static_cast<char *>(p);
    qint64 got = 0;
    if (file->holdsContent) {
        // For example, 100 bytes held, pos 90 and wanted 20 give 10; pos 120 gives 0.
        got = std::clamp<qint64>(file->content.size() - qint64(qMin(file->pos, quint64(file->content.size()))), 0,
                                 wanted);
        if (got > 0)
            std::memcpy(into, file->content.constData() + file->pos, size_t(got));
    } else {
        got = readAt(file->fd, into, wanted, file->pos);
    }
    file->pos += quint64(got);
    // Only whole items are answered: 10 bytes with size 4 answer 2, though pos moved by 10.
    return SAOffset(got) / size;
}

SAOffset hookWrite(void *p, SAOffset size, SAOffset count, SAFile handle)
{
    HookFile *file = hookFile(handle);
    // Once a write has failed, every later one is refused, so nothing lands on top of the failure.
    if (file->error || size == 0)
        return 0;
    const char *from = static_cast<const char *>(p);
    const qint64 wanted = qint64(size * count);
    // A write that grows the file (a new row, the end-of-file mark after it) and fails
    // part-way is undone: the bytes it wrote over are put back and the file cut to its
    // old size, so a refused row leaves the file exactly as it was.
    struct stat st {};
    if (::fstat(file->fd, &st) != 0) {
        file->error = errno;
        return 0;
    }
    const quint64 oldSize = quint64(st.st_size);
    QByteArray overwritten;
    // Only the old bytes from pos to the old end are kept: with a 1000-byte file, pos 990 and 30
    // bytes written, 10 are saved.
    if (file->pos + quint64(wanted) > oldSize && file->pos < oldSize) {
        overwritten.resize(qint64(oldSize - file->pos));
        overwritten.resize(readAt(file->fd, overwritten.data(), overwritten.size(), file->pos));
    }
    qint64 done = 0;
    while (done < wanted) {
        const ssize_t n = ::pwrite(file->fd, from + done, size_t(wanted - done), off_t(file->pos + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            file->error = n < 0 ? errno : EIO;
            break;
        }
        done += n;
    }
    // Only a growing write is undone, and pos then stays; a failed write inside the old size stays
    // as far as it got.
    if (file->error && file->pos + quint64(wanted) > oldSize) {
        if (!overwritten.isEmpty())
            (void)::pwrite(file->fd, overwritten.constData(), size_t(overwritten.size()), off_t(file->pos));
        (void)::ftruncate(file->fd, off_t(oldSize));
        return 0;
    }
    if (file->holdsContent && qint64(file->pos) + done > contentLimit()) {
        // Grown past what is held: from here on read from the file, as a table that was
        // this large when it was opened.
        file->holdsContent = false;
        // The header length, read from bytes 8 and 9 of the held header, bounds what is kept as
        // head.
        file->head = file->content.left(le16(file->content.constData() + 8));
        file->content = QByteArray();
    }
    // Writes that land in the header are copied into head, so a later comparison with the file
    // counts them as expected.
    if (!file->holdsContent && file->pos < quint64(file->head.size()) && done > 0) {
        const qint64 length = qMin<qint64>(done, file->head.size() - qint64(file->pos));
        std::memcpy(file->head.data() + file->pos, from, size_t(length));
    }
    if (file->holdsContent && done > 0) {
        const qint64 end = qint64(file->pos) + done;
        if (end > file->content.size())
            file->content.resize(end, '\0');
        std::memcpy(file->content.data() + file->pos, from, size_t(done));
    }
    file->pos += quint64(done);
    return SAOffset(done) / size;
}

SAOffset hookSeek(SAFile handle, SAOffset offset, int whence)
{
    HookFile *file = hookFile(handle);
    if (whence == SEEK_SET) {
        file->pos = offset;
    } else if (whence == SEEK_CUR) {
        file->pos += offset;
    } else {
        struct stat st {};
        if (::fstat(file->fd, &st) != 0)
            return SAOffset(-1);
        // SEEK_END counts from the file's size on disk; -1 is answered only for a failed fstat.
        file->pos = quint64(st.st_size) + offset;
    }
    return 0;
}

SAOffset hookTell(SAFile handle)
{
    return SAOffset(hookFile(handle)->pos);
}

int hookFlush(SAFile handle)
{
    return hookFile(handle)->error ? EOF : 0;
}

int hookClose(SAFile handle)
{
    HookFile *file = hookFile(handle);
    // A close failure is kept only when there is no earlier one; tlsCloseError carries it past the
    // delete.
    if (::close(file->fd) != 0 && !file->error)
        file->error = errno;
    tlsCloseError = file->error;
    delete file;
    return tlsCloseError ? EOF : 0;
}

int hookRemove(const char *)
{
    return 0;
}

void hookError(const char *message)
{
    tlsShapelibError = message;
}

SAHooks makeHooks()
{
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.FOpen = hookOpen;
    hooks.FRead = hookRead;
    hooks.FWrite = hookWrite;
    hooks.FSeek = hookSeek;
    hooks.FTell = hookTell;
    hooks.FFlush = hookFlush;
    hooks.FClose = hookClose;
    hooks.Remove = hookRemove;
    hooks.Error = hookError;
    return hooks;
}

int writeError(DBFHandle dbf)
{
    // dbf->fp is the HookFile that hookOpen made; a null table answers 0.
    return dbf ? hookFile(dbf->fp)->error : 0;
}

int closeDbf(DBFHandle dbf)
{
    // Cleared first, so a value left by an earlier close is not answered.
    tlsCloseError = 0;
    DBFClose(dbf);
    return tlsCloseError;
}

QString systemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

QString refusedWriteMessage(DBFHandle dbf, const QString &path)
{
    const int error = writeError(dbf);
    // Gives the system's reason when a write failed, and shapelib's last message otherwise.
    return fileWriteFailureText(path, error ? systemReason(error) : QString::fromLatin1(tlsShapelibError));
}

} // namespace dbf
