#pragma once

#include "filter/FilterSearch.h"

#include <QAbstractTableModel>

#include <memory>

struct TFilterStore;

// The rows of one result view: subcompartments (empty cells for zero values) or
// compartments with their subcompartment names (zeros shown). A row is read from the
// store as it is shown, so a search of many hits builds nothing per hit. The number
// columns answer their values as numbers for the exports (GridNumberRole).
class FilterResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { OTD, POD, AREA, ZAPAS, POLZVANE, ZAPAS_K, POLZVANE_K, ColumnCount };

    // The names of a compartment's hits are cut here, as the grouped view held them.
    static constexpr int kGroupNamesLength = 600;

    explicit FilterResultModel(bool grouped, QObject *parent = nullptr);

    // The store must keep the records of the result until the next result or clear().
    void setResult(const TFilterStore *store, std::shared_ptr<const FilterResult> result);
    void clear();
    bool isGrouped() const { return grouped_; }

    uint16_t rowOtd(int row) const;
    QString rowName(int row) const;
    FilterResultSums rowSums(int row) const;

    // The footer: "Общо" and the sums of the value columns.
    QString footerText(int column) const;
    // The same rows with the footer as a last row, as the exports and the copy give the
    // grid; it shares the result and lives no longer than this model's result.
    std::unique_ptr<FilterResultModel> withTotalsRow() const;
    // A ";"-separated text file (Windows-1251, CR LF) of the first line, the column
    // titles and the rows as shown. A failure answers false with a message.
    bool writeCsv(const QString &path, const QString &firstLine, QString *error) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const TPodotdelRec *record(uint32_t index) const;

    bool isTotalsRow(int row) const;

    bool grouped_;
    bool totalsRow_ = false;
    const TFilterStore *store_ = nullptr;
    std::shared_ptr<const FilterResult> result_;
};
