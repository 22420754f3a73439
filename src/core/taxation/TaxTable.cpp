/*
 * Stores a table as rows of text with a map from upper-cased field name to column. Every read goes
 * through fieldIndex, so an unknown field or an out-of-range row reads as empty text, and integer
 * and real turn that into 0 through the strict parsers wholeNumber and realNumber.
 */
#include "core/taxation/TaxTable.h"

#include <cmath>

TaxTable::TaxTable(const QStringList &fields)
    : fields_(fields)
{
    // When two names differ only in letter case, the later column wins the index.
    for (int i = 0; i < fields_.size(); ++i)
        index_.insert(fields_[i].toUpper(), i);
}

void TaxTable::clear()
{
    // The fields go as well, so after clear every field reads as missing.
    fields_.clear();
    index_.clear();
    rows_.clear();
}

int TaxTable::fieldIndex(QStringView name) const
{
    return index_.value(name.toString().toUpper(), -1);
}

void TaxTable::appendRow(const QStringList &values)
{
    // Each row holds exactly one value per field: extra values are dropped and short rows padded,
    // so text can index a row without checking its length.
    QStringList row = values.mid(0, fields_.size());
    while (row.size() < fields_.size())
        row.append(QString());
    rows_.append(row);
}

QString TaxTable::text(int row, QStringView field) const
{
    const int column = fieldIndex(field);
    if (column < 0 || row < 0 || row >= rows_.size())
        return QString();
    return rows_[row][column];
}

int TaxTable::integer(int row, QStringView field) const
{
    return int(wholeNumber(text(row, field)).value_or(0));
}

double TaxTable::real(int row, QStringView field) const
{
    return realNumber(text(row, field)).value_or(0.0);
}

QList<int> TaxTable::rowsWithText(QStringView field, QStringView value) const
{
    QList<int> found;
    const int column = fieldIndex(field);
    if (column < 0)
        return found;
    for (int row = 0; row < rows_.size(); ++row) {
        // An exact, case-sensitive text comparison.
        if (rows_[row][column] == value)
            found.append(row);
    }
    return found;
}

QList<int> TaxTable::rowsWithInteger(QStringView field, qint64 value) const
{
    QList<int> found;
    const int column = fieldIndex(field);
    if (column < 0)
        return found;
    for (int row = 0; row < rows_.size(); ++row) {
        // Compared as numbers, so "07" and "+7" match 7; a blank or non-numeric cell never
        // matches.
        const std::optional<qint64> number = wholeNumber(rows_[row][column]);
        if (number && *number == value)
            found.append(row);
    }
    return found;
}

std::optional<qint64> TaxTable::wholeNumber(QStringView text)
{
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    // At most 18 digits keeps value * 10 within qint64; a lone sign or empty text is rejected.
    if (i == text.size() || text.size() - i > 18)
        return std::nullopt;
    qint64 value = 0;
    for (qsizetype j = i; j < text.size(); ++j) {
        if (text[j] < u'0' || text[j] > u'9')
            return std::nullopt;
        value = value * 10 + (text[j].unicode() - u'0');
    }
    return text[0] == u'-' ? -value : value;
}

std::optional<double> TaxTable::realNumber(QStringView text)
{
    QString normal = text.toString();
    normal.replace(u',', u'.');
    bool ok = false;
    const double value = normal.toDouble(&ok);
    if (!ok || !std::isfinite(value) || normal.trimmed() != normal)
        return std::nullopt;
    return value;
}
