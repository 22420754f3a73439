#include "platform/DbfReading.h"

#include "platform/DbfHeader.h"
#include "platform/DbfHooks.h"
#include "platform/FileErrors.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dbf {

// How far the header at `head` says the table goes: its rows and the end-of-file mark, at least
// the header itself (so that a damaged one is named for what it is).
qint64 claimedLength(const char *head)
{
    const quint64 claimed = quint64(le16(head + 8)) + quint64(le32(head + 4)) * le16(head + 10) + 1;
    return qint64(qMin<quint64>(qMax<quint64>(claimed, kHeaderSize), quint64(std::numeric_limits<qint64>::max())));
}

// Reads the table file whole, as far as its header says the table goes (and the
// end-of-file mark), in one pass. False when the table is too large to hold: content then
// holds its header alone. The bytes past what could be read are missing from content, as they
// are from the file.
bool readContent(int fd, qint64 fileSize, QByteArray &content)
{
    // A row appended by another program meanwhile changes the header: read again then,
    // so that the header read holds the rows read.
    for (int attempt = 0;; ++attempt) {
        qint64 length = fileSize;
        char head[kHeaderSize];
        const bool headRead = readAt(fd, head, kHeaderSize, 0) == kHeaderSize;
        if (headRead) {
            // Another program puts a row in before it counts it: a count read after the size
            // was taken may count rows past that size, which the file holds by now.
            struct stat st {};
            if (claimedLength(head) > fileSize && ::fstat(fd, &st) == 0)
                fileSize = st.st_size;
            length = qMin(fileSize, claimedLength(head));
        }
        const bool holds = length <= contentLimit();
        if (!holds)
            length = qMin<qint64>(fileSize, headRead ? qMax<qint64>(le16(head + 8), kHeaderSize) : kHeaderSize);
        content.resize(length);
        content.resize(readAt(fd, content.data(), length, 0));
        const size_t compared = size_t(qMin<qint64>(kHeaderSize, content.size()));
        if (!headRead || std::memcmp(content.constData(), head, compared) == 0)
            return holds;
        if (attempt == 2) {
            // A file counted anew at every try: the header read last is the reading's, and the
            // rows it counts past those read are read to its end.
            const qint64 claimed = content.size() >= kHeaderSize ? claimedLength(content.constData()) : 0;
            if (holds && claimed > content.size() && claimed <= contentLimit()) {
                const qint64 read = content.size();
                content.resize(claimed);
                content.resize(read + readAt(fd, content.data() + read, claimed - read, quint64(read)));
            }
            return holds;
        }
        struct stat st {};
        if (::fstat(fd, &st) == 0)
            fileSize = st.st_size;
    }
}

bool fileHolds(int fd, const QByteArray &content)
{
    // Small blocks: a file another program keeps writing differs early, and is then read afresh.
    constexpr qint64 kBlock = 64 * 1024;
    QByteArray block(qMin<qint64>(kBlock, qMax<qint64>(content.size(), 1)), Qt::Uninitialized);
    for (qint64 at = 0; at < content.size(); at += kBlock) {
        const qint64 length = qMin(kBlock, content.size() - at);
        if (readAt(fd, block.data(), length, quint64(at)) != length
            || std::memcmp(block.constData(), content.constData() + at, size_t(length)) != 0)
            return false;
    }
    return true;
}

void passOverRows(int fd, quint64 headerLength, int recordLength, int records, const std::function<bool(int)> &wanted,
                  const std::function<void(int, QByteArrayView)> &visit)
{
    if (recordLength <= 0)
        return;
    const int perBlock = qMax(1, 256 * 1024 / recordLength);
    QByteArray block;
    for (int first = 0; first < records; first += perBlock) {
        const int end = qMin(records, first + perBlock);
        int firstWanted = first;
        while (firstWanted < end && !wanted(firstWanted))
            ++firstWanted;
        if (firstWanted == end)
            continue;
        block.resize(qint64(end - first) * recordLength);
        const qint64 got = readAt(fd, block.data(), block.size(), headerLength + quint64(first) * quint64(recordLength));
        for (int r = firstWanted; r < end; ++r) {
            if (r > firstWanted && !wanted(r))
                continue;
            const qint64 at = qint64(r - first) * recordLength;
            // A record past the end of the file holds no row.
            visit(r, at + recordLength <= got ? QByteArrayView(block.constData() + at, recordLength) : QByteArrayView());
        }
    }
}

