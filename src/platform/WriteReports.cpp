#include "platform/WriteReports.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <utility>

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

// The process's one watch descriptor and what it reported, by watch. Never destroyed: tables
// held by static objects release their watches at the program's exit, after every
// function-local static is gone.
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
            // Asked again at every watch while refused: the limit may have been freed.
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
        if (wd < 0) {
            letGoWhenUnused();
            return nullptr;
        }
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
        letGoWhenUnused();
    }

    std::optional<quint64> reported(const Entry &entry)
    {
        const std::lock_guard lock(mutex_);
        takeReports();
        letGoWhenUnused();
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

    // Without watches the descriptor is let go, so that the process holds none of the
    // user's instances it does not use; the next watch asks for one again.
    void letGoWhenUnused()
    {
        if (descriptor_ >= 0 && live_.empty()) {
            ::close(descriptor_);
            descriptor_ = -1;
        }
    }

    std::mutex mutex_;
    int descriptor_ = -1;
    std::unordered_map<int, std::shared_ptr<Entry>> live_; // by watch number
};

} // namespace

struct WriteReports::Watch {
    std::shared_ptr<Watches::Entry> entry;
    explicit Watch(std::shared_ptr<Watches::Entry> entry) : entry(std::move(entry)) {}
    ~Watch() { Watches::instance().release(*entry); }
    Watch(const Watch &) = delete;
    Watch &operator=(const Watch &) = delete;
};

WriteReports WriteReports::watch(int fd)
{
    WriteReports reports;
    if (onAShare(fd)) {
        reports.coverage_ = WriteCoverage::Share;
        return reports;
    }
    if (std::shared_ptr<Watches::Entry> entry = Watches::instance().add(fd)) {
        reports.watch_ = std::make_shared<Watch>(std::move(entry));
        reports.coverage_ = WriteCoverage::Reported;
    }
    return reports;
}

std::optional<quint64> WriteReports::count() const
{
    if (!watch_)
        return std::nullopt;
    return Watches::instance().reported(*watch_->entry);
}
