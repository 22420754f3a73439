/*
 * Changes the MARK and PODRAST markers of the records in TFilterStore::FilterRecs, in place. The
 * commands clear or invert markers, mark by a predicate, mark by a typed compartment list or by a
 * semicolon-separated file, and mark mature stands whose lower storeys hold enough undergrowth.
 * Every command raises FilterMarkChanged, except MarkFromList, which raises it only when it marked
 * something. Long loops drive a ProgressSink through reset, start, showWindow, setProgress with
 * processEvents, and closeWindow, in that order. The undergrowth pass reads storey rows through
 * GetStoreyNumbers and the settings PodrastMaxHeight, PodrastMaxHeightConifer and
 * PodrastConiferRule, and reports to a MessageLog.
 */
#include "filter/MarkingCommands.h"

#include "core/util/AreaText.h"
#include "core/app/Options.h"
#include "core/record/CompartmentFiles.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/record/SubcompartmentNames.h"
#include "core/app/ProgressAndLog.h"
#include "core/nomenclature/SideNomenclatures.h"
#include "core/record/Storeys.h"
#include "platform/CodePage.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <bitset>

namespace {

// A compartment number as typed: the whole text must be a number 1..9999; 0 otherwise.
uint16_t otdelNumber(const QString &text)
{
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    // "12abc" fails to parse and gives 0, as does "0". "10000" parses but lies above kMaxOtdel, so
    // it also gives 0. Callers treat 0 as "not a compartment".
    return ok && n >= 1 && n <= kMaxOtdel ? uint16_t(n) : 0;
}

QString recordName(const TPodotdelRec &record)
{
    // Gives "compartment:subcompartment-name", used as the prefix of each log line about a record.
    return QStringLiteral("%1:%2").arg(record.OTD).arg(PodotdelCodeToName(record.POD));
}

// Height in tenths of a metre as a short decimal text: 25 gives "2.5", 30 gives "3".
QString metresText(int tenths)
{
    if (tenths % 10 == 0)
        return QString::number(tenths / 10);
    return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
}

bool isConifer(uint16_t species)
{
    // Species codes 1 to 7 count as conifers. These are the same seven species that
    // MarkPodrastInMature names in its log line.
    return species >= 1 && species <= 7;
}

// The undergrowth text of one storey when its counting rows reach half the storey.
bool storeyHasPodrast(const TPodotdelRec &r, const StoreyNumbers &storeys, int storey, QString &text)
{
    // The settings are in metres and are scaled by ten so they compare with r.H, which holds
    // tenths of a metre.
    const int limit = PodrastMaxHeight * 10;
    const int coniferLimit = PodrastMaxHeightConifer * 10;
    int sum = 0;
    // origin and height carry over between rows: a row with PR or H of 0 takes the last non-zero
    // value from any earlier row, including rows of other storeys.
    uint8_t origin = 0;
    int height = 0;
    text.clear();
    for (int i = 0; i < kCompositionRows; ++i) {
        const uint16_t species = r.DRV[i];
        const uint8_t uch = r.UCH[i];
        if (r.PR[i] > 0)
            origin = r.PR[i];
        if (r.H[i] > 0)
            height = r.H[i];
        // Rows are skipped if they belong to another storey, have no share, have an origin other
        // than 1 or 2, or have a species whose "dv" parameter 6 is not 1.
        if (storeys[size_t(i)] != storey || uch == 0 || (origin != 1 && origin != 2)
            || GetNameParam(QStringLiteral("dv"), species, 6) != 1)
            continue;
        // With the rule on, a conifer passes up to coniferLimit and any species passes up to
        // limit. For example, with limit 30 and coniferLimit 50, a conifer at 40 passes but a
        // broadleaf at 40 fails. With the rule off, a conifer passes at any height.
        const bool heightPasses = PodrastConiferRule != 0 ? (isConifer(species) && height <= coniferLimit) || height <= limit
                                                          : isConifer(species) || height <= limit;
        if (!heightPasses)
            continue;
        sum += uch;
        text += QStringLiteral(", %1 %2 %3м").arg(NameCodeToEkran(QStringLiteral("dv"), species)).arg(uch).arg(metresText(height));
        // The test stops once the summed shares reach 5, half of the 1..10 share scale. For
        // example, shares 3 and 2 reach 5 on the second row. Rows after that are not added to the
        // text.
        if (sum >= 5) {
            // This drops the leading ", " of the first entry. On a false return the text is left
            // partial and still prefixed, and the caller ignores it.
            text.remove(0, 2);
            return true;
        }
    }
    return false;
}

} // namespace

void ClearAllMarkers(TFilterStore &store)
{
    for (TPodotdelRec &record : store.FilterRecs)
        record.MARK = 0;
    // The flag is raised even when nothing changed, for example on an empty store.
    store.FilterMarkChanged = true;
}

void InvertMarkers(TFilterStore &store)
{
    for (TPodotdelRec &record : store.FilterRecs)
        record.MARK = record.MARK == 0 ? 1 : 0;
    store.FilterMarkChanged = true;
}

