#include "platform/WriteReports.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <utility>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/uio.h>
#include <sys/utsname.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

constexpr quint32 kExt4 = 0xEF53; // also ext2 and ext3, which the ext4 driver serves
constexpr quint32 kXfs = 0x58465342;
constexpr quint32 kBtrfs = 0x9123683E;
constexpr quint32 kTmpfs = 0x01021994;

// The type of the file system the file open at fd lies on; none when it cannot be told.
std::optional<quint32> fileSystemOf(int fd)
{
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0)
        return std::nullopt;
    return quint32(fs.f_type);
}

// File systems whose files another machine may write: the system reports none of those
// writes here. Clustered disks count as shares; so does FUSE, under which sshfs and the
// virtual machines' shared folders run.
bool onAShare(std::optional<quint32> type)
{
    if (!type)
        return true;
    switch (*type) {
    case 0x6969:     // NFS
    case 0x517B:     // SMB
    case 0xFF534D42: // CIFS
    case 0xFE534D42: // SMB2
    case 0x65735546: // FUSE
    case 0x01021997: // 9P (WSL, virtual machines' shared folders)
    case 0x00C36400: // Ceph
    case 0x5346414F: // AFS
    case 0x6B414653: // kAFS
    case 0x73757245: // Coda
    case 0x564C:     // NCP
    case 0x7461636F: // OCFS2
    case 0x01161970: // GFS2
    case 0x0BD00BD0: // Lustre
    case 0x47504653: // GPFS
    case 0x19830326: // OrangeFS
    case 0x786F4256: // VirtualBox shared folders
    case 0xBACBACBC: // VMware shared folders
        return true;
    default:
        return false;
    }
}

// The process's one watch instance and what it reported, by watch; the instance, once had, is
// kept for the program's life. Never destroyed: tables held by static objects release their
// watches at the program's exit, after every function-local static is gone.
class Watches {
public:
    static Watches &instance()
    {
        static Watches *const watches = new Watches;
        return *watches;
    }

    struct Entry {
        int wd = -1;
        quint64 reported = 0;
        int users = 0;
        bool ended = false; // the system ended the watch: nothing more is reported
    };

    // A watch of the file open at fd, or none.
    std::shared_ptr<Entry> add(int fd)
    {
        const std::lock_guard lock(mutex_);
        if (descriptor_ < 0) {
            // Asked again at every watch while refused: the limit may have been freed since.
            descriptor_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            if (descriptor_ < 0)
                return nullptr;
        }
        // An ended watch's number may come again: its end is taken first.
        takeReports();
        // Through the open file, not its name: the name may meanwhile lead to another file.
        char path[32];
        std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
        const int wd = ::inotify_add_watch(descriptor_, path, IN_MODIFY);
        if (wd < 0)
            return nullptr;
        std::shared_ptr<Entry> &entry = live_[wd];
        if (!entry) {
            entry = std::make_shared<Entry>();
            entry->wd = wd;
        }
        ++entry->users;
        return entry;
    }

    void release(Entry &entry)
    {
        const std::lock_guard lock(mutex_);
        if (--entry.users > 0 || entry.ended)
            return;
        (void)::inotify_rm_watch(descriptor_, entry.wd);
        live_.erase(entry.wd);
    }

