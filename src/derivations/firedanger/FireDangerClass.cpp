/*
 * Works out the fire-danger class of one record under two schemes, and averages classes by area.
 * GetKlasPojar2016 maps the site type and forest group directly to a class. GetKlasPojar starts
 * from a base class set by moisture or forest group, moves it by storeys, relief and damage, and
 * then clamps it. roundedMeanFireClass weights the classes by area in integer arithmetic.
 */
#include "derivations/firedanger/FireDangerClass.h"

#include "core/record/DamageTexts.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/record/Storeys.h"

#include <QChar>

#include <algorithm>
#include <initializer_list>

namespace {

bool in(int value, std::initializer_list<int> set)
{
    return std::find(set.begin(), set.end(), value) != set.end();
}

// A storey-1 row damaged by one of the causes that make a stand burn less readily.
bool hasFireLoweringDamage(const TPodotdelRec &rec, const StoreyNumbers &storeys)
{
    // Each character is one damage cause. Each is tested against every storey-1 row with a
    // positive value.
    static const QString causes = QStringLiteral("аойвляс");
    for (int r = 0; r < kCompositionRows; ++r) {
        const int64_t value = rec.ZS[r];
        if (storeys[r] != 1 || value <= 0)
            continue;
        for (QChar cause : causes) {
            if (DamageCodeMatches(cause, value))
                return true;
        }
    }
    return false;
}

} // namespace

quint8 GetKlasPojar2016(const TPodotdelRec &rec, bool roadsClass3)
{
    // With roadsClass3, these subcompartment kinds take class 3 before anything else is looked at.
    if (roadsClass3 && in(rec.VP, {15, 19, 41, 48, 94, 105, 106, 108, 109, 111}))
        return 3;
    // No site type entered: forest group 1 gives class 1, and any other group gives 2.
    if (rec.MESTO == 0)
        return rec.VG == 1 ? 1 : 2;
    const int p = GetNameParam(QStringLiteral("tm"), rec.MESTO, 4);
    if (rec.VG == 1)
        return p > 0 && p <= 255 ? quint8(p) : 0;
    if (p == 1)
        return 2;
    if (p == 2 || p == 3)
        return 3;
    return 0;
}

quint8 GetKlasPojar(const TPodotdelRec &rec)
{
    const StoreyNumbers storeys = GetStoreyNumbers(rec);
    const int n = GetStoreyCount(storeys);
    int k = 0;
    if (rec.VP >= 7) {
        // Example: VP 11 with VLAGA 5 starts at 4 and drops to 3 on the next line.
        k = in(rec.VLAGA, {1, 2}) ? 2 : in(rec.VLAGA, {4, 5, 6, 7}) ? 4 : 3;
        if (rec.VP == 11 || rec.VP == 12)
            --k;
        if (GetNameParam(QStringLiteral("vp"), rec.VP, 2) == 15)
            k += 2;
        // Relief codes 7 to 10 override every step before and give class 5.
        if (in(rec.RELEF, {7, 8, 9, 10}))
            k = 5;
    } else {
        k = rec.VG == 1 ? 3 : 4;
        if (rec.VP == 6)
            --k;
        if (in(rec.VLAGA, {1, 2}))
            --k;
        else if (in(rec.VLAGA, {4, 5, 6, 7}))
            ++k;
        if (rec.VG == 1) {
            // FindStoreyRow counts rows from 1, hence the -1.
            const int first = FindStoreyRow(1, storeys) - 1;
            if (rec.H[first] < 80) // below 8.0 m
                --k;
            bool conifersLowered = false;
            bool undergrowthLowered = false;
            // Each lower storey with PYL times UCH above 30 can lower the class. Conifers lower it
            // at most once. Each listed undergrowth species lowers it each time it is found, and
            // species 29 only while no undergrowth has lowered it yet.
            for (int s = 2; s <= n; ++s) {
                const int r = FindStoreyRow(s, storeys) - 1;
                if (int(rec.PYL[r]) * rec.UCH[r] <= 30)
                    continue;
                const int species = rec.DRV[r];
                if (in(species, {1, 2, 3, 4}) && !conifersLowered) {
                    --k;
                    conifersLowered = true;
                }
                if (in(species, {183, 180, 179, 36, 189, 80, 284, 198, 282, 194, 100})
                    || (species == 29 && !undergrowthLowered)) {
                    --k;
                    undergrowthLowered = true;
                }
            }
        }
        if (in(rec.RELEF, {7, 8, 9, 10}))
            k = 5;
        // Damage overrides even the relief's 5 and sets class 1. This needs at least one storey
        // and a damage share above 10.
        if (n >= 1 && hasFireLoweringDamage(rec, storeys) && CalcDamageShare(rec) > 10)
            k = 1;
    }
    // Clamped, so a k of 0 after several steps becomes 1, and 6 becomes 5.
    return quint8(std::clamp(k, 1, 5));
}

quint8 roundedMeanFireClass(const FireClassAreas &areas, int topClass)
{
    quint64 total = 0;
    quint64 weighted = 0;
    for (int k = 1; k <= 5; ++k) {
        total += areas[k];
        // Classes above topClass count in the total but not in the weight, which pulls the mean
        // down.
        if (k <= topClass)
            weighted += quint64(k) * areas[k];
    }
    if (total == 0)
        return 0;
    quint64 mean = weighted / total;
    const quint64 rest = weighted % total;
    // Rounds half to even. Weighted 25 over total 10 gives 2 rest 5, and 2 is even, so it stays 2.
    // Weighted 35 gives 3 rest 5, and 3 is odd, so it becomes 4.
    if (2 * rest > total || (2 * rest == total && mean % 2 == 1))
        ++mean;
    return quint8(mean);
}
