/*
 * Tests the lookups over the global NameRecs table, where each record holds a group key TIP, a
 * code, the ENT1, ENT2, EKRAN and PRINT texts, and ten parameters. The fixture fills NameRecs with
 * a small hand-made table before each test and empties it afterwards. The cases can therefore rely
 * on record order, since most lookups take the first match. Further tests cover the filter built
 * from a typed code list, the KloniMode setter, and LoadNames, which reads the names DBF into
 * NameRecs and reports a missing, damaged or foreign table.
 */
#include "core/app/Options.h"
#include "core/app/UserMessages.h"
#include "core/forms/FillNameCombo.h"
#include "core/nomenclature/MainNomenclature.h"
#include "platform/DbfTable.h"
#include "support/TestFiles.h"

#include <QComboBox>
#include <QDir>

#include <gtest/gtest.h>

namespace {

// Builds one NameRecs record; the parameters default to all zeros.
TNameRec entry(const QString &tip, quint16 code, const QString &ent1, const QString &ent2,
               const QString &ekran, const QString &print, std::array<qint16, 10> p = {})
{
    TNameRec rec;
    rec.TIP = tip;
    rec.CODE = code;
    rec.ENT1 = ent1;
    rec.ENT2 = ent2;
    rec.EKRAN = ekran;
    rec.PRINT = print;
    rec.P = p;
    return rec;
}

class NomenclatureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        recordedMessages().clear();
        // Order matters here. Duplicate dv code 9, a repeated ENT1 бк, an ENT2 41 equal to a later
        // ENT1, and cutting codes on both sides of 100 exercise the first-match rules.
        NameRecs = {
            entry("dv", 1, "бк", "бук", "бук", "Бук"),
            entry("dv", 41, "ибр", "41", "ибр", "Бял бор", {0, 0, 1}),
            entry("dv", 7, "41", "чбр", "чбр", "Черен бор", {0, 0, 2, 21}),
            entry("dv", 9, "дб", "дб", "зимен дъб", "Зимен дъб", {0, 0, 2, 30}),
            entry("dv", 9, "дб2", "дб2", "дъб 2", "Повторен дъб"),
            entry("dv", 12, "бк", "бк2", "бук 2", "бук"),
            entry("pt", 41, "кф", "кф", "кафява", "Кафява горска"),
            entry("sk", 0, "", "", "", "без клас"),
            entry("sk", 3, "", "вс", "високостъблен", "Високостъблено"),
            entry("vs", 0, "", "", "", "без сеч"),
            entry("vs", 50, "ткс", "ткс", "технич.", "Стара техническа"),
            entry("vs", 100, "гр", "гр", "гранична", "Гранична сеч"),
            entry("vs", 161, "ткс", "ткс1", "техническа", "Техническа сеч"),
            entry("vs", 211, "сан", "сан", "санитарна", "Санитарна сеч"),
            entry("sob", 1, "дгф", "дгф", "ДГТ", "Държавна (частна+публична) горска"),
            entry("sob", 2, "дсч", "дсч", "държ.частна", "държавна частна"),
            entry("pov", 0, "", "x", "", "нищо"),
            entry("pov", 259, "з", "з", "зверове", "от зверове"),
            entry("pov", 60000, "с", "с", "снеголом", "от снеголом"),
            entry("nzn", 1, "нзн", "нзн", "нзн", "Дървопроизводство", {0, 5}),
            entry("nzn", 29, "заш", "заш", "заш", "Защитна", {0, 6}),
            entry("nzn", 100, "спец", "спец", "спец", "Специална", {0, 7}),
            entry("nzn", 127, "x", "x", "x", "Без функция", {0, 8}),
            entry("fun", 5, "ст", "ст", "ст", "стопанска", {101}),
            entry("fun", 6, "зщ", "зщ", "зщ", "защитна", {1}),
            entry("fun", 7, "сп", "сп", "сп", "специална", {3}),
        };
    }
    void TearDown() override { NameRecs.clear(); }
};

