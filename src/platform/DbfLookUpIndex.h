#pragma once

// The look-up index of an open table file, through its whole life: built at the first look-up
// on a pair of fields, kept by the table's own writes (a removed row leaves it with the row),
// carried from one reading of the file to the next, and, for a table too large to hold,
// brought up to the file by passes over it.

#include "platform/DbfRow.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace dbf {

// What a table not held in memory keeps of a row it read: enough to tell the row's bytes from
// any other, at a fraction of their size. Never 0, which stands for none.
quint64 rowDigest(QByteArrayView bytes);

// Every subcompartment shows its rows from the project tables, which hold the rows of the
// whole project, so they are found through this instead of a pass over the file.
class LookUpIndex {
public:
    using Key = std::pair<qint64, QString>;

    // The live records by a number field and an optional text field.
    struct OnFields {
        int numberField = -1;
        int textField = -1;
        QHash<Key, QList<int>> records;        // each list in record order
        std::vector<std::optional<Key>> keyOf; // by record; none for a deleted or blank-keyed row

        std::optional<Key> keyOfRow(const DbfRow &row) const;
        void put(int record, const std::optional<Key> &key);
        // Leaves out every record from `records` on: the file holds no more.
        void truncate(int records);
    };

    bool empty() const { return indexes_.empty(); }
    const OnFields *find(int numberField, int textField) const;
    // A new index on the fields, filled at once from the reading of a table held in memory
    // (`records` records in `reading`); a table not held fills it by its next pass over the file
    // (bringRowUpToFile), the reading given as none.
    void add(int numberField, int textField, QByteArrayView reading, int records);

    // The layout of the reading the index is of; a reading of another layout (another table
    // put in the file's place) drops it.
    void takeLayout(std::shared_ptr<const DbfFieldList> fields, int headerLength, int recordLength);
    // A row whose bytes are known now: written by this program (a removed row with its
    // deletion mark), read back by a look-up, found by a pass. Its keys are taken from the
    // bytes and, for the passes over a table not held, its digest; empty bytes (no row there,
    // or none read) leave it out until the next pass reads it.
    void noteRow(int record, QByteArrayView bytes);
    // A row read by a pass over a table not held: indexed again when its bytes differ from
    // those indexed, or when an index lacks it. Answers whether it was.
    bool bringRowUpToFile(int record, QByteArrayView bytes);
    // A new reading held in memory, after a reading held in memory: the records whose bytes
    // differ from those of the reading before are indexed again.
    void bringUpToReading(QByteArrayView before, int recordsBefore, QByteArrayView now, int recordsNow);
    // A new reading held in memory after one read from the file: the records whose bytes
    // differ from those indexed are indexed again.
    void bringUpToHeldRows(QByteArrayView content, int records);
    // Whatever the index holds past the rows the file holds (a row put in it for a write that
    // failed, a table cut short) is left out.
    void truncate(int records);
    void clear();

private:
    QByteArrayView rowAt(QByteArrayView content, int records, int record) const;

    std::shared_ptr<const DbfFieldList> fields_;
    int headerLength_ = 0;
    int recordLength_ = 0;
    std::vector<OnFields> indexes_;
    // By record, the digest of the bytes its keys were taken from; 0 where unknown (a row
    // indexed from a reading held in memory), which a pass indexes again.
    std::vector<quint64> digests_;
};

} // namespace dbf
