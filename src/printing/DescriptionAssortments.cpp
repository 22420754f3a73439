/*
 * Splits a subcompartment's use with branches (POLZK) into six assortment amounts, following the
 * cuttings the record proposes. CalcSortiments first checks the cut codes. It then picks one main
 * cut and at most one technical cut for storey 1, and one cut for storey 2, reporting every other
 * cut through SortimentRun::message. SortimentRun::distribute then adds each row's use into the
 * output array, split by the percentages of the cut's assortment kind (parameter 6 of the "vs"
 * entry). Whatever the distribution leaves out of the total goes into the sixth amount.
 */
#include "printing/DescriptionAssortments.h"

#include "core/nomenclature/MainNomenclature.h"
#include "core/record/SubcompartmentNames.h"
#include "core/app/ProgressAndLog.h"
#include "core/record/Rounding.h"
#include "core/nomenclature/AssortmentPercents.h"
#include "core/record/Storeys.h"

#include <algorithm>

namespace {

constexpr int kSechPositions = kCutPositions;
constexpr int kTechnicalKind = 7;

// A chosen cutting, holding its "vs" code and per cent; a zero code means no cut was chosen.
struct Cut {
    uint16_t code = 0;
    uint16_t percent = 0;
    bool exists() const { return code != 0; }
};

// The nearest whole number to numerator / denominator, halves to the even neighbour.
uint64_t divideRoundHalfEven(uint64_t numerator, uint64_t denominator)
{
    // For 7/2 the quotient is 3 and twice the remainder (2) equals the denominator; since 3 is odd
    // the result is 4. For 5/2 the result is 2. The denominator must not be 0.
    const uint64_t quotient = numerator / denominator;
    const uint64_t twiceRemainder = 2 * (numerator % denominator);
    if (twiceRemainder > denominator || (twiceRemainder == denominator && quotient % 2 == 1))
        return quotient + 1;
    return quotient;
}

// Holds the record being split, the output array it adds into, and the compartment and
// subcompartment name used as the message prefix.
class SortimentRun {
public:
    SortimentRun(const TPodotdelRec &record, Sortiments &values)
        : record_(record), values_(values), otd_(record.OTD), name_(PodotdelCodeToName(record.POD))
    {
    }

    void message(const QString &text) const
    {
        messageLog().addLine(QStringLiteral("%1:%2 - ").arg(otd_).arg(name_) + text);
    }

    static QString cutName(uint16_t code) { return NameCodeToPrint(QStringLiteral("vs"), code).toUpper(); }
    static int param(uint16_t code, int n) { return GetNameParam(QStringLiteral("vs"), code, n); }

    // Adds the amount, split by the percentages of the cut kind for the row's species.
    void distribute(int kind, int row, uint32_t amount)
    {
        const uint16_t species = record_.DRV[row];
        const SortPercents percents = GetSortPercents(quint8(kind), species, record_.VG);
        // Missing percentages are only reported. The amount is still passed on, so the row adds
        // whatever DistributeBySortPercents returns for zero percentages.
        if (std::all_of(percents.begin(), percents.end(), [](qint32 p) { return p == 0; }))
            message(QStringLiteral("Липсват проценти за сортментиране за вид сеч \"%1\", дърв. вид (%2) \"%3\", "
                                   "вид гори (%4) \"%5\"")
                        .arg(SortKindName(kind))
                        .arg(species)
                        .arg(NameCodeToPrint(QStringLiteral("dv"), species))
                        .arg(record_.VG)
                        .arg(NameCodeToPrint(QStringLiteral("vg"), record_.VG)));
        // The amount is capped at 0xFFFF to fit the 16-bit argument, and negative shares are
        // dropped. The added amounts can therefore fall short of the row's use, and CalcSortiments
        // moves that shortfall into the sixth amount.
        const SortPercents shares = DistributeBySortPercents(quint16(std::min<uint32_t>(amount, 0xFFFF)), percents);
        for (int s = 0; s < 6; ++s)
            values_[s] += uint32_t(std::max<qint32>(shares[s], 0));
    }

