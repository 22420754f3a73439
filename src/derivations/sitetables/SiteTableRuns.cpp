/*
 * Automatic derivations over a project's records: filling a kind's field from the site lookups,
 * setting the sub-belt from the site type, and filling table bonitets per composition row. A
 * per-record class decides and applies each change. A driver function runs it through BatchRun,
 * then builds the summary or memo. SubBeltRun and BonitetRun gather per-file Totals, and add folds
 * one Totals into another. When the table a derivation needs has no rows, a line saying so goes to
 * the message window.
 */
#include "derivations/sitetables/SiteTableRuns.h"

#include "derivations/report/ChangeReport.h"

#include "core/app/AppState.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/batch/BatchRun.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/taxation/SiteLookups.h"
#include "core/taxation/TaxTables.h"
#include "core/util/CsvText.h"

// Empty when the table has rows, so callers only test isEmpty.
QString siteTypeTableMissingLine()
{
    if (!HabitatTypeTable.isEmpty())
        return {};
    return missingTableText(HabitatTypeTable) + QStringLiteral(" Данните не могат да бъдат определени.");
}

QString growthTableMissingLine()
{
    if (!GrowthTable.isEmpty())
        return {};
    return missingTableText(GrowthTable) + QStringLiteral(" Бонитетите не могат да бъдат определени.");
}

// kind_ is null for an unknown kind, and every method checks for that before using it.
AutoInputRun::AutoInputRun(const AutoInputOptions &options) : options_(options), kind_(autoInputKind(options.kind))
{
}

QString AutoInputRun::kindCaption() const
{
    return kind_ ? QString::fromUtf8(kind_->caption).toUpper() : QString();
}

bool AutoInputRun::apply(TPodotdelRec &rec)
{
    // The frame in DataAutoInput is not given markedOnly, so the mark filter is applied here.
    if (!kind_ || (options_.markedOnly && rec.MARK == 0))
        return false;
    // No value means the options leave this record as it is.
    const std::optional<quint8> value = autoInputValue(rec, *kind_, options_.onlyWhenMissing, options_.overwrite);
    if (!value)
        return false;
    // Writes through the kind's member pointer, so the stored value is always one byte.
    rec.*kind_->field = *value;
    return true;
}

QString AutoInputRun::changeText(const TPodotdelRec &rec) const
{
    if (!kind_)
        return {};
    // Reads back the field just set, so it must follow an apply that returned true.
    return QStringLiteral("нова стойност: %1").arg(NameCodeToPrint(QString::fromLatin1(kind_->group), rec.*kind_->field));
}

void SubBeltRun::Totals::add(const Totals &file)
{
    determined += file.determined;
    skipped += file.skipped;
    memo += file.memo;
}

bool SubBeltRun::apply(quint16 otd, TPodotdelRec &rec, Totals &into)
{
    // With onlyMissing, a record that already has a sub-belt is skipped.
    if ((options_.markedOnly && rec.MARK == 0) || (options_.onlyMissing && rec.PODPOIAS != 0))
        return false;
    const QString ref = recordLinePrefix(otd, rec);
    // Without a site type nothing can be determined. Only records with VP 1..6 are logged as
    // lacking it, and that log goes to the message window, not the memo.
    if (rec.MESTO == 0) {
        if (rec.VP >= 1 && rec.VP <= 6)
            log_.append(ref + QStringLiteral("Липсва месторастене"));
        return false;
    }
    const SubBeltChoice choice = subBeltChoice(GetHabitatAttrText(rec.MESTO, QStringLiteral("PODPOIAS")));
    // A value outside 1..255 cannot be stored as a one-byte code, so the record is ignored without
    // a line.
    if (choice.value <= 0 || choice.value > 255)
        return false;
    // When several sub-belts are possible, none is chosen. The record is counted as skipped and
    // noted with the number of candidates.
    if (choice.count > 1) {
        ++into.skipped;
        into.memo.append(ref + QStringLiteral("Неможе да бъде опеделен подпояс, възможни са %1 стойности").arg(choice.count));
        return false;
    }
    // The result is true only when the value differs. For example, a PODPOIAS of 3 with choice 3
    // counts as determined and gets a memo line, but is not a change.
    const quint8 before = rec.PODPOIAS;
    rec.PODPOIAS = quint8(choice.value);
    ++into.determined;
    into.memo.append(ref + QStringLiteral("Подпояс \"%1\"").arg(NameCodeToPrint(QStringLiteral("pp"), rec.PODPOIAS)));
    return rec.PODPOIAS != before;
}

