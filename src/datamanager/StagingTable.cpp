/*
 * Holds the page's editable copy of a project table's rows as a Qt table model. Each row keeps its
 * current values, the record bytes it was read from or written as, and the values that record
 * gave; comparing the two value lists is what makes a row count as edited. Rows read from the
 * table and then removed are remembered in takenOut_. A write-back reports its outcome through
 * rowsWritten, and followTable merges a fresh read of the table into the copy, settling
 * just-inserted rows first.
 */
#include "datamanager/StagingTable.h"

#include <QHash>

StagingTable::StagingTable(QList<Column> columns, QObject *parent)
    : QAbstractTableModel(parent), columns_(std::move(columns))
{
}

void StagingTable::clear()
{
    // The records of read rows go to takenOut_, so a later write-back still deletes them from the
    // table.
    beginResetModel();
    for (const Row &row : std::as_const(rows_)) {
        if (!row.record.isEmpty())
            takenOut_.append(row.record);
    }
    rows_.clear();
    endResetModel();
}

void StagingTable::reset()
{
    // Unlike clear, the taken-out records are forgotten too, so nothing already read can be
    // deleted from the table through this copy.
    beginResetModel();
    rows_.clear();
    takenOut_.clear();
    endResetModel();
}

QVariant StagingTable::stored(int column, const QVariant &value) const
{
    const Column &c = columns_.at(column);
    // An integer column keeps only a value that parses as a whole number after trimming: "42"
    // gives 42, while "", "abc" and "12.5" all give a null value.
    if (c.width == 0) {
        // Left empty it stays empty in the grid and in the table it is written to.
        bool ok = false;
        const qint64 number = value.toString().trimmed().toLongLong(&ok);
        return ok ? QVariant(number) : QVariant();
    }
    // A text column is cut to its width: with width 5, "Sofia-2" is stored as "Sofia".
    return value.toString().left(c.width);
}

QVariantList StagingTable::storedRow(const QVariantList &values) const
{
    QVariantList row;
    // Values missing at the end of the list are stored as the column's empty value: null for an
    // integer column, "" for a text column.
    for (int c = 0; c < columns_.size(); ++c)
        row.append(stored(c, values.value(c)));
    return row;
}

void StagingTable::append(const QVariantList &values, const QByteArray &record)
{
    const QVariantList row = storedRow(values);
    const int at = int(rows_.size());
    beginInsertRows({}, at, at);
    // Only a read row gets a copy of its values as readValues; a row without a record counts as
    // edited whatever its values are.
    rows_.append({row, record, record.isEmpty() ? QVariantList() : row});
    endInsertRows();
}

void StagingTable::appendRow(const QVariantList &values)
{
    append(values, {});
}

void StagingTable::appendReadRow(const QVariantList &values, const QByteArray &record)
{
    append(values, record);
}

QByteArray StagingTable::record(int row) const
{
    return rows_.value(row).record;
}

bool StagingTable::isEdited(int row, int column) const
{
    const Row r = rows_.value(row);
    // A row the table never held always counts as edited, which is what keeps it through
    // followTable.
    return r.record.isEmpty() || r.values.value(column) != r.readValues.value(column);
}

bool StagingTable::isEdited(int row) const
{
    const Row r = rows_.value(row);
    return r.record.isEmpty() || r.values != r.readValues;
}

void StagingTable::rowsWritten(const QList<QByteArray> &records)
{
    // Records are matched to rows by position; an empty record turns its row back into a new one
    // that a later write inserts again.
    for (int r = 0; r < rows_.size() && r < records.size(); ++r) {
        Row &row = rows_[r];
        row.record = records[r];
        row.readValues = row.record.isEmpty() ? QVariantList() : row.values;
    }
    // The write has removed the taken-out rows from the table, so none is left to delete.
    takenOut_.clear();
}

