/*
 * Maintains, for each pair of fields, a map from key to sorted record numbers and a key per
 * record, plus one digest per record of the bytes its keys came from. add fills an index from a
 * held reading, and noteRow re-keys one record from its bytes. The bring-up methods re-key only
 * rows whose bytes differ from the earlier reading or from their digest, then truncate drops what
 * lies past the file's end. takeLayout drops everything when the layout changes.
 */
#include "platform/DbfLookUpIndex.h"

#include "platform/DbfHeader.h"

#include <algorithm>

namespace dbf {

quint64 rowDigest(QByteArrayView bytes)
{
    // A fixed seed keeps digests comparable between calls; a hash of 0 becomes 1, so rows hashing
    // to 0 and 1 share a digest.
    const quint64 digest = quint64(qHash(bytes, size_t(0x9e3779b97f4a7c15ULL)));
    return digest ? digest : 1;
}

std::optional<LookUpIndex::Key> LookUpIndex::OnFields::keyOfRow(const DbfRow &row) const
{
    if (!row.isValid() || row.isDeleted() || row.isBlank(numberField))
        return std::nullopt;
    return Key{row.integer(numberField), textField < 0 ? QString() : row.text(textField)};
}

void LookUpIndex::OnFields::put(int record, const std::optional<Key> &key)
{
    if (size_t(record) >= keyOf.size())
        keyOf.resize(size_t(record) + 1);
    std::optional<Key> &was = keyOf[size_t(record)];
    // An unchanged key returns at once, leaving the lists as they are.
    if (was == key)
        return;
    if (was) {
        QList<int> &list = records[*was];
        list.removeOne(record);
        if (list.isEmpty())
            records.remove(*was);
    }
    was = key;
    if (key) {
        QList<int> &list = records[*key];
        // This is a sorted insert: 7 into [3, 9] gives [3, 7, 9].
        list.insert(std::lower_bound(list.begin(), list.end(), record), record);
    }
}

void LookUpIndex::OnFields::truncate(int count)
{
    for (size_t record = size_t(qMax(0, count)); record < keyOf.size(); ++record)
        put(int(record), std::nullopt);
    if (keyOf.size() > size_t(qMax(0, count)))
        keyOf.resize(size_t(qMax(0, count)));
}

const LookUpIndex::OnFields *LookUpIndex::find(int numberField, int textField) const
{
    const auto found = std::find_if(indexes_.begin(), indexes_.end(), [&](const OnFields &index) {
        return index.numberField == numberField && index.textField == textField;
    });
    return found == indexes_.end() ? nullptr : &*found;
}

void LookUpIndex::add(int numberField, int textField, QByteArrayView reading, int records)
{
    OnFields index;
    index.numberField = numberField;
    index.textField = textField;
    // With no reading, keyOf stays empty, so bringRowUpToFile finds every record lacking and
    // indexes it at the next pass.
    if (!reading.isNull()) {
        index.keyOf.reserve(size_t(qMax(0, records)));
        for (int record = 0; record < records; ++record) {
            const QByteArrayView bytes = rowAt(reading, records, record);
            index.put(record, index.keyOfRow(bytes.isNull() ? DbfRow() : DbfRow(fields_, bytes.toByteArray())));
        }
    }
    indexes_.push_back(std::move(index));
}

void LookUpIndex::takeLayout(std::shared_ptr<const DbfFieldList> fields, int headerLength, int recordLength)
{
    // The indexes are kept only when both layouts exist with equal lengths and fields; otherwise
    // indexes and digests are dropped.
    const bool same = fields_ && fields && headerLength == headerLength_ && recordLength == recordLength_
        && sameFields(*fields, *fields_);
    if (!same)
        clear();
    fields_ = std::move(fields);
    headerLength_ = headerLength;
    recordLength_ = recordLength;
}

void LookUpIndex::noteRow(int record, QByteArrayView bytes)
{
    if (indexes_.empty() || record < 0)
        return;
    // Bytes of another length give an empty row, which gets no key and digest 0.
    const DbfRow row = bytes.isNull() || bytes.size() != recordLength_ ? DbfRow() : DbfRow(fields_, bytes.toByteArray());
    for (OnFields &index : indexes_)
        index.put(record, index.keyOfRow(row));
    if (size_t(record) >= digests_.size())
        digests_.resize(size_t(record) + 1, 0);
    digests_[size_t(record)] = row.isValid() ? rowDigest(bytes) : 0;
}

bool LookUpIndex::bringRowUpToFile(int record, QByteArrayView bytes)
{
    const quint64 digest = bytes.isNull() ? 0 : rowDigest(bytes);
    // An index added since the last pass has no slot for the record, so the record is indexed
    // again even when its digest matches.
    const bool indexed = size_t(record) < digests_.size() && digest != 0 && digests_[size_t(record)] == digest
        && std::all_of(indexes_.begin(), indexes_.end(),
                       [record](const OnFields &index) { return size_t(record) < index.keyOf.size(); });
    if (indexed)
        return false;
    noteRow(record, bytes);
    return true;
}

QByteArrayView LookUpIndex::rowAt(QByteArrayView content, int records, int record) const
{
    const qint64 at = headerLength_ + qint64(record) * recordLength_;
    // For example, with a 97-byte header and 30-byte records, record 2 starts at 157; a slice is
    // given only when the record is counted and all 30 bytes lie in content.
    return record < records && at + recordLength_ <= content.size() ? content.sliced(at, recordLength_)
                                                                    : QByteArrayView();
}

void LookUpIndex::bringUpToReading(QByteArrayView before, int recordsBefore, QByteArrayView now, int recordsNow)
{
    if (indexes_.empty())
        return;
    // Runs to the larger count, so rows gone from the new reading get null bytes and lose their
    // keys before truncate.
    for (int record = 0; record < qMax(recordsBefore, recordsNow); ++record) {
        const QByteArrayView was = rowAt(before, recordsBefore, record);
        const QByteArrayView is = rowAt(now, recordsNow, record);
        if (!was.isNull() && !is.isNull() && was == is)
            continue;
        noteRow(record, is);
    }
    truncate(recordsNow);
}

void LookUpIndex::bringUpToHeldRows(QByteArrayView content, int records)
{
    if (indexes_.empty())
        return;
    for (int record = 0; record < records; ++record)
        bringRowUpToFile(record, rowAt(content, records, record));
    truncate(records);
}

void LookUpIndex::truncate(int records)
{
    for (OnFields &index : indexes_)
        index.truncate(records);
    if (digests_.size() > size_t(qMax(0, records)))
        digests_.resize(size_t(qMax(0, records)));
}

void LookUpIndex::clear()
{
    indexes_.clear();
    digests_.clear();
}

} // namespace dbf
