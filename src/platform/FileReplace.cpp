#include "platform/FileReplace.h"

#include "platform/FileErrors.h"
#include "platform/FileRead.h"
#include "platform/WriteSignals.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <set>
#include <system_error>
#include <sys/file.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

QString systemReason(int code)
{
    return fileErrorReason(code);
}

QString randomSuffix()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    for (int i = 0; i < 6; ++i)
        suffix += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
    return suffix;
}

// A file name takes at most 255 bytes. The temporary's name is kept short enough that
// a writer replacing it in its turn (another 13 bytes) or libzip (7) still makes a legal
// name: a long target's name is cut before its extension, on a character's edge, so the
// sweep still knows the temporary's kind.
constexpr int kTemporaryNameBytes = 255 - 13 - 7;
constexpr int kTemporaryAddedBytes = 13; // "~" ".qta-" six letters "~"

QString shortenedName(const QString &name, int bytes)
{
    if (QFile::encodeName(name).size() <= bytes)
        return name;
    const QString suffix = QFileInfo(name).suffix();
    const QString ending = !suffix.isEmpty() && suffix.size() <= 16 ? QLatin1Char('.') + suffix : QString();
    const int room = bytes - int(QFile::encodeName(ending).size());
    QString head = name.left(name.size() - ending.size());
    while (!head.isEmpty() && QFile::encodeName(head).size() > room) {
        head.chop(1);
        // Half of a surrogate pair is no character.
        if (!head.isEmpty() && head.back().isHighSurrogate())
            head.chop(1);
    }
    return head + ending;
}

QString temporaryNameFor(const QFileInfo &target)
{
    const QString name = shortenedName(target.fileName(), kTemporaryNameBytes - kTemporaryAddedBytes);
    return target.dir().filePath(QLatin1Char('~') + name + QStringLiteral(".qta-") + randomSuffix() + QLatin1Char('~'));
}

int renameWithFlags(const QByteArray &from, const QByteArray &to, unsigned flags)
{
    return int(::syscall(SYS_renameat2, AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), flags));
}

// Whether no other open file, of any process, holds the file open on fd: a program
// that opened an old file before it was replaced would read (or write) a later file's
// contents in it once it is written over. Nothing opens it anew, as only the writer's
// temporary name leads to it. A write lease is granted only to a file nobody else has
// open; where leases cannot be had (another user's file, a file system without them)
// the answer is no.
bool openedHereAlone(int fd)
{
    // Another process's open of the file breaks the lease with a signal that would
    // otherwise end this one; the program sees to it at its start, and the writer makes
    // sure (two system calls, against a file's creation).
    keepWriteSignalsFromEndingProgram();
    if (::fcntl(fd, F_SETLEASE, F_WRLCK) != 0)
        return false;
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
    return true;
}

// Each removal of a file with blocks waits for the disk (a discard on a file system
// mounted with `discard`), so many are removed at once.
void removeFiles(const std::vector<QByteArray> &paths)
{
    const size_t workers = std::min<size_t>(8, (paths.size() + 31) / 32);
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t i = next++; i < paths.size(); i = next++)
            ::unlink(paths[i].constData());
    };
    std::vector<std::thread> threads;
    try {
        for (size_t i = 1; i < workers; ++i)
            threads.emplace_back(work);
    } catch (const std::system_error &) {
        // No more threads to be had: those there are, and this one, remove the rest.
    }
    work();
    for (std::thread &thread : threads)
        thread.join();
}

// "~<name>.qta-<6>~", a form no user's file takes by chance; a writer of its own that
// replaces our temporary in its turn (a table) makes "~~<name>.qta-<6>~.qta-<6>~", and
// libzip adds ".<6>" to the name it is given.
const QRegularExpression &temporaryPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^~+(.+?)\\.qta-[A-Za-z0-9]{6}~(?:\\.qta-[A-Za-z0-9]{6}~)?(?:\\.[A-Za-z0-9]{6})?$"));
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

