/*
 * Runs the grazing decision over every subcompartment record of a project and builds the report
 * text. The ban tables and mature ages are loaded once, before any record is touched, so a missing
 * table stops the run with nothing changed. BatchRun then walks the records: each callback sets
 * PASHA from GetPasha and adds the record's area to the current file's GrazingTotals. A stopped
 * run still gets its report, with the stop message after a blank line.
 */
#include "derivations/grazing/PashaRun.h"

#include "core/app/AppState.h"
#include "core/app/UserMessages.h"
#include "core/batch/BatchRun.h"
#include "derivations/grazing/Grazing.h"

namespace {

// The areas the report shows, in tenths of a hectare.
struct GrazingTotals {
    int64_t allowed = 0;
    int64_t forbidden = 0;
    // Merges one file's allowed and forbidden areas into the project's totals.
    void add(const GrazingTotals &file)
    {
        allowed += file.allowed;
        forbidden += file.forbidden;
    }
};

} // namespace

QString pashaConfirmationCaption()
{
    return QStringLiteral("Определяне забрана за паша");
}

bool PashaIn(const QString &programDir, const QString &projectDir, bool onlyWhereMissing, QStringList &memo, bool write)
{
    if (!BatchRun::checkProjectFolder(projectDir))
        return false;
    GrazingTables tables;
    QString error;
    if (!loadGrazingTables(programDir, projectDir, tables, error)) {
        showError(error, pashaConfirmationCaption() + projectCaptionSuffix());
        return false;
    }
    BatchRun run(projectDir, {.caption = pashaConfirmationCaption(),
                              .progressMessage = QStringLiteral("Определяне на забрана за ПАША..."),
                              .writeBack = write});
    GrazingTotals totals;
    // Returning true marks the record as changed. A record skipped because it already has a
    // decision adds no area, so with onlyWhereMissing the report counts only the records decided
    // in this run.
    const bool ran = run.forEachRecord(totals, [&](int, int, TPodotdelRec &record, GrazingTotals &file) {
        if (onlyWhereMissing && record.PASHA != 0)
            return false;
        const uint8_t decision = GetPasha(record, tables);
        (decision == kGrazingAllowed ? file.allowed : file.forbidden) += record.AREA;
        const bool changed = record.PASHA != decision;
        record.PASHA = decision;
        return changed;
    });
    // A run that failed without being stopped returns here, and memo is left untouched.
    if (!ran && !run.stopped())
        return false;
    run.finish();
    memo = grazingReportLines(appState().ProjectTitle, appState().ProjectYear, totals.allowed, totals.forbidden);
    if (run.stopped())
        memo += QStringList{QString(), run.stopMessage()};
    return ran;
}
