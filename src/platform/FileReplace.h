#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

// The one way the program replaces a file. The new contents go to a temporary file
// beside the target ("~<name>.<six letters>"); every write is checked, the data is
// synced to the disk and its size checked, and only then is the temporary renamed over
// the target and the folder synced. On any failure the temporary is removed, the target
// stays as it was and errorString() holds the system's reason. (QSaveFile is not used:
// on the Qt in use its commit() answers true when its last flush failed on a full disk.)
//
// The new file keeps the old one's owner, group and mode as far as the system allows.
// A target that is a symbolic link is written where the link points, so the link stays.
// A target with other names (hard links) is refused: a rename would leave the other
// names on the old contents. So is a target the user may not write, or one that is no
// regular file.
//
// Contents built in memory: replaceFileContents(). A writer with its own file output
// (dBASE tables, ZIP archives) writes to temporaryPath() between begin() and commit().
class FileReplacement {
public:
    explicit FileReplacement(const QString &target);
    ~FileReplacement(); // discards what was not committed
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    // Checks the target and creates the empty temporary file; a temporary left beside
    // the target by an interrupted run is removed first.
    bool begin();
    // The file that is replaced: the target with its symbolic links resolved.
    QString targetPath() const { return target_; }
    QString temporaryPath() const { return temporary_; }
    // Appends to the temporary file.
    bool write(const QByteArray &bytes);
    // Syncs the temporary and checks its size: expectedSize when given, else the bytes
    // passed to write() when there were any. Then renames it over the target.
    bool commit(qint64 expectedSize = -1);
    // Removes the temporary; the target is left alone.
    void discard();

    QString errorString() const { return error_; }

private:
    bool fail(const QString &reason);
    bool failErrno();

    QString requested_;
    QString target_;
    QString temporary_;
    int fd_ = -1;
    qint64 written_ = 0;
    bool usedWrite_ = false;
    bool begun_ = false;
    bool targetExisted_ = false;
    struct stat targetStat_ {};
    QString error_;
};

// The whole file at path replaced by bytes. False with the system's reason in error.
bool replaceFileContents(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// The last step of a replacement whose temporary a writer of its own has made and
// closed (a table rebuilt row by row): the temporary synced, given the target's owner
// and mode, and renamed over the target (checked as begin() checks it). False with the
// system's reason; the temporary is then left for the caller to remove.
bool renameIntoPlace(const QString &temporary, const QString &target, QString *error = nullptr);

// Syncs the data of a file already written to the disk. False with the system's reason.
bool syncFileToDisk(const QString &path, QString *error = nullptr);

// Creates an empty file at path unless something is there already (which is left as it
// is), synced with its folder. False with the system's reason when it could not be made.
bool createEmptyFile(const QString &path, QString *error = nullptr);

// The sentence a failed write is reported with: the file and the reason.
QString fileWriteFailureText(const QString &path, const QString &reason);

// Removes the temporary files that an interrupted replacement of the file called name
// left in folder (also "~<name>", as tables were rebuilt before). Answers how many.
int removeLeftoverTemporaries(const QString &folder, const QString &name);
// The same for every file of folder with one of the extensions ("yrd", "dbf" ...),
// and "~<table>.dbf" beside its table. Other files, also the user's own that begin
// with "~", are never touched.
int sweepLeftoverTemporaries(const QString &folder, const QStringList &extensions);
