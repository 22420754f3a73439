#include "platform/DbfOpenFile.h"

#include <QFile>
#include <QString>

#include <sys/stat.h>

using namespace dbf;

int DbfTable::Handle::release()
{
    const int error = dbf ? closeDbf(dbf) : 0;
    dbf = nullptr;
    lookUps.clear();
    servedRows.clear();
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
    lookUps.noteRow(record, bytes);
    if (holdsContent() || record < 0)
        return;
    if (size_t(record) >= servedRows.size())
        servedRows.resize(size_t(record) + 1, 0);
    servedRows[size_t(record)] = bytes.isNull() ? 0 : rowDigest(bytes);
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
    lookUps.takeLayout(fields, dbf->nHeaderLength, dbf->nRecordLength);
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

void DbfTable::Handle::reload(ReadingNumber numbered)
{
    const quint64 number = numbered == ReadingNumber::Kept ? reading : nextReading();
    for (int attempt = 0;; ++attempt) {
        const bool heldNothing = !dbf;
        const Moment startedAt = Moment::now();
        LookUpIndex carried = std::exchange(lookUps, {});
        const bool wasHeld = holdsContent();
        const QByteArray before = wasHeld ? hookFile(dbf->fp)->content : QByteArray();
        const int recordsBefore = dbf ? dbf->nRecords : 0;
        release();
        DbfFieldList list;
        OpenFailure failure = OpenFailure::None;
        QString reason;
        // What the looks at the file saw, and the stamp this program left it under, go on.
        StampTrust readUnder = trust;
        WriteReports watched;
        DBFHandle opened = openChecked(QFile::decodeName(path), writable, list, readUnder, watched, failure, reason,
                                       Asked::WhetherUnderWay);
        if (!opened) {
            reading = number;
            reports = watched;
            // Opened and watched but no table (a damaged header): held as a read under its reports.
            if (watched.reports())
                trust = readUnder;
            else
                trust.foundNothing(FileStamp::ofPath(path), startedAt, steadyNow(), heldNothing);
            return;
        }
        attach(opened, std::move(list), number, readUnder, watched);
        lookUps = std::move(carried);
        lookUps.takeLayout(fields, dbf->nHeaderLength, dbf->nRecordLength);
        if (holdsContent()) {
            const QByteArray &now = hookFile(dbf->fp)->content;
            if (wasHeld)
                lookUps.bringUpToReading(before, recordsBefore, now, dbf->nRecords);
            else
                lookUps.bringUpToHeldRows(now, dbf->nRecords);
            return;
        }
        if (lookUps.empty())
            return;
        // The index carried is of an earlier reading: this one stands for the file only once
        // a pass brought the index up to it. A header changed again meanwhile is read afresh.
        trust.compareAtNextCheck();
        if (holdsWhatWasRead(lookAtFile(true)) || attempt == 2)
            return;
    }
}

bool DbfTable::Handle::follow(Follow how)
{
    if (path.isEmpty())
        return false;
    // A table opened where the system had no watch to give is watched once it has one.
    if (dbf && how == Follow::UntilBytesStand && reports.coverage() == WriteCoverage::Unreported
        && reports.watchAgain(hookFile(dbf->fp)->fd))
        trust.watched();
    Look look = lookAtFile(false);
    switch (trust.check(look.stamp, look.reports, how, rowChanged)) {
    case HeldBytes::Stand:
        return false;
    case HeldBytes::Compare:
        if (dbf)
            look.askWhetherAWriteIsUnderWay(hookFile(dbf->fp)->fd, reports);
        if (holdsWhatWasRead(look))
            return false;
        break;
    case HeldBytes::ReadAfresh:
        break;
    }
    reload();
    return true;
}

void DbfTable::Handle::bringIndexUpToFile()
{
    if (!dbf || holdsContent())
        return;
    if (!holdsWhatWasRead(lookAtFile(true)))
        reload();
}

Look DbfTable::Handle::lookAtFile(bool comparing) const
{
    Look look = Look::ofPath(path, reports);
    if (comparing && dbf)
        look.askWhetherAWriteIsUnderWay(hookFile(dbf->fp)->fd, reports);
    return look;
}

bool DbfTable::Handle::holdsWhatWasRead(Look look)
{
    if (!dbf)
        return false; // found nothing to read: tried again
    const HookFile *file = hookFile(dbf->fp);
    if (file->holdsContent) {
        if (!fileHolds(file->fd, file->content))
            return false;
        trust.confirmed(look);
        return true;
    }
    // A pass reads its blocks at different moments: while another program changes the file, a
    // row it moves from a record read late to one read early would be missed. So the pass is
    // made again, a few times at most, until one found the file as it was throughout: the file
    // kept its stamp and reports, with no write under way; and where a change made during the
    // pass may keep the stamp (coarse times, a share, a change within a clock tick), until a
    // pass found every row as the one before it indexed it.
    // Six: a loaded machine stretches a pass, and a writer that lands in one of three passes
    // still lets one of six stand nearly always; a file written without pause costs a look-up
    // six passes, not more.
    constexpr int kPassesAtMost = 6;
    bool againAsBefore = false;
    for (int pass = 0;; ++pass) {
        if (rowChanged || !(look.stamp == trust.stamp()))
            return false;
        const Pass made = passOverFile(look);
        if (!made.holds)
            return false;
        if (made.still
            && (laterChangesShow(look, trust.coverage(), reports.timesShowEveryChange()) || (againAsBefore && made.indexed))) {
            trust.confirmed(look);
            return true;
        }
        if (pass == kPassesAtMost - 1) {
            // A file written without pause: held as compared, and compared again at the next check.
            trust.compareAtNextCheck();
            return true;
        }
        againAsBefore = made.still && !lookUps.empty();
        look = lookAtFile(true);
    }
}

DbfTable::Handle::Pass DbfTable::Handle::passOverFile(const Look &look)
{
    Pass made;
    const HookFile *file = hookFile(dbf->fp);
    QByteArray head(file->head.size(), Qt::Uninitialized);
    made.holds = readAt(file->fd, head.data(), head.size(), 0) == head.size() && head == file->head;
    made.indexed = made.holds;
    if (made.holds) {
        const int records = qMax(0, dbf->nRecords);
        const bool everyRow = !lookUps.empty();
        const auto servedAt = [this](int record) {
            return size_t(record) < servedRows.size() ? servedRows[size_t(record)] : quint64(0);
        };
        passOverRows(
            file->fd, quint64(dbf->nHeaderLength), dbf->nRecordLength, records,
            [&](int record) { return everyRow || servedAt(record) != 0; },
            [&](int record, QByteArrayView bytes) {
                const quint64 served = servedAt(record);
                if (served != 0 && (bytes.isNull() || rowDigest(bytes) != served))
                    made.holds = false;
                if (everyRow && lookUps.bringRowUpToFile(record, bytes))
                    made.indexed = false;
            });
        if (everyRow)
            lookUps.truncate(records);
    }
    struct stat after {};
    made.still = look.writeUnderWay != true && ::stat(path.constData(), &after) == 0 && FileStamp::of(after) == look.stamp
        && reports.count() == look.reports;
    return made;
}
