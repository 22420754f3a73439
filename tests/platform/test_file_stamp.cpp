// When a table file's stamp vouches for the bytes a table holds of it: where writes are
// reported as they end, until a write is reported, once the stamp's change time and its time
// unit lay two seconds before the count (changes no report covers keep a fresh stamp's
// times); on this machine's disk, after a look that found no write under way, once every later
// change gives the file other times; otherwise without reports, never (every check compares);
// on a share, once the bytes were found as held by a comparison begun a time resolution after
// the read ended, never by how a share's times compare with this machine's clock. Never by a
// read for itself.

#include "platform/TableFreshness.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QList>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <tuple>

namespace {

constexpr qint64 kMs = 1'000'000;
constexpr qint64 kSecond = 1'000'000'000;

// A stamp whose times lie `ahead` nanoseconds from the wall clock (negative: behind), with
// or without a part below the second.
FileStamp stampAt(qint64 ahead, bool fine, off_t size = 100)
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const qint64 at = qint64(now.tv_sec) * kSecond + now.tv_nsec + ahead;
    timespec t{time_t(at / kSecond), long(fine ? at % kSecond : 0)};
    if (fine && t.tv_nsec == 0)
        t.tv_nsec = 1;
    FileStamp stamp;
    stamp.device = 1;
    stamp.inode = 2;
    stamp.size = size;
    stamp.modified = t;
    stamp.changed = t;
    return stamp;
}

} // namespace

