// The sample tables that the build writes into the program folder: they load, and they
// hold every code whose meaning the programs fix.

#include "core/app/ProgressAndLog.h"
#include "core/app/UserMessages.h"
#include "core/nomenclature/AssortmentPercents.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/nomenclature/SideNomenclatures.h"
#include "core/taxation/SiteLookups.h"
#include "core/taxation/TaxTables.h"
#include "core/taxation/VolumeLookups.h"

#include <QSet>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

class SampleTables : public ::testing::Test {
protected:
    // Runs once before the suite's tests. The message record is cleared first, so the final check
    // sees only messages raised by these loads, and any such message fails the setup.
    static void SetUpTestSuite()
    {
        recordedMessages().clear();
        ASSERT_TRUE(LoadNames(QTA_PROGRAM_DIR));
        ASSERT_TRUE(LoadNaturaZones(QTA_PROGRAM_DIR));
        ASSERT_TRUE(LoadEkatte(QTA_PROGRAM_DIR));
        ASSERT_TRUE(LoadProSites(QTA_PROGRAM_DIR));
        ASSERT_TRUE(LoadSortTable(QTA_PROGRAM_DIR));
        ASSERT_TRUE(recordedMessages().texts().isEmpty());
    }
};

// True when any loaded name record has this group text and code; a linear scan over NameRecs.
bool hasCode(const QString &tip, quint16 code)
{
    return std::any_of(NameRecs.begin(), NameRecs.end(),
                       [&](const TNameRec &r) { return r.TIP == tip && r.CODE == code; });
}

TEST_F(SampleTables, EveryGroupHasEntriesWithUniqueCodes)
{
    // Groups are indexed from 1 through kNameGroupCount.
    for (int g = 1; g <= kNameGroupCount; ++g) {
        const QString tip = NameGroups[g].TIP;
        if (tip == u"natura" || tip == u"prosites")
            continue; // these groups are served by their own tables
        QList<quint16> codes;
        for (const TNameRec &r : NameRecs) {
            if (r.TIP == tip)
                codes.append(r.CODE);
        }
        // Each group needs at least two entries, no code 0 and no code twice; the QSet drops
        // duplicates, so its size falls below the list's when a code repeats.
        EXPECT_GE(codes.size(), 2) << tip.toStdString();
        EXPECT_FALSE(codes.contains(0)) << tip.toStdString();
        EXPECT_EQ(QSet<quint16>(codes.begin(), codes.end()).size(), codes.size()) << tip.toStdString();
    }
}

