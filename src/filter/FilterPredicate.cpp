/*
 * Decides whether one subcompartment record matches a search's criteria, and derives the two
 * values that decision needs: the storey of each composition row (GetEtaj) and the stand kind
 * (CalcVidNasajdenie). yrdFilter tests the field groups in turn and returns false at the first
 * that fails; a criterion left unset always passes. PrepareFilterLookups, run once before a
 * search, stores species groups and property holders in criteria.lookups. With them the predicate
 * reads an array and a set; without them it asks the nomenclature and the property table for every
 * record.
 */
#include "filter/FilterPredicate.h"

#include "core/record/DamageTexts.h"
#include "core/project/PropertiesTable.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/record/SubcompartmentNames.h"

namespace {

constexpr int kRows = kCompositionRows;

// A comparison of the kinds maximum, minimum and equal; other kinds are no test.
bool compareOrPass(int64_t value, int64_t criterion, uint8_t kind)
{
    switch (kind) {
    case TFilterCriteria::Maximum:
        return value <= criterion;
    case TFilterCriteria::Minimum:
        return value >= criterion;
    case TFilterCriteria::Equal:
        return value == criterion;
    default:
        return true;
    }
}

// The same with the range kind; a kind outside the four fails.
bool compareRange(int64_t value, int64_t from, int64_t to, uint8_t kind)
{
    switch (kind) {
    case TFilterCriteria::Maximum:
        return value <= from;
    case TFilterCriteria::Minimum:
        return value >= from;
    case TFilterCriteria::Equal:
        return value == from;
    case TFilterCriteria::Range:
        return from <= value && value <= to;
    default:
        return false;
    }
}

// An unset criterion (0) passes; a set one must equal the field.
bool equalOrUnset(uint16_t criterion, unsigned field)
{
    return criterion == 0 || criterion == field;
}

// Choices as in TFilterCriteria::ETAJ map onto GetEtaj's numbers: 1 to -1, 2 to 1, 3 to any later
// storey and 4 to 0; any other choice passes.
bool storeyPasses(uint16_t choice, int32_t storey)
{
    switch (choice) {
    case 1:
        return storey == -1;
    case 2:
        return storey == 1;
    case 3:
        return storey > 1;
    case 4:
        return storey == 0;
    default:
        return true;
    }
}

// Once an age is set, a row with age 0 fails under every kind, and a kind outside 0 to 2 also
// fails.
bool agePasses(const TFilterCriteria &c, uint16_t age)
{
    if (c.AGE == 0)
        return true;
    if (age == 0)
        return false;
    switch (c.AGE_KIND) {
    case 0:
        return age < c.AGE;
    case 1:
        return age > c.AGE;
    case 2:
        return age == c.AGE;
    default:
        return false;
    }
}

// POV 2 to 32 names one damage type, which the record's ZS must map to through GetDamageTypeCode,
// with 11 and 110 excluded. 101 wants no damage (ZS <= 0), 102 any damage, and 0 passes
// everything.
bool damagePasses(uint16_t pov, int64_t zs)
{
    if (pov >= 2 && pov <= 32)
        return zs > 0 && zs != 11 && zs != 110 && GetDamageTypeCode(zs) == pov;
    if (pov == 101)
        return zs <= 0;
    if (pov == 102)
        return zs > 0;
    return true;
}

// Every set criterion is tested on the same row i. A record therefore matches only when one row
// meets them all, not when different rows meet different criteria.
bool compositionRowPasses(const TFilterCriteria &c, const TPodotdelRec &r, int i, const StoreyNumbers &storeys)
{
    if (!equalOrUnset(c.DRV, r.DRV[i]))
        return false;
    if (c.ETAJ != 0 && !storeyPasses(c.ETAJ, storeys[i]))
        return false;
    return equalOrUnset(c.UCH, r.UCH[i]) && equalOrUnset(c.PR, r.PR[i]) && equalOrUnset(c.B, r.B[i])
           && equalOrUnset(c.PYL, r.PYL[i]) && agePasses(c, r.AGE[i]) && damagePasses(c.POV, r.ZS[i]);
}

// The leading row is the first row with non-zero participation, and only that row is tested. A
// record with no participation anywhere fails.
bool leadingRowPasses(const TFilterCriteria &c, const TPodotdelRec &r)
{
    for (int i = 0; i < kRows; ++i) {
        if (r.UCH[i] == 0)
            continue;
        // The storey choice is no test here: the form clears it with this option.
        return equalOrUnset(c.DRV, r.DRV[i]) && equalOrUnset(c.PR, r.PR[i]) && equalOrUnset(c.UCH, r.UCH[i])
               && equalOrUnset(c.B, r.B[i]) && equalOrUnset(c.PYL, r.PYL[i]) && agePasses(c, r.AGE[i])
               && damagePasses(c.POV, r.ZS[i]);
    }
    return false;
}

bool compositionPasses(const TFilterCriteria &c, const TPodotdelRec &r)
{
    if (c.DRV == 0 && c.PR == 0 && c.UCH == 0 && c.B == 0 && c.PYL == 0 && c.POV == 0 && c.AGE == 0 && c.ETAJ == 0)
        return true;
    if (c.LEADING)
        return leadingRowPasses(c, r);
    // GetEtaj runs only when a storey choice is set; otherwise the zero storeys are never read.
    StoreyNumbers storeys{};
    if (c.ETAJ != 0)
        storeys = GetEtaj(r);
    for (int i = 0; i < kRows; ++i) {
        if (compositionRowPasses(c, r, i, storeys))
            return true;
    }
    return false;
}

// The future composition fields are tested per row, jointly, as the current ones are.
bool futureCompositionPasses(const TFilterCriteria &c, const TPodotdelRec &r)
{
    if (c.BS_DRV == 0 && c.BS_UCH == 0 && c.BS_B == 0)
        return true;
    for (int i = 0; i < kRows; ++i) {
        if (equalOrUnset(c.BS_DRV, r.BS_DRV[i]) && equalOrUnset(c.BS_UCH, r.BS_UCH[i]) && equalOrUnset(c.BS_B, r.BS_B[i]))
            return true;
    }
    return false;
}

// Pairs (criterion code, record slot) that are equal; a code held twice by the record
// counts twice.
template <size_t N>
int countMatches(const std::array<uint16_t, N> &codes, const uint16_t *slots, int first, int last)
{
    // With codes {5, 7} and slots 5, 5, 3 the count is 2: 5 is found twice and 7 not at all.
    int n = 0;
    for (uint16_t code : codes) {
        if (code == 0)
            continue;
        for (int j = first; j < last; ++j) {
            if (slots[j] == code)
                ++n;
        }
    }
    return n;
}

// The count must equal PREDN_COUNT exactly. Mode 1 compares only the first criterion with the
// record's first purpose, and mode 2 counts slots 1 to 9. An unknown mode leaves passes true, so
// PREDN_INVERSE then fails every record.
bool purposesPass(const TFilterCriteria &c, const TPodotdelRec &r)
{
    bool any = false;
    for (uint16_t code : c.PREDN)
        any = any || code != 0;
    if (!any)
        return true;
    uint16_t slots[10];
    for (int j = 0; j < 10; ++j)
        slots[j] = r.PREDN[j];
    bool passes = true;
    switch (c.PREDN_MODE) {
    case 0:
        // With PREDN {4, 9} and PREDN_COUNT 2, a record holding purposes 4 and 9 gives 2 and
        // passes; one holding only 4 gives 1 and fails.
        passes = countMatches(c.PREDN, slots, 0, 10) == c.PREDN_COUNT;
        break;
    case 1:
        passes = c.PREDN[0] == 0 || c.PREDN[0] == slots[0];
        break;
    case 2:
        passes = countMatches(c.PREDN, slots, 1, 10) == c.PREDN_COUNT;
        break;
    default:
        break;
    }
    return c.PREDN_INVERSE ? !passes : passes;
}

bool cuttingsPass(const TFilterCriteria &c, const TPodotdelRec &r)
{
    bool any = false;
    for (uint16_t code : c.SECH)
        any = any || code != 0;
    if (!any)
        return true;
    uint16_t slots[10];
    for (int j = 0; j < 10; ++j)
        slots[j] = r.SECH[j];
    // Only the first nine of the ten copied cutting slots are counted.
    return countMatches(c.SECH, slots, 0, 9) == c.SECH_COUNT;
}

// Passes only a record that has at least one cutting and whose rows' POLZ sum to zero.
bool withoutUsePasses(const TPodotdelRec &r)
{
    bool anyCut = false;
    for (int j = 0; j < 10; ++j)
        anyCut = anyCut || r.SECH[j] != 0;
    uint32_t use = 0;
    for (int i = 0; i < kRows; ++i)
        use += r.POLZ[i];
    return anyCut && use == 0;
}

// The prepared array answers for codes inside it; any other code, or a search without lookups,
// asks for parameter 3 of "dv" each time.
int16_t speciesGroupOf(uint16_t species, const std::vector<int16_t> *groups)
{
    if (groups && species < groups->size())
        return (*groups)[species];
    return GetNameParam(QStringLiteral("dv"), species, 3);
}

// g1 and g2 are the storey-1 participations of groups 1 and 2 (conifers and broadleaves). 10 of
// either gives 2 or 5; otherwise the larger share decides, and a tie goes to 3. For example 6/4
// gives 3 and 4/6 gives 4.
uint16_t kindByGroups(int g1, int g2)
{
    if (g1 == 10)
        return 2;
    if (g2 == 10)
        return 5;
    if (g2 < g1)
        return 3;
    if (g1 < g2)
        return 4;
    return 3;
}

bool imotPasses(const TFilterCriteria &c, const TPodotdelRec &r)
{
    // With lookups the test is one set look-up on (compartment, subcompartment name); without them
    // the property table is searched for every record.
    const QString name = PodotdelCodeToName(r.POD);
    if (c.lookups)
        return c.lookups->imotHolders.contains({int(r.OTD), name});
    return ImotiExists(r.OTD, name, c.IMOT);
}

} // namespace

