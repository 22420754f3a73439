/*
 * Builds the project summary as text: title and year, the areas in hectares, the forest groups
 * that have area, then the stock and use volumes. Blank lines separate the blocks, and the lines
 * are joined with CRLF.
 */
#include "core/ProjectSummary.h"

#include <QStringList>

namespace {

QString hectares(qint64 tenths)
{
    // The value is taken as tenths of a hectare and printed with one decimal, so 1234 prints as
    // 123.4.
    return QString::number(double(tenths) / 10.0, 'f', 1);
}

} // namespace

QString ProjectSummary::text(const QString &title, const QString &year,
                             const std::function<QString(int)> &groupName) const
{
    QStringList lines;
    lines << title + QLatin1Char(' ') + year << QString();
    lines << QStringLiteral("Дървопроизводителна площ: %1 ха").arg(hectares(timberArea));
    lines << QStringLiteral("Залесена площ: %1 ха").arg(hectares(forestedArea));
    lines << QStringLiteral("Незалесена площ: %1 ха").arg(hectares(unforestedArea));
    lines << QStringLiteral("Клек: %1 ха").arg(hectares(dwarfPineArea)) << QString();
    lines << QStringLiteral("Обща площ: %1 ха").arg(hectares(totalArea));
    // groupArea is read at indices 1..7; a group with zero area is left out, and groupName is
    // called only for the groups that are printed.
    for (int group = 1; group <= 7; ++group) {
        if (groupArea[group] != 0)
            lines << groupName(group) + QStringLiteral(": ") + hectares(groupArea[group]) + QStringLiteral(" ха");
    }
    lines << QString();
    lines << QStringLiteral("Запас: %1 куб.м").arg(stock);
    lines << QStringLiteral("Ползване: %1 куб.м").arg(use) << QString();
    lines << QStringLiteral("Запас с клони: %1 куб.м").arg(stockWithBranches);
    lines << QStringLiteral("Ползване с клони: %1 куб.м").arg(useWithBranches) << QString();
    lines << QStringLiteral("Запас надлесни: %1 куб.м").arg(overstoreyStock);
    lines << QStringLiteral("Запас надлесни с клони: %1 куб.м").arg(overstoreyStockWithBranches);
    return lines.join(QStringLiteral("\r\n"));
}
