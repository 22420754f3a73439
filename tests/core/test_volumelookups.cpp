#include "core/nomenclature/MainNomenclature.h"
#include "core/taxation/TaxTables.h"
#include "core/taxation/VolumeLookups.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Small tables in the layout of the files; values are chosen so that every row and
// column a look-up may read gives a different answer.
class VolumeLookups : public ::testing::Test {
protected:
    void SetUp() override
    {
        VolumeTable = TaxTable({u"DV"_s, u"CODE"_s, u"LINK"_s, u"PROIZHOD"_s, u"VID_GORI"_s,
                                u"30"_s, u"155"_s, u"170"_s, u"185"_s, u"235"_s, u"237"_s,
                                u"240"_s, u"400"_s});
        //                 DV      CODE    LINK     PR       VID     30       155      170      185      235      237      240      400
        VolumeTable.appendRow({u"бк"_s, u"7"_s, u"-"_s, u"1"_s, u"0"_s, u"100"_s, u"60"_s, u"70"_s, u"80"_s, u"200"_s, u"300"_s, u"400"_s, u"500"_s});
        VolumeTable.appendRow({u"бк"_s, u"7"_s, u"-"_s, u"2"_s, u"2"_s, u"110"_s, u""_s, u""_s, u""_s, u"210"_s, u"310"_s, u"410"_s, u"510"_s});
        VolumeTable.appendRow({u"ел"_s, u"5"_s, u"-"_s, u"12"_s, u"0"_s, u"10"_s});
        VolumeTable.appendRow({u"дб"_s, u"8"_s, u"-"_s, u"1"_s, u"0"_s, u""_s, u""_s, u""_s, u""_s, u""_s, u"70"_s});
        VolumeTable.appendRow({u"дб"_s, u"8"_s, u"-"_s, u"2"_s, u"2"_s, u""_s, u""_s, u""_s, u""_s, u""_s, u"80"_s});
        VolumeTable.appendRow({u"гб"_s, u"6"_s, u"-"_s, u"2"_s, u"2"_s, u""_s, u""_s, u""_s, u""_s, u""_s, u"90"_s});
        VolumeTable.appendRow({u"гб"_s, u"6"_s, u"-"_s, u"1"_s, u"0"_s, u""_s, u""_s, u""_s, u""_s, u""_s, u"95"_s});
        VolumeTable.appendRow({u"ак"_s, u"9"_s, u"бк"_s, u"1"_s, u"0"_s});
        VolumeTable.appendRow({u"сак"_s, u"10"_s, u"ак"_s, u"1"_s, u"0"_s});
        VolumeTable.appendRow({u"кл"_s, u"11"_s, u"мд"_s, u"1"_s, u"0"_s});
        VolumeTable.appendRow({u"зв"_s, u"20"_s, u"-"_s, u"1"_s, u"0"_s, u""_s, u""_s, u"77"_s});

        GrowthTable = TaxTable({u"DV"_s, u"CODE"_s, u"LINK"_s, u"PROIZHOD"_s, u"AGE"_s,
                                u"BMAX"_s, u"B1"_s, u"B2"_s, u"B3"_s, u"B4"_s, u"BMIN"_s});
        auto growth = [](const QString &dv, int code, const QString &link, const QString &origin,
                         int age, QList<double> limits) {
            QStringList row = {dv, QString::number(code), link, origin, QString::number(age)};
            for (double l : limits)
                row.append(QString::number(l));
            GrowthTable.appendRow(row);
        };
        growth(u"бк"_s, 7, u"-"_s, u"1"_s, 20, {14, 12, 10, 8, 6, 4});
        growth(u"бк"_s, 7, u"-"_s, u"1"_s, 30, {20, 17, 14, 11, 8, 5});
        growth(u"бк"_s, 7, u"-"_s, u"2"_s, 20, {13, 11, 9, 7, 5, 3});
        growth(u"бк"_s, 7, u"-"_s, u"2"_s, 40, {30, 25, 20, 15, 10, 5});
        growth(u"ак"_s, 9, u"бк:2"_s, u"1"_s, 0, {});
        growth(u"врб"_s, 12, u"бк"_s, u"1"_s, 0, {});
        growth(u"тп"_s, 13, u"бк:1.6"_s, u"1"_s, 0, {});
        growth(u"пл"_s, 14, u"-"_s, u"1"_s, 20, {14, 12, 10, 8, 0, 4});
        growth(u"бл"_s, 15, u"-"_s, u"1"_s, 20, {14, 0, 10, 8, 6, 4});
        growth(u"зв"_s, 20, u"-"_s, u"1"_s, 20, {12, 12, 10, 8, 6, 4});
        growth(u"зв"_s, 20, u"-"_s, u"1"_s, 30, {20, 17, 14, 11, 8, 5});
        growth(u"чр"_s, 21, u"-"_s, u"x1"_s, 20, {14, 12, 10, 8, 6, 4});
        growth(u"мх"_s, 22, u"бк:1e300"_s, u"1"_s, 0, {});
        growth(u"ол"_s, 23, u"бк:99999999999"_s, u"1"_s, 0, {});

        BranchHeightTable = TaxTable({u"CODE"_s, u"PR"_s, u"LINK"_s, u"SHORT"_s, u"COUNT"_s,
                                      u"H3"_s, u"H10"_s, u"H30"_s});
        BranchHeightTable.appendRow({u"7"_s, u"12"_s, u""_s, u"бк"_s, u"1"_s, u"10"_s, u"20"_s, u"30"_s});
        BranchHeightTable.appendRow({u"7"_s, u"3"_s, u""_s, u""_s, u"2"_s, u"11"_s, u"21"_s, u"31"_s});
        BranchHeightTable.appendRow({u"8"_s, u""_s, u"1"_s});
        BranchHeightTable.appendRow({u"9"_s, u""_s, u"бк"_s});
        BranchHeightTable.appendRow({u"10"_s, u"5"_s, u""_s, u""_s, u""_s, u""_s, u"300"_s});
        BranchHeightTable.appendRow({u"11"_s, u"1"_s, u""_s, u""_s, u""_s, u""_s, u"255"_s});

        BranchAgeTable = TaxTable({u"CODE"_s, u"PR"_s, u"LINK"_s, u"SHORT"_s, u"COUNT"_s,
                                   u"A5"_s, u"A15"_s, u"A220"_s});
        BranchAgeTable.appendRow({u"7"_s, u"1"_s, u""_s, u""_s, u""_s, u"2"_s, u"3"_s, u"9"_s});
        BranchAgeTable.appendRow({u"7"_s, u"2"_s, u""_s, u""_s, u""_s, u"4"_s, u"5"_s, u"8"_s});

        savedNames = NameRecs;
        NameRecs.clear();
        for (auto [text, code] : {std::pair(u"бк"_s, 7), std::pair(u"зв"_s, 20)}) {
            TNameRec rec;
            rec.TIP = u"dv"_s;
            rec.CODE = quint16(code);
            rec.EKRAN = text;
            NameRecs.append(rec);
        }
    }
    void TearDown() override
    {
        for (const TaxTableFile &entry : taxationTableFiles())
            entry.table->clear();
        NameRecs = savedNames;
    }

