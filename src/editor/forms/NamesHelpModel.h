#pragma once

#include "editor/names/NamesHelp.h"

#include <QAbstractTableModel>

// The rows of the names help as the grid beside the description form shows them:
// first entry, second entry, screen text and full text.
class NamesHelpModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ENT1, ENT2, EKRAN, PRINT, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(QList<NamesHelpRow> rows);
    const QList<NamesHelpRow> &rows() const { return rows_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<NamesHelpRow> rows_;
};
