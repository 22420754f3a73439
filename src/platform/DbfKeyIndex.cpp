/*
 * Keeps records and keyOf in step: put takes a record out of its old key's list and inserts it in
 * sorted place under its new key, and truncate unkeys every record from the count on before
 * shrinking keyOf.
 */
#include "platform/DbfKeyIndex.h"

#include <algorithm>

void DbfTable::KeyIndex::put(int record, const std::optional<Key> &key)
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

void DbfTable::KeyIndex::truncate(int count)
{
    for (size_t record = size_t(qMax(0, count)); record < keyOf.size(); ++record)
        put(int(record), std::nullopt);
    if (keyOf.size() > size_t(qMax(0, count)))
        keyOf.resize(size_t(qMax(0, count)));
}
