#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The page's own copy of a project table's rows, shown and edited in its grid before
// anything is written back: rows stay in the order they were appended, texts are cut
// to their column's width, an integer column left empty stays empty and reads as 0.
class StagingTable : public QAbstractTableModel {
    Q_OBJECT

public:
    struct Column {
        QString field;
        QString title;
        int width;      // characters of a text column; 0 for an integer column
        int pixels;     // the grid column's width
    };

    explicit StagingTable(QList<Column> columns, QObject *parent = nullptr);

    const QList<Column> &columns() const { return columns_; }
    void clear();
    // Values in column order; missing values are empty.
    void appendRow(const QVariantList &values);
    QVariant value(int row, const QString &field) const;
    // The value as text, an integer column's as a number (an empty one as 0).
    QString text(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex &parent = {}) override;
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;

private:
    QVariant stored(int column, const QVariant &value) const;

    QList<Column> columns_;
    QList<QVariantList> rows_;
};