// The first loop finds e, the row just before the first participating row that follows a running
// sum of 10. The second loop gives participating rows the current storey, which advances each time
// the sum reaches 10. For example UCH 6, 4, 0 (with species and V > 0), 5, 5 gives e = 3 and
// storeys 1, 1, 1, 2, 2, with later rows at 0.
StoreyNumbers GetEtaj(const TPodotdelRec &r)
{
    StoreyNumbers storeys{};
    // The last row that may join storey 1 without a participation.
    int e = 1;
    int s = 0;
    for (int i = 1; i <= kRows; ++i) {
        if (s == 10 && r.UCH[i - 1] > 0) {
            e = i - 1;
            break;
        }
        s += r.UCH[i - 1];
    }
    if (e == 0)
        e = 1;

    int st = 1;
    int seen = 0;
    s = 0;
    for (int i = 1; i <= kRows; ++i) {
        if (storeys[i - 1] != 0)
            continue;
        const uint8_t uch = r.UCH[i - 1];
        if (uch > 0) {
            storeys[i - 1] = st;
            ++seen;
        }
        // Rows with a species ahead of the first participating row get -1.
        if (seen == 0 && r.DRV[i - 1] > 0)
            storeys[i - 1] = -1;
        s += uch;
        if (s == 10) {
            if (st == 1) {
                for (int j = i + 1; j <= e; ++j) {
                    if (r.UCH[j - 1] == 0 && r.DRV[j - 1] > 0 && r.V[j - 1] > 0)
                        storeys[j - 1] = 1;
                }
            }
            ++st;
            s = 0;
        } else if (s > 0 && s < 10 && uch == 0 && seen > 0) {
            // A storey left short of 10 by a row without participation is dropped, and counting
            // starts again under the same storey number.
            s = 0;
        }
    }
    return storeys;
}