TEST_F(NomenclatureTest, CodeToTextAnswersNotFoundForCodeZeroAndUnknownCodes)
{
    // Code 0 and unknown codes give - for PRINT but empty EKRAN and ENT2.
    EXPECT_EQ(NameCodeToPrint("dv", 0), "-");
    EXPECT_EQ(NameCodeToEkran("dv", 0), "");
    EXPECT_EQ(NameCodeToEnt2("dv", 0), "");
    EXPECT_EQ(NameCodeToPrint("dv", 999), "-");
    EXPECT_EQ(NameCodeToEkran("dv", 999), "");
    EXPECT_EQ(NameCodeToPrint("DV", 1), "-") << "the group key is compared with letter case";
    EXPECT_EQ(NameCodeToPrint("dv", 9), "Зимен дъб") << "the first of two entries with one code wins";
    EXPECT_EQ(NameCodeToEkran("sk", 3), "високостъблен");
    EXPECT_EQ(NameCodeToEnt2("sk", 3), "вс");
    // Parameter numbers start at 1: parameter 4 of dv 7 is P[3], which is 21.
    EXPECT_EQ(GetNameParam("dv", 7, 4), 21);
    EXPECT_EQ(GetNameParam("dv", 999, 3), 0);
    // Code 0 answers empty even where an entry of code 0 has texts.
    NameRecs.prepend(entry("dv", 0, "нищо", "нищо", "без вид", "Без вид"));
    EXPECT_EQ(NameCodeToEkran("dv", 0), "");
    EXPECT_EQ(NameCodeToEnt2("dv", 0), "");
    EXPECT_EQ(NameCodeToPrint("dv", 0), "-");
}

TEST_F(NomenclatureTest, CuttingLookUpsDifferOnCodesUpTo100)
{
    // "ткс" is the short text of code 50 (old) and 161; the "vs" rule hides the old one.
    EXPECT_EQ(NameTextToCode("vs", "технич."), 0);
    EXPECT_EQ(NameTextToCode2("vs", "технич."), 50);
    EXPECT_EQ(NameTextToCode("vs", "ткс"), 161);
    EXPECT_EQ(NameTextToCode2("vs", "ткс"), 50);
    EXPECT_EQ(FindNameCode("vs", "ткс"), 161);
    EXPECT_EQ(FindNameCode2("vs", "ткс"), 50);
    EXPECT_EQ(FindNameCode("vs", ""), 0) << "the empty cutting has code 0, below the rule";
    EXPECT_EQ(FindNameCode2("vs", ""), 0);
    // Normalizing returns the EKRAN text; the first form hides the old code 50, and the second
    // keeps it.
    EXPECT_EQ(NormalizeNameEntry("vs", "технич."), "");
    EXPECT_EQ(NormalizeNameEntry2("vs", "технич."), "технич.");
    // PRINT is matched without regard to letter case, but the old-code rule still hides code 50.
    EXPECT_EQ(NamePrintToCode("vs", "стара техническа"), 0);
    EXPECT_EQ(NamePrintToCode("vs", "техническа сеч"), 161);
    // Exactly 100 is still an old code.
    EXPECT_EQ(NameTextToCode("vs", "гр"), 0);
    EXPECT_EQ(NameTextToCode2("vs", "гр"), 100);
}

TEST_F(NomenclatureTest, EmptyTextAndFirstMatch)
{
    EXPECT_EQ(FindNameCode("sk", ""), 0) << "the first sk entry with an empty short text has code 0";
    // Removing sk code 0 leaves code 3's empty ENT1 as the first match, yet NameTextToCode still
    // answers 0 for the empty text.
    NameRecs.removeAt(7);
    EXPECT_EQ(FindNameCode("sk", ""), 3);
    EXPECT_EQ(NameTextToCode("sk", ""), 0);
    EXPECT_EQ(NameTextToCode("dv", "бк"), 1) << "two entries with the same ENT1: the earlier wins";
    EXPECT_EQ(NameTextToPrint("dv", "бк"), "Бук");
    EXPECT_EQ(NameTextToCode("dv", "Бк"), 0) << "short texts keep their letter case";
    EXPECT_EQ(NameTextToCode("dv", "нищо"), 0);
}

