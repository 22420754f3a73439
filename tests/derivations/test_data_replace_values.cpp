/*
 * Tests for the data-replacement kinds: the list of kind captions, the value lists offered per
 * kind, turning a chosen value into a code, the checks made before a run, and replaceDataCode on
 * one record. kFields ties each kind number to its caption, a reader for the field it writes and
 * that field's width. One loop can then prove that each kind writes only its own field. Outcomes
 * are Changed, Unchanged or SkippedDuplicate.
 */
#include "derivations/SmallNomenclature.h"

#include "derivations/replacement/DataReplace.h"
#include "derivations/replacement/DataReplaceKinds.h"

#include "derivations/BlankRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// One row per kind: its number, the caption expected at that index of the kind list, a reader of
// the field it writes, and whether that field holds one byte.
struct KindField {
    int kind;
    const char *caption;
    std::function<int(const TPodotdelRec &)> read;
    bool oneByte;
};

// The field each kind names, read through the record's members.
const KindField kFields[] = {
    {1, "ГТУ", [](const TPodotdelRec &r) { return int(r.GTU); }, true},
    {2, "Землище", [](const TPodotdelRec &r) { return int(r.ZEM); }, true},
    {3, "Собственост", [](const TPodotdelRec &r) { return int(r.SOB); }, true},
    {4, "Групи гори", [](const TPodotdelRec &r) { return int(r.VG); }, true},
    {5, "Вид подотдел", [](const TPodotdelRec &r) { return int(r.VP); }, false},
    {6, "Стопански клас", [](const TPodotdelRec &r) { return int(r.SK); }, false},
    {7, "Територия", [](const TPodotdelRec &r) { return int(r.FONDOVA); }, false},
    {8, "Склопеност", [](const TPodotdelRec &r) { return int(r.SKLOP); }, true},
    {9, "Сортиментност", [](const TPodotdelRec &r) { return int(r.SORT); }, true},
    {10, "Пожарна опасност", [](const TPodotdelRec &r) { return int(r.POJAR); }, true},
    {11, "Подпояс", [](const TPodotdelRec &r) { return int(r.PODPOIAS); }, true},
    {12, "Изложение", [](const TPodotdelRec &r) { return int(r.IZLOJENIE); }, true},
    {13, "Релеф", [](const TPodotdelRec &r) { return int(r.RELEF); }, true},
    {14, "Месторастене", [](const TPodotdelRec &r) { return int(r.MESTO); }, false},
    {15, "Строеж", [](const TPodotdelRec &r) { return int(r.STROEJ); }, true},
    {16, "Състояние", [](const TPodotdelRec &r) { return int(r.SYSTOIANIE); }, true},
    {17, "Почва", [](const TPodotdelRec &r) { return int(r.POCHVA); }, true},
    {18, "Механичен състав", [](const TPodotdelRec &r) { return int(r.MEH_SYS); }, true},
    {19, "Каменливост", [](const TPodotdelRec &r) { return int(r.KAMEN); }, true},
    {20, "Плътност", [](const TPodotdelRec &r) { return int(r.PLYTN); }, true},
    {21, "Дълбочина", [](const TPodotdelRec &r) { return int(r.DYLBO); }, true},
    {22, "Влажност", [](const TPodotdelRec &r) { return int(r.VLAGA); }, true},
    {23, "Ерозия степен", [](const TPodotdelRec &r) { return int(r.EROZ_ST); }, true},
    {24, "Основна скала", [](const TPodotdelRec &r) { return int(r.OSN_SKALA); }, true},
    {25, "Нелесопригодност", [](const TPodotdelRec &r) { return int(r.NELES); }, true},
    {26, "Богатство", [](const TPodotdelRec &r) { return int(r.BOGAT); }, true},
    {27, "Паша", [](const TPodotdelRec &r) { return int(r.PASHA); }, true},
    {28, "Подобласт", [](const TPodotdelRec &r) { return int(r.OBLAST); }, true},
    {29, "Надморска височина", [](const TPodotdelRec &r) { return int(r.NADM_VIS); }, false},
    {30, "Наклон", [](const TPodotdelRec &r) { return int(r.NAKLON); }, true},
    {31, "Насока на залесяване", [](const TPodotdelRec &r) { return int(r.NASOKA); }, true},
    {32, "Попвоподготовка 1", [](const TPodotdelRec &r) { return int(r.PP1); }, true},
    {33, "Попвоподготовка 2", [](const TPodotdelRec &r) { return int(r.PP2); }, true},
    {34, "Местообитание", [](const TPodotdelRec &r) { return int(r.MESTOOBIT); }, false},
    {35, "Натура (зона 1)", [](const TPodotdelRec &r) { return int(r.NATURA1); }, false},
    {36, "Натура (зона 2)", [](const TPodotdelRec &r) { return int(r.NATURA2); }, false},
    {37, "Вид гори", [](const TPodotdelRec &r) { return int(r.VGG); }, true},
    {38, "Насока на стопанисване 1", [](const TPodotdelRec &r) { return int(r.SECHN); }, true},
    {39, "Насока на стопанисване 2", [](const TPodotdelRec &r) { return int(r.SECHN2); }, true},
};

