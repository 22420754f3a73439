#include "datamanager/ReplacedOtdelFiles.h"

#include "core/record/CompartmentFiles.h"
#include "platform/FileErrors.h"
#include "platform/FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

ReplacedOtdelFiles::~ReplacedOtdelFiles()
{
    discard();
}

namespace {

QString resolvedPath(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.canonicalFilePath() : path;
}

bool isThere(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

QString ReplacedOtdelFiles::keptCopyPath(const QString &path)
{
    const QFileInfo info(path);
    return info.dir().filePath(kKeptCopyPrefix + info.fileName());
}

QString ReplacedOtdelFiles::removeKeptCopy(const QString &kept, const QString &path)
{
    const QByteArray name = QFile::encodeName(kept);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))
        || ::unlink(name.constData()) == 0 || errno == ENOENT)
        return {};
    return QStringLiteral("Запазеното копие %1 на файл %2 не може да бъде изтрито (%3)")
        .arg(QDir::toNativeSeparators(kept), QDir::toNativeSeparators(path), fileErrorReason(errno));
}

QString ReplacedOtdelFiles::discardLeftCopy(const QString &path)
{
    const QString resolved = resolvedPath(path);
    return removeKeptCopy(keptCopyPath(resolved), resolved);
}

namespace {

QString keptCopyTakenText(const QString &path, const QString &backup, const QString &reason)
{
    return QStringLiteral("Не може да бъде записан файл %1: мястото за копие на стария му файл е заето от %2 (%3)")
        .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(backup), reason);
}

} // namespace

bool ReplacedOtdelFiles::clearStaleCopy(const QString &path, QString *message)
{
    const QString resolved = resolvedPath(path);
    const QString backup = keptCopyPath(resolved);
    if (spared_.contains(backup) || spared_.contains(keptCopyPath(path)) || !isThere(backup)
        || ::unlink(QFile::encodeName(backup).constData()) == 0 || errno == ENOENT)
        return true;
    if (message)
        *message = keptCopyTakenText(resolved, backup, fileErrorReason(errno));
    return false;
}

bool ReplacedOtdelFiles::keep(const QString &path, EarlierTarget earlier, QString *message, bool *keptOld)
{
    Kept kept;
    kept.path = resolvedPath(path);
    for (const Kept &known : std::as_const(kept_)) {
        if (known.path == kept.path) {
            if (keptOld)
                *keptOld = !known.backup.isEmpty();
            return true;
        }
    }
    const auto fail = [&](const QString &text) {
        if (message)
            *message = text;
        return false;
    };
    // Messages name the target, and the kept copy only where it is what stands in the way.
    const QString backup = keptCopyPath(kept.path);
    const auto inTheWay = [&](const QString &reason) { return fail(keptCopyTakenText(kept.path, backup, reason)); };
    struct stat keptStat {};
    if (earlier == EarlierTarget::Kept && ::lstat(QFile::encodeName(backup).constData(), &keptStat) == 0) {
        if (!S_ISREG(keptStat.st_mode))
            return inTheWay(notRegularFileReason());
        // The old file. Where the interrupted run had not yet written over the target, the
        // target is still a second name of it: a rename of one name onto the other does
        // nothing, so the put-back then only removes the kept name.
        kept.backup = backup;
        kept.device = keptStat.st_dev;
        kept.inode = keptStat.st_ino;
    } else {
        // A stale copy, which nothing names: it makes way for the fresh one.
        if (!clearStaleCopy(kept.path, message))
            return false;
        struct stat st {};
        if (earlier != EarlierTarget::Absent && ::stat(QFile::encodeName(kept.path).constData(), &st) == 0) {
            // What is no file (a folder, a FIFO) is no old file to keep, and the transfer
            // cannot write there.
            if (!S_ISREG(st.st_mode))
                return fail(fileWriteFailureText(kept.path, notRegularFileReason()));
            // A file that came under a set-aside source's name meanwhile has no free name
            // to be kept under.
            if (isThere(backup))
                return inTheWay(fileErrorReason(EEXIST));
            kept.backup = backup;
            kept.device = st.st_dev;
            kept.inode = st.st_ino;
            const QByteArray backupName = QFile::encodeName(backup);
            if (::link(QFile::encodeName(kept.path).constData(), backupName.constData()) != 0) {
                // A disk without second names (or a file the user may not give one)
                // keeps a copy, which the put-back renames over the target: it takes the
                // target's owner and mode while still empty, and the checked writer gives
                // them to the bytes before they are under the name. Owner and mode follow
                // the checked writer's rule: as far as the system allows (a user who is
                // not root may give no file away: then the group), and the operation goes
                // on, as a write over the target by that user would leave it.
                QByteArray bytes;
                if (!readOtdelKindFile(kept.path, bytes, message))
                    return false;
                QString reason;
                if (!createEmptyFile(backup, &reason))
                    return fail(fileWriteFailureText(kept.path, reason));
                if (::lchown(backupName.constData(), st.st_uid, st.st_gid) != 0)
                    (void)::lchown(backupName.constData(), uid_t(-1), st.st_gid);
                (void)::chmod(backupName.constData(), st.st_mode & 07777);
                if (!replaceFileContents(backup, bytes, &reason)) {
                    ::unlink(backupName.constData());
                    return fail(fileWriteFailureText(kept.path, reason));
                }
            }
        }
        // Otherwise there was nothing there: whatever the transfer puts there goes again.
    }
    if (keptOld)
        *keptOld = !kept.backup.isEmpty();
    kept_.append(kept);
    return true;
}

