/*
 * Runs three habitat operations over a project's records through BatchRun: deciding codes by the
 * rules (HabitatRun), listing the codes already stored, and importing codes from a CSV file
 * (HabitatImport). Each per-record apply returns whether the record changed and appends the
 * habitat tab's list rows to the current file's totals. Messages go to the shared message log,
 * whose window is shown at the end only when it has lines. The CSV import reads and checks the
 * whole file under its own BatchGuard, and only afterwards starts the run that rewrites records.
 */
#include "derivations/habitats/HabitatRuns.h"

#include "derivations/report/ChangeReport.h"
#include "derivations/habitats/HabitatCodes.h"
#include "derivations/habitats/HabitatRules.h"
#include "derivations/habitats/HabitatTables.h"

#include "core/app/AppState.h"
#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/batch/BatchRun.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/project/ProjectSubcompartments.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "platform/FileErrors.h"

#include <QSet>

#include <algorithm>

namespace {

// Negative areas are listed as 0. When names is null, the full name stays empty.
HabitatListRow listRow(quint16 otd, const TPodotdelRec &rec, const QString &ekran, const HabitatNames *names)
{
    return {otd, PodotdelCodeToName(rec.POD), rec.MESTOOBIT, ekran,
            names ? names->fullName(rec.MESTOOBIT) : QString(), quint32(rec.AREA > 0 ? rec.AREA : 0)};
}

// The habitat names for the list; a missing table is told once and the list goes on
// without names.
HabitatNames loadHabitatNames()
{
    HabitatNames names;
    QString error;
    if (!names.load(appState().ExeDir, error))
        showMessage(error);
    return names;
}

void showLog()
{
    if (messageLog().hasLines())
        messageLog().showWindow();
}

quint32 entryKey(quint16 otd, quint16 pod)
{
    // Puts the compartment in the high 16 bits and the subcompartment code in the low 16 bits, so
    // 12 and 3 give 0x000C0003, and each pair of 16-bit values gets its own key.
    return quint32(otd) << 16 | pod;
}

} // namespace

void HabitatRun::Totals::add(const Totals &file)
{
    rows += file.rows;
    possible += file.possible;
}

bool HabitatRun::apply(quint16 otd, TPodotdelRec &rec, Totals &into)
{
    // With markedOnly set, unmarked records are skipped unchanged and add nothing to the totals.
    if (options_.markedOnly && rec.MARK == 0)
        return false;
    // The copy lets the end compare code and mark before and after, so a record whose values come
    // back the same is not counted as changed.
    const TPodotdelRec before = rec;
    const QString ref = recordLinePrefix(otd, rec);
    // A missing VG or VP is only logged; the record still goes through the steps below.
    if (rec.VG == 0)
        missing_.append(ref + QStringLiteral("не в въведен ВИД ГОРА"));
    if (rec.VP == 0)
        missing_.append(ref + QStringLiteral("не в въведен ВИД ПОДОТДЕЛ"));
    // With markPossible set, each processed record's mark is cleared first, so only records found
    // possible below end up marked.
    if (options_.markPossible)
        rec.MARK = 0;
    // Any previous code is cleared, so records of other VP values end with no habitat.
    rec.MESTOOBIT = 0;
    if (rec.VP == 1 || rec.VP == 2 || rec.VP == 6) {
        const QString code = GetHabitat(rec, options_.rdgid, options_.gsid, options_.naturaOnly);
        if (!code.isEmpty()) {
            // A rule code that the "mesto" group does not hold gives 0. The record then keeps no
            // habitat and gets no list row.
            rec.MESTOOBIT = habitatNameCode(code);
            if (rec.MESTOOBIT != 0)
                into.rows.append(listRow(otd, rec, code, names_));
        }
        // Possible habitats are sought wherever no code was set, including when the rule's code
        // was missing from the nomenclature.
        if (options_.markPossible && rec.MESTOOBIT == 0) {
            const QString possible = GetPossibleHabitat(rec, options_.rdgid, options_.naturaOnly);
            if (!possible.isEmpty()) {
                rec.MARK = 1;
                into.possible.append(ref + QStringLiteral("Вероятно местообитание %1").arg(possible));
            }
        }
    }
    return rec.MESTOOBIT != before.MESTOOBIT || rec.MARK != before.MARK;
}

QStringList HabitatRun::log() const
{
    // The missing-field lines come first; then, only if there are any, a heading, a blank line and
    // the possible-habitat lines.
    QStringList lines = missing_;
    if (!totals_.possible.isEmpty()) {
        lines.append(QStringLiteral("Списък на маркирани подотдели с вероятни природни местообитания:"));
        lines.append(QString());
        lines += totals_.possible;
    }
    return lines;
}

