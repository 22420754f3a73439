#include "platform/DbfOpenFile.h"

#include "platform/FileErrors.h"

#include <QBuffer>
#include <QDate>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace dbf {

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
        if (length > contentLimit())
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

quint64 rowDigest(QByteArrayView bytes)
{
    const quint64 digest = quint64(qHash(bytes, size_t(0x9e3779b97f4a7c15ULL)));
    return digest ? digest : 1;
}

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
bool readUnderStamp(int fd, StampTrust &trust, const WriteReports &reports, QByteArray &content)
{
    for (int attempt = 0;; ++attempt) {
        const Moment before = Moment::now();
        const std::optional<quint64> reportsBefore = reports.count();
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            return false;
        const FileStamp stamp = FileStamp::of(st);
        const bool holds = readContent(fd, st.st_size, content);
        const qint64 endedAt = steadyNow();
        struct stat after {};
        const bool still = ::fstat(fd, &after) == 0 && FileStamp::of(after) == stamp
            && reports.count() == reportsBefore;
        if (still || attempt == 2) {
            // Held under the stamp from before the read: a write in it shows at the next check.
            trust.read(stamp, before, endedAt, reportsBefore, reports.coverage());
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
                      WriteReports &reports, OpenFailure &failure, QString &reason)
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
    const bool holdsContent = readUnderStamp(fd, trust, reports, content);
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

using namespace dbf;

int DbfTable::Handle::release()
{
    const int error = dbf ? closeDbf(dbf) : 0;
    dbf = nullptr;
    indexes.clear();
    servedRows.clear();
    indexedRows.clear();
    indexTrust = {};
    rowChanged = false;
    return error;
}

bool DbfTable::Handle::noteServed(int record, QByteArrayView bytes)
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

bool DbfTable::Handle::servedAs(int record, QByteArrayView onDisk) const
{
    const quint64 served = size_t(record) < servedRows.size() ? servedRows[size_t(record)] : 0;
    return !rowChanged && (served == 0 || served == rowDigest(onDisk));
}

void DbfTable::Handle::noteWritten(int record, QByteArrayView bytes)
{
    if (holdsContent())
        return;
    if (size_t(record) >= servedRows.size())
        servedRows.resize(size_t(record) + 1, 0);
    servedRows[size_t(record)] = rowDigest(bytes);
}

void DbfTable::Handle::attach(DBFHandle opened, DbfFieldList fieldList, quint64 readingNumber,
                              const StampTrust &readUnder, const WriteReports &watched)
{
    release();
    dbf = opened;
    fields = std::make_shared<DbfFieldList>(std::move(fieldList));
    reading = readingNumber;
    trust = readUnder;
    reports = watched;
    dbf->bUpdated = 0;
}

void DbfTable::Handle::noteOwnWrite()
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

void DbfTable::Handle::carryIndexes(Indexed before)
{
    if (before.indexes.empty() || !dbf || before.held != holdsContent() || dbf->nHeaderLength != before.headerLength
        || dbf->nRecordLength != before.recordLength || !sameFields(*fields, *before.fields))
        return;
    if (!before.held) {
        // Brought up to the file by the digests of the rows at the next look-up.
        indexes = std::move(before.indexes);
        indexedRows = std::move(before.indexedRows);
        indexTrust = before.indexTrust;
        return;
    }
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
    // Whatever an index holds past the rows the file holds (a row put in it for a write
    // that failed) is left out.
    for (KeyIndex &index : before.indexes)
        index.truncate(dbf->nRecords);
    indexes = std::move(before.indexes);
}

void DbfTable::Handle::bringIndexesUpToFile(KeyIndex *built)
{
    if (!dbf || holdsContent())
        return;
    const int fd = hookFile(dbf->fp)->fd;
    const Moment before = Moment::now();
    const std::optional<quint64> counted = reports.count();
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return;
    const FileStamp stamp = FileStamp::of(st);
    const HeldBytes held = indexTrust.check(stamp, counted);
    if (!built && held == HeldBytes::Stand)
        return;
    const int records = qMax(0, dbf->nRecords);
    const int length = dbf->nRecordLength;
    if (indexedRows.size() > size_t(records))
        indexedRows.resize(size_t(records));
    bool changed = false;
    if (length > 0) {
        const int perBlock = qMax(1, 256 * 1024 / length);
        QByteArray block;
        for (int first = 0; first < records; first += perBlock) {
            const int count = qMin(perBlock, records - first);
            block.resize(qint64(count) * length);
            const qint64 got
                = readAt(fd, block.data(), block.size(), quint64(dbf->nHeaderLength) + quint64(first) * quint64(length));
            for (int r = first; r < first + count; ++r) {
                const qint64 at = qint64(r - first) * length;
                // A record past the end of the file holds no row: it is indexed as none.
                const QByteArrayView bytes
                    = at + length <= got ? QByteArrayView(block.constData() + at, length) : QByteArrayView();
                const quint64 digest = bytes.isNull() ? 0 : rowDigest(bytes);
                const bool rowChangedHere = size_t(r) >= indexedRows.size() || indexedRows[size_t(r)] != digest
                    || digest == 0;
                if (!rowChangedHere && !built)
                    continue;
                const DbfRow row = bytes.isNull() ? DbfRow() : DbfRow(fields, bytes.toByteArray());
                if (built)
                    built->put(r, row.isValid() ? built->keyOfRow(row) : std::nullopt);
                if (!rowChangedHere)
                    continue;
                changed = true;
                for (KeyIndex &index : indexes)
                    index.put(r, row.isValid() ? index.keyOfRow(row) : std::nullopt);
                if (size_t(r) >= indexedRows.size())
                    indexedRows.resize(size_t(r) + 1, 0);
                indexedRows[size_t(r)] = digest;
            }
        }
    }
    for (KeyIndex &index : indexes) {
        changed = changed || index.keyOf.size() > size_t(records);
        index.truncate(records);
    }
    if (built)
        built->truncate(records);
    // Found as indexed, under the stamp indexed under: a comparison, as of bytes held.
    if (!changed && held == HeldBytes::Compare)
        indexTrust.confirmed(before, counted);
    else
        indexTrust.read(stamp, before, steadyNow(), counted, reports.coverage());
}

void DbfTable::Handle::noteIndexed(int record, const DbfRow &row)
{
    if (indexes.empty())
        return;
    for (KeyIndex &index : indexes)
        index.put(record, index.keyOfRow(row));
    if (holdsContent() || record < 0)
        return;
    if (size_t(record) >= indexedRows.size())
        indexedRows.resize(size_t(record) + 1, 0);
    indexedRows[size_t(record)] = rowDigest(row.raw());
}

void DbfTable::Handle::reload(ReadingNumber numbered)
{
    const bool heldNothing = !dbf;
    const Moment startedAt = Moment::now();
    DbfFieldList list;
    OpenFailure failure = OpenFailure::None;
    QString reason;
    StampTrust readUnder;
    WriteReports watched;
    const quint64 number = numbered == ReadingNumber::Kept ? reading : nextReading();
    Indexed indexed;
    if (dbf && !indexes.empty()) {
        indexed.indexes = std::move(indexes);
        indexed.held = holdsContent();
        if (indexed.held)
            indexed.content = hookFile(dbf->fp)->content;
        indexed.indexedRows = std::move(indexedRows);
        indexed.indexTrust = indexTrust;
        indexed.fields = fields;
        indexed.records = dbf->nRecords;
        indexed.headerLength = dbf->nHeaderLength;
        indexed.recordLength = dbf->nRecordLength;
    }
    release();
    if (DBFHandle opened
        = openChecked(QFile::decodeName(path), writable, list, readUnder, watched, failure, reason)) {
        attach(opened, std::move(list), number, readUnder, watched);
        carryIndexes(std::move(indexed));
        return;
    }
    reading = number;
    reports = watched;
    // Opened and watched but no table (a damaged header): held as a read under its reports.
    if (watched.reports())
        trust = readUnder;
    else
        trust.foundNothing(FileStamp::ofPath(path), startedAt, steadyNow(), heldNothing);
}

bool DbfTable::Handle::follow(Follow how)
{
    if (path.isEmpty())
        return false;
    // Taken before the look at the file: a write that ends after the count is reported,
    // and a comparison begun after both can vouch for the bytes.
    const Moment startedAt = Moment::now();
    const std::optional<quint64> counted = reports.count();
    const FileStamp now = FileStamp::ofPath(path);
    switch (trust.check(now, counted, how, rowChanged)) {
    case HeldBytes::Stand:
        return false;
    case HeldBytes::Compare:
        if (holdsWhatWasRead()) {
            trust.confirmed(startedAt, counted);
            return false;
        }
        break;
    case HeldBytes::ReadAfresh:
        break;
    }
    reload();
    return true;
}

bool DbfTable::Handle::holdsWhatWasRead() const
{
    if (!dbf)
        return false; // found nothing to read: tried again
    const HookFile *file = hookFile(dbf->fp);
    if (file->holdsContent)
        return fileHolds(file->fd, file->content);
    return !rowChanged && fileHoldsRows(file->fd, quint64(dbf->nHeaderLength), dbf->nRecordLength, servedRows);
}
