#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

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

// Nanoseconds of a clock that only moves forward, for measuring how long ago a file was
// read; the wall clock may be set back and forth.
qint64 steadyNow();
