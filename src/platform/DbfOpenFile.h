#pragma once

// The open file shared by every table object on it, through its life: its readings one after
// another, whether the file still holds what the reading was made from, how it is read afresh,
// and its look-up index carried along.

#include "platform/DbfHooks.h"
#include "platform/DbfLookUpIndex.h"
#include "platform/DbfReading.h"
#include "platform/DbfTable.h"
#include "platform/TableFreshness.h"
#include "platform/WriteReports.h"

#include <QByteArray>

#include <shapefil.h>

#include <memory>
#include <vector>

// The open file, shared by every table object on it: each sees the rows the others
// wrote, and an append by one never lands on a row another appended, as tables of the
// old engine on one file behaved.
struct DbfTable::Handle {
    DBFHandle dbf = nullptr;
    bool writable = false;
    QByteArray path; // as the system names it
    std::shared_ptr<const DbfFieldList> fields;
    // Built on first use, kept by every write, carried from reading to reading.
    dbf::LookUpIndex lookUps;
    // The file's stamp as this handle last read or wrote it, and whether it vouches for
    // the bytes: until it does, each check compares them. For a table not held in memory the
    // bytes are its header, the rows it served and those it indexed.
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
    int release();
    bool holdsContent() const { return dbf && dbf::hookFile(dbf->fp)->holdsContent; }
    // Notes the bytes of a row served from the file; answers false when the reading
    // served other bytes under that number before (they stay what the record is checked
    // against).
    bool noteServed(int record, QByteArrayView bytes);
    // Whether the record, as the file holds it now, is the row served under its number
    // (true when none was: the caller found the number by a count).
    bool servedAs(int record, QByteArrayView onDisk) const;
    // The handle's own write of a record (a removal with its deletion mark): from here on it
    // is what the reading holds and what the look-up index holds of the record.
    void noteWritten(int record, QByteArrayView bytes);
    // Takes over a table just opened on the file; its header and rows are read from here on.
    void attach(DBFHandle opened, DbfFieldList fieldList, quint64 readingNumber, const StampTrust &readUnder,
                const WriteReports &watched);
    // The file as it is after this handle's own write (or opening): the next check
    // compares with this.
    void noteOwnWrite();
    // Reads the file afresh, header, fields and rows, carrying the look-up index over: under
    // another program's writes that never stop, every reading would otherwise index the whole
    // table again at its first look-up. A table not held brings it up to the file at once, by
    // the records whose bytes differ from those indexed. A file that is gone or no longer a
    // table leaves the handle closed, and is tried again at the checks until its stamp vouches
    // for what was found, as for bytes read (a header read in the middle of another program's
    // write is no table, and that write may end long after). After a refused write the file
    // holds what it held before, and rows read before stay good for writing:
    // ReadingNumber::Kept.
    enum class ReadingNumber { New, Kept };
    void reload(ReadingNumber number = ReadingNumber::New);
    // Follows the file by the rule of StampTrust: reads it afresh when the bytes held do
    // not stand for it; answers whether it did.
    bool follow(Follow how);
    // For a table not held in memory, once an index was added: one pass over the file brings
    // every index up to it, as a comparison of the reading with the file.
    void bringIndexUpToFile();

private:
    // A look at the file by its path (a file renamed into its place is another file), asking
    // last whether a write is under way where the bytes will be compared at once.
    Look lookAtFile(bool comparing) const;
    // Whether the file, after `look`, still holds what this reading was made from (and what
    // the handle wrote since); the bytes then stand by the rule, or, for a table not held, by
    // what its passes found.
    bool holdsWhatWasRead(Look look);
    // For a table not held: one pass over the file after `look`, over its header and, where
    // there is a look-up index, every row (each indexed again where its bytes changed), else
    // the rows served.
    struct Pass {
        bool holds = false;   // the file holds the header and the rows served
        bool still = false;   // the file stayed as the look found it, with no write under way
        bool indexed = false; // no row's bytes differed from those indexed
    };
    Pass passOverFile(const Look &look);
};