TEST(FileStamp, TimesBelowTheSecondShowAFileSystemOfFineTimes)
{
    const struct {
        const char *name;
        long modifiedNs;
        long changedNs;
        qint64 resolution;
    } cases[] = {
        {"whole seconds (ext2, FAT, many shares)", 0, 0, FileStamp::kCoarseTimes},
        {"a part below the second in both", 5, 7, FileStamp::kFineTimes},
        {"modification time set to a whole second, change time fine", 0, 123'456'789, FileStamp::kFineTimes},
        {"change time whole, modification time fine", 999'999'999, 0, FileStamp::kFineTimes},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FileStamp stamp;
        stamp.size = 1;
        stamp.modified = {1'700'000'000, c.modifiedNs};
        stamp.changed = {1'700'000'000, c.changedNs};
        EXPECT_EQ(stamp.resolution(), c.resolution);
    }
}

namespace {

// One step of what a table goes through with its file, at a moment `at` of the case: the
// steady clock reads `at`, the wall clock the case's start plus `at`.
struct Step {
    enum Kind {
        Read,         // a read that began and ended at `at`, under the stamp, the reports counted before it
        QuietRead,    // the same, after a look that found no write under way
        Wrote,        // this program's write ended at `at`
        Report,       // the system reports a write to the file ended
        WatchEnds,    // the system ends the watch: nothing more is counted
        Compare,      // a comparison begun at `at`, the reports counted first, found the bytes as held
        QuietCompare, // the same, after a look that found no write under way
        Changes,      // another program changes the file: from here on its stamp is another, changed at `at`
        Check,      // a check at `at` under the stamp: `outcome` is what it does with the bytes
        CheckOther, // a check that finds another stamp
    } kind;
    qint64 at = 0;
    HeldBytes outcome = HeldBytes::Stand;
};

struct TrustCase {
    const char *name;
    WriteCoverage coverage;
    bool fine;          // times with a part below the second
    qint64 changedAgo;  // how long before the case's start the stamp's change time lies
    QList<Step> steps;
    bool timesShowEveryChange = false; // see WriteReports
};

constexpr qint64 kCaseStart = 1'700'000'000 * kSecond;

FileStamp stampChangedAt(qint64 wall, bool fine)
{
    // Fine times have a part below the second: a nanosecond earlier where none.
    if (fine && wall % kSecond == 0)
        wall -= 1;
    const timespec t{time_t(wall / kSecond), long(fine ? wall % kSecond : 0)};
    FileStamp stamp;
    stamp.device = 1;
    stamp.inode = 2;
    stamp.size = 100;
    stamp.modified = t;
    stamp.changed = t;
    return stamp;
}

// Runs the steps of a case on one trust, the reports counted as a watch counts them.
void runTrustCase(const TrustCase &c)
{
    SCOPED_TRACE(c.name);
    FileStamp stamp = stampChangedAt(kCaseStart - c.changedAgo, c.fine);
    StampTrust trust;
    quint64 count = 0;
    bool watched = c.coverage == WriteCoverage::Reported;
    const auto reports = [&]() -> std::optional<quint64> {
        return watched ? std::optional<quint64>(count) : std::nullopt;
    };
    const auto at = [](qint64 when) { return Moment{when, kCaseStart + when}; };
    // Where the look cannot tell whether a write is under way, or found none.
    const auto look = [&](qint64 when, bool quiet) {
        return Look{at(when), reports(), stamp, quiet ? std::optional<bool>(false) : std::nullopt};
    };
    int index = 0;
    for (const Step &step : c.steps) {
        SCOPED_TRACE("step " + std::to_string(++index));
        switch (step.kind) {
        case Step::Read:
        case Step::QuietRead:
            trust.read(look(step.at, step.kind == Step::QuietRead), step.at, c.coverage, c.timesShowEveryChange);
            break;
        case Step::Wrote:
            trust.wrote(stamp, step.at);
            break;
        case Step::Report:
            ++count;
            break;
        case Step::WatchEnds:
            watched = false;
            break;
        case Step::Compare:
        case Step::QuietCompare:
            trust.confirmed(look(step.at, step.kind == Step::QuietCompare));
            break;
        case Step::Check:
            EXPECT_EQ(int(trust.check(stamp, reports())), int(step.outcome));
            break;
        case Step::CheckOther: {
            FileStamp other = stamp;
            other.size += 1;
            EXPECT_EQ(int(trust.check(other, reports())), int(HeldBytes::ReadAfresh));
            break;
        }
        case Step::Changes:
            stamp = stampChangedAt(kCaseStart + step.at, c.fine);
            stamp.inode += quint64(index);
            break;
        }
    }
}

constexpr qint64 kFine = FileStamp::kFineTimes;
constexpr qint64 kCoarse = FileStamp::kCoarseTimes;
constexpr qint64 kSettle = StampTrust::kSettle;
constexpr HeldBytes kStand = HeldBytes::Stand;
constexpr HeldBytes kCompare = HeldBytes::Compare;
constexpr HeldBytes kReadAfresh = HeldBytes::ReadAfresh;
constexpr WriteCoverage kReported = WriteCoverage::Reported;
constexpr WriteCoverage kUnreported = WriteCoverage::Unreported;
constexpr WriteCoverage kShare = WriteCoverage::Share;

} // namespace

// Where writes are reported as they end, bytes read under a settled stamp stand for the file
// until a write is reported, however long a write that began before the read took: its
// report comes when it ends.
TEST(StampTrust, WhereWritesAreReportedBytesReadStandUntilAWriteIsReported)
{
    const TrustCase cases[] = {
        {"read, nothing reported since", kReported, true, 10 * kSecond,
         {{Step::Read, 0}, {Step::Check, 0, kStand}, {Step::Check, 5 * kSecond, kStand}}},
        {"read with one-second times, nothing reported", kReported, false, 10 * kSecond,
         {{Step::Read, 0}, {Step::Check, 1, kStand}}},
        {"a write that overlapped the read ends after it, 2 s later", kReported, true, 10 * kSecond,
         {{Step::Read, 0}, {Step::Check, kSecond, kStand}, {Step::Report, 2 * kSecond}, {Step::Check, 2 * kSecond, kCompare}}},
        {"a reported write, then the bytes compared as held", kReported, false, 10 * kSecond,
         {{Step::Read, 0}, {Step::Report, 1}, {Step::Compare, 2}, {Step::Check, 3, kStand}}},
        {"a report after the comparison", kReported, true, 10 * kSecond,
         {{Step::Read, 0}, {Step::Report, 1}, {Step::Compare, 2}, {Step::Report, 3}, {Step::Check, 4, kCompare}}},
        {"this program's write: compared before the bytes stand", kReported, true, 10 * kSecond,
         {{Step::Read, 0}, {Step::Wrote, kSecond}, {Step::Check, kSecond, kCompare}, {Step::Report, kSecond},
          {Step::Compare, kSecond + 1}, {Step::Check, kSecond + 2, kStand}}},
        {"another stamp", kReported, true, 10 * kSecond, {{Step::Read, 0}, {Step::CheckOther, 1}}},
        {"the watch ended: every check compares", kReported, true, 10 * kSecond,
         {{Step::Read, 0}, {Step::WatchEnds, 1}, {Step::Check, 1, kCompare}, {Step::Compare, 10 * kSecond},
          {Step::Check, 10 * kSecond, kCompare}}},
    };
    for (const TrustCase &c : cases)
        runTrustCase(c);
}

// A store through a shared mapping and an asynchronous write are not reported; a change
// within the time resolution of the one before keeps the file's times. So equal counts
// let bytes stand only under a stamp whose change time lay kSettle before the count
// (this machine's clock stamps its own files): until then every check compares, on fine,
// one- and two-second times alike, and an unreported write held up to kSettle is shown.
TEST(StampTrust, WhereWritesAreReportedAFreshStampIsComparedUntilItSettles)
{
    const TrustCase cases[] = {
        {"changed at the read, nothing reported: compared", kReported, true, 0,
         {{Step::Read, 0}, {Step::Check, 1, kCompare}, {Step::Check, 5 * kSecond, kCompare}}},
        {"one-second times, changed within the second of the read", kReported, false, 0,
         {{Step::Read, 0}, {Step::Check, 1, kCompare}, {Step::Compare, kSecond}, {Step::Check, kSecond, kCompare}}},
        {"one-second times, changed 0.9 s before the read", kReported, false, 900 * kMs,
         {{Step::Read, 0}, {Step::Check, 1, kCompare}}},
        {"an unreported write held 1 s across the read: still compared when it lands", kReported, true, 0,
         {{Step::Read, 0}, {Step::Compare, 500 * kMs}, {Step::Check, 1100 * kMs, kCompare}}},
        {"compared 1.9 s after the change, before the stamp settles", kReported, true, 0,
         {{Step::Read, 0}, {Step::Compare, 1900 * kMs}, {Step::Check, kSettle, kCompare}}},
        {"compared just before the stamp and its tick settled", kReported, true, 0,
         {{Step::Read, 0}, {Step::Compare, kSettle + kFine - 2}, {Step::Check, kSettle + kFine, kCompare}}},
        {"compared once the stamp and its tick settled", kReported, true, 0,
         {{Step::Read, 0}, {Step::Compare, kSettle + kFine}, {Step::Check, kSettle + kFine + 1, kStand}}},
        {"settled, then a write reported", kReported, true, 0,
         {{Step::Read, 0}, {Step::Compare, kSettle}, {Step::Report, kSettle + 1}, {Step::Check, kSettle + 2, kCompare}}},
        {"read kSettle and a unit after the change's second began: stands at once", kReported, false,
         kSettle + kCoarse, {{Step::Read, 0}, {Step::Check, 1, kStand}}},
        {"read kSettle after the change's second began: compared", kReported, false, kSettle,
         {{Step::Read, 0}, {Step::Check, 1, kCompare}}},
        {"a change time ahead of the clock (the clock set back): compared", kReported, true, -3600 * kSecond,
         {{Step::Read, 0}, {Step::Compare, 10 * kSecond}, {Step::Check, 10 * kSecond, kCompare}}},
        {"this program's write with a fresh stamp: compared until it settles", kReported, true, 0,
         {{Step::Read, 0}, {Step::Wrote, 0}, {Step::Report, 0}, {Step::Compare, 1}, {Step::Check, 2, kCompare},
          {Step::Compare, kSettle + kFine}, {Step::Check, kSettle + kFine, kStand}}},
    };
    for (const TrustCase &c : cases)
        runTrustCase(c);
}

// A stamp's change time is what the file system kept of it: on coarse times the time rounded
// down to its unit, the change itself up to a unit later. An unreported write that began 0.9 s
// into a second of one-second times and stands still 1.2 s is still compared for once it ends;
// the stamp settles only once its unit and kSettle lie before the count, on every unit.
TEST(StampTrust, AStampSettlesOnlyOnceItsWholeTimeUnitLiesKSettleBefore)
{
    const TrustCase cases[] = {
        {"one-second times, a change 0.9 s into its second: compared 2 s after the second began", kReported, false,
         0, {{Step::Read, 900 * kMs}, {Step::Compare, 2 * kSecond}, {Step::Check, 2100 * kMs, kCompare}}},
        {"the same, compared just before its unit and kSettle passed", kReported, false, 0,
         {{Step::Read, 900 * kMs}, {Step::Compare, kCoarse + kSettle - 1}, {Step::Check, kCoarse + kSettle, kCompare}}},
        {"the same, compared once they passed", kReported, false, 0,
         {{Step::Read, 900 * kMs}, {Step::Compare, kCoarse + kSettle}, {Step::Check, kCoarse + kSettle, kStand}}},
        {"two-second times, a change 1.9 s into its unit: compared 3 s later", kReported, false, 0,
         {{Step::Read, 1900 * kMs}, {Step::Compare, 3 * kSecond}, {Step::Check, 3 * kSecond, kCompare}}},
        {"fine times, compared kSettle after the change, within its tick", kReported, true, 0,
         {{Step::Read, 0}, {Step::Compare, kSettle}, {Step::Check, kSettle, kCompare}}},
    };
    for (const TrustCase &c : cases)
        runTrustCase(c);
}

// On this machine's disk a look that found no write under way lets the bytes read or compared
// after it stand, with or without reports, once every later change gives the file other
// times: at once where the times show every change, else once the look came a tick after the
// change (its time may be the clock's, which lags), or on coarse times a unit after it. That
// holds for the change the stamp stands for where it was this program's own or a write
// reported since the stamp before; another (a store through a shared mapping puts its bytes in
// a moment after it set the times) is compared until the stamp settles. A write reported
// since, this program's own, another stamp, or a look that saw a write under way (or could
// not tell) has the bytes compared; on a share no look vouches.
TEST(StampTrust, AQuietLookVouchesForAChangeOfItsOwnOrReportedOnceEveryLaterChangeGivesOtherTimes)
{
    const TrustCase cases[] = {
        {"reported, a settled stamp", kReported, true, 10 * kSecond, {{Step::QuietRead, 0}, {Step::Check, 1, kStand}}, true},
        {"reported, a change reported with its new stamp: stands at once", kReported, true, 10 * kSecond,
         {{Step::QuietRead, 0}, {Step::Report, kSecond}, {Step::Changes, kSecond}, {Step::Check, kSecond + 1, kReadAfresh},
          {Step::QuietRead, kSecond + 2}, {Step::Check, kSecond + 3, kStand}},
         true},
        {"a change no report covers (a mapped store): compared until the stamp settles", kReported, true, 10 * kSecond,
         {{Step::QuietRead, 0}, {Step::Changes, kSecond}, {Step::QuietRead, kSecond + 2}, {Step::Check, kSecond + 3, kCompare},
          {Step::QuietCompare, kSecond + kSettle}, {Step::Check, kSecond + kSettle + 1, kCompare},
          {Step::QuietCompare, kSecond + kSettle + kFine}, {Step::Check, kSecond + kSettle + kFine + 1, kStand}},
         true},
        {"this program's write, then one quiet comparison", kReported, true, 10 * kSecond,
         {{Step::QuietRead, 0}, {Step::Changes, kSecond}, {Step::Wrote, kSecond}, {Step::Check, kSecond + 1, kCompare},
          {Step::Report, kSecond + 1}, {Step::QuietCompare, kSecond + 2}, {Step::Check, kSecond + 3, kStand}},
         true},
        {"a report after it", kReported, true, 10 * kSecond,
         {{Step::QuietRead, 0}, {Step::Report, 1}, {Step::Check, 2, kCompare}, {Step::QuietCompare, 3},
          {Step::Check, 4, kStand}},
         true},
        {"not quiet: compared", kReported, true, 0, {{Step::Read, 0}, {Step::Check, 1, kCompare}}, true},
        {"its own write in the tick of the look: compared", kReported, true, -kMs,
         {{Step::Wrote, 0}, {Step::QuietCompare, 0}, {Step::Check, 1, kCompare}, {Step::QuietCompare, 2 * kMs},
          {Step::Check, 2 * kMs, kStand}}},
        {"unreported, a settled stamp", kUnreported, true, 10 * kSecond,
         {{Step::QuietRead, 0}, {Step::Check, 1, kStand}, {Step::CheckOther, 2}}, true},
        {"unreported, another program's change: compared until the stamp settles", kUnreported, true, 10 * kSecond,
         {{Step::QuietRead, 0}, {Step::Changes, kSecond}, {Step::QuietRead, kSecond + 1}, {Step::Check, kSecond + 2, kCompare},
          {Step::QuietCompare, kSecond + kSettle + kFine}, {Step::Check, kSecond + kSettle + kFine, kStand}},
         true},
        {"unreported, this program's write", kUnreported, true, 10 * kSecond,
         {{Step::QuietRead, 0}, {Step::Changes, kSecond}, {Step::Wrote, kSecond}, {Step::QuietCompare, kSecond + 1},
          {Step::Check, kSecond + 2, kStand}},
         true},
        {"unreported, a look that saw a write under way", kUnreported, true, 3600 * kSecond,
         {{Step::Read, 0}, {Step::Check, 1, kCompare}, {Step::QuietCompare, 10 * kSecond},
          {Step::Check, 10 * kSecond, kStand}},
         true},
        {"unreported, one-second times, this program's write: a unit after it", kUnreported, false, 10 * kSecond,
         {{Step::QuietRead, 0}, {Step::Changes, kSecond}, {Step::Wrote, kSecond}, {Step::QuietCompare, kSecond + 1},
          {Step::Check, kSecond + 2, kCompare}, {Step::QuietCompare, kSecond + kCoarse - 1},
          {Step::Check, kSecond + kCoarse, kCompare}, {Step::QuietCompare, kSecond + kCoarse},
          {Step::Check, kSecond + kCoarse, kStand}},
         true},
        {"the watch ended after a quiet comparison", kReported, true, 10 * kSecond,
         {{Step::QuietRead, 0}, {Step::WatchEnds, 1}, {Step::Check, 1, kStand}}, true},
        {"on a share", kShare, true, 10 * kSecond, {{Step::QuietRead, 0}, {Step::Check, 1, kCompare}}, true},
    };
    for (const TrustCase &c : cases)
        runTrustCase(c);
}

// On this machine's disk where no watch could be set and no look can tell a write under way,
// nothing tells that a write standing still across the read has ended: every check compares,
// however old the stamp.
TEST(StampTrust, OnThisMachinesDiskWithoutReportsEveryCheckCompares)
{
    const TrustCase cases[] = {
        {"an old stamp, read and compared", kUnreported, true, 3600 * kSecond,
         {{Step::Read, 0}, {Step::Check, 1, kCompare}, {Step::Compare, 10 * kSecond}, {Step::Check, 11 * kSecond, kCompare}}},
        {"one-second times", kUnreported, false, 10 * kSecond,
         {{Step::Read, 0}, {Step::Compare, 3 * kSecond}, {Step::Check, 3 * kSecond, kCompare}}},
        {"another stamp", kUnreported, true, 10 * kSecond, {{Step::Read, 0}, {Step::CheckOther, 1}}},
    };
    for (const TrustCase &c : cases)
        runTrustCase(c);
}

// On a share nothing is reported: the bytes stand only once a comparison begun at least the
// resolution after the read (or this program's write) ENDED found them as held, so that a
// write that began before the read and ended after it had that long to show. A read never
// vouches for itself, however long after the stamp was first seen it began.
TEST(StampTrust, OnAShareOnlyAComparisonBegunAResolutionAfterTheReadEndedVouches)
{
    const TrustCase cases[] = {
        {"fine times, not compared", kShare, true, 10 * kSecond, {{Step::Read, 0}, {Step::Check, kSecond, kCompare}}},
        {"fine times, compared at once", kShare, true, 10 * kSecond,
         {{Step::Read, 0}, {Step::Compare, 0}, {Step::Check, 1, kCompare}}},
        {"fine times, compared just before the tick", kShare, true, 10 * kSecond,
         {{Step::Read, 0}, {Step::Compare, kFine - 1}, {Step::Check, kFine, kCompare}}},
        {"fine times, compared a tick after", kShare, true, 10 * kSecond,
         {{Step::Read, 0}, {Step::Compare, kFine}, {Step::Check, kFine, kStand}}},
        {"one-second times, compared just before two seconds", kShare, false, 10 * kSecond,
         {{Step::Read, 0}, {Step::Compare, kCoarse - 1}, {Step::Check, kCoarse, kCompare}}},
        {"one-second times, compared two seconds after", kShare, false, 10 * kSecond,
         {{Step::Read, 0}, {Step::Compare, kCoarse}, {Step::Check, kCoarse, kStand}}},
        {"this program's write, compared 1.9 s after it", kShare, false, 10 * kSecond,
         {{Step::Read, 0}, {Step::Compare, kCoarse}, {Step::Wrote, 5 * kSecond}, {Step::Check, 5 * kSecond, kCompare},
          {Step::Compare, 5 * kSecond + 1900 * kMs}, {Step::Check, 7 * kSecond, kCompare}}},
        {"this program's write, compared two seconds after it", kShare, false, 10 * kSecond,
         {{Step::Read, 0}, {Step::Wrote, 5 * kSecond}, {Step::Compare, 7 * kSecond}, {Step::Check, 7 * kSecond, kStand}}},
        {"another stamp after settling", kShare, true, 10 * kSecond,
         {{Step::Read, 0}, {Step::Compare, kFine}, {Step::CheckOther, kFine}}},
        {"read again under the same stamp: compared again", kShare, true, 10 * kSecond,
         {{Step::Read, 0}, {Step::Compare, kFine}, {Step::Read, kSecond}, {Step::Check, kSecond, kCompare},
          {Step::Compare, kSecond + kFine}, {Step::Check, kSecond + kFine, kStand}}},
    };
    for (const TrustCase &c : cases)
        runTrustCase(c);
}

// A read takes the stamp before it begins and ends later: on a share, the resolution runs
// from the read's end, not its beginning.
TEST(StampTrust, OnAShareTheResolutionRunsFromTheReadsEnd)
{
    for (const auto &[name, comparedAt, outcome] :
         {std::tuple{"a read that took 3 s, compared two seconds after it began", 2 * kSecond, kCompare},
          std::tuple{"a read that took 3 s, compared two seconds after it ended", 5 * kSecond, kStand}}) {
        SCOPED_TRACE(name);
        const FileStamp stamp = stampChangedAt(kCaseStart - 10 * kSecond, false);
        StampTrust trust;
        trust.read(Look{Moment{0, kCaseStart}, std::nullopt, stamp, std::nullopt}, 3 * kSecond, kShare);
        trust.confirmed(Look{Moment{comparedAt, kCaseStart + comparedAt}, std::nullopt, stamp, std::nullopt});
        EXPECT_EQ(int(trust.check(stamp, std::nullopt)), int(outcome));
    }
}

// A write follows the stamp alone: it compares the record it replaces itself.
TEST(StampTrust, AWriteFollowsTheStampAlone)
{
    const FileStamp stamp = stampChangedAt(kCaseStart, true);
    FileStamp other = stamp;
    other.size += 1;
    for (WriteCoverage coverage : {kReported, kUnreported, kShare}) {
        StampTrust trust;
        trust.read(Look{Moment{0, kCaseStart}, std::nullopt, stamp, std::nullopt}, 0, coverage);
        EXPECT_EQ(int(trust.check(stamp, std::nullopt, Follow::ByStampAlone)), int(kStand));
        EXPECT_EQ(int(trust.check(other, std::nullopt, Follow::ByStampAlone)), int(HeldBytes::ReadAfresh));
        EXPECT_EQ(int(trust.check(stamp, std::nullopt, Follow::ByStampAlone, true)), int(HeldBytes::ReadAfresh));
    }
}

// Each case: a stamp read under at 0 (steady clock) on a share, with its times `ahead` of
// the wall clock, then the moment a comparison that found the bytes as read began, and
// whether the stamp then vouches. The times play no part: a share's clock runs ahead or
// behind, and a change within the resolution after the read may keep any of them.
TEST(StampTrust, OnAShareTheFileTimesAgainstThisMachinesClockPlayNoPart)
{
    const struct {
        const char *name;
        qint64 ahead;
        bool fine;
        qint64 confirmedAt; // -1: no comparison
        bool vouches;
    } cases[] = {
        {"past times, not compared", -2 * 3600 * kSecond, false, -1, false},
        {"past times, compared at once", -2 * 3600 * kSecond, false, 0, false},
        {"past times, compared just before two seconds", -2 * 3600 * kSecond, false, 2 * kSecond - 1, false},
        {"past times, compared two seconds after", -2 * 3600 * kSecond, false, 2 * kSecond, true},
        {"times five seconds behind, compared a second after", -5 * kSecond, false, kSecond, false},
        {"times five seconds behind, compared two seconds after", -5 * kSecond, false, 2 * kSecond, true},
        {"times half a second ahead, compared at once", kSecond / 2, false, 0, false},
        {"times a second ahead, compared 1.5 s after", kSecond, false, 1500 * kMs, false},
        {"times 1.9 s ahead, compared at once", 1900 * kMs, false, 0, false},
        {"times 1.9 s ahead, compared two seconds after", 1900 * kMs, false, 2 * kSecond, true},
        {"times five seconds ahead, compared at once", 5 * kSecond, false, 0, false},
        {"times five seconds ahead, compared 1.9 s after", 5 * kSecond, false, 1900 * kMs, false},
        {"times an hour ahead, compared at once", 3600 * kSecond, false, 0, false},
        {"times an hour ahead, compared two seconds after", 3600 * kSecond, false, 2 * kSecond, true},
        {"fine times, compared at once", 0, true, 0, false},
        {"fine times, compared just before the tick", 0, true, FileStamp::kFineTimes - 1, false},
        {"fine times, compared a tick after", 0, true, FileStamp::kFineTimes, true},
        {"fine times an hour ahead, compared a tick after", 3600 * kSecond, true, FileStamp::kFineTimes, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const FileStamp stamp = stampAt(c.ahead, c.fine);
        StampTrust trust;
        const Moment read = Moment::now();
        trust.read(Look{{0, read.wall}, std::nullopt, stamp, std::nullopt}, 0, WriteCoverage::Share);
        if (c.confirmedAt >= 0)
            trust.confirmed(Look{{c.confirmedAt, read.wall + c.confirmedAt}, std::nullopt, stamp, std::nullopt});
        EXPECT_EQ(trust.check(stamp, std::nullopt) == HeldBytes::Stand, c.vouches);
    }
}

TEST(StampTrust, NoFileHasNothingToVouchFor)
{
    StampTrust trust;
    trust.read(Look{Moment::now(), std::nullopt, FileStamp{}, std::nullopt}, 0, WriteCoverage::Unreported);
    EXPECT_EQ(int(trust.check(FileStamp{}, std::nullopt)), int(HeldBytes::Stand));
    const FileStamp appeared = stampAt(0, false);
    EXPECT_EQ(int(trust.check(appeared, std::nullopt)), int(HeldBytes::ReadAfresh));
    trust.read(Look{Moment::now(), std::nullopt, appeared, std::nullopt}, 10, WriteCoverage::Share);
    EXPECT_EQ(int(trust.check(appeared, std::nullopt)), int(HeldBytes::Compare));
}

// A reading that found no table to hold (a header read in the middle of another program's
// write) is tried again at every check until the same finding, under the same stamp, was
// made by an attempt begun the resolution after the first one ended: nothing was read to
// compare, so only the share's rule can let it stand, on any disk.
TEST(StampTrust, AFindingOfNothingStandsOnlyOnceFoundAgainAResolutionLater)
{
    const struct {
        const char *name;
        bool fine;
        qint64 againAt;
        HeldBytes outcome;
    } cases[] = {
        {"fine times, found again at once", true, 1, HeldBytes::Compare},
        {"fine times, found again a tick later", true, FileStamp::kFineTimes + 1, HeldBytes::Stand},
        {"one-second times, found again a second later", false, kSecond, HeldBytes::Compare},
        {"one-second times, found again two seconds later", false, 2 * kSecond + 1, HeldBytes::Stand},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const FileStamp stamp = stampChangedAt(kCaseStart - 10 * kSecond, c.fine);
        StampTrust trust;
        trust.read(Look{Moment{0, kCaseStart}, std::nullopt, stamp, std::nullopt}, 0, WriteCoverage::Reported);
        trust.foundNothing(stamp, Moment{0, kCaseStart}, 0, false);
        EXPECT_EQ(int(trust.check(stamp, std::nullopt)), int(HeldBytes::Compare));
        trust.foundNothing(stamp, Moment{c.againAt, kCaseStart + c.againAt}, c.againAt, true);
        EXPECT_EQ(int(trust.check(stamp, std::nullopt)), int(c.outcome));
    }
}

// A stamp settles against the moment its file's reports were counted: a change made after
// that moment must carry a later change time, or on coarse times one in the same second
// could keep the stamp for good. The kernel takes file times from a clock that lags the
// precise one by up to a tick, so a file made just after the moment must still not carry a
// time before it. Each file is new: its first time comes from that lagging clock. On
// whole-second times (ext2, FAT, a share) the time is cut to its second: there it must lie
// within the unit the rule adds to it.
TEST(StampTrust, AFileChangedAfterTheMomentCarriesATimeAtOrAfterIt)
{
    TestDir dir;
    for (int i = 0; i < 2000; ++i) {
        const QByteArray path = QFile::encodeName(dir.file(QStringLiteral("t%1.dbf").arg(i)));
        const Moment before = Moment::now();
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "x", 1), 1);
        struct stat st {};
        ASSERT_EQ(::fstat(fd, &st), 0);
        ::close(fd);
        const qint64 changed = qint64(st.st_ctim.tv_sec) * kSecond + st.st_ctim.tv_nsec;
        const qint64 unit = FileStamp::of(st).resolution() == FileStamp::kCoarseTimes ? FileStamp::kCoarseTimes : 0;
        ASSERT_GE(changed + unit, before.wall) << "file " << i << " changed " << (before.wall - changed)
                                        << " ns before the moment taken ahead of it";
        ::unlink(path.constData());
    }
}