TEST_F(SampleTables, HoldsTheFixedCodes)
{
    struct Fixed {
        const char *tip;
        QList<quint16> codes;
    };
    // The vgg group must hold every code from 1 to 50.
    QList<quint16> vgg;
    for (quint16 c = 1; c <= 50; ++c)
        vgg.append(c);
    // Lists for the same group may overlap; each listed code only has to exist in its group.
    const Fixed fixed[] = {
        {"vs", {134, 161, 211, 215, 301}},
        // Old and new codes of the fixed cutting-replacement rules.
        {"vs", {5, 8, 9, 10, 11, 12, 13, 14, 17, 20, 21, 23, 33, 34, 36, 37, 38, 39, 40, 46, 50, 52, 53, 54,
                55, 56, 58, 60, 61, 62, 65, 67, 70, 71, 75, 84, 85, 87, 88, 90, 91, 101, 102, 103, 104, 105,
                106, 107, 108, 109, 110, 111, 121, 122, 123, 124, 125, 126, 127, 131, 141, 142, 143, 144, 145,
                147, 149, 161, 207, 209, 210, 211, 212, 213, 214, 218, 219, 220}},
        {"tm", {131, 132, 133, 134, 135}},
        {"vp", {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 15, 19, 21, 41, 48, 94, 105, 106, 108, 109, 111}},
        {"nzn", {1, 29, 100, 127, 128, 129}},
        {"pro", {1, 2, 3, 4}},
        {"sob", {1, 2, 9, 10}},
        {"vg", {1, 2, 3, 4, 5, 6, 7}},
        {"vn", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"pas", {1, 2}},
        {"ero", {8}},
        {"ns", {8}},
        {"pt", {1, 2, 3, 4, 5, 14, 15, 16, 17, 24, 27}},
        {"os", {7, 8, 9, 17, 23, 24, 25, 26, 37, 45, 53, 57, 59, 66}},
        {"pojar", {1, 2, 3, 4, 5}},
        {"cr", {3, 7, 8, 9, 10}},
        {"vlg", {1, 2, 4, 5, 6, 7}},
        {"ocb", {1, 2, 3, 4, 5, 6, 7}},
        {"fond", {1}},
        {"vgg", vgg},
        {"dv", {1, 2, 3, 4, 5, 6, 7, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 36, 47, 56,
                60, 61, 62, 63, 65, 66, 67, 70, 71, 72, 74, 76, 77, 78, 79, 80, 81, 82, 83, 85, 86, 87, 88, 89,
                91, 97, 98, 99, 100, 104, 106, 113, 115, 116, 120, 121, 132, 133, 134, 146, 149, 189, 289}},
        // Species whose lower storeys lower the fire-danger class.
        {"dv", {1, 2, 3, 4, 29, 36, 80, 100, 179, 180, 183, 189, 194, 198, 282, 284}},
        // The species sets of the forest-type rules.
        {"dv", {7, 8, 9, 31, 32, 33, 34, 35, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 48, 49, 50, 51, 52, 54,
                169, 170, 173, 187, 193, 228, 229, 231, 281, 286, 287}},
        {"dv", {19, 25, 56, 58, 64, 75, 87, 88, 94, 95, 96, 101, 103, 104, 105, 107, 109, 110, 111, 112, 119,
                120, 121, 171, 172, 174, 175, 176, 177, 178, 179, 180, 181, 182, 185, 192, 194, 202, 204, 218,
                219, 227, 230, 233, 234, 245, 246, 280, 282}},
    };
    for (const Fixed &f : fixed) {
        for (quint16 code : f.codes)
            EXPECT_TRUE(hasCode(f.tip, code)) << f.tip << " " << code;
    }

    // The species of the combo boxes' fixed order are all there.
    const QStringList species = NameComboItems("dv", true);
    // Skips the first combo item and requires that none of the next SpeciesComboOrder.size() items
    // is "-".
    EXPECT_FALSE(species.mid(1, int(SpeciesComboOrder.size())).contains("-"));

    // Cuttings: 211 opens storey 2 and takes no percentage, 161 neither; 215 yields.
    EXPECT_EQ(GetNameParam("vs", 211, 2), 1);
    EXPECT_EQ(GetNameParam("vs", 161, 2), 1);
    EXPECT_EQ(GetNameParam("vs", 215, 2), 0);
    EXPECT_GT(GetNameParam("vs", 215, 6), 0);
    EXPECT_NE(NameTextToCode("vs", "бмд"), 0) << "the cut without yield";
    // Some cutting code above 100 must carry 7 in P[5].
    bool technical = false;
    for (const TNameRec &r : NameRecs)
        technical = technical || (r.TIP == u"vs" && r.CODE > 100 && r.P[5] == 7);
    EXPECT_TRUE(technical);

    // Purposes and their categories; the Natura purposes.
    EXPECT_EQ(GetFunctionCategoryName(1), "стопанска");
    EXPECT_EQ(GetFunctionCategoryName(29), "защитна");
    EXPECT_EQ(GetFunctionCategoryName(127), "специална");
    // Conifers 1..7 take seed and culture origins only.
    for (quint16 dv = 1; dv <= 7; ++dv) {
        EXPECT_TRUE(IsSpeciesAllowedForOrigin(dv, 1));
        EXPECT_FALSE(IsSpeciesAllowedForOrigin(dv, 3));
    }
    EXPECT_NE(GetDamageCode("/"), 0) << "the undamaged text has its own entry";
    EXPECT_NE(NameTextToCode("mesto", "91Е0"), 0) << "habitat codes as the decision rules write them";
}