void StagingTable::settleInserted(int keep)
{
    // Settled before any row goes: the grid answers a removal by moving its current row,
    // which settles again, and must find nothing left to do.
    const QVariantList blank = storedRow({});
    QList<int> blankRows;
    for (int r = 0; r < rows_.size(); ++r) {
        if (r == keep || !rows_[r].inserted)
            continue;
        rows_[r].inserted = false;
        // Prepending lists the rows from the highest index down, so each removal leaves the
        // indexes still to be removed unchanged.
        if (rows_[r].values == blank)
            blankRows.prepend(r);
    }
    for (int r : std::as_const(blankRows)) {
        beginRemoveRows({}, r, r);
        rows_.remove(r);
        endRemoveRows();
    }
}

void StagingTable::followTable(const QList<Entry> &tableRows)
{
    settleInserted();
    // Equal bytes may stand for several rows: each of the page's rows claims one.
    QHash<QByteArray, QList<int>> held;
    for (int r = 0; r < rows_.size(); ++r) {
        if (!rows_[r].record.isEmpty())
            held[rows_[r].record].append(r);
    }
    QHash<QByteArray, int> out;
    for (const QByteArray &record : std::as_const(takenOut_))
        ++out[record];
    QList<bool> placed(rows_.size(), false);
    QList<Row> rows;
    QList<QByteArray> stillOut;
    for (const Entry &entry : tableRows) {
        if (auto it = held.find(entry.record); it != held.end() && !it->isEmpty()) {
            const int r = it->takeFirst();
            placed[r] = true;
            rows.append(rows_[r]);
        } else if (out.value(entry.record) > 0) {
            --out[entry.record];
            stillOut.append(entry.record);
        } else {
            const QVariantList values = storedRow(entry.values);
            rows.append({values, entry.record, values});
        }
    }
    // Rows not matched to the table: an edited row, or one the table never held, follows the
    // table's rows; an unedited one goes.
    for (int r = 0; r < rows_.size(); ++r) {
        if (!placed[r] && isEdited(r))
            rows.append(rows_[r]);
    }
    beginResetModel();
    rows_ = rows;
    takenOut_ = stillOut;
    endResetModel();
}

QVariant StagingTable::value(int row, const QString &field) const
{
    for (int c = 0; c < columns_.size(); ++c) {
        // The column is found by a linear search on its field name; an unknown field gives an
        // invalid value.
        if (columns_[c].field == field)
            return rows_.value(row).values.value(c);
    }
    return {};
}

QString StagingTable::text(int row, int column) const
{
    const QVariant v = rows_.value(row).values.value(column);
    // A null integer value reads as 0 here through toLongLong.
    return columns_.value(column).width == 0 ? QString::number(v.toLongLong()) : v.toString();
}

int StagingTable::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int StagingTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant StagingTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // An out-of-range row falls back to a default row, which gives an invalid value.
    return rows_.value(index.row()).values.value(index.column());
}

QVariant StagingTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < columns_.size())
        return columns_[section].title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags StagingTable::flags(const QModelIndex &index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

bool StagingTable::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // Edits go through the same cut and parse as appended rows, so an edited value compares like a
    // read one.
    rows_[index.row()].values[index.column()] = stored(index.column(), value);
    Q_EMIT dataChanged(index, index);
    return true;
}

bool StagingTable::insertRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || row > rows_.size() || count < 1)
        return false;
    beginInsertRows({}, row, row + count - 1);
    for (int i = 0; i < count; ++i)
        rows_.insert(row, {storedRow({}), {}, {}, true});
    endInsertRows();
    return true;
}

bool StagingTable::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count < 1 || row + count > rows_.size())
        return false;
    beginRemoveRows({}, row, row + count - 1);
    for (int i = row; i < row + count; ++i) {
        // Removing a read row records its bytes, so the next write-back deletes it from the table.
        if (!rows_[i].record.isEmpty())
            takenOut_.append(rows_[i].record);
    }
    rows_.remove(row, count);
    endRemoveRows();
    return true;
}
