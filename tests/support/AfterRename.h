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

// While it lives, the program's rename() fails, without renaming, with the error refuse
// answers for its two paths (0 lets it through): a disk that refuses a rename (EIO), or a
// folder that does not let one file go. The same link-time seam.
class RenameRefusal {
public:
    explicit RenameRefusal(std::function<int(const std::string &from, const std::string &to)> refuse);
    ~RenameRefusal();
    RenameRefusal(const RenameRefusal &) = delete;
    RenameRefusal &operator=(const RenameRefusal &) = delete;
};
