// When a table file's stamp vouches for the bytes a table holds of it: where writes are
// reported as they end, until a write is reported; on a share, once the bytes were found as
// held by a comparison begun a time resolution after the read ended. Never by how the
// file's times compare with this machine's clock, and never by a read for itself.

#include "platform/TableFreshness.h"

#include <QList>

#include <gtest/gtest.h>

#include <time.h>

#include <optional>
#include <string>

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

// One step of what a table goes through with its file, at a moment of the steady clock.
struct Step {
    enum Kind {
        Read,       // a read ended at `at`, under the stamp, the reports counted before it began
        ReadUnreported, // the same, after a change of the file that nothing reported
        Wrote,      // this program's write ended at `at`
        Report,     // the system reports a write to the file ended
        Compare,    // a comparison begun at `at`, the reports counted first, found the bytes as held
        Check,      // a check at `at` under the stamp: vouches says whether the bytes stand
        CheckOther, // a check that finds another stamp
    } kind;
    qint64 at = 0;
    bool vouches = false;
};

struct TrustCase {
    const char *name;
    bool reported; // the file's writes are reported (this machine's file systems)
    bool fine;     // times with a part below the second
    QList<Step> steps;
};

// Runs the steps of a case on one trust, the reports counted as a watch counts them.
void runTrustCase(const TrustCase &c)
{
    SCOPED_TRACE(c.name);
    const FileStamp stamp = stampAt(-10 * kSecond, c.fine);
    FileStamp other = stamp;
    other.size += 1;
    StampTrust trust;
    quint64 count = 0;
    const auto reports = [&]() -> std::optional<quint64> {
        return c.reported ? std::optional<quint64>(count) : std::nullopt;
    };
    int index = 0;
    for (const Step &step : c.steps) {
        SCOPED_TRACE("step " + std::to_string(++index));
        switch (step.kind) {
        case Step::Read:
        case Step::ReadUnreported:
            trust.read(stamp, step.at, reports(), step.kind == Step::ReadUnreported);
            break;
        case Step::Wrote:
            trust.wrote(stamp, step.at);
            break;
        case Step::Report:
            ++count;
            break;
        case Step::Compare:
            trust.confirmed(step.at, reports());
            break;
        case Step::Check:
            EXPECT_EQ(trust.vouchesFor(stamp, reports()), step.vouches);
            break;
        case Step::CheckOther:
            EXPECT_FALSE(trust.vouchesFor(other, reports()));
            break;
        }
    }
}

constexpr qint64 kFine = FileStamp::kFineTimes;
constexpr qint64 kCoarse = FileStamp::kCoarseTimes;

} // namespace

