#include "platform/DbfTable.h"

#include "platform/DbfHeader.h"
#include "platform/DbfHooks.h"
#include "platform/DbfLookUpIndex.h"
#include "platform/DbfOpenFile.h"
#include "platform/FileErrors.h"
#include "platform/FileNames.h"
#include "platform/FileReplace.h"
#include "platform/FileStamp.h"
#include "platform/TableFreshness.h"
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

using namespace dbf;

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
    // A file this program put in place, or read before, is known to the trust of its handle.
    StampTrust readUnder = shared ? shared->trust : StampTrust();
    WriteReports reports;
    DBFHandle dbf = openChecked(path, writable, fields, readUnder, reports, failure, reason, Asked::NotWhetherUnderWay);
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
    return followFile(Follow::UntilBytesStand);
}

bool DbfTable::followFile(Follow how) const
{
    return handle_ && handle_->follow(how);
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
    if (replaced && shared)
        shared->trust.leftBy(FileStamp::ofPath(QFile::encodeName(target)));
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
        const int first = dbf->nRecords;
        dbf->nRecords += n;
        dbf->nCurrentRecord = -1;
        commitToFile();
        if (!writeError(dbf)) {
            const int length = dbf->nRecordLength;
            for (int i = 0; i < n; ++i)
                handle_->noteWritten(first + i, QByteArrayView(rows).sliced(qsizetype(i) * length, length));
            return true;
        }
    }
    const QString message = refusedWriteMessage(dbf, path_);
    handle_->reload(Handle::ReadingNumber::Kept);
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
    if (!stale && !appending && disk.records != count()) {
        // Another program added or cut rows since this reading, the record staying as found:
        // the header this write commits must count the rows the file holds now, and no
        // end-of-file mark may land on a row it added. The table follows the file first, the
        // record still as it was checked.
        handle_->reload(Handle::ReadingNumber::Kept);
        const OnDisk now = isOpen() ? readOnDisk(hookFile(handle_->dbf->fp)->fd, handle_->path, record, length) : OnDisk();
        stale = !now.found || !sameFields(now.fields, *fieldList()) || now.records != count() || now.record != disk.record;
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

// The write went to the file the record's check found at the table's path; another program
// may have renamed a file into its place since, and then the change lies in a file no one
// reads again: the user is told it was not saved, and the table follows the file in place.
bool DbfTable::landedInTheTable()
{
    if (stillNamed(hookFile(handle_->dbf->fp)->fd, handle_->path))
        return true;
    handle_->reload();
    return failStale();
}

// A write compares the record it replaces (and the row count) with the file itself, so
// the stamp is enough to follow the file here; comparing the whole file by content at
// every write of a run would cost a read of the table per row.
int DbfTable::append(const DbfRow &row)
{
    if (onlyWriter_)
        return holdRow(row);
    // A new row goes after the rows the file holds now, also those another program added.
    followFile(Follow::ByStampAlone);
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
    // Indexed once written: a write that fails leaves no row in the index the file lacks.
    const int record = count() + heldCount_++;
    if (held_.size() >= kHeldRowsBytes && !writeHeldRows())
        return -1;
    return record;
}

bool DbfTable::update(int record, const DbfRow &row)
{
    followFile(Follow::ByStampAlone);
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
        handle_->reload(Handle::ReadingNumber::Kept);
        return fail(Error::WriteFailed, message), -1;
    }
    if (!landedInTheTable())
        return -1;
    handle_->noteWritten(record, raw);
    return record;
}

bool DbfTable::remove(int record)
{
    followFile(Follow::ByStampAlone);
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
        handle_->reload(Handle::ReadingNumber::Kept);
        return fail(Error::WriteFailed, message);
    }
    if (!landedInTheTable())
        return false;
    // The row leaves the look-up index with its deletion mark: were the mark taken away again
    // (a row recalled, an older copy put in place), its bytes differ from those indexed.
    const char *removed = DBFReadTuple(handle_->dbf, record);
    handle_->noteWritten(record, removed ? QByteArrayView(removed, handle_->dbf->nRecordLength) : QByteArrayView());
    return true;
}

QList<int> DbfTable::recordsWhere(int numberField, qint64 number, int textField, const QString &text) const
{
    return findRows({numberField, textField, {}, {}}, number, text, nullptr);
}

