#pragma once

#include "platform/FileStamp.h"
#include "platform/WriteReports.h"

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// The whole rule of when the bytes a table holds of its file stand for the file, so that a
// check may leave them to the stamp instead of comparing them again, and when they must be
// compared or read afresh. The open file (DbfOpenFile) applies it to its reading: for a table
// too large to hold, to the header and the digests of the rows it served and indexed.
//
// A write sets the file's times when it begins, not when it ends: a write may begin before
// a read, stand still in the middle of the file (a slow disk, a source paged in slowly) and
// end long after the read, leaving the stamp the read was made under. No stamp taken around
// the read tells such a read from a sound one, so no read vouches for itself alone.
//
// On this machine's disk two things can vouch for bytes read or compared after a look at the
// file (Look):
// - Quiet: the look found no write under way (WriteReports::writeUnderWay: ext4 and XFS),
//   so every write that set the file's times before it had put all its bytes in, and every
//   later change gives the file other times: at once where the times show every change
//   (WriteReports::timesShowEveryChange), else once the look came after the stamp's change
//   time by its unit (a clock tick, or a second or two on coarse times). This holds for the
//   change the stamp stands for where that was this program's own (a write, a file put in
//   place) or a write reported since the stamp before: a store through a shared mapping sets
//   the times when the page is first touched and puts its bytes in a moment later, and a
//   direct (O_DIRECT) write of another program takes no lock the look asks for, so any other
//   change is left to the settling below. The bytes then stand while the stamp stays and no
//   write is reported. Not covered: a store through a shared mapping into a page an earlier
//   store already made dirty (it changes neither the times, the size nor the reports), and
//   such a store made within moments of a reported write of another program.
// - Settled (where writes are reported, with or without a quiet look): every write(2),
//   truncation, copy and io_uring write is reported as it ends, so bytes read after the count
//   of reports was taken stand for the file while no further write is reported and the stamp
//   stays, once the stamp is settled: a store through a shared memory
//   mapping and an asynchronous write (io_submit) are not reported, and a change within the
//   time unit of the file's last one may keep its times. This machine's kernel stamps its own
//   files' change time from this machine's clock, which no program can set, so a stamp whose
//   change time, plus the file's time unit, lies kSettle or more before the moment the count
//   was taken is settled: any later change gives the file other times, and an unreported
//   write that stood still up to kSettle has been seen. Until then each check compares.
// Without reports (the limit of watches or instances reached, the watch ended) only a quiet look
// vouches; without one (a write under way, or a file system that cannot tell) every check
// compares, so that a write that has ended is shown at the next check however long it stood
// still.
//
// On a share nothing is reported and the file's times come from another machine's clock. A
// write leaves the stamp as it was only while the file's clock stays within the file system's
// time resolution of the stamp's time, and that time was before the read ended. So bytes found
// as held by a comparison begun at least that resolution after the read (or this program's
// write) ended are vouched for: every write begun after the comparison carries another stamp,
// and a write begun before it and ended before it was seen by it. Only a write that stands
// still for longer than the resolution across the comparison escapes, as nothing but reports
// could show it.
//
// A change to the stamp (another file put in place, another size, other times) or a row
// found with other bytes than it was served with always reads the file afresh. Nothing here
// waits for time to pass: a check before the bytes stand compares.
//
// What escapes on this machine's disk: the dirty-page store above, seen while the stamp of
// the earlier store has not settled where no look is quiet, and otherwise only once the file
// changes again; and, where no look can tell a write under way, an unreported change (a mapped
// store, an asynchronous write) that began kSettle or more before the read and ends after it.

// What a check does with the bytes held.
enum class HeldBytes {
    Stand,      // they stand for the file
    Compare,    // compared with the file: read afresh when they differ
    ReadAfresh, // the file is read afresh at once
};

// How far a check follows the file: a write compares the record it replaces itself, so it
// follows the stamp alone; a read follows it until the bytes held stand for it.
enum class Follow { ByStampAlone, UntilBytesStand };

// A moment on both clocks: the steady one measures how long ago a read ended, the wall
// clock is the one this machine's kernel stamps its files' times with.
struct Moment {
    qint64 steady = 0;
    qint64 wall = 0;
    static Moment now();
};

// What a check saw of the file before it read its bytes or compared them with those held,
// taken in this order: the moment, the count of the file's reported writes (none when they
// are not reported), the file's stamp and, right before the bytes are read or compared,
// whether a write was under way. A write under way before the stamp was taken is seen by the
// last; one begun after it gives the file other times by the rule above.
struct Look {
    Moment moment;
    std::optional<quint64> reports;
    FileStamp stamp;
    std::optional<bool> writeUnderWay; // none where it cannot be told, or was not asked

