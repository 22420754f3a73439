#pragma once

// While it lives, the tables take every file they open for one on a network share, whose
// other machines' writes the system never reports: the tables then follow their files by
// the stamp alone, as on a share (a table opened before keeps what it had until it reads its
// file afresh). With NoWatchLeft they find the system's watches used up
// instead (the limit of watches reached), which leaves them the same rule. Only a test
// program linked with the share seam (qta_share_seam, which wraps fstatfs() and
// inotify_add_watch() at link time) can use it.
class TablesOnAShare {
public:
    enum class Why { OnAShare, NoWatchLeft };
    explicit TablesOnAShare(Why why = Why::OnAShare);
    ~TablesOnAShare();
    TablesOnAShare(const TablesOnAShare &) = delete;
    TablesOnAShare &operator=(const TablesOnAShare &) = delete;
};