    QList<TNameRec> savedNames;
};

} // namespace

TEST_F(VolumeLookups, TableVolume)
{
    struct Case {
        QString species;
        quint8 origin, participation;
        quint16 height;
        quint8 density;
        quint16 volume;
    } cases[] = {
        {u"бк"_s, 1, 10, 237, 10, 300},
        {u"бк"_s, 2, 10, 237, 10, 310},
        {u"бк"_s, 1, 6, 237, 7, 126},
        {u"бк"_s, 1, 10, 29, 10, 0},   // below the table: nothing read
        {u"бк"_s, 1, 10, 30, 10, 100},
        {u"бк"_s, 1, 10, 520, 10, 500}, // above the table: the top column
        {u"бк"_s, 1, 10, 238, 10, 0},   // a column the table lacks reads 0
        {u"ел"_s, 2, 5, 30, 5, 3},      // 2.5: half goes up; "12" serves origin 2
        {u"дб"_s, 3, 10, 237, 10, 70},  // no row serves: the last row's VID_GORI 2 takes the first row
        {u"гб"_s, 3, 10, 237, 10, 0},   // the last row's VID_GORI is not 2
        {u"ак"_s, 1, 10, 237, 10, 300}, // LINK: the rows of another species
        {u"кл"_s, 1, 10, 237, 10, 0},   // LINK to a species without rows
        {u"нищо"_s, 1, 10, 237, 10, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CalcTableVolume(c.species, c.origin, c.participation, c.height, c.density),
                  c.volume)
            << c.species.toStdString() << " " << int(c.origin) << " h" << c.height;
    }
    EXPECT_DOUBLE_EQ(CalcTableVolumeReal(u"ел"_s, 1, 5, 30, 5), 2.5);
    EXPECT_DOUBLE_EQ(CalcTableVolumeReal(u"бк"_s, 1, 6, 520, 7), 210.0);
    EXPECT_DOUBLE_EQ(CalcTableVolumeReal(u"бк"_s, 1, 6, 29, 7), 0.0);
}

