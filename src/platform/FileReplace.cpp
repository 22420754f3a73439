#include "platform/FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <functional>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

QString systemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

QString randomSuffix()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    for (int i = 0; i < 6; ++i)
        suffix += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
    return suffix;
}

// What follows "~<name>": ".<6>", also twice or three times where a writer of its own
// (a table, libzip) made its temporary beside ours; those names begin with "~~".
const QRegularExpression &temporarySuffix()
{
    static const QRegularExpression pattern(QStringLiteral("^(\\.[A-Za-z0-9]{6}){1,3}$"));
    return pattern;
}

bool isRegularNoFollow(const QString &path)
{
    struct stat st {};
    return ::lstat(nativePath(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Data already renamed into place stays; a folder that cannot be synced (some file
// systems refuse) changes nothing about what was written.
void syncFolder(const QString &folder)
{
    const int fd = ::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QString resolvedTarget(const QString &path)
{
    const QFileInfo requested(path);
    if (!requested.isSymLink())
        return requested.absoluteFilePath();
    return requested.exists() ? requested.canonicalFilePath() : requested.symLinkTarget();
}

// Whether the target may be replaced; its status when it exists.
bool checkTarget(const QString &target, bool &existed, struct stat &st, QString &reason)
{
    existed = ::lstat(nativePath(target).constData(), &st) == 0;
    if (!existed && errno != ENOENT) {
        reason = systemReason(errno);
        return false;
    }
    if (!existed)
        return true;
    if (!S_ISREG(st.st_mode)) {
        reason = QStringLiteral("не е обикновен файл");
        return false;
    }
    if (st.st_nlink > 1) {
        reason = QStringLiteral("файлът има и други имена (твърди връзки), които биха останали със старото съдържание");
        return false;
    }
    if (::access(nativePath(target).constData(), W_OK) != 0) {
        reason = systemReason(errno);
        return false;
    }
    return true;
}

// Another user's file keeps its owner where the system allows it; where it does not,
// at least its group. A new file takes the mode the user's mask gives.
void keepOwnership(int fd, bool existed, const struct stat &target)
{
    if (existed) {
        if (::fchown(fd, target.st_uid, target.st_gid) != 0)
            (void)::fchown(fd, uid_t(-1), target.st_gid);
        (void)::fchmod(fd, target.st_mode & 07777);
    } else {
        (void)::fchmod(fd, 0666 & ~currentUmask());
    }
}

// Syncs the file open on fd, checks it is regular and of the expected size (when
// given), gives it the target's owner and mode, closes fd, renames the file over the
// target and syncs the folder. fd is closed in every case.
bool finishAndRename(int fd, const QString &temporary, const QString &target, bool existed, const struct stat &targetStat,
                     qint64 expectedSize, QString &reason)
{
    const auto failWith = [&](const QString &why) {
        ::close(fd);
        reason = why;
        return false;
    };
    if (::fsync(fd) != 0)
        return failWith(systemReason(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return failWith(systemReason(errno));
    if (!S_ISREG(st.st_mode))
        return failWith(QStringLiteral("не е обикновен файл"));
    if (expectedSize >= 0 && qint64(st.st_size) != expectedSize)
        return failWith(QStringLiteral("записани са %1 от %2 байта").arg(qint64(st.st_size)).arg(expectedSize));
    keepOwnership(fd, existed, targetStat);
    if (::close(fd) != 0) {
        reason = systemReason(errno);
        return false;
    }
    if (::rename(nativePath(temporary).constData(), nativePath(target).constData()) != 0) {
        reason = systemReason(errno);
        return false;
    }
    syncFolder(QFileInfo(target).path());
    return true;
}

} // namespace

FileReplacement::FileReplacement(const QString &target) : requested_(target) {}

FileReplacement::~FileReplacement()
{
    discard();
}

bool FileReplacement::fail(const QString &reason)
{
    error_ = reason;
    discard();
    return false;
}

bool FileReplacement::failErrno()
{
    return fail(systemReason(errno));
}

bool FileReplacement::begin()
{
    discard();
    error_.clear();
    written_ = 0;
    usedWrite_ = false;
    target_ = resolvedTarget(requested_);
    QString reason;
    if (!checkTarget(target_, targetExisted_, targetStat_, reason))
        return fail(reason);

    const QFileInfo info(target_);
    removeLeftoverTemporaries(info.path(), info.fileName());
    // Created readable by the owner alone until it takes the target's owner and mode.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary_ = info.dir().filePath(QLatin1Char('~') + info.fileName() + QLatin1Char('.') + randomSuffix());
        fd_ = ::open(nativePath(temporary_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ >= 0 || errno != EEXIST)
            break;
    }
    if (fd_ < 0) {
        const int code = errno;
        temporary_.clear();
        return fail(systemReason(code));
    }
    begun_ = true;
    return true;
}

bool FileReplacement::write(const QByteArray &bytes)
{
    if (fd_ < 0)
        return fail(error_.isEmpty() ? systemReason(EBADF) : error_);
    usedWrite_ = true;
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failErrno();
        }
        if (n == 0)
            return fail(systemReason(EIO));
        data += n;
        left -= n;
        written_ += n;
    }
    return true;
}

bool FileReplacement::commit(qint64 expectedSize)
{
    if (!begun_)
        return fail(error_.isEmpty() ? systemReason(EBADF) : error_);
    if (!usedWrite_) {
        // A writer of its own may have put a new file at the temporary path.
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = ::open(nativePath(temporary_).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd_ < 0)
            return failErrno();
    } else if (expectedSize < 0) {
        expectedSize = written_;
    }
    const int fd = fd_;
    fd_ = -1;
    QString reason;
    if (!finishAndRename(fd, temporary_, target_, targetExisted_, targetStat_, expectedSize, reason))
        return fail(reason);
    temporary_.clear();
    begun_ = false;
    return true;
}

void FileReplacement::discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.isEmpty()) {
        ::unlink(nativePath(temporary_).constData());
        temporary_.clear();
    }
    begun_ = false;
}

bool replaceFileContents(const QString &path, const QByteArray &bytes, QString *error)
{
    FileReplacement file(path);
    if (file.begin() && file.write(bytes) && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

bool renameIntoPlace(const QString &temporary, const QString &path, QString *error)
{
    const QString target = resolvedTarget(path);
    bool existed = false;
    struct stat targetStat {};
    QString reason;
    bool done = false;
    if (checkTarget(target, existed, targetStat, reason)) {
        const int fd = ::open(nativePath(temporary).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            reason = systemReason(errno);
        else
            done = finishAndRename(fd, temporary, target, existed, targetStat, -1, reason);
    }
    if (!done && error)
        *error = reason;
    return done;
}

bool syncFileToDisk(const QString &path, QString *error)
{
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    int code = fd < 0 ? errno : 0;
    if (fd >= 0) {
        if (::fsync(fd) != 0)
            code = errno;
        ::close(fd);
    }
    if (code != 0 && error)
        *error = systemReason(code);
    return code == 0;
}

bool createEmptyFile(const QString &path, QString *error)
{
    const int fd = ::open(nativePath(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    int code = fd < 0 ? errno : 0;
    if (fd >= 0) {
        if (::fsync(fd) != 0)
            code = errno;
        if (::close(fd) != 0 && code == 0)
            code = errno;
        if (code != 0)
            ::unlink(nativePath(path).constData());
        else
            syncFolder(QFileInfo(path).path());
    }
    if (code == EEXIST)
        return true;
    if (code != 0 && error)
        *error = systemReason(code);
    return code == 0;
}

QString fileWriteFailureText(const QString &path, const QString &reason)
{
    return QStringLiteral("Не може да бъде записан файл %1 (%2)").arg(QDir::toNativeSeparators(path), reason);
}

namespace {

int removeMatching(const QString &folder, const QStringList &filters,
                   const std::function<bool(const QString &entry)> &ours)
{
    const QDir dir(folder);
    int removed = 0;
    for (const QString &entry : dir.entryList(filters, QDir::Files | QDir::Hidden | QDir::System)) {
        const QString path = dir.filePath(entry);
        if (ours(entry) && isRegularNoFollow(path) && QFile::remove(path))
            ++removed;
    }
    return removed;
}

} // namespace

int removeLeftoverTemporaries(const QString &folder, const QString &name)
{
    return removeMatching(folder, {QStringLiteral("~*")}, [&](const QString &entry) {
        qsizetype tildes = 0;
        while (tildes < entry.size() && entry[tildes] == u'~')
            ++tildes;
        const QStringView rest = QStringView(entry).mid(tildes);
        // Tables used to be rebuilt as "~<table>" before this writer took over.
        if (tildes == 1 && rest == name)
            return true;
        return rest.startsWith(name) && temporarySuffix().match(rest.mid(name.size())).hasMatch();
    });
}

int sweepLeftoverTemporaries(const QString &folder, const QStringList &extensions)
{
    const QDir dir(folder);
    return removeMatching(folder, {QStringLiteral("~*")}, [&](const QString &entry) {
        qsizetype tildes = 0;
        while (tildes < entry.size() && entry[tildes] == u'~')
            ++tildes;
        QString base = entry.mid(tildes);
        for (int i = 0; i < 3; ++i) {
            const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
            if (dot < 0 || !temporarySuffix().match(base.mid(dot)).hasMatch())
                break;
            base.truncate(dot);
            if (extensions.contains(QFileInfo(base).suffix(), Qt::CaseInsensitive))
                return true;
        }
        return tildes == 1 && base == entry.mid(1) && base.endsWith(QStringLiteral(".dbf"), Qt::CaseInsensitive)
               && dir.exists(base);
    });
}
