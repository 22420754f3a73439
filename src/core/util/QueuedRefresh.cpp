/*
 * Coalesces refresh requests: the first queues one zero-delay call on the owner's event loop, and
 * later ones wait for it.
 */
#include "core/util/QueuedRefresh.h"

#include <QTimer>

QueuedRefresh::QueuedRefresh(QObject *owner, std::function<bool()> isBehind, std::function<void()> refresh)
    : owner_(owner), isBehind_(std::move(isBehind)), refresh_(std::move(refresh))
{
}

void QueuedRefresh::request() const
{
    if (queued_)
        return;
    queued_ = true;
    QTimer::singleShot(0, owner_, [this] {
        // Cleared before the check so that the refresh itself may request again.
        queued_ = false;
        if (isBehind_())
            refresh_();
    });
}