QStringList ReplacedOtdelFiles::restore()
{
    QStringList failures;
    QStringList folders;
    for (auto it = kept_.crbegin(); it != kept_.crend(); ++it) {
        const QByteArray path = QFile::encodeName(it->path);
        struct stat st {};
        const bool present = ::stat(path.constData(), &st) == 0;
        if (it->backup.isEmpty()) {
            // What the transfer made there is a file; anything else (a folder, a FIFO) was
            // put there by another hand, which the transfer leaves as it found it.
            struct stat own {};
            if (::lstat(path.constData(), &own) == 0 && !S_ISREG(own.st_mode) && !S_ISLNK(own.st_mode))
                continue;
            if (present && ::unlink(path.constData()) != 0)
                failures.append(QStringLiteral("Файл %1 не може да бъде изтрит (%2)")
                                    .arg(QDir::toNativeSeparators(it->path), fileErrorReason(errno)));
        } else if (present && st.st_dev == it->device && st.st_ino == it->inode) {
            // Never written over: only the second name goes. While it stays, the journal
            // must too, or it would be left for good.
            if (const QString failure = removeKeptCopy(it->backup, it->path); !failure.isEmpty()) {
                failures.append(failure);
                continue;
            }
        } else if (::rename(QFile::encodeName(it->backup).constData(), path.constData()) != 0) {
            failures.append(QStringLiteral("Файл %1 не може да бъде възстановен от %2 (%3)")
                                .arg(QDir::toNativeSeparators(it->path), QDir::toNativeSeparators(it->backup),
                                     fileErrorReason(errno)));
            continue;
        }
        const QString folder = QFileInfo(it->path).path();
        if (!folders.contains(folder))
            folders.append(folder);
    }
    for (const QString &folder : std::as_const(folders))
        syncFileToDisk(folder);
    kept_.clear();
    return failures;
}

QStringList ReplacedOtdelFiles::discard()
{
    QStringList failures;
    for (const Kept &kept : std::as_const(kept_)) {
        if (!kept.backup.isEmpty()) {
            if (const QString failure = removeKeptCopy(kept.backup, kept.path); !failure.isEmpty())
                failures.append(failure);
        }
    }
    kept_.clear();
    return failures;
}
