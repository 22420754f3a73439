#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>
#include <QString>

// The subcompartments with a habitat, as the habitat tab lists them, and the report
// made from them.

struct HabitatListRow {
    int otd = 0;
    QString pod;     // the subcompartment name
    quint16 code = 0; // the "mesto" code
    QString ekran;   // the habitat code
    QString print;   // the habitat's full name
    quint32 area = 0; // tenths of a hectare
};

// "Видове природни местообитания": the habitat types with their numbers of
// subcompartments, then the totals. Codes outside the "mesto" group are not counted
// per type but count in the totals.
QString MestoobInfo(const QList<HabitatListRow> &rows, const QString &projectTitle, const QString &projectYear,
                    const QDateTime &now);

// The grid over the list: отдел, подотдел, код, хабитат, описание.
class HabitatListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(const QList<HabitatListRow> &rows);
    const QList<HabitatListRow> &rows() const { return rows_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The column widths of the grid, in pixels.
    static int columnWidth(int column);

private:
    QList<HabitatListRow> rows_;
};
