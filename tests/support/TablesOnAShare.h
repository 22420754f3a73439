#pragma once

// While it lives, the tables see their files as the chosen case has them, through the system
// calls that tell where a file lies and whether its writes can be reported:
// - OnAShare: every file lies on an SMB2 network share, whose other machines' writes the
//   system never reports: the tables then follow their files by the stamp alone (a table
//   opened before keeps what it had until it reads its file afresh);
// - NoWatchLeft: the system refuses every further watch (inotify_add_watch() fails with
//   ENOSPC, the limit of watches reached);
// - NoInstanceLeft: the system refuses every further watch instance (inotify_init1() fails
//   with EMFILE, the per-user limit of instances reached); and since the tables keep the
//   instance they once had for the program's life, the one this process holds already takes
//   no further watch either: the tables see what a process that never had one sees.
// OfType(t) has every file lie on a file system of type t, as fstatfs() gives it in
// f_type (kNfs, kFuse, ... or a local one, kExt4, kTmpfs).
// Only a test program linked with the share seam (qta_share_seam, which wraps fstatfs(),
// inotify_init1(), inotify_add_watch() and preadv2() at link time) can use it; one lives at a
// time.
class TablesOnAShare {
public:
    enum class Why { OnAShare, NoWatchLeft, NoInstanceLeft };
    explicit TablesOnAShare(Why why = Why::OnAShare);
    struct OfType {
        unsigned long fileSystemType;
    };
    explicit TablesOnAShare(OfType type);
    ~TablesOnAShare();
    TablesOnAShare(const TablesOnAShare &) = delete;
    TablesOnAShare &operator=(const TablesOnAShare &) = delete;

    static constexpr unsigned long kNfs = 0x6969;
    static constexpr unsigned long kSmb2 = 0xFE534D42;
    static constexpr unsigned long kCifs = 0xFF534D42;
    static constexpr unsigned long kFuse = 0x65735546;
    static constexpr unsigned long k9p = 0x01021997;
    static constexpr unsigned long kExt4 = 0xEF53;
    static constexpr unsigned long kTmpfs = 0x01021994;

    // How many watch instances the system gave this process so far: one more each time the
    // tables made theirs anew (after closing the one before).
    static int instancesGiven();
};

// While it lives, the system cannot tell the tables whether a write to a file is under way
// (the direct read they ask it with is refused as unsupported), as on file systems other than
// ext4 and XFS: only the write reports and the stamp's settling tell them of a write that
// stood still. Through the share seam too; it may live beside a TablesOnAShare.
class WritesUnderWayUnseen {
public:
    WritesUnderWayUnseen();
    ~WritesUnderWayUnseen();
    WritesUnderWayUnseen(const WritesUnderWayUnseen &) = delete;
    WritesUnderWayUnseen &operator=(const WritesUnderWayUnseen &) = delete;
};