// Where writes are reported as they end, bytes read stand for the file until a write is
// reported, however long a write that began before the read took: its report comes when it
// ends. A change nothing reported (a store through a mapping) settles as on a share.
TEST(StampTrust, WhereWritesAreReportedBytesReadStandUntilAWriteIsReported)
{
    const TrustCase cases[] = {
        {"read, nothing reported since", true, true, {{Step::Read, 0}, {Step::Check, 0, true}, {Step::Check, 5 * kSecond, true}}},
        {"read with one-second times, nothing reported", true, false, {{Step::Read, 0}, {Step::Check, 1, true}}},
        {"a write that overlapped the read ends after it, 2 s later",
         true, true, {{Step::Read, 0}, {Step::Check, kSecond, true}, {Step::Report, 2 * kSecond}, {Step::Check, 2 * kSecond, false}}},
        {"a reported write, then the bytes compared as held",
         true, false, {{Step::Read, 0}, {Step::Report, 1}, {Step::Compare, 2}, {Step::Check, 3, true}}},
        {"a report after the comparison", true, true,
         {{Step::Read, 0}, {Step::Report, 1}, {Step::Compare, 2}, {Step::Report, 3}, {Step::Check, 4, false}}},
        {"this program's write: compared before the bytes stand",
         true, true, {{Step::Read, 0}, {Step::Wrote, kSecond}, {Step::Check, kSecond, false}, {Step::Report, kSecond},
                      {Step::Compare, kSecond + 1}, {Step::Check, kSecond + 2, true}}},
        {"this program's write with one-second times: compared at once stands",
         true, false, {{Step::Read, 0}, {Step::Wrote, kSecond}, {Step::Report, kSecond}, {Step::Compare, kSecond + 1},
                       {Step::Check, kSecond + 2, true}}},
        {"another stamp", true, true, {{Step::Read, 0}, {Step::CheckOther, 1}}},
        {"a change nothing reported, compared just before the tick",
         true, true, {{Step::ReadUnreported, 0}, {Step::Check, 1, false}, {Step::Compare, kFine - 1}, {Step::Check, kFine, false}}},
        {"a change nothing reported, compared a tick after the read",
         true, true, {{Step::ReadUnreported, 0}, {Step::Compare, kFine}, {Step::Check, kFine + 1, true}}},
        {"a change nothing reported, settled, then a write reported",
         true, true, {{Step::ReadUnreported, 0}, {Step::Compare, kFine}, {Step::Report, kFine + 1}, {Step::Check, kFine + 2, false}}},
        {"a change nothing reported, one-second times, compared 1.9 s after",
         true, false, {{Step::ReadUnreported, 0}, {Step::Compare, 1900 * kMs}, {Step::Check, 2 * kSecond, false}}},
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
        {"fine times, not compared", false, true, {{Step::Read, 0}, {Step::Check, kSecond, false}}},
        {"fine times, compared at once", false, true, {{Step::Read, 0}, {Step::Compare, 0}, {Step::Check, 1, false}}},
        {"fine times, compared just before the tick", false, true,
         {{Step::Read, 0}, {Step::Compare, kFine - 1}, {Step::Check, kFine, false}}},
        {"fine times, compared a tick after", false, true, {{Step::Read, 0}, {Step::Compare, kFine}, {Step::Check, kFine, true}}},
        {"one-second times, compared just before two seconds", false, false,
         {{Step::Read, 0}, {Step::Compare, kCoarse - 1}, {Step::Check, kCoarse, false}}},
        {"one-second times, compared two seconds after", false, false,
         {{Step::Read, 0}, {Step::Compare, kCoarse}, {Step::Check, kCoarse, true}}},
        {"a read that took 3 s, compared two seconds after it began", false, false,
         {{Step::Read, 3 * kSecond}, {Step::Compare, 2 * kSecond}, {Step::Check, 4 * kSecond, false}}},
        {"a read that took 3 s, compared two seconds after it ended", false, false,
         {{Step::Read, 3 * kSecond}, {Step::Compare, 5 * kSecond}, {Step::Check, 5 * kSecond, true}}},
        {"this program's write, compared 1.9 s after it", false, false,
         {{Step::Read, 0}, {Step::Compare, kCoarse}, {Step::Wrote, 5 * kSecond}, {Step::Check, 5 * kSecond, false},
          {Step::Compare, 5 * kSecond + 1900 * kMs}, {Step::Check, 7 * kSecond, false}}},
        {"this program's write, compared two seconds after it", false, false,
         {{Step::Read, 0}, {Step::Wrote, 5 * kSecond}, {Step::Compare, 7 * kSecond}, {Step::Check, 7 * kSecond, true}}},
        {"another stamp after settling", false, true, {{Step::Read, 0}, {Step::Compare, kFine}, {Step::CheckOther, kFine}}},
        {"read again under the same stamp: compared again", false, true,
         {{Step::Read, 0}, {Step::Compare, kFine}, {Step::Read, kSecond}, {Step::Check, kSecond, false},
          {Step::Compare, kSecond + kFine}, {Step::Check, kSecond + kFine, true}}},
    };
    for (const TrustCase &c : cases)
        runTrustCase(c);
}

// Each case: a stamp read under at 0 (steady clock) on a share, with its times `ahead` of
// the wall clock, then the moment a comparison that found the bytes as read began, and
// whether the stamp then vouches. The times play no part: a share's clock runs ahead or
// behind, and a change within the resolution after the read may keep any of them.
TEST(StampTrust, TheFileTimesAgainstThisMachinesClockPlayNoPart)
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
        trust.read(stamp, 0, std::nullopt);
        if (c.confirmedAt >= 0)
            trust.confirmed(c.confirmedAt, std::nullopt);
        EXPECT_EQ(trust.vouchesFor(stamp, std::nullopt), c.vouches);
    }
}

TEST(StampTrust, NoFileHasNothingToVouchFor)
{
    StampTrust trust;
    trust.read(FileStamp{}, 0, std::nullopt);
    EXPECT_TRUE(trust.vouchesFor(FileStamp{}, std::nullopt));
    const FileStamp appeared = stampAt(0, false);
    EXPECT_FALSE(trust.vouchesFor(appeared, std::nullopt));
    trust.read(appeared, 10, std::nullopt);
    EXPECT_FALSE(trust.vouchesFor(appeared, std::nullopt));
}
