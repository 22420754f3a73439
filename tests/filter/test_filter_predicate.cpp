/*
 * Checks yrdFilter, which decides whether a subcompartment record, together with its calipering
 * entry, meets a set of filter criteria. It also checks the helpers whose results the search uses:
 * storey numbering by GetEtaj, stand kind by CalcVidNasajdenie, PrepareFilterLookups and the
 * property-number lookup against a property table. Most cases start from baseRecord, apply a
 * record edit and a criteria edit to default TFilterCriteria, and compare the outcome. The name
 * tables and letter codes are set up once for the whole suite.
 */
#include "filter/FilterPredicate.h"

#include "core/project/PropertiesTable.h"
#include "core/record/LetterCodes.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/record/SubcompartmentNames.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using RecordEdit = std::function<void(TPodotdelRec &)>;
using CriteriaEdit = std::function<void(TFilterCriteria &)>;

class FilterPredicateTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Loaded once per suite, before the record builders below convert subcompartment letters
        // and damage text.
        ASSERT_TRUE(LoadNames(QStringLiteral(QTA_PROGRAM_DIR)));
        ASSERT_TRUE(BuildPodotdelNames());
        InitLetterCodes();
    }
};

// Converts damage text to a ZS value. Text that does not convert gives -1, a value no case below
// expects.
int64_t damage(const char16_t *text)
{
    return ZSTextToValue(QString::fromUtf16(text)).value_or(-1);
}

// A three-value initializer {drv, uch, etaj} leaves origin at 1 and age, stock and damage at zero.
// StandKinds passes origin 2 for culture origin.
struct Row {
    uint16_t drv;
    uint8_t uch;
    uint8_t etaj;
    uint8_t pr = 1;
    uint16_t age = 0;
    uint16_t v = 0;
    int64_t zs = 0;
};

// The rows replace the whole current composition.
void setRows(TPodotdelRec &r, std::initializer_list<Row> rows)
{
    // Every row is cleared first, so no row of the earlier composition survives. The list must not
    // be longer than kCompositionRows.
    for (int k = 0; k < kCompositionRows; ++k) {
        r.DRV[k] = 0;
        r.UCH[k] = 0;
        r.ETAJ[k] = 0;
        r.PR[k] = 0;
        r.AGE[k] = 0;
        r.V[k] = 0;
        r.ZS[k] = 0;
    }
    int i = 0;
    for (const Row &row : rows) {
        r.DRV[i] = row.drv;
        r.UCH[i] = row.uch;
        r.ETAJ[i] = row.etaj;
        r.PR[i] = row.pr;
        r.AGE[i] = row.age;
        r.V[i] = row.v;
        r.ZS[i] = row.zs;
        ++i;
    }
}

// A forested subcompartment of 5.0 ha: white pine 7 (60 years) and beech 3 (50 years)
// in storey 1, 200 m³ in all.
TPodotdelRec baseRecord()
{
    // AREA 50 is read by the cases as 5.0 ha. The two rows' V values of 150 and 50 sum to the 200
    // m³ that the stock case tests. PREDN holds purposes 7, 1 and 3 in slot order.
    TPodotdelRec r{};
    ClearPodotdelRecord(r);
    r.OTD = 12;
    r.POD = PodotdelNameToCode(QStringLiteral("б"));
    r.AREA = 50;
    r.VP = 1;
    r.SK = 3;
    r.SOB = 9;
    r.MESTO = 5;
    r.NADM_VIS = 800;
    r.NAKLON = 20;
    r.NELES = 10;
    r.PREDN[0] = 7;
    r.PREDN[1] = 1;
    r.PREDN[2] = 3;
    setRows(r, {{1, 7, 1, 1, 60, 150}, {11, 3, 1, 1, 50, 50}});
    return r;
}

// klup is the calipering entry passed beside the record. It stays empty unless a case supplies one
// with the record's OTD of 12.
struct Case {
    const char *name;
    RecordEdit record;
    CriteriaEdit criteria;
    bool passes;
    TFilterKlupRec klup = {};
};

// Record edit for the cases that test the base record unchanged.
const RecordEdit same = [](TPodotdelRec &) {};

