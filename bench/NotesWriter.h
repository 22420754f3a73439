#pragma once

// Another program writing 8 bytes into the first row of a project's notes table, in place,
// every `period` while it lives (a second instance's row-by-row repair, say): in turn
// "ремонт 1" and "ремонт 2" into the row's last line of notes.

#include "platform/CodePage.h"

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

class NotesWriter {
public:
    NotesWriter(const QString &folder, std::chrono::milliseconds period)
    {
        const QByteArray path = QFile::encodeName(folder + QStringLiteral("/notes.dbf"));
        thread_ = std::thread([this, path, period] {
            const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
            unsigned char head[32] = {};
            if (fd < 0 || ::pread(fd, head, sizeof head, 0) != ssize_t(sizeof head))
                return;
            // After the deletion flag, OTD (11), POD (10) and three lines of notes (254 each).
            const off_t at = off_t(head[8] | head[9] << 8) + 1 + 11 + 10 + 3 * 254;
            for (int n = 0; !stop_; ++n) {
                const QByteArray bytes = codepage::encodeWin1251(QStringLiteral("ремонт %1").arg(n % 2 + 1));
                (void)::pwrite(fd, bytes.constData(), size_t(bytes.size()), at);
                std::this_thread::sleep_for(period);
            }
            ::close(fd);
        });
    }
    ~NotesWriter()
    {
        stop_ = true;
        thread_.join();
    }
    NotesWriter(const NotesWriter &) = delete;
    NotesWriter &operator=(const NotesWriter &) = delete;

private:
    std::thread thread_;
    std::atomic<bool> stop_{false};
};
