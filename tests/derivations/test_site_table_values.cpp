// The site and stand values from the site-type and growth tables, and the runs that fill
// them record by record.

#include "derivations/sitetables/SiteTableRuns.h"
#include "derivations/sitetables/SiteTableValues.h"

#include "core/nomenclature/MainNomenclature.h"
#include "core/record/SubcompartmentNames.h"

#include "core/taxation/SiteLookups.h"
#include "core/taxation/TaxTables.h"

#include "StandRecord.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each test starts from the same site-type and growth tables, because several tests replace or
// empty these globals; the nomenclatures are loaded only once for the whole suite.
class SiteTableValues : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(LoadNames(QTA_PROGRAM_DIR));
        ASSERT_TRUE(BuildPodotdelNames());
    }
    void SetUp() override
    {
        // Site type 5 gives single numbers for PODOBLAST, BOGAT1 and PODPOYAS1. Site type 6 has an
        // empty BOGAT1 and two sub-belts, 3 and 4. Site type 7 lists "2,3" for richness. Site type
        // 9 has no row, so the tests use it for a site type that is not in the table.
        HabitatTypeTable = TaxTable({u"TMID"_s, u"PODOBLAST"_s, u"BOGAT1"_s, u"BOGAT2"_s, u"PODPOYAS1"_s, u"PODPOYAS2"_s});
        HabitatTypeTable.appendRow({u"5"_s, u"3"_s, u"2"_s, u"3"_s, u"3"_s, u""_s});
        HabitatTypeTable.appendRow({u"6"_s, u""_s, u"всички"_s, u""_s, u"3"_s, u"4"_s});
        HabitatTypeTable.appendRow({u"7"_s, u""_s, u"2,3"_s, u""_s, u"всички"_s, u""_s});
        GrowthTable = TaxTable({u"DV"_s, u"CODE"_s, u"LINK"_s, u"PROIZHOD"_s, u"AGE"_s, u"BMAX"_s, u"B1"_s,
                                u"B2"_s, u"B3"_s, u"B4"_s, u"BMIN"_s});
        // There is one growth row, for species бк, code 11, origin 1 and age 20. A row whose
        // species, origin or age has no match here gets no class.
        GrowthTable.appendRow({u"бк"_s, u"11"_s, u"-"_s, u"1"_s, u"20"_s, u"14"_s, u"12"_s, u"10"_s, u"8"_s,
                               u"6"_s, u"4"_s});
    }
    void TearDown() override
    {
        // The tables are emptied so that later suites do not see these rows.
        HabitatTypeTable = TaxTable();
        GrowthTable = TaxTable();
    }

    // The record is in compartment 3 with VP 1 and AREA 12. The runs below report it as "3:"
    // followed by the subcompartment letter, so pod 1 appears as "3:а" and pod 3 as "3:в".
    static TPodotdelRec record(int pod, int site)
    {
        TPodotdelRec rec{};
        rec.OTD = 3;
        rec.POD = quint16(pod);
        rec.MESTO = quint16(site);
        rec.VP = 1;
        rec.AREA = 12;
        return rec;
    }
};

// These are kind codes for autoInputKind. Code 8 fills BOGAT and code 1 fills the sub-region from
// the table. Codes 3 and 5 have no column in the table, so they never yield a value.
constexpr int kPodoblast = 1, kMehan = 3, kKamen = 5, kBogat = 8;

} // namespace

TEST_F(SiteTableValues, AutomaticInput)
{
    // expected is what autoInputValue returns, and nullopt means nothing is written. With
    // overwrite set, a value equal to the table's (2) or a missing one (0) still yields nothing.
    // With neither option set, every case yields nothing.
    struct Case {
        const char *what;
        int kind;
        int site;
        int present;
        bool onlyMissing, overwrite;
        std::optional<quint8> expected;
    } const cases[] = {
        {"missing value filled", kBogat, 5, 0, true, false, 2},
        {"missing sub-region filled", kPodoblast, 5, 0, true, false, 3},
        {"set value kept when only missing ones are filled", kBogat, 5, 4, true, false, std::nullopt},
        {"no site type", kBogat, 0, 0, true, false, std::nullopt},
        {"set value replaced", kBogat, 5, 4, false, true, 2},
        {"table value already there", kBogat, 5, 2, false, true, std::nullopt},
        {"missing value stays missing when overwriting", kBogat, 5, 0, false, true, std::nullopt},
        {"neither option", kBogat, 5, 4, false, false, std::nullopt},
        {"table has no number", kBogat, 6, 0, true, false, std::nullopt},
        {"table lists two values", kBogat, 7, 0, true, false, std::nullopt},
        {"site type not in the table", kBogat, 9, 0, true, false, std::nullopt},
        {"set value kept when the table has none", kBogat, 6, 4, false, true, std::nullopt},
        {"mechanical composition is not in the table", kMehan, 5, 0, true, false, std::nullopt},
        {"stoniness is not in the table", kKamen, 5, 3, false, true, std::nullopt},
    };
    for (const Case &c : cases) {
        const AutoInputKind *kind = autoInputKind(c.kind);
        ASSERT_NE(kind, nullptr);
        TPodotdelRec rec{};
        rec.MESTO = quint16(c.site);
        // The value is written through the kind's member pointer, so one loop covers every field
        // kind.
        rec.*kind->field = quint8(c.present);
        EXPECT_EQ(autoInputValue(rec, *kind, c.onlyMissing, c.overwrite), c.expected) << c.what;
    }
    // Codes 0 and 11 have no kind, while code 10 does.
    EXPECT_EQ(autoInputKind(0), nullptr);
    EXPECT_EQ(autoInputKind(11), nullptr);
    EXPECT_STREQ(autoInputKind(10)->caption, "Почва");
}

