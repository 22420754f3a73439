/*
 * Runs each purpose edit over a whole project through BatchRun. The edit from PurposeEdits is
 * applied inside the forEachRecord callback, whose answer says whether the record changed, and
 * each change or extra line goes to the run's log. After the walk, the summary is shown when the
 * run went through or was stopped, with the code lines, the caption of the nothing-found box and
 * its text. The combo and check helpers of the dialog are also defined here.
 */
#include "derivations/purposes/PurposeRuns.h"

#include "core/batch/BatchRun.h"
#include "core/nomenclature/MainNomenclature.h"
#include "derivations/purposes/PurposeEdits.h"
#include "derivations/report/UncountedLines.h"

namespace {

const QString kNzn = QStringLiteral("nzn");

QString quoted(const QString &text)
{
    return QStringLiteral("\"") + text + QStringLiteral("\"");
}

BatchRun::Options runOptions(const QString &caption, const QString &progress, bool markedOnly, bool write)
{
    // Files in use are skipped rather than stopping the run. writeBack decides whether changed
    // records are written, so with write false a run only reports.
    return {.caption = caption, .progressMessage = progress, .writeBack = write, .skipFilesInUse = true,
            .markedOnly = markedOnly};
}

QString nothingFound(const QString &text, bool markedOnly)
{
    return (markedOnly ? QStringLiteral("Не бяха открити маркирани данни в които съществува предназначение %1.")
                       : QStringLiteral("Не бяха открити данни в които съществува предназначение %1."))
        .arg(quoted(text));
}

QString codeLine(uint16_t code, const QString &text)
{
    return QStringLiteral("* код (%1): %2").arg(QString::number(code), text);
}

const QString kDeleteProgress = QStringLiteral("Изтриване на предназначение...");
const QString kReplaceCaption = QStringLiteral("Промяна на предназначение");

} // namespace

bool DeleteNZN(const QString &projectDir, uint16_t code, const QString &text, bool markedOnly, bool write)
{
    const QString caption = QStringLiteral("Изтриване на предназначение");
    BatchRun run(projectDir, runOptions(caption, kDeleteProgress, markedOnly, write));
    // The second callback argument is not used; otdel is only passed on to the log.
    const bool ran = run.forEachRecord([&](int otdel, int, TPodotdelRec &record) {
        if (!deletePurpose(record, code))
            return false;
        run.addChange(otdel, record, QStringLiteral("изтрито предназначение ") + quoted(text));
        return true;
    });
    // A stopped run still reports what it changed before the stop.
    if (ran || run.stopped())
        run.reportSummary(caption, {codeLine(code, text)}, kReplaceCaption + projectCaptionSuffix(),
                          nothingFound(text, markedOnly));
    return ran;
}

bool DeleteDuplicatedNZN(const QString &projectDir, bool write)
{
    const QString caption = QStringLiteral("Изтриване на дублирани предназначения");
    // The bound is read once before the walk; codes above it are never taken as repeated.
    const uint16_t maxCode = GetMaxNameCode(kNzn);
    BatchRun run(projectDir, runOptions(caption, kDeleteProgress, false, write));
    const bool ran = run.forEachRecord([&](int otdel, int, TPodotdelRec &record) {
        const QList<uint16_t> repeated = deleteDuplicatedPurposes(record, maxCode);
        if (repeated.isEmpty())
            return false;
        // One change per subcompartment, one line per repeated purpose.
        run.addChange(otdel, record,
                      QStringLiteral("изтрито дублирано предназначение ") + quoted(NameCodeToPrint(kNzn, repeated.first())));
        for (qsizetype i = 1; i < repeated.size(); ++i)
            run.addLine(otdel, record,
                        QStringLiteral("изтрито дублирано предназначение ") + quoted(NameCodeToPrint(kNzn, repeated.at(i))));
        return true;
    });
    if (ran || run.stopped())
        run.reportSummary(QStringLiteral("Изтриване на дублирани предназначение"), {}, caption + projectCaptionSuffix(),
                          QStringLiteral("Не бяха открити данни с дублирано предназначение."));
    return ran;
}

bool ReplaceNZN(const QString &projectDir, uint16_t oldCode, const QString &oldText, uint16_t newCode,
                const QString &newText, bool markedOnly, bool write)
{
    BatchRun run(projectDir, runOptions(kReplaceCaption, QStringLiteral("Промяна на предназначение..."), markedOnly, write));
    const bool ran = run.forEachRecord([&](int otdel, int, TPodotdelRec &record) {
        if (!replacePurpose(record, oldCode, newCode))
            return false;
        run.addChange(otdel, record, QStringLiteral("променено предназначение"));
        return true;
    });
    if (ran || run.stopped())
        run.reportSummary(kReplaceCaption,
                          {QStringLiteral("* стар код (%1): %2").arg(QString::number(oldCode), oldText),
                           QStringLiteral("* нов код (%1): %2").arg(QString::number(newCode), newText)},
                          kReplaceCaption + projectCaptionSuffix(), nothingFound(oldText, markedOnly));
    return ran;
}

bool AddNZN(const QString &projectDir, uint16_t code, const QString &text, bool markedOnly, bool leading, bool write)
{
    const QString caption = QStringLiteral("Добавяне на предназначение");
    BatchRun run(projectDir, runOptions(caption, QStringLiteral("Добавяне на предназначение..."), markedOnly, write));
    const bool ran = run.forEachRecord([&](int otdel, int, TPodotdelRec &record) {
        // A record without a free slot is logged through addLine rather than addChange, and it is
        // not written back.
        if (addPurpose(record, code, leading) == AddPurposeOutcome::NoFreeSlot) {
            run.addLine(otdel, record,
                        QStringLiteral("липсва свободна позиция за добавяне на предназначение ") + quoted(text));
            return false;
        }
        run.addChange(otdel, record, QStringLiteral("добавено предназначение ") + quoted(text));
        return true;
    });
    if (ran || run.stopped()) {
        run.reportSummary(caption, {codeLine(code, text)}, caption + projectCaptionSuffix(), nothingFound(text, markedOnly));
        // Called only after a run that went through or was stopped, after the summary, with the
        // same caption.
        showUncountedLines(run, caption);
    }
    return ran;
}

// "-" comes first at index 0, then the texts sorted without regard to case; repeated texts are
// kept.
QStringList purposeComboItems()
{
    QStringList texts;
    for (const TNameRec &rec : NameRecs) {
        if (rec.TIP == kNzn && rec.CODE != 0 && rec.PRINT != u"-")
            texts.append(rec.PRINT);
    }
    texts.sort(Qt::CaseInsensitive);
    texts.prepend(QStringLiteral("-"));
    return texts;
}

uint16_t purposeCode(const QString &text, QString &error)
{
    // A text the group does not know gives 0, which is also the sign of failure.
    const uint16_t code = NamePrintToCode(kNzn, text);
    if (code == 0)
        error = QStringLiteral("Не е открит код за предназначение ") + quoted(text) + QStringLiteral("!");
    return code;
}

// Index 0 is the "-" item and a negative index means no choice, so both count as nothing chosen.
QString checkPurposeReplace(int oldIndex, const QString &oldText, const QString &newText)
{
    if (oldIndex <= 0)
        return QStringLiteral("Не е избрано предназначение!");
    QString error;
    // The new text is checked only when the old one has a code.
    if (purposeCode(oldText, error) == 0 || purposeCode(newText, error) == 0)
        return error;
    if (oldText == newText)
        return QStringLiteral("Изберете различни предназначения!");
    return {};
}
