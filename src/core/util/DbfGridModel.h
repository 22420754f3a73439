#pragma once

#include "core/util/QueuedRefresh.h"
#include "platform/DbfTable.h"

#include <QAbstractTableModel>
#include <QList>

// A grid over the live rows of an open dBASE table, one column per listed field. An
// edit is written to the table at once (the old grids posted a row as soon as the
// user left it); numbers are shown and exported as numbers.
class DbfGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString title;
    };

    DbfGridModel(DbfTable &table, QList<Column> columns, QObject *parent = nullptr);

    void setColumns(QList<Column> columns);
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool isReadOnly() const { return readOnly_; }
    // Takes the table's rows afresh (after the table was reopened or rewritten).
    void reload();
    // Shows the table as the file holds it now: when another program changed the file
    // since it was read, the grid takes its rows afresh.
    void followTable();
    // Shows a row again after its record was rewritten outside the grid.
    void refreshRow(int row);
    int record(int row) const { return records_.value(row, -1); }
    QString fieldName(int column) const { return columns_.value(column).field; }
    DbfTable &table() { return table_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // New rows are appended at the end of the table, blank.
    bool insertRows(int row, int count, const QModelIndex &parent = {}) override;
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;

Q_SIGNALS:
    // A row was changed, added or deleted.
    void rowEdited();
    // The table refused a write; the text names the file.
    void writeFailed(const QString &message);

private:
    // Record numbers found before the file was read afresh name other rows now.
    bool isCurrent() const { return reading_ == table_.reading(); }
    bool refuseStale();

    DbfTable &table_;
    QList<Column> columns_;
    QList<int> records_;
    bool readOnly_ = false;
    quint64 reading_ = 0; // the reading of the table the records were found in
    QueuedRefresh reloadLater_{this, [this] { return !isCurrent(); }, [this] { reload(); }};
};