    const TPodotdelRec &record_;
    Sortiments &values_;
    int otd_;
    QString name_;
};

} // namespace

void GetSechEtaj(const TPodotdelRec &record, SechEtaji &storeys)
{
    storeys = cutPositionStoreys(recordCutCodes(record));
}

QString SortKindName(int kind)
{
    static const char *const names[] = {"Възобновителна", "Прочистка",  "Прореждане",        "Пробирка",
                                        "Селекционна",    "Санитарна в зрели", "Техническа",
                                        "Изсичане на подлеса", "Санитарна в млади", "Принудителна",
                                        "Изборно прореждане"};
    // Kind 1 takes the first name; any kind outside 1..11 prints as "вид" followed by its number.
    if (kind >= 1 && kind <= 11)
        return QString::fromUtf8(names[kind - 1]);
    return QStringLiteral("вид %1").arg(kind);
}

void CalcSortiments(const TPodotdelRec &record, Sortiments &values)
{
    // Every early return below leaves all six amounts at zero.
    values.fill(0);
    SortimentRun run(record, values);
    if (record.VG == 0) {
        run.message(QStringLiteral("Липсва вид гора, неможе да бъдат определени сортименти при печат/експорт на "
                                   "таксационни описания"));
        return;
    }
    const uint16_t maxCut = GetMaxNameCode(QStringLiteral("vs"));
    // Any set cut code at or below 100, or above the largest "vs" code, stops the split without a
    // message.
    for (uint16_t code : record.SECH)
        if (code != 0 && (code <= 100 || code > maxCut))
            return;
    uint32_t total = 0;
    for (uint16_t use : record.POLZK)
        total += use;
    // With no use there is nothing to split, and no problem is reported.
    if (total == 0)
        return;

    SechEtaji sechStoreys{};
    GetSechEtaj(record, sechStoreys);
    const bool secondStorey = hasStorey2Cuts(recordCutCodes(record));

    Cut first;
    Cut technical;
    // In storey 1, the first position with both a code and a per cent becomes the main cut. Any
    // later one with a per cent becomes the technical cut if its parameter 6 is 7 (a later match
    // replaces an earlier one); otherwise it is reported. Once both cuts are chosen, a cut without
    // a per cent is reported as a third kind, unless it is kCutWholeStorey2 or has parameter 2
    // set.
    for (int i = 0; i < kSechPositions; ++i) {
        if (sechStoreys[i] != 1)
            continue;
        const uint16_t c = record.SECH[i];
        const uint16_t p = record.SECHP[i];
        const int position = i + 1;
        if (!first.exists() && c != 0 && p != 0) {
            first = {c, p};
        } else if (first.exists() && c != 0 && p != 0) {
            if (SortimentRun::param(c, 6) == kTechnicalKind)
                technical = {c, p};
            else
                run.message(QStringLiteral("Некоректна сеч \"%1 %2%\" в позиция %3. Втори вид сеч в етаж 1 се "
                                           "допускат само техническа сеч!")
                                .arg(SortimentRun::cutName(c))
                                .arg(p)
                                .arg(position));
        } else if (first.exists() && technical.exists() && c != 0 && c != kCutWholeStorey2 && SortimentRun::param(c, 2) == 0) {
            run.message(QStringLiteral("Некоректна сеч \"%1\" в позиция %2. Допускат се само два вида сечи за етаж 1!")
                            .arg(SortimentRun::cutName(c))
                            .arg(position));
        }
    }
    // Storey-1 cuts with parameter 2 zero and no per cent are reported as lacking one; codes 109
    // and 110 pass without a message once a main cut exists.
    for (int i = 0; i < kSechPositions; ++i) {
        const uint16_t c = record.SECH[i];
        if (sechStoreys[i] != 1 || c == 0 || SortimentRun::param(c, 2) != 0 || record.SECHP[i] != 0 || c == kCutWholeStorey2)
            continue;
        if ((c == 109 || c == 110) && first.exists())
            continue;
        run.message(QStringLiteral("Липсва процент сеч за \"%1\" в позиция %2.")
                        .arg(SortimentRun::cutName(c))
                        .arg(i + 1));
    }

    Cut second;
    bool secondFound = false;
    // In storey 2, the first cut with parameter 2 zero is used even without a per cent, which is
    // only reported; every further cut is reported.
    if (secondStorey)
        for (int i = 0; i < kSechPositions; ++i) {
            const uint16_t c = record.SECH[i];
            const uint16_t p = record.SECHP[i];
            if (sechStoreys[i] != 2 || c == 0 || SortimentRun::param(c, 2) != 0)
                continue;
            const int position = i + 1;
            if (!secondFound) {
                if (p == 0)
                    run.message(QStringLiteral("Липсва процент за сеч \"%1\" във втори етаж в позиция %2!")
                                    .arg(SortimentRun::cutName(c))
                                    .arg(position));
                second = {c, p};
                secondFound = true;
            } else if (p != 0) {
                run.message(QStringLiteral("Некоректна сеч \"%1 %2%\" за втори етаж  в позиция %3. Допускат се само "
                                           "един вид сеч в етаж 2!")
                                .arg(SortimentRun::cutName(c))
                                .arg(p)
                                .arg(position));
            } else {
                run.message(QStringLiteral("Некоректна сеч \"%1\" за втори етаж в позиция %2. Допускат се само един "
                                           "вид сеч в етаж 2!")
                                .arg(SortimentRun::cutName(c))
                                .arg(position));
            }
        }

    const StoreyNumbers rowStoreys = GetStoreyNumbers(record);
    if (first.exists()) {
        // The per cents are whole numbers, never cut to a byte, so their sum is not 0.
        const uint32_t share = uint32_t(first.percent) + technical.percent;
        const int technicalKind = technical.exists() ? SortimentRun::param(technical.code, 6) : 0;
        const int firstKind = SortimentRun::param(first.code, 6);
        // Each storey-1 row's use is split between the technical and main cut in proportion to
        // their per cents. With use 123, main 30% and technical 10%, 123 * 10 / 40 = 30.75 rounds
        // to 31, which RoundTo5 then rounds and which is capped at 123; the rest goes to the main
        // cut's kind. A kind of 0 or less adds nothing.
        for (int row = 0; row < kCompositionRows; ++row) {
            if (rowStoreys[row] != 1)
                continue;
            const uint32_t use = record.POLZK[row];
            uint32_t technicalAmount = 0;
            if (technical.exists()) {
                const uint64_t exact = divideRoundHalfEven(uint64_t(use) * technical.percent, share);
                technicalAmount = uint32_t(RoundTo5(int(std::min<uint64_t>(exact, 0x7FFFFFFF))));
                // Rounding up to 5 must not take more than the row's use.
                technicalAmount = std::min(technicalAmount, use);
                if (technicalKind > 0)
                    run.distribute(technicalKind, row, technicalAmount);
            }
            if (firstKind > 0)
                run.distribute(firstKind, row, use - technicalAmount);
        }
    }
    if (secondFound) {
        const int kind = SortimentRun::param(second.code, 6);
        // Each storey-2 row with a species puts its whole use into the kind of the storey-2 cut.
        for (int row = 0; row < kCompositionRows; ++row)
            if (record.DRV[row] != 0 && rowStoreys[row] == 2 && kind > 0)
                run.distribute(kind, row, record.POLZK[row]);
    }

    // Reconciles the amounts with the total. Any shortfall, including use that no cut claimed,
    // goes to the sixth amount. An excess is taken from the sixth amount only when it holds
    // enough; otherwise the amounts stay above the total.
    uint64_t sum = 0;
    for (uint32_t value : values)
        sum += value;
    if (sum < total)
        values[5] += uint32_t(total - sum);
    else if (sum > total && values[5] >= sum - total)
        values[5] -= uint32_t(sum - total);
}