bool storedHabitatRow(quint16 otd, const TPodotdelRec &rec, const HabitatNames *names, HabitatListRow &row)
{
    if (rec.MESTOOBIT == 0)
        return false;
    // The habitat code shown is looked up from the stored number, not decided again by the rules.
    row = listRow(otd, rec, NameCodeToEkran(QStringLiteral("mesto"), rec.MESTOOBIT), names);
    return true;
}

HabitatImport::HabitatImport(QList<HabitatCsvEntry> entries, const HabitatNames *names)
    : entries_(std::move(entries)), names_(names)
{
    // Entries without a valid subcompartment name match no record and are left out. For each key,
    // only the first entry with a known code is indexed as the one to apply; later ones stay
    // unused and are reported. Entries with an unknown code are recorded under their key in
    // badCodes_.
    for (int i = 0; i < entries_.size(); ++i) {
        const HabitatCsvEntry &entry = entries_[i];
        if (entry.pod == 0)
            continue;
        const quint32 key = entryKey(entry.otd, entry.pod);
        if (entry.code == 0)
            badCodes_.insert(key, i);
        else if (!firstEntry_.contains(key))
            firstEntry_.insert(key, i);
    }
}

bool HabitatImport::apply(quint16 otd, TPodotdelRec &rec, Totals &into)
{
    const quint16 before = rec.MESTOOBIT;
    // The key uses the compartment stored in the record (rec.OTD), while the list row uses the otd
    // passed by the run.
    const quint32 key = entryKey(rec.OTD, rec.POD);
    // Lines with an unknown code were told as the file was read: they name a
    // subcompartment of the project all the same.
    for (auto it = badCodes_.constFind(key); it != badCodes_.cend() && it.key() == key; ++it)
        entries_[it.value()].used = true;
    // A known code replaces the record's code. If the file names the subcompartment only with
    // unknown codes, the stored code is kept. If the file does not name it at all, the code is
    // cleared.
    if (const auto it = firstEntry_.constFind(key); it != firstEntry_.cend()) {
        HabitatCsvEntry &entry = entries_[it.value()];
        rec.MESTOOBIT = entry.code;
        entry.used = true;
        ++into.imported;
    } else if (!badCodes_.contains(key)) {
        rec.MESTOOBIT = 0;
    }
    HabitatListRow row;
    if (storedHabitatRow(otd, rec, names_, row))
        into.rows.append(row);
    return rec.MESTOOBIT != before;
}

QStringList HabitatImport::unusedLines() const
{
    QStringList lines;
    for (const HabitatCsvEntry &entry : entries_) {
        // Entries that were applied, that have compartment 0, or that have no valid name are left
        // out.
        if (entry.used || entry.otd == 0 || entry.pod == 0)
            continue;
        lines.append(QStringLiteral("%1:%2 - не открит в проекта (%3)")
                         .arg(entry.otd)
                         .arg(PodotdelCodeToName(entry.pod), NameCodeToEkran(QStringLiteral("mesto"), entry.code)));
    }
    return lines;
}

bool MestoobitaniaIn(const QString &folder, const HabitatRunOptions &options, bool write,
                     QList<HabitatListRow> &rows)
{
    BatchRun::Options frame;
    frame.caption = QStringLiteral("Определяне на природни местообитания");
    frame.progressMessage = QStringLiteral("Определяне на природни местообитания...");
    frame.writeBack = write;
    BatchRun run(folder, frame);
    if (!run.start())
        return false;
    const HabitatNames names = loadHabitatNames();
    HabitatRun habitats(options, &names);
    // The result of forEachRecord is not checked, so a stopped run still reports its rows and log.
    run.forEachRecord(habitats.totals(), [&](int otd, int, TPodotdelRec &rec, HabitatRun::Totals &file) {
        return habitats.apply(quint16(otd), rec, file);
    });
    run.finish();
    rows = habitats.rows();
    for (const QString &line : habitats.log())
        messageLog().addLine(line);
    if (run.stopped())
        messageLog().addLine(run.stopMessage());
    showLog();
    return true;
}

bool MestoobLoad(const QString &folder, QList<HabitatListRow> &rows)
{
    BatchRun::Options frame;
    frame.caption = QStringLiteral("Определяне на природни местообитания");
    frame.progressMessage = QStringLiteral("Списък на местообитания...");
    frame.writeBack = false;
    // The list only reads: records are not written back, and the message log keeps its existing
    // lines.
    frame.clearLog = false;
    BatchRun run(folder, frame);
    if (!run.start())
        return false;
    const HabitatNames names = loadHabitatNames();
    rows.clear();
    run.forEachRecord([&](int otd, int, TPodotdelRec &rec) {
        HabitatListRow row;
        if (storedHabitatRow(quint16(otd), rec, &names, row))
            rows.append(row);
        // Returning false marks no record as changed.
        return false;
    });
    run.finish();
    return true;
}

