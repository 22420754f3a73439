/*
 * Serves search results to a grid view as either one row per hit subcompartment or one row per
 * compartment group, reading each row from the store's records only when it is asked for.
 * setResult or clear reset the model. rowOtd, rowName and rowSums pick a row, and data formats it
 * per role: text for display, numbers for GridNumberRole. withTotalsRow gives a second model over
 * the same result with the footer appended as a last row, and writeCsv writes whatever data shows.
 */
#include "filter/forms/FilterResultModel.h"

#include "filter/FilterStore.h"

#include "core/record/SubcompartmentNames.h"
#include "core/util/AreaText.h"
#include "core/util/CsvText.h"
#include "platform/CodePage.h"
#include "platform/FileReplace.h"
#include "platform/GridExport.h"

#include <QDir>
#include <QLocale>

namespace {

const char16_t *const kTitles[] = {u"отдел", u"подотдел", u"площ (ха)", u"запас", u"ползване", u"запас с клони",
                                   u"ползване с клони"};

// OTD, POD and AREA all fall to the default and answer the area, which is kept in tenths of a
// hectare, so callers pass only value columns or AREA.
int64_t valueOf(const FilterResultSums &sums, int column)
{
    switch (column) {
    case FilterResultModel::ZAPAS:
        return sums.ZAPAS;
    case FilterResultModel::POLZVANE:
        return sums.POLZVANE;
    case FilterResultModel::ZAPAS_K:
        return sums.ZAPAS_K;
    case FilterResultModel::POLZVANE_K:
        return sums.POLZVANE_K;
    default:
        return sums.AREA;
    }
}

// "#,#0.0" of the area footer: thousands grouped, one decimal.
QString groupedTenths(int64_t tenths)
{
    const QLocale locale = QLocale::system();
    // The sign is put on by hand because magnitude / 10 loses it for small values: tenths = -5
    // gives magnitude 5 and "-" + "0" + "." + "5", that is "-0.5".
    const int64_t magnitude = tenths < 0 ? -tenths : tenths;
    return (tenths < 0 ? QStringLiteral("-") : QString()) + locale.toString(qlonglong(magnitude / 10))
           + locale.decimalPoint() + QString::number(magnitude % 10);
}

} // namespace

FilterResultModel::FilterResultModel(bool grouped, QObject *parent) : QAbstractTableModel(parent), grouped_(grouped) {}

void FilterResultModel::setResult(const TFilterStore *store, std::shared_ptr<const FilterResult> result)
{
    // The reset tells attached views to drop every cached row, because the row count and contents
    // change together.
    beginResetModel();
    store_ = store;
    result_ = std::move(result);
    endResetModel();
}

void FilterResultModel::clear()
{
    setResult(nullptr, nullptr);
}

const TPodotdelRec *FilterResultModel::record(uint32_t index) const
{
    // The store may be emptied or reloaded under a shown result.
    return store_ && index < store_->FilterRecs.size() ? &store_->FilterRecs[index] : nullptr;
}

// Precondition: row is a data row, below the group or hit count, never the totals row; data checks
// for the totals row before calling this, rowName or rowSums.
uint16_t FilterResultModel::rowOtd(int row) const
{
    if (grouped_)
        return result_->groups[size_t(row)].OTD;
    const TPodotdelRec *r = record(result_->hits[size_t(row)]);
    return r ? r->OTD : 0;
}

QString FilterResultModel::rowName(int row) const
{
    if (!grouped_) {
        const TPodotdelRec *r = record(result_->hits[size_t(row)]);
        return r ? PodotdelCodeToName(r->POD) : QString();
    }
    const FilterResultGroup &group = result_->groups[size_t(row)];
    QString names;
    // A group's hits are groupedHits[first, first + count). Appending stops once the text reaches
    // kGroupNamesLength, so a long group is not joined in full. Records missing from the store are
    // skipped without a separator.
    for (uint32_t i = group.first; i < group.first + group.count && names.size() < kGroupNamesLength; ++i) {
        if (const TPodotdelRec *r = record(result_->groupedHits[i])) {
            if (!names.isEmpty())
                names += QLatin1String(", ");
            names += PodotdelCodeToName(r->POD);
        }
    }
    // The last name appended can overshoot the limit, so the text is cut to exactly
    // kGroupNamesLength.
    return names.left(kGroupNamesLength);
}

