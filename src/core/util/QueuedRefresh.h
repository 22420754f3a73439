#pragma once

#include <QObject>

#include <functional>

// The refresh of a view whose table was read afresh (by any table object on its file)
// since the view found its record numbers. Those numbers name other rows now, so the view
// shows nothing by them; a model may not reset itself while a view paints it, so the
// refresh runs on the next turn of the event loop, once however many cells asked, and
// only if the view is still behind its table then.
class QueuedRefresh {
public:
    // isBehind: whether the view's records are still from an older reading; refresh:
    // finds them again and shows them.
    QueuedRefresh(QObject *owner, std::function<bool()> isBehind, std::function<void()> refresh);

    void request() const;

private:
    QObject *owner_;
    std::function<bool()> isBehind_;
    std::function<void()> refresh_;
    mutable bool queued_ = false;
};
