/*
 * These tests check the letter-code table and how damage texts become stored integer values and
 * back, with two decimal digits per character. They then cover number-text checks, reading degrees
 * from a text, the damage share of a record, matching a cause letter at its position, and looking
 * up a damage type code in NameRecs. Suites that use the DamageTest fixture see a filled table.
 * The plain TEST suites here rely on running before it is filled or not needing it.
 */
#include "core/nomenclature/MainNomenclature.h"
#include "core/record/DamageTexts.h"
#include "core/record/LetterCodes.h"

#include <gtest/gtest.h>

namespace {

// SetUpTestSuite fills the table once for every TEST_F in this suite, before its first test runs.
class DamageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitLetterCodes(); }
};

QString u(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// A text that cannot be stored gives -1, so the record fields in the tests below get a value that
// never matches a real one instead of throwing.
int64_t valueOf(const char16_t *text)
{
    return ZSTextToValue(u(text)).value_or(-1);
}

} // namespace

TEST(LetterCodesBeforeInit, AnswerNothing)
{
    // Declared first so that it runs before the suites that fill the table.
    if (LetterToCode(QChar(u'а')) != 0)
        GTEST_SKIP() << "letter codes already initialised in this process";
    // With an empty table, even a code that maps to a letter after initialisation answers a null
    // character, and no text converts.
    EXPECT_TRUE(CodeToLetter(12).isNull());
    EXPECT_FALSE(ZSTextToValue(u(u"з2а")).has_value());
}

TEST_F(DamageTest, LetterCodeTable)
{
    struct Case {
        char16_t c;
        uint8_t code;
    } const cases[] = {
        {u'/', 11}, {u'а', 12}, {u'б', 13}, {u'з', 19}, {u'ш', 36}, {u'ъ', 37}, {u'ю', 38},
        {u'я', 39}, {u'?', 40}, {u'1', 41}, {u'9', 49}, {u'0', 50},
        {u'щ', 0},  {u'ы', 0},  {u'ь', 0},  {u'э', 0},  {u'А', 0},  {u'a', 0},  {u' ', 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LetterToCode(QChar(c.c)), c.code) << int(c.c);
        if (c.code != 0) {
            EXPECT_EQ(CodeToLetter(c.code), QChar(c.c)) << int(c.code);
        }
    }
    // Only codes from 11 to 50 have letters; 0, the single digits, and everything from 51 up
    // answer null.
    for (uint8_t code : {0, 1, 10, 51, 99, 255})
        EXPECT_TRUE(CodeToLetter(code).isNull()) << int(code);
}

TEST_F(DamageTest, TextsRoundTripThroughTheirValues)
{
    // Each character adds its two-digit code in order: з is 19, 2 is 42 and а is 12, so "з2а" is
    // 194212. Nine characters give eighteen digits, which still fit in int64_t.
    const std::pair<const char16_t *, int64_t> cases[] = {
        {u"з2а", 194212},  {u"/", 11},        {u"123", 414243}, {u"з10а", 19415012},
        {u"л2аб", 23421213}, {u"с10ая", 2941501239}, {u"??", 4040},
        {u"ююююююююю", 383838383838383838},
    };
    for (auto [text, value] : cases) {
        EXPECT_EQ(ZSTextToValue(u(text)), value) << QString::fromUtf16(text).toStdString();
        EXPECT_EQ(ZSValueToText(value), u(text)) << value;
    }
}

TEST_F(DamageTest, TextsThatCannotBeStoredAreRefused)
{
    // Refused are an empty text, a letter without a code, a capital, a space, and a tenth
    // character.
    for (const char16_t *text : {u"", u"з2щ", u"З2а", u"з2 а", u"ююююююююют"})
        EXPECT_FALSE(ZSTextToValue(u(text)).has_value()) << QString::fromUtf16(text).toStdString();
}

TEST_F(DamageTest, PairsWithoutACharacterKeepTheirPlace)
{
    const QChar none(0);
    EXPECT_EQ(ZSValueToText(0), QString());
    EXPECT_EQ(ZSValueToText(-194212), QString());
    // 1942121 splits into 19, 42, 12, and a single digit 1 left over, which becomes a null
    // character.
    EXPECT_EQ(ZSValueToText(1942121), u(u"з2а") + none);              // odd digit left over
    // 19990012 splits into 19 (з), 99 and 00 (each a null character), then 12 (а).
    EXPECT_EQ(ZSValueToText(19990012), u(u"з") + none + none + u(u"а")); // 99 and 00 have none
    EXPECT_EQ(ZSValueToText(5), QString(none));

    // The cause positions count the characterless places: four characters, so the cause
    // is the fourth.
    EXPECT_FALSE(DamageCodeMatches(QChar(u'а'), 1942121));
    EXPECT_TRUE(DamageCodeMatches(QChar(u'а'), 19990012));
}

TEST(NumberText, WholeTextMustBeANumber)
{
    const std::pair<const char16_t *, bool> cases[] = {
        {u"0", true},  {u"9", true},  {u".", true},   {u"12", true},   {u"  -1.5", true}, {u"+3", true},
        {u"1e5", true}, {u"2.5E-3", true}, {u"-.5", true}, {u".5", true}, {u"5.", true},
        {u"", false},  {u"-", false}, {u"+", false},  {u"а", false},   {u"1 ", false},    {u"1,5", false},
        {u"e5", false}, {u"1e", false}, {u"1e+", false}, {u"1.2.3", false}, {u" ", false}, {u"/", false},
    };
    for (auto [text, expected] : cases)
        EXPECT_EQ(IsNumberText(u(text)), expected) << QString::fromUtf16(text).toStdString();
}

