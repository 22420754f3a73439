#pragma once

#include <functional>
#include <string>

// While it lives, the writers' calls of fsync() or syncfs() fail with EIO, as they do
// when the disk cannot write the data back, after the first `passing` of them have gone
// through. Only a test program linked with the sync seam (qta_sync_seam, which wraps
// both calls at link time) can use it.
class SyncFailure {
public:
    enum class Call { Fsync, Syncfs };
    explicit SyncFailure(Call call, int passing = 0);
    ~SyncFailure();
    SyncFailure(const SyncFailure &) = delete;
    SyncFailure &operator=(const SyncFailure &) = delete;

    // How many calls were made to fail.
    int failed() const;

private:
    Call call_;
};

// While it lives, action runs right after each fsync() or syncfs() of the writers that
// succeeded, given the path of the file (or folder) synced: what another program does
// between a replacement's sync of its new file and its rename. The same link-time seam.
class AfterSync {
public:
    explicit AfterSync(std::function<void(const std::string &path)> action);
    ~AfterSync();
    AfterSync(const AfterSync &) = delete;
    AfterSync &operator=(const AfterSync &) = delete;
};
