#include "platform/DbfTable.h"

#include "platform/CodePage.h"
#include "platform/FileErrors.h"
#include "platform/FileNames.h"
#include "platform/FileReplace.h"
#include "platform/FileStamp.h"
#include "platform/WriteReports.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <shapefil.h>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <optional>
#include <time.h>
#include <utility>
#include <vector>

namespace {

constexpr int kHeaderSize = 32;
constexpr int kDescriptorSize = 32;

// shapelib derives the file name from the path it is given (".dbf" or ".DBF") and
// looks for a ".cpg" beside it; the hooks below send every ".dbf" request to the one
// resolved file and hide side files, so any letter case works and nothing else is
// touched. shapelib calls back on the calling thread only.
thread_local QByteArray tlsTarget;
thread_local QByteArray tlsShapelibError;
// The failure of the last file the hooks closed (0 when none): shapelib's close
// answers nothing.
thread_local int tlsCloseError = 0;
// A file the table opened itself, to take its state and check its header before
// shapelib reads it: shapelib's open takes this one instead of opening the path again.
thread_local int tlsOpenedFd = -1;
// The bytes of that file as the table read them in one pass (see HookFile::content).
thread_local QByteArray tlsOpenedContent;
thread_local bool tlsHoldsContent = false;

// shapelib ignores what its writes, flushes and closes answer, and a header written
// after a failed record write carries whatever its buffer held. So its files go
// straight to the system, every write is checked, and after the first failure the file
// takes no more writes: what is on disk stays as it was before the failing write, and
// the table reports the system's reason.
struct HookFile {
    int fd = -1;
    quint64 pos = 0;
    int error = 0; // the first failed write, flush or close
    // The table as it was read, in one pass, when this reading began; the table's own
    // writes are kept in it. shapelib reads header and records from here, so every row,
    // record number and look-up of a reading comes from the same bytes: a block read
    // later could hold another program's change under record numbers found before it.
    // A table too large to hold is read from the file record by record instead.
    QByteArray content;
    bool holdsContent = false;
};

// Project tables are small; a larger one (a land-area table of a whole forestry unit)
// is not held in memory, since copying it at every opening would cost an import more
// than its rows. Its rows are read from the file as they are asked for, and what it
// served is kept as digests (see DbfTable::Handle::servedRows).
constexpr qint64 kContentLimit = qint64(64) * 1024 * 1024;

HookFile *hookFile(SAFile file)
{
    return reinterpret_cast<HookFile *>(file);
}

bool isDbfRequest(const char *name)
{
    const QByteArray n(name);
    return n.size() >= 4 && n.right(4).toLower() == ".dbf";
}

SAFile hookOpen(const char *name, const char *access)
{
    if (!isDbfRequest(name))
        return nullptr;
    const QByteArray a(access);
    int flags = O_CLOEXEC;
    if (a.startsWith('w'))
        flags |= O_CREAT | O_TRUNC | (a.contains('+') ? O_RDWR : O_WRONLY);
    else
        flags |= a.contains('+') ? O_RDWR : O_RDONLY;
    const int fd = tlsOpenedFd >= 0 ? tlsOpenedFd : ::open(tlsTarget.constData(), flags, 0666);
    tlsOpenedFd = -1;
    QByteArray content = std::exchange(tlsOpenedContent, {});
    const bool holdsContent = std::exchange(tlsHoldsContent, false);
    if (fd < 0)
        return nullptr;
    auto *file = new HookFile;
    file->fd = fd;
    file->content = std::move(content);
    file->holdsContent = holdsContent;
    return reinterpret_cast<SAFile>(file);
}

qint64 readAt(int fd, char *into, qint64 size, quint64 at)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, into + done, size_t(size - done), off_t(at + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

SAOffset hookRead(void *p, SAOffset size, SAOffset count, SAFile handle)
{
    HookFile *file = hookFile(handle);
    const qint64 wanted = qint64(size * count);
    if (wanted <= 0)
        return 0;
    char *into = static_cast<char *>(p);
    qint64 got = 0;
    if (file->holdsContent) {
        got = std::clamp<qint64>(file->content.size() - qint64(qMin(file->pos, quint64(file->content.size()))), 0,
                                 wanted);
        if (got > 0)
            std::memcpy(into, file->content.constData() + file->pos, size_t(got));
    } else {
        got = readAt(file->fd, into, wanted, file->pos);
    }
    file->pos += quint64(got);
    return SAOffset(got) / size;
}

SAOffset hookWrite(void *p, SAOffset size, SAOffset count, SAFile handle)
{
    HookFile *file = hookFile(handle);
    if (file->error || size == 0)
        return 0;
    const char *from = static_cast<const char *>(p);
    const qint64 wanted = qint64(size * count);
    // A write that grows the file (a new row, the end-of-file mark after it) and fails
    // part-way is undone: the bytes it wrote over are put back and the file cut to its
    // old size, so a refused row leaves the file exactly as it was.
    struct stat st {};
    if (::fstat(file->fd, &st) != 0) {
        file->error = errno;
        return 0;
    }
    const quint64 oldSize = quint64(st.st_size);
    QByteArray overwritten;
    if (file->pos + quint64(wanted) > oldSize && file->pos < oldSize) {
        overwritten.resize(qint64(oldSize - file->pos));
        overwritten.resize(readAt(file->fd, overwritten.data(), overwritten.size(), file->pos));
    }
    qint64 done = 0;
    while (done < wanted) {
        const ssize_t n = ::pwrite(file->fd, from + done, size_t(wanted - done), off_t(file->pos + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            file->error = n < 0 ? errno : EIO;
            break;
        }
        done += n;
    }
    if (file->error && file->pos + quint64(wanted) > oldSize) {
        if (!overwritten.isEmpty())
            (void)::pwrite(file->fd, overwritten.constData(), size_t(overwritten.size()), off_t(file->pos));
        (void)::ftruncate(file->fd, off_t(oldSize));
        return 0;
    }
    if (file->holdsContent && qint64(file->pos) + done > kContentLimit) {
        // Grown past what is held: from here on read from the file, as a table that was
        // this large when it was opened.
        file->holdsContent = false;
        file->content = QByteArray();
    }
    if (file->holdsContent && done > 0) {
        const qint64 end = qint64(file->pos) + done;
        if (end > file->content.size())
            file->content.resize(end, '\0');
        std::memcpy(file->content.data() + file->pos, from, size_t(done));
    }
    file->pos += quint64(done);
    return SAOffset(done) / size;
}

SAOffset hookSeek(SAFile handle, SAOffset offset, int whence)
{
    HookFile *file = hookFile(handle);
    if (whence == SEEK_SET) {
        file->pos = offset;
    } else if (whence == SEEK_CUR) {
        file->pos += offset;
    } else {
        struct stat st {};
        if (::fstat(file->fd, &st) != 0)
            return SAOffset(-1);
        file->pos = quint64(st.st_size) + offset;
    }
    return 0;
}

SAOffset hookTell(SAFile handle)
{
    return SAOffset(hookFile(handle)->pos);
}

int hookFlush(SAFile handle)
{
    return hookFile(handle)->error ? EOF : 0;
}

int hookClose(SAFile handle)
{
    HookFile *file = hookFile(handle);
    if (::close(file->fd) != 0 && !file->error)
        file->error = errno;
    tlsCloseError = file->error;
    delete file;
    return tlsCloseError ? EOF : 0;
}

int hookRemove(const char *)
{
    return 0;
}

void hookError(const char *message)
{
    tlsShapelibError = message;
}

SAHooks makeHooks()
{
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.FOpen = hookOpen;
    hooks.FRead = hookRead;
    hooks.FWrite = hookWrite;
    hooks.FSeek = hookSeek;
    hooks.FTell = hookTell;
    hooks.FFlush = hookFlush;
    hooks.FClose = hookClose;
    hooks.Remove = hookRemove;
    hooks.Error = hookError;
    return hooks;
}

int writeError(DBFHandle dbf)
{
    return dbf ? hookFile(dbf->fp)->error : 0;
}

// Closes a shapelib table and answers the first failure of its file's writes (0: none).
int closeDbf(DBFHandle dbf)
{
    tlsCloseError = 0;
    DBFClose(dbf);
    return tlsCloseError;
}

QString systemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

QString refusedWriteMessage(DBFHandle dbf, const QString &path)
{
    const int error = writeError(dbf);
    return fileWriteFailureText(path, error ? systemReason(error) : QString::fromLatin1(tlsShapelibError));
}

quint16 le16(const char *p)
{
    return quint16(quint8(p[0]) | (quint8(p[1]) << 8));
}

quint32 le32(const char *p)
{
    return quint32(quint8(p[0])) | (quint32(quint8(p[1])) << 8) | (quint32(quint8(p[2])) << 16)
        | (quint32(quint8(p[3])) << 24);
}

// Reads and checks the header before shapelib sees the file, so that a damaged table
// is refused with a reason instead of being read past its data.
bool readFieldList(QIODevice &file, DbfFieldList &fields, QString &reason)
{
    const qint64 fileSize = file.size();
    const QByteArray head = file.read(kHeaderSize);
    if (head.size() < kHeaderSize) {
        reason = QStringLiteral("непълна заглавна част");
        return false;
    }
    const quint32 records = le32(head.constData() + 4);
    const quint16 headerLength = le16(head.constData() + 8);
    const quint16 recordLength = le16(head.constData() + 10);
    if (headerLength < kHeaderSize + 1 || headerLength > fileSize) {
        reason = QStringLiteral("невярна дължина на заглавната част");
        return false;
    }
    const QByteArray descriptors = file.read(headerLength - kHeaderSize);
    if (descriptors.size() != headerLength - kHeaderSize) {
        reason = QStringLiteral("непълна заглавна част");
        return false;
    }
    int pos = 0;
    int offset = 1;
    fields.clear();
    while (true) {
        if (pos >= descriptors.size()) {
            reason = QStringLiteral("липсва край на списъка с полета");
            return false;
        }
        if (descriptors.at(pos) == '\r')
            break;
        if (pos + kDescriptorSize > descriptors.size()) {
            reason = QStringLiteral("липсва край на списъка с полета");
            return false;
        }
        const char *d = descriptors.constData() + pos;
        DbfField f;
        f.name = QString::fromLatin1(d, int(qstrnlen(d, 11))).trimmed();
        f.type = d[11];
        f.width = quint8(d[16]);
        f.decimals = quint8(d[17]);
        if (f.type == 'C')
            f.width |= quint8(d[17]) << 8; // long character fields keep the high byte here
        if (f.type == 'C')
            f.decimals = 0;
        f.offset = offset;
        if (f.width == 0) {
            reason = QStringLiteral("поле %1 с нулева дължина").arg(f.name);
            return false;
        }
        // A binary integer is four bytes; any other width would have its writes run
        // into the next field.
        if (f.type == 'I' && f.width != 4) {
            reason = QStringLiteral("поле %1 от тип I с дължина %2").arg(f.name).arg(f.width);
            return false;
        }
        offset += f.width;
        fields.append(f);
        pos += kDescriptorSize;
    }
    if (fields.isEmpty()) {
        reason = QStringLiteral("таблицата няма полета");
        return false;
    }
    if (offset != recordLength) {
        reason = QStringLiteral("дължината на записа не отговаря на полетата");
        return false;
    }
    if (qint64(headerLength) + qint64(records) * recordLength > fileSize) {
        reason = QStringLiteral("файлът е непълен");
        return false;
    }
    return true;
}

QByteArray rightAligned(const QByteArray &value, int width)
{
    if (value.size() >= width)
        return value;
    return QByteArray(width - value.size(), ' ') + value;
}

// Reads the table file whole, as far as its header says the table goes (and the
// end-of-file mark), in one pass. False when the table is too large to hold; the bytes
// past what could be read are missing from content, as they are from the file.
bool readContent(int fd, qint64 fileSize, QByteArray &content)
{
    // A row appended by another program meanwhile changes the header: read again then,
    // so that the header read holds the rows read.
    for (int attempt = 0;; ++attempt) {
        qint64 length = fileSize;
        char head[kHeaderSize];
        const bool headRead = readAt(fd, head, kHeaderSize, 0) == kHeaderSize;
        if (headRead) {
            const quint64 claimed = quint64(le16(head + 8)) + quint64(le32(head + 4)) * le16(head + 10) + 1;
            // At least the header itself, so that a damaged one is named for what it is.
            length = qint64(qMin<quint64>(quint64(fileSize), qMax<quint64>(claimed, kHeaderSize)));
        }
        if (length > kContentLimit)
            return false;
        content.resize(length);
        content.resize(readAt(fd, content.data(), length, 0));
        const size_t compared = size_t(qMin<qint64>(kHeaderSize, content.size()));
        if (!headRead || attempt == 2 || std::memcmp(content.constData(), head, compared) == 0)
            return true;
        struct stat st {};
        if (::fstat(fd, &st) == 0)
            fileSize = st.st_size;
    }
}

// Whether the file behind fd holds, over the length of content, the same bytes.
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

// What a table not held in memory keeps of a row it served: enough to tell the row's bytes
// from any other, at a fraction of their size. Never 0, which stands for none.
quint64 rowDigest(QByteArrayView bytes)
{
    const quint64 digest = quint64(qHash(bytes, size_t(0x9e3779b97f4a7c15ULL)));
    return digest ? digest : 1;
}

// Whether the file behind fd holds, at each record with a digest, the bytes of that digest.
bool fileHoldsRows(int fd, quint64 headerLength, int recordLength, const std::vector<quint64> &digests)
{
    if (recordLength <= 0)
        return true;
    const size_t perBlock = size_t(qMax(1, 256 * 1024 / recordLength));
    QByteArray block;
    for (size_t first = 0; first < digests.size(); first += perBlock) {
        const size_t end = qMin(digests.size(), first + perBlock);
        const auto served = std::find_if(digests.begin() + qsizetype(first), digests.begin() + qsizetype(end),
                                         [](quint64 d) { return d != 0; });
        if (served == digests.begin() + qsizetype(end))
            continue;
        const qint64 length = qint64(end - first) * recordLength;
        block.resize(length);
        if (readAt(fd, block.data(), length, headerLength + quint64(first) * quint64(recordLength)) != length)
            return false;
        for (size_t r = first; r < end; ++r) {
            const QByteArrayView bytes(block.constData() + qint64(r - first) * recordLength, recordLength);
            if (digests[r] != 0 && digests[r] != rowDigest(bytes))
                return false;
        }
    }
    return true;
}

// Reads the table (see readContent) under the stamp and the count of write reports the file
// has before the read, so that any write ending after the count was taken is reported, and
// any change after the stamp was taken gives the file another. A read that a write ended or
// began in is made again, a few times at most: a file written without pause is then held
// as read and compared at the next check, never waited for. Nothing here sleeps: the bytes
// read stand for the file by the rule of StampTrust.
bool readUnderStamp(int fd, StampTrust &trust, const WriteReports &reports, QByteArray &content,
                    bool unreportedChange)
{
    for (int attempt = 0;; ++attempt) {
        const std::optional<quint64> reportsBefore = reports.count();
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            return false;
        const FileStamp before = FileStamp::of(st);
        const bool holds = readContent(fd, st.st_size, content);
        const qint64 endedAt = steadyNow();
        struct stat after {};
        const bool still = ::fstat(fd, &after) == 0 && FileStamp::of(after) == before
            && reports.count() == reportsBefore;
        if (still || attempt == 2) {
            // Held under the stamp from before the read: a write in it shows at the next check.
            trust.read(before, endedAt, reportsBefore, unreportedChange);
            return holds;
        }
    }
}

// Every reading of a file gets its own number, so that a row tells which one it came from.
quint64 nextReading()
{
    static quint64 last = 0;
    return ++last;
}

enum class OpenFailure { None, Missing, CannotOpen, Damaged };

// Checks the header and opens the table on it; a table opened for writing carries
// today's date into the header its next write commits. The file's state, and the count of
// its writes reported (a watch set on it), are taken from the file that is read, before it
// is read: whatever changes it later is seen as a change. reports takes the watch.
DBFHandle openChecked(const QString &path, bool writable, DbfFieldList &fields, StampTrust &trust,
                      WriteReports &reports, OpenFailure &failure, QString &reason, bool unreportedChange = false)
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
    const bool holdsContent = readUnderStamp(fd, trust, reports, content, unreportedChange);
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

bool sameField(const DbfField &a, const DbfField &b)
{
    return a.name.compare(b.name, Qt::CaseInsensitive) == 0 && a.type == b.type && a.width == b.width
        && a.decimals == b.decimals && a.offset == b.offset;
}

bool sameFields(const DbfFieldList &a, const DbfFieldList &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameField);
}

// The table as the file at path holds it now, read past every block read ahead: its
// layout, its record count and the bytes of one record. Not found when the path names
// another file than the open one (one put in place, or none) or the file is no table.
struct OnDisk {
    bool found = false;
    DbfFieldList fields;
    int records = 0;
    QByteArray record; // empty past the last record
};

OnDisk readOnDisk(int fd, const QByteArray &path, int record, int length)
{
    OnDisk disk;
    struct stat open {};
    struct stat named {};
    if (::fstat(fd, &open) != 0 || ::stat(path.constData(), &named) != 0 || open.st_dev != named.st_dev
        || open.st_ino != named.st_ino)
        return disk;
    QFile file;
    QString reason;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle) || !file.seek(0)
        || !readFieldList(file, disk.fields, reason))
        return disk;
    char head[kHeaderSize];
    if (readAt(fd, head, kHeaderSize, 0) != kHeaderSize)
        return disk;
    disk.records = int(qMin<quint32>(le32(head + 4), quint32(INT_MAX)));
    const quint16 headerLength = le16(head + 8);
    const quint16 recordLength = le16(head + 10);
    if (record >= 0 && record < disk.records && recordLength == length) {
        disk.record.resize(length);
        const quint64 at = quint64(headerLength) + quint64(record) * recordLength;
        if (readAt(fd, disk.record.data(), length, at) != length)
            return disk;
    }
    disk.found = true;
    return disk;
}

} // namespace

