/*
 * Reads a user-given file whole only when it is a regular file within a size limit. A QFileInfo
 * check comes first, and on refusal regularFileRefusal stats the path to name the reason. The read
 * opens without blocking, checks the type again on the descriptor and uses pread, so a path
 * swapped after the check is still caught.
 */
#include "platform/FileRead.h"

#include "platform/FileErrors.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

bool isRegularFileOfSaneSize(const QString &path, qint64 maxSize)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() <= maxSize;
}

QString regularFileRefusal(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        const int code = errno;
        struct stat link {};
        // stat follows links, so ENOENT together with a link found by lstat means a link to
        // nothing.
        if (code == ENOENT && ::lstat(name.constData(), &link) == 0 && S_ISLNK(link.st_mode))
            return brokenLinkReason();
        return fileErrorReason(code);
    }
    return S_ISREG(st.st_mode) ? QString() : notRegularFileReason();
}

bool readRegularFile(const QString &path, QByteArray &bytes, QString *error, qint64 maxSize)
{
    bytes.clear();
    if (!isRegularFileOfSaneSize(path, maxSize)) {
        if (error) {
            *error = regularFileRefusal(path);
            // The refusal is empty for a regular file, so the pre-check failed on size, or the
            // path changed between the two looks.
            if (error->isEmpty())
                *error = QStringLiteral("не е обикновен файл с допустим размер");
        }
        return false;
    }
    const auto fail = [&](int code) {
        bytes.clear();
        if (error)
            *error = fileErrorReason(code);
        return false;
    };
    // Opened without waiting, in case a FIFO took the file's place since it was looked at.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return fail(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int code = errno;
        ::close(fd);
        return fail(code);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        if (error)
            *error = notRegularFileReason();
        return false;
    }
    // Read no more than the limit even if the file grew after it was looked at.
    bytes.resize(std::min(qint64(st.st_size), maxSize));
    qint64 got = 0;
    // For example, a 300 MiB file under the 256 MiB default fills a 256 MiB buffer. A shrunk file
    // stops at n == 0, and the resize afterwards keeps only the bytes read.
    while (got < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + got, size_t(bytes.size() - got), off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int code = errno;
            ::close(fd);
            return fail(code);
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    bytes.resize(got);
    return true;
}
