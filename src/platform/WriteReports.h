#pragma once

#include "platform/TableFreshness.h"

#include <QtGlobal>

#include <memory>
#include <optional>

// The writes to one file that the system reports as each of them ends. A file's times are
// set when a write begins, so a read that overlaps a long write finds the times the write
// will leave and can never tell by them that the bytes it read are not the file's. Linux
// reports the end of every write to a watched file (inotify; a write(2), a truncation, a
// copy into it), so bytes read after the watch was set stand for the file until a write is
// reported. Nothing is reported of a write made on another machine to a share (NFS, SMB,
// CIFS, FUSE and the like) nor of stores through a memory mapping: such a file follows its
// stamp (see StampTrust).
//
// One watch descriptor serves the process; it is read without waiting at each check. A
// file has one watch however many tables are open on it, released with the last of them;
// the descriptor is let go with the last watch. Where the system gives no descriptor (the
// per-user limit of instances reached), the next watch asks for one again.
class WriteReports {
public:
    WriteReports() = default; // none: the file's writes are not reported

    // Watches the file open at fd from now on: every write to it that ends after this
    // call is reported. None for a file on a share, or where the system gives no watch
    // (the limit of watches or watch descriptors reached).
    static WriteReports watch(int fd);

    bool reports() const { return watch_ != nullptr; }
    // How the file's writes can be known: reported, on this machine's disk but not watched,
    // or on a share.
    WriteCoverage coverage() const { return coverage_; }
    // How many writes to the file were reported so far, counting every report the system
    // holds at the call; a report also stands for writes the system could not tell apart
    // (its queue full). None when the file's writes are not reported, also once the watch
    // ended (the file system went away).
    std::optional<quint64> count() const;

private:
    struct Watch;
    std::shared_ptr<Watch> watch_;
    WriteCoverage coverage_ = WriteCoverage::Unreported;
};
