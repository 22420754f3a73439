/*
 * Decides a Natura 2000 habitat code for a subcompartment record by running an ordered table of
 * rules over a prepared view of that record. Stand copies the record once and groups its rows by
 * storey. It fills blank origins of storey-1 rows from the storey-1 row above, and carries the
 * last known age down all rows. Each rule reads only that view, together with the directorate and
 * unit numbers. A rule applies when its region filter admits the directorate and its predicate
 * holds. GetHabitat returns the first such rule's code, so table order decides between overlapping
 * rules, and GetPossibleHabitat checks three looser conditions.
 */
#include "derivations/habitats/HabitatRules.h"

#include "core/record/Storeys.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

namespace {

using Codes = std::initializer_list<int>;

bool in(int value, Codes set)
{
    return std::find(set.begin(), set.end(), value) != set.end();
}

// The record as the rules read it: storeys grouped, origins carried down the first
// storey, ages carried down every row.
struct Stand {
    // The record is copied so that filling in origins never touches the caller's record.
    TPodotdelRec rec{};
    StoreyNumbers storeys{};
    bool complete = false;
    // carriedAge[r] is the age of row r or, when that is 0, the age of the nearest row above that
    // has one. Rows before any age get 0.
    std::array<int, kCompositionRows> carriedAge{};

    explicit Stand(const TPodotdelRec &record) : rec(record)
    {
        storeys = GetStoreyNumbers(rec);
        complete = SS_IsFilled(rec);
        int age = 0;
        uint8_t origin = 0;
        for (int r = 0; r < kCompositionRows; ++r) {
            // With AGE 60, 0, 40 the carried ages are 60, 60, 40.
            if (rec.AGE[r] > 0)
                age = rec.AGE[r];
            carriedAge[r] = age;
            // Origins pass only through storey-1 rows: storey-1 PR values 1, 0, 3 read as 1, 1, 3,
            // and a row of another storey neither takes an origin nor passes one on.
            if (storeys[r] != 1)
                continue;
            if (rec.PR[r] == 0)
                rec.PR[r] = origin;
            else
                origin = rec.PR[r];
        }
    }

    int drv(int r) const { return rec.DRV[r]; }
    int uch(int r) const { return rec.UCH[r]; }
    int pr(int r) const { return rec.PR[r]; }

    // At least one storey-1 row with a participation satisfies the condition.
    template <class Condition>
    bool row(Condition condition) const
    {
        for (int r = 0; r < kCompositionRows; ++r) {
            // A row with zero participation never satisfies row(), so a species listed with no
            // share does not count.
            if (storeys[r] == 1 && uch(r) > 0 && condition(r))
                return true;
        }
        return false;
    }
    bool row(Codes species, int minUch) const
    {
        // minUch is a lower bound on the row's participation. A minUch of 0 still needs a positive
        // participation, because row() checks uch(r) > 0 first.
        return row([&](int r) { return in(drv(r), species) && uch(r) >= minUch; });
    }
    // The participation of the storey-1 rows that satisfy the condition.
    template <class Condition>
    int sum(Condition condition) const
    {
        uint8_t total = 0; // held in one byte, as the rules were written
        for (int r = 0; r < kCompositionRows; ++r) {
            if (storeys[r] == 1 && condition(r))
                total = uint8_t(total + uch(r));
        }
        return total;
    }
    int share(Codes species) const
    {
        // share is the summed storey-1 participation of the listed species: rows of species 65
        // with 2 and 66 with 1 give 3 for kRiverside.
        return sum([&](int r) { return in(drv(r), species); });
    }