TEST_F(VolumeLookups, TableVolumeByCodeReadsColumnsOfFive)
{
    EXPECT_EQ(CalcTableVolumeByCode(7, 1, 10, 237, 1.0), 200);
    EXPECT_EQ(CalcTableVolumeByCode(7, 1, 10, 238, 1.0), 400);
    EXPECT_EQ(CalcTableVolumeByCode(7, 1, 10, 520, 0.7), 350);
    EXPECT_EQ(CalcTableVolumeByCode(7, 1, 5, 235, 0.7), 70);
    EXPECT_EQ(CalcTableVolumeByCode(7, 1, 10, 29, 1.0), 0);
    EXPECT_EQ(CalcTableVolumeByCode(9, 1, 10, 237, 1.0), 200); // the LINK still names a DV
    EXPECT_EQ(CalcTableVolumeByCode(99, 1, 10, 237, 1.0), 0);
}

// Every table value times participation times density, rounded half up, must be the
// exact product: in doubles 45 x 0.7 lands just below 31.5 and went down to 31.
TEST(VolumeLookupsExact, DensityProductsRoundExactly)
{
    const TaxTable saved = VolumeTable;
    for (int value = 0; value <= 3000; ++value) {
        VolumeTable = TaxTable({u"DV"_s, u"CODE"_s, u"LINK"_s, u"PROIZHOD"_s, u"VID_GORI"_s, u"30"_s});
        VolumeTable.appendRow({u"бк"_s, u"7"_s, u"-"_s, u"1"_s, u"0"_s, QString::number(value)});
        for (int participation : {3, 7, 10}) {
            for (int density : {3, 7, 9}) {
                const int exact = (value * participation * density + 50) / 100;
                ASSERT_EQ(CalcTableVolumeByCode(7, 1, participation, 30, density / 10.0), exact)
                    << value << " " << participation << " " << density;
                ASSERT_EQ(CalcTableVolume(u"бк"_s, 1, participation, 30, density), exact)
                    << value << " " << participation << " " << density;
            }
        }
    }
    VolumeTable = TaxTable({u"DV"_s, u"CODE"_s, u"LINK"_s, u"PROIZHOD"_s, u"VID_GORI"_s, u"30"_s});
    VolumeTable.appendRow({u"бк"_s, u"7"_s, u"-"_s, u"1"_s, u"0"_s, u"45"_s});
    EXPECT_EQ(CalcTableVolumeByCode(7, 1, 10, 30, 0.7), 32);
    EXPECT_EQ(CalcTableVolumeByCode(7, 1, 10, 30, 0.75), 34); // 33.75
    // A hand-made value far beyond 16 bits is held at the top, not wrapped or lost.
    VolumeTable = TaxTable({u"DV"_s, u"CODE"_s, u"LINK"_s, u"PROIZHOD"_s, u"VID_GORI"_s, u"30"_s});
    VolumeTable.appendRow({u"бк"_s, u"7"_s, u"-"_s, u"1"_s, u"0"_s, u"300000000"_s});
    EXPECT_EQ(CalcTableVolume(u"бк"_s, 1, 255, 30, 255), 65535);
    EXPECT_EQ(CalcTableVolumeByCode(7, 1, 255, 30, 25.5), 65535);
    EXPECT_EQ(CalcTableVolumeByCode(7, 1, 255, 30, 1e300), 65535);
    VolumeTable = saved;
}

