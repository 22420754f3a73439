#pragma once

#include <QtGlobal>

#include <memory>
#include <optional>

// How the writes to a file can be known.
enum class WriteCoverage {
    Reported,   // this machine's disk, watched
    Unreported, // this machine's disk, not watched
    Share,      // another machine may write it; nothing is reported
};

// What the system tells of the writes to one file: the end of each, and whether one is under
// way at a given moment.
//
// A file's times are set when a write begins, so a read that overlaps a long write finds the
// times the write will leave and can never tell by them that the bytes it read are not the
// file's. Linux reports the end of every write to a watched file (inotify; a write(2), a
// truncation, a copy into it), so bytes read after the watch was set stand for the file until
// a write is reported. Nothing is reported of a write made on another machine to a share (NFS,
// SMB, CIFS, FUSE and the like), of stores through a memory mapping nor of asynchronous writes
// (io_submit): such a file follows its stamp (see StampTrust).
//
// One watch instance serves the process and lives as long as it: the system closes an instance
// only once every watch of it is gone, which takes milliseconds, and a program that opens and
// closes its tables one after another would wait that long at each. It is read without waiting
// at each check. A file has one watch however many tables are open on it, released with the
// last of them. Where the system gives no instance (the per-user limit reached), every later
// watch asks for one again.
class WriteReports {
public:
    WriteReports() = default; // none: the file's writes are not reported

    // Watches the file open at fd from now on: every write to it that ends after this
    // call is reported. None for a file on a share, or where the system gives no watch
    // (the limit of watches or watch instances reached).
    static WriteReports watch(int fd);
    // A file on this machine's disk whose writes are not reported (no watch could be had when
    // it was opened, or the watch ended) is watched from now on when the system gives a watch
    // now; answers whether its writes are reported.
    bool watchAgain(int fd);

    bool reports() const { return watch_ != nullptr; }
    // How the file's writes can be known: reported, on this machine's disk but not watched,
    // or on a share.
    WriteCoverage coverage() const { return coverage_; }
    // How many writes to the file were reported so far, counting every report the system
    // holds at the call; a report also stands for writes the system could not tell apart
    // (its queue full). None when the file's writes are not reported, also once the watch
    // ended (the file system went away).
    std::optional<quint64> count() const;

    // Whether a write to the file open at fd (the one watched) is under way at this moment;
    // when not, every write that set the file's times before the call has put all its bytes in
    // the file. On ext4 and XFS a write (write(2), an asynchronous io_submit, a truncation, a
    // copy into the file) holds the file's lock from before it sets the times until its last
    // byte is in, and a direct read past the file's end that must not wait is refused while
    // the lock is held. None where the system cannot tell (other file systems, a share).
    // Neither a store through a shared mapping nor a direct (O_DIRECT) write of another program
    // takes that lock.
    std::optional<bool> writeUnderWay(int fd) const;
    // Whether every change made to the file after its times were looked at gives it other
    // times, however soon: so on this machine's ext4, XFS, Btrfs and tmpfs since Linux 6.13,
    // which keep a change time below the clock's tick for a file whose times were looked at.
    // Elsewhere a change within the tick of the one before may keep its times.
    bool timesShowEveryChange() const { return timesShowEveryChange_; }

private:
    struct Watch;
    struct Probe;
    std::shared_ptr<Watch> watch_;
    std::shared_ptr<Probe> probe_;
    WriteCoverage coverage_ = WriteCoverage::Unreported;
    bool timesShowEveryChange_ = false;
};