TEST(ParseDamage, DegreePartReadings)
{
    struct Case {
        const char16_t *text;
        DamageDegrees degrees;
    } const cases[] = {
        {u"123", {1, 2, 3}},   {u"103а", {1, 0, 3}},  {u"з10а", {0, 0, 10}}, {u"л2", {2, 0, 0}},
        {u"с3аб", {0, 3, 0}},  {u"н5а", {0, 0, 5}},   {u"з2а", {0, 0, 2}},   {u"2", {0, 0, 0}},
        {u"а2", {0, 0, 0}},    {u"л1", {1, 0, 0}},    {u"л10", {10, 0, 0}},  {u"", {0, 0, 0}},
        {u"1.2", {1, 0, 2}},   {u"л", {0, 0, 0}},     {u"/", {0, 0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseDamageText(u(c.text)), c.degrees) << QString::fromUtf16(c.text).toStdString();
}

TEST_F(DamageTest, DamageShareCarriesDamageDownTheFirstStorey)
{
    TPodotdelRec r{};
    r.DRV[0] = 1; r.UCH[0] = 6; r.ZS[0] = valueOf(u"з2а");
    r.DRV[1] = 2; r.UCH[1] = 4;
    // The second row has no value of its own and takes the first row's degree 2, so 6 * 2 + 4 * 2
    // = 20.
    EXPECT_EQ(CalcDamageShare(r), 20);

    // A "/" stops the carried damage; the second storey does not count.
    r.ZS[1] = valueOf(u"/");
    r.DRV[2] = 3; r.UCH[2] = 10; r.ZS[2] = valueOf(u"з9а");
    // Only the first row counts now, 6 * 2 = 12; the з9а on the third row adds nothing.
    EXPECT_EQ(CalcDamageShare(r), 12);

    // Three-digit degrees: the third kind counts.
    TPodotdelRec s{};
    s.DRV[0] = 1; s.UCH[0] = 3; s.ZS[0] = valueOf(u"125а");
    s.DRV[1] = 1; s.UCH[1] = 7; s.ZS[1] = valueOf(u"з10а");
    EXPECT_EQ(CalcDamageShare(s), 3 * 5 + 7 * 10);

    EXPECT_EQ(CalcDamageShare(TPodotdelRec{}), 0);
}

TEST_F(DamageTest, CauseMatchesAtItsPosition)
{
    const QChar a(u'а');
    EXPECT_TRUE(DamageCodeMatches(a, valueOf(u"з2а")));
    EXPECT_FALSE(DamageCodeMatches(a, valueOf(u"з2")));
    EXPECT_TRUE(DamageCodeMatches(a, valueOf(u"з10а")));
    EXPECT_FALSE(DamageCodeMatches(QChar(u'б'), valueOf(u"з10а")));
    EXPECT_TRUE(DamageCodeMatches(QChar(u'б'), valueOf(u"з2аб")));
    EXPECT_TRUE(DamageCodeMatches(a, valueOf(u"з10ба")));
    EXPECT_TRUE(DamageCodeMatches(QChar(u'б'), valueOf(u"з10ба")));
    EXPECT_FALSE(DamageCodeMatches(QChar(u'з'), valueOf(u"з10ба")));
    EXPECT_FALSE(DamageCodeMatches(a, 0));
    EXPECT_FALSE(DamageCodeMatches(a, valueOf(u"з2абв")));
}

TEST_F(DamageTest, DamageTypeCodeOfTheCauseLetter)
{
    // NameRecs is shared state, so it is saved here and restored at the end. Other tests then see
    // the original list, and because EXPECT failures do not stop the test, the restore still runs.
    const QList<TNameRec> saved = NameRecs;
    const auto entry = [](const char *tip, quint16 code, const char16_t *ent2) {
        TNameRec rec;
        rec.TIP = QString::fromLatin1(tip);
        rec.CODE = code;
        rec.ENT2 = QString::fromUtf16(ent2);
        return rec;
    };
    NameRecs = {entry("pov", 0, u"б"), entry("dv", 5, u"а"), entry("pov", 259, u"а"),
                entry("pov", 7, u"б"), entry("pov", 9, u"а"), entry("pov", 11, u"/"),
                entry("pov", 512, u"г")};

    // 259 & 0xFF is 3, which shows that the "pov" entry for а is used and not the "dv" entry with
    // code 5. A text with no cause letter answers 32.
    const std::pair<const char16_t *, uint8_t> texts[] = {
        {u"/", 11},   {u"з2", 32},  {u"з10", 0},   {u"з2а", 259 & 0xFF}, {u"з2аб", 7},
        {u"з2в", 0},  {u"123а", 3}, {u"123", 32},  {u"123в", 32},        {u"л10ба", 3},
        {u"", 0},     {u"2", 0},
        // An entry whose code has the low byte 0 answers 0, not the space of no entry.
        {u"123г", 0}, {u"з2г", 0},
    };
    for (auto [text, code] : texts)
        EXPECT_EQ(GetDamageTypeCodeFromText(u(text)), code) << QString::fromUtf16(text).toStdString();

    EXPECT_EQ(GetDamageTypeCode(valueOf(u"з2а")), 3);
    EXPECT_EQ(GetDamageTypeCode(valueOf(u"з2")), 32);
    EXPECT_EQ(GetDamageTypeCode(valueOf(u"/")), 0); // "/" is special only as typed text
    EXPECT_EQ(GetDamageTypeCode(0), 0);
    // з2 and a character outside the table (stored as a lone 0): three characters, whose
    // last cause has no entry.
    EXPECT_EQ(GetDamageTypeCode(19420), 0);

    NameRecs = saved;
}