TEST(DataReplaceKinds, EachKindFillsItsOwnFieldAndNothingElse)
{
    const QStringList items = dataReplaceKindItems();
    // There are 41 items with "-" at index 0. kFields covers kinds 1 to 39, and the species kind
    // is checked separately after the loop.
    ASSERT_EQ(items.size(), 41);
    EXPECT_EQ(items.first(), QStringLiteral("-"));
    for (const KindField &f : kFields) {
        SCOPED_TRACE(f.kind);
        EXPECT_EQ(items.at(f.kind), QString::fromUtf8(f.caption));
        TPodotdelRec record = blankRecord();
        // The codes fit their field: 0xAB has one non-zero byte and 0x1234 has two, so a wrong
        // field or width changes the byte count below.
        const uint16_t code = f.oneByte ? 0xAB : 0x1234;
        // Old code 0 matches the blank record's zero field, so every kind must report Changed.
        ASSERT_EQ(replaceDataCode(record, f.kind, 0, code), ReplaceOutcome::Changed);
        EXPECT_EQ(f.read(record), code);
        // Every other byte is still 0: the two bytes of the code are all that changed.
        const auto *bytes = reinterpret_cast<const unsigned char *>(&record);
        int nonZero = 0;
        for (int i = 0; i < kPodotdelRecSize; ++i)
            nonZero += bytes[i] != 0;
        EXPECT_EQ(nonZero, f.oneByte ? 1 : 2);
    }
    EXPECT_EQ(items.at(kKindSpecies), QStringLiteral("Дървесен вид"));
}

TEST(DataReplaceKinds, NumericListsAreZeroPaddedNumbers)
{
    struct Case {
        const char *source;
        int size;
        const char *first, *last;
    } cases[] = {
        {"гту", 10, "01", "10"},          {"склопеност", 10, "01", "10"}, {"землище", 99, "01", "99"},
        {"нелес", 20, "005", "100"},      {"надморска", 60, "0000", "2950"},
        {"наклон", 91, "00", "90"},
    };
    for (const Case &c : cases) {
        // Numeric kinds are picked by a source text. Each list is zero-padded to the width of its
        // largest value. "наклон" gives 91 entries from 00 to 90. "нелес" gives 20 entries from
        // 005 to 100, in steps of 5. "надморска" gives 60 entries from 0000 to 2950, in steps of
        // 50.
        const QStringList values = DataReplace_Values(QString::fromUtf8(c.source));
        SCOPED_TRACE(c.source);
        ASSERT_EQ(values.size(), c.size);
        EXPECT_EQ(values.first(), QString::fromUtf8(c.first));
        EXPECT_EQ(values.last(), QString::fromUtf8(c.last));
    }
}

TEST(DataReplaceKinds, ValueListsStartWithNothingAndTheEmptyValueThenSortedTexts)
{
    SmallNomenclature names;
    // The second item depends on the flag: true gives the no-value entry, false the delete-value
    // entry. Real values follow, sorted by text, and site types show their code right-aligned in
    // brackets.
    EXPECT_EQ(dataReplaceValueItems(6, true),
              (QStringList{"-", "--- без стойност ---", "Високостъблени иглолистни", "Нискостъблени",
                           "Стопански клас с голям код"}));
    EXPECT_EQ(dataReplaceValueItems(kKindSiteType, false),
              (QStringList{"-", "--- изтрий стойност ---", "(  5) Сухо бедно месторастене",
                           "( 12) Свежо богато месторастене"}));
    EXPECT_EQ(dataReplaceValueItems(35, true), (QStringList{"-", "--- без стойност ---", "BG0000001", "BG0002002"}));
}