QList<DbfRow> DbfTable::rowsWhere(int numberField, qint64 number, int textField, const QString &text,
                                  QList<int> *records) const
{
    QList<DbfRow> rows;
    const QList<int> found = findRows({numberField, textField, {}, {}}, number, text, &rows);
    if (records)
        *records = found;
    return rows;
}

QList<int> DbfTable::recordsWhere(QStringView numberField, qint64 number, QStringView textField,
                                  const QString &text) const
{
    return findRows({-1, -1, numberField, textField}, number, text, nullptr);
}

QList<DbfRow> DbfTable::rowsWhere(QStringView numberField, qint64 number, QStringView textField, const QString &text,
                                  QList<int> *records) const
{
    QList<DbfRow> rows;
    const QList<int> found = findRows({-1, -1, numberField, textField}, number, text, &rows);
    if (records)
        *records = found;
    return rows;
}

DbfRow DbfTable::rowOfReading(int record, quint64 reading) const
{
    DbfRow found = row(record);
    return this->reading() == reading ? found : DbfRow();
}

QList<int> DbfTable::findRows(KeyFields fields, qint64 number, const QString &text, QList<DbfRow> *rows) const
{
    // The rows found are read back and must hold the key: a table not held in memory reads
    // them from the file, where another program may have changed them since they were
    // indexed. Such a row is indexed again from the bytes read back and left out, and the
    // look-up is made again, as is one in which a new reading was made (a row served before
    // found with other bytes).
    for (int attempt = 0;; ++attempt) {
        syncWithFile();
        if (handle_)
            seen_ = handle_->reading;
        if (rows)
            rows->clear();
        if (!fields.numberName.isNull()) {
            fields.number = fieldIndex(fields.numberName);
            fields.text = fields.textName.isNull() ? -1 : fieldIndex(fields.textName);
        }
        const int numberField = fields.number;
        const int textField = qMax(fields.text, -1);
        if (!isOpen() || numberField < 0 || numberField >= fieldList()->size() || textField >= fieldList()->size()
            || (!fields.textName.isNull() && textField < 0))
            return {};
        const quint64 reading = handle_->reading;
        const QList<int> found = indexedRecords(numberField, number, textField, text);
        // Indexing may read the file afresh (another file put in its place meanwhile): made again.
        if ((!isOpen() || handle_->reading != reading) && attempt < 2)
            continue;
        LookUpIndex::OnFields probe;
        probe.numberField = numberField;
        probe.textField = textField;
        const LookUpIndex::Key key{number, textField < 0 ? QString() : text};
        QList<int> holding;
        bool asIndexed = true;
        for (int record : found) {
            const DbfRow now = row(record);
            if (!isOpen() || handle_->reading != reading) {
                asIndexed = false;
                break;
            }
            if (probe.keyOfRow(now) != key) {
                // Changed since the pass: another row may have taken the key meanwhile, so
                // the next try passes over the file again.
                if (now.isValid())
                    handle_->lookUps.noteRow(record, now.raw());
                handle_->trust.compareAtNextCheck();
                asIndexed = false;
                continue;
            }
            holding.append(record);
            if (rows)
                rows->append(now);
        }
        // Every row given was read back holding the key during this look-up; a file that
        // changed at every try still gives those.
        if (asIndexed || attempt == 2)
            return holding;
    }
}

QList<int> DbfTable::indexedRecords(int numberField, qint64 number, int textField, const QString &text) const
{
    if (!handle_->lookUps.find(numberField, textField)) {
        if (handle_->holdsContent()) {
            // The reading's own bytes: the index stands for the reading, carried to the next.
            handle_->lookUps.add(numberField, textField, hookFile(handle_->dbf->fp)->content, count());
        } else {
            // Rows read from the file: a pass over it fills the new index, bringing the others
            // up to it too.
            handle_->lookUps.add(numberField, textField, {}, 0);
            handle_->bringIndexUpToFile();
        }
    }
    const LookUpIndex::OnFields *index = isOpen() ? handle_->lookUps.find(numberField, textField) : nullptr;
    return index ? index->records.value({number, textField < 0 ? QString() : text}) : QList<int>();
}

// shapelib keeps a written record and the new row count in memory until the table is
// closed; a posted row must be in the file at once, as the old engine left it, so that
// a crash, a copy of the project or another reader of the file loses nothing.
void DbfTable::commitToFile()
{
    DBFUpdateHeader(handle_->dbf);
    handle_->noteOwnWrite();
}
