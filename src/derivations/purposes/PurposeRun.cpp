/*
 * Holds one configured purpose edit and applies it record by record, collecting what changed in a
 * ChangeReport. It then turns that report into the texts of the progress bar, the message window
 * and the nothing-found box. Each static factory fills only the fields its operation reads, so the
 * others keep 0 or false. visit has to be called for the records before summary or hasReport say
 * anything; the helpers at the end serve the dialog that picks the purposes.
 */
#include "derivations/purposes/PurposeRun.h"

#include "core/nomenclature/MainNomenclature.h"
#include "derivations/purposes/PurposeEdits.h"

namespace {

// The nomenclature group of the purposes, used for every code and text lookup.
const QString kNzn = QStringLiteral("nzn");

QString quoted(const QString &text)
{
    return QStringLiteral("\"") + text + QStringLiteral("\"");
}

} // namespace

PurposeRun::PurposeRun(Operation operation, bool markedOnly)
    : operation_(operation), markedOnly_(markedOnly)
{
}

PurposeRun PurposeRun::deletion(uint16_t code, const QString &text, bool markedOnly)
{
    PurposeRun run(Operation::Delete, markedOnly);
    run.code_ = code;
    run.text_ = text;
    return run;
}

PurposeRun PurposeRun::duplicatesDeletion()
{
    PurposeRun run(Operation::DeleteDuplicated, false);
    // The largest code is read once, when the run is made, and not again for each record.
    run.maxCode_ = GetMaxNameCode(kNzn);
    return run;
}

PurposeRun PurposeRun::replacement(uint16_t oldCode, const QString &oldText, uint16_t newCode, const QString &newText,
                                   bool markedOnly)
{
    PurposeRun run(Operation::Replace, markedOnly);
    run.code_ = oldCode;
    run.text_ = oldText;
    run.newCode_ = newCode;
    run.newText_ = newText;
    return run;
}

PurposeRun PurposeRun::addition(uint16_t code, const QString &text, bool markedOnly, bool leading)
{
    PurposeRun run(Operation::Add, markedOnly);
    run.code_ = code;
    run.text_ = text;
    run.leading_ = leading;
    return run;
}

bool PurposeRun::visit(uint16_t otdel, TPodotdelRec &record)
{
    // With markedOnly, an unmarked record is skipped before any edit, so it is neither changed nor
    // reported.
    if (markedOnly_ && record.MARK == 0)
        return false;
    // The prefix is built before the edit, from the record as it was.
    const QString prefix = recordLinePrefix(otdel, record);
    switch (operation_) {
    case Operation::Delete:
        if (!deletePurpose(record, code_))
            return false;
        report_.addChange(record, prefix + QStringLiteral("изтрито предназначение ") + quoted(text_));
        return true;
    case Operation::DeleteDuplicated: {
        const QList<uint16_t> repeated = deleteDuplicatedPurposes(record, maxCode_);
        if (repeated.isEmpty())
            return false;
        // The record is counted once and its area added once, then one line follows for each
        // repeated code: codes 3 and 7 repeated give one change and two lines.
        ++report_.changed;
        report_.areaTenths += record.AREA;
        for (uint16_t code : repeated)
            report_.lines.append(prefix + QStringLiteral("изтрито дублирано предназначение ")
                                 + quoted(NameCodeToPrint(kNzn, code)));
        return true;
    }
    case Operation::Replace:
        if (!replacePurpose(record, code_, newCode_))
            return false;
        report_.addChange(record, prefix + QStringLiteral("променено предназначение"));
        return true;
    case Operation::Add:
        // A full list is only reported. The line is added without a change being counted, and
        // false keeps the record from being written; hasReport still shows such lines.
        if (addPurpose(record, code_, leading_) == AddPurposeOutcome::NoFreeSlot) {
            report_.lines.append(prefix + QStringLiteral("липсва свободна позиция за добавяне на предназначение ")
                                 + quoted(text_));
            return false;
        }
        report_.addChange(record, prefix + QStringLiteral("добавено предназначение ") + quoted(text_));
        return true;
    }
    // Reached only by a value outside the enum.
    return false;
}

