/*
 * Collects what a changing run did and builds its final report. The line prefix comes from
 * BatchRun, so these lines look like the frame's own.
 */
#include "derivations/report/ChangeReport.h"

#include "core/batch/BatchRun.h"
#include "derivations/report/AreaText.h"

void ChangeReport::addChange(const TPodotdelRec &record, const QString &line)
{
    ++changed;
    // AREA is summed unconverted, and formatTenths turns the total into text only in the summary.
    areaTenths += record.AREA;
    lines.append(line);
}

QStringList ChangeReport::summary(const QString &header, const QStringList &valueLines, const QString &elapsed) const
{
    QStringList report{header};
    report += valueLines;
    report.append(QStringLiteral("* общо променени %1 подотдела с площ %2 xa за %3")
                      .arg(changed)
                      .arg(formatTenths(areaTenths), elapsed));
    report.append(QString(54, QLatin1Char('-')));
    report += lines;
    return report;
}

QString recordLinePrefix(uint16_t otdel, const TPodotdelRec &record)
{
    return BatchRun::linePrefix(otdel, record);
}
