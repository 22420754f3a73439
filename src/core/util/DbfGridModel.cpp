/*
 * Shows a dBASE table's live rows through Qt's table model. records_ holds the record number
 * behind each grid row, and reading_ holds the table reading that list came from. Reads and writes
 * compare reading_ with the table's current reading; when it has moved, the grid reloads instead
 * of using record numbers that may now name other rows. Writes go straight to the table after
 * syncWithFile. A failed write reloads the grid and comes out as writeFailed; setData emits
 * rowEdited only on success, while inserts and removals emit it either way.
 */
#include "core/util/DbfGridModel.h"

#include <cmath>

DbfGridModel::DbfGridModel(DbfTable &table, QList<Column> columns, QObject *parent)
    : QAbstractTableModel(parent), table_(table), columns_(std::move(columns))
{
    reload();
}

void DbfGridModel::setColumns(QList<Column> columns)
{
    beginResetModel();
    columns_ = std::move(columns);
    endResetModel();
}

void DbfGridModel::reload()
{
    // The record list and its reading are taken together inside one reset, so views drop every old
    // index before the numbers change.
    beginResetModel();
    records_ = table_.liveRecords();
    reading_ = table_.reading();
    endResetModel();
}

void DbfGridModel::followTable()
{
    // The readings are compared after the sync, and the grid is reset only when they differ.
    table_.syncWithFile();
    if (!isCurrent())
        reload();
}

// A write by a record number from before the file was read afresh is refused; the grid
// shows the table as it is now.
bool DbfGridModel::refuseStale()
{
    // Reloading before the signal lets its handlers see the current rows; false is returned so
    // callers can pass it on directly.
    reload();
    Q_EMIT writeFailed(DbfTable::changedOutsideText(table_.path()));
    return false;
}

void DbfGridModel::refreshRow(int row)
{
    // Rows outside the list are ignored; the whole row across all columns is announced.
    if (row >= 0 && row < records_.size())
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int DbfGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(records_.size());
}

int DbfGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant DbfGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole) || !table_.isOpen())
        return {};
    // A row outside the list asks for record -1.
    const DbfRow row = table_.rowOfReading(records_.value(index.row(), -1), reading_);
    // data() is const and cannot reset the model from inside a view's query, so the reload is
    // queued and an empty value is shown until then.
    if (!isCurrent()) {
        reloadLater_.request();
        return {};
    }
    // A column naming a field the table lacks shows nothing.
    const int field = row.fieldIndex(columns_.value(index.column()).field);
    if (field < 0)
        return {};
    const char type = table_.fields().at(field).type;
    if (type != 'N' && type != 'F' && type != 'I')
        return row.text(field);
    // A blank numeric field shows as empty rather than 0.
    if (row.isBlank(field))
        return QString();
    const double value = row.real(field);
    // Whole values below 1e15 lie well inside the range where doubles hold integers exactly; they
    // go out as qint64, so 12.0 shows as 12, while 2.5 or 1e16 stay doubles.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return qint64(value);
    return value;
}

QVariant DbfGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return columns_.value(section).title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DbfGridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && !readOnly_)
        f |= Qt::ItemIsEditable;
    return f;
}

bool DbfGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (readOnly_ || role != Qt::EditRole || !index.isValid() || !table_.isOpen())
        return false;
    // The sync comes before the record number is used, so a change made by another program since
    // the last read is caught.
    table_.syncWithFile();
    if (!isCurrent())
        return refuseStale();
    const int record = records_.value(index.row(), -1);
    DbfRow row = table_.row(record);
    // A text the field cannot take writes nothing and emits nothing.
    if (!row.setText(columns_.value(index.column()).field, value.toString()))
        return false;
    if (!table_.update(record, row)) {
        // The error text is read before the reload, and the reload makes the grid show what the
        // table holds after the refused write.
        const QString message = table_.errorString();
        reload();
        Q_EMIT writeFailed(message);
        return false;
    }
    Q_EMIT dataChanged(index, index);
    Q_EMIT rowEdited();
    return true;
}

bool DbfGridModel::insertRows(int, int count, const QModelIndex &parent)
{
    if (readOnly_ || parent.isValid() || count < 1 || !table_.isOpen())
        return false;
    bool ok = true;
    // The row position is not used: rows are appended at the end, and the loop stops at the first
    // failed append.
    for (int i = 0; i < count && ok; ++i)
        ok = table_.append(table_.newRow()) >= 0;
    // The reload runs even after a failure, so rows already appended appear.
    reload();
    if (!ok)
        Q_EMIT writeFailed(table_.errorString());
    Q_EMIT rowEdited();
    return ok;
}

bool DbfGridModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (readOnly_ || parent.isValid() || row < 0 || count < 1 || row + count > records_.size())
        return false;
    table_.syncWithFile();
    if (!isCurrent())
        return refuseStale();
    bool ok = true;
    // remove is evaluated before the &&, so every listed record is tried even after one fails;
    // records_ stays unchanged until the reload, so later indexes still name the same records.
    for (int i = row; i < row + count; ++i)
        ok = table_.remove(records_.at(i)) && ok;
    reload();
    if (!ok)
        Q_EMIT writeFailed(table_.errorString());
    Q_EMIT rowEdited();
    return ok;
}
