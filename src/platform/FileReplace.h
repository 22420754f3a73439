#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <sys/stat.h>

// The one way the program replaces a file. The new contents go to a temporary file
// beside the target ("~<name>.qta-<six letters>~"); every write is checked, the data is
// synced to the disk and its size checked, and only then is the temporary renamed over
// the target and the folder synced. On any failure the temporary is removed, the target
// stays as it was and errorString() holds the system's reason. (QSaveFile is not used:
// on the Qt in use its commit() answers true when its last flush failed on a full disk.)
//
// While a replacement lives it holds a shared lock on its folder, so that a sweep of
// leftover temporaries, by this or another process, passes the folder over instead of
// deleting a temporary that is being written. The writer removes only the temporary it
// made itself, never another file that merely looks like one.
//
// The new file keeps the old one's owner, group and mode as far as the system allows.
// A target that is a symbolic link is written where the link points, so the link stays.
// A target with other names (hard links) is refused unless allowOtherNames() was asked
// for: a rename leaves the other names on the old contents. So is a target the user may
// not write, or one that is no regular file.
//
// Contents built in memory: replaceFileContents(). A writer with its own file output
// (dBASE tables, ZIP archives) writes to temporaryPath() between begin() and commit().
//
// A writer that made the new contents from what it read of the target (a record changed
// among the others, a table rebuilt from its rows) gives a check: it is asked once the
// new contents are on the disk, right before the rename, so that a write of another
// program at any moment before, however long the sync took, is seen and not undone. An
// answer (why the target may no longer be replaced) fails the replacement with it as the
// reason and leaves the target as it is.
using ReplaceCheck = std::function<QString()>;

// The check of a writer that read the whole target: it still holds exactly those bytes
// (a file gone or unreadable holds none). changed, when given, tells each time the check
// is asked whether it refused, for a writer that then starts again from the file as it
// is (and stays valid while the check is used).
ReplaceCheck unchangedSinceRead(const QString &path, const QByteArray &read, bool *changed = nullptr);

class FileReplacement {
public:
    explicit FileReplacement(const QString &target);
    ~FileReplacement(); // discards what was not committed
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    // The other names of a target with hard links keep the old contents, as the names a
    // snapshot backup made should.
    void allowOtherNames() { allowOtherNames_ = true; }

    // Checks the target and creates the empty temporary file.
    bool begin();
    // The file that is replaced: the target with its symbolic links resolved.
    QString targetPath() const { return target_; }
    QString temporaryPath() const { return temporary_; }
    // Appends to the temporary file.
    bool write(const QByteArray &bytes);
    // Syncs the temporary and checks its size: expectedSize when given, else the bytes
    // passed to write() when there were any. Then, when the check lets it, renames it
    // over the target.
    bool commit(qint64 expectedSize = -1, const ReplaceCheck &check = {});
    // Removes the temporary; the target is left alone.
    void discard();

    QString errorString() const { return error_; }

private:
    friend class FileReplaceGroup;
    struct FolderLock;

    bool fail(const QString &reason);
    bool failErrno();
    // The start of begin(): the state reset and the target checked.
    bool checkBeforeBegin();
    // The part of commit() after the data is on the disk: the size check, the owner and
    // mode, the check, the rename; syncs the folder when asked.
    bool renameWritten(qint64 expectedSize, bool syncFolderAfter, const ReplaceCheck &check = {});
    // For a group, which holds thousands: the temporary checked for its size and closed
    // once written, and later, when its check lets it, renamed by its name (still this
    // replacement's own, under the folder's lock), not synced.
    bool closeWritten();
    bool renameClosed(const ReplaceCheck &check);
    // begin() with the file of an earlier replacement (see FileReplaceGroup) as the
    // temporary, written over in place; false when it could not be taken, and then
    // begin() makes a new one.
    bool beginReusing(const QString &spare);

    QString requested_;
    QString target_;
    QString temporary_;
    int fd_ = -1;
    qint64 written_ = 0;
    bool usedWrite_ = false;
    bool begun_ = false;
    bool targetExisted_ = false;
    bool allowOtherNames_ = false;
    bool reused_ = false;
    // After renameClosed() put the new file in place by exchanging the names: the old
    // file, now under the temporary's name, and whether it has no other name.
    QString replaced_;
    bool replacedAlone_ = false;
    blkcnt_t replacedBlocks_ = 0;
    struct stat targetStat_ {};
    std::shared_ptr<FolderLock> folder_;
    QString error_;
};

