#include "platform/TableFreshness.h"

#include <time.h>

namespace {

qint64 nanoseconds(const timespec &t)
{
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

} // namespace

Moment Moment::now()
{
    // The kernel stamps a file's times from its coarse clock, which lags the precise one by
    // up to a tick: a write just after a moment read from the precise clock may carry a
    // time before it, and on coarse times the very time the stamp settled on. Read from the
    // coarse clock, every later write carries a time at or after the moment.
    timespec wall {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &wall);
    return {steadyNow(), nanoseconds(wall)};
}

void StampTrust::settleLocally(qint64 countedAtWall)
{
    // The change time only: a program may set the modification time anywhere (cp -p, a
    // project unpacked with its times), never the change time.
    settledLocally_ = nanoseconds(stamp_.changed) <= countedAtWall - kSettle;
}

void StampTrust::read(const FileStamp &stamp, Moment before, qint64 endedAt, std::optional<quint64> reportsBefore,
                      WriteCoverage coverage)
{
    stamp_ = stamp;
    coverage_ = coverage;
    heldSince_ = endedAt;
    reported_ = reportsBefore;
    settledOnAShare_ = false;
    settleLocally(before.wall);
}

void StampTrust::foundNothing(const FileStamp &now, Moment startedAt, qint64 endedAt, bool heldNothingBefore)
{
    // Nothing is compared: only the share's rule can let such a finding stand.
    if (heldNothingBefore && now == stamp_ && coverage_ == WriteCoverage::Share)
        confirmed(startedAt, std::nullopt);
    else
        read(now, startedAt, endedAt, std::nullopt, WriteCoverage::Share);
}

void StampTrust::wrote(const FileStamp &stamp, qint64 endedAt)
{
    stamp_ = stamp;
    heldSince_ = endedAt;
    // Its own report is on its way, and may be one with another program's: compared first.
    reported_.reset();
    settledLocally_ = false;
    settledOnAShare_ = false;
}

void StampTrust::confirmed(Moment startedAt, std::optional<quint64> reportsBefore)
{
    reported_ = reportsBefore;
    settleLocally(startedAt.wall);
    if (startedAt.steady >= settlesAt())
        settledOnAShare_ = true;
}

HeldBytes StampTrust::check(const FileStamp &now, std::optional<quint64> reports, Follow follow, bool rowChanged) const
{
    if (!(now == stamp_) || rowChanged)
        return HeldBytes::ReadAfresh;
    if (follow == Follow::ByStampAlone || !stamp_.exists())
        return HeldBytes::Stand; // no file: nothing to vouch for
    switch (coverage_) {
    case WriteCoverage::Reported:
        // A watch that ended reports nothing more: as if never watched.
        if (!reports || !reported_ || *reports != *reported_ || !settledLocally_)
            return HeldBytes::Compare;
        return HeldBytes::Stand;
    case WriteCoverage::Unreported:
        return HeldBytes::Compare;
    case WriteCoverage::Share:
        return settledOnAShare_ ? HeldBytes::Stand : HeldBytes::Compare;
    }
    return HeldBytes::Compare;
}
