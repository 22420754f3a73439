/*
 * Rewrites the cutting codes of records by an ordered list of replacement rules, and runs that
 * over a project. applyCuttingRules copies the ten slots into a working array. Each rule then
 * flags slots as written or removed, and the surviving slots are packed back into the record only
 * when something changed. SechReplace drives this through BatchRun, logging the cutting texts
 * before and after and optionally working the use out again. OldSechCheck only lists the records
 * that hold low codes and writes nothing.
 */
#include "derivations/cuttings/CuttingReplace.h"

#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "composition/Stand.h"
#include "core/batch/BatchRun.h"
#include "derivations/cuttings/CuttingEdits.h"

#include <array>

namespace {

constexpr int kSlots = 10;

// A working copy of one record slot. Its flags keep the slot from being matched twice and drop it
// when the slots are packed.
struct Slot {
    uint16_t kind = 0;
    uint16_t percent = 0;
    bool written = false; // by a rule of this pass
    bool removed = false;
};

// The index range [first, last) of the storey segment holding slot i.
void segmentOf(const std::array<Slot, kSlots> &slots, int i, int &first, int &last)
{
    first = i;
    while (first > 0 && slots[first - 1].kind != kStorey2CutsStart)
        --first;
    last = i + 1;
    while (last < kSlots && slots[last].kind != kStorey2CutsStart)
        ++last;
}

bool takes(const Slot &slot, int code)
{
    // A code of 0 or below never matches, so a blank rule field cannot match an empty slot.
    return !slot.removed && !slot.written && code > 0 && slot.kind == code;
}

} // namespace

QList<CuttingRule> readCuttingRules(const DbfTable &table)
{
    QList<CuttingRule> rules;
    table.forEachRow([&rules](int, const DbfRow &row) {
        rules.append({int(row.integer(u"OLD_VS1")), int(row.integer(u"OLD_VS2")), int(row.integer(u"NEW_VS1"))});
        return true;
    });
    return rules;
}

bool applyCuttingRules(TPodotdelRec &record, const QList<CuttingRule> &rules)
{
    std::array<Slot, kSlots> slots{};
    for (int i = 0; i < kSlots; ++i)
        slots[i] = {record.SECH[i], record.SECHP[i]};
    bool changed = false;
    for (const CuttingRule &rule : rules) {
        // A rule is a pair only when both old codes are set. With one of them 0, the other is used
        // as the single code, so {0, X, Y} acts as a single rule for X.
        const bool pair = rule.oldVs1 > 0 && rule.oldVs2 > 0;
        const int single = rule.oldVs1 > 0 ? rule.oldVs1 : rule.oldVs2;
        // Every matching slot is taken, not just the first. A pair rule can therefore form several
        // pairs in one record.
        for (int i = 0; i < kSlots; ++i) {
            if (!takes(slots[i], pair ? rule.oldVs1 : single))
                continue;
            int partner = -1;
            if (pair) {
                int first = 0, last = 0;
                segmentOf(slots, i, first, last);
                // The partner is the first free slot with the second code inside the same storey
                // segment. A match in the other storey does not count.
                for (int j = first; j < last && partner < 0; ++j) {
                    if (j != i && takes(slots[j], rule.oldVs2))
                        partner = j;
                }
                if (partner < 0)
                    continue;
                if (slots[i].percent == 0)
                    slots[i].percent = slots[partner].percent;
                slots[partner].removed = true;
            }
            if (rule.newVs1 == 0)
                slots[i].removed = true;
            else
                slots[i].kind = uint16_t(rule.newVs1);
            // Flagged even when the kind is kept. A later rule whose old code equals this new code
            // then skips the slot.
            slots[i].written = true;
            changed = true;
        }
    }
    // Returns before touching the record, so a record no rule matched is left exactly as read.
    if (!changed)
        return false;
    // Zero-filled, so the slots after n go back to the record as kind 0 with percentage 0.
    std::array<Slot, kSlots> packed{};
    int n = 0;
    for (const Slot &slot : slots) {
        // Removed and empty slots drop out, and the later cuttings move forward in their order.
        if (!slot.removed && slot.kind != 0)
            packed[n++] = slot;
    }
    // A storey-2 mark with no cutting after it marks nothing.
    while (n > 0 && packed[n - 1].kind == kStorey2CutsStart)
        packed[--n] = Slot{};
    for (int i = 0; i < kSlots; ++i) {
        record.SECH[i] = packed[i].kind;
        record.SECHP[i] = packed[i].percent;
    }
    return true;
}