// Many files replaced in one run: each file's new contents go to its temporary at once
// (so a full disk is said at the file it hit), and every `groupSize` files the group is
// made durable with one sync of the file system and put into place file by file; the
// renames reach the disk with a sync after the group, the last ones with commit(),
// which fails when that sync fails.
// A kill at any moment leaves every file old or complete-new, as a replacement one by
// one does, for a few syncs in all instead of two per file.
//
// Freeing a file's blocks is what a replacement costs most on some disks (one discard
// each, milliseconds, on a file system mounted with `discard`), so a new file takes the
// old one's place by an exchange of names, and the old file, once that exchange is on
// the disk, is written over as a later file's temporary. Only the old files left at the
// end are removed, several at once.
class FileReplaceGroup {
public:
    explicit FileReplaceGroup(int groupSize = 1024);
    ~FileReplaceGroup(); // discards what was not committed
    FileReplaceGroup(const FileReplaceGroup &) = delete;
    FileReplaceGroup &operator=(const FileReplaceGroup &) = delete;

    // See FileReplacement::allowOtherNames(); for every file added after.
    void allowOtherNames() { allowOtherNames_ = true; }
    // The check of a file, as a single replacement's: asked once the group is on the
    // disk, right before the file is put into place.
    using Check = ReplaceCheck;
    // Writes the new contents of path; a full group is committed. On a failure, the files
    // added before the failing one are committed (when they can be) and the rest discarded.
    // A check given is asked right before the file is put into place; an answer counts as
    // a failure of that file.
    bool add(const QString &path, const QByteArray &bytes, Check check = {});
    // Commits the files added and not yet committed.
    bool commit();
    // Discards the files not yet committed.
    void discard();

    // How many files were added, and committed; the first failed file's number in the
    // order of add() (0-based), its path and the system's reason, -1 when none failed.
    int added() const { return added_; }
    int committed() const { return committed_; }
    int failedIndex() const { return failedIndex_; }
    QString failedPath() const { return failedPath_; }
    QString errorString() const { return error_; }

private:
    struct Spare {
        QString path;
        blkcnt_t blocks = 0;
        std::shared_ptr<FileReplacement::FolderLock> folder;
    };

    bool failAt(int pendingIndex, const QString &path, const QString &reason);
    // The last sync of the renames failed: the files renamed since the sync before are
    // the failed ones.
    bool failUnsynced(const QString &reason);
    // Syncs and renames the files added; syncs the renames too when this is the end.
    bool flush(bool last);
    // A spare old file whose blocks take bytes without freeing any; none when the path
    // is empty.
    Spare takeSpare(qint64 bytes);
    void removeSpares();

    int groupSize_;
    bool allowOtherNames_ = false;
    std::vector<std::unique_ptr<FileReplacement>> pending_;
    std::vector<Check> checks_; // beside pending_
    // The folders of renames the disk may not have yet.
    std::vector<std::shared_ptr<FileReplacement::FolderLock>> unsynced_;
    // The files those renames put in place, in the order of add().
    std::vector<QString> unsyncedRenames_;
    // Old files put aside by exchanges whose sync is still to come, and those that may be
    // written over (by their size in blocks).
    std::vector<Spare> exchanged_;
    std::map<blkcnt_t, std::vector<Spare>> spares_;
    int added_ = 0;
    int committed_ = 0;
    int failedIndex_ = -1;
    QString failedPath_;
    QString error_;
};

// The whole file at path replaced by bytes, when the check lets it. False with the
// system's reason (or the check's answer) in error.
bool replaceFileContents(const QString &path, const QByteArray &bytes, QString *error = nullptr,
                         const ReplaceCheck &check = {});

// The last step of a replacement whose temporary a writer of its own has made and
// closed (a table rebuilt row by row): the temporary synced, given the target's owner
// and mode, and, when the check lets it, renamed over the target (checked as begin()
// checks it). False with the system's reason or the check's answer; the temporary is
// then left for the caller to remove.
bool renameIntoPlace(const QString &temporary, const QString &target, QString *error = nullptr,
                     const ReplaceCheck &check = {});

// Syncs the data of a file already written to the disk. False with the system's reason.
bool syncFileToDisk(const QString &path, QString *error = nullptr);

// Creates an empty file at path unless something is there already (which is left as it
// is), synced with its folder. False with the system's reason when it could not be made.
bool createEmptyFile(const QString &path, QString *error = nullptr);

// The sentence a failed write is reported with: the file and the reason.
QString fileWriteFailureText(const QString &path, const QString &reason);

// Removes the temporary files that interrupted replacements of files with one of the
// extensions ("yrd", "dbf" ...) left in folder: only names of this writer's own form,
// and only while no replacement, of this or another process, holds the folder (the
// folder is then passed over). Files of the user that begin with "~" are never touched.
// Answers how many were removed.
int sweepLeftoverTemporaries(const QString &folder, const QStringList &extensions);
// Whether name has the form of this writer's temporaries.
bool isReplacementTemporaryName(const QString &name);