void BonitetRun::Totals::add(const Totals &file)
{
    count += file.count;
    lines += file.lines;
}

bool BonitetRun::apply(quint16 otd, TPodotdelRec &rec, Totals &into)
{
    // Records with BON_MODE 1 are left alone unless recalculateManual is set.
    if ((options_.markedOnly && rec.MARK == 0) || (!options_.recalculateManual && rec.BON_MODE == 1))
        return false;
    const QString ref = recordLinePrefix(otd, rec);
    bool changed = false;
    for (const TableBonitet &row : tableBonitets(rec, options_.onlyMissing)) {
        // row.row is 1-based, and r indexes B.
        const int r = row.row - 1;
        if (row.bonitet > 0) {
            // Every row with a bonitet is counted and listed. The record counts as changed only if
            // a value or the mode actually differs.
            changed = changed || rec.B[r] != row.bonitet || rec.BON_MODE != 0;
            rec.B[r] = row.bonitet;
            rec.BON_MODE = 0;
            ++into.count;
            into.lines.append(ref + QStringLiteral("Въведен бонитет %1 за \"%2\" в ред %3")
                                    .arg(row.bonitet)
                                    .arg(NameCodeToPrint(QStringLiteral("dv"), row.species))
                                    .arg(row.row));
        } else {
            // The bonitet the row had stays: the table not knowing one is no reason to lose it.
            QString height = QString::number(row.height, 'f', 1);
            // Uses the system decimal separator, so 12.5 may read "12,5".
            height.replace(QLatin1Char('.'), systemDecimalSeparator());
            into.lines.append(ref + QStringLiteral("Не може да бъде определен бонитет в ред %1 (%2, уч:%3, пр:%4, възр:%5, вис:%6)")
                                    .arg(row.row)
                                    .arg(NameCodeToPrint(QStringLiteral("dv"), row.species))
                                    .arg(row.participation)
                                    .arg(row.origin)
                                    .arg(row.age)
                                    .arg(height));
        }
    }
    return changed;
}

namespace {

// The memo's closing lines after a run that stopped on a file.
void addStop(const BatchRun &run, QStringList &memo)
{
    // Placed after the memo's record lines and before its totals.
    if (run.stopped())
        memo.append(run.stopMessage());
}

// A run over a table without rows has found nothing: the message window says which
// table it lacked.
void reportMissingTable(const QString &line)
{
    if (line.isEmpty())
        return;
    // The window is shown at once, because a missing table explains an empty result.
    messageLog().addLine(line);
    messageLog().showWindow();
}

} // namespace

void DataAutoInput(const QString &folder, const AutoInputOptions &options)
{
    AutoInputRun autoInput(options);
    const QString kind = autoInput.kindCaption();
    const QString title = QStringLiteral("Автоматично въвеждане на данни за %1").arg(kind);
    BatchRun::Options frame;
    frame.caption = title;
    frame.progressMessage = QStringLiteral("Автоматично въвеждане на данни за ") + kind + QStringLiteral("...");
    frame.skipFilesInUse = true;
    BatchRun run(folder, frame);
    // A run that does not start ends here without a report.
    if (!run.start())
        return;
    // The result of forEachRecord is not used, so the summary below is given also after a stop.
    run.forEachRecord([&](int otd, int, TPodotdelRec &rec) {
        if (!autoInput.apply(rec))
            return false;
        run.addChange(otd, rec, autoInput.changeText(rec));
        return true;
    });
    const QString nothing = options.markedOnly
        ? QStringLiteral("Не бяха открити маркирани подотдели за които да бъдат въведени данни за \"%1\".").arg(kind)
        : QStringLiteral("Не бяха открити липсващи данни за \"%1\".").arg(kind);
    run.reportSummary(title, {}, title + projectCaptionSuffix(), nothing);
    // Added after the summary, whether or not anything changed.
    reportMissingTable(siteTypeTableMissingLine());
}