TEST_F(VolumeLookups, AkVrbTpSpecies)
{
    EXPECT_TRUE(IsAkVrbTpSpecies(u"врб"_s));
    EXPECT_TRUE(IsAkVrbTpSpecies(u"сак"_s)); // linked to "ак"
    EXPECT_FALSE(IsAkVrbTpSpecies(u"бк"_s));
    EXPECT_FALSE(IsAkVrbTpSpecies(u"АК"_s));
}

TEST_F(VolumeLookups, GrowthBands)
{
    using B = std::pair<double, double>;
    auto band = [](const QString &dv, quint8 origin, quint16 age, quint8 c) {
        const HeightBand b = GetGrowthBandHeights(dv, origin, age, c);
        return B(b.lower, b.upper);
    };
    auto check = [](const QString &dv, quint8 origin, quint16 age, quint8 c) {
        const HeightBand b = GetGrowthHeights(dv, origin, age, c);
        return B(b.lower, b.upper);
    };
    EXPECT_EQ(band(u"бк"_s, 1, 20, 1), B(12, 14));
    EXPECT_EQ(band(u"бк"_s, 1, 20, 3), B(8, 10));
    EXPECT_EQ(band(u"бк"_s, 1, 20, 5), B(4, 6));
    EXPECT_EQ(band(u"бк"_s, 2, 20, 2), B(9, 11));   // the origin picks the rows
    EXPECT_EQ(band(u"бк"_s, 1, 50, 1), B(17, 20));  // older than every row: the oldest for the origin
    EXPECT_EQ(band(u"бк"_s, 1, 25, 1), B(0, 0));    // no row of that age
    EXPECT_EQ(band(u"бк"_s, 3, 20, 1), B(0, 0));
    EXPECT_EQ(band(u"ак"_s, 1, 20, 1), B(11, 13));  // "бк:2": another species with origin 2
    EXPECT_EQ(band(u"врб"_s, 1, 20, 1), B(12, 14)); // a LINK without ":" keeps the origin
    EXPECT_EQ(band(u"тп"_s, 1, 20, 1), B(11, 13));  // 1.6 rounds to origin 2
    EXPECT_EQ(band(u"пл"_s, 1, 20, 4), B(4, 8));    // a missing limit falls back to BMIN
    EXPECT_EQ(band(u"бк"_s, 1, 20, 6), B(4, 14));
    EXPECT_EQ(band(u"чр"_s, 1, 20, 1), B(0, 0));    // a PROIZHOD that is not a number
    EXPECT_EQ(band(u"мх"_s, 1, 20, 1), B(0, 0));    // a linked origin beyond any number
    EXPECT_EQ(check(u"ол"_s, 1, 20, 1), B(0, 0));

    EXPECT_EQ(check(u"бк"_s, 1, 20, 1), B(12, 14));
    EXPECT_EQ(check(u"ак"_s, 1, 20, 1), B(11, 13));
    EXPECT_EQ(check(u"тп"_s, 1, 20, 1), B(12, 14)); // not a whole number: the origin stays
    EXPECT_EQ(check(u"бк"_s, 1, 50, 1), B(0, 0));   // oldest of any origin is 40, none of origin 1
    EXPECT_EQ(check(u"бк"_s, 5, 20, 1), B(0, 0));
    EXPECT_EQ(check(u"бк"_s, 1, 20, 6), B(4, 0));   // the upper stays 0
}