TEST_F(FilterPredicateTest, CriteriaAloneAndTogether)
{
    // Default criteria exclude VP 10, so the nothing-set case needs AREA_MODE 1. A second field
    // such as PP2, NATURA2, ZM2 or EROZTIP2 matches like the first. The area maximum includes its
    // value, while the age maximum is strict and skips rows without age. An out-of-range AREA_KIND
    // is no test, but an out-of-range or missing altitude or unfit-for-forest kind fails. Stock
    // sums V over the rows without 16-bit wrap: 60000 + 60000 reaches 100000. A purpose held twice
    // counts twice, and the tenth cutting slot is never looked at.
    const Case cases[] = {
        {"nothing set, all areas", same, [](TFilterCriteria &c) { c.AREA_MODE = 1; }, true},
        {"timber-producing excludes VP 10", [](TPodotdelRec &r) { r.VP = 10; }, [](TFilterCriteria &) {}, false},
        {"forested excludes dwarf pine", [](TPodotdelRec &r) { r.VP = 6; }, [](TFilterCriteria &c) { c.AREA_MODE = 2; }, false},
        {"forested + dwarf pine takes VP 6", [](TPodotdelRec &r) { r.VP = 6; }, [](TFilterCriteria &c) { c.AREA_MODE = 3; }, true},
        {"unforested from VP 7", [](TPodotdelRec &r) { r.VP = 7; }, [](TFilterCriteria &c) { c.AREA_MODE = 4; }, true},
        {"unforested rejects VP 6", [](TPodotdelRec &r) { r.VP = 6; }, [](TFilterCriteria &c) { c.AREA_MODE = 4; }, false},
        {"economic class equal", same, [](TFilterCriteria &c) { c.SK = 3; }, true},
        {"economic class other", same, [](TFilterCriteria &c) { c.SK = 4; }, false},
        {"soil preparation in second slot", [](TPodotdelRec &r) { r.PP2 = 4; }, [](TFilterCriteria &c) { c.PP = 4; }, true},
        {"ownership group 100 takes 9", same, [](TFilterCriteria &c) { c.SOB = 100; }, true},
        {"ownership group 100 refuses 2", [](TPodotdelRec &r) { r.SOB = 2; }, [](TFilterCriteria &c) { c.SOB = 100; }, false},
        {"ownership group 101 takes 10", [](TPodotdelRec &r) { r.SOB = 10; }, [](TFilterCriteria &c) { c.SOB = 101; }, true},
        {"ownership 102 is no test", same, [](TFilterCriteria &c) { c.SOB = 102; }, true},
        {"full calipering", same, [](TFilterCriteria &c) { c.KLUP = 1; }, true, {12, 2, 1, 0}},
        {"full calipering missing", same, [](TFilterCriteria &c) { c.KLUP = 1; }, false},
        {"second method BDq", same, [](TFilterCriteria &c) { c.KLUP = 4; }, true, {12, 2, 3, 1}},
        {"Natura zone in second field", [](TPodotdelRec &r) { r.NATURA2 = 5; }, [](TFilterCriteria &c) { c.NATURA = 5; }, true},
        {"protected site in second field", [](TPodotdelRec &r) { r.ZM2 = 3; }, [](TFilterCriteria &c) { c.ZM = 3; }, true},
        {"area maximum 5.0 ha takes 5.0", same, [](TFilterCriteria &c) { c.AREA = 50; c.AREA_KIND = 0; }, true},
        {"area minimum 5.1 ha", same, [](TFilterCriteria &c) { c.AREA = 51; c.AREA_KIND = 1; }, false},
        {"area kind outside is no test", same, [](TFilterCriteria &c) { c.AREA = 51; c.AREA_KIND = 7; }, true},
        {"stock sums V, not VK", [](TPodotdelRec &r) { r.VK[0] = 900; }, [](TFilterCriteria &c) { c.ZAPAS = 200; c.ZAPAS_KIND = 2; }, true},
        {"stock above 65535 does not wrap",
         [](TPodotdelRec &r) { setRows(r, {{1, 5, 1, 1, 60, 60000}, {11, 5, 1, 1, 60, 60000}}); },
         [](TFilterCriteria &c) { c.ZAPAS = 100000; c.ZAPAS_KIND = 1; }, true},
        {"age max 60 refuses the row aged 60 but the beech is 50", same,
         [](TFilterCriteria &c) { c.AGE = 60; c.AGE_KIND = 0; }, true},
        {"age max 50 refuses rows of 50 and rows without age", same,
         [](TFilterCriteria &c) { c.AGE = 50; c.AGE_KIND = 0; }, false},
        {"species and age on the same row", same,
         [](TFilterCriteria &c) { c.DRV = 11; c.AGE = 60; c.AGE_KIND = 2; }, false},
        {"species and age on the same row, matching", same,
         [](TFilterCriteria &c) { c.DRV = 11; c.AGE = 50; c.AGE_KIND = 2; }, true},
        {"leading row only: beech is not leading", same,
         [](TFilterCriteria &c) { c.LEADING = true; c.DRV = 11; }, false},
        {"leading row only: pine leads", same,
         [](TFilterCriteria &c) { c.LEADING = true; c.DRV = 1; c.UCH = 7; }, true},
        {"leading row needs a participation", [](TPodotdelRec &r) { setRows(r, {{1, 0, 0}}); },
         [](TFilterCriteria &c) { c.LEADING = true; c.PR = 1; }, false},
        {"damage kind of the cause letter", [](TPodotdelRec &r) { r.ZS[1] = damage(u"л1с"); },
         [](TFilterCriteria &c) { c.POV = 18; }, true},
        {"undamaged", same, [](TFilterCriteria &c) { c.POV = 101; }, true},
        {"damaged", [](TPodotdelRec &r) { r.ZS[1] = damage(u"л1с"); }, [](TFilterCriteria &c) { c.POV = 102; }, true},
        {"damaged, none", same, [](TFilterCriteria &c) { c.POV = 102; c.DRV = 1; }, false},
        {"future composition, one row holds both", [](TPodotdelRec &r) { r.BS_DRV[1] = 11; r.BS_UCH[1] = 4; },
         [](TFilterCriteria &c) { c.BS_DRV = 11; c.BS_UCH = 4; }, true},
        {"future composition, values on different rows",
         [](TPodotdelRec &r) { r.BS_DRV[0] = 11; r.BS_UCH[0] = 6; r.BS_DRV[1] = 1; r.BS_UCH[1] = 4; },
         [](TFilterCriteria &c) { c.BS_DRV = 11; c.BS_UCH = 4; }, false},
        {"purposes 3 and 7 in 7, 1, 3", same,
         [](TFilterCriteria &c) { c.PREDN = {3, 7}; c.PREDN_COUNT = 2; }, true},
        {"purposes 3 and 7, only 3 held", [](TPodotdelRec &r) { r.PREDN[0] = 3; r.PREDN[1] = 0; r.PREDN[2] = 0; },
         [](TFilterCriteria &c) { c.PREDN = {3, 7}; c.PREDN_COUNT = 2; }, false},
        {"purposes inverted", same,
         [](TFilterCriteria &c) { c.PREDN = {3, 7}; c.PREDN_COUNT = 2; c.PREDN_INVERSE = true; }, false},
        {"purposes inverted, only 3 held", [](TPodotdelRec &r) { r.PREDN[0] = 3; r.PREDN[1] = 0; r.PREDN[2] = 0; },
         [](TFilterCriteria &c) { c.PREDN = {3, 7}; c.PREDN_COUNT = 2; c.PREDN_INVERSE = true; }, true},
        {"a purpose held twice counts twice", [](TPodotdelRec &r) { r.PREDN[1] = 3; },
         [](TFilterCriteria &c) { c.PREDN = {3}; c.PREDN_COUNT = 1; }, false},
        {"leading purpose", same, [](TFilterCriteria &c) { c.PREDN = {7, 5}; c.PREDN_COUNT = 2; c.PREDN_MODE = 1; }, true},
        {"non-leading purposes skip slot 1", same,
         [](TFilterCriteria &c) { c.PREDN = {7}; c.PREDN_COUNT = 1; c.PREDN_MODE = 2; }, false},
        {"cutting kinds", [](TPodotdelRec &r) { r.SECH[0] = 201; r.SECH[1] = 211; r.SECH[2] = 205; },
         [](TFilterCriteria &c) { c.SECH = {205, 201}; c.SECH_COUNT = 2; }, true},
        {"a cut in the tenth slot is not looked at", [](TPodotdelRec &r) { r.SECH[9] = 205; },
         [](TFilterCriteria &c) { c.SECH = {205}; c.SECH_COUNT = 1; }, false},
        {"cuts without use", [](TPodotdelRec &r) { r.SECH[0] = 201; }, [](TFilterCriteria &c) { c.BEZ_POLZV = true; }, true},
        {"cuts with use", [](TPodotdelRec &r) { r.SECH[0] = 201; r.POLZ[0] = 10; },
         [](TFilterCriteria &c) { c.BEZ_POLZV = true; }, false},
        {"altitude range", same,
         [](TFilterCriteria &c) { c.NADM_VIS_FROM = 700; c.NADM_VIS_TO = 900; c.NADM_VIS_KIND = 3; }, true},
        {"altitude range ending at the value", same,
         [](TFilterCriteria &c) { c.NADM_VIS_FROM = 700; c.NADM_VIS_TO = 800; c.NADM_VIS_KIND = 3; }, true},
        {"altitude range starting at the value", same,
         [](TFilterCriteria &c) { c.NADM_VIS_FROM = 800; c.NADM_VIS_TO = 900; c.NADM_VIS_KIND = 3; }, true},
        {"altitude range just below the value", same,
         [](TFilterCriteria &c) { c.NADM_VIS_FROM = 700; c.NADM_VIS_TO = 799; c.NADM_VIS_KIND = 3; }, false},
        {"slope range ending at the value", same,
         [](TFilterCriteria &c) { c.NAKLON_FROM = 15; c.NAKLON_TO = 20; c.NAKLON_KIND = 3; }, true},
        {"slope range starting at the value", same,
         [](TFilterCriteria &c) { c.NAKLON_FROM = 20; c.NAKLON_TO = 35; c.NAKLON_KIND = 3; }, true},
        {"slope range just above the value", same,
         [](TFilterCriteria &c) { c.NAKLON_FROM = 21; c.NAKLON_TO = 35; c.NAKLON_KIND = 3; }, false},
        {"unfit for forest range ending at the value", same,
         [](TFilterCriteria &c) { c.NELES_FROM = 5; c.NELES_TO = 10; c.NELES_KIND = 3; }, true},
        {"unfit for forest range starting at the value", same,
         [](TFilterCriteria &c) { c.NELES_FROM = 10; c.NELES_TO = 100; c.NELES_KIND = 3; }, true},
        {"altitude kind outside fails", same, [](TFilterCriteria &c) { c.NADM_VIS_FROM = 700; c.NADM_VIS_KIND = 9; }, false},
        {"slope minimum", same, [](TFilterCriteria &c) { c.NAKLON_FROM = 25; c.NAKLON_KIND = 1; }, false},
        {"unfit for forest without a kind fails", same, [](TFilterCriteria &c) { c.NELES_FROM = 5; }, false},
        {"unfit for forest equal", same, [](TFilterCriteria &c) { c.NELES_FROM = 10; c.NELES_KIND = 2; }, true},
        {"marked only", same, [](TFilterCriteria &c) { c.MARKED = true; }, false},
        {"marked only, marked", [](TPodotdelRec &r) { r.MARK = 1; }, [](TFilterCriteria &c) { c.MARKED = true; }, true},
        {"erosion kind in second field", [](TPodotdelRec &r) { r.EROZTIP2 = 2; }, [](TFilterCriteria &c) { c.EROZTIP = 2; }, true},
        {"combination, one fails", same,
         [](TFilterCriteria &c) { c.SK = 3; c.DRV = 1; c.MESTO = 5; c.AREA = 40; c.AREA_KIND = 1; c.VP = 2; }, false},
        {"combination, all hold", same,
         [](TFilterCriteria &c) { c.SK = 3; c.DRV = 1; c.MESTO = 5; c.AREA = 40; c.AREA_KIND = 1; c.VP = 1; }, true},
    };
    // Each case starts from a fresh base record and default criteria, so no edit leaks into the
    // next case. The case name is streamed to identify a failure.
    for (const Case &test : cases) {
        TPodotdelRec record = baseRecord();
        test.record(record);
        TFilterCriteria criteria;
        test.criteria(criteria);
        EXPECT_EQ(yrdFilter(record, test.klup, criteria), test.passes) << test.name;
    }
}

