#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <sys/stat.h>
#include <time.h>

// What a file on disk is at one moment: which file (a file put in place of another by a
// rename is another file), its size and its times as the file system keeps them.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1; // -1: there is no file
    timespec modified {};
    timespec changed {};

    static FileStamp of(const struct stat &st);
    // A missing file has the stamp of none.
    static FileStamp ofPath(const QByteArray &path);

    bool exists() const { return size >= 0; }
    // The longest a write may leave the file's times as they were, in nanoseconds. Times
    // with a part below the second come from a clock that advances once per tick (a few
    // milliseconds here, about 16 on a Windows server): kFineTimes covers it. Whole seconds
    // may be a share's or ext2's one-second times or FAT's two: two seconds then.
    qint64 resolution() const;
    bool operator==(const FileStamp &o) const;

    static constexpr qint64 kFineTimes = 20'000'000;
    static constexpr qint64 kCoarseTimes = 2'000'000'000;

    // Tests: the stamps see file times rounded down to this many seconds, as a file system
    // with coarse times keeps them (0: as the file system gives them).
    static void roundTimesForTests(int seconds);
};

// Nanoseconds of a clock that only moves forward, for measuring how long ago a stamp was
// first seen; the wall clock may be set back and forth.
qint64 steadyNow();

// When a file's stamp vouches for the bytes read under it, so that a check of the file may
// leave them to the stamp instead of comparing them again.
//
// A write leaves the stamp as it was only within the file system's time resolution of the
// write that gave the stamp, and that write was made before the stamp was first seen here.
// So once the bytes were found as read by a comparison (or a read) begun at least that
// resolution after the first sighting, every write after it carries another stamp. How
// the file's times compare with this machine's clock plays no part: a share's clock may
// run hours ahead or seconds behind, and a project unpacked elsewhere carries any times.
class StampTrust {
public:
    // The bytes held are read, or written by this program, under this stamp, seen at
    // seenAt (taken after the look at the file). A stamp seen before keeps its first
    // sighting; either way the bytes held vouch for themselves only once confirmed.
    void took(const FileStamp &stamp, qint64 seenAt);
    // A comparison begun at startedAt, under the stamp taken, found the bytes as held (or
    // a read begun then gave the bytes held).
    void confirmed(qint64 startedAt);
    bool vouches() const { return vouches_; }
    // From when a comparison begun can confirm the stamp.
    qint64 settlesAt() const { return firstSeen_ + stamp_.resolution(); }
    const FileStamp &stamp() const { return stamp_; }

private:
    FileStamp stamp_;
    bool seen_ = false;
    qint64 firstSeen_ = 0;
    bool vouches_ = true; // no file read: nothing to vouch for
};
