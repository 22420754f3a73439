/*
 * Runs two passes over a project's subcompartment records through BatchRun. SechDelete clears the
 * cuttings of each marked record, then writes the deleted cuttings and the counts to the message
 * window. NasokaSechIn fills the management direction from each record's leading cutting, and
 * returns its summary, errors and notes as memo lines. Both passes tell BatchRun a record changed
 * by comparing its bytes before and after the edit.
 */
#include "derivations/cuttings/CuttingRuns.h"

#include "core/app/AppState.h"
#include "core/app/ProgressAndLog.h"
#include "core/batch/BatchRun.h"
#include "core/nomenclature/MainNomenclature.h"
#include "derivations/cuttings/CuttingEdits.h"

#include <cstring>

bool SechDelete(const QString &projectDir, bool write)
{
    BatchRun run(projectDir, {.caption = QStringLiteral("Изтриване на видове сечи"),
                              .progressMessage = QStringLiteral("Изтриване на сечи..."),
                              .writeBack = write,
                              .markedOnly = true});
    // The marked subcompartments found, written or not; those whose cuttings were deleted.
    int marked = 0;
    BatchRun::Count withCuttings;
    const bool ran = run.forEachRecord(withCuttings, [&](int otdel, int, TPodotdelRec &record, BatchRun::Count &file) {
        // Counted for each marked record reached, whether or not it has cuttings.
        ++marked;
        if (hasCuttings(record)) {
            ++file.value;
            // Logged before deleteCuttings runs, so the line shows the cuttings that are removed.
            run.addLine(otdel, record, QStringLiteral("Изтрита сеч: ") + GetSechText(record));
        }
        // A record without cuttings can still change, because deleteCuttings also clears the use
        // fields and resets the use mode. The byte comparison catches that case.
        const TPodotdelRec before = record;
        deleteCuttings(record);
        return std::memcmp(&before, &record, sizeof record) != 0;
    });
    // When the run did not start, nothing is logged.
    if (!ran && !run.stopped())
        return false;
    run.finish();
    MessageLog &log = messageLog();
    log.addLine(QStringLiteral("Изтриване на сечи"));
    // The project title and year head the log, followed by one line per record that had cuttings.
    log.addLine(QStringLiteral("%1 %2г.").arg(appState().ProjectTitle, appState().ProjectYear));
    log.addLine(QString());
    for (const QString &line : run.lines())
        log.addLine(line);
    log.addLine(QStringLiteral("---"));
    log.addLine(QStringLiteral("Маркирани подотдели: %1").arg(marked));
    log.addLine(QStringLiteral("Брой подотдели с изтрити сечи: %1").arg(withCuttings.value));
    log.addLine(QStringLiteral("Време: %1").arg(run.elapsedText()));
    if (run.stopped())
        log.addLine(run.stopMessage());
    log.showWindow();
    return ran;
}

bool NasokaSechIn(const QString &projectDir, bool onlyWhenMissing, bool markedOnly, QStringList &memo, bool write)
{
    BatchRun run(projectDir, {.caption = QStringLiteral("Въвеждане насока на сеч"),
                              .progressMessage = QStringLiteral("Определяне насока на сеч..."),
                              .writeBack = write,
                              .markedOnly = markedOnly});
    BatchRun::Count count;
    QStringList errors, withoutDirection;
    const bool ran = run.forEachRecord(count, [&](int otdel, int, TPodotdelRec &record, BatchRun::Count &file) {
        const TPodotdelRec before = record;
        const CuttingDirectionResult result = deriveCuttingDirection(record, onlyWhenMissing);
        // A record without a leading cutting gets no line and no change, and is not counted.
        if (result.passedOver)
            return false;
        if (result.derived)
            ++file.value;
        // Example: a cutting with no direction parameter and PRC 20 goes to the errors. With PRC 0
        // it goes to the notes, unless the leading cutting is itself 0.
        if (result.noDirection) {
            if (record.PRC > 0)
                errors.append(BatchRun::linePrefix(otdel, record) + QStringLiteral("Не може да бъде определенa насока на сеч"));
            else if (result.cutting > 0)
                withoutDirection.append(BatchRun::linePrefix(otdel, record)
                                        + QStringLiteral("Сеч \"%1\" бeз насока").arg(NameCodeToPrint(QStringLiteral("vs"), result.cutting)));
        }
        // Reports a change only when deriving rewrote SECHN.
        return std::memcmp(&before, &record, sizeof record) != 0;
    });
    if (!ran && !run.stopped())
        return false;
    run.finish();
    // The memo holds the title, the count and time, then the stop message, the errors and the
    // notes, each block after a blank line.
    memo = QStringList{QStringLiteral("%1 %2").arg(appState().ProjectTitle, appState().ProjectYear),
                       QStringLiteral("Определяне насока на сеч"), QString(),
                       QStringLiteral("Брой подотдели: %1 за %2").arg(QString::number(count.value), run.elapsedText())};
    if (run.stopped())
        memo += QStringList{QString(), run.stopMessage()};
    if (!errors.isEmpty())
        memo += QStringList{QString(), QStringLiteral("Грешки:")} + errors;
    if (!withoutDirection.isEmpty())
        memo += QStringList{QString(), QStringLiteral("Сечи без насока:")} + withoutDirection;
    return ran;
}
