// The program tables of the habitat derivation: the sample tables the build writes, the
// habitat codes as the nomenclature keeps them and as users type them.

#include "derivations/habitats/HabitatCodes.h"
#include "derivations/habitats/HabitatRules.h"
#include "derivations/habitats/HabitatTables.h"

#include "core/nomenclature/MainNomenclature.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class HabitatTables : public ::testing::Test {
protected:
    // Names are loaded once for the whole suite from the program folder the build passes in,
    // before any test below reads the nomenclature.
    static void SetUpTestSuite() { ASSERT_TRUE(LoadNames(QTA_PROGRAM_DIR)); }
};

} // namespace

TEST_F(HabitatTables, SampleDirectoratesCoverEveryNumberTheRulesTest)
{
    ForestUnits units;
    QString error;
    ASSERT_TRUE(units.load(QTA_PROGRAM_DIR, error)) << error.toStdString();
    const QStringList directorates = units.directorates();
    // There are sixteen names, and their ids must include each of 101 to 116, so the ids are
    // exactly that range, one per directorate.
    ASSERT_EQ(directorates.size(), 16);
    QList<int> ids;
    for (const QString &name : directorates) {
        ids.append(units.directorateId(name));
        EXPECT_FALSE(units.units(name).isEmpty()) << name.toStdString();
    }
    for (int id = 101; id <= 116; ++id)
        EXPECT_TRUE(ids.contains(id)) << id;
    // The units that rule 27 ("9270") names.
    for (int gsid : {10203, 10207, 10216, 10603, 11403, 11409}) {
        bool found = false;
        // A unit id counts as found if any unit of any directorate has it, so the loop need not
        // know which directorate owns it.
        for (const QString &rdg : directorates) {
            for (const QString &gs : units.units(rdg))
                found = found || units.unitId(gs) == gsid;
        }
        EXPECT_TRUE(found) << gsid;
    }
    // Unknown names give 0 for either id and an empty unit list, so 0 serves as not found.
    EXPECT_EQ(units.directorateId(u"няма такава"_s), 0);
    EXPECT_EQ(units.unitId(u"няма такова"_s), 0);
    EXPECT_TRUE(units.units(u"няма такава"_s).isEmpty());
}

TEST_F(HabitatTables, EveryRuleCodeHasANomenclatureEntryAndAFullName)
{
    HabitatNames names;
    QString error;
    ASSERT_TRUE(names.load(QTA_PROGRAM_DIR, error)) << error.toStdString();
    for (int rule = 1; rule <= kHabitatRuleCount; ++rule) {
        // The rule's code string is turned into the numeric nomenclature code, where 0 means the
        // code has no entry.
        const quint16 code = habitatNameCode(habitatRuleCode(rule));
        EXPECT_NE(code, 0) << rule;
        EXPECT_FALSE(names.fullName(code).isEmpty()) << rule;
    }
    EXPECT_TRUE(names.fullName(999).isEmpty());
}

TEST_F(HabitatTables, LookalikeLettersReadAsLatin)
{
    const quint16 alluvial = habitatNameCode(u"91Е0"_s); // Cyrillic Е, as the nomenclature has it
    ASSERT_NE(alluvial, 0);
    EXPECT_EQ(habitatNameCode(u"91E0"_s), alluvial);          // Latin E
    EXPECT_EQ(habitatNameCode(u"91М0"_s), habitatNameCode(u"91M0"_s)); // Cyrillic М
    EXPECT_NE(habitatNameCode(u"91M0"_s), 0);
    EXPECT_EQ(habitatNameCode(u"91Х0"_s), 0);
    EXPECT_EQ(habitatNameCode(QString()), 0);
    // Only lookalike letters change; digits and the space pass through as they are.
    EXPECT_EQ(latinLookalikes(u"91Е0 АВС"_s), u"91E0 ABC"_s);
}

TEST_F(HabitatTables, MissingTablesAreReportedInTheSystemsWords)
{
    TestDir dir;
    ForestUnits units;
    HabitatNames names;
    QString error;
    EXPECT_FALSE(units.load(dir.path(), error));
    // The path of the missing file sits between the checked prefix and suffix, so only the two
    // ends are compared.
    EXPECT_TRUE(error.startsWith(u"Не може да бъде намерен файл "_s)) << error.toStdString();
    EXPECT_TRUE(error.endsWith(u"rugdl.dbf за номенклатура РДГ/Стопанства!"_s)) << error.toStdString();
    EXPECT_FALSE(names.load(dir.path(), error));
    EXPECT_TRUE(error.endsWith(u"nomhab.dbf за номенклатура ХАБИТАТИ!"_s)) << error.toStdString();

    dir.write(u"rugdl.dbf"_s, "not a table");
    EXPECT_FALSE(units.load(dir.path(), error));
    // A file that is there but cannot be read as a table gives the initialisation message instead,
    // with no path in it.
    EXPECT_EQ(error, u"Не може да бъде инициализиранa номенклатура РДГ/Стопанства!"_s);
}
