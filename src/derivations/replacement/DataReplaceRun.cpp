/*
 * Runs a data replacement over a project through BatchRun. The chosen values become codes once,
 * each record goes through replaceDataCode, and the outcome decides whether the record is counted
 * as changed, only logged, or left out. At the end the summary goes to the message window, or the
 * "nothing found" text is used, and showUncountedLines brings out skipped-duplicate lines that
 * would otherwise be lost.
 */
#include "derivations/replacement/DataReplaceRun.h"

#include "core/batch/BatchRun.h"
#include "derivations/replacement/DataReplace.h"
#include "derivations/report/UncountedLines.h"

namespace {

// Empty for an invalid kind, so the captions then name no kind.
QString kindCaptionUpper(int kind)
{
    const DataReplaceKind *k = dataReplaceKind(kind);
    return k ? QString::fromUtf8(k->caption).toUpper() : QString();
}

} // namespace

QString dataReplaceConfirmationCaption(int kind)
{
    return QStringLiteral("Промяна на данни %1").arg(kindCaptionUpper(kind));
}

QString dataReplaceConfirmationText(int kind)
{
    return QStringLiteral("ВНИМАНИЕ!  ПРОМЯНАТА на данни за %1 ще препокрие съществуващите стойности, уверете се "
                          "че сте направили архивно копие на проекта!\r\nЖелаете ли да продължите?")
        .arg(kindCaptionUpper(kind));
}

bool DataReplace(const QString &projectDir, int kind, const DataReplaceChoice &oldChoice,
                 const DataReplaceChoice &newChoice, bool markedOnly, bool write)
{
    // Errors are ignored because the choices must already have passed checkDataReplace. On a
    // failure the code stays 0.
    uint16_t oldCode = 0, newCode = 0;
    QString ignored;
    dataReplaceCode(kind, oldChoice, oldCode, ignored);
    dataReplaceCode(kind, newChoice, newCode, ignored);
    const QString upper = kindCaptionUpper(kind);

    BatchRun run(projectDir, {.caption = dataReplaceConfirmationCaption(kind),
                              .progressMessage = QStringLiteral("Промяна на данни за ") + upper + QStringLiteral("..."),
                              .writeBack = write,
                              .skipFilesInUse = true,
                              .markedOnly = markedOnly});
    const bool ran = run.forEachRecord([&](int otdel, int, TPodotdelRec &record) {
        switch (replaceDataCode(record, kind, oldCode, newCode)) {
        case ReplaceOutcome::Unchanged:
            return false;
        case ReplaceOutcome::SkippedDuplicate:
            // The record keeps its value and is not written, but the summary counts it (its
            // area not), so a run that met only such records does not say it found nothing.
            run.addCountedLine(otdel, record, QStringLiteral("пропусната дублирана стойност: %1").arg(newChoice.text));
            return false;
        case ReplaceOutcome::Changed:
            break;
        }
        // A new code of 0 is a deletion, so the line names the old value instead of the new one.
        run.addChange(otdel, record,
                      newCode != 0 ? QStringLiteral("нова стойност: %1").arg(newChoice.text)
                                   : QStringLiteral("изтрита стойност: %1").arg(oldChoice.text));
        return true;
    });
    // A run that did not start ends here without any report. A stopped run still reports the
    // changes made up to the stop.
    if (!ran && !run.stopped())
        return false;
    const QString nothing = markedOnly
        ? QStringLiteral("Не бяха открити маркирани данни в които съществува %1 със стойност \"%2\".")
        : QStringLiteral("Не бяха открити данни в които съществува %1 със стойност \"%2\".");
    run.reportSummary(QStringLiteral("Промяна на данни за ") + upper,
                      {QStringLiteral("* старa стойност: %1 (код %2)").arg(oldChoice.text, QString::number(oldCode)),
                       QStringLiteral("* нова стойност: %1 (код %2)").arg(newChoice.text, QString::number(newCode))},
                      QStringLiteral("Промяна на %1").arg(upper) + projectCaptionSuffix(), nothing.arg(upper, oldChoice.text));
    showUncountedLines(run, QStringLiteral("Промяна на данни за ") + upper);
    // After a stop the result is false, although the summary was already given.
    return ran;
}