StandKind CalcVidNasajdenie(const TPodotdelRec &r, const std::vector<int16_t> *speciesGroup)
{
    // A record without a first species returns the default StandKind without any look-up.
    if (r.DRV[0] == 0)
        return {};
    int leading = 0;
    int origin = 0;
    int g1 = 0;
    int g2 = 0;
    int total = 0;
    bool first = true;
    for (int i = 0; i < kRows; ++i) {
        const uint16_t species = r.DRV[i];
        const uint8_t uch = r.UCH[i];
        // Only rows the record itself marks as storey 1 count. The first such row gives the
        // leading share and the origin, and summing stops once the shares reach 10.
        if (r.ETAJ[i] != 1 || species == 0 || uch == 0)
            continue;
        if (first) {
            leading = uch;
            origin = r.PR[i];
            first = false;
        }
        const int16_t group = speciesGroupOf(species, speciesGroup);
        if (group == 1)
            g1 += uch;
        else if (group == 2)
            g2 += uch;
        total += uch;
        if (total == 10)
            break;
    }
    StandKind result;
    // For example, leading 7 with g1 7 and g2 3 gives kind 3, and origin 2 or 4 turns that into 8.
    if (leading >= 1 && leading <= 5) {
        result.noDominant = 1;
        result.kind = kindByGroups(g1, g2);
    } else if (leading >= 6 && leading <= 8) {
        result.kind = kindByGroups(g1, g2);
    } else if (leading == 9 || leading == 10) {
        result.kind = 1;
    }
    if (origin == 2 || origin == 4)
        result.kind += 5;
    return result;
}