FilterResultSums FilterResultModel::rowSums(int row) const
{
    if (grouped_)
        return result_->groups[size_t(row)].sums;
    const TPodotdelRec *r = record(result_->hits[size_t(row)]);
    return r ? recordSums(*r) : FilterResultSums();
}

QString FilterResultModel::footerText(int column) const
{
    if (column == OTD)
        return QString();
    if (column == POD)
        return QStringLiteral("Общо");
    // With no result every value footer reads 0.
    const int64_t sum = result_ ? valueOf(result_->totals, column) : 0;
    return column == AREA ? groupedTenths(sum) : QString::number(sum);
}

std::unique_ptr<FilterResultModel> FilterResultModel::withTotalsRow() const
{
    // The copy has no parent and holds the same shared result and store pointer, so the store rule
    // of setResult binds it too.
    auto model = std::make_unique<FilterResultModel>(grouped_);
    model->setResult(store_, result_);
    // This is set after setResult, whose reset happens while no view is attached yet.
    model->totalsRow_ = true;
    return model;
}

bool FilterResultModel::isTotalsRow(int row) const
{
    return totalsRow_ && row == rowCount() - 1;
}

int FilterResultModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !result_)
        return 0;
    // The footer adds one row after the data rows, which is the index isTotalsRow tests.
    return int(grouped_ ? result_->groups.size() : result_->hits.size()) + (totalsRow_ ? 1 : 0);
}

int FilterResultModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FilterResultModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int column = index.column();
    // Alignment is answered for every row, the totals row included, before any value is read.
    if (role == Qt::TextAlignmentRole)
        return column == POD ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    const bool totals = isTotalsRow(index.row());
    if (role == GridNumberFormatRole && column == AREA)
        return totals ? QStringLiteral("#,##0.0") : QStringLiteral("0.0");
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != GridNumberRole)
        return {};
    if (totals) {
        if (column == OTD || column == POD)
            return role == GridNumberRole ? QVariant() : QVariant(footerText(column));
        const int64_t sum = valueOf(result_->totals, column);
        if (role != GridNumberRole)
            return footerText(column);
        // Tenths become hectares for exports: a sum of 125 tenths is 12.5.
        return column == AREA ? QVariant(double(sum) / 10) : QVariant(qlonglong(sum));
    }
    // A subcompartment name is a text, also one of digits only.
    if (column == POD)
        return role == GridNumberRole ? QVariant() : QVariant(rowName(index.row()));
    if (column == OTD)
        return role == GridNumberRole ? QVariant(int(rowOtd(index.row()))) : QVariant(QString::number(rowOtd(index.row())));
    const int64_t value = valueOf(rowSums(index.row()), column);
    // A subcompartment without area or stock shows an empty cell.
    if (!grouped_ && value == 0)
        return role == GridNumberRole ? QVariant() : QVariant(QString());
    if (role == GridNumberRole)
        return column == AREA ? QVariant(double(value) / 10) : QVariant(qlonglong(value));
    return column == AREA ? formatTenths(value) : QString::number(value);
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
        // Only fields holding the separator or a quote are quoted; every other field is written as
        // it is.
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
    // The text is encoded as Windows-1251 before it is written, and a failed replacement leaves a
    // message in error only when error is not null.
    if (!replaceFileContents(path, codepage::encodeWin1251(text), &reason)) {
        if (error)
            *error = fileWriteFailureText(path, reason);
        return false;
    }
    return true;
}
