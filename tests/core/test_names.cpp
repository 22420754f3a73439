/*
 * Checks the two-way mapping between Podotdel name strings and 16-bit codes, and the sort keys
 * derived from them. The suite builds the shared name list once before its tests and frees it
 * afterwards. The lifetime test frees and rebuilds the list itself, to show that lookups answer
 * "not found" while it is absent.
 */
#include "core/record/SubcompartmentNames.h"

#include <QSet>

#include <gtest/gtest.h>

class PodotdelNamesTest : public ::testing::Test {
protected:
    // Built once per suite; the ASSERT fails every test of the suite if the list cannot be built.
    static void SetUpTestSuite() { ASSERT_TRUE(BuildPodotdelNames()); }
    static void TearDownTestSuite() { FreePodotdelNames(); }
};

TEST_F(PodotdelNamesTest, ListHasEveryNameOnceInItsOrder)
{
    const QStringList &names = PodotdelNames();
    // Index 0 holds the empty name, and no name repeats. The longest names, such as 99-99 and
    // я3-99, have five characters.
    ASSERT_EQ(names.size(), kPodotdelNameCount);
    EXPECT_TRUE(names[0].isEmpty());
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), kPodotdelNameCount);
    int longest = 0;
    for (const QString &name : names)
        longest = std::max(longest, int(name.size()));
    EXPECT_EQ(longest, 5);
}

TEST_F(PodotdelNamesTest, CodesOfTheStoredOrder)
{
    // Codes run in blocks: single letters 1–32, letter plus digit 1–3 from 33, letter-dash-number
    // from 129 with the letter changing fastest (а-2 = 129 + 32 = 161). Then come bare numbers
    // from 3297, number-dash-number from 3396, letter plus digit 4–9 from 13197, and letter,
    // digit, dash and number from 13389 up to 22892.
    struct Case {
        uint16_t code;
        const char16_t *name;
    } const cases[] = {
        {1, u"а"},        {32, u"я"},       {33, u"а1"},      {34, u"б1"},      {128, u"я3"},
        {129, u"а-1"},    {161, u"а-2"},    {3296, u"я-99"},  {3297, u"1"},     {3395, u"99"},
        {3396, u"1-1"},   {3494, u"1-99"},  {3495, u"2-1"},   {13196, u"99-99"}, {13197, u"а4"},
        {13388, u"я9"},   {13389, u"а1-1"}, {13488, u"а2-1"}, {13686, u"б1-1"}, {22892, u"я3-99"},
    };
    for (const Case &c : cases) {
        const QString name = QString::fromUtf16(c.name);
        EXPECT_EQ(PodotdelCodeToName(c.code), name) << c.code;
        EXPECT_EQ(PodotdelNameToCode(name), c.code) << name.toStdString();
    }
}

TEST_F(PodotdelNamesTest, UnknownNamesAndCodes)
{
    // Capital letters, a Latin a, zero, numbers past 99, a trailing space and the empty string all
    // map to code 0.
    for (const char16_t *name : {u"", u"А", u"100", u"0", u"а0", u"а-100", u"а ", u"a"})
        EXPECT_EQ(PodotdelNameToCode(QString::fromUtf16(name)), 0) << QString::fromUtf16(name).toStdString();
    // Code 0, and every code past the last one, answers -.
    EXPECT_EQ(PodotdelCodeToName(0), QStringLiteral("-"));
    EXPECT_EQ(PodotdelCodeToName(22893), QStringLiteral("-"));
    EXPECT_EQ(PodotdelCodeToName(65535), QStringLiteral("-"));
}

TEST_F(PodotdelNamesTest, SortKeysPutNumericNamesLast)
{
    struct Case {
        const char16_t *name;
        uint16_t key;
    } const cases[] = {
        {u"я-99", 3296}, {u"а4", 13197}, {u"я3-99", 22892}, {u"1", 26297},
        {u"99", 26395},  {u"1-1", 26396}, {u"99-99", 36196},
    };
    // The cases show that numeric names, codes 3297 to 13196, are shifted by 23000 (1: 3297 →
    // 26297; 99-99: 13196 → 36196), so they sort after every other code. Other codes keep their
    // value as key, and the cases must rise.
    uint16_t previous = 0;
    for (const Case &c : cases) {
        const QString name = QString::fromUtf16(c.name);
        const uint16_t key = PodotdelNameToSortKey(name);
        EXPECT_EQ(key, c.key) << name.toStdString();
        EXPECT_EQ(PodotdelCodeToSortKey(PodotdelNameToCode(name)), c.key);
        EXPECT_EQ(IsNumericPodotdelCode(PodotdelNameToCode(name)), name.at(0).isDigit()) << name.toStdString();
        EXPECT_GT(key, previous) << name.toStdString();
        previous = key;
    }
    EXPECT_EQ(PodotdelCodeToSortKey(0), 0);
    EXPECT_EQ(PodotdelCodeToSortKey(3296), 3296);
    EXPECT_EQ(PodotdelCodeToSortKey(13197), 13197);
}

TEST(PodotdelNamesLifetime, LookUpsBeforeBuildingAndAfterFreeing)
{
    // Frees first, because the suite above may have left the list built; lookups then answer 0 and
    // -.
    FreePodotdelNames();
    EXPECT_EQ(PodotdelNameToCode(QStringLiteral("а")), 0);
    EXPECT_EQ(PodotdelCodeToName(1), QStringLiteral("-"));
    ASSERT_TRUE(BuildPodotdelNames());
    EXPECT_EQ(PodotdelNameToCode(QStringLiteral("а")), 1);
    FreePodotdelNames();
    EXPECT_TRUE(PodotdelNames().isEmpty());
    EXPECT_EQ(PodotdelNameToCode(QStringLiteral("а")), 0);
}