DbfField DbfField::character(const QString &name, int width)
{
    return {name, 'C', width, 0, 0};
}

DbfField DbfField::numeric(const QString &name, int width, int decimals)
{
    return {name, 'N', width, decimals, 0};
}

DbfField DbfField::integer(const QString &name)
{
    return {name, 'N', 11, 0, 0};
}

DbfField DbfField::bcd(const QString &name, int width, int decimals)
{
    return {name, 'N', width, decimals, 0};
}

DbfField DbfField::logical(const QString &name)
{
    return {name, 'L', 1, 0, 0};
}

DbfField DbfField::date(const QString &name)
{
    return {name, 'D', 8, 0, 0};
}

// ---------------------------------------------------------------- DbfRow

DbfRow::DbfRow(std::shared_ptr<const DbfFieldList> fields, QByteArray raw, quint64 reading)
    : fields_(std::move(fields)), raw_(std::move(raw)), reading_(reading)
{
    if (reading != 0)
        asRead_ = raw_;
}

bool DbfRow::sameLayout(const DbfFieldList &fields) const
{
    return fields_ && sameFields(*fields_, fields);
}

int DbfRow::fieldIndex(QStringView name) const
{
    if (!fields_)
        return -1;
    for (int i = 0; i < fields_->size(); ++i) {
        if (name.compare(fields_->at(i).name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

const DbfField *DbfRow::field(int index) const
{
    if (!fields_ || index < 0 || index >= fields_->size())
        return nullptr;
    return &fields_->at(index);
}

QByteArray DbfRow::bytes(int index) const
{
    const DbfField *f = field(index);
    if (!f || f->offset + f->width > raw_.size())
        return {};
    return raw_.mid(f->offset, f->width);
}

QString DbfRow::text(int index) const
{
    const DbfField *f = field(index);
    if (!f)
        return {};
    if (f->type == 'I')
        return QString::number(integer(index));
    QByteArray b = bytes(index);
    int end = b.size();
    while (end > 0 && (b.at(end - 1) == ' ' || b.at(end - 1) == '\0'))
        --end;
    b.truncate(end);
    if (f->type == 'N' || f->type == 'F')
        return QString::fromLatin1(b.trimmed());
    return codepage::decodeWin1251(b);
}

qint64 DbfRow::integer(int index) const
{
    const DbfField *f = field(index);
    if (!f)
        return 0;
    if (f->type == 'I') {
        const QByteArray b = bytes(index);
        return b.size() == 4 ? qint32(le32(b.constData())) : 0;
    }
    return std::llround(real(index));
}

double DbfRow::real(int index) const
{
    const DbfField *f = field(index);
    if (!f)
        return 0;
    if (f->type == 'I')
        return double(integer(index));
    QByteArray b = bytes(index).trimmed();
    b.replace(',', '.');
    bool ok = false;
    const double v = b.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

bool DbfRow::logical(int index) const
{
    const QByteArray b = bytes(index).trimmed();
    return !b.isEmpty() && QByteArray("TtYy").contains(b.at(0));
}

QDate DbfRow::date(int index) const
{
    return QDate::fromString(QString::fromLatin1(bytes(index).trimmed()), QStringLiteral("yyyyMMdd"));
}

bool DbfRow::isBlank(int index) const
{
    const DbfField *f = field(index);
    if (!f)
        return true;
    if (f->type == 'I')
        return false;
    return bytes(index).trimmed().isEmpty();
}

void DbfRow::put(const DbfField &f, const QByteArray &bytes)
{
    if (f.offset + f.width > raw_.size())
        return;
    QByteArray padded = bytes.left(f.width);
    padded.append(QByteArray(f.width - padded.size(), ' '));
    raw_.replace(f.offset, f.width, padded);
}

bool DbfRow::setText(int index, const QString &value)
{
    const DbfField *f = field(index);
    if (!f)
        return false;
    switch (f->type) {
    case 'N':
    case 'F':
    case 'I': {
        bool ok = false;
        const double v = value.trimmed().toDouble(&ok);
        if (value.trimmed().isEmpty())
            return setBlank(index);
        return ok && setReal(index, v);
    }
    default:
        put(*f, codepage::encodeWin1251(value));
        return true;
    }
}

bool DbfRow::setInteger(int index, qint64 value)
{
    const DbfField *f = field(index);
    if (!f)
        return false;
    if (f->type == 'I') {
        if (value < INT32_MIN || value > INT32_MAX)
            return false;
        const quint32 u = quint32(qint32(value));
        const char b[4] = {char(u), char(u >> 8), char(u >> 16), char(u >> 24)};
        raw_.replace(f->offset, 4, QByteArray(b, 4));
        return true;
    }
    if (f->type != 'N' && f->type != 'F')
        return setText(index, QString::number(value));
    QByteArray s = QByteArray::number(value);
    if (f->decimals > 0)
        s += '.' + QByteArray(f->decimals, '0');
    if (s.size() > f->width)
        return false;
    put(*f, rightAligned(s, f->width));
    return true;
}

bool DbfRow::setReal(int index, double value)
{
    const DbfField *f = field(index);
    if (!f || !std::isfinite(value))
        return false;
    if (f->type == 'I')
        return setInteger(index, std::llround(value));
    if (f->type != 'N' && f->type != 'F')
        return false;
    const QByteArray s = QByteArray::number(value, 'f', f->decimals);
    if (s.size() > f->width)
        return false;
    put(*f, rightAligned(s, f->width));
    return true;
}

bool DbfRow::setLogical(int index, bool value)
{
    const DbfField *f = field(index);
    if (!f)
        return false;
    put(*f, value ? "T" : "F");
    return true;
}

bool DbfRow::setDate(int index, const QDate &value)
{
    const DbfField *f = field(index);
    if (!f)
        return false;
    put(*f, value.isValid() ? value.toString(QStringLiteral("yyyyMMdd")).toLatin1() : QByteArray());
    return true;
}

bool DbfRow::setBlank(int index)
{
    const DbfField *f = field(index);
    if (!f)
        return false;
    if (f->type == 'I')
        return setInteger(index, 0);
    put(*f, QByteArray());
    return true;
}

// ---------------------------------------------------------------- DbfTable

// A look-up of rows by a number field and an optional text field. Every subcompartment
// shows its rows from the project tables, which hold the rows of the whole project, so
// they are found through this instead of a pass over the file.
struct DbfTable::KeyIndex {
    using Key = std::pair<qint64, QString>;

    int numberField = -1;
    int textField = -1;
    QHash<Key, QList<int>> records;   // each list in record order
    std::vector<std::optional<Key>> keyOf; // by record; none for a deleted or blank-keyed row

    std::optional<Key> keyOfRow(const DbfRow &row) const
    {
        if (row.isDeleted() || row.isBlank(numberField))
            return std::nullopt;
        return Key{row.integer(numberField), textField < 0 ? QString() : row.text(textField)};
    }

    void put(int record, const std::optional<Key> &key)
    {
        if (size_t(record) >= keyOf.size())
            keyOf.resize(size_t(record) + 1);
        if (const std::optional<Key> old = keyOf[size_t(record)]) {
            QList<int> &list = records[*old];
            list.removeOne(record);
            if (list.isEmpty())
                records.remove(*old);
        }
        keyOf[size_t(record)] = key;
        if (key) {
            QList<int> &list = records[*key];
            list.insert(std::lower_bound(list.begin(), list.end(), record), record);
        }
    }
};

// The open file, shared by every table object on it: each sees the rows the others
// wrote, and an append by one never lands on a row another appended, as tables of the
// old engine on one file behaved.
struct DbfTable::Handle {
    DBFHandle dbf = nullptr;
    bool writable = false;
    QByteArray path; // as the system names it
    std::shared_ptr<const DbfFieldList> fields;
    std::vector<KeyIndex> indexes; // built on first use, kept by every write
    // The file's stamp as this handle last read or wrote it, and whether it vouches for
    // the bytes: until it does, each check compares them.
    StampTrust trust;
    // The writes to the file reported as they end; none on a share.
    WriteReports reports;
    quint64 reading = 0; // the number of that reading
    // A table not held in memory serves each row from the file as it is asked for; these
    // are the digests of the rows it served (and wrote) in this reading, by record, 0 for
    // none. A row found with other bytes than those served under its number was changed
    // by another program, whatever the stamp says, and the next check reads afresh.
    std::vector<quint64> servedRows;
    bool rowChanged = false;
    ~Handle() { release(); }
    // Answers the first failure of the file's writes, 0 when there was none.
    int release()
    {
        const int error = dbf ? closeDbf(dbf) : 0;
        dbf = nullptr;
        indexes.clear();
        servedRows.clear();
        rowChanged = false;
        return error;
    }
    bool holdsContent() const { return dbf && hookFile(dbf->fp)->holdsContent; }
    // Notes the bytes of a row served from the file; answers false when the reading
    // served other bytes under that number before (they stay what the record is checked
    // against).
    bool noteServed(int record, QByteArrayView bytes)
    {
        if (size_t(record) >= servedRows.size())
            servedRows.resize(qMax(size_t(record) + 1, size_t(qMax(0, dbf->nRecords))), 0);
        quint64 &served = servedRows[size_t(record)];
        const quint64 digest = rowDigest(bytes);
        if (served == 0 || served == digest) {
            served = digest;
            return true;
        }
        rowChanged = true;
        return false;
    }
    // Whether the record, as the file holds it now, is the row served under its number
    // (true when none was: the caller found the number by a count).
    bool servedAs(int record, QByteArrayView onDisk) const
    {
        const quint64 served = size_t(record) < servedRows.size() ? servedRows[size_t(record)] : 0;
        return !rowChanged && (served == 0 || served == rowDigest(onDisk));
    }
    // The handle's own write of a record: from here on it is what the reading holds.
    void noteWritten(int record, QByteArrayView bytes)
    {
        if (holdsContent())
            return;
        if (size_t(record) >= servedRows.size())
            servedRows.resize(size_t(record) + 1, 0);
        servedRows[size_t(record)] = rowDigest(bytes);
    }
    // Takes over a table just opened on the file; its header and rows are read from here on.
    void attach(DBFHandle opened, DbfFieldList fieldList, quint64 readingNumber, const StampTrust &readUnder,
                const WriteReports &watched)
    {
        release();
        dbf = opened;
        fields = std::make_shared<DbfFieldList>(std::move(fieldList));
        reading = readingNumber;
        trust = readUnder;
        reports = watched;
        dbf->bUpdated = 0;
    }
    // The file as it is after this handle's own write (or opening): the next check
    // compares with this.
    void noteOwnWrite()
    {
        struct stat st {};
        const FileStamp after
            = dbf && ::fstat(hookFile(dbf->fp)->fd, &st) == 0 ? FileStamp::of(st) : FileStamp::ofPath(path);
        // Another program's write made between this one and the look at the file may be
        // under the stamp taken: the bytes held vouch for themselves only once compared.
        trust.wrote(after, steadyNow());
        // The header is in the file already (every write commits it); closing must not
        // write it again over what another program may have written since.
        if (dbf)
            dbf->bUpdated = 0;
    }
    // The indexes of a held reading, with the bytes they were built from.
    struct Indexed {
        std::vector<KeyIndex> indexes;
        QByteArray content;
        std::shared_ptr<const DbfFieldList> fields;
        int records = 0;
        int headerLength = 0;
        int recordLength = 0;
    };
    // Takes over the indexes of the reading before, brought up to this one by the records
    // whose bytes differ: under another program's writes that never stop, every reading
    // would otherwise index the whole table again at its first look-up.
    void carryIndexes(Indexed before)
    {
        if (before.indexes.empty() || !holdsContent() || dbf->nHeaderLength != before.headerLength
            || dbf->nRecordLength != before.recordLength || !sameFields(*fields, *before.fields))
            return;
        const QByteArray &now = hookFile(dbf->fp)->content;
        const qint64 length = before.recordLength;
        const auto bytesOf = [&](const QByteArray &content, int records, int record) {
            const qint64 at = before.headerLength + qint64(record) * length;
            return record < records && at + length <= content.size() ? QByteArrayView(content).sliced(at, length)
                                                                     : QByteArrayView();
        };
        for (int record = 0; record < qMax(dbf->nRecords, before.records); ++record) {
            const QByteArrayView was = bytesOf(before.content, before.records, record);
            const QByteArrayView is = bytesOf(now, dbf->nRecords, record);
            if (!was.isNull() && !is.isNull() && was == is)
                continue;
            const DbfRow row = is.isNull() ? DbfRow() : DbfRow(fields, is.toByteArray());
            for (KeyIndex &index : before.indexes)
                index.put(record, row.isValid() ? index.keyOfRow(row) : std::nullopt);
        }
        for (KeyIndex &index : before.indexes) {
            if (index.keyOf.size() > size_t(dbf->nRecords))
                index.keyOf.resize(size_t(dbf->nRecords));
        }
        indexes = std::move(before.indexes);
    }
    // Reads the file afresh, header, fields and rows; a file that is gone or no longer a
    // table leaves the handle closed, and is tried again at the checks until its stamp
    // vouches for what was found, as for bytes read (a header read in the middle of another
    // program's write is no table, and that write may end long after). After a refused
    // write the file holds what it held before, and rows read before stay good for writing.
    // unreportedChange: the file changed without a report of it (see StampTrust::read).
    void reload(bool sameContent = false, bool unreportedChange = false)
    {
        const bool heldNothing = !dbf;
        const FileStamp stampBefore = trust.stamp();
        const qint64 startedAt = steadyNow();
        DbfFieldList list;
        OpenFailure failure = OpenFailure::None;
        QString reason;
        StampTrust readUnder;
        WriteReports watched;
        const quint64 number = sameContent ? reading : nextReading();
        Indexed indexed;
        if (holdsContent() && !indexes.empty())
            indexed = {std::move(indexes), hookFile(dbf->fp)->content, fields, dbf->nRecords, dbf->nHeaderLength,
                       dbf->nRecordLength};
        release();
        if (DBFHandle opened = openChecked(QFile::decodeName(path), writable, list, readUnder, watched, failure,
                                           reason, unreportedChange)) {
            attach(opened, std::move(list), number, readUnder, watched);
            carryIndexes(std::move(indexed));
            return;
        }
        reading = number;
        reports = watched;
        if (!watched.reports()) {
            // Nothing opened to read, or on a share: found the same at an attempt begun the
            // resolution after the first one ended, the finding stands as bytes compared do.
            const FileStamp now = FileStamp::ofPath(path);
            if (heldNothing && now == stampBefore)
                trust.confirmed(startedAt, std::nullopt);
            else
                trust.read(now, steadyNow(), std::nullopt);
            return;
        }
        trust = readUnder;
    }
    // Whether the file still holds the bytes this reading was made from (and those the
    // handle wrote since): for a table too large to be held, the rows it served.
    bool holdsWhatWasRead() const
    {
        if (!dbf)
            return false; // found nothing to read: tried again
        const HookFile *file = hookFile(dbf->fp);
        if (file->holdsContent)
            return fileHolds(file->fd, file->content);
        return !rowChanged && fileHoldsRows(file->fd, quint64(dbf->nHeaderLength), dbf->nRecordLength, servedRows);
    }
};

namespace {

QString handleKey(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

QHash<QString, std::weak_ptr<DbfTable::Handle>> &DbfTable::openHandles()
{
    static QHash<QString, std::weak_ptr<Handle>> handles;
    return handles;
}

DbfTable::DbfTable() = default;

DbfTable::~DbfTable()
{
    writeHeldRows();
}

DbfTable::DbfTable(DbfTable &&other) noexcept = default;

DbfTable &DbfTable::operator=(DbfTable &&other) noexcept = default;

bool DbfTable::fail(Error error, const QString &message, const QString &reason)
{
    error_ = error;
    errorString_ = message;
    errorReason_ = reason;
    return false;
}

bool DbfTable::open(const QString &requestedPath, Mode mode)
{
    close();
    const QString path = findPathNoCase(requestedPath);
    path_ = path;
    mode_ = mode;
    error_ = Error::None;
    errorString_.clear();

    const QString key = handleKey(path);
    std::shared_ptr<Handle> shared = openHandles().value(key).lock();
    if (shared && shared->dbf && (shared->writable || mode == Mode::ReadOnly)) {
        // Open already: the file is read again only when it changed since.
        handle_ = shared;
        syncWithFile();
        if (isOpen()) {
            seen_ = handle_->reading;
            return true;
        }
        handle_.reset();
    }

    // The shared handle stays writable once a read-write table is on it: a read-only
    // open after the file was briefly missing must not leave those tables unable to write.
    const bool writable = mode == Mode::ReadWrite || (shared && shared->writable);
    DbfFieldList fields;
    OpenFailure failure = OpenFailure::None;
    QString reason;
    StampTrust readUnder;
    WriteReports reports;
    DBFHandle dbf = openChecked(path, writable, fields, readUnder, reports, failure, reason);
    switch (failure) {
    case OpenFailure::None:
        break;
    case OpenFailure::Missing:
        return fail(Error::Missing, QStringLiteral("Липсва файл ") + path, fileErrorReason(ENOENT));
    case OpenFailure::Damaged:
        return fail(Error::Damaged, QStringLiteral("Повреден файл %1: %2").arg(path, reason),
                    QStringLiteral("повреден файл: %1").arg(reason));
    case OpenFailure::CannotOpen:
        return fail(Error::CannotOpen, QStringLiteral("Неможе да бъде отворен файл %1 (%2)").arg(path, reason), reason);
    }
    // A table already open read-only on the file is served by the writable handle too.
    if (!shared) {
        shared = std::make_shared<Handle>();
        openHandles().removeIf([](const auto &entry) { return entry.value().expired(); });
        openHandles().insert(key, shared);
    }
    shared->writable = writable;
    shared->path = QFile::encodeName(path);
    shared->attach(dbf, std::move(fields), nextReading(), readUnder, reports);
    handle_ = shared;
    seen_ = handle_->reading;
    return true;
}

bool DbfTable::syncWithFile() const
{
    if (heldCount_ > 0)
        const_cast<DbfTable *>(this)->writeHeldRows();
    return followFile(true);
}

bool DbfTable::followFile(bool evenUnderAnUnchangedStamp) const
{
    if (!handle_ || handle_->path.isEmpty())
        return false;
    Handle &file = *handle_;
    // Taken before the look at the file: a write that ends after the count is reported,
    // and a comparison begun after both can vouch for the bytes.
    const qint64 startedAt = steadyNow();
    const std::optional<quint64> reports = file.reports.count();
    const FileStamp now = FileStamp::ofPath(file.path);
    const FileStamp &held = file.trust.stamp();
    if (now == held && !file.rowChanged) {
        // A write follows the stamp only: it compares the record it replaces itself, and its
        // own writes are reported as any other.
        if (!evenUnderAnUnchangedStamp || file.trust.vouchesFor(now, reports))
            return false;
        if (file.holdsWhatWasRead()) {
            file.trust.confirmed(startedAt, reports);
            return false;
        }
    }
    // The same file changed with no write reported: stores through a memory mapping.
    const bool unreported = reports && !file.trust.reportedSince(reports) && now.exists()
        && now.device == held.device && now.inode == held.inode;
    file.reload(false, unreported);
    return true;
}

namespace {

// An empty table with these fields, written at path.
bool writeEmptyTable(const QString &path, const DbfFieldList &fields, QString *reason)
{
    SAHooks hooks = makeHooks();
    tlsTarget = QFile::encodeName(path);
    DBFHandle dbf = DBFCreateLL(tlsTarget.constData(), "LDID/201", &hooks);
    if (!dbf) {
        *reason = systemReason(errno);
        return false;
    }
    for (const DbfField &f : fields) {
        const QByteArray name = f.name.toLatin1().toUpper();
        if (DBFAddNativeFieldType(dbf, name.constData(), f.type, f.width, f.decimals) < 0) {
            closeDbf(dbf);
            *reason = QStringLiteral("невярно поле %1").arg(f.name);
            return false;
        }
    }
    const QDate today = QDate::currentDate();
    DBFSetLastModifiedDate(dbf, today.year() - 1900, today.month(), today.day());
    DBFUpdateHeader(dbf);
    if (const int error = closeDbf(dbf)) {
        *reason = systemReason(error);
        return false;
    }
    return true;
}

} // namespace

bool DbfTable::create(const QString &requestedPath, const DbfFieldList &fields)
{
    close();
    const QString path = findPathNoCase(requestedPath);
    path_ = path;
    mode_ = Mode::ReadWrite;
    error_ = Error::None;
    errorString_.clear();

    // The new table is written beside the old file and takes its place only when whole.
    FileReplacement replacement(path);
    QString reason;
    if (!replacement.begin() || !writeEmptyTable(replacement.temporaryPath(), fields, &reason))
        return fail(Error::CannotCreate, fileWriteFailureText(path, reason.isEmpty() ? replacement.errorString() : reason));
    if (!replaceFile(replacement.temporaryPath(), path, &reason))
        return fail(Error::CannotCreate, reason);
    return open(path, Mode::ReadWrite)
           || fail(Error::CannotCreate, QStringLiteral("Неможе да бъде създаден файл ") + path);
}

bool DbfTable::replaceFile(const QString &source, const QString &requestedTarget, QString *error,
                           const ReplaceCheck &check)
{
    const QString target = findPathNoCase(requestedTarget);
    // Every table object on the target lets go of the old file first and is on the new
    // one afterwards; when the replacement fails they go on with the old one.
    const std::shared_ptr<Handle> shared = openHandles().value(handleKey(target)).lock();
    const bool wasOpen = shared && shared->dbf;
    const bool writable = wasOpen && shared->writable;
    if (shared)
        shared->release();
    QString reason;
    const bool replaced = renameIntoPlace(source, target, &reason, check);
    if (!replaced && error)
        *error = fileWriteFailureText(target, reason);
    if (wasOpen) {
        // Opening again fills the shared handle, which every other table object holds.
        DbfTable reopened;
        reopened.open(target, writable ? Mode::ReadWrite : Mode::ReadOnly);
    }
    return replaced;
}

void DbfTable::close()
{
    writeHeldRows();
    handle_.reset();
}

bool DbfTable::writeHeldRows()
{
    if (heldCount_ == 0)
        return true;
    QByteArray rows = std::exchange(held_, {});
    const int n = std::exchange(heldCount_, 0);
    if (!checkWritable())
        return false;
    // After the records, where the end-of-file mark was; shapelib then counts them and
    // the header says so.
    DBFHandle dbf = handle_->dbf;
    rows.append('\x1A');
    const SAOffset at = SAOffset(dbf->nHeaderLength) + SAOffset(dbf->nRecordLength) * SAOffset(dbf->nRecords);
    const bool written = dbf->sHooks.FSeek(dbf->fp, at, SEEK_SET) == 0
        && dbf->sHooks.FWrite(rows.data(), SAOffset(rows.size()), 1, dbf->fp) == 1;
    if (written && !writeError(dbf)) {
        dbf->nRecords += n;
        dbf->nCurrentRecord = -1;
        commitToFile();
        if (!writeError(dbf))
            return true;
    }
    const QString message = refusedWriteMessage(dbf, path_);
    handle_->reload(true);
    return fail(Error::WriteFailed, message);
}

const std::shared_ptr<const DbfFieldList> &DbfTable::fieldList() const
{
    static const std::shared_ptr<const DbfFieldList> none = std::make_shared<DbfFieldList>();
    return handle_ && handle_->fields ? handle_->fields : none;
}

const DbfFieldList &DbfTable::fields() const
{
    return *fieldList();
}

bool DbfTable::isOpen() const
{
    return handle_ && handle_->dbf;
}

quint64 DbfTable::reading() const
{
    return handle_ ? handle_->reading : 0;
}

int DbfTable::count() const
{
    return isOpen() ? DBFGetRecordCount(handle_->dbf) : 0;
}

int DbfTable::fieldIndex(QStringView name) const
{
    for (int i = 0; i < fieldList()->size(); ++i) {
        if (name.compare(fieldList()->at(i).name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int DbfTable::recordCount() const
{
    if (heldCount_ > 0)
        const_cast<DbfTable *>(this)->writeHeldRows();
    // Record numbers are found by their count: from here on they belong to this reading.
    if (handle_)
        seen_ = handle_->reading;
    return count();
}

int DbfTable::rowCount() const
{
    int n = 0;
    forEachRow([&n](int, const DbfRow &) {
        ++n;
        return true;
    });
    return n;
}

bool DbfTable::isDeleted(int record) const
{
    return row(record).isDeleted();
}

QList<int> DbfTable::liveRecords() const
{
    QList<int> records;
    forEachRow([&records](int r, const DbfRow &) {
        records.append(r);
        return true;
    });
    return records;
}

DbfRow DbfTable::row(int record) const
{
    if (heldCount_ > 0)
        const_cast<DbfTable *>(this)->writeHeldRows();
    if (!isOpen() || record < 0 || record >= count())
        return {};
    DBFHandle dbf = handle_->dbf;
    const bool fromFile = !handle_->holdsContent();
    // shapelib keeps the last record it read; a table not held is read from the file itself.
    if (fromFile && !dbf->bCurrentRecordModified)
        dbf->nCurrentRecord = -1;
    const char *tuple = DBFReadTuple(dbf, record);
    if (!tuple)
        return {};
    const std::shared_ptr<const DbfFieldList> fields = fieldList();
    const int length = fields->isEmpty() ? 1 : fields->last().offset + fields->last().width;
    QByteArray bytes(tuple, length);
    if (fromFile && !handle_->noteServed(record, bytes)) {
        // Another program changed the row since this reading served it, so the record
        // numbers found in this reading may name other rows now: the file is read afresh at
        // once, and every reader finds its rows again. The row is the file's as it is, and a
        // write of it is refused: it was not read in the reading the table has now.
        handle_->reload();
        return DbfRow(fields, std::move(bytes));
    }
    return DbfRow(fields, std::move(bytes), handle_->reading);
}

bool DbfTable::liveRowsAsIn(const QByteArray &file, QList<DbfRow> &rows) const
{
    rows.clear();
    if (heldCount_ > 0)
        const_cast<DbfTable *>(this)->writeHeldRows();
    if (!isOpen())
        return false;
    // Whatever the stamp says of them, the rows are compared with the bytes given: a writer
    // writes these rows back, and the file's bytes are what its replacement is checked by.
    const quint64 reading = handle_->reading;
    const int length = fieldList()->isEmpty() ? 1 : fieldList()->last().offset + fieldList()->last().width;
    DbfFieldList fields;
    QString reason;
    QBuffer buffer;
    buffer.setData(file);
    bool same = buffer.open(QIODevice::ReadOnly) && readFieldList(buffer, fields, reason)
        && sameFields(fields, *fieldList()) && le16(file.constData() + 10) == length
        && qint64(le32(file.constData() + 4)) == count();
    const qint64 headerLength = same ? le16(file.constData() + 8) : 0;
    for (int r = 0; same && r < count(); ++r) {
        const DbfRow current = row(r);
        same = current.isValid() && handle_->reading == reading
            && QByteArrayView(current.raw()) == QByteArrayView(file).sliced(headerLength + qint64(r) * length, length);
        if (same && !current.isDeleted())
            rows.append(current);
    }
    if (same)
        return true;
    rows.clear();
    if (isOpen() && handle_->reading == reading)
        handle_->reload();
    return false;
}

DbfRow DbfTable::newRow() const
{
    const int length = fieldList()->isEmpty() ? 1 : fieldList()->last().offset + fieldList()->last().width;
    DbfRow blank(fieldList(), QByteArray(length, ' '));
    for (int i = 0; i < fieldList()->size(); ++i) {
        if (fieldList()->at(i).type == 'I')
            blank.setInteger(i, 0);
    }
    return blank;
}

bool DbfTable::checkWritable()
{
    if (!isOpen())
        return fail(Error::NotOpen, QStringLiteral("Неможе да бъде отворен файл ") + path_);
    if (mode_ == Mode::ReadOnly)
        return fail(Error::WriteFailed, QStringLiteral("Файлът %1 е отворен само за четене").arg(path_));
    return true;
}

QString DbfTable::changedOutsideText(const QString &path)
{
    return QStringLiteral("Файлът %1 е променен от друга програма, след като данните са прочетени. Промяната не е "
                          "записана; заредете данните отново.")
        .arg(path);
}

bool DbfTable::failStale()
{
    return fail(Error::WriteFailed, changedOutsideText(path_));
}

bool DbfTable::failLayout()
{
    return fail(Error::WriteFailed,
                QStringLiteral("Файлът %1 е променен от друга програма: полетата на таблицата са други, след като "
                               "данните са прочетени. Промяната не е записана; заредете данните отново.")
                    .arg(path_));
}

bool DbfTable::checkOnDisk(int record, const DbfRow *row, bool appending)
{
    // The file's stamp and the block read ahead may both miss a change (coarse file
    // times, a copy that keeps them), so the record is read from the file itself.
    const int length = fieldList()->isEmpty() ? 1 : fieldList()->last().offset + fieldList()->last().width;
    const OnDisk disk = readOnDisk(hookFile(handle_->dbf->fp)->fd, handle_->path, record, length);
    const bool sameFile = disk.found && sameFields(disk.fields, *fieldList());
    bool stale = !sameFile || (row && !row->sameLayout(disk.fields)) || (appending && disk.records != count());
    if (!stale && !appending) {
        if (row && !row->asRead().isEmpty()) {
            stale = disk.record != row->asRead();
        } else if (!handle_->holdsContent()) {
            stale = seen_ != handle_->reading || !handle_->servedAs(record, disk.record);
        } else {
            const char *shown = DBFReadTuple(handle_->dbf, record);
            stale = seen_ != handle_->reading || !shown || disk.record != QByteArray(shown, length);
        }
    }
    if (!stale)
        return true;
    const bool layoutChanged
        = disk.found && (row ? !row->sameLayout(disk.fields) : !sameFields(disk.fields, *fieldList()));
    // Every table object on the file goes on with the file as it is now; a caller's
    // record numbers from before belong to an older reading and stay refused.
    handle_->reload();
    if (appending && isOpen() && row->sameLayout(*fieldList()))
        return true; // the new row goes after the rows the file holds now
    return layoutChanged ? failLayout() : failStale();
}

// A write compares the record it replaces (and the row count) with the file itself, so
// the stamp is enough to follow the file here; comparing the whole file by content at
// every write of a run would cost a read of the table per row.
int DbfTable::append(const DbfRow &row)
{
    if (onlyWriter_)
        return holdRow(row);
    // A new row goes after the rows the file holds now, also those another program added.
    followFile(false);
    if (!checkWritable())
        return -1;
    return writeRow(-1, row, true);
}

// No other program writes the file, so nothing is checked on disk; the rows go in
// blocks, and a block that cannot be written is refused as any write is.
int DbfTable::holdRow(const DbfRow &row)
{
    if (!checkWritable())
        return -1;
    const int length = fieldList()->isEmpty() ? 1 : fieldList()->last().offset + fieldList()->last().width;
    if (!row.isValid() || !row.sameLayout(*fieldList()))
        return failLayout(), -1;
    if (row.raw().size() != length)
        return fail(Error::WriteFailed, QStringLiteral("Грешка при запис във файл ") + path_), -1;
    const qsizetype at = held_.size();
    held_.append(row.raw());
    if (held_.at(at) != '*')
        held_[at] = ' ';
    const int record = count() + heldCount_++;
    if (!handle_->indexes.empty())
        reindex(record, &row);
    if (held_.size() >= kHeldRowsBytes && !writeHeldRows())
        return -1;
    return record;
}

bool DbfTable::update(int record, const DbfRow &row)
{
    followFile(false);
    return writeRow(record, row, false) >= 0;
}

int DbfTable::writeRow(int record, const DbfRow &row, bool appending)
{
    if (!checkWritable())
        return -1;
    const int length = fieldList()->isEmpty() ? 1 : fieldList()->last().offset + fieldList()->last().width;
    if (row.isValid() && !row.sameLayout(*fieldList()))
        return failLayout(), -1;
    if (!appending && (record < 0 || record >= count())) {
        // Past the end of a table that shrank: a number or a row from an older reading.
        const bool stale = row.asRead().isEmpty() ? seen_ != handle_->reading : row.reading() != handle_->reading;
        return (stale ? failStale() : fail(Error::WriteFailed, QStringLiteral("Грешка при запис във файл ") + path_)), -1;
    }
    if (row.raw().size() != length)
        return fail(Error::WriteFailed, QStringLiteral("Грешка при запис във файл ") + path_), -1;
    if (!checkOnDisk(record, &row, appending) || !checkWritable())
        return -1;
    if (appending)
        record = count();
    QByteArray raw = row.raw();
    if (raw.at(0) != '*')
        raw[0] = ' ';
    const bool written = DBFWriteTuple(handle_->dbf, record, raw.data());
    commitToFile();
    if (!written || writeError(handle_->dbf)) {
        // The file holds what it held before (the hooks took nothing after the refused
        // write), but shapelib's idea of it may be ahead: every table object on the
        // file goes on with the file as it is.
        const QString message = refusedWriteMessage(handle_->dbf, path_);
        handle_->reload(true);
        return fail(Error::WriteFailed, message), -1;
    }
    const DbfRow stored(fieldList(), raw);
    reindex(record, &stored);
    handle_->noteWritten(record, raw);
    return record;
}

bool DbfTable::remove(int record)
{
    followFile(false);
    if (!checkWritable())
        return false;
    if (record < 0 || record >= count())
        return seen_ != handle_->reading ? failStale()
                                         : fail(Error::WriteFailed, QStringLiteral("Грешка при запис във файл ") + path_);
    if (!checkOnDisk(record, nullptr, false))
        return false;
    const bool marked = DBFMarkRecordDeleted(handle_->dbf, record, 1);
    commitToFile();
    if (!marked || writeError(handle_->dbf)) {
        const QString message = refusedWriteMessage(handle_->dbf, path_);
        handle_->reload(true);
        return fail(Error::WriteFailed, message);
    }
    reindex(record, nullptr);
    if (const char *marked = DBFReadTuple(handle_->dbf, record))
        handle_->noteWritten(record, QByteArrayView(marked, handle_->dbf->nRecordLength));
    return true;
}

void DbfTable::reindex(int record, const DbfRow *row)
{
    for (KeyIndex &index : handle_->indexes)
        index.put(record, row ? index.keyOfRow(*row) : std::nullopt);
}

QList<int> DbfTable::recordsWhere(int numberField, qint64 number, int textField, const QString &text) const
{
    return findRows(numberField, number, textField, text, nullptr);
}

QList<DbfRow> DbfTable::rowsWhere(int numberField, qint64 number, int textField, const QString &text,
                                  QList<int> *records) const
{
    QList<DbfRow> rows;
    const QList<int> found = findRows(numberField, number, textField, text, &rows);
    if (records)
        *records = found;
    return rows;
}

DbfRow DbfTable::rowOfReading(int record, quint64 reading) const
{
    DbfRow found = row(record);
    return this->reading() == reading ? found : DbfRow();
}

QList<int> DbfTable::findRows(int numberField, qint64 number, int textField, const QString &text,
                              QList<DbfRow> *rows) const
{
    // The rows found are read back and must hold the key, all in the reading they were found
    // in: a table not held in memory may have had its rows changed since its index was built
    // (under a stamp that could not tell), and reading them back then makes a new reading.
    for (int attempt = 0;; ++attempt) {
        syncWithFile();
        if (handle_)
            seen_ = handle_->reading;
        if (rows)
            rows->clear();
        if (!isOpen() || numberField < 0 || numberField >= fieldList()->size() || textField >= fieldList()->size())
            return {};
        textField = qMax(textField, -1);
        const quint64 reading = handle_->reading;
        const QList<int> found = indexedRecords(numberField, number, textField, text);
        KeyIndex probe;
        probe.numberField = numberField;
        probe.textField = textField;
        const KeyIndex::Key key{number, textField < 0 ? QString() : text};
        QList<int> holding;
        for (int record : found) {
            const DbfRow now = row(record);
            if (!isOpen() || handle_->reading != reading)
                break;
            if (probe.keyOfRow(now) != key) {
                handle_->rowChanged = true; // the next check reads the file afresh
                continue;
            }
            holding.append(record);
            if (rows)
                rows->append(now);
        }
        const bool asIndexed = isOpen() && handle_->reading == reading && holding.size() == found.size();
        // A file changed at every try: only rows read back holding the key are given.
        if (asIndexed || attempt == 2)
            return isOpen() && handle_->reading == reading ? holding : QList<int>{};
    }
}

QList<int> DbfTable::indexedRecords(int numberField, qint64 number, int textField, const QString &text) const
{
    auto &indexes = handle_->indexes;
    auto index = std::find_if(indexes.begin(), indexes.end(), [&](const KeyIndex &i) {
        return i.numberField == numberField && i.textField == textField;
    });
    if (index == indexes.end()) {
        KeyIndex built;
        built.numberField = numberField;
        built.textField = textField;
        const quint64 reading = handle_->reading;
        built.keyOf.reserve(size_t(recordCount()));
        forEachRowAsRead([&built](int record, const DbfRow &row) {
            built.put(record, built.keyOfRow(row));
            return true;
        });
        // A table not held in memory was indexed row after row from the file: a write in the
        // middle of the pass leaves rows of before and after it in the index, and a look-up's
        // read-back never finds a row the index lost. The file is checked once more, so that
        // such a write makes a new reading.
        if (isOpen() && handle_->reading == reading && !handle_->holdsContent())
            syncWithFile();
        // A row found changed during the pass made a new reading: the index is of none.
        if (handle_->reading != reading || !isOpen())
            return built.records.value({number, textField < 0 ? QString() : text});
        indexes.push_back(std::move(built));
        index = indexes.end() - 1;
    }
    return index->records.value({number, textField < 0 ? QString() : text});
}

// shapelib keeps a written record and the new row count in memory until the table is
// closed; a posted row must be in the file at once, as the old engine left it, so that
// a crash, a copy of the project or another reader of the file loses nothing.
void DbfTable::commitToFile()
{
    DBFUpdateHeader(handle_->dbf);
    handle_->noteOwnWrite();
}