TEST_F(SampleTables, SideTablesAnswer)
{
    EXPECT_FALSE(NaturaZonesTable.isEmpty());
    EXPECT_NE(NaturaTextToCode("BG0000495"), 0);
    // The settlement-name lookup takes the code as a string with its leading zero, while EknmToObs
    // takes the same code as the number 2676.
    EXPECT_EQ(EknmToSettlementName("02676"), "гр. БАНСКО");
    EXPECT_EQ(EknmToObs(2676), 102) << "a settlement code with a leading zero";
    EXPECT_EQ(ObsToName(102), "Банско");
    EXPECT_EQ(SettlementNameToEknm("белица"), "2") << "two settlements share the name";
    EXPECT_EQ(GetProSiteParam(1), 1);
    EXPECT_EQ(GetProSiteParam(2), 2);
    EXPECT_EQ(GetSortPercents(1, 1, 1), (SortPercents{35, 30, 15, 10, 5, 5}));

    // NamesDir is pointed at the program folder, trailing slash included, before the table is
    // opened. The table is closed at the end so no later test finds it open.
    NamesDir = QStringLiteral(QTA_PROGRAM_DIR "/");
    ASSERT_TRUE(OpenPashaskTable());
    EXPECT_EQ(GetMatureAge(1), 100);
    EXPECT_EQ(GetMatureAge(9), 0) << "an empty age";
    ClosePashaskTable();
}

// The region table gives every sub-belt of the sample nomenclature's mountain regions a
// range, so the altitude check of a save has one to check against.
TEST_F(SampleTables, RegionTableLoadsWithARangeForEachSubBelt)
{
    // Cleared so the emptiness check after loading sees only this load's lines, which a failure
    // prints joined by '|'.
    messageLog().clear();
    loadTaxationTables(QStringLiteral(QTA_PROGRAM_DIR));
    EXPECT_TRUE(messageLog().lines().isEmpty()) << messageLog().lines().join(u'|').toStdString();
    for (int subBelt = 1; subBelt <= 5; ++subBelt) {
        // A range packs the upper bound into the high 16 bits and the lower bound into the low 16
        // bits, so 1000 * 65536 + 600 reads as 1000 over 600.
        const quint32 range = GetGoPPRange(7, subBelt);
        EXPECT_GT(range >> 16, range & 0xFFFF) << subBelt;
        EXPECT_NE(range >> 16, 8000u) << subBelt;
    }
    EXPECT_EQ(GetGoPPRange(7, 2), 1000u * 65536u + 600u);
    EXPECT_EQ(GetGoPPRange(1, 2), 0u) << "a plain region without mountain belts";
    // Resets the region table so later tests start without it.
    GoRegionTable = TaxTable();
}

// The sample volume, growth and branch tables answer for every species of the sample
// nomenclature by its screen text and code, so that a typed composition gets a stock, a
// table bonitet and branches whatever species it names.
TEST_F(SampleTables, TaxationTablesAnswerForEverySpecies)
{
    messageLog().clear();
    loadTaxationTables(QStringLiteral(QTA_PROGRAM_DIR));
    EXPECT_TRUE(messageLog().lines().isEmpty()) << messageLog().lines().join(u'|').toStdString();
    int species = 0;
    for (const TNameRec &r : NameRecs) {
        // Entries of other groups and code 0 are skipped, so only real species are counted and
        // checked.
        if (r.TIP != u"dv" || r.CODE == 0)
            continue;
        ++species;
        const std::string what = r.EKRAN.toStdString();
        for (quint8 origin = 1; origin <= 4; ++origin) {
            const quint16 stock = CalcTableVolume(r.EKRAN, origin, 10, 200, 10);
            EXPECT_GT(stock, 150) << what << " origin " << int(origin);
            EXPECT_LT(stock, 800) << what << " origin " << int(origin);
            const HeightBand band = GetGrowthBandHeights(r.EKRAN, origin, 60, 3);
            EXPECT_GT(band.upper, band.lower) << what;
            // The midpoint of the band returned for class 3 must read back as class 3, so the band
            // lookup and the bonitet lookup agree.
            EXPECT_EQ(GetTableBonitet(r.EKRAN, origin, 60, (band.lower + band.upper) / 2), 3) << what;
            // For the 1000 passed in, both variants must come out above 1050.
            EXPECT_GT(CalcVolumeWithBranches(r.CODE, origin, 20, 1, 1000, 60), 1050) << what;
            EXPECT_GT(CalcVolumeWithBranches(r.CODE, origin, 20, 2, 1000, 60), 1050) << what;
        }
    }
    // More than 100 species must have been checked, so an empty or partly loaded nomenclature
    // cannot pass silently.
    EXPECT_GT(species, 100);
    // Every table listed by taxationTableFiles is reset through its pointer, so tables loaded here
    // do not carry into other tests.
    for (const TaxTableFile &file : taxationTableFiles())
        *file.table = TaxTable();
}

} // namespace
