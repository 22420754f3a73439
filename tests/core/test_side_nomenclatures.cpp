/*
 * Builds small DBF nomenclature tables in a temporary folder and checks the look-up functions that
 * read them: natura zones, EKATTE settlements with their municipalities, protected sites and the
 * mature ages of PASHASK. writeTable creates a table and appends one row per Fill lambda, which
 * zone, obs, nas and site build. The fixture's rows hold duplicates, quotes, empty and oversized
 * texts. Other tests cover an empty table, missing or damaged files reported through
 * recordedMessages, and the opening and closing of the PASHASK table.
 */
#include "core/app/UserMessages.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/nomenclature/SideNomenclatures.h"
#include "platform/DbfTable.h"
#include "support/TestFiles.h"

#include <QDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

using Fill = std::function<void(DbfRow &)>;

// On failure, ASSERT in this void helper returns only from the helper, not from the calling test;
// the failure is still recorded.
void writeTable(const QString &path, const DbfFieldList &fields, const QList<Fill> &rows)
{
    DbfTable table;
    ASSERT_TRUE(table.create(path, fields)) << table.errorString().toStdString();
    for (const Fill &fill : rows) {
        DbfRow row = table.newRow();
        fill(row);
        ASSERT_GE(table.append(row), 0);
    }
}

Fill zone(int code, const QString &ent1, const QString &ekran, const QString &print, int nzn)
{
    // Captures by value so the lambda can run after the arguments are gone; ENT2 gets the same
    // text as ENT1.
    return [=](DbfRow &r) {
        r.setInteger(u"CODE", code);
        r.setText(u"ENT1", ent1);
        r.setText(u"ENT2", ent1);
        r.setText(u"EKRAN", ekran);
        r.setText(u"PRINT", print);
        r.setInteger(u"NZN", nzn);
    };
}

Fill obs(const QString &code, const QString &name)
{
    return [=](DbfRow &r) {
        r.setText(u"OBS", code);
        r.setText(u"IME", name);
    };
}

Fill nas(const QString &eknm, const QString &name, const QString &obsCode)
{
    return [=](DbfRow &r) {
        r.setText(u"EKNM", eknm);
        r.setText(u"IME", name);
        // Every settlement gets the prefix с., which EknmToSettlementName puts before the name.
        r.setText(u"GRS", "с.");
        r.setText(u"OBS", obsCode);
    };
}

Fill site(int code, const QString &ent1, const QString &ekran, const QString &print, int kind)
{
    return [=](DbfRow &r) {
        zone(code, ent1, ekran, print, 0)(r);
        r.setInteger(u"P1", kind);
    };
}

// One layout for both natura zones and protected sites; ENT1 and ENT2 hold eight characters, which
// the ten-character entry check in NaturaLookUps relies on.
const DbfFieldList kCodedFields = {
    DbfField::numeric("CODE", 6),       DbfField::character("ENT1", 8),
    DbfField::character("ENT2", 8),     DbfField::character("EKRAN", 30),
    DbfField::character("PRINT", 128),  DbfField::numeric("NZN", 4),
    DbfField::numeric("P1", 3),
};

class SideNomenclaturesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        recordedMessages().clear();
        // BG0000000 is the EKRAN of codes 0 and 5 and the PRINT of code 13, Рила is the PRINT of 5
        // and 7, and code 9 carries quotes.
        writeTable(dir.file("naturazones.dbf"), kCodedFields,
                   {
                       zone(0, "bg0", "BG0000000", "Без зона", 0),
                       zone(5, "z1", "BG0000000", "Рила", 3),
                       zone(7, "rila", "BG0000495", "Рила", 2),
                       zone(9, "o'k", "BG0001'02", "Зона с 'кавички'", 1),
                       zone(11, "bg000049", "BG0000495xx", "Дълга", 0),
                       zone(13, "x", "X", "BG0000000", 0),
                   });
        writeTable(dir.file("nom_obs.dbf"),
                   {DbfField::character("OBS", 4), DbfField::character("IME", 40)},
                   {obs("0123", "Банско"), obs("2210", "Самоков")});
        // БЕЛИЦА names two settlements in different municipalities, and О'НИЛ has OBS x, which is
        // not a number.
        writeTable(dir.file("nom_nas.dbf"),
                   {DbfField::character("EKNM", 5), DbfField::character("IME", 40),
                    DbfField::character("GRS", 5), DbfField::character("OBS", 4)},
                   {nas("00123", "БАНЯ", "0123"), nas("02676", "БЕЛИЦА", "0123"),
                    nas("65231", "БЕЛИЦА", "2210"), nas("65334", "САМОКОВ", "2210"),
                    nas("40100", "О'НИЛ", "x")});
        // Code 4 appears twice and code 3 has an empty ENT1.
        writeTable(dir.file("prosites.dbf"), kCodedFields,
                   {site(0, "нула", "нулев", "Нулев обект", 0),
                    site(3, "", "Юндола", "Юндола", 1),
                    site(4, "ск", "Скакавица", "Водопад Скакавица", 2),
                    site(4, "ск2", "Втори", "Повторен код", 1)});
        ASSERT_TRUE(LoadNaturaZones(dir.path()));
        ASSERT_TRUE(LoadEkatte(dir.path()));
        ASSERT_TRUE(LoadProSites(dir.path()));
        EXPECT_TRUE(recordedMessages().texts().isEmpty());
    }

    TestDir dir;
};