void ClearPodrastMarkers(TFilterStore &store)
{
    for (TPodotdelRec &record : store.FilterRecs)
        record.PODRAST = 0;
    store.FilterMarkChanged = true;
}

void MarkByRule(TFilterStore &store, const std::function<bool(const TPodotdelRec &)> &rule, ProgressSink &progress,
                const QString &progressMessage)
{
    // The progress window appears only when a message is given. MarkOtdels passes one; the default
    // is empty.
    const bool shown = !progressMessage.isEmpty();
    if (shown) {
        progress.reset();
        // The upper bound is clamped to 0 so that an empty store does not give a range of -1.
        progress.start(progressMessage, QString(), std::max(0, store.FilterRecCount() - 1));
        progress.showWindow();
    }
    for (size_t i = 0; i < store.FilterRecs.size(); ++i) {
        TPodotdelRec &record = store.FilterRecs[i];
        // Every MARK is overwritten, so marks made earlier are lost.
        record.MARK = rule(record) ? 1 : 0;
        // Progress is updated only at indices 0, 256, 512 and so on, which keeps the event pumping
        // cheap on large stores.
        if (shown && (i & 0xFF) == 0) {
            progress.setProgress(int(i));
            progress.processEvents();
        }
    }
    if (shown)
        progress.closeWindow();
    store.FilterMarkChanged = true;
}

MarkListResult MarkFromList(TFilterStore &store, const QString &path, ProgressSink &progress)
{
    MarkListResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    result.opened = true;
    const QString shownPath = QDir::toNativeSeparators(path);
    // Dropping the empty last piece keeps a final newline from being reported as a bad line.
    QStringList lines = codepage::decodeTextFile(file.readAll()).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();

    QHash<uint32_t, size_t> firstIndex;
    // The loop walks backwards so that a later insert overwrites the key with a smaller index.
    // Each compartment/subcompartment pair therefore maps to its first record. OTD is packed into
    // the upper 16 bits and POD into the lower 16.
    for (size_t i = store.FilterRecs.size(); i-- > 0;)
        firstIndex.insert(uint32_t(store.FilterRecs[i].OTD) << 16 | store.FilterRecs[i].POD, i);

    progress.reset();
    progress.start(QStringLiteral("Моля изчакайте, данните се маркират от списък..."), QString(), int(lines.size()));
    progress.showWindow();
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines.at(n);
        // This strips the carriage return of CRLF line endings.
        if (line.endsWith(u'\r'))
            line.chop(1);
        const int lineNumber = int(n) + 1;
        const qsizetype semicolon = line.indexOf(u';');
        const QString otdelText = semicolon < 0 ? line : line.left(semicolon);
        // The line "12;а;x" gives otdelText "12" and name "а". section keeps only the text up to
        // the next semicolon.
        const QString name = semicolon < 0 ? QString() : line.mid(semicolon + 1).section(u';', 0, 0);
        bool isNumber = false;
        // The separate parse distinguishes text that is no number at all ("x", a data error) from
        // a number out of range ("0" or "10000", an invalid compartment). Only the first failing
        // check is reported for a line.
        otdelText.toLongLong(&isNumber);
        const uint16_t otd = otdelNumber(otdelText);
        const uint16_t pod = PodotdelNameToCode(name);
        if (!isNumber)
            result.errors.append(QStringLiteral("Грешка в данните в ред %1 при четене от файл %2").arg(lineNumber).arg(shownPath));
        else if (otd == 0)
            result.errors.append(QStringLiteral("Невалиден номер на отдел в ред %1 при четене от файл %2 ").arg(lineNumber).arg(shownPath));
        else if (pod == 0)
            result.errors.append(QStringLiteral("Невалидно име на подотдел в ред %1 при четене от файл %2").arg(lineNumber).arg(shownPath));
        else if (const auto found = firstIndex.constFind(uint32_t(otd) << 16 | pod); found != firstIndex.constEnd()) {
            // Markers are only set, never cleared. A pair listed twice counts twice in found.
            store.FilterRecs[found.value()].MARK = 1;
            ++result.found;
        } else {
            result.errors.append(QStringLiteral("Подотдел %1:%2 не е открит в базата данни!").arg(otd).arg(name));
        }
        progress.setProgress(lineNumber);
        progress.processEvents();
    }
    progress.closeWindow();
    // The flag is raised only when at least one line marked a record; a file with only bad lines
    // leaves it untouched.
    if (result.found > 0)
        store.FilterMarkChanged = true;
    return result;
}

QList<uint16_t> ParseOtdelList(const QString &text)
{
    QList<uint16_t> otdels;
    for (const QString &part : text.split(u',')) {
        const QString item = part.trimmed();
        // An item with a dash is a range whose ends may be left open.
        const qsizetype dash = item.indexOf(u'-');
        if (dash < 0) {
            if (const uint16_t n = otdelNumber(item))
                otdels.append(n);
            continue;
        }
        uint16_t low = otdelNumber(item.left(dash));
        uint16_t high = otdelNumber(item.mid(dash + 1));
        if (low == 0 && high == 0)
            continue;
        // An open or unreadable upper end runs to kMaxOtdel, so "15-" and also "15-x" give
        // 15..9999. An open lower end starts at 1, so "-5" gives 1..5.
        if (high == 0)
            high = kMaxOtdel;
        if (low == 0)
            low = 1;
        // Reversed ranges such as "23-15" and one-number ranges such as "7-7" are skipped.
        // Duplicates are kept in the order they were typed.
        if (high <= low)
            continue;
        for (int n = low; n <= high; ++n)
            otdels.append(uint16_t(n));
    }
    return otdels;
}