TEST_F(VolumeLookups, TableBonitet)
{
    struct Case {
        QString species;
        qint16 code;
        quint8 origin;
        double height;
        int bonitet, byCode;
    } cases[] = {
        {u"бк"_s, 7, 1, 13, 1, 1},
        {u"бк"_s, 7, 1, 12, 1, 1},
        {u"бк"_s, 7, 1, 11, 2, 2},
        {u"бк"_s, 7, 1, 6, 4, 4},
        {u"бк"_s, 7, 1, 4, 5, 5},
        {u"бк"_s, 7, 1, 15, -1, 1},  // above BMAX
        {u"бк"_s, 7, 1, 3, -5, 5},   // below BMIN
        {u"пл"_s, 14, 1, 3, -4, 4},  // below BMIN, B4 missing
        {u"пл"_s, 14, 1, 5, 4, 4},   // lim4 falls to BMIN
        {u"бл"_s, 15, 1, 14, 2, 2},  // raised to the first class the species has
        {u"бл"_s, 15, 1, 15, -2, 2},
        {u"бк"_s, 7, 5, 13, 0, 0},   // origin outside 1..4
        {u"бк"_s, 7, 1, 13, 1, 1},
        {u"нищо"_s, 99, 1, 13, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GetTableBonitet(c.species, c.origin, 20, c.height), c.bonitet)
            << c.species.toStdString() << " " << c.height;
        EXPECT_EQ(GetTableBonitetByCode(c.code, c.origin, 20, c.height), c.byCode)
            << c.species.toStdString() << " " << c.height;
    }
    EXPECT_TRUE(GrowthTableHasCode(14));
    EXPECT_FALSE(GrowthTableHasCode(99));
}

TEST_F(VolumeLookups, GrownVolume)
{
    // Class 2 of бк, origin 1: (10, 12) at 20, (14, 17) at 30.
    EXPECT_EQ(CalcGrownTableVolume(u"бк"_s, 20, 30, 2, 1, 10, 1.0, 11), 60);  // 15.5 m
    EXPECT_EQ(CalcGrownTableVolume(u"бк"_s, 20, 30, 2, 1, 10, 1.0, 13), 80);  // 18.4 m, above the band
    EXPECT_EQ(CalcGrownTableVolume(u"бк"_s, 20, 30, 2, 1, 10, 0.5, 12), 35);  // 17 m
    EXPECT_EQ(CalcGrownTableVolume(u"бк"_s, 20, 25, 2, 1, 10, 1.0, 11), 0);   // no band at 25
    // A band of no width at the present age gives the foot of the later band.
    EXPECT_EQ(CalcGrownTableVolume(u"зв"_s, 20, 30, 1, 1, 10, 1.0, 12), 77);  // 17 m
    // An absurd later band makes the projected height no number: no volume.
    GrowthTable.appendRow({u"ив"_s, u"24"_s, u"-"_s, u"1"_s, u"20"_s, u"14"_s, u"12"_s, u"10"_s, u"8"_s, u"6"_s, u"4"_s});
    GrowthTable.appendRow({u"ив"_s, u"24"_s, u"-"_s, u"1"_s, u"30"_s, u"1e308"_s, u"-1e308"_s, u"-1e308"_s,
                           u"-1e308"_s, u"-1e308"_s, u"-1e308"_s});
    EXPECT_EQ(CalcGrownTableVolume(u"ив"_s, 20, 30, 1, 1, 10, 1.0, 14), 0);
}

