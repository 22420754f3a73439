#pragma once

#include "platform/DbfTable.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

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

    void put(int record, const std::optional<Key> &key);
    // Leaves out every record from `records` on: the file holds no more.
    void truncate(int records);
};

// The open file, shared by every table object on it: each sees the rows the others
