#pragma once

#include "platform/FileStamp.h"

#include <QtGlobal>

#include <optional>

// When a file's stamp vouches for the bytes a table holds of it, so that a check of the
// file may leave them to the stamp instead of comparing them again.
//
// A write sets the file's times when it begins, not when it ends: a write may begin before
// a read, stand still in the middle of the file (a slow disk, a source paged in slowly) and
// end long after the read, leaving the stamp the read was made under. No stamp taken around
// the read tells such a read from a sound one, so no read vouches for itself.
//
// - Where the file's writes are reported as they end (WriteReports, on this machine's own
//   file systems), bytes read after the count of reports was taken stand for the file while
//   no further write is reported and the stamp stays: a write that overlapped the read ends
//   after that count was taken, and its report makes the next check compare. A change the
//   reports did not tell (a store through a memory mapping changes the times only) makes
//   the next reading wait for the share's rule as well.
// - On a share nothing is reported. A write leaves the stamp as it was only while the
//   file's clock stays within the file system's time resolution of the stamp's time, and
//   that time was before the read ended. So bytes found as held by a comparison begun at
//   least that resolution after the read (or this program's write) ended are vouched for:
//   every write begun after the comparison carries another stamp, and a write begun before
//   it and ended before it was seen by it. Only a write that stands still for longer than
//   the resolution across the comparison escapes, as nothing but reports could show it.
//
// How the file's times compare with this machine's clock plays no part: a share's clock
// may run hours ahead or seconds behind, and a project unpacked elsewhere carries any times.
// Nothing here waits for time to pass: a check before the resolution has passed compares.
class StampTrust {
public:
    // The bytes held were read under `stamp` (taken before the read began and found again
    // after it) by a read that ended at endedAt. reportsBefore: the count of the file's
    // reported writes taken before the read began; none when its writes are not reported.
    // unreportedChange: the file changed since the bytes held before it without a report.
    // A read that found nothing to hold (no table there) is held the same way.
    void read(const FileStamp &stamp, qint64 endedAt, std::optional<quint64> reportsBefore,
              bool unreportedChange = false);
    // This program's write, ended at endedAt, left the file under `stamp` and the bytes
    // held are what it wrote: another program's write may have ended meanwhile, so they
    // stand for the file only once compared.
    void wrote(const FileStamp &stamp, qint64 endedAt);
    // A comparison begun at startedAt, after the file's reports were counted (reportsBefore),
    // found the file under the stamp holding the bytes held.
    void confirmed(qint64 startedAt, std::optional<quint64> reportsBefore);
    // Whether a check that finds the file under `now`, with `reports` reported so far, may
    // leave the bytes held to the stamp.
    bool vouchesFor(const FileStamp &now, std::optional<quint64> reports) const;
    // Whether a write was reported since the bytes held were read or last compared; false
    // when the file's writes are not reported.
    bool reportedSince(std::optional<quint64> reports) const;
    // From when a comparison begun can vouch for the stamp on a share.
    qint64 settlesAt() const { return heldSince_ + stamp_.resolution(); }
    const FileStamp &stamp() const { return stamp_; }

private:
    FileStamp stamp_;
    qint64 heldSince_ = 0;             // when the read or write of the bytes held ended
    std::optional<quint64> reported_;  // the reports counted before that read or the last comparison
    bool unreportedChange_ = false;
    bool settled_ = false;             // a comparison vouched for the stamp as on a share
};