TEST_F(VolumeLookups, BranchVolumeByHeight)
{
    struct Case {
        quint16 code;
        quint8 origin, height;
        quint16 value, result;
    } cases[] = {
        {7, 1, 10, 100, 120},  {7, 2, 10, 100, 120},   {7, 3, 10, 100, 121},
        {7, 1, 2, 100, 110},   {7, 1, 45, 100, 130},   // heights held to 3..30
        {7, 4, 10, 100, 100},  {7, 12, 10, 100, 100},  // no row serves the origin
        {8, 9, 10, 100, 120},  // PR empty: LINK 1 names COUNT 1; a single row serves any origin
        {9, 9, 10, 100, 120},  // LINK text names SHORT
        {10, 5, 10, 100, 144}, // only the low 8 bits of 300
        {11, 1, 10, 60000, 65535},
        {99, 1, 10, 250, 250},
        {7, 1, 10, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CalcBranchVolumeByHeight(c.code, c.origin, c.height, c.value), c.result)
            << c.code << " " << int(c.origin) << " " << int(c.height);
    }
}

TEST_F(VolumeLookups, BranchPercentByAge)
{
    EXPECT_EQ(GetBranchPercentByAge(7, 1, 3), 2);
    EXPECT_EQ(GetBranchPercentByAge(7, 1, 17), 3);
    EXPECT_EQ(GetBranchPercentByAge(7, 2, 17), 5);
    EXPECT_EQ(GetBranchPercentByAge(7, 1, 232), 9);
    EXPECT_EQ(GetBranchPercentByAge(7, 1, 238), 9);
    EXPECT_EQ(GetBranchPercentByAge(7, 3, 17), 1);
    EXPECT_EQ(GetBranchPercentByAge(99, 1, 17), 1);
    EXPECT_EQ(CalcBranchVolumeByAge(7, 1, 17, 200), 206);
    EXPECT_EQ(CalcBranchVolumeByAge(99, 1, 17, 250), 252);
    EXPECT_EQ(CalcBranchVolumeByAge(99, 1, 17, 65000), 65535);

    EXPECT_EQ(CalcVolumeWithBranches(7, 1, 10, 1, 100, 17), 120);
    EXPECT_EQ(CalcVolumeWithBranches(7, 1, 10, 2, 100, 17), 103);
    EXPECT_EQ(CalcVolumeWithBranches(7, 1, 10, 0, 100, 17), 100);
}

TEST(VolumeLookupsAbsent, EveryLookUpGivesItsNotFoundAnswer)
{
    ASSERT_TRUE(VolumeTable.isEmpty() && GrowthTable.isEmpty() && BranchHeightTable.isEmpty()
                && BranchAgeTable.isEmpty());
    EXPECT_EQ(CalcTableVolume(u"бк"_s, 1, 10, 237, 10), 0);
    EXPECT_EQ(CalcTableVolumeReal(u"бк"_s, 1, 10, 237, 10), 0.0);
    EXPECT_EQ(CalcTableVolumeByCode(7, 1, 10, 237, 1.0), 0);
    EXPECT_EQ(CalcGrownTableVolume(u"бк"_s, 20, 30, 2, 1, 10, 1.0, 11), 0);
    EXPECT_EQ(GetGrowthBandHeights(u"бк"_s, 1, 20, 1).upper, 0.0);
    EXPECT_EQ(GetGrowthHeights(u"бк"_s, 1, 20, 1).lower, 0.0);
    EXPECT_EQ(GetTableBonitet(u"бк"_s, 1, 20, 13), 0);
    EXPECT_EQ(GetTableBonitetByCode(7, 1, 20, 13), 0);
    EXPECT_FALSE(GrowthTableHasCode(7));
    EXPECT_TRUE(IsAkVrbTpSpecies(u"врб"_s));
    EXPECT_FALSE(IsAkVrbTpSpecies(u"бк"_s));
    EXPECT_EQ(CalcBranchVolumeByHeight(7, 1, 10, 250), 250);
    EXPECT_EQ(GetBranchPercentByAge(7, 1, 17), 1);
    EXPECT_EQ(CalcBranchVolumeByAge(7, 1, 17, 250), 252);
}