void MarkOtdels(TFilterStore &store, const QList<uint16_t> &otdels, ProgressSink &progress)
{
    // Numbers index the bitset directly, so repeats are harmless. Every number must be at most
    // kMaxOtdel, which ParseOtdelList guarantees, because bitset::set throws on a larger position.
    std::bitset<kMaxOtdel + 1> listed;
    for (uint16_t n : otdels)
        listed.set(n);
    MarkByRule(
        store, [&](const TPodotdelRec &r) { return r.OTD <= kMaxOtdel && listed.test(r.OTD); }, progress,
        QStringLiteral("Данните се макират..."));
}

bool IsZreloNasajdenie(const TPodotdelRec &record, MessageLog &log)
{
    const uint8_t vg = record.VG;
    // A stand is judged only if it has a first species and a VG of 1, 2 or 4.
    if (record.DRV[0] == 0 || (vg != 1 && vg != 2 && vg != 4))
        return false;
    if (record.SK == 0) {
        // A missing economic class is logged only for VP 1..5; other records are skipped silently.
        if (record.VP >= 1 && record.VP <= 5)
            log.addLine(recordName(record) + QStringLiteral(" - Липсва стопански клас"));
        return false;
    }
    const StoreyNumbers storeys = GetStoreyNumbers(record);
    if (GetStoreyCount(storeys) == 0)
        return false;
    // FindStoreyRow returns a 1-based row, hence the minus one when indexing AGE.
    const uint16_t age = record.AGE[FindStoreyRow(1, storeys) - 1];
    if (age == 0) {
        log.addLine(recordName(record) + QStringLiteral(" - Липсва възраст на водещия дървесен вид"));
        return false;
    }
    // The mature age is compared whole: an age above 255 is not cut to a byte.
    const int mature = GetMatureAge(record.SK);
    // A mature age of 0 means the class has none, so the stand is not mature. The comparison is
    // strict: with a mature age of 100, age 100 is not mature and age 101 is.
    return mature != 0 && age > mature;
}

PodrastResult MarkPodrastInMature(TFilterStore &store, MessageLog &log, ProgressSink &progress)
{
    PodrastResult result;
    // All markers are cleared before the pass, so only records found below keep MARK and PODRAST.
    store.FilterMarkChanged = true;
    for (TPodotdelRec &record : store.FilterRecs) {
        record.MARK = 0;
        record.PODRAST = 0;
    }
    log.addLine(QStringLiteral("Маркиране на подраст в зрели и презрели насаждения"));
    log.addLine(QString());
    log.addLine(QStringLiteral(">> Максимална височина за подраст: %1м").arg(PodrastMaxHeight));
    if (PodrastConiferRule != 0)
        log.addLine(QStringLiteral(">> Максимална височина за подраст в иглолистни (бб,см,чб,ела,бм,чм,дгл): %1м")
                        .arg(PodrastMaxHeightConifer));
    log.addLine(QString());

    progress.reset();
    progress.start(QStringLiteral("Маркиране на подраст в зрели насаждения..."), QString(),
                   std::max(0, store.FilterRecCount() - 1));
    progress.showWindow();
    for (size_t i = 0; i < store.FilterRecs.size(); ++i) {
        TPodotdelRec &record = store.FilterRecs[i];
        if (IsZreloNasajdenie(record, log)) {
            result.matureArea += record.AREA;
            const StoreyNumbers storeys = GetStoreyNumbers(record);
            const int count = GetStoreyCount(storeys);
            QString text;
            // Storey 1 is skipped. Only storeys 2 up to the count are searched for undergrowth.
            for (int storey = 2; storey <= count; ++storey) {
                if (!storeyHasPodrast(record, storeys, storey, text))
                    continue;
                record.MARK = 1;
                record.PODRAST = 1;
                result.podrastArea += record.AREA;
                ++result.count;
                log.addLine(recordName(record) + QStringLiteral(" - подраст: ") + text);
                // The loop stops at the first qualifying storey, so each record adds to count and
                // podrastArea once.
                break;
            }
        }
        if ((i & 0xFF) == 0) {
            progress.setProgress(int(i));
            progress.processEvents();
        }
    }
    progress.closeWindow();
    log.addLine(QString());
    log.addLine(QStringLiteral("Зрели и презрели насаждения: %1 ха").arg(formatTenths(result.matureArea)));
    if (result.count > 0)
        log.addLine(QStringLiteral("Подраст: маркирани %1 подотдела с площ %2 ха").arg(result.count).arg(formatTenths(result.podrastArea)));
    else
        log.addLine(QStringLiteral("Не бяха открити подотдели с подраст в зрели и презрели насаждения!"));
    return result;
}