    int vp() const { return rec.VP; }
    int vg() const { return rec.VG; }
    int altitude() const { return rec.NADM_VIS; }
    bool forestedKind() const { return vp() == 1 || vp() == 2; }
    bool bedrockB() const { return in(rec.OSN_SKALA, {7, 8, 9, 17, 23, 25, 26, 45, 53, 57, 59, 66}); }
    bool soilS() const { return in(rec.POCHVA, {14, 15, 16, 17, 24, 27}); }
    bool soil1to5() const { return rec.POCHVA >= 1 && rec.POCHVA <= 5; }
};

// These lists are shared by several rules, and kListF also by GetPossibleHabitat, so a change here
// moves all of them together. 91BA needs the unit outside kListG and 9270 needs it inside, so one
// unit can reach at most one of the two.
constexpr Codes kListW = {21, 65, 66, 67, 70, 71, 72, 82, 83, 85, 106, 120, 146, 149};
constexpr Codes kListF = {14, 18, 19, 60, 62, 76, 77, 79, 89, 91, 121};
constexpr Codes kListG = {10203, 10207, 10216, 10603, 11403, 11409};
constexpr Codes kRiverside = {65, 66, 106, 132, 133, 134, 146, 149};

// rule91F0 and rule92A0 are the parts of those rules that GetPossibleHabitat also checks; the
// table adds each rule's exclusion on top.
bool rule91F0(const Stand &s)
{
    return s.row(kListF, 1) && s.forestedKind() && s.soil1to5();
}

bool rule92A0(const Stand &s)
{
    return s.share(kRiverside) >= 3 && s.forestedKind() && s.soil1to5() && s.altitude() <= 200;
}

enum class Regions { Any, Only, Except };

// rdgids holds the directorate numbers that regions filters by; the predicate gets the stand and
// the unit number.
struct Rule {
    const char *code;
    Regions regions;
    std::vector<int> rdgids;
    bool (*holds)(const Stand &s, int gsid);
};

// Built once, on the first call. A rule's position is its user-visible number, counted from 1, so
// inserting a rule renumbers every later one. kHabitatRuleCount (33) bounds the indexing and must
// equal the size of this table.
const std::vector<Rule> &rules()
{
    // clang-format off
    static const std::vector<Rule> table = {
        {"4070", Regions::Only, {101, 102, 107, 109, 115}, [](const Stand &s, int) {
            // complete comes from SS_IsFilled, computed when the Stand was built.
            return s.complete && s.vp() == 6; }},
        {"4080", Regions::Only, {102, 107, 109, 115}, [](const Stand &s, int) {
            // row({65}, 0) needs species 65 in storey 1 with any positive share.
            return s.altitude() >= 1700 && s.row({65}, 0); }},
        {"40A0", Regions::Any, {}, [](const Stand &s, int) {
            return s.bedrockB() && s.forestedKind()
                && s.row([&](int r) { return (s.drv(r) == 100 && s.uch(r) >= 3) || (s.drv(r) == 56 && s.uch(r) >= 1); }); }},
        {"5130", Regions::Any, {}, [](const Stand &s, int) {
            return s.row({189}, 6) && s.altitude() <= 1500 && s.bedrockB() && !s.soilS(); }},
        {"5210", Regions::Only, {102, 103, 106, 107, 109, 110, 113, 114, 115}, [](const Stand &s, int) {
            return s.row({189}, 6) && s.altitude() <= 1500 && s.soilS(); }},
        {"9110", Regions::Any, {}, [](const Stand &s, int) {
            // 9110 and 9130 differ only in BOGAT, 1..3 against 4..7; any other BOGAT value reaches
            // neither rule.
            return in(s.rec.BOGAT, {1, 2, 3}) && s.altitude() >= 900 && !s.bedrockB() && s.row({11}, 5); }},
        {"9130", Regions::Any, {}, [](const Stand &s, int) {
            return in(s.rec.BOGAT, {4, 5, 6, 7}) && s.altitude() >= 900 && !s.bedrockB() && s.row({11}, 5); }},
        {"9150", Regions::Any, {}, [](const Stand &s, int) {
            // Among these rules, species 11 at 5 or more is split by bedrock and altitude: with
            // bedrock B it ends here; without it, 9110 or 9130 apply from 900 m, and 91W0 applies
            // below.
            return s.bedrockB() && s.row({11}, 5); }},
        {"9170", Regions::Any, {}, [](const Stand &s, int) {
            // 9170 (above 600 m) and 91G0 (600 m or below) read the same share of species 13 and
            // 17, so altitude splits them within the regions 91G0 admits.
            return s.share({13, 17}) >= 5 && s.altitude() > 600; }},
        {"9180", Regions::Any, {}, [](const Stand &s, int) {
            return s.rec.NAKLON >= 20 && s.share({18, 19, 20, 23, 61, 89, 97, 98, 116, 120}) >= 5
                && s.altitude() >= 300; }},
        {"91AA", Regions::Only, {103, 106, 109, 110, 112, 113, 114}, [](const Stand &s, int) {
            return s.forestedKind() && s.row({28}, 4); }},
        {"91BA", Regions::Any, {}, [](const Stand &s, int gsid) {
            // Species 4 at 4 or more with VP 1, provided none of species 1, 2, 3 or 11 reaches 5
            // in any storey-1 row.
            return !in(gsid, kListG) && s.row({4}, 4) && s.vp() == 1 && !s.row({1, 2, 3, 11}, 5); }},
        {"91CA", Regions::Except, {103, 104, 111}, [](const Stand &s, int) {
            return s.vg() == 1 && s.vp() == 1 && s.altitude() >= 1000 && s.row({1}, 5); }},
        {"91D0", Regions::Any, {}, [](const Stand &s, int) {
            return s.vg() == 1 && s.vp() == 1 && s.altitude() > 1300 && s.rec.POCHVA == 3 && s.row({1, 2, 47}, 1); }},
        {"91Е0", Regions::Only, {101, 104, 105, 108, 111, 116}, [](const Stand &s, int) {
            return s.share(kListW) >= 3 && s.forestedKind() && s.soil1to5() && !s.row(kListF, 1); }},
        {"91Е0", Regions::Only, {102, 103, 106, 107, 109, 110, 112, 113, 114, 115}, [](const Stand &s, int) {
            return s.share(kListW) >= 3 && s.forestedKind() && s.soil1to5() && !s.row(kListF, 1)
                && s.altitude() > 200; }},
        {"91F0", Regions::Any, {}, [](const Stand &s, int) {
            // Reached only when neither 91Е0 entry applied; this entry rejects any kListW species,
            // whatever its share.
            return rule91F0(s) && !s.row(kListW, 1); }},
        {"91G0", Regions::Only, {101, 104, 105, 108, 111, 115, 116}, [](const Stand &s, int) {
            return s.altitude() <= 600 && s.share({13, 17}) >= 5; }},
        {"91H0", Regions::Only, {101, 102, 104, 105, 107, 108, 111, 115, 116}, [](const Stand &s, int) {
            return s.forestedKind() && s.row({28}, 4); }},
        {"91I0", Regions::Only, {101, 104, 105, 108, 111, 116}, [](const Stand &s, int) {
            return in(s.rec.OSN_SKALA, {24, 37}) && s.forestedKind()
                && s.sum([&](int r) { return in(s.drv(r), {16, 76}) && in(s.pr(r), {1, 3}); }) >= 5; }},
        {"91M0", Regions::Any, {}, [](const Stand &s, int) {
            // 91M0 also appears twice: in any region by the share of species 15 and 16, then in
            // the listed regions by species 13 at low altitude. Either entry gives the same code.
            return s.share({15, 16}) >= 5 && s.forestedKind(); }},
        {"91M0", Regions::Only, {102, 103, 106, 107, 109, 110, 113, 114, 115}, [](const Stand &s, int) {
            return s.row({13}, 5) && s.forestedKind() && s.altitude() <= 600; }},
        {"91S0", Regions::Only, {103, 104, 106, 113, 116}, [](const Stand &s, int) {
            return s.forestedKind() && s.row({63}, 4); }},
        {"91W0", Regions::Any, {}, [](const Stand &s, int) {
            return s.altitude() < 900 && !s.bedrockB() && s.row({11}, 5); }},
        {"91Z0", Regions::Any, {}, [](const Stand &s, int) {
            // In 91Z0 and 9260, the origin tested is the carried-down one, so a blank PR in storey
            // 1 counts as the origin of the row above.
            return s.row([&](int r) { return s.drv(r) == 99 && s.uch(r) >= 4 && in(s.pr(r), {1, 3}); })
                && s.forestedKind(); }},
        {"9260", Regions::Any, {}, [](const Stand &s, int) {
            return s.row([&](int r) { return s.drv(r) == 87 && s.uch(r) >= 2 && in(s.pr(r), {1, 3}); })
                && s.forestedKind(); }},
        {"9270", Regions::Any, {}, [](const Stand &s, int gsid) {
            // Species 11 can qualify here only at exactly 4, since 5 or more is excluded by the
            // second clause.
            return in(gsid, kListG) && (s.row({4}, 4) || s.row({11}, 4))
                && !(s.row({1}, 5) || s.row({2}, 5) || s.row({3}, 3) || s.row({11}, 5)); }},
        {"92A0", Regions::Only, {102, 103, 106, 107, 109, 110, 113, 114, 115}, [](const Stand &s, int) {
            // GetPossibleHabitat tests rule92A0 with this same region list but without the kListF
            // exclusion.
            return rule92A0(s) && !s.row(kListF, 1); }},
        {"92C0", Regions::Only, {102, 103, 106, 107, 109, 110, 113, 114, 115}, [](const Stand &s, int) {
            return s.row({113, 115}, 3) && s.forestedKind(); }},
        {"9410", Regions::Except, {103, 104, 111, 116}, [](const Stand &s, int) {
            return s.vg() == 1 && s.vp() == 1 && s.altitude() >= 1200
                && s.row([&](int r) { return s.drv(r) == 2 && s.uch(r) >= 4 && s.carriedAge[r] >= 50; })
                && !(s.row({11}, 5) || s.row({1}, 6) || s.row({4}, 4) || s.row({3}, 3)); }},
        {"9530", Regions::Any, {}, [](const Stand &s, int) {
            return s.vg() == 1 && s.vp() == 1 && s.altitude() >= 350
                && s.row([&](int r) { return s.drv(r) == 3 && s.uch(r) >= 3 && s.pr(r) == 1; })
                && !(s.row({11}, 5) || s.row({1}, 6) || s.row({2}, 5) || s.row({4}, 4)); }},
        {"9560", Regions::Only, {102, 110}, [](const Stand &s, int) {
            return s.vg() == 1 && s.row({36}, 3); }},
        {"95A0", Regions::Only, {102, 105, 107, 108, 109, 110, 113, 115}, [](const Stand &s, int) {
            // Sums only the storey-1 rows of species 5 or 6 with origin 1; a total of 5 or more
            // passes.
            return s.vg() == 1 && s.vp() == 1
                && s.sum([&](int r) { return in(s.drv(r), {5, 6}) && s.pr(r) == 1; }) >= 5; }},
    };
    // clang-format on
    return table;
}

bool regionMatches(const Rule &rule, int rdgid)
{
    // Any ignores rdgids, Only admits the listed numbers, and Except admits all others. For 91CA,
    // directorate 103 fails and 105 passes.
    const bool listed = std::find(rule.rdgids.begin(), rule.rdgids.end(), rdgid) != rule.rdgids.end();
    switch (rule.regions) {
    case Regions::Any: return true;
    case Regions::Only: return listed;
    case Regions::Except: return !listed;
    }
    return false;
}

// A negative stored number becomes a large value that is on no list: -1 reads as 65535.
bool holds(const Rule &rule, const Stand &stand, qint16 rdgid, qint16 gsid)
{
    // The directorate and unit numbers are compared as the unsigned values they are stored as.
    return regionMatches(rule, quint16(rdgid)) && rule.holds(stand, quint16(gsid));
}

// Records outside every zone (when asked) and records under purpose 127 without 128 get
// no habitat.
bool excluded(const TPodotdelRec &rec, bool naturaOnly)
{
    if (naturaOnly && rec.NATURA1 == 0 && rec.NATURA2 == 0)
        return true;
    bool has127 = false;
    bool has128 = false;
    // Every purpose slot is scanned, so 127 and 128 may sit in any position.
    for (uint16_t purpose : rec.PREDN) {
        has127 = has127 || purpose == 127;
        has128 = has128 || purpose == 128;
    }
    return has127 && !has128;
}

} // namespace