void PodpoiasIn(const QString &folder, bool write, const SubBeltOptions &options, QStringList &memo)
{
    const AppState &app = appState();
    memo = {QStringLiteral("%1 %2").arg(app.ProjectTitle, app.ProjectYear), QString(),
            QStringLiteral("Определяне на подпояси"), QString(30, QLatin1Char('-'))};
    BatchRun::Options frame;
    frame.caption = QStringLiteral("Определяне на подпояс");
    frame.progressMessage = QStringLiteral("Определяне на подпояси...");
    frame.writeBack = write;
    BatchRun run(folder, frame);
    SubBeltRun subBelt(options);
    // A run that did not start ends without completing the memo. A stopped run still gets its
    // lines, the stop message and the totals.
    if (!run.forEachRecord(subBelt.totals(),
                           [&](int otd, int, TPodotdelRec &rec, SubBeltRun::Totals &file) {
                               return subBelt.apply(quint16(otd), rec, file);
                           })
        && !run.stopped())
        return;
    run.finish();
    memo += subBelt.memo();
    addStop(run, memo);
    memo += {QStringLiteral("---"), QStringLiteral("Oпределени подпояси: %1").arg(subBelt.determined()),
             QStringLiteral("Пропуснати: %1").arg(subBelt.skipped())};
    // The log of records without a site type goes to the message window, not the memo. The window
    // is shown only when it holds lines.
    for (const QString &line : subBelt.log())
        messageLog().addLine(line);
    // The sub-belt comes from site-type attributes, so an empty site-type table explains why none
    // was found.
    if (const QString missing = siteTypeTableMissingLine(); !missing.isEmpty())
        messageLog().addLine(missing);
    if (messageLog().hasLines())
        messageLog().showWindow();
}

void BonitetIn(const QString &folder, bool write, const BonitetOptions &options, QStringList &memo)
{
    const AppState &app = appState();
    memo = {QStringLiteral("%1 %2").arg(app.ProjectTitle, app.ProjectYear),
            options.onlyMissing ? QStringLiteral("Определяне на таблични бонитети за липсващи стойности")
                                : QStringLiteral("Определяне на таблични бонитети"),
            QStringLiteral("---"), QString()};
    const QString caption = options.onlyMissing ? QStringLiteral("Въвеждане на липсващи бонитети")
                                                : QStringLiteral("Въвеждане на таблични бонитети");
    BatchRun::Options frame;
    frame.caption = caption;
    frame.progressMessage = QStringLiteral("Бонитети...");
    frame.writeBack = write;
    BatchRun run(folder, frame);
    BonitetRun bonitet(options);
    if (!run.forEachRecord(bonitet.totals(),
                           [&](int otd, int, TPodotdelRec &rec, BonitetRun::Totals &file) {
                               return bonitet.apply(quint16(otd), rec, file);
                           })
        && !run.stopped())
        return;
    run.finish();
    memo += bonitet.lines();
    addStop(run, memo);
    // The count is of composition rows given a bonitet, not of records.
    memo += {QString(), QStringLiteral("---"), QStringLiteral("Брой въведени: %1").arg(bonitet.count())};
    // Bonitets come from the growth table, so its absence is reported after the memo is complete.
    reportMissingTable(growthTableMissingLine());
}
