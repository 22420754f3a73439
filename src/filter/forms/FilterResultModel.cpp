#include "filter/forms/FilterResultModel.h"

#include "filter/FilterStore.h"

#include "core/util/AreaText.h"
#include "core/util/CsvText.h"
#include "platform/CodePage.h"
#include "platform/FileReplace.h"

#include <QDir>
#include <QLocale>

namespace {

const char16_t *const kTitles[] = {u"отдел", u"подотдел", u"площ (ха)", u"запас", u"ползване", u"запас с клони",
                                   u"ползване с клони"};

int64_t valueOf(const FilterResultRow &row, int column)
{
    switch (column) {
    case FilterResultModel::AREA:
        return row.AREA;
    case FilterResultModel::ZAPAS:
        return row.ZAPAS;
    case FilterResultModel::POLZVANE:
        return row.POLZVANE;
    case FilterResultModel::ZAPAS_K:
        return row.ZAPAS_K;
    case FilterResultModel::POLZVANE_K:
        return row.POLZVANE_K;
    default:
        return row.OTD;
    }
}

// "#,#0.0" of the area footer: thousands grouped, one decimal.
QString groupedTenths(int64_t tenths)
{
    const QLocale locale = QLocale::system();
    const int64_t magnitude = tenths < 0 ? -tenths : tenths;
    return (tenths < 0 ? QStringLiteral("-") : QString()) + locale.toString(qlonglong(magnitude / 10))
           + locale.decimalPoint() + QString::number(magnitude % 10);
}

} // namespace

FilterResultModel::FilterResultModel(bool grouped, QObject *parent) : QAbstractTableModel(parent), grouped_(grouped) {}

void FilterResultModel::setRows(std::vector<FilterResultRow> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void FilterResultModel::clear()
{
    setRows({});
}

QString FilterResultModel::footerText(int column) const
{
    if (column == OTD)
        return QString();
    if (column == POD)
        return QStringLiteral("Общо");
    int64_t sum = 0;
    for (const FilterResultRow &row : rows_)
        sum += valueOf(row, column);
    return column == AREA ? groupedTenths(sum) : QString::number(sum);
}

int FilterResultModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int FilterResultModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FilterResultModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= rows_.size())
        return {};
    const FilterResultRow &row = rows_[size_t(index.row())];
    if (role == Qt::TextAlignmentRole)
        return index.column() == POD ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    if (index.column() == POD)
        return row.POD;
    const int64_t value = valueOf(row, index.column());
    // A subcompartment without area or stock shows an empty cell.
    if (!grouped_ && index.column() != OTD && value == 0)
        return QString();
    return index.column() == AREA ? formatTenths(value) : QString::number(value);
}

QVariant FilterResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return QString::fromUtf16(kTitles[section]);
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
        return Qt::AlignCenter;
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool FilterResultModel::writeCsv(const QString &path, const QString &firstLine, QString *error) const
{
    auto field = [](const QString &value) {
        return value.contains(u';') || value.contains(u'"') ? quoteCsvField(value) : value;
    };
    QString text;
    if (!firstLine.isEmpty())
        text += field(firstLine) + QStringLiteral("\r\n");
    QStringList line;
    for (int c = 0; c < ColumnCount; ++c)
        line.append(field(headerData(c, Qt::Horizontal).toString()));
    text += line.join(u';') + QStringLiteral("\r\n");
    for (int r = 0; r < rowCount(); ++r) {
        line.clear();
        for (int c = 0; c < ColumnCount; ++c)
            line.append(field(data(index(r, c)).toString()));
        text += line.join(u';') + QStringLiteral("\r\n");
    }
    QString reason;
    if (!replaceFileContents(path, codepage::encodeWin1251(text), &reason)) {
        if (error)
            *error = fileWriteFailureText(path, reason);
        return false;
    }
    return true;
}
