/*
 * Checks the sort table, a DBF written here with keys VS and DV, a forest-group list VG and six
 * percentages S1 to S6. LoadSortTable reads it from a folder into the global SortRecs and turns VG
 * into eight flags. GetSortPercents answers the percentages of the first row matching VS, DV and a
 * flagged forest group, or all zeros; FreeSortTable empties SortRecs. A missing or cut-short file
 * is reported through the recorded user messages and loads nothing. DistributeBySortPercents
 * splits an amount into shares by those percentages.
 */
#include "core/app/UserMessages.h"
#include "core/nomenclature/AssortmentPercents.h"
#include "platform/DbfTable.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>

#include <numeric>

#include <gtest/gtest.h>

namespace {

// An ASSERT in this void helper returns only from the helper. A failed create or append stops the
// writing and records the failure, but does not end the calling test.
void writeSortTable(const QString &path, const QList<std::tuple<int, int, QString, SortPercents>> &rows)
{
    DbfFieldList fields = {DbfField::numeric("VS", 3), DbfField::numeric("DV", 4), DbfField::character("VG", 20)};
    for (int k = 1; k <= 6; ++k)
        fields.append(DbfField::numeric(QStringLiteral("S%1").arg(k), 4));
    DbfTable table;
    ASSERT_TRUE(table.create(path, fields));
    for (const auto &[vs, dv, vg, s] : rows) {
        DbfRow row = table.newRow();
        row.setInteger(u"VS", vs);
        row.setInteger(u"DV", dv);
        row.setText(u"VG", vg);
        for (int k = 0; k < 6; ++k)
            row.setInteger(QStringLiteral("S%1").arg(k + 1), s[k]);
        ASSERT_GE(table.append(row), 0);
    }
}

TEST(SortPercents, LoadsForestGroupFlagsAndFindsTheFirstRow)
{
    TestDir dir;
    writeSortTable(dir.file("SORT.DBF"), {
        {3, 11, "1, 3", {10, 20, 30, 40, 0, 0}},
        {3, 11, "3,4", {1, 1, 1, 1, 1, 95}},
        {3, 11, "8,0,x,2", {5, 5, 5, 5, 5, 75}},
        {3, 12, "5 ,6", {50, 50, 0, 0, 0, 0}},
    });
    // The file is written as SORT.DBF and is still found, though the message for a missing file
    // names sort.dbf.
    ASSERT_TRUE(LoadSortTable(dir.path()));
    ASSERT_EQ(SortRecs.size(), 4);
    // Flag k is set for each group k listed in VG, so "1, 3" sets indexes 1 and 3.
    EXPECT_EQ(SortRecs[0].VG, (std::array<quint8, 8>{0, 1, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(SortRecs[2].VG, (std::array<quint8, 8>{0, 0, 1, 0, 0, 0, 0, 0})) << "0, 8 and x set nothing";
    EXPECT_EQ(SortRecs[3].VG, (std::array<quint8, 8>{0, 0, 0, 0, 0, 0, 1, 0})) << "a blank after 5 makes it unreadable";

    // Rows 0 and 1 both flag group 3.
    EXPECT_EQ(GetSortPercents(3, 11, 3), (SortPercents{10, 20, 30, 40, 0, 0})) << "first match wins";
    EXPECT_EQ(GetSortPercents(3, 11, 4), (SortPercents{1, 1, 1, 1, 1, 95}));
    EXPECT_EQ(GetSortPercents(3, 11, 5), SortPercents{}) << "no row has the forest group's flag";
    EXPECT_EQ(GetSortPercents(4, 11, 1), SortPercents{});
    FreeSortTable();
    EXPECT_TRUE(SortRecs.isEmpty());
    EXPECT_EQ(GetSortPercents(3, 11, 3), SortPercents{});
}

TEST(SortPercents, MissingTableIsReported)
{
    TestDir dir;
    recordedMessages().clear();
    EXPECT_FALSE(LoadSortTable(dir.path()));
    EXPECT_EQ(recordedMessages().texts(),
              QStringList{"Липсва файл " + QDir::toNativeSeparators(dir.file("sort.dbf"))});
}

TEST(SortPercents, DamagedTableIsReportedAndLoadsNothing)
{
    TestDir dir;
    writeSortTable(dir.file("sort.dbf"), {
        {1, 1, "1", {100, 0, 0, 0, 0, 0}},
        {1, 2, "1", {100, 0, 0, 0, 0, 0}},
    });
    QFile file(dir.file("sort.dbf"));
    ASSERT_TRUE(file.resize(file.size() - 20)); // the last row is cut short

    recordedMessages().clear();
    EXPECT_FALSE(LoadSortTable(dir.path()));
    // Unlike the missing-file message, this one names the path as given, without native
    // separators, and states the cause after a colon.
    EXPECT_EQ(recordedMessages().texts(),
              QStringList{"Повреден файл " + dir.file("sort.dbf") + ": файлът е непълен"});
    // The failed load leaves SortRecs empty, although the first row is whole.
    EXPECT_TRUE(SortRecs.isEmpty());
    EXPECT_EQ(GetSortPercents(1, 1, 1), SortPercents{});
}

TEST(SortPercents, DistributesInStepsOfFiveAndAlwaysAddsUpToTheAmount)
{
    struct Case {
        quint16 amount;
        SortPercents percents;
        SortPercents shares;
    };
    // Each share is amount times percent, rounded to a whole number and then to a multiple of 5.
    // For 53 at 10/20/30/40: 5.3, 10.6, 15.9 and 21.2 become 5, 10, 15 and 20, and the missing 3
    // goes to the largest share, giving 23. With six 10s, 60 is handed out and the remaining 40
    // goes to class 1. At 65535, 21625 + 21625 + 22280 leaves 5 for the 34% share.
    const Case cases[] = {
        {100, {10, 20, 30, 40, 0, 0}, {10, 20, 30, 40, 0, 0}},
        {55, {50, 50, 0, 0, 0, 0}, {25, 30, 0, 0, 0, 0}},  // 27.5 -> 28 -> 30 each, 5 taken from class 1
        {5, {50, 50, 0, 0, 0, 0}, {5, 0, 0, 0, 0, 0}},     // both round to 0: class 1 takes all
        {0, {50, 50, 0, 0, 0, 0}, {}},
        {80, {}, {}},
        {45, {0, 30, 70, 0, 0, 0}, {0, 15, 30, 0, 0, 0}},  // 13.5 -> 14 -> 15, 31.5 -> 32 -> 30
        {20, {10, 10, 80, 0, 0, 0}, {5, 0, 15, 0, 0, 0}},  // 2 -> 0, 16 -> 15: a zero share with the largest percent gets 5
        // Amounts that are not a multiple of 5: the remainder goes to the largest share.
        {52, {50, 50, 0, 0, 0, 0}, {27, 25, 0, 0, 0, 0}},
        {53, {10, 20, 30, 40, 0, 0}, {5, 10, 15, 23, 0, 0}},
        {3, {50, 50, 0, 0, 0, 0}, {3, 0, 0, 0, 0, 0}},
        // Percentages that add up to less than 100: more than five steps are needed.
        {100, {10, 10, 10, 10, 10, 10}, {50, 10, 10, 10, 10, 10}},
        {65535, {33, 33, 34, 0, 0, 0}, {21625, 21625, 22285, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        const SortPercents shares = DistributeBySortPercents(c.amount, c.percents);
        const qint64 sum = std::accumulate(shares.begin(), shares.end(), qint64(0));
        // All-zero percentages give all-zero shares whatever the amount; any other percentages
        // give shares that add up to the amount exactly.
        EXPECT_EQ(sum, c.percents == SortPercents{} ? 0 : c.amount) << c.amount;
        EXPECT_EQ(shares, c.shares) << c.amount << " " << c.percents[0] << "/" << c.percents[1];
    }
}

} // namespace