TEST_F(SiteTableValues, SubBeltFromTheAllowedValues)
{
    // The helper returns how many sub-belts the site type allows and the value chosen. Site 5
    // gives one sub-belt, 3. Site 6 lists 3 and 4, giving count 2 and value 4. "всички" and a
    // missing site type both give (0, 0).
    const auto choice = [](quint16 site) {
        const SubBeltChoice c = subBeltChoice(GetHabitatAttrText(site, u"PODPOIAS"_s));
        return std::pair(c.count, c.value);
    };
    EXPECT_EQ(choice(5), std::pair(1, 3));
    EXPECT_EQ(choice(6), std::pair(2, 4));
    EXPECT_EQ(choice(7), std::pair(0, 0));
    EXPECT_EQ(choice(9), std::pair(0, 0));
    // The non-numeric "x" is not counted, so "3,x" allows one sub-belt.
    EXPECT_EQ(subBeltChoice(u"3,x"_s).count, 1);
}

TEST_F(SiteTableValues, BonitetRowsCarryOriginAgeAndHeight)
{
    TPodotdelRec rec{};
    // r is 1-based. H is stored in tenths of a metre, so 110 is read as a height of 11.0 m.
    const auto row = [&](int r, int species, int participation, int origin, int age, int height, int bonitet) {
        rec.DRV[r - 1] = quint16(species);
        rec.UCH[r - 1] = quint8(participation);
        rec.PR[r - 1] = quint8(origin);
        rec.AGE[r - 1] = quint16(age);
        rec.H[r - 1] = quint16(height);
        rec.B[r - 1] = quint8(bonitet);
    };
    row(1, 11, 6, 1, 20, 110, 0);  // 11 m: class 2
    row(2, 11, 4, 0, 0, 0, 4);     // the origin, age and height of row 1
    row(3, 99, 10, 1, 20, 50, 0); // a species the table lacks
    row(4, 11, 0, 1, 20, 50, 0);   // no participation
    row(5, 11, 5, 5, 20, 50, 0);   // origin 5: the table gives no class

    // Rows 3 (a species not in the table) and 4 (zero participation) are left out. Row 2 has zero
    // origin, age and height, so it takes row 1's origin 1, age 20 and height 11.0 and gets the
    // same class, 2. Row 5 is listed with class 0.
    const QList<TableBonitet> all = tableBonitets(rec, false);
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].row, 1);
    EXPECT_EQ(all[0].bonitet, 2);
    EXPECT_EQ(all[1].row, 2);
    EXPECT_EQ(all[1].origin, 1);
    EXPECT_EQ(all[1].age, 20);
    EXPECT_DOUBLE_EQ(all[1].height, 11.0);
    EXPECT_EQ(all[1].bonitet, 2);
    EXPECT_EQ(all[2].row, 5);
    EXPECT_EQ(all[2].bonitet, 0);

    // Row 2 already holds class 4, so it drops out when only missing classes are asked for.
    const QList<TableBonitet> missing = tableBonitets(rec, true);
    ASSERT_EQ(missing.size(), 2);
    EXPECT_EQ(missing[0].row, 1);
    EXPECT_EQ(missing[1].row, 5);

    GrowthTable = TaxTable();
    EXPECT_TRUE(tableBonitets(rec, false).isEmpty());
}

TEST_F(SiteTableValues, EmptyTablesAreNamedAsMissing)
{
    // A table with a header but no rows counts as missing, just like an empty one.
    EXPECT_TRUE(siteTypeTableMissingLine().isEmpty());
    EXPECT_TRUE(growthTableMissingLine().isEmpty());
    HabitatTypeTable = TaxTable();
    GrowthTable = TaxTable({u"CODE"_s});
    EXPECT_TRUE(siteTypeTableMissingLine().startsWith(u"Липсва таблица на месторастенията (habitattype.csv)"_s));
    EXPECT_TRUE(growthTableMissingLine().startsWith(u"Липсва таблица на растежа (growth.csv)"_s));
}