TEST_F(NomenclatureTest, NormalizeByCodeOnlyForSpeciesAndEconomicClass)
{
    // The entry with ENT2 41 stands before the one whose ENT1 is 41: first wins.
    EXPECT_EQ(NormalizeNameEntry("dv", "41"), "ибр");
    EXPECT_EQ(NormalizeNameEntry("dv", "1"), "бук") << "matched by code";
    EXPECT_EQ(NormalizeNameEntry("sk", "3"), "високостъблен");
    EXPECT_EQ(NormalizeNameEntry("pt", "41"), "") << "other groups match short texts only";
    EXPECT_EQ(NormalizeNameEntry("pt", "кф"), "кафява");
    EXPECT_EQ(NormalizeNameEntry("dv", ""), "");
}

TEST_F(NomenclatureTest, PrintToCodeIgnoresCaseButFixedOwnershipTextsDoNot)
{
    // PRINT compares without regard to letter case. The two fixed ownership texts give 100 and 101
    // only in sob, and only with exact case.
    EXPECT_EQ(NamePrintToCode("sob", "ДЪРЖАВНА ЧАСТНА"), 2);
    EXPECT_EQ(NamePrintToCode("sob", "Държавна (частна+публична)"), 100);
    EXPECT_EQ(NamePrintToCode("sob", "Общинска (частна+публична)"), 101);
    EXPECT_EQ(NamePrintToCode("sob", "държавна (частна+публична)"), 0);
    EXPECT_EQ(NamePrintToCode("sob", "ДЪРЖАВНА (ЧАСТНА+ПУБЛИЧНА) ГОРСКА"), 1);
    EXPECT_EQ(NamePrintToCode("sk", "Общинска (частна+публична)"), 0);
    EXPECT_EQ(NamePrintToCode("sob", ""), 0);
}

TEST_F(NomenclatureTest, DamagesMaxCodeCategoriesAndOrigins)
{
    EXPECT_EQ(GetDamagePrint("з"), "от зверове");
    // Damage codes keep the low byte: 259 is 0x103, giving 3.
    EXPECT_EQ(GetDamageCode("з"), 259 & 0xFF);
    EXPECT_EQ(GetDamagePrint("x"), "") << "the damage of code 0 takes no part";
    EXPECT_EQ(GetDamageCode(""), 0);
    EXPECT_EQ(GetMaxNameCode("pov"), 60000) << "codes compare unsigned";
    EXPECT_EQ(GetMaxNameCode("none"), 0);

    // Each nzn record's second parameter names a fun code: 1 → 5, 29 → 6 and 100 → 7. 127 points
    // at 8, which has no fun record, and 999 has no nzn record at all.
    EXPECT_EQ(GetFunctionCategoryName(1), "стопанска");
    EXPECT_EQ(GetFunctionCategoryName(29), "защитна");
    EXPECT_EQ(GetFunctionCategoryName(100), "специална");
    EXPECT_EQ(GetFunctionCategoryName(127), "");
    EXPECT_EQ(GetFunctionCategoryName(999), "");

    struct Case {
        quint16 species, origin;
        bool allowed;
    };
    // P3 of a species limits its origins: 1 allows origins 1 and 2, and 2 allows 3 but not 4. P4
    // 21 on dv 7 lets 4 pass, and species missing from the table are allowed.
    const Case cases[] = {
        {41, 1, true}, {41, 2, true}, {41, 3, false},   // P3 1: seed and coppice only
        {9, 3, true},  {9, 4, false},                    // P3 2
        {7, 4, true},                                    // P3 2 with P4 21
        {999, 9, true},                                  // not in the table
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsSpeciesAllowedForOrigin(c.species, c.origin), c.allowed) << c.species << "/" << c.origin;
}

TEST_F(NomenclatureTest, ComboListsSpeciesOrderWithGapsAndNoRepeats)
{
    // The list is - followed by 123 slots in a fixed species order, with - where no record has
    // that code, then further records whose PRINT is not yet listed.
    const QStringList items = NameComboItems("dv", true);
    ASSERT_EQ(items.size(), 1 + 123 + 1);
    EXPECT_EQ(items.at(0), "-");
    EXPECT_EQ(items.at(1), "Бял бор");   // 41
    EXPECT_EQ(items.at(2), "Бук");       // 1
    EXPECT_EQ(items.at(3), "-");         // 5 is missing
    EXPECT_EQ(items.at(5), "Черен бор"); // 7
    // Step 3 adds "Повторен дъб" only: "бук" repeats "Бук" without regard to case.
    EXPECT_EQ(items.last(), "Повторен дъб");

    QComboBox box;
    // The stale item must go: FillNameCombo leaves only - and Високостъблено, with index 0
    // selected.
    box.addItem("old");
    FillNameCombo("sk", &box, true);
    ASSERT_EQ(box.count(), 2);
    EXPECT_EQ(box.itemText(0), "-");
    EXPECT_EQ(box.itemText(1), "Високостъблено");
    EXPECT_EQ(box.currentIndex(), 0);
}

