#include "datamanager/ReplacedOtdelFiles.h"

#include "core/record/CompartmentFiles.h"
#include "datamanager/CompanionFiles.h"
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

bool ReplacedOtdelFiles::keep(const QString &path, QString *message)
{
    const QFileInfo info(path);
    Kept kept;
    kept.path = info.exists() ? info.canonicalFilePath() : path;
    for (const Kept &earlier : std::as_const(kept_)) {
        if (earlier.path == kept.path)
            return true;
    }
    const QString backup = QFileInfo(kept.path).dir().filePath(QStringLiteral("~replaced_") + QFileInfo(kept.path).fileName());
    if (QFileInfo::exists(backup)) {
        // Kept by an interrupted run of this transfer: that is the old file, whatever is
        // at its place now (device and inode 0 match no file).
        kept.backup = backup;
        kept_.append(kept);
        return true;
    }
    struct stat st {};
    if (::stat(QFile::encodeName(kept.path).constData(), &st) != 0) {
        // Nothing there: whatever the transfer puts there goes again.
        kept_.append(kept);
        return true;
    }
    kept.backup = backup;
    kept.device = st.st_dev;
    kept.inode = st.st_ino;
    const QByteArray backupName = QFile::encodeName(backup);
    if (::link(QFile::encodeName(kept.path).constData(), backupName.constData()) != 0) {
        // A disk without second names (or a file the user may not give one) keeps a copy.
        QByteArray bytes;
        QString reason;
        OtdelReadFailure failure = OtdelReadFailure::None;
        if (!readOtdelBytes(kept.path, bytes, &reason, OtdelFileOpen::ReadOnly, &failure)) {
            if (message)
                *message = otdelKindReadFailureText(kept.path, failure, reason);
            return false;
        }
        if (!replaceFileContents(backup, bytes, &reason)) {
            if (message)
                *message = fileWriteFailureText(backup, reason);
            return false;
        }
        ::chmod(backupName.constData(), st.st_mode & 07777);
    }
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
            if (present && !QFile::remove(it->path))
                failures.append(QStringLiteral("Файл %1 не може да бъде изтрит").arg(QDir::toNativeSeparators(it->path)));
        } else if (present && st.st_dev == it->device && st.st_ino == it->inode) {
            // Never written over: only the second name goes.
            QFile::remove(it->backup);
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

void ReplacedOtdelFiles::discard()
{
    for (const Kept &kept : std::as_const(kept_)) {
        if (!kept.backup.isEmpty())
            QFile::remove(kept.backup);
    }
    kept_.clear();
}
