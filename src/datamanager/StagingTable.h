#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The page's own copy of a project table's rows, shown and edited in its grid before
// anything is written back: rows stay in the order they were appended, texts are cut
// to their column's width, an integer column left empty stays empty and reads as 0.
// A row read from the table remembers the bytes it was read from, and a row read and
// taken out of the copy is remembered too: the table may have been written by others
// since, so a write-back goes onto the table as it is then and puts a row only over
// the bytes it came from.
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
    // The rows go; those read from the table count as taken out of it.
    void clear();
    // Everything goes, what was read too: the copy starts anew.
    void reset();
    // Values in column order; missing values are empty.
    void appendRow(const QVariantList &values);
    // A row as read from the table, with its record's bytes there.
    void appendReadRow(const QVariantList &values, const QByteArray &record);
    // The bytes the row was read from or last written as; empty for a row the table
    // never held.
    QByteArray record(int row) const;
    // Whether the row's values differ from those it was read with, in one column or any.
    bool isEdited(int row, int column) const;
    bool isEdited(int row) const;
    // Rows read from the table and taken out of the copy since.
    const QList<QByteArray> &takenOut() const { return takenOut_; }
    QVariantList rowValues(int row) const { return rows_.value(row).values; }
    struct Entry {
        QVariantList values;
        QByteArray record;
    };
    // After a write-back, which leaves the copy's rows as the user has them: each row
    // stands for the bytes given for it, those it was written as, or none for a row the
    // write left out (a later write takes it as a new one); the rows taken out are out of
    // the table too.
    void rowsWritten(const QList<QByteArray> &records);
    // The copy over the table as read anew, keeping what the page has not written yet:
    // the table's rows in its order, where the page holds a row read from those bytes it
    // stays as the user left it; the rows the page took out stay out; a row the table no
    // longer holds as read goes unless the user edited it; the page's edited and new rows
    // follow.
    void followTable(const QList<Entry> &tableRows);
    // The rows just inserted, but the one at keep, are settled: one still blank goes, one
    // with anything typed into it stays as an ordinary row. Called when the user moves
    // off a row, and before the copy is read anew or written (all rows then).
    void settleInserted(int keep = -1);
    QVariant value(int row, const QString &field) const;
    // The value as text, an integer column's as a number (an empty one as 0).
    QString text(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // A row put in here counts as just inserted until the user moves off it
    // (settleInserted): left blank, it then goes, as the data grids users know drop a row
    // inserted and never typed into.
    bool insertRows(int row, int count, const QModelIndex &parent = {}) override;
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;

private:
    QVariant stored(int column, const QVariant &value) const;
    QVariantList storedRow(const QVariantList &values) const;
    void append(const QVariantList &values, const QByteArray &record);

    struct Row {
        QVariantList values;
        QByteArray record;      // as read or written; empty when the table never held it
        QVariantList readValues; // the values the record gave
        bool inserted = false;   // put in by insertRows, the user not yet moved off it
    };

    QList<Column> columns_;
    QList<Row> rows_;
    QList<QByteArray> takenOut_;
};