// Reads the table (see readContent) after a look at the file (Look), so that any write ending
// after the count of reports was taken is reported, any change after the stamp was taken gives
// the file another, and a write under way is seen. A read that a write ended, began or stood
// in is made again, a few times at most: a file written without pause is then held as read and
// compared at the next check, never waited for. Nothing here sleeps: the bytes read stand for
// the file by the rule of StampTrust.
bool readUnderStamp(int fd, StampTrust &trust, const WriteReports &reports, QByteArray &content, Asked asked)
{
    for (int attempt = 0;; ++attempt) {
        Look look = Look::of(fd, reports);
        if (!look.stamp.exists())
            return false;
        if (asked == Asked::WhetherUnderWay)
            look.askWhetherAWriteIsUnderWay(fd, reports);
        const bool holds = readContent(fd, look.stamp.size, content);
        const qint64 endedAt = steadyNow();
        struct stat after {};
        // Where a change during the read may keep the stamp (coarse times, a share), the bytes
        // read are found again in the file: a row moved from a place read late to one read
        // early would otherwise be read nowhere.
        const bool still = look.writeUnderWay != true && ::fstat(fd, &after) == 0
            && FileStamp::of(after) == look.stamp && reports.count() == look.reports
            && (laterChangesShow(look, reports.coverage(), reports.timesShowEveryChange()) || fileHolds(fd, content));
        if (still || attempt == 2) {
            // Held under the look from before the read: a write in it shows at the next check.
            trust.read(look, endedAt, reports.coverage(), reports.timesShowEveryChange());
            return holds;
        }
    }
}

quint64 nextReading()
{
    static quint64 last = 0;
    return ++last;
}

DBFHandle openChecked(const QString &path, bool writable, DbfFieldList &fields, StampTrust &trust,
                      WriteReports &reports, OpenFailure &failure, QString &reason, Asked asked)
{
    failure = OpenFailure::None;
    const QFileInfo info(path);
    // A link that leads nowhere or to itself is there: its reason is said below.
    if (!info.exists() && !info.isSymLink()) {
        failure = OpenFailure::Missing;
        return nullptr;
    }
    if (info.exists() && !info.isFile()) {
        failure = OpenFailure::CannotOpen;
        reason = notRegularFileReason();
        return nullptr;
    }
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // Not blocking: a FIFO put in the table's place meanwhile must not hang the program.
    const int fd = ::open(name.constData(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        failure = OpenFailure::CannotOpen;
        reason = fileErrorReason(errno);
        return nullptr;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        failure = OpenFailure::CannotOpen;
        reason = notRegularFileReason();
        return nullptr;
    }
    // Watched before the read: a write that the read overlaps is reported when it ends.
    reports = WriteReports::watch(fd);
    QByteArray content;
    const bool holdsContent = readUnderStamp(fd, trust, reports, content, asked);
    {
        // The header is checked in the bytes shapelib will read.
        QBuffer buffer(&content);
        QFile file;
        QIODevice &device = holdsContent ? static_cast<QIODevice &>(buffer) : file;
        if (holdsContent ? !buffer.open(QIODevice::ReadOnly)
                         : !file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
            ::close(fd);
            failure = OpenFailure::CannotOpen;
            return nullptr;
        }
        if (!readFieldList(device, fields, reason)) {
            device.close();
            ::close(fd);
            failure = OpenFailure::Damaged;
            return nullptr;
        }
    }
    tlsOpenedContent = std::move(content);
    tlsHoldsContent = holdsContent;
    SAHooks hooks = makeHooks();
    tlsTarget = name;
    tlsShapelibError.clear();
    tlsOpenedFd = fd;
    errno = 0;
    DBFHandle dbf = DBFOpenLL(tlsTarget.constData(), writable ? "rb+" : "rb", &hooks);
    const int code = errno;
    if (tlsOpenedFd >= 0) { // shapelib gave up before opening
        ::close(tlsOpenedFd);
        tlsOpenedFd = -1;
        tlsOpenedContent.clear();
        tlsHoldsContent = false;
    }
    if (!dbf) {
        // The library's own words are English: only the system's reason is passed on.
        failure = OpenFailure::CannotOpen;
        reason = code != 0 ? fileErrorReason(code) : QStringLiteral("таблицата не може да бъде прочетена");
        return nullptr;
    }
    if (writable) {
        const QDate today = QDate::currentDate();
        DBFSetLastModifiedDate(dbf, today.year() - 1900, today.month(), today.day());
    }
    return dbf;
}

} // namespace dbf