void PrepareFilterLookups(TFilterCriteria &criteria)
{
    auto lookups = std::make_shared<FilterLookups>();
    // Each table is built only when its criterion is set; the species array is indexed by code, up
    // to the largest "dv" code.
    if (criteria.VN != 0) {
        lookups->speciesGroup.assign(size_t(GetMaxNameCode(QStringLiteral("dv"))) + 1, 0);
        // The first entry of a code gives its parameter, as the look-up does.
        for (qsizetype k = NameRecs.size() - 1; k >= 0; --k) {
            const TNameRec &rec = NameRecs.at(k);
            if (rec.TIP == u"dv")
                lookups->speciesGroup[rec.CODE] = rec.P[2];
        }
    }
    if (!criteria.IMOT.isEmpty()) {
        const DbfTable &table = imotiTable();
        // When the table is not open the holder set stays empty, so with lookups present every
        // record fails a set property number.
        if (table.isOpen()) {
            const int otdField = table.fieldIndex(u"OTD");
            const int podField = table.fieldIndex(u"POD");
            const int idField = table.fieldIndex(u"IMOT_ID");
            table.forEachRow([&](int, const DbfRow &row) {
                if (!row.isBlank(otdField) && row.text(idField) == criteria.IMOT)
                    lookups->imotHolders.insert({int(row.integer(otdField)), row.text(podField)});
                return true;
            });
        }
    }
    criteria.lookups = std::move(lookups);
}

