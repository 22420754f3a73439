#pragma once

// The open file shared by every table object on it: how it is read, whether it still holds
// what was read, and how it is read afresh, carrying its look-up indexes over.

#include "platform/DbfHeader.h"
#include "platform/DbfHooks.h"
#include "platform/DbfKeyIndex.h"
#include "platform/DbfTable.h"
#include "platform/FileStamp.h"
#include "platform/TableFreshness.h"
#include "platform/WriteReports.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <shapefil.h>

#include <memory>
#include <optional>
#include <vector>

#include <sys/stat.h>

namespace dbf {

// Whether the file behind fd holds, over the length of content, the same bytes.
bool fileHolds(int fd, const QByteArray &content);
// What a table not held in memory keeps of a row it served: enough to tell the row's bytes
// from any other, at a fraction of their size. Never 0, which stands for none.
quint64 rowDigest(QByteArrayView bytes);
// Whether the file behind fd holds, at each record with a digest, the bytes of that digest.
bool fileHoldsRows(int fd, quint64 headerLength, int recordLength, const std::vector<quint64> &digests);
// Every reading of a file gets its own number, so that a row tells which one it came from.
quint64 nextReading();

enum class OpenFailure { None, Missing, CannotOpen, Damaged };

// Checks the header and opens the table on it; a table opened for writing carries
// today's date into the header its next write commits. The file's state, and the count of
// its writes reported (a watch set on it), are taken from the file that is read, before it
// is read: whatever changes it later is seen as a change. reports takes the watch.
DBFHandle openChecked(const QString &path, bool writable, DbfFieldList &fields, StampTrust &trust,
                      WriteReports &reports, OpenFailure &failure, QString &reason);

} // namespace dbf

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
    // A table not held in memory indexes its rows from the file: the digests of the bytes
    // each record's keys were taken from, and when they stand for the file (by the same
    // rule as any bytes held). A row changed elsewhere is indexed again alone.
    std::vector<quint64> indexedRows;
    StampTrust indexTrust;
    ~Handle() { release(); }
    // Answers the first failure of the file's writes, 0 when there was none.
    int release();
    bool holdsContent() const { return dbf && dbf::hookFile(dbf->fp)->holdsContent; }
    // Notes the bytes of a row served from the file; answers false when the reading
    // served other bytes under that number before (they stay what the record is checked
    // against).
    bool noteServed(int record, QByteArrayView bytes);
    // Whether the record, as the file holds it now, is the row served under its number
    // (true when none was: the caller found the number by a count).
    bool servedAs(int record, QByteArrayView onDisk) const;
    // The handle's own write of a record: from here on it is what the reading holds.
    void noteWritten(int record, QByteArrayView bytes);
    // Takes over a table just opened on the file; its header and rows are read from here on.
    void attach(DBFHandle opened, DbfFieldList fieldList, quint64 readingNumber, const StampTrust &readUnder,
                const WriteReports &watched);
    // The file as it is after this handle's own write (or opening): the next check
    // compares with this.
    void noteOwnWrite();
    // The indexes of a reading, with what they were built from: the bytes held, or for a
    // table not held the digests of the rows indexed.
    struct Indexed {
        std::vector<KeyIndex> indexes;
        bool held = false;
        QByteArray content;
        std::vector<quint64> indexedRows;
        StampTrust indexTrust;
        std::shared_ptr<const DbfFieldList> fields;
        int records = 0;
        int headerLength = 0;
        int recordLength = 0;
    };
    // Takes over the indexes of the reading before, brought up to this one by the records
    // whose bytes differ: under another program's writes that never stop, every reading
    // would otherwise index the whole table again at its first look-up. A table not held
    // brings them up to its file at its next look-up (bringIndexesUpToFile).
    void carryIndexes(Indexed before);
    // For a table not held in memory: indexes again the records whose bytes differ from
    // those indexed, in one pass over the file, unless the rule lets the digests stand;
    // `built`, a new index, takes every record. After it, every row's keys are those of
    // bytes the file held at some moment of the pass.
    void bringIndexesUpToFile(KeyIndex *built);
    // A row read from the file (a look-up reading back a row it found): its keys and digest.
    void noteIndexed(int record, const DbfRow &row);
    // A row found changed since the pass over the file: the next look-up passes again,
    // whatever the rule says of the digests.
    void passAgainAtNextLookUp() { indexTrust = {}; }
    // Reads the file afresh, header, fields and rows; a file that is gone or no longer a
    // table leaves the handle closed, and is tried again at the checks until its stamp
    // vouches for what was found, as for bytes read (a header read in the middle of another
    // program's write is no table, and that write may end long after). After a refused
    // write the file holds what it held before, and rows read before stay good for writing.
    // ReadingNumber::Kept after a refused write, which left the file as it was.
    enum class ReadingNumber { New, Kept };
    void reload(ReadingNumber number = ReadingNumber::New);
    // Follows the file by the rule of StampTrust: reads it afresh when the bytes held do
    // not stand for it; answers whether it did.
    bool follow(Follow how);
    // Whether the file still holds the bytes this reading was made from (and those the
    // handle wrote since): for a table too large to be held, the rows it served.
    bool holdsWhatWasRead() const;
};