QString PurposeRun::progressMessage() const
{
    switch (operation_) {
    case Operation::Delete:
    case Operation::DeleteDuplicated:
        return QStringLiteral("Изтриване на предназначение...");
    case Operation::Replace:
        return QStringLiteral("Промяна на предназначение...");
    case Operation::Add:
        // Add leaves the switch and takes the return below, as it also does in summary.
        break;
    }
    return QStringLiteral("Добавяне на предназначение...");
}

QStringList PurposeRun::summary(const QString &projectTitle, const QString &projectYear, const QString &elapsed) const
{
    const QString project = QStringLiteral(" - %1 %2").arg(projectTitle, projectYear);
    // The same line serves Delete and Add; Replace builds its own pair and DeleteDuplicated has
    // none.
    const QString codeLine = QStringLiteral("* код (%1): %2").arg(QString::number(code_), text_);
    switch (operation_) {
    case Operation::Delete:
        return report_.summary(QStringLiteral("Изтриване на предназначение") + project, {codeLine}, elapsed);
    case Operation::DeleteDuplicated:
        return report_.summary(QStringLiteral("Изтриване на дублирани предназначение") + project, {}, elapsed);
    case Operation::Replace:
        return report_.summary(QStringLiteral("Промяна на предназначение") + project,
                               {QStringLiteral("* стар код (%1): %2").arg(QString::number(code_), text_),
                                QStringLiteral("* нов код (%1): %2").arg(QString::number(newCode_), newText_)},
                               elapsed);
    case Operation::Add:
        break;
    }
    return report_.summary(QStringLiteral("Добавяне на предназначение") + project, {codeLine}, elapsed);
}

QString PurposeRun::nothingFoundCaption(const QString &projectTitle, const QString &projectYear) const
{
    const QString project = QStringLiteral(" - %1 %2").arg(projectTitle, projectYear);
    switch (operation_) {
    case Operation::DeleteDuplicated:
        return QStringLiteral("Изтриване на дублирани предназначения") + project;
    case Operation::Add:
        return QStringLiteral("Добавяне на предназначение") + project;
    case Operation::Delete:
    case Operation::Replace:
        break;
    }
    // Delete and Replace both fall through to this caption.
    return QStringLiteral("Промяна на предназначение") + project;
}

QString PurposeRun::nothingFoundText() const
{
    if (operation_ == Operation::DeleteDuplicated)
        return QStringLiteral("Не бяха открити данни с дублирано предназначение.");
    // The chosen text is put in quotes into whichever sentence markedOnly picks.
    return (markedOnly_ ? QStringLiteral("Не бяха открити маркирани данни в които съществува предназначение %1.")
                        : QStringLiteral("Не бяха открити данни в които съществува предназначение %1."))
        .arg(quoted(text_));
}

QStringList purposeComboItems()
{
    QStringList texts;
    for (const TNameRec &rec : NameRecs) {
        if (rec.TIP == kNzn && rec.CODE != 0 && rec.PRINT != u"-")
            texts.append(rec.PRINT);
    }
    // The texts are sorted without regard to case before "-" is put in front, so "-" is always
    // index 0.
    texts.sort(Qt::CaseInsensitive);
    texts.prepend(QStringLiteral("-"));
    return texts;
}

uint16_t purposeCode(const QString &text, QString &error)
{
    const uint16_t code = NamePrintToCode(kNzn, text);
    // error is written only on failure; when a code is found, error keeps what it held.
    if (code == 0)
        error = QStringLiteral("Не е открит код за предназначение ") + quoted(text) + QStringLiteral("!");
    return code;
}

QString checkPurposeReplace(int oldIndex, const QString &oldText, const QString &newText)
{
    if (oldIndex <= 0)
        return QStringLiteral("Не е избрано предназначение!");
    QString error;
    // The || stops at the first failing text, so error names the old text when both fail. The
    // sameness check comes only after both texts have codes.
    if (purposeCode(oldText, error) == 0 || purposeCode(newText, error) == 0)
        return error;
    if (oldText == newText)
        return QStringLiteral("Изберете различни предназначения!");
    return {};
}
