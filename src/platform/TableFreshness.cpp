#include "platform/TableFreshness.h"

void StampTrust::read(const FileStamp &stamp, qint64 endedAt, std::optional<quint64> reportsBefore,
                      bool unreportedChange)
{
    stamp_ = stamp;
    heldSince_ = endedAt;
    reported_ = reportsBefore;
    unreportedChange_ = unreportedChange;
    settled_ = false;
}

void StampTrust::wrote(const FileStamp &stamp, qint64 endedAt)
{
    stamp_ = stamp;
    heldSince_ = endedAt;
    // Its own report is on its way, and may be one with another program's: compared first.
    reported_.reset();
    settled_ = false;
}

void StampTrust::confirmed(qint64 startedAt, std::optional<quint64> reportsBefore)
{
    reported_ = reportsBefore;
    if (startedAt >= settlesAt()) {
        settled_ = true;
        // A store through a mapping that changed the times has had the resolution to end.
        unreportedChange_ = false;
    }
}

bool StampTrust::vouchesFor(const FileStamp &now, std::optional<quint64> reports) const
{
    if (!(now == stamp_))
        return false;
    if (!stamp_.exists())
        return true; // no file: nothing to vouch for
    if (reports && reported_) {
        if (*reports != *reported_)
            return false;
        if (!unreportedChange_)
            return true;
    }
    return settled_;
}

bool StampTrust::reportedSince(std::optional<quint64> reports) const
{
    return reports && reported_ && *reports != *reported_;
}
