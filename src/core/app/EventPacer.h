#pragma once

#include <QtGlobal>

#include <functional>

// The one rule for letting window messages through during a long run on the GUI thread:
// at most every kEventIntervalMs, often enough to keep the windows painted and a click
// answered, seldom enough that a run over tens of thousands of records does not pay for
// a repaint per record or per file.
inline constexpr int kEventIntervalMs = 25;

class EventPacer {
public:
    // Milliseconds on a clock that never goes back.
    using Clock = std::function<qint64()>;

    // The monotonic clock of the system unless another is given.
    explicit EventPacer(Clock now = {});

    // True, and the interval starts again, when the interval has passed since the last
    // time it answered true (or it never did).
    bool due();
    // The interval starts now: a pass of events was made otherwise.
    void restart();

private:
    Clock now_;
    qint64 since_ = 0;
    bool started_ = false;
};