TEST_F(SideNomenclaturesTest, NaturaLookUps)
{
    EXPECT_EQ(NaturaTextToCode("BG0000000"), 13) << "the EKRAN row of code 0 falls back to PRINT";
    // Рила is the PRINT of codes 5 and 7; the earlier row, 5, answers.
    EXPECT_EQ(NaturaTextToCode("Рила"), 5);
    EXPECT_EQ(NaturaTextToCode("BG0000495"), 7);
    EXPECT_EQ(NaturaTextToCode("няма"), 0);
    EXPECT_EQ(NaturaTextToCode("BG0001'02"), 9) << "a quote is only a character";
    EXPECT_EQ(NaturaCodeToNzn(7), 2);
    EXPECT_EQ(NaturaCodeToNzn(99), 0);
    EXPECT_EQ(NaturaCodeToEkran(7), "BG0000495");
    EXPECT_EQ(NaturaCodeToEkran2(9), "BG0001'02");
    EXPECT_EQ(NaturaCodeToPrint(9), "Зона с 'кавички'");
    EXPECT_EQ(NaturaCodeToPrint(99), "");
    // Ten characters: the first eight match ENT1 of code 11, the whole would not.
    EXPECT_EQ(NaturaEntryToEkran("bg000049xy"), "BG0000495xx");
    EXPECT_EQ(NaturaEntryToEkran("BG0000495"), "BG0000495");
    EXPECT_EQ(NaturaEntryToEkran("o'k"), "BG0001'02");
    EXPECT_EQ(NaturaEntryToEkran(""), "");
    EXPECT_EQ(NaturaEkranToPrint("BG0000495"), "Рила");
    EXPECT_EQ(NaturaEkranToPrint(""), "");
    EXPECT_EQ(GetNaturaEkranList(),
              (QStringList{"BG0000000", "BG0000000", "BG0000495", "BG0001'02", "BG0000495xx", "X"}));
}

TEST_F(SideNomenclaturesTest, EkatteLookUps)
{
    EXPECT_EQ(EknmToSettlementName("00123"), "с. БАНЯ");
    // 123 is not padded to 00123 here and finds nothing, while EknmToObs(123) below does reach the
    // 00123 row.
    EXPECT_EQ(EknmToSettlementName("123"), "Грешен EKATTE код!") << "the text is taken as it stands";
    EXPECT_TRUE(EknmExists("02676"));
    EXPECT_FALSE(EknmExists("2676"));
    EXPECT_EQ(EknmToObs(123), 123) << "the number is looked for with its leading zeros";
    EXPECT_EQ(EknmToObs(65334), 2210);
    EXPECT_EQ(EknmToObs(40100), 0) << "an OBS that is not a number";
    EXPECT_EQ(EknmToObs(99999), 0);
    // Settlement names match regardless of case, and a quote is an ordinary character in О'НИЛ;
    // БЕЛИЦА matches two rows and answers "2", and a name with no row answers "0".
    EXPECT_EQ(SettlementNameToEknm("самоков"), "65334");
    EXPECT_EQ(SettlementNameToEknm("Белица"), "2");
    EXPECT_EQ(SettlementNameToEknm("Няма"), "0");
    EXPECT_EQ(SettlementNameToEknm("о'нил"), "40100");
    EXPECT_EQ(ObsToName(123), "Банско");
    EXPECT_EQ(ObsToName(2210), "Самоков");
    EXPECT_EQ(ObsToName(1), "невалиден код");
}