TEST(DataReplaceKinds, ChosenValuesBecomeCodesByTheKindsRule)
{
    SmallNomenclature names;
    // Matching is on the exact item text, so a differently cased text is refused. code starts at
    // 999 and must be 0 after a refusal. For kind 30 the text "90" sits at index 92, after "-" and
    // the empty entry. Site texts yield their bracketed number, numeric kinds the number itself
    // ("0050" gives 50), and species the name's code (Бук gives 11).
    struct Case {
        int kind;
        int index;
        const char *text;
        bool ok;
        int code;
    } cases[] = {
        {6, 1, "--- без стойност ---", true, 0},
        {6, 2, "високостъблени ИГЛОЛИСТНИ", false, 0}, // not an item of the list
        {6, 2, "Високостъблени иглолистни", true, 1},
        {kKindSiteType, 3, "( 12) Свежо богато месторастене", true, 12},
        {29, 2, "0000", true, 0},
        {29, 3, "0050", true, 50},
        {30, 92, "90", true, 90},
        {25, 2, "005", true, 5},
        {36, 3, "BG0002002", true, 2},
        {36, 3, "BG9999999", false, 0},
        {40, 3, "Бук", true, 11},
        {40, 3, "Дъб", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        uint16_t code = 999;
        QString error;
        EXPECT_EQ(dataReplaceCode(c.kind, {c.index, QString::fromUtf8(c.text)}, code, error), c.ok);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(error.isEmpty(), c.ok);
    }
}

TEST(DataReplaceKinds, ChecksRefuseInTheirOrder)
{
    SmallNomenclature names;
    // The checks refuse in order: no kind, old value at index 0, new value at index 0, then the
    // same index on both sides. Both index-1 entries count as the same value even though their
    // texts differ. Last comes a value with no code, reported with the kind caption in capitals.
    // Each call passes every check before the one it fails.
    const DataReplaceChoice none{0, "-"};
    const DataReplaceChoice empty{1, "--- без стойност ---"};
    const DataReplaceChoice low{2, "Високостъблени иглолистни"};
    const DataReplaceChoice high{4, "Стопански клас с голям код"};
    EXPECT_EQ(checkDataReplace(0, low, high), QStringLiteral("Не е избран вид данни!"));
    EXPECT_EQ(checkDataReplace(6, none, none), QStringLiteral("Не е избранa стара стойност!"));
    EXPECT_EQ(checkDataReplace(6, low, none), QStringLiteral("Не е избранa нова стойност!"));
    EXPECT_EQ(checkDataReplace(6, empty, {1, "--- изтрий стойност ---"}),
              QStringLiteral("Изберете различни стойности за промяна!"));
    EXPECT_EQ(checkDataReplace(6, low, high), QString());
    EXPECT_EQ(checkDataReplace(6, {2, "Няма такъв"}, high),
              QStringLiteral("Не е открит код за стойност \"Няма такъв\" (СТОПАНСКИ КЛАС)!"));
}

TEST(DataReplaceKinds, ACodeAboveAByteIsRefusedForAOneByteField)
{
    SmallNomenclature names;
    // Kind 4 ("vg", one byte) offers only small codes in the sample; put a large one in.
    TNameRec big;
    big.TIP = QStringLiteral("vg");
    big.CODE = 300;
    big.PRINT = QStringLiteral("Голям код");
    NameRecs.append(big);
    const DataReplaceChoice small{2, "Защитни гори"};
    const DataReplaceChoice large{3, "Голям код"};
    // The refusal names both the code 300 and the one-byte limit 255. Swapping old and new is
    // refused too.
    const QString refusal = checkDataReplace(4, small, large);
    EXPECT_TRUE(refusal.contains(QStringLiteral("300"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("255")));
    EXPECT_FALSE(checkDataReplace(4, large, small).isEmpty());
    // The record is never given the low byte of such a code.
    TPodotdelRec record = blankRecord();
    record.VG = 2;
    // replaceDataCode also refuses on its own, so the low byte of 300, which is 44, never lands in
    // VG.
    EXPECT_EQ(replaceDataCode(record, 4, 2, 300), ReplaceOutcome::Unchanged);
    EXPECT_EQ(record.VG, 2);
    // A two-byte field takes it.
    EXPECT_EQ(checkDataReplace(6, {2, "Високостъблени иглолистни"}, {4, "Стопански клас с голям код"}), QString());
}

TEST(DataReplaceKinds, LabelsShowTheCodeOnlyForGroupKinds)
{
    SmallNomenclature names;
    // Kind 6 and site-type values show "код N". The empty entry, numeric kinds and kind 35 show
    // only the side label, old or new, which the flag chooses.
    EXPECT_EQ(dataReplaceValueLabel(6, {2, "Нискостъблени"}, true), QStringLiteral("Стара стойност: код 3"));
    EXPECT_EQ(dataReplaceValueLabel(kKindSiteType, {2, "( 12) Свежо богато месторастене"}, false),
              QStringLiteral("Нова стойност: код 12"));
    EXPECT_EQ(dataReplaceValueLabel(6, {1, "--- без стойност ---"}, true), QStringLiteral("Стара стойност"));
    EXPECT_EQ(dataReplaceValueLabel(29, {3, "0050"}, false), QStringLiteral("Нова стойност"));
    EXPECT_EQ(dataReplaceValueLabel(35, {2, "BG0000001"}, true), QStringLiteral("Стара стойност"));
}

TEST(DataReplaceRecord, SecondDirectionEqualToTheFirstIsSkipped)
{
    TPodotdelRec record = blankRecord();
    record.SECHN = 3;
    record.SECHN2 = 1;
    // A new SECHN2 equal to SECHN is skipped and the field keeps 1. Clearing to 0, or setting 5
    // from an empty field (old code 0), goes through.
    EXPECT_EQ(replaceDataCode(record, kKindSechn2, 1, 3), ReplaceOutcome::SkippedDuplicate);
    EXPECT_EQ(record.SECHN2, 1);
    EXPECT_EQ(replaceDataCode(record, kKindSechn2, 1, 0), ReplaceOutcome::Changed);
    EXPECT_EQ(record.SECHN2, 0);
    EXPECT_EQ(replaceDataCode(record, kKindSechn2, 0, 5), ReplaceOutcome::Changed);
    EXPECT_EQ(record.SECHN2, 5);
}

TEST(DataReplaceRecord, SpeciesChangeInBothCompositionsAndTheEmptyValueFillsOnlyRowsWithData)
{
    TPodotdelRec record = blankRecord();
    record.DRV[0] = 11;
    record.UCH[0] = 6;
    record.DRV[1] = 28;
    record.UCH[1] = 4;
    record.UCH[2] = 0;
    record.AGE[3] = 40; // a row with an age but no species yet
    record.BS_DRV[0] = 11;
    record.BS_UCH[0] = 10;
    record.BS_UCH[4] = 3; // future row without species

    TPodotdelRec swapped = record;
    // Species replacement covers both compositions: 11 becomes 1 in DRV[0] and in BS_DRV[0], and
    // 28 in row 1 is left alone.
    EXPECT_EQ(replaceDataCode(swapped, kKindSpecies, 11, 1), ReplaceOutcome::Changed);
    EXPECT_EQ(+swapped.DRV[0], 1);
    EXPECT_EQ(+swapped.DRV[1], 28);
    EXPECT_EQ(swapped.BS_DRV[0], 1);

    TPodotdelRec filled = record;
    // With old code 0, only empty species slots in rows that carry data get 28. That is DRV row 3
    // (age 40) and BS row 4 (participation 3). Rows with set species, and row 2 with participation
    // 0, keep their values.
    EXPECT_EQ(replaceDataCode(filled, kKindSpecies, 0, 28), ReplaceOutcome::Changed);
    for (int row = 0; row < kCompositionRows; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(+filled.DRV[row], row == 0 ? 11 : row == 1 || row == 3 ? 28 : 0);
        EXPECT_EQ(+filled.BS_DRV[row], row == 0 ? 11 : row == 4 ? 28 : 0);
    }

    TPodotdelRec bare = blankRecord();
    // A record with no row data has nothing to fill, so the outcome is Unchanged.
    EXPECT_EQ(replaceDataCode(bare, kKindSpecies, 0, 28), ReplaceOutcome::Unchanged);
}

TEST(DataReplaceRecord, AFieldHoldingAnotherCodeIsLeftAlone)
{
    TPodotdelRec record = blankRecord();
    record.SK = 1;
    // Old code 3 does not match the stored 1, so nothing changes even though 300 fits this
    // two-byte field.
    EXPECT_EQ(replaceDataCode(record, 6, 3, 300), ReplaceOutcome::Unchanged);
    EXPECT_EQ(record.SK, 1);
    EXPECT_EQ(replaceDataCode(record, 6, 1, 0), ReplaceOutcome::Changed);
    EXPECT_EQ(record.SK, 0);
}

} // namespace
