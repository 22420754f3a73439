/*
 * Shows a run's collected lines in the message window, under the title and a rule of 54 hyphens,
 * when the run's own report did not show them.
 */
#include "derivations/report/UncountedLines.h"

#include "core/app/ProgressAndLog.h"
#include "core/batch/BatchRun.h"

void showUncountedLines(const BatchRun &run, const QString &title)
{
    if (run.reportsInWindow() || run.lines().isEmpty())
        return;
    MessageLog &log = messageLog();
    log.addLine(title + projectCaptionSuffix());
    log.addLine(QString(54, QLatin1Char('-')));
    for (const QString &line : run.lines())
        log.addLine(line);
    log.showWindow();
}
