/*
 * Runs the two stand-flag clean-ups over every record of a project through BatchRun, writing
 * records back only when write is true. Each run hands its clean-up to forEachRecord as the
 * per-record callback, then calls finish. The first shows an error box only when the batch
 * stopped; the second counts the changed records and always ends with an information box unless it
 * failed without stopping.
 */
#include "derivations/standflags/StandFlagRuns.h"

#include "core/app/UserMessages.h"
#include "core/batch/BatchRun.h"
#include "derivations/standflags/StandFlags.h"

namespace {

// Neither run uses the message window; both go on past a file that another user holds.
BatchRun::Options cleanUpOptions(const QString &caption, const QString &progress, bool write)
{
    return {.caption = caption, .progressMessage = progress, .writeBack = write, .skipFilesInUse = true,
            .clearLog = false};
}

} // namespace

bool RemovePylnotaWithoutUchastie(const QString &projectDir, bool write)
{
    BatchRun run(projectDir, cleanUpOptions(QStringLiteral("Премахване на пълноти без участие"),
                                            QStringLiteral("Премахване на пълноти без участие..."), write));
    const bool ran = run.forEachRecord(
        [](int, int, TPodotdelRec &record) { return removeDensityWithoutParticipation(record); });
    run.finish();
    // Only a stopped batch is reported; a completed run shows nothing.
    if (run.stopped())
        showError(run.stopMessage(), QStringLiteral("Премахване на пълноти без участие") + projectCaptionSuffix());
    return ran;
}

bool RemoveManualPolzvWithOutPolzv(const QString &projectDir, bool write)
{
    const QString caption =
        QStringLiteral("Премахване на флаг за ръчна модификация / преразпределение в подотдели без ползване");
    BatchRun run(projectDir, cleanUpOptions(caption,
                                            QStringLiteral("Премахване на флагове за модификация/преразпределение на ползване..."),
                                            write));
    const bool ran = run.forEachRecord([&run](int, int, TPodotdelRec &record) {
        // Unchanged records are not counted, so changedCount is the number of records whose mode
        // went back to 1.
        if (!removeManualUseModeWithoutUse(record))
            return false;
        run.countChange(record);
        return true;
    });
    // A failure that did not stop the batch returns at once, without finish or a box; a stopped
    // run still goes on to its closing box.
    if (!ran && !run.stopped())
        return false;
    run.finish();
    // The %1 is the counted records: four changed records put 4 into the sentence.
    const QString text = run.closingText(
        QStringLiteral("Данните бяха обработени успешно! "),
        QStringLiteral("Премахнати флагове за ръчна модификация / преразпределение в %1 подотделa без ползване.")
            .arg(run.changedCount()));
    showInformation(text, caption + projectCaptionSuffix());
    // A stopped run shows its box yet returns what forEachRecord returned.
    return ran;
}
