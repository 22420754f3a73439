#pragma once

#include "filter/FilterSearch.h"

#include <QAbstractTableModel>

// The rows of one result view: subcompartments (empty cells for zero values) or
// compartments with their subcompartment names (zeros shown).
class FilterResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { OTD, POD, AREA, ZAPAS, POLZVANE, ZAPAS_K, POLZVANE_K, ColumnCount };

    explicit FilterResultModel(bool grouped, QObject *parent = nullptr);

    void setRows(std::vector<FilterResultRow> rows);
    void clear();
    const std::vector<FilterResultRow> &rows() const { return rows_; }
    bool isGrouped() const { return grouped_; }

    // The footer: "Общо" and the sums of the value columns.
    QString footerText(int column) const;
    // A ";"-separated text file (Windows-1251, CR LF) of the first line, the column
    // titles and the rows as shown. A failure answers false with a message.
    bool writeCsv(const QString &path, const QString &firstLine, QString *error) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    bool grouped_;
    std::vector<FilterResultRow> rows_;
};
