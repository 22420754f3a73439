#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One taxation query table held in memory: named fields, rows in file order, every
// value kept as text and read as a number where a look-up needs one. Field names are
// matched without letter case, as the dBASE tables of the system are.
class TaxTable {
public:
    TaxTable() = default;
    explicit TaxTable(const QStringList &fields);

    void clear();
    const QStringList &fields() const { return fields_; }
    bool hasField(QStringView name) const { return fieldIndex(name) >= 0; }
    int fieldIndex(QStringView name) const;

    // Missing trailing values are empty.
    void appendRow(const QStringList &values);
    int rowCount() const { return int(rows_.size()); }
    bool isEmpty() const { return rows_.isEmpty(); }

    // A field the table lacks reads as an empty text and as 0.
    QString text(int row, QStringView field) const;
    int integer(int row, QStringView field) const;
    double real(int row, QStringView field) const;

    // The rows whose field equals the value, in table order.
    QList<int> rowsWithText(QStringView field, QStringView value) const;
    QList<int> rowsWithInteger(QStringView field, qint64 value) const;

    // A whole number: an optional sign and decimal digits, nothing else.
    static std::optional<qint64> wholeNumber(QStringView text);
    // A real number with "." or "," as the decimal point.
    static std::optional<double> realNumber(QStringView text);

private:
    QStringList fields_;
    QHash<QString, int> index_;
    QList<QStringList> rows_;
};