namespace {

// Whether an entry gives a known habitat code to a subcompartment that the project's
// data files hold. The data files that could not be read are named in unread: the
// entries may be theirs, which the refusal of the file must not hide.
bool namesAProjectSubcompartment(const QString &folder, const QList<HabitatCsvEntry> &entries, QStringList &unread)
{
    QSet<quint32> keys;
    for (const HabitatCsvEntry &entry : entries) {
        // Only entries with both a valid name and a known code count, so a file whose codes are
        // all unknown names nothing.
        if (entry.pod != 0 && entry.code != 0)
            keys.insert(entryKey(entry.otd, entry.pod));
    }
    if (keys.isEmpty())
        return false;
    const ProjectSubcompartments project =
        listProjectSubcompartments(folder, [](int) { progressSink().processEvents(); });
    unread = project.unread;
    return std::any_of(project.records.begin(), project.records.end(),
                       [&](const ProjectSubcompartment &p) { return keys.contains(entryKey(p.otd, p.pod)); });
}

} // namespace

bool MestoobitaniaInCSV(const QString &folder, const QString &fileName, bool write, QList<HabitatListRow> &rows)
{
    const QString caption = QStringLiteral("Местообитания");
    HabitatCsv csv;
    {
        // The file is read before the run over the project takes the program's one run.
        BatchGuard guard(caption);
        // The guard holds the program's single run while the file is read and checked, and
        // releases it at the end of this block, before BatchRun starts.
        if (!guard.acquired() || !BatchRun::checkProjectFolder(folder))
            return false;
        messageLog().clear();
        ProgressSink &progress = progressSink();
        progress.reset();
        progress.start(QStringLiteral("Зареждане на данни от файл..."), QString(), 0);
        progress.showWindow();
        QString refusal;
        const HabitatCsvResult read = readHabitatCsv(fileName, csv, [&](int line) {
            return askOkCancel(QStringLiteral("Грешка в данните в ред %1 при зареждане на данни от файл %2. "
                                              "Натисне бутон OK за да продължите или CANCEL за отказ.")
                                   .arg(line)
                                   .arg(fileName),
                               caption);
        }, &refusal);
        if (read == HabitatCsvResult::Unreadable) {
            progress.closeWindow();
            // For Unreadable, refusal holds the read error, because readHabitatCsv writes both
            // kinds of text through the same pointer.
            showError(fileOpenFailureText(fileName, refusal), caption);
            return false;
        }
        if (read == HabitatCsvResult::Refused) {
            progress.closeWindow();
            showError(refusal, caption);
            return false;
        }
        if (read == HabitatCsvResult::Cancelled) {
            progress.closeWindow();
            return false;
        }
        // Every code is replaced by the file's: a file that gives no known code for any
        // subcompartment of the project is the wrong file, and would only clear them.
        QStringList unread;
        // An Empty file and a file matching no project subcompartment both end with the "no data"
        // message.
        const bool found = read == HabitatCsvResult::Read && namesAProjectSubcompartment(folder, csv.entries, unread);
        progress.closeWindow();
        if (!found) {
            // Unreadable project data files are listed as well, since the file's entries may
            // belong to them.
            for (const QString &line : unread)
                messageLog().addLine(line);
            if (!unread.isEmpty())
                showLog();
            showError(QStringLiteral("Небяха открити данни в избрания файл %1").arg(fileName),
                      QStringLiteral("Липсват данни"));
            return false;
        }
    }
    // The CSV's log lines are added after the guard block; the run below keeps them because it
    // does not clear the log.
    for (const QString &line : csv.log)
        messageLog().addLine(line);

    BatchRun::Options frame;
    frame.caption = QStringLiteral("Определяне на природни местообитания");
    frame.progressMessage = QStringLiteral("Импортиране на природни местообитания...");
    frame.writeBack = write;
    frame.clearLog = false;
    BatchRun run(folder, frame);
    if (!run.start())
        return false;
    const HabitatNames names = loadHabitatNames();
    HabitatImport import(csv.entries, &names);
    run.forEachRecord(import.totals(), [&](int otd, int, TPodotdelRec &rec, HabitatImport::Totals &file) {
        return import.apply(quint16(otd), rec, file);
    });
    run.finish();
    rows = import.rows();
    for (const QString &line : import.unusedLines())
        messageLog().addLine(line);
    if (run.stopped())
        messageLog().addLine(run.stopMessage());
    // The count is of records that took a code from the file, not of the file's lines.
    showInformation(QStringLiteral("Импортирани %1 природни местообитания.").arg(import.imported()), caption);
    showLog();
    return true;
}
