#pragma once

#include "core/util/QueuedRefresh.h"
#include "editor/SubcompartmentRows.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <functional>

// A grid over one subcompartment's rows of a project table. Edits collect in the row
// being edited and reach the table when the row is posted (the grid posts when the
// user leaves the row or the grid); a blank line after the rows takes a new row while
// the grid is editable.
class SubcompartmentRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The compartment text and subcompartment name a post stamps into its row.
    using Stamp = std::function<std::pair<QString, QString>()>;

    SubcompartmentRowsModel(SubcompartmentRows &rows, QStringList fields, Stamp stamp, QObject *parent = nullptr);

    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }
    // Takes the rows afresh after the filter changed; an unposted edit is dropped.
    void reload();
    // After the filter changed, in place of a reload while the grid showed that many rows
    // and still shows as many, nothing waiting to be posted: only the cells' texts are
    // given anew. False, with nothing done, where a reload is needed.
    bool cellsReplaced(int shownRows);
    // Posts the row being edited; false (with the reason in lastError) when it stays unposted.
    bool post();
    bool hasPendingRow() const { return editedRow_ >= 0; }
    QString lastError() const { return lastError_; }
    // Deletes the row shown at this grid row, if it is one of the table's.
    bool removeShownRow(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

Q_SIGNALS:
    // Rows were posted, dropped or deleted.
    void rowsChanged();
    // An edit was not taken, for this reason; the grid shows the table as it is now.
    void editRefused(const QString &message);

private:
    DbfRow shownRow(int row) const;
    // Record numbers found before the file was read afresh name other rows now: the rows
    // are found again, at once where the grid acts and on the next turn where it paints.
    bool refilterIfStale();

    SubcompartmentRows &rows_;
    QStringList fields_;
    Stamp stamp_;
    bool readOnly_ = false;
    int editedRow_ = -1; // grid row being edited; rows_.count() is the new line
    DbfRow edited_;
    QString lastError_;
    bool emptiedWithoutTable_ = false;
    QueuedRefresh refilterLater_{this, [this] { return !rows_.isCurrent(); }, [this] { refilterIfStale(); }};
};