bool SechReplace(const QString &projectDir, const QList<CuttingRule> &rules, bool markedOnly, bool recalcUse,
                 bool write)
{
    // One cache serves every record of the run.
    NameTextCache names;
    const QString caption = QString::fromUtf8(kCuttingRulesCaption);
    BatchRun run(projectDir, {.caption = caption,
                              .progressMessage = QStringLiteral("Промяна на видове сечи..."),
                              .writeBack = write,
                              .skipFilesInUse = true,
                              .markedOnly = markedOnly});
    // The subcompartments whose use was not recalculated, for want of the table named.
    struct UseKept {
        int count = 0;
        QString missingTable;
        void add(const UseKept &file)
        {
            count += file.count;
            if (!file.missingTable.isEmpty())
                missingTable = file.missingTable;
        }
    } useKept;
    // Returns whether the record changed. A record no rule touched gets no line.
    const bool ran = run.forEachRecord(useKept, [&](int otdel, int, TPodotdelRec &record, UseKept &file) {
        // Taken before the rules run, because they rewrite the slots.
        const QString before = GetSechText(record);
        if (!applyCuttingRules(record, rules))
            return false;
        if (recalcUse) {
            // A missing table leaves the use as it was, but the new cuttings are still kept and
            // listed.
            if (const QString missing = recalcUseAfterCuttingChange(record, names); !missing.isEmpty()) {
                file.missingTable = missing;
                ++file.count;
            }
        }
        const QString after = GetSechText(record);
        // "-" stands for a record left with no cuttings.
        run.addChange(otdel, record, before + QStringLiteral(" -> ") + (after.isEmpty() ? QStringLiteral("-") : after));
        return true;
    });
    QStringList optionLines{QStringLiteral("* правила за прекодиране: %1").arg(rules.size())};
    if (useKept.count > 0)
        optionLines.append(QStringLiteral("* ") + useKept.missingTable
                           + QStringLiteral(" Ползването не е преизчислено в %1 подотдела.").arg(useKept.count));
    // Also shown after a stop, so the records handled before it are reported.
    if (ran || run.stopped())
        run.reportSummary(caption, optionLines,
                          caption + projectCaptionSuffix(),
                          markedOnly ? QStringLiteral("Не бяха открити маркирани подотдели със сечи от списъка.")
                                     : QStringLiteral("Не бяха открити подотдели със сечи от списъка."));
    return ran;
}

bool OldSechCheck(const QString &projectDir)
{
    const QString caption = QStringLiteral("Проверка за стари кодове сечи");
    BatchRun run(projectDir, {.caption = caption,
                              .progressMessage = QStringLiteral("Проверка за стари кодове сечи..."),
                              .writeBack = false});
    int found = 0;
    const bool ran = run.forEachRecord([&](int otdel, int, TPodotdelRec &record) {
        for (int i = 0; i < kSlots; ++i) {
            const uint16_t kind = record.SECH[i];
            // Stops at the first old code, so each record is counted and listed once however many
            // old codes it holds.
            if (kind != 0 && kind <= 100) {
                ++found;
                run.addLine(otdel, record, QStringLiteral("стари кодове сечи: ") + GetSechText(record));
                break;
            }
        }
        // Always false: the check changes no record.
        return false;
    });
    // When the run did not start at all, nothing is shown here.
    if (!ran && !run.stopped())
        return false;
    run.finish();
    if (found == 0 && !run.stopped()) {
        showInformation(QStringLiteral("Не бяха открити подотдели със стари кодове сечи."), caption + projectCaptionSuffix());
        return ran;
    }
    MessageLog &log = messageLog();
    log.addLine(caption + projectCaptionSuffix());
    log.addLine(QStringLiteral("* подотдели със стари кодове сечи: %1").arg(found));
    if (run.stopped())
        log.addLine(QStringLiteral("* ") + run.stopMessage());
    log.addLine(QString(54, QLatin1Char('-')));
    for (const QString &line : run.lines())
        log.addLine(line);
    log.showWindow();
    return ran;
}
