/*
 * Derives the forest type of each subcompartment record over a project and reports the area per
 * type. VidoveGoriIn drives a BatchRun that calls derive for every record with a per-file Totals.
 * derive writes VGG through GetVidoveGori, tallies each type found in that Totals and logs records
 * that get none. Totals::add merges one Totals into another. Once the batch finishes, report turns
 * the run's totals into the memo lines, and the collected log lines go to the message window.
 */
#include "derivations/foresttypes/ForestTypeRun.h"

#include "derivations/report/AreaText.h"
#include "derivations/report/ChangeReport.h"

#include "core/app/AppState.h"
#include "core/app/ProgressAndLog.h"
#include "core/batch/BatchRun.h"
#include "core/nomenclature/MainNomenclature.h"

void ForestTypeRun::Totals::add(const Totals &file)
{
    // operator[] creates a zeroed tally for a code seen only in file, so new codes and existing
    // codes merge the same way.
    for (auto it = file.byCode.cbegin(); it != file.byCode.cend(); ++it) {
        Tally &tally = byCode[it.key()];
        tally.area += it.value().area;
        tally.count += it.value().count;
    }
    total.area += file.total.area;
    total.count += file.total.count;
}

bool ForestTypeRun::derive(quint16 otd, TPodotdelRec &rec, Totals &into)
{
    // These records are skipped: unmarked ones when markedOnly is set, those with VP above 6, and
    // those with no species in the first composition row. They return false and are neither
    // tallied nor logged.
    if ((options_.markedOnly && rec.MARK == 0) || rec.VP > 6 || rec.DRV[0] == 0)
        return false;
    // With onlyWhenMissing, a record that already has a type is left untouched.
    if (options_.onlyWhenMissing && rec.VGG != 0)
        return false;
    // The result reports only a change: a VGG of 12 recomputed as 12 is tallied but returns false.
    const quint8 before = rec.VGG;
    rec.VGG = GetVidoveGori(rec, options_.settings);
    if (rec.VGG > 0) {
        // An AREA of zero or less adds nothing to the unsigned sums, though the record still
        // counts.
        const quint64 area = rec.AREA > 0 ? quint64(rec.AREA) : 0;
        Tally &tally = into.byCode[rec.VGG];
        tally.area += area;
        ++tally.count;
        into.total.area += area;
        ++into.total.count;
    } else {
        // The record keeps the 0 just written, which counts as a change when it had a type before.
        log_.append(recordLinePrefix(otd, rec) + QStringLiteral("Не може да бъде определен ВИД ГОРИ"));
    }
    return rec.VGG != before;
}

QStringList ForestTypeRun::report(const QString &projectTitle, const QString &projectYear) const
{
    const QString group = QStringLiteral("vgg");
    const int maxCode = GetMaxNameCode(group);
    QStringList lines;
    lines.append(QStringLiteral("%1 %2").arg(projectTitle, projectYear));
    lines.append(QStringLiteral("Разпределение на площа по видове гори"));
    lines.append(QString());
    lines.append(QStringLiteral("видове гори, %1площ (ха)").arg(QLatin1Char('\t')));
    lines.append(QString(48, QLatin1Char('-')));
    // QMap iterates in ascending key order, so the report lists codes from lowest to highest.
    for (auto it = totals_.byCode.cbegin(); it != totals_.byCode.cend(); ++it) {
        // A code the nomenclature lacks is listed under its number.
        const QString name = it.key() <= maxCode ? NameCodeToPrint(group, quint16(it.key()))
                                                 : QString::number(it.key());
        lines.append(QStringLiteral("%1: %2 ха  (%3 подотдела)").arg(name, formatTenths(qint64(it.value().area))).arg(it.value().count));
    }
    lines.append(QString());
    lines.append(QStringLiteral("Всичко: %1 ха  (%2 подотдела)").arg(formatTenths(qint64(totals_.total.area))).arg(totals_.total.count));
    return lines;
}

void VidoveGoriIn(const QString &folder, bool write, const ForestTypeOptions &options, QStringList &memo)
{
    BatchRun::Options frame;
    frame.caption = QStringLiteral("Определяне на видове гори");
    frame.progressMessage = QStringLiteral("Определяне на ВИДОВЕ ГОРИ...");
    frame.writeBack = write;
    BatchRun run(folder, frame);
    ForestTypeRun forestTypes(options);
    // Not started (another run, or the folder is gone): the frame has said so.
    if (!run.forEachRecord(forestTypes.totals(),
                           [&](int otd, int, TPodotdelRec &rec, ForestTypeRun::Totals &file) {
                               return forestTypes.derive(quint16(otd), rec, file);
                           })
        && !run.stopped())
        return;
    run.finish();
    // memo is replaced, not appended to.
    memo = forestTypes.report(appState().ProjectTitle, appState().ProjectYear);
    MessageLog &log = messageLog();
    for (const QString &line : forestTypes.log())
        log.addLine(line);
    if (run.stopped())
        log.addLine(run.stopMessage());
    // The window opens only when a skipped record or the stop message was logged.
    if (log.hasLines())
        log.showWindow();
}
