#include "platform/WriteReports.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// File systems whose files another machine may write: the system reports none of those
// writes here. Clustered disks count as shares; so does FUSE, under which sshfs and the
// virtual machines' shared folders run.
bool onAShare(int fd)
{
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0)
        return true;
    switch (quint32(fs.f_type)) {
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

// The process's one watch descriptor and what it reported, by watch.
class Watches {
public:
    static Watches &instance()
    {
        static Watches watches;
        return watches;
    }

    // A watch of the file open at fd, or -1.
    int add(int fd)
    {
        const std::lock_guard lock(mutex_);
        if (descriptor_ == kNotYetMade)
            descriptor_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (descriptor_ < 0)
            return -1;
        // Through the open file, not its name: the name may meanwhile lead to another file.
        char path[32];
        std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
        const int wd = ::inotify_add_watch(descriptor_, path, IN_MODIFY);
        if (wd < 0)
            return -1;
        Entry &entry = entries_[wd];
        if (entry.ended) {
            // The system gave an ended watch's number to this one.
            entry.ended = false;
            ++entry.reported;
        }
        ++entry.users;
        return wd;
    }

    void release(int wd)
    {
        const std::lock_guard lock(mutex_);
        const auto found = entries_.find(wd);
        if (found == entries_.end() || --found->second.users > 0)
            return;
        const bool ended = found->second.ended;
        entries_.erase(found);
        if (!ended)
            (void)::inotify_rm_watch(descriptor_, wd);
    }

    std::optional<quint64> reported(int wd)
    {
        const std::lock_guard lock(mutex_);
        takeReports();
        const auto found = entries_.find(wd);
        if (found == entries_.end() || found->second.ended)
            return std::nullopt;
        return found->second.reported;
    }

private:
    static constexpr int kNotYetMade = -2;

    struct Entry {
        quint64 reported = 0;
        int users = 0;
        bool ended = false; // the system ended the watch
    };

    // Every report the system holds now, without waiting for more.
    void takeReports()
    {
        alignas(struct inotify_event) char buffer[16 * 1024];
        while (true) {
            const ssize_t n = ::read(descriptor_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            for (ssize_t at = 0; at + ssize_t(sizeof(struct inotify_event)) <= n;) {
                struct inotify_event event {};
                std::memcpy(&event, buffer + at, sizeof event);
                at += ssize_t(sizeof event) + ssize_t(event.len);
                if (event.mask & IN_Q_OVERFLOW) {
                    // Reports were lost: any watched file may have been written.
                    for (auto &[wd, entry] : entries_)
                        ++entry.reported;
                    continue;
                }
                const auto found = entries_.find(event.wd);
                if (found == entries_.end())
                    continue;
                ++found->second.reported;
                if (event.mask & IN_IGNORED)
                    found->second.ended = true;
            }
        }
    }

    std::mutex mutex_;
    int descriptor_ = kNotYetMade;
    std::unordered_map<int, Entry> entries_;
};

} // namespace

struct WriteReports::Watch {
    int wd = -1;
    explicit Watch(int wd) : wd(wd) {}
    ~Watch() { Watches::instance().release(wd); }
    Watch(const Watch &) = delete;
    Watch &operator=(const Watch &) = delete;
};

WriteReports WriteReports::watch(int fd)
{
    WriteReports reports;
    if (onAShare(fd))
        return reports;
    const int wd = Watches::instance().add(fd);
    if (wd >= 0)
        reports.watch_ = std::make_shared<Watch>(wd);
    return reports;
}

std::optional<quint64> WriteReports::count() const
{
    if (!watch_)
        return std::nullopt;
    return Watches::instance().reported(watch_->wd);
}
