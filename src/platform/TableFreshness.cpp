#include "platform/TableFreshness.h"

#include <sys/stat.h>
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

Look Look::of(int fd, const WriteReports &reports)
{
    Look look;
    look.moment = Moment::now();
    look.reports = reports.count();
    struct stat st {};
    if (::fstat(fd, &st) == 0)
        look.stamp = FileStamp::of(st);
    return look;
}

Look Look::ofPath(const QByteArray &path, const WriteReports &reports)
{
    Look look;
    look.moment = Moment::now();
    look.reports = reports.count();
    look.stamp = FileStamp::ofPath(path);
    return look;
}

bool laterChangesShow(const Look &look, WriteCoverage coverage, bool timesShowEveryChange)
{
    if (coverage == WriteCoverage::Share)
        return false;
    // The time of a change made after the moment is the moment's or later, which on coarse
    // times may still round down to the stamp's unit.
    const qint64 changed = nanoseconds(look.stamp.changed);
    if (look.stamp.resolution() == FileStamp::kCoarseTimes)
        return changed + FileStamp::kCoarseTimes <= look.moment.wall;
    return timesShowEveryChange || changed < look.moment.wall;
}

void StampTrust::vouchAfter(const Look &look)
{
    reported_ = look.reports;
    // The change time only: a program may set the modification time anywhere (cp -p, a
    // project unpacked with its times), never the change time. A change stamped with it may
    // have been made up to the file's time unit after it.
    const qint64 changed = nanoseconds(stamp_.changed);
    settledLocally_ = changed + stamp_.resolution() <= look.moment.wall - kSettle;
    // Whose change the stamp stands for, judged when a look first sees it.
    if (!(look.stamp == lastStamp_)) {
        changeAccounted_ = look.stamp == ownStamp_
            || (look.reports && lastReports_ && *look.reports != *lastReports_);
        lastStamp_ = look.stamp;
    }
    lastReports_ = look.reports;
    quiet_ = look.writeUnderWay == false && laterChangesShow(look, coverage_, timesShowEveryChange_)
        && (changeAccounted_ || settledLocally_);
}

void StampTrust::read(const Look &look, qint64 endedAt, WriteCoverage coverage, bool timesShowEveryChange)
{
    stamp_ = look.stamp;
    coverage_ = coverage;
    timesShowEveryChange_ = timesShowEveryChange;
    heldSince_ = endedAt;
    settledOnAShare_ = false;
    vouchAfter(look);
}

void StampTrust::foundNothing(const FileStamp &now, Moment startedAt, qint64 endedAt, bool heldNothingBefore)
{
    // Nothing is compared: only the share's rule can let such a finding stand.
    const Look look{startedAt, std::nullopt, now, std::nullopt};
    if (heldNothingBefore && now == stamp_ && coverage_ == WriteCoverage::Share)
        confirmed(look);
    else
        read(look, endedAt, WriteCoverage::Share);
}

void StampTrust::wrote(const FileStamp &stamp, qint64 endedAt)
{
    stamp_ = stamp;
    ownStamp_ = stamp;
    heldSince_ = endedAt;
    // Its own report is on its way, and may be one with another program's: compared first.
    compareAtNextCheck();
}

void StampTrust::confirmed(const Look &look)
{
    vouchAfter(look);
    if (look.moment.steady >= settlesAt())
        settledOnAShare_ = true;
}

void StampTrust::watched()
{
    coverage_ = WriteCoverage::Reported;
    reported_.reset();
}

void StampTrust::compareAtNextCheck()
{
    reported_.reset();
    settledLocally_ = false;
    quiet_ = false;
    settledOnAShare_ = false;
}

HeldBytes StampTrust::check(const FileStamp &now, std::optional<quint64> reports, Follow follow, bool rowChanged) const
{
    if (!(now == stamp_) || rowChanged)
        return HeldBytes::ReadAfresh;
    if (follow == Follow::ByStampAlone || !stamp_.exists())
        return HeldBytes::Stand; // no file: nothing to vouch for
    switch (coverage_) {
    case WriteCoverage::Reported:
        if (reports) {
            // A write reported since, or this program's own: compared.
            if (!reported_ || *reports != *reported_)
                return HeldBytes::Compare;
            return settledLocally_ || quiet_ ? HeldBytes::Stand : HeldBytes::Compare;
        }
        // A watch that ended reports nothing more: as if never watched.
        return quiet_ ? HeldBytes::Stand : HeldBytes::Compare;
    case WriteCoverage::Unreported:
        return quiet_ ? HeldBytes::Stand : HeldBytes::Compare;
    case WriteCoverage::Share:
        return settledOnAShare_ ? HeldBytes::Stand : HeldBytes::Compare;
    }
    return HeldBytes::Compare;
}
