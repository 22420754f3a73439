/*
 * Holds the names help rows as a flat four-column table. setRows swaps the whole list inside a
 * model reset, so attached views drop their current index and read every cell again.
 */
#include "editor/forms/NamesHelpModel.h"

void NamesHelpModel::setRows(QList<NamesHelpRow> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int NamesHelpModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int NamesHelpModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant NamesHelpModel::data(const QModelIndex &index, int role) const
{
    // A tooltip gives the same text as the cell so a cut value can be read whole. Other roles and
    // rows past the end give an empty variant.
    if (!index.isValid() || index.row() >= rows_.size() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const NamesHelpRow &row = rows_[index.row()];
    switch (index.column()) {
    case ENT1: return row.ent1;
    case ENT2: return row.ent2;
    case EKRAN: return row.ekran;
    case PRINT: return row.print;
    default: return {};
    }
}

QVariant NamesHelpModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char16_t *const titles[ColumnCount] = {u"вход 1", u"вход 2", u"екран", u"стойност"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf16(titles[section]) : QVariant();
}
