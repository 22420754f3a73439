#pragma once

#include <functional>
#include <string>

// While it lives, action runs right after each rename() or unlink() of the program that
// succeeded, given the path renamed or removed: the moments between the steps of a
// compartment transfer that no sync marks, at which a test kills it. Only a test program
// linked with the rename seam (qta_rename_seam, which wraps both calls at link time) can
// use it.
class AfterRename {
public:
    explicit AfterRename(std::function<void(const std::string &path)> action);
    ~AfterRename();
    AfterRename(const AfterRename &) = delete;
    AfterRename &operator=(const AfterRename &) = delete;
};
