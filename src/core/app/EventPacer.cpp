/*
 * Decides when a long run may let events through, timed on an injected clock or, by default, the
 * system's monotonic deadline clock.
 */
#include "core/app/EventPacer.h"

#include <QDeadlineTimer>

EventPacer::EventPacer(Clock now) : now_(std::move(now))
{
    if (!now_)
        now_ = [] { return QDeadlineTimer::current().deadline(); };
}

bool EventPacer::due()
{
    const qint64 now = now_();
    // Before the first call has answered true there is no interval to wait for, so the first call
    // always answers true.
    if (started_ && now - since_ < kEventIntervalMs)
        return false;
    since_ = now;
    started_ = true;
    return true;
}

void EventPacer::restart()
{
    since_ = now_();
    started_ = true;
}
