#pragma once

// Another program's write that stands still in the middle of a file: one pwrite(), or one
// asynchronous write (io_submit, which the system never reports), whose source is paged in
// only when the write reaches its middle page, and then only after a pause (userfaultfd), as
// a write of a large table on a busy disk or from a slow device stands. The file's times are
// set when such a write begins; the bytes after the middle reach the file only when it goes
// on. Needs userfaultfd with faults in the kernel's own copies (root here); where it is
// refused, refused() says why and the test skips.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <linux/aio_abi.h>
#include <linux/userfaultfd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

class StandingWrite {
public:
    enum class How { Write, Asynchronous };

    // A write of bytes over the file at path from offset 0 that stands for `pause` once it
    // has copied about half of them.
    StandingWrite(const QString &path, QByteArray bytes, std::chrono::milliseconds pause, How how = How::Write)
        : path_(QFile::encodeName(path)), bytes_(std::move(bytes)), pause_(pause), how_(how)
    {
        page_ = qint64(::sysconf(_SC_PAGESIZE));
        uffd_ = int(::syscall(SYS_userfaultfd, O_CLOEXEC | O_NONBLOCK));
        if (uffd_ < 0) {
            refused_ = QStringLiteral("userfaultfd: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        uffdio_api api {};
        api.api = UFFD_API;
        if (::ioctl(uffd_, UFFDIO_API, &api) != 0) {
            refused_ = QStringLiteral("UFFDIO_API: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        length_ = (qint64(bytes_.size()) + page_ - 1) / page_ * page_;
        source_ = ::mmap(nullptr, size_t(length_), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        pages_ = ::mmap(nullptr, size_t(length_), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (source_ == MAP_FAILED || pages_ == MAP_FAILED) {
            refused_ = QStringLiteral("no memory for the write's source");
            return;
        }
        std::memcpy(source_, bytes_.constData(), size_t(bytes_.size()));
        // The first half is in memory; from the middle page on, nothing is until the
        // handler pages it in.
        stand_ = (length_ / 2) / page_ * page_;
        std::memcpy(pages_, bytes_.constData(), size_t(stand_));
        uffdio_register reg {};
        reg.range.start = quint64(quintptr(pages_)) + quint64(stand_);
        reg.range.len = quint64(length_ - stand_);
        reg.mode = UFFDIO_REGISTER_MODE_MISSING;
        if (::ioctl(uffd_, UFFDIO_REGISTER, &reg) != 0) {
            refused_ = QStringLiteral("UFFDIO_REGISTER: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
    }

    ~StandingWrite()
    {
        stop_ = true;
        if (handler_.joinable())
            handler_.join();
        // A write still waiting for its page (a test that ended early) goes on without it.
        if (uffd_ >= 0)
            ::close(uffd_);
        if (writer_.joinable())
            writer_.join();
        if (pages_ && pages_ != MAP_FAILED)
            ::munmap(pages_, size_t(length_));
        if (source_ && source_ != MAP_FAILED)
            ::munmap(source_, size_t(length_));
    }

    StandingWrite(const StandingWrite &) = delete;
    StandingWrite &operator=(const StandingWrite &) = delete;

    QString refused() const { return refused_; }

    // Begins the write and answers once it stands in the middle of the file.
    bool start()
    {
        if (!refused_.isEmpty())
            return false;
        handler_ = std::thread([this] { servePages(); });
        writer_ = std::thread([this] {
            const int fd = ::open(path_.constData(), O_WRONLY | O_CLOEXEC);
            const qint64 done = fd < 0 ? 0 : how_ == How::Write ? writeAll(fd) : writeAsynchronously(fd);
            endedAt_ = monotonicNow();
            if (fd >= 0)
                ::close(fd);
            wroteAll_ = done == bytes_.size();
            ended_ = true;
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!standing_ && !ended_ && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return standing_ && !ended_;
    }

    bool ended() const { return ended_; }
    // While it stands, the file holds the new bytes before this offset and its old ones after.
    qint64 standsAt() const { return stand_; }
    // When the write went on, and when it returned (CLOCK_MONOTONIC, in nanoseconds; 0 until
    // then): before resumedAt() the file holds what standsAt() says, after endedAt() the new
    // bytes, and between them the new bytes up to some offset beyond standsAt().
    qint64 resumedAt() const { return resumedAt_; }
    qint64 endedAt() const { return endedAt_; }
    static qint64 monotonicNow()
    {
        timespec now {};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }

    // Waits until the write returned; answers whether it wrote every byte.
    bool waitEnded()
    {
        if (writer_.joinable())
            writer_.join();
        return wroteAll_;
    }

private:
    qint64 writeAll(int fd) const
    {
        qint64 done = 0;
        while (done < bytes_.size()) {
            const ssize_t n = ::pwrite(fd, static_cast<char *>(pages_) + done, size_t(bytes_.size() - done), off_t(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        return done;
    }

    // One io_submit of the whole write; a buffered file takes it within the call.
    qint64 writeAsynchronously(int fd) const
    {
        aio_context_t context = 0;
        if (::syscall(SYS_io_setup, 1, &context) != 0)
            return 0;
        struct iocb request {};
        request.aio_lio_opcode = IOCB_CMD_PWRITE;
        request.aio_fildes = quint32(fd);
        request.aio_buf = quint64(quintptr(pages_));
        request.aio_nbytes = quint64(bytes_.size());
        request.aio_offset = 0;
        struct iocb *requests[] = {&request};
        struct io_event event {};
        const bool done = ::syscall(SYS_io_submit, context, 1, requests) == 1
            && ::syscall(SYS_io_getevents, context, 1, 1, &event, nullptr) == 1;
        ::syscall(SYS_io_destroy, context);
        return done ? qint64(event.res) : 0;
    }

    // Pages in the rest of the source at the first fault, after the pause, in one go.
    void servePages()
    {
        while (!stop_ && !ended_) {
            pollfd p{uffd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            uffd_msg message {};
            if (::read(uffd_, &message, sizeof message) != ssize_t(sizeof message))
                continue;
            if (message.event != UFFD_EVENT_PAGEFAULT)
                continue;
            standing_ = true;
            const auto resume = std::chrono::steady_clock::now() + pause_;
            while (!stop_ && std::chrono::steady_clock::now() < resume)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            resumedAt_ = monotonicNow();
            for (qint64 at = stand_; at < length_;) {
                uffdio_copy copy {};
                copy.dst = quint64(quintptr(pages_)) + quint64(at);
                copy.src = quint64(quintptr(source_)) + quint64(at);
                copy.len = quint64(length_ - at);
                copy.mode = 0;
                const bool done = ::ioctl(uffd_, UFFDIO_COPY, &copy) == 0;
                if (copy.copy > 0)
                    at += copy.copy;
                else if (!done && errno == EEXIST)
                    at += page_;
                else if (!done && errno != EAGAIN)
                    return;
            }
            return;
        }
    }

    QByteArray path_;
    QByteArray bytes_;
    std::chrono::milliseconds pause_;
    How how_ = How::Write;
    qint64 page_ = 4096;
    qint64 length_ = 0;
    qint64 stand_ = 0;
    int uffd_ = -1;
    void *source_ = nullptr;
    void *pages_ = nullptr;
    QString refused_;
    std::thread handler_;
    std::thread writer_;
    std::atomic<bool> standing_{false};
    std::atomic<bool> ended_{false};
    std::atomic<bool> stop_{false};
    std::atomic<qint64> resumedAt_{0};
    std::atomic<qint64> endedAt_{0};
    bool wroteAll_ = false;
};