TEST_F(FilterPredicateTest, DamageValues11And110NeverMatchAKind)
{
    for (int64_t value : {int64_t(11), int64_t(110)}) {
        TPodotdelRec record = baseRecord();
        record.ZS[0] = value;
        // Kinds 2 through 32 are all tried. Neither value belongs to any kind, yet both count as
        // damaged under POV 102.
        for (uint16_t kind = 2; kind <= 32; ++kind) {
            TFilterCriteria c;
            c.POV = kind;
            EXPECT_FALSE(yrdFilter(record, {}, c)) << value << " " << kind;
        }
        TFilterCriteria damaged;
        damaged.POV = 102;
        EXPECT_TRUE(yrdFilter(record, {}, damaged)) << value;
    }
}

TEST_F(FilterPredicateTest, StoreysAsTheSearchSeesThem)
{
    // StoreyNumbers holds one storey number per composition row, as GetEtaj assigns them.
    struct StoreyCase {
        const char *name;
        std::initializer_list<Row> rows;
        StoreyNumbers expected;
    };
    // Participations add up per storey: 6 + 4 closes storey 1, and the next row opens storey 2.
    // Rows without participation before the first participation get -1. A row without
    // participation inside an unfinished storey gets 0, and the next row starts storey 1 again.
    // Single trees with stock after a full storey get 0, and unused rows stay 0.
    const StoreyCase cases[] = {
        {"one storey", {{1, 7, 1}, {11, 3, 1}}, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"overstorey rows above the first participation", {{1, 0, 0}, {11, 10, 1}}, {-1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"two storeys", {{1, 6, 1}, {11, 4, 1}, {14, 10, 2}}, {1, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a row without participation breaks an unfinished storey",
         {{1, 6, 1}, {2, 0, 0}, {11, 4, 1}}, {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"single trees after storey 1 with stock stay without storey",
         {{1, 10, 1}, {11, 0, 0, 1, 0, 20}}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const StoreyCase &test : cases) {
        TPodotdelRec record{};
        setRows(record, test.rows);
        EXPECT_EQ(GetEtaj(record), test.expected) << test.name;
    }
}

TEST_F(FilterPredicateTest, StoreyChoices)
{
    TPodotdelRec record{};
    // By the numbering tested above, this is an overstorey row of species 1, storey 1 of species
    // 11 and storey 2 of species 14.
    setRows(record, {{1, 0, 0}, {11, 10, 1}, {14, 10, 2}});
    // Every storey choice from 1 to 4 finds a row in this record.
    const std::pair<uint16_t, bool> choices[] = {{1, true}, {2, true}, {3, true}, {4, true}};
    for (auto [choice, passes] : choices) {
        TFilterCriteria c;
        c.AREA_MODE = 1;
        c.ETAJ = choice;
        EXPECT_EQ(yrdFilter(record, {}, c), passes) << choice;
    }
    // Species 14 is only in storey 2; the overstorey holds species 1.
    TFilterCriteria c;
    c.AREA_MODE = 1;
    c.DRV = 14;
    // Species 14, which GetEtaj puts in storey 2, is found under choice 3 and not under choice 2,
    // so a choice is not the storey number itself. Choice 1 finds species 1, which stands only in
    // the overstorey row.
    c.ETAJ = 2;
    EXPECT_FALSE(yrdFilter(record, {}, c));
    c.ETAJ = 3;
    EXPECT_TRUE(yrdFilter(record, {}, c));
    c.DRV = 1;
    c.ETAJ = 1;
    EXPECT_TRUE(yrdFilter(record, {}, c));

    // Eleven full rows leave no empty row of storey 0.
    TPodotdelRec full{};
    for (int i = 0; i < kCompositionRows; ++i) {
        full.DRV[i] = 1;
        full.UCH[i] = 10;
    }
    // Reset to defaults so that the DRV and ETAJ values from the checks above do not carry over.
    c = TFilterCriteria();
    c.AREA_MODE = 1;
    c.ETAJ = 4;
    EXPECT_FALSE(yrdFilter(full, {}, c));
}

TEST_F(FilterPredicateTest, StandKinds)
{
    struct KindCase {
        const char *name;
        std::initializer_list<Row> rows;
        StandKind expected;
    };
    // Kinds 1 to 5 follow the storey 1 composition, and origin 2 on a pure row turns kind 1 into
    // 6. An even 5/5 split gives kind 3 with noDominant set, and a row 1 without species gives
    // kind 0.
    const KindCase cases[] = {
        {"pure", {{1, 10, 1}}, {1, 0}},
        {"mixed conifers", {{1, 7, 1}, {2, 3, 1}}, {2, 0}},
        {"conifers lead", {{1, 7, 1}, {11, 3, 1}}, {3, 0}},
        {"broadleaves lead", {{11, 7, 1}, {1, 3, 1}}, {4, 0}},
        {"mixed broadleaves", {{11, 6, 1}, {12, 4, 1}}, {5, 0}},
        {"no dominant species", {{1, 5, 1}, {11, 5, 1}}, {3, 1}},
        {"culture origin adds 5", {{1, 10, 1, 2}}, {6, 0}},
        {"only storey 1 counts", {{1, 7, 1}, {11, 3, 1}, {12, 10, 2}}, {3, 0}},
        {"no species in row 1", {{0, 0, 0}, {1, 10, 1}}, {0, 0}},
    };
    for (const KindCase &test : cases) {
        TPodotdelRec record{};
        setRows(record, test.rows);
        const StandKind kind = CalcVidNasajdenie(record);
        EXPECT_EQ(kind.kind, test.expected.kind) << test.name;
        EXPECT_EQ(kind.noDominant, test.expected.noDominant) << test.name;

        // The search asks the same through its prepared look-ups.
        TFilterCriteria c;
        c.AREA_MODE = 1;
        // VN 100 asks for stands without a dominant species; the other cases ask for the computed
        // kind. PrepareFilterLookups runs before yrdFilter, and the kind-0 case is not searched.
        c.VN = test.expected.noDominant ? 100 : test.expected.kind;
        PrepareFilterLookups(c);
        if (c.VN != 0) {
            EXPECT_TRUE(yrdFilter(record, {}, c)) << test.name;
        }
    }
}

TEST_F(FilterPredicateTest, PropertyNumberComparedAsAValue)
{
    TestDir dir;
    // Creates the property table in a temporary folder; it is closed at the end of the test.
    ASSERT_TRUE(CreateImotiTable(dir.path()));
    DbfTable &table = imotiTable();
    auto addRow = [&](int otd, const QString &pod, const QString &id) {
        DbfRow row = table.newRow();
        row.setInteger(u"OTD", otd);
        row.setText(u"POD", pod);
        row.setText(u"IMOT_ID", id);
        // The test expects append to give a non-negative result for each row.
        ASSERT_GE(table.append(row), 0);
    };
    // 12:б owns 123.45, the quoted text belongs to 12:в and 777 to 13:б, so only the first number
    // belongs to the base record.
    addRow(12, QStringLiteral("б"), QStringLiteral("123.45"));
    addRow(12, QStringLiteral("в"), QStringLiteral("' OR '1'='1"));
    addRow(13, QStringLiteral("б"), QStringLiteral("777"));

    const TPodotdelRec record = baseRecord();
    // 123 fails against 123.45, so the number has to match as a whole, not as a prefix.
    const std::pair<QString, bool> numbers[] = {
        {QStringLiteral("123.45"), true},
        {QStringLiteral("777"), false},      // held by another subcompartment only
        {QStringLiteral("' OR '1'='1"), false}, // a quote is only a character
        {QStringLiteral("123"), false},
    };
    for (const auto &[number, passes] : numbers) {
        TFilterCriteria c;
        c.AREA_MODE = 1;
        c.IMOT = number;
        // Each number is checked before and after PrepareFilterLookups, and both paths must give
        // the same answer.
        EXPECT_EQ(yrdFilter(record, {}, c), passes) << number.toStdString();
        PrepareFilterLookups(c);
        EXPECT_EQ(yrdFilter(record, {}, c), passes) << number.toStdString() << " prepared";
    }
    CloseImotiTable();
}

} // namespace