TEST_F(SiteTableValues, AutomaticInputRunNamesTheNewValue)
{
    // Kind 8 fills BOGAT. Site type 5 gives 2, which is written only where BOGAT is 0. changeText
    // names the new value through the "ocb" nomenclature.
    AutoInputOptions options;
    options.kind = 8; // richness
    AutoInputRun run(options);
    EXPECT_EQ(run.kindCaption(), u"БОГАТСТВО"_s);
    TPodotdelRec missing = record(1, 5);
    TPodotdelRec set = record(2, 5);
    set.BOGAT = 4;
    EXPECT_TRUE(run.apply(missing));
    EXPECT_EQ(missing.BOGAT, 2);
    EXPECT_EQ(run.changeText(missing), u"нова стойност: "_s + NameCodeToPrint(u"ocb"_s, 2));
    EXPECT_FALSE(run.apply(set));

    // record() leaves MARK unset, so a run over marked records only changes nothing.
    options.markedOnly = true;
    AutoInputRun marked(options);
    TPodotdelRec unmarked = record(1, 5);
    EXPECT_FALSE(marked.apply(unmarked));
}

TEST_F(SiteTableValues, SubBeltOnlyWhenTheSiteTypeAllowsOne)
{
    // Site 5 allows one sub-belt, so 3 is written, counted as determined and given a memo line.
    // Site 6 allows two, so that record is skipped and a memo line gives the count. A missing site
    // type goes to the log instead. The unforested record (VP 8) adds nothing to the memo, the log
    // or either counter.
    SubBeltRun run({});
    TPodotdelRec one = record(1, 5);
    TPodotdelRec two = record(2, 6);
    TPodotdelRec noSite = record(3, 0);
    TPodotdelRec unforested = record(4, 0);
    unforested.VP = 8;
    TPodotdelRec set = record(5, 5);
    set.PODPOIAS = 2;
    EXPECT_TRUE(run.apply(3, one));
    EXPECT_EQ(one.PODPOIAS, 3);
    EXPECT_FALSE(run.apply(3, two));
    EXPECT_EQ(two.PODPOIAS, 0);
    EXPECT_FALSE(run.apply(3, noSite));
    EXPECT_FALSE(run.apply(3, unforested));
    EXPECT_FALSE(run.apply(3, set));
    EXPECT_EQ(set.PODPOIAS, 2);
    EXPECT_EQ(run.determined(), 1);
    EXPECT_EQ(run.skipped(), 1);
    EXPECT_EQ(run.memo(), (QStringList{u"3:а - Подпояс \"%1\""_s.arg(NameCodeToPrint(u"pp"_s, 3)),
                                      u"3:б - Неможе да бъде опеделен подпояс, възможни са 2 стойности"_s}));
    EXPECT_EQ(run.log(), QStringList{u"3:в - Липсва месторастене"_s});

    // Without "only missing" a record holding the one allowed sub-belt is determined again.
    SubBeltOptions all;
    all.onlyMissing = false;
    SubBeltRun again(all);
    EXPECT_FALSE(again.apply(3, one));
    EXPECT_EQ(again.determined(), 1);
}

TEST_F(SiteTableValues, BonitetKeepsWhatTheTableCannotGive)
{
    // Row 1 has class 4 entered by hand (BON_MODE 1), and its growth values give class 2. Row 2
    // has origin 5, so the table gives it no class, and it keeps 3.
    TPodotdelRec rec = record(1, 0);
    rec.DRV[0] = 11; rec.UCH[0] = 6; rec.PR[0] = 1; rec.AGE[0] = 20; rec.H[0] = 110; rec.B[0] = 4;
    rec.DRV[1] = 11; rec.UCH[1] = 4; rec.PR[1] = 5; rec.B[1] = 3; // origin 5: no class in the table
    rec.BON_MODE = 1;

    // If recalculateManual is not set, the hand-entered class stays even though onlyMissing is
    // off.
    BonitetOptions manualKept;
    manualKept.onlyMissing = false;
    BonitetRun kept(manualKept);
    TPodotdelRec manual = rec;
    EXPECT_FALSE(kept.apply(3, manual));
    EXPECT_EQ(manual.B[0], 4);

    BonitetOptions all;
    all.onlyMissing = false;
    all.recalculateManual = true;
    BonitetRun run(all);
    // Row 1 becomes 2 and BON_MODE goes back to 0. Row 2 yields a line stating its own
    // participation 4 and origin 5, but the age 20 and height 11 it took from row 1.
    EXPECT_TRUE(run.apply(3, rec));
    EXPECT_EQ(rec.B[0], 2);
    EXPECT_EQ(rec.B[1], 3);
    EXPECT_EQ(rec.BON_MODE, 0);
    EXPECT_EQ(run.count(), 1);
    ASSERT_EQ(run.lines().size(), 2);
    EXPECT_EQ(run.lines()[0], u"3:а - Въведен бонитет 2 за \"%1\" в ред 1"_s.arg(NameCodeToPrint(u"dv"_s, 11)));
    EXPECT_TRUE(run.lines()[1].startsWith(u"3:а - Не може да бъде определен бонитет в ред 2 ("_s));
    EXPECT_TRUE(run.lines()[1].contains(u", уч:4, пр:5, възр:20, вис:11"_s));
}
