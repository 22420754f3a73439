/*
 * Builds the habitat summary report from the listed rows and serves those rows to a grid through a
 * read-only table model. MestoobInfo counts subcompartments per "mesto" code, takes each code's
 * printed name from its first row, and totals the area over every row. The model holds its own
 * copy of the rows, which setRows replaces whole. Column titles, the column count and widths all
 * come from the one kColumns table, so a column added there also needs a matching case in data().
 */
#include "derivations/habitats/HabitatList.h"

#include "derivations/report/AreaText.h"

#include "core/nomenclature/MainNomenclature.h"

#include <QLocale>

#include <map>

namespace {

struct Column {
    const char *title;
    int width;
};
const Column kColumns[] = {{"отдел", 40}, {"подотдел", 55}, {"код", 32}, {"хабитат", 50}, {"описание", 300}};

} // namespace

QString MestoobInfo(const QList<HabitatListRow> &rows, const QString &projectTitle, const QString &projectYear,
                    const QDateTime &now)
{
    // The group's highest code bounds the per-type lines from above, and the lower bound of 1
    // leaves out rows with no habitat.
    const int maxCode = GetMaxNameCode(QStringLiteral("mesto"));
    std::map<int, int> counts;
    std::map<int, QString> names;
    // Areas are in tenths of a hectare, as formatTenths expects. They are summed in 64 bits, wider
    // than each row's 32-bit area.
    quint64 area = 0;
    for (const HabitatListRow &row : rows) {
        area += row.area;
        if (row.code >= 1 && row.code <= maxCode) {
            ++counts[row.code];
            // try_emplace keeps the first row's name for a code and ignores the names on later
            // rows.
            names.try_emplace(row.code, row.print);
        }
    }
    const QString dashes(56, QLatin1Char('-'));
    const QString end = QStringLiteral("\r\n");
    QString text;
    text += QStringLiteral("Видове природни местообитания") + end;
    text += QStringLiteral("%1 %2г.").arg(projectTitle, projectYear) + end;
    text += QLocale::system().toString(now, QLocale::ShortFormat) + end;
    text += end;
    text += dashes + end;
    // std::map iterates in ascending key order, so the lines come sorted by code: codes 12 and 5
    // print 5 first.
    for (const auto &[code, count] : counts) {
        text += QStringLiteral("Местообитание %1 (%2) - %3 подотдела")
                    .arg(NameCodeToEkran(QStringLiteral("mesto"), quint16(code)), names[code])
                    .arg(count)
            + end;
    }
    text += dashes + end;
    text += QStringLiteral("местообитания: %1 вида ").arg(counts.size()) + end;
    // This counts every row, including rows whose code fell outside the per-type range.
    text += QStringLiteral("подотдели: %1").arg(rows.size()) + end;
    text += QStringLiteral("площ: %1 ха ").arg(formatTenths(qint64(area))) + end;
    return text;
}

void HabitatListModel::setRows(const QList<HabitatListRow> &rows)
{
    // Resetting the whole model makes attached views drop their state and re-read counts and data.
    beginResetModel();
    rows_ = rows;
    endResetModel();
}

int HabitatListModel::rowCount(const QModelIndex &parent) const
{
    // A table model has no children, so any valid parent gets zero rows and zero columns.
    return parent.isValid() ? 0 : int(rows_.size());
}

int HabitatListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(std::size(kColumns));
}

QVariant HabitatListModel::data(const QModelIndex &index, int role) const
{
    // Only display text is served; any other role, and any row past the end, gets an empty
    // QVariant.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_.size())
        return {};
    const HabitatListRow &row = rows_.at(index.row());
    switch (index.column()) {
    case 0: return row.otd;
    case 1: return row.pod;
    case 2: return row.code;
    case 3: return row.ekran;
    case 4: return row.print;
    }
    return {};
}

QVariant HabitatListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    return QString::fromUtf8(kColumns[section].title);
}

// Out-of-range columns get width 0 rather than reading past the table.
int HabitatListModel::columnWidth(int column)
{
    return column >= 0 && column < int(std::size(kColumns)) ? kColumns[column].width : 0;
}