TEST_F(SideNomenclaturesTest, ProtectedSiteLookUps)
{
    ASSERT_EQ(ProSites.size(), 4);
    EXPECT_EQ(ProSiteCodeToPrint(0), "") << "code 0 answers empty at once";
    EXPECT_EQ(ProSiteCodeToEkran(0), "нулев");
    EXPECT_EQ(ProSiteCodeToPrint(4), "Водопад Скакавица") << "first match wins";
    EXPECT_EQ(GetProSiteParam(4), 2);
    EXPECT_EQ(GetProSiteParam(99), 0);
    // Print texts here match case-sensitively, unlike settlement names, so юндола finds nothing.
    EXPECT_EQ(ProSitePrintToCode("Юндола"), 3);
    EXPECT_EQ(ProSitePrintToCode("юндола"), 0);
    // Втори is the EKRAN of the second code-4 row, and that code is what comes back.
    EXPECT_EQ(ProSiteEkranToCode("Втори"), 4);
    EXPECT_EQ(ProSiteEntryToEkran(""), "Юндола") << "an empty text equals an empty ENT1";
    EXPECT_EQ(ProSiteEntryToEkran("ск2"), "Втори");
    EXPECT_EQ(GetLastProSiteCode(), 4);
    EXPECT_EQ(ProSiteKindTexts[1], "защ.местн.");
    EXPECT_EQ(ProSiteKindTexts[2], "прир.забел.");
}

// An empty table still loads, and every look-up answers not found, code 0 included.
TEST(SideNomenclatures, EmptyProtectedSitesAnswerNotFound)
{
    TestDir dir;
    writeTable(dir.file("prosites.dbf"), kCodedFields, {});
    ASSERT_TRUE(LoadProSites(dir.path()));
    EXPECT_EQ(GetLastProSiteCode(), 0);
    EXPECT_EQ(ProSiteCodeToEkran(0), "");
    EXPECT_EQ(ProSiteEntryToEkran(""), "");
    EXPECT_EQ(GetProSiteParam(0), 0);
}

TEST(SideNomenclatures, MissingTablesAreReported)
{
    TestDir dir;
    recordedMessages().clear();
    EXPECT_FALSE(LoadNaturaZones(dir.path()));
    EXPECT_FALSE(LoadProSites(dir.path()));
    // Each failed load adds one message, in call order, with the path in native separators.
    const QString expectedNatura = "Липсва файл " + QDir::toNativeSeparators(dir.file("naturazones.dbf"));
    EXPECT_EQ(recordedMessages().texts(),
              (QStringList{expectedNatura,
                           "Липсва файл " + QDir::toNativeSeparators(dir.file("prosites.dbf"))}));

    // Without the municipalities the settlements are not tried.
    writeTable(dir.file("nom_nas.dbf"), {DbfField::character("EKNM", 5)}, {});
    // nom_nas.dbf exists now, yet only the missing nom_obs.dbf is reported.
    recordedMessages().clear();
    EXPECT_FALSE(LoadEkatte(dir.path()));
    EXPECT_EQ(recordedMessages().texts(),
              QStringList{"Липсва файл " + QDir::toNativeSeparators(dir.file("nom_obs.dbf"))});

    // A file too short for a DBF header gives the damaged-file message, and its path is expected
    // as dir.file returns it, without native separators.
    dir.write("nom_obs.dbf", "not a table");
    recordedMessages().clear();
    EXPECT_FALSE(LoadEkatte(dir.path()));
    EXPECT_EQ(recordedMessages().texts(),
              QStringList{"Повреден файл " + dir.file("nom_obs.dbf") + ": непълна заглавна част"});
}

TEST(SideNomenclatures, MatureAges)
{
    TestDir dir;
    writeTable(dir.file("PASHASK.DBF"), {DbfField::numeric("CODE", 4), DbfField::numeric("AGE", 4)},
               {[](DbfRow &r) { r.setInteger(u"CODE", 3); r.setInteger(u"AGE", 110); },
                [](DbfRow &r) { r.setInteger(u"CODE", 4); },
                [](DbfRow &r) { r.setInteger(u"CODE", 3); r.setInteger(u"AGE", 90); }});
    recordedMessages().clear();
    ASSERT_TRUE(OpenProjectPashaskTable(dir.path()));
    EXPECT_EQ(GetMatureAge(3), 110);
    EXPECT_EQ(GetMatureAge(4), 0) << "an empty AGE";
    EXPECT_EQ(GetMatureAge(5), 0);
    EXPECT_EQ(GetMatureAge(0), 0);
    ClosePashaskTable();
    EXPECT_EQ(GetMatureAge(3), 0);

    // OpenPashaskTable takes its folder from NamesDir, set here with a trailing slash.
    NamesDir = dir.path() + "/";
    EXPECT_TRUE(OpenPashaskTable());
    EXPECT_EQ(GetMatureAge(3), 110);
    ClosePashaskTable();

    TestDir empty;
    EXPECT_FALSE(OpenProjectPashaskTable(empty.path()));
    // The message names pashask.dbf in lower case, though the table above was written as
    // PASHASK.DBF.
    EXPECT_EQ(recordedMessages().texts(),
              QStringList{"Липсва файл " + QDir::toNativeSeparators(empty.file("pashask.dbf"))});
}

} // namespace
