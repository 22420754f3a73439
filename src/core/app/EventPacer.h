#pragma once

#include <QElapsedTimer>

// The one rule for letting window messages through during a long run on the GUI thread:
// at most every kEventIntervalMs, often enough to keep the windows painted and a click
// answered, seldom enough that a run over tens of thousands of records does not pay for
// a repaint per record or per file.
inline constexpr int kEventIntervalMs = 25;

class EventPacer {
public:
    // True, and the interval starts again, when the interval has passed since the last
    // time it answered true (or it never did).
    bool due();
    // The interval starts now: a pass of events was made otherwise.
    void restart() { since_.start(); }

private:
    QElapsedTimer since_;
};
