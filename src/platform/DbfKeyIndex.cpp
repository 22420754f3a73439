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