    // Of the file open at fd, or of the one the path names now.
    static Look of(int fd, const WriteReports &reports);
    static Look ofPath(const QByteArray &path, const WriteReports &reports);
    // Asks the system whether a write to the file open at fd is under way, last.
    void askWhetherAWriteIsUnderWay(int fd, const WriteReports &reports) { writeUnderWay = reports.writeUnderWay(fd); }
};

// Whether every change made to the file after `look` gives it other times than the look's
// stamp (see the rule above): never on a share, whose times come from another machine's clock.
bool laterChangesShow(const Look &look, WriteCoverage coverage, bool timesShowEveryChange);

class StampTrust {
public:
    // On this machine's disk, the least time between a stamp's change time (plus the file's
    // time unit) and the moment the reports were counted for the stamp to be settled: past
    // the coarsest file times (FAT's two seconds), and the longest an unreported write may
    // stand still and be shown where no look is quiet.
    static constexpr qint64 kSettle = FileStamp::kCoarseTimes;

    // The bytes held were read after `look` and found under its stamp and reports after the
    // read, which ended at endedAt. A read that found nothing to hold (no table there) is
    // held the same way. timesShowEveryChange: see WriteReports.
    void read(const Look &look, qint64 endedAt, WriteCoverage coverage, bool timesShowEveryChange = false);
    // A reading begun at startedAt and ended at endedAt found nothing to hold (no file there, or no table, or
    // none it could open) and the file now under `now`; nothing held before either
    // (heldNothingBefore) under the same stamp: found the same by an attempt begun the
    // resolution after the first one ended, the finding stands as bytes compared do (a
    // header read in the middle of another program's write is no table, and that write
    // may end long after).
    void foundNothing(const FileStamp &now, Moment startedAt, qint64 endedAt, bool heldNothingBefore);
    // This program's write, ended at endedAt, left the file under `stamp` and the bytes
    // held are what it wrote: another program's write may have ended meanwhile, so they
    // stand for the file only once compared.
    void wrote(const FileStamp &stamp, qint64 endedAt);
    // A comparison begun after `look`, whose stamp is the one held, found the file holding
    // the bytes held.
    void confirmed(const Look &look);
    // This program left the file under `stamp` (a file it put in place): see the rule above. A
    // trust copied into the next reading of the file keeps this, and what its looks saw.
    void leftBy(const FileStamp &stamp) { ownStamp_ = stamp; }
    // The file's writes are reported from now on (it was not watched): the bytes held stand
    // only once compared under the count of its reports.
    void watched();
    // The file was found changed by what the bytes held gave (a row read back with other
    // bytes than those indexed): the next check compares, whatever vouched for them.
    void compareAtNextCheck();
    // What a check that finds the file under `now`, with `reports` reported so far (none
    // when not reported, also once the watch ended), does with the bytes held. rowChanged:
    // a row was found with other bytes than it was served with.
    HeldBytes check(const FileStamp &now, std::optional<quint64> reports, Follow follow = Follow::UntilBytesStand,
                    bool rowChanged = false) const;
    // From when a comparison begun can vouch for the stamp on a share.
    qint64 settlesAt() const { return heldSince_ + stamp_.resolution(); }
    const FileStamp &stamp() const { return stamp_; }
    WriteCoverage coverage() const { return coverage_; }

private:
    void vouchAfter(const Look &look);

    FileStamp stamp_;
    WriteCoverage coverage_ = WriteCoverage::Unreported;
    bool timesShowEveryChange_ = false;
    qint64 heldSince_ = 0;            // when the read or write of the bytes held ended
    std::optional<quint64> reported_; // the reports counted before that read or the last comparison
    bool settledLocally_ = false;     // the stamp's change time and unit lay kSettle before that count
    bool quiet_ = false;              // that read or comparison followed a quiet look (see above)
    bool settledOnAShare_ = false;    // a comparison vouched for the stamp as on a share
    // Across the readings of the file: the stamp this program left it under, and the stamp and
    // count of reports the last look saw, to tell whose change the stamp stands for.
    FileStamp ownStamp_;
    FileStamp lastStamp_;
    std::optional<quint64> lastReports_;
    bool changeAccounted_ = false; // the stamp's change was this program's own, or reported
};