    std::optional<quint64> reported(const Entry &entry)
    {
        const std::lock_guard lock(mutex_);
        takeReports();
        if (entry.ended)
            return std::nullopt;
        return entry.reported;
    }

private:
    // Every report the system holds now, without waiting for more.
    void takeReports()
    {
        if (descriptor_ < 0)
            return;
        alignas(struct inotify_event) char buffer[16 * 1024];
        while (true) {
            const ssize_t n = ::read(descriptor_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            for (ssize_t at = 0; at + ssize_t(sizeof(struct inotify_event)) <= n;) {
                struct inotify_event event {};
                std::memcpy(&event, buffer + at, sizeof event);
                at += ssize_t(sizeof event) + ssize_t(event.len);
                if (event.mask & IN_Q_OVERFLOW) {
                    // Reports were lost: any watched file may have been written.
                    for (auto &[wd, entry] : live_)
                        ++entry->reported;
                    continue;
                }
                const auto found = live_.find(event.wd);
                if (found == live_.end())
                    continue;
                ++found->second->reported;
                if (event.mask & IN_IGNORED) {
                    // The watch ended (the file's last link and holder gone, its file system
                    // unmounted): its holders hear of nothing more, and its number may be
                    // given to another watch.
                    found->second->ended = true;
                    live_.erase(found);
                }
            }
        }
    }

    std::mutex mutex_;
    int descriptor_ = -1;
    std::unordered_map<int, std::shared_ptr<Entry>> live_; // by watch number
};

// Whether this kernel keeps a change time below the clock's tick for a file whose times were
// looked at, on the file systems that ask for it: since Linux 6.13.
bool kernelShowsEveryChange()
{
    static const bool shows = [] {
        struct utsname name {};
        int major = 0;
        int minor = 0;
        return ::uname(&name) == 0 && std::sscanf(name.release, "%d.%d", &major, &minor) == 2
            && (major > 6 || (major == 6 && minor >= 13));
    }();
    return shows;
}

// Far past the end of any table: a direct read there reads nothing, once it has the file's lock.
constexpr off_t kPastTheEnd = off_t(1) << 46;
constexpr size_t kProbeBlock = 4096;

// Asks without waiting whether the file's lock is free: the direct read answers at once,
// refused (EAGAIN) while a write holds the lock. Answers the read's result, -1 with errno.
ssize_t probe(int fd)
{
    alignas(kProbeBlock) static thread_local char block[kProbeBlock];
    iovec into{block, kProbeBlock};
    ssize_t n = -1;
    do
        n = ::preadv2(fd, &into, 1, kPastTheEnd, RWF_NOWAIT);
    while (n < 0 && errno == EINTR);
    return n;
}

} // namespace

struct WriteReports::Watch {
    std::shared_ptr<Watches::Entry> entry;
    explicit Watch(std::shared_ptr<Watches::Entry> entry) : entry(std::move(entry)) {}
    ~Watch() { Watches::instance().release(*entry); }
    Watch(const Watch &) = delete;
    Watch &operator=(const Watch &) = delete;
};

// A second descriptor of the file, opened for direct reads at the first question, through
// which a check asks whether a write holds the file's lock. Only on ext4 and XFS, whose writes
// hold the lock until their last byte is in and whose direct reads ask for it first (checked by
// hand on both, and on ext2 served by the ext4 driver: Btrfs lets a write stand with the lock
// free). Shared by the copies of the reports of one reading.
struct WriteReports::Probe {
    int fd = -1;
    bool opened = false;
    ~Probe()
    {
        if (fd >= 0)
            ::close(fd);
    }

    // The direct descriptor of the file open at tableFd, opened at the first call; -1 where
    // the system gives none, or cannot answer without waiting.
    int of(int tableFd)
    {
        if (!opened) {
            opened = true;
            char path[32];
            std::snprintf(path, sizeof path, "/proc/self/fd/%d", tableFd);
            fd = ::open(path, O_RDONLY | O_DIRECT | O_CLOEXEC | O_NONBLOCK);
        }
        return fd;
    }
    void unsupported()
    {
        ::close(fd);
        fd = -1;
    }
};

WriteReports WriteReports::watch(int fd)
{
    WriteReports reports;
    const std::optional<quint32> type = fileSystemOf(fd);
    if (onAShare(type)) {
        reports.coverage_ = WriteCoverage::Share;
        return reports;
    }
    reports.timesShowEveryChange_
        = kernelShowsEveryChange() && (*type == kExt4 || *type == kXfs || *type == kBtrfs || *type == kTmpfs);
    if (*type == kExt4 || *type == kXfs)
        reports.probe_ = std::make_shared<Probe>();
    reports.watchAgain(fd);
    return reports;
}

bool WriteReports::watchAgain(int fd)
{
    if (coverage_ == WriteCoverage::Share)
        return false;
    if (count())
        return true;
    watch_.reset();
    coverage_ = WriteCoverage::Unreported;
    if (std::shared_ptr<Watches::Entry> entry = Watches::instance().add(fd)) {
        watch_ = std::make_shared<Watch>(std::move(entry));
        coverage_ = WriteCoverage::Reported;
    }
    return watch_ != nullptr;
}

std::optional<quint64> WriteReports::count() const
{
    if (!watch_)
        return std::nullopt;
    return Watches::instance().reported(*watch_->entry);
}

std::optional<bool> WriteReports::writeUnderWay(int fd) const
{
    const int direct = probe_ ? probe_->of(fd) : -1;
    if (direct < 0)
        return std::nullopt;
    if (probe(direct) >= 0)
        return false;
    if (errno == EAGAIN)
        return true;
    probe_->unsupported();
    return std::nullopt;
}