TEST(CodeFilter, BuildsTheHelpFilter)
{
    struct Case {
        const char *list;
        const char *text;
    };
    // всички anywhere gives CODE>0; не, няма or нееднакво give CODE<0; otherwise the numbers are
    // ORed and other items dropped. A leading space is accepted but a trailing one is not, so in
    // "1 ,2" only 2 stays, and a list without any number falls back to CODE>0.
    const Case cases[] = {
        {"всички", "CODE>0"},
        {"1, 3, всички", "CODE>0"},
        {"не", "CODE<0"},
        {"1,2, няма, нееднакво", "CODE<0"},
        {"1, 3,x,5", "((CODE=1) or (CODE=3) or (CODE=5))"},
        {"7", "((CODE=7))"},
        {"1 ,2", "((CODE=2))"},
        {"", "CODE>0"},
        {"a,b", "CODE>0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BuildCodeFilter(QString::fromUtf8(c.list)).text(), QString::fromUtf8(c.text)) << c.list;

    const CodeFilter listed = BuildCodeFilter("1, 3,x,5");
    EXPECT_TRUE(listed.accepts(3));
    EXPECT_FALSE(listed.accepts(2));
    EXPECT_FALSE(BuildCodeFilter("не").accepts(0));
    EXPECT_TRUE(BuildCodeFilter("").accepts(1));
    EXPECT_FALSE(BuildCodeFilter("").accepts(0));
}

TEST(KloniMode, TakesOneOrTwoAndFallsBackToOne)
{
    // KloniMode is global, so it is saved and restored. It is set to 2 before each case, so a
    // fallback to 1 shows as a change.
    const int saved = KloniMode;
    const std::pair<quint8, int> cases[] = {{2, 2}, {1, 1}, {0, 1}, {3, 1}, {255, 1}};
    for (const auto &[value, expected] : cases) {
        KloniMode = 2;
        SetKloniMode(value);
        EXPECT_EQ(KloniMode, expected) << int(value);
    }
    KloniMode = saved;
}

// Field layout of the names table: six leading fields, then numeric P1 to P10.
DbfFieldList namesFields()
{
    DbfFieldList fields = {
        DbfField::character("TIP", 10),
        DbfField::numeric("CODE", 6),
        DbfField::character("ENT1", 10),
        DbfField::character("ENT2", 8),
        DbfField::character("EKRAN", 20),
        DbfField::character("PRINT", 200),
    };
    for (int n = 1; n <= 10; ++n)
        fields.append(DbfField::numeric(QStringLiteral("P%1").arg(n), 6));
    return fields;
}

TEST(LoadNames, ReadsRowsCutToWidthsAndSkipsDeleted)
{
    TestDir dir;
    DbfTable table;
    ASSERT_TRUE(table.create(dir.file("NAMES.DBF"), namesFields()));
    DbfRow row = table.newRow();
    row.setText(u"TIP", "dv");
    // CODE is written past 16 bits, and ENT1, EKRAN and PRINT are longer than the loader keeps.
    // 65536 + 41 reads back as 41, ENT1 is cut to 8 characters, EKRAN to 16 and PRINT to 128.
    row.setInteger(u"CODE", 65536 + 41);
    row.setText(u"ENT1", "ибрибрибр");
    row.setText(u"EKRAN", "бял бор бял бор бял");
    row.setText(u"PRINT", QString(150, u'б'));
    row.setInteger(u"P3", -2);
    ASSERT_GE(table.append(row), 0);
    // The second row, with CODE 5, is deleted and must be skipped, so only two records load.
    row.setInteger(u"CODE", 5);
    const int deleted = table.append(row);
    ASSERT_TRUE(table.remove(deleted));
    row.setInteger(u"CODE", 7);
    ASSERT_GE(table.append(row), 0);
    table.close();

    recordedMessages().clear();
    ASSERT_TRUE(LoadNames(dir.path()));
    EXPECT_TRUE(recordedMessages().texts().isEmpty());
    // NamesDir keeps the folder with a trailing slash.
    EXPECT_EQ(NamesDir, dir.path() + "/");
    ASSERT_EQ(NameRecs.size(), 2);
    EXPECT_EQ(NameRecs[0].CODE, 41);
    EXPECT_EQ(NameRecs[0].ENT1, "ибрибриб");
    EXPECT_EQ(NameRecs[0].EKRAN, "бял бор бял бор ");
    EXPECT_EQ(NameRecs[0].PRINT.size(), 128);
    EXPECT_EQ(NameRecs[0].P[2], -2);
    EXPECT_EQ(NameRecs[1].CODE, 7);

    // NameGroups is a fixed table; a few entries are sampled, including one title padded with
    // spaces and one with a Latin e at index 1.
    EXPECT_EQ(NameGroups[1].TIP, "sk");
    EXPECT_EQ(NameGroups[7].title, "подобласт   ");
    EXPECT_EQ(NameGroups[26].TIP, NameGroups[38].TIP);
    EXPECT_EQ(NameGroups[45].title.at(1), QChar(u'e'));
    EXPECT_EQ(NameGroups[52].TIP, "dobiv");
    // Emptied so that the global table does not leak into later tests.
    NameRecs.clear();
}

TEST(LoadNames, ReportsMissingAndDamagedTables)
{
    TestDir dir;
    recordedMessages().clear();
    EXPECT_FALSE(LoadNames(dir.path()));
    // A missing file is named with native separators.
    EXPECT_EQ(recordedMessages().texts(),
              QStringList{"Липсва файл " + QDir::toNativeSeparators(dir.file("names.dbf"))});

    QByteArray damaged(40, '\0');
    damaged[0] = 3;
    damaged[4] = 100; // claims 100 records that are not there
    dir.write("names.dbf", damaged);
    recordedMessages().clear();
    EXPECT_FALSE(LoadNames(dir.path()));
    // A damaged header names the path as given, with the reason after a colon. It leaves NameRecs
    // empty, so lookups answer -.
    EXPECT_EQ(recordedMessages().texts(),
              QStringList{"Повреден файл " + dir.file("names.dbf") + ": невярна дължина на заглавната част"});
    EXPECT_TRUE(NameRecs.isEmpty());
    EXPECT_EQ(NameCodeToPrint("dv", 1), "-");

    // The program's own table with a record count past its end: the path and the reason.
    QByteArray counted = TestDir::read(QStringLiteral(QTA_PROGRAM_DIR "/names.dbf"));
    ASSERT_GT(counted.size(), 32);
    counted[7] = char(0x7f);
    dir.write("names.dbf", counted);
    recordedMessages().clear();
    EXPECT_FALSE(LoadNames(dir.path()));
    EXPECT_EQ(recordedMessages().texts(), QStringList{"Повреден файл " + dir.file("names.dbf") + ": файлът е непълен"});

    // Another table copied over it: without the fields of the nomenclature it fails.
    DbfTable other;
    // A valid DBF without the nomenclature fields is refused with its own reason, naming the path
    // with native separators.
    ASSERT_TRUE(other.create(dir.file("names.dbf"), {DbfField::character("TIP", 8), DbfField::integer("CODE")}));
    DbfRow row = other.newRow();
    row.setText(u"TIP", "dv");
    ASSERT_GE(other.append(row), 0);
    other.close();
    recordedMessages().clear();
    EXPECT_FALSE(LoadNames(dir.path()));
    EXPECT_EQ(recordedMessages().texts(),
              QStringList{"Неможе да бъде отворен файл " + QDir::toNativeSeparators(dir.file("names.dbf"))
                          + " (липсват полета на номенклатурата)"});
    EXPECT_TRUE(NameRecs.isEmpty());
}

} // namespace
