// When a table file's stamp vouches for the bytes read under it: never by how the file's
// times compare with this machine's clock, only once the bytes were found as read a time
// resolution after the stamp was first seen.

#include "platform/FileStamp.h"

#include <gtest/gtest.h>

#include <time.h>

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

// Each case: a stamp first seen at 0 (steady clock), with its times `ahead` of the wall
// clock, then the moment a comparison that found the bytes as read began, and whether the
// stamp then vouches. The times play no part: a share's clock runs ahead or behind, and
// a change within the resolution after the first sighting may keep any of them.
TEST(StampTrust, AStampVouchesOnlyForBytesFoundAsReadAResolutionAfterItsFirstSighting)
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
        StampTrust trust;
        trust.took(stampAt(c.ahead, c.fine), 0);
        if (c.confirmedAt >= 0)
            trust.confirmed(c.confirmedAt);
        EXPECT_EQ(trust.vouches(), c.vouches);
    }
}

TEST(StampTrust, BytesTakenAgainKeepTheFirstSightingOfTheirStampAndAnotherStampStartsAgain)
{
    const FileStamp stamp = stampAt(-10 * kSecond, false);
    const FileStamp other = stampAt(-9 * kSecond, false);

    // This program's own write left the stamp as it was: the first sighting stays.
    StampTrust same;
    same.took(stamp, 0);
    same.took(stamp, 1500 * kMs);
    same.confirmed(2 * kSecond);
    EXPECT_TRUE(same.vouches());

    // A write under another stamp: its own first sighting.
    StampTrust changed;
    changed.took(stamp, 0);
    changed.took(other, 1500 * kMs);
    changed.confirmed(2 * kSecond);
    EXPECT_FALSE(changed.vouches());
    changed.confirmed(3500 * kMs);
    EXPECT_TRUE(changed.vouches());

    // Bytes held anew under a stamp that vouched vouch again only once compared.
    StampTrust again;
    again.took(stamp, 0);
    again.confirmed(2 * kSecond);
    ASSERT_TRUE(again.vouches());
    again.took(stamp, 5 * kSecond);
    EXPECT_FALSE(again.vouches());
    again.confirmed(5 * kSecond);
    EXPECT_TRUE(again.vouches());
}

TEST(StampTrust, NoFileHasNothingToVouchFor)
{
    StampTrust trust;
    EXPECT_TRUE(trust.vouches());
    trust.took(FileStamp{}, 0);
    EXPECT_TRUE(trust.vouches());
    trust.took(stampAt(0, false), 10);
    EXPECT_FALSE(trust.vouches());
}
