// Another program's writes landing in the middle of a table's own reads: what a look-up
// answers afterwards.

#include "platform/DbfTable.h"
#include "support/CoarseFileTimes.h"
#include "support/DuringRead.h"
#include "support/LargeNotesTable.h"
#include "support/QStringPrinter.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct SwapDuringIndexPass {
    const char *what;
    int shownBefore; // rows a grid showed in the reading the look-up indexes
    int coarseTimes; // seconds; 0: the file system's own times
};

QStringList notesOf(const QList<DbfRow> &rows)
{
    QStringList notes;
    for (const DbfRow &row : rows)
        notes.append(row.text(u"ROW1"));
    return notes;
}

} // namespace

// A notes table of 68 MB, too large to hold in memory, is indexed by the first look-up of a
// reading, one row after another from the file. Another program swaps the rows of 1 а and
// 1 б in place after the pass read the first and before it read the second. The look-up of
// 1 б still finds its row, where the file holds it now, and so does the look-up of 1 а: the
// index is never made of the rows of two moments. Also when a grid had shown the first rows
// of that reading, so that the pass finds one of them changed and reads the file afresh in
// its middle, and where the file's times cannot tell the swap.
TEST(DbfTableOutsideWrites, ALookUpFindsItsRowAfterRowsWereSwappedDuringTheIndexPass)
{
    const SwapDuringIndexPass cases[] = {
        {"nothing shown before the look-up", 0, 0},
        {"a grid showed the first rows", 20, 0},
        {"nothing shown, times in two-second units", 0, 2},
    };
    TestDir dir;
    if (!hasRoomForLargeNotes(dir.path()))
        GTEST_SKIP() << "no room on the disk for a table of 68 MB";
    const QString path = dir.file(QStringLiteral("notes.dbf"));
    ASSERT_TRUE(writeLargeNotesTable(path, {{1, QStringLiteral("а"), QStringLiteral("бележка на 1 а")},
                                            {1, QStringLiteral("б"), QStringLiteral("бележка на 1 б")}}));
    const qint64 secondRow = largeNotesRecordOffset(path, 1);
    const qint64 recordLength = secondRow - largeNotesRecordOffset(path, 0);
    for (const SwapDuringIndexPass &c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<CoarseFileTimes> coarse;
        if (c.coarseTimes)
            coarse.emplace(c.coarseTimes);
        DbfTable table;
        ASSERT_TRUE(table.open(path, DbfTable::Mode::ReadOnly)) << table.errorString().toStdString();
        const int otd = table.fieldIndex(u"OTD");
        const int pod = table.fieldIndex(u"POD");
        for (int r = 0; r < c.shownBefore; ++r)
            ASSERT_TRUE(table.row(r).isValid());

        bool swapped = false;
        {
            DuringRead swap(path, [&](const DuringRead::Read &read) {
                if (!swapped && read.offset == secondRow && read.length == recordLength)
                    swapped = swapLargeNotesRows(path, 0, 1);
            });
            QList<int> records;
            const QList<DbfRow> rows = table.rowsWhere(otd, 1, pod, QStringLiteral("б"), &records);
            ASSERT_TRUE(swapped) << "the pass never read the second row";
            EXPECT_EQ(records, QList<int>{0});
            EXPECT_EQ(notesOf(rows), QStringList{QStringLiteral("бележка на 1 б")});
        }
        QList<int> records;
        const QList<DbfRow> rows = table.rowsWhere(otd, 1, pod, QStringLiteral("а"), &records);
        EXPECT_EQ(records, QList<int>{1});
        EXPECT_EQ(notesOf(rows), QStringList{QStringLiteral("бележка на 1 а")});
        EXPECT_EQ(table.recordsWhere(otd, 1065, pod, QStringLiteral("а")), QList<int>{65});
        table.close();
        // The rows in their first places for the next case.
        ASSERT_TRUE(swapLargeNotesRows(path, 0, 1));
    }
}
