/*
 * Bands own their controls and the report owns its bands, each through unique_ptr, so the
 * references and pointers handed out stay valid while the report lives. Lookups walk the bands in
 * the order they were added and return the first match. Each row is a list of texts, one per
 * column.
 */
#include "platform/report/ReportModel.h"

QString ReportControl::text() const
{
    // A memo gives its lines joined by newlines; a label or a shape gives its caption.
    return kind_ == ReportControlKind::Memo ? lines.join(QLatin1Char('\n')) : caption;
}

ReportControl &ReportBand::add(ReportControlKind kind, const QString &name)
{
    controls_.push_back(std::make_unique<ReportControl>(kind, name));
    return *controls_.back();
}

int ReportRows::append()
{
    QStringList row;
    for (int i = 0; i < columns_.size(); ++i)
        row.append(QString());
    rows_.append(row);
    return int(rows_.size()) - 1;
}

void ReportRows::setWidth(const QString &column, int width)
{
    const int index = int(columns_.indexOf(column));
    if (index < 0)
        return;
    // Columns whose width was never set get 0, which set() reads as no limit.
    while (widths_.size() < columns_.size())
        widths_.append(0);
    widths_[index] = width;
}

void ReportRows::set(int row, const QString &column, const QString &text)
{
    const int index = int(columns_.indexOf(column));
    if (index < 0 || row < 0 || row >= rows_.size())
        return;
    const int width = index < widths_.size() ? widths_[index] : 0;
    // With a width of 3, "Sofia" is stored as "Sof". Only texts set after setWidth are cut.
    rows_[row][index] = width > 0 ? text.left(width) : text;
}

QString ReportRows::value(int row, const QString &column) const
{
    const int index = int(columns_.indexOf(column));
    if (index < 0 || row < 0 || row >= rows_.size())
        return {};
    return rows_[row][index];
}

ReportBand &Report::addBand(ReportBandKind kind, const QString &name, double height)
{
    bands_.push_back(std::make_unique<ReportBand>(kind, name, height));
    return *bands_.back();
}

ReportBand *Report::band(ReportBandKind kind) const
{
    // Only the first band of that kind is found.
    for (const auto &band : bands_)
        if (band->kind() == kind)
            return band.get();
    return nullptr;
}

ReportControl *Report::control(const QString &name) const
{
    for (const auto &band : bands_)
        for (const auto &control : band->controls())
            if (control->name() == name)
                return control.get();
    return nullptr;
}

QList<ReportControl *> Report::controls() const
{
    QList<ReportControl *> all;
    for (const auto &band : bands_)
        for (const auto &control : band->controls())
            all.append(control.get());
    return all;
}