int openFolder(const QString &folder)
{
    return ::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Data already renamed into place stays; a folder that cannot be synced (some file
// systems refuse) changes nothing about what was written.
void syncFolder(const QString &folder)
{
    const int fd = openFolder(folder);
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
bool checkTarget(const QString &target, bool &existed, struct stat &st, QString &reason, bool allowOtherNames = false)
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
    if (st.st_nlink > 1 && !allowOtherNames) {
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

// The same for a file already closed, whose status is `now`; what it has already is
// not set again (a change of each of thousands of files costs its journal entry).
void keepOwnershipAt(const QByteArray &path, const struct stat &now, bool existed, const struct stat &target)
{
    const mode_t mode = existed ? target.st_mode & 07777 : 0666 & ~currentUmask();
    if (existed && (now.st_uid != target.st_uid || now.st_gid != target.st_gid)) {
        if (::lchown(path.constData(), target.st_uid, target.st_gid) != 0)
            (void)::lchown(path.constData(), uid_t(-1), target.st_gid);
    } else if ((now.st_mode & 07777) == mode) {
        return;
    }
    (void)::chmod(path.constData(), mode);
}

// Syncs every file system that holds one of the folders: all data written there
// before, and the renames done, reach the disk. syncfs reports a write-back error of
// any file since the folder was opened.
bool syncFileSystems(const std::vector<int> &folderFds, QString &reason)
{
    std::set<dev_t> synced;
    for (const int fd : folderFds) {
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            reason = systemReason(errno);
            return false;
        }
        if (synced.insert(st.st_dev).second && ::syncfs(fd) != 0) {
            reason = systemReason(errno);
            return false;
        }
    }
    return true;
}

// The check's answer, asked at the last moment before a rename; empty without one.
QString refusalOf(const ReplaceCheck &check)
{
    return check ? check() : QString();
}

// Checks that the file open on fd, already on the disk, is regular and of the expected
// size (when given), gives it the target's owner and mode, closes fd, renames the file
// over the target when the check lets it and syncs the folder when asked. fd is closed
// in every case.
bool renameSynced(int fd, const QString &temporary, const QString &target, bool existed, const struct stat &targetStat,
                  qint64 expectedSize, bool syncFolderAfter, const ReplaceCheck &check, QString &reason)
{
    const auto failWith = [&](const QString &why) {
        ::close(fd);
        reason = why;
        return false;
    };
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
    if (const QString refused = refusalOf(check); !refused.isEmpty()) {
        reason = refused;
        return false;
    }
    if (::rename(nativePath(temporary).constData(), nativePath(target).constData()) != 0) {
        reason = systemReason(errno);
        return false;
    }
    if (syncFolderAfter)
        syncFolder(QFileInfo(target).path());
    return true;
}

bool finishAndRename(int fd, const QString &temporary, const QString &target, bool existed, const struct stat &targetStat,
                     qint64 expectedSize, const ReplaceCheck &check, QString &reason)
{
    if (::fsync(fd) != 0) {
        reason = systemReason(errno);
        ::close(fd);
        return false;
    }
    return renameSynced(fd, temporary, target, existed, targetStat, expectedSize, true, check, reason);
}

} // namespace

ReplaceCheck unchangedSinceRead(const QString &path, const QByteArray &read, bool *changed)
{
    // A digest, not the bytes: a group holds the checks of a thousand files at once.
    const qsizetype size = read.size();
    const QByteArray digest = QCryptographicHash::hash(read, QCryptographicHash::Sha256);
    return [path, size, digest, changed]() -> QString {
        QByteArray now;
        const bool differs = !readRegularFile(path, now) || now.size() != size
                             || QCryptographicHash::hash(now, QCryptographicHash::Sha256) != digest;
        if (changed)
            *changed = differs;
        return differs ? QStringLiteral("файлът е променен, след като операцията го прочете") : QString();
    };
}

// The shared lock on a folder that every live replacement in it holds; one open folder
// per folder and process, however many replacements (a group holds hundreds).
struct FileReplacement::FolderLock {
    QString path;
    int fd = -1;
    ~FolderLock()
    {
        if (fd >= 0)
            ::close(fd); // lets the lock go
    }

    static std::shared_ptr<FolderLock> acquire(const QString &folder)
    {
        static QMutex mutex;
        static QHash<QString, std::weak_ptr<FolderLock>> held;
        const QMutexLocker locker(&mutex);
        if (std::shared_ptr<FolderLock> lock = held.value(folder).lock())
            return lock;
        auto lock = std::make_shared<FolderLock>();
        lock->path = folder;
        lock->fd = openFolder(folder);
        // Waits only while a sweep holds the folder, which takes moments. A file system
        // without locks writes unguarded, as before; its sweep never gets the folder.
        if (lock->fd >= 0) {
            while (::flock(lock->fd, LOCK_SH) != 0 && errno == EINTR) {
            }
        }
        held.insert(folder, lock);
        return lock;
    }
};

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
    // A write past the file-size limit fails instead of ending the program.
    keepWriteSignalsFromEndingProgram();
    if (!checkBeforeBegin())
        return false;
    const QFileInfo info(target_);
    folder_ = FolderLock::acquire(info.path());
    // Created readable by the owner alone until it takes the target's owner and mode.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary_ = temporaryNameFor(info);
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

bool FileReplacement::checkBeforeBegin()
{
    discard();
    error_.clear();
    written_ = 0;
    usedWrite_ = false;
    reused_ = false;
    replaced_.clear();
    target_ = resolvedTarget(requested_);
    QString reason;
    if (!checkTarget(target_, targetExisted_, targetStat_, reason, allowOtherNames_))
        return fail(reason);
    return true;
}

bool FileReplacement::beginReusing(const QString &spare)
{
    const QByteArray sparePath = nativePath(spare);
    if (!checkBeforeBegin()) {
        ::unlink(sparePath.constData());
        return false;
    }
    const QFileInfo info(target_);
    folder_ = FolderLock::acquire(info.path());
    for (int attempt = 0; attempt < 100 && temporary_.isEmpty(); ++attempt) {
        const QString name = temporaryNameFor(info);
        if (renameWithFlags(sparePath, nativePath(name), RENAME_NOREPLACE) == 0)
            temporary_ = name;
        else if (errno != EEXIST)
            break;
    }
    if (temporary_.isEmpty()) {
        ::unlink(sparePath.constData());
        folder_.reset();
        return false;
    }
    // Written over from its start; closed to others' eyes until it takes the target's
    // owner and mode.
    fd_ = ::open(nativePath(temporary_).constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || !openedHereAlone(fd_)
        || ::fchmod(fd_, 0600) != 0) {
        discard();
        return false;
    }
    reused_ = true;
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

bool FileReplacement::commit(qint64 expectedSize, const ReplaceCheck &check)
{
    if (fd_ >= 0 && usedWrite_ && ::fsync(fd_) != 0)
        return failErrno();
    if (!usedWrite_ && begun_) {
        // A writer of its own may have put a new file at the temporary path.
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = ::open(nativePath(temporary_).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd_ < 0)
            return failErrno();
        if (::fsync(fd_) != 0)
            return failErrno();
    }
    return renameWritten(expectedSize, true, check);
}

bool FileReplacement::renameWritten(qint64 expectedSize, bool syncFolderAfter, const ReplaceCheck &check)
{
    if (!begun_)
        return fail(error_.isEmpty() ? systemReason(EBADF) : error_);
    if (fd_ < 0)
        return fail(systemReason(EBADF));
    if (usedWrite_ && expectedSize < 0)
        expectedSize = written_;
    const int fd = fd_;
    fd_ = -1;
    QString reason;
    if (!renameSynced(fd, temporary_, target_, targetExisted_, targetStat_, expectedSize, syncFolderAfter, check,
                      reason))
        return fail(reason);
    temporary_.clear();
    begun_ = false;
    folder_.reset();
    return true;
}

bool FileReplacement::closeWritten()
{
    struct stat st {};
    if (fd_ < 0 || (reused_ && ::ftruncate(fd_, written_) != 0) || ::fstat(fd_, &st) != 0)
        return failErrno();
    // Without its folder open, the group's sync of the file system does not reach it.
    if ((!folder_ || folder_->fd < 0) && ::fsync(fd_) != 0)
        return failErrno();
    if (qint64(st.st_size) != written_)
        return fail(QStringLiteral("записани са %1 от %2 байта").arg(qint64(st.st_size)).arg(written_));
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        return failErrno();
    return true;
}

bool FileReplacement::renameClosed(const ReplaceCheck &check)
{
    if (!begun_)
        return fail(error_.isEmpty() ? systemReason(EBADF) : error_);
    const QByteArray temporary = nativePath(temporary_);
    struct stat st {};
    if (::lstat(temporary.constData(), &st) != 0)
        return failErrno();
    if (!S_ISREG(st.st_mode))
        return fail(QStringLiteral("не е обикновен файл"));
    if (qint64(st.st_size) != written_)
        return fail(QStringLiteral("записани са %1 от %2 байта").arg(qint64(st.st_size)).arg(written_));
    keepOwnershipAt(temporary, st, targetExisted_, targetStat_);
    if (const QString refused = refusalOf(check); !refused.isEmpty())
        return fail(refused);
    const QByteArray target = nativePath(target_);
    // An exchange leaves the old file under the temporary's name, to be written over
    // as a later file's temporary instead of freed now. Only a regular file is
    // exchanged: anything else put in the target's place meanwhile makes the rename fail
    // as it should.
    struct stat now {};
    if (targetExisted_ && ::lstat(target.constData(), &now) == 0 && S_ISREG(now.st_mode)) {
        if (renameWithFlags(temporary, target, RENAME_EXCHANGE) == 0) {
            struct stat old {};
            if (::lstat(temporary.constData(), &old) != 0 || !S_ISREG(old.st_mode)) {
                renameWithFlags(temporary, target, RENAME_EXCHANGE);
                return fail(QStringLiteral("не е обикновен файл"));
            }
            replaced_ = temporary_;
            replacedAlone_ = old.st_nlink == 1;
            replacedBlocks_ = old.st_blocks;
            temporary_.clear();
            begun_ = false;
            return true;
        }
        // A file system without exchanges (EINVAL) renames.
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return failErrno();
    }
    if (::rename(temporary.constData(), target.constData()) != 0)
        return failErrno();
    temporary_.clear();
    begun_ = false;
    folder_.reset();
    return true;
}

void FileReplacement::discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    // The name is this replacement's own: made with O_EXCL under the folder's lock,
    // which keeps every sweep away from it.
    if (!temporary_.isEmpty()) {
        ::unlink(nativePath(temporary_).constData());
        temporary_.clear();
    }
    begun_ = false;
    folder_.reset();
}

bool replaceFileContents(const QString &path, const QByteArray &bytes, QString *error, const ReplaceCheck &check)
{
    FileReplacement file(path);
    if (file.begin() && file.write(bytes) && file.commit(-1, check))
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

bool renameIntoPlace(const QString &temporary, const QString &path, QString *error, const ReplaceCheck &check)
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
            done = finishAndRename(fd, temporary, target, existed, targetStat, -1, check, reason);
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
    return QStringLiteral("Не може да бъде записан файл %1 (%2)").arg(QDir::toNativeSeparators(path), fileErrorReason(reason));
}

bool isReplacementTemporaryName(const QString &name)
{
    return temporaryPattern().match(name).hasMatch();
}

int sweepLeftoverTemporaries(const QString &folder, const QStringList &extensions)
{
    const int fd = openFolder(folder);
    if (fd < 0)
        return 0;
    // A replacement alive in this or another process holds the folder shared: its
    // temporaries are being written, and the folder is passed over.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return 0;
    }
    const QDir dir(folder);
    int removed = 0;
    for (const QString &entry : dir.entryList({QStringLiteral("~*")}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch match = temporaryPattern().match(entry);
        if (!match.hasMatch() || !extensions.contains(QFileInfo(match.captured(1)).suffix(), Qt::CaseInsensitive))
            continue;
        const QString path = dir.filePath(entry);
        if (isRegularNoFollow(path) && ::unlink(nativePath(path).constData()) == 0)
            ++removed;
    }
    ::close(fd);
    return removed;
}

FileReplaceGroup::FileReplaceGroup(int groupSize) : groupSize_(std::max(1, groupSize)) {}

FileReplaceGroup::~FileReplaceGroup()
{
    discard();
}

void FileReplaceGroup::discard()
{
    pending_.clear(); // each replacement removes its temporary
    checks_.clear();
    removeSpares();
}

bool FileReplaceGroup::failAt(int pendingIndex, const QString &path, const QString &reason)
{
    failedIndex_ = added_ - int(pending_.size()) + pendingIndex;
    failedPath_ = path;
    error_ = reason;
    discard();
    return false;
}

bool FileReplaceGroup::add(const QString &path, const QByteArray &bytes, Check check)
{
    if (failedIndex_ >= 0)
        return false;
    auto file = std::make_unique<FileReplacement>(path);
    if (allowOtherNames_)
        file->allowOtherNames();
    bool begun = false;
    if (Spare spare = takeSpare(bytes.size()); !spare.path.isEmpty())
        begun = file->beginReusing(spare.path);
    if (!begun)
        begun = file->begin();
    if (!begun || !file->write(bytes) || !file->closeWritten()) {
        const QString reason = file->errorString();
        file.reset();
        // The files before the failing one are whole: they are kept.
        if (!flush(false))
            return false;
        ++added_;
        return failAt(-1, path, reason);
    }
    pending_.push_back(std::move(file));
    checks_.push_back(std::move(check));
    ++added_;
    return int(pending_.size()) < groupSize_ || flush(false);
}

FileReplaceGroup::Spare FileReplaceGroup::takeSpare(qint64 bytes)
{
    // The largest old file whose blocks the new contents fill: written over, it frees
    // none. (Blocks of 4 KiB, counted in 512-byte units.)
    const blkcnt_t needed = blkcnt_t((bytes + 4095) / 4096 * 8);
    auto size = spares_.upper_bound(needed);
    if (size == spares_.begin())
        return {};
    --size;
    Spare spare = std::move(size->second.back());
    size->second.pop_back();
    if (size->second.empty())
        spares_.erase(size);
    return spare;
}

void FileReplaceGroup::removeSpares()
{
    std::vector<QByteArray> paths;
    for (const Spare &spare : exchanged_)
        paths.push_back(QFile::encodeName(spare.path));
    for (const auto &[blocks, spares] : spares_) {
        for (const Spare &spare : spares)
            paths.push_back(QFile::encodeName(spare.path));
    }
    // Under the folders' locks, which the spares hold until they are gone.
    removeFiles(paths);
    exchanged_.clear();
    spares_.clear();
}

bool FileReplaceGroup::commit()
{
    return flush(true);
}

bool FileReplaceGroup::flush(bool last)
{
    if (failedIndex_ >= 0)
        return false;
    // Held here, as each rename lets its replacement's hold go. A file in a folder that
    // could not be opened was synced by itself.
    const auto openFolders = [](std::vector<std::shared_ptr<FileReplacement::FolderLock>> folders) {
        std::vector<int> fds;
        for (const auto &folder : folders) {
            if (folder && folder->fd >= 0 && std::find(fds.begin(), fds.end(), folder->fd) == fds.end())
                fds.push_back(folder->fd);
        }
        return fds;
    };
    std::vector<std::shared_ptr<FileReplacement::FolderLock>> folders = unsynced_;
    for (const auto &file : pending_)
        folders.push_back(file->folder_);
    QString reason;
    if (!pending_.empty()) {
        // One sync puts the group's temporaries, and the renames before, on the disk.
        if (!syncFileSystems(openFolders(folders), reason))
            return failAt(0, pending_.front()->requested_, reason);
        unsynced_.clear();
        unsyncedRenames_.clear();
    }
    for (size_t i = 0; i < pending_.size(); ++i) {
        FileReplacement &file = *pending_[i];
        const std::shared_ptr<FileReplacement::FolderLock> folder = file.folder_;
        if (!file.renameClosed(checks_[i])) {
            committed_ += int(i);
            const QString path = file.requested_;
            const QString why = file.errorString();
            for (size_t done = 0; done < i; ++done)
                pending_[done].reset();
            return failAt(int(i), path, why);
        }
        if (unsynced_.empty() || unsynced_.back() != folder)
            unsynced_.push_back(folder);
        unsyncedRenames_.push_back(file.requested_);
        if (!file.replaced_.isEmpty()) {
            if (file.replacedAlone_)
                exchanged_.push_back({file.replaced_, file.replacedBlocks_, folder});
            else
                ::unlink(QFile::encodeName(file.replaced_).constData()); // its other names keep it
        }
    }
    committed_ += int(pending_.size());
    pending_.clear();
    checks_.clear();
    // The old files are written over only once the exchanges are on the disk: else a
    // crash could bring a name back to an old file half written over. A sync that fails
    // here is tried again with the next group's; at the end it is a failed write, as
    // the renames since the last sync may not be on the disk.
    if (last || !exchanged_.empty()) {
        const bool synced = syncFileSystems(openFolders(unsynced_), reason);
        if (synced) {
            unsynced_.clear();
            unsyncedRenames_.clear();
        }
        if (last) {
            removeSpares();
            if (!synced && !unsyncedRenames_.empty())
                return failUnsynced(reason);
        } else if (synced) {
            for (Spare &spare : exchanged_)
                spares_[spare.blocks].push_back(std::move(spare));
            exchanged_.clear();
        }
    }
    return true;
}

bool FileReplaceGroup::failUnsynced(const QString &reason)
{
    // Those files are in place but not known to be on the disk: none of them is
    // counted as committed.
    committed_ -= int(unsyncedRenames_.size());
    failedIndex_ = committed_;
    failedPath_ = unsyncedRenames_.front();
    error_ = reason;
    unsynced_.clear();
    unsyncedRenames_.clear();
    discard();
    return false;
}