QString habitatRuleCode(int rule)
{
    // Rule numbers count from 1, as users see them.
    if (rule < 1 || rule > kHabitatRuleCount)
        return {};
    return QString::fromUtf8(rules()[rule - 1].code);
}

bool habitatRuleHolds(int rule, const TPodotdelRec &record, qint16 rdgid, qint16 gsid)
{
    if (rule < 1 || rule > kHabitatRuleCount)
        return false;
    return holds(rules()[rule - 1], Stand(record), rdgid, gsid);
}

QString GetHabitat(TPodotdelRec rec, qint16 rdgid, qint16 gsid, bool naturaOnly)
{
    if (excluded(rec, naturaOnly))
        return {};
    // The stand is prepared once and shared by every rule.
    const Stand stand(rec);
    for (const Rule &rule : rules()) {
        // Stops at the first rule that holds. A later entry with the same code, as with 91Е0 and
        // 91M0, matters only when the earlier entry fails.
        if (holds(rule, stand, rdgid, gsid))
            return QString::fromUtf8(rule.code);
    }
    return {};
}

QString GetPossibleHabitat(TPodotdelRec rec, qint16 rdgid, bool naturaOnly)
{
    if (excluded(rec, naturaOnly))
        return {};
    const Stand stand(rec);
    QStringList codes;
    if (rule91F0(stand))
        codes.append(QStringLiteral("91F0"));
    // The same region list as rule 92A0 in the table. No unit number is taken, because none of
    // these three checks uses one.
    if (in(quint16(rdgid), {102, 103, 106, 107, 109, 110, 113, 114, 115}) && rule92A0(stand))
        codes.append(QStringLiteral("92A0"));
    // Needs only species 87 at 2 or more, without the origin and VP tests of the table's 9260
    // rule.
    if (stand.row({87}, 2))
        codes.append(QStringLiteral("9260"));
    return codes.join(QStringLiteral(", "));
}

bool SS_IsFilled(const TPodotdelRec &rec)
{
    uint8_t total = 0;
    for (uint8_t participation : rec.UCH)
        total = uint8_t(total + participation);
    // Participations 5, 3, 2 sum to 10 and pass; 5, 3 sum to 8 and fail; all zeros fail through
    // total > 0.
    return total > 0 && total % 10 == 0;
}
