#pragma once

// Another program that writes a file again and again, from a descriptor of its own, in a thread
// of its own: each step writes what `step` writes (answering whether it wrote), then waits the
// period, until stopped.

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

class RepeatedWriter {
public:
    RepeatedWriter(const QString &path, std::chrono::nanoseconds period, std::function<bool(int fd, int step)> step)
        : fd_(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC))
    {
        thread_ = std::thread([this, period, step = std::move(step)] {
            for (int i = 0; !stop_.load(); ++i) {
                if (step(fd_, i))
                    ++writes_;
                std::this_thread::sleep_for(period);
            }
        });
    }
    ~RepeatedWriter() { stop(); }
    RepeatedWriter(const RepeatedWriter &) = delete;
    RepeatedWriter &operator=(const RepeatedWriter &) = delete;

    void stop()
    {
        if (!thread_.joinable())
            return;
        stop_.store(true);
        thread_.join();
        ::close(fd_);
    }
    int writes() const { return writes_.load(); }

private:
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<int> writes_{0};
    std::thread thread_;
};
