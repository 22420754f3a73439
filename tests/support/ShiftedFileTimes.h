#pragma once

#include <QtGlobal>

// While it lives, every stat() and fstat() of the process gives file times shifted by
// `seconds`, as a network share whose clock runs ahead of this machine's (or behind, for a
// negative shift) gives them to every write, its own included. Only a test program linked
// with the time seam (qta_time_seam, which wraps the calls at link time) can use it.
class ShiftedFileTimes {
public:
    explicit ShiftedFileTimes(qint64 seconds);
    ~ShiftedFileTimes();
    ShiftedFileTimes(const ShiftedFileTimes &) = delete;
    ShiftedFileTimes &operator=(const ShiftedFileTimes &) = delete;
};
