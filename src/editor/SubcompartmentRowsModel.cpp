#include "editor/SubcompartmentRowsModel.h"

SubcompartmentRowsModel::SubcompartmentRowsModel(SubcompartmentRows &rows, QStringList fields, Stamp stamp,
                                                 QObject *parent)
    : QAbstractTableModel(parent), rows_(rows), fields_(std::move(fields)), stamp_(std::move(stamp))
{
}

void SubcompartmentRowsModel::setReadOnly(bool readOnly)
{
    if (readOnly_ == readOnly)
        return;
    beginResetModel();
    readOnly_ = readOnly;
    editedRow_ = -1;
    endResetModel();
}

void SubcompartmentRowsModel::reload()
{
    // A grid already emptied with its table closed stays empty: a reset would only lay
    // it out and paint it again at every subcompartment shown.
    if (!rows_.isOpen() && emptiedWithoutTable_ && editedRow_ == -1 && lastError_.isEmpty())
        return;
    beginResetModel();
    emptiedWithoutTable_ = !rows_.isOpen();
    editedRow_ = -1;
    edited_ = DbfRow();
    lastError_.clear();
    endResetModel();
}

bool SubcompartmentRowsModel::cellsReplaced(int shownRows)
{
    if (shownRows != rowCount() || editedRow_ != -1 || !lastError_.isEmpty())
        return false;
    emptiedWithoutTable_ = !rows_.isOpen();
    if (shownRows > 0)
        Q_EMIT dataChanged(index(0, 0), index(shownRows - 1, columnCount() - 1));
    return true;
}

int SubcompartmentRowsModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    const bool newLine = !readOnly_ && rows_.isOpen();
    return rows_.count() + (newLine ? 1 : 0);
}

int SubcompartmentRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(fields_.size());
}

DbfRow SubcompartmentRowsModel::shownRow(int row) const
{
    if (row == editedRow_)
        return edited_;
    if (row < rows_.count()) {
        const DbfRow shown = rows_.rowAt(row);
        if (!shown.isValid())
            refilterLater_.request();
        return shown;
    }
    return DbfRow();
}

bool SubcompartmentRowsModel::refilterIfStale()
{
    // Another program may have written the file since it was read: this is where the
    // user acts, so the grid acts on the file as it is now.
    rows_.table().syncWithFile();
    if (rows_.isCurrent())
        return false;
    rows_.filter(rows_.otd(), rows_.name());
    reload();
    Q_EMIT rowsChanged();
    return true;
}

QVariant SubcompartmentRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const DbfRow row = shownRow(index.row());
    if (!row.isValid())
        return QString();
    return row.text(fields_.at(index.column()));
}

Qt::ItemFlags SubcompartmentRowsModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (!readOnly_ && rows_.isOpen() && !rows_.table().isReadOnly())
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool SubcompartmentRowsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // An editor left without a change is no edit: the grid opens one on every cell the
    // user moves to.
    if (editedRow_ != index.row() && value.toString().trimmed() == data(index, Qt::EditRole).toString())
        return true;
    if (editedRow_ != index.row()) {
        // Moving to another row posts the one left first, as the grid always did.
        if (editedRow_ >= 0 && !post()) {
            Q_EMIT editRefused(lastError_);
            return false;
        }
        if (refilterIfStale()) {
            // The row the user began to edit may be another row now, or none: the edit is
            // dropped, and the grid shows the file as it is.
            lastError_ = DbfTable::changedOutsideText(rows_.table().path());
            Q_EMIT editRefused(lastError_);
            return false;
        }
        editedRow_ = index.row();
        const auto [otdText, name] = stamp_();
        Q_UNUSED(name);
        edited_ = index.row() < rows_.count() ? rows_.rowAt(index.row()) : rows_.newRow(otdText);
        if (!edited_.isValid() && refilterIfStale()) {
            lastError_ = DbfTable::changedOutsideText(rows_.table().path());
            Q_EMIT editRefused(lastError_);
            editedRow_ = -1;
            return false;
        }
    }
    if (!edited_.setText(fields_.at(index.column()), value.toString().trimmed()))
        return false;
    Q_EMIT dataChanged(index, index);
    return true;
}

bool SubcompartmentRowsModel::post()
{
    if (editedRow_ < 0)
        return true;
    const int record = editedRow_ < rows_.count() ? rows_.records().at(editedRow_) : -1;
    const auto [otdText, name] = stamp_();
    const SubcompartmentRows::PostResult result = rows_.post(record, edited_, otdText, name);
    if (!result.posted) {
        // A row the file no longer holds as it was read is refused; the grid then shows
        // the table as it is now.
        refilterIfStale();
        lastError_ = result.message;
        return false;
    }
    reload();
    Q_EMIT rowsChanged();
    return true;
}

bool SubcompartmentRowsModel::removeShownRow(int row)
{
    if (row < 0 || row >= rows_.count())
        return false;
    const int record = rows_.records().at(row);
    if (!rows_.remove(record)) {
        // Refused (the file changed, or the write failed): the grid shows the table as it
        // is now and the message says why.
        const QString message = rows_.errorString();
        refilterIfStale();
        lastError_ = message;
        return false;
    }
    reload();
    Q_EMIT rowsChanged();
    return true;
}