bool yrdFilter(const TPodotdelRec &r, const TFilterKlupRec &entry, const TFilterCriteria &c)
{
    const uint16_t vp = r.VP;
    // The modes follow AREA_MODE's comment: 0 keeps VP below 10, 2 below 6, 3 up to 6, 4 from 7
    // up, and 1 keeps all. VP 6, for example, passes modes 0, 1 and 3.
    switch (c.AREA_MODE) {
    case 0:
        if (vp >= 10)
            return false;
        break;
    case 2:
        if (vp >= 6)
            return false;
        break;
    case 3:
        if (vp > 6)
            return false;
        break;
    case 4:
        if (vp < 7)
            return false;
        break;
    default:
        break;
    }
    if (!equalOrUnset(c.SK, r.SK) || !equalOrUnset(c.VG, r.VG) || !equalOrUnset(c.VGG, r.VGG)
        || !equalOrUnset(c.SECHN, r.SECHN) || !equalOrUnset(c.SECHN2, r.SECHN2) || !equalOrUnset(c.NASOKA, r.NASOKA))
        return false;
    if (c.PP != 0 && r.PP1 != c.PP && r.PP2 != c.PP)
        return false;
    if (!equalOrUnset(c.VP, vp))
        return false;
    if (c.VN != 0) {
        const StandKind kind = CalcVidNasajdenie(r, c.lookups ? &c.lookups->speciesGroup : nullptr);
        if (c.VN == 100 ? kind.noDominant != 1 : kind.kind != c.VN)
            return false;
    }
    // SOB 1 to 99 must match exactly, 100 matches 1 or 9, 101 matches 2 or 10, and anything above
    // 101 is no test.
    if (c.SOB >= 1 && c.SOB <= 99 && r.SOB != c.SOB)
        return false;
    if (c.SOB == 100 && r.SOB != 1 && r.SOB != 9)
        return false;
    if (c.SOB == 101 && r.SOB != 2 && r.SOB != 10)
        return false;
    if (!equalOrUnset(c.GTU, r.GTU) || !equalOrUnset(c.ZEM, r.ZEM) || !equalOrUnset(c.OBS, r.OBS)
        || !equalOrUnset(c.MESTO, r.MESTO) || !equalOrUnset(c.MESTOOBIT, r.MESTOOBIT)
        || !equalOrUnset(c.FONDOVA, r.FONDOVA) || !equalOrUnset(c.SKLOP, r.SKLOP))
        return false;
    // KLUP 1 to 3 compares with the first method and 4 to 5 with the second as 1 to 2. An entry
    // whose methods are still 0 fails any of them.
    switch (c.KLUP) {
    case 1:
    case 2:
    case 3:
        if (entry.KLUP_METOD != c.KLUP)
            return false;
        break;
    case 4:
    case 5:
        if (entry.KLUP_METOD2 != c.KLUP - 3)
            return false;
        break;
    default:
        break;
    }
    if (c.NATURA != 0 && r.NATURA1 != c.NATURA && r.NATURA2 != c.NATURA)
        return false;
    if (c.ZM != 0 && r.ZM != c.ZM && r.ZM2 != c.ZM)
        return false;
    if (c.AREA != 0 && !compareOrPass(r.AREA, c.AREA, c.AREA_KIND))
        return false;
    if (c.ZAPAS != 0) {
        uint32_t stock = 0;
        for (int i = 0; i < kRows; ++i)
            stock += r.V[i];
        if (!compareOrPass(stock, c.ZAPAS, c.ZAPAS_KIND))
            return false;
    }
    if (!compositionPasses(c, r) || !futureCompositionPasses(c, r) || !purposesPass(c, r) || !cuttingsPass(c, r))
        return false;
    if (c.PRC != 0 && !compareOrPass(r.PRC, c.PRC, c.PRC_KIND))
        return false;
    if (c.BEZ_POLZV && !withoutUsePasses(r))
        return false;
    if (!equalOrUnset(c.SYSTOIANIE, r.SYSTOIANIE) || !equalOrUnset(c.STROEJ, r.STROEJ))
        return false;
    // A range criterion is active only while its FROM is non-zero. A set FROM whose kind is still
    // NoKind fails every record, since compareRange fails unknown kinds.
    if (c.NELES_FROM != 0 && !compareRange(r.NELES, c.NELES_FROM, c.NELES_TO, c.NELES_KIND))
        return false;
    if (c.NADM_VIS_FROM != 0 && !compareRange(r.NADM_VIS, c.NADM_VIS_FROM, c.NADM_VIS_TO, c.NADM_VIS_KIND))
        return false;
    if (c.NAKLON_FROM != 0 && !compareRange(r.NAKLON, c.NAKLON_FROM, c.NAKLON_TO, c.NAKLON_KIND))
        return false;
    if (!equalOrUnset(c.IZLOJENIE, r.IZLOJENIE) || !equalOrUnset(c.RELEF, r.RELEF)
        || !equalOrUnset(c.POCHVA, r.POCHVA) || !equalOrUnset(c.OSN_SKALA, r.OSN_SKALA)
        || !equalOrUnset(c.OBLAST, r.OBLAST) || !equalOrUnset(c.BOGAT, r.BOGAT) || !equalOrUnset(c.VLAGA, r.VLAGA)
        || !equalOrUnset(c.DYLBO, r.DYLBO) || !equalOrUnset(c.PLYTN, r.PLYTN) || !equalOrUnset(c.KAMEN, r.KAMEN)
        || !equalOrUnset(c.MEH_SYS, r.MEH_SYS) || !equalOrUnset(c.PODPOIAS, r.PODPOIAS)
        || !equalOrUnset(c.PASHA, r.PASHA))
        return false;
    if ((c.MARKED && r.MARK != 1) || (c.NOVOUSTOENA && r.NOVOUSTOENA != 1) || (c.GR_STROEJ && r.GR_STROEJ != 1)
        || (c.LESFOND && r.LESFOND != 1))
        return false;
    if (!equalOrUnset(c.EROZ_ST, r.EROZ_ST))
        return false;
    if (c.EROZTIP != 0 && r.EROZTIP1 != c.EROZTIP && r.EROZTIP2 != c.EROZTIP)
        return false;
    // This test comes last, so the name conversion and the look-up run only for records that
    // passed every other test.
    if (!c.IMOT.isEmpty() && !imotPasses(c, r))
        return false;
    return true;
}
