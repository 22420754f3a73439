/*
 * Tests the compartment and subcompartment lists: one open compartment's records and their area
 * sum, a scan of every compartment file for marked records, the compartment grid layout, export
 * file names, and the two list windows with their keys, double clicks and .xls export. The
 * fixture's put writes one compartment file into a fresh test directory. Each test then reads that
 * file back through the cursor, the scans or the forms. Form tests that read appState().ProjectDir
 * set it before filling and clear it afterwards.
 */
#include "core/app/AppState.h"
#include "core/forms/ControlTag.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "editor/forms/TfrmOtdeliMap.h"
#include "editor/forms/TfrmPodotdeliMap.h"
#include "editor/navigation/OtdelCursor.h"
#include "editor/navigation/PodotdelLists.h"
#include "platform/GridExport.h"
#include "support/TestFiles.h"
#include "support/XlsReadBack.h"

#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class PodotdelListsTest : public ::testing::Test {
protected:
    // Runs once before any test, so every later PodotdelNameToCode call in put finds the names
    // built; a failure here stops the suite.
    static void SetUpTestSuite() { ASSERT_TRUE(BuildPodotdelNames()); }

    // Names with a leading "*" are marked.
    void put(uint16_t otdel, const QStringList &names, int32_t area = 12)
    {
        QList<TPodotdelRec> records;
        // n is taken by value so the leading "*" can be removed from the copy; for example "*г"
        // gives MARK 1 and the code of "г".
        for (QString n : names) {
            TPodotdelRec r;
            ClearPodotdelRecord(r);
            r.OTD = otdel;
            r.MARK = n.startsWith(QLatin1Char('*')) ? 1 : 0;
            r.POD = PodotdelNameToCode(n.remove(QLatin1Char('*')));
            r.AREA = area;
            records += r;
        }
        // The file is named from the compartment number, so writing the same compartment again
        // replaces its records.
        ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(dir.path(), otdel), records));
    }

    // gtest builds a new fixture for each test, so every test starts from an empty directory.
    TestDir dir;
};

} // namespace

TEST_F(PodotdelListsTest, TheOpenCompartmentListsEveryRecordWithItsArea)
{
    // Both records get area 25, so the expected total of 50 is 25 + 25.
    put(3, {QStringLiteral("а"), QStringLiteral("а1-12")}, 25);
    OtdelCursor cursor;
    cursor.setProjectDir(dir.path());
    cursor.open(OtdelFilePath(dir.path(), 3));
    const PodotdelList list = ListOtdelRecords(cursor);
    ASSERT_EQ(list.rows.size(), 2);
    EXPECT_EQ(list.rows[1].podotdel, QStringLiteral("а1-12"));
    EXPECT_EQ(list.totalArea, 50);
    // Eighteen characters cover the text up to the area value, which is all that is checked.
    EXPECT_EQ(PodotdelListStatus(list).left(18), QStringLiteral("подотд.: 2, площ: "));
}

TEST_F(PodotdelListsTest, MarkedScanFindsTheMarkedRecordsOfEveryCompartment)
{
    put(1, {QStringLiteral("*а"), QStringLiteral("б")});
    put(45, {QStringLiteral("в"), QStringLiteral("*г"), QStringLiteral("*3")});
    int calls = 0;
    // The callback receives the highest compartment with a file, 45, as its second argument.
    const PodotdelList list = ScanMarkedPodotdeli(dir.path(), [&](int, int last) {
        ++calls;
        EXPECT_EQ(last, 45);
    });
    ASSERT_EQ(list.rows.size(), 3);
    EXPECT_EQ(list.rows[0].otdel, 1);
    EXPECT_EQ(list.rows[2].podotdel, QStringLiteral("3"));
    // 46 calls are one per compartment from 0 to 45.
    EXPECT_EQ(calls, 46);
}

TEST_F(PodotdelListsTest, CompartmentGridHasBlocksOfFortyAndEndsAtTheLastCompartment)
{
    put(2, {QStringLiteral("а")});
    put(45, {QStringLiteral("а")});
    put(44, {});  // an empty file is no data
    // The grid holds four compartments per row: rows 0 to 9 hold 0 to 39, row 10 is a blank gap
    // between blocks, and rows 11 and 12 hold 40 to 47.
    const OtdeliGrid grid = FillOtdeliGrid(dir.path(), 0);
    ASSERT_EQ(grid.rows.size(), 13);
    // Row 0 holds compartments 0 to 3; only 2 has data, and the others show "-".
    EXPECT_EQ(grid.rows[0], (std::array<QString, 4>{"-", "-", "2", "-"}));
    EXPECT_EQ(grid.rows[10], (std::array<QString, 4>{}));
    // Row 12 holds 44 to 47: 44 is "-" as an empty file, 45 is shown, and 46 and 47 lie past the
    // last compartment, so they stay blank.
    EXPECT_EQ(grid.rows[12], (std::array<QString, 4>{"-", "45", "", ""}));
    EXPECT_EQ(grid.count, 2);
    // The compartment the form has open counts without its file being read.
    EXPECT_EQ(FillOtdeliGrid(dir.path(), 44).rows[12][0], QStringLiteral("44"));
}

TEST(ListExport, AppendsTheExtensionUnlessTheNameEndsInExactlyIt)
{
    EXPECT_EQ(ListExportFileName(QStringLiteral("/t/a.xls"), true), QStringLiteral("/t/a.xls"));
    // The comparison is case sensitive, so ".XLS" still gets ".xls" appended.
    EXPECT_EQ(ListExportFileName(QStringLiteral("/t/a.XLS"), true), QStringLiteral("/t/a.XLS.xls"));
    // false selects the ".doc" extension.
    EXPECT_EQ(ListExportFileName(QStringLiteral("/t/a"), false), QStringLiteral("/t/a.doc"));
}

TEST_F(PodotdelListsTest, TheListWindowShowsRowsAndStepsWithF6AndF7)
{
    TfrmPodotdeliMap form;
    QStringList shown;
    form.showPodotdelFromMap = [&](int otdel, const QString &name) { shown += QString::number(otdel) + name; };
    PodotdelList list;
    list.rows = {{1, QStringLiteral("а"), 10}, {1, QStringLiteral("б"), 20}, {2, QStringLiteral("а"), 5}};
    form.setList(list, QStringLiteral(" маркирани данни"));
    form.show();
    // F7 steps down from the first row, and each step reports the row it lands on.
    QTest::keyClick(&form, Qt::Key_F7);
    QTest::keyClick(&form, Qt::Key_F7);
    QTest::keyClick(&form, Qt::Key_F7); // at the end the row is shown again
    // F6 steps back one row, from "2а" to "1б".
    QTest::keyClick(&form, Qt::Key_F6);
    EXPECT_EQ(shown, (QStringList{"1б", "2а", "2а", "1б"}));
    form.LocatePodotdel(1, QStringLiteral("а"));
    EXPECT_EQ(form.currentRow(), 0);
    // A compartment and name not in the list leave the current row where it was.
    form.LocatePodotdel(9, QStringLiteral("я"));
    EXPECT_EQ(form.currentRow(), 0);
    setControlTag(&form, 3);
    form.close();
    // Closing the form resets its control tag to 0.
    EXPECT_EQ(controlTag(&form), 0);
}

TEST_F(PodotdelListsTest, TheCompartmentGridGoesToADoubleClickedCompartmentOnlyFromTheForm)
{
    put(5, {QStringLiteral("а")});
    appState().ProjectDir = dir.path();
    TfrmOtdeliMap form;
    QList<int> opened;
    form.showOtdelFromMap = [&](int otdel) { opened += otdel; };
    form.FillOtdeli();
    auto *grid = form.findChild<QTableView *>(QStringLiteral("DBGridEh_Map"));
    ASSERT_NE(grid, nullptr);
    form.show();
    // Row 1, column 1 is 1 × 4 + 1, which is compartment 5.
    const QModelIndex cell = grid->model()->index(1, 1); // compartment 5
    ASSERT_EQ(cell.data().toString(), QStringLiteral("5"));
    const QPoint at = grid->visualRect(cell).center();
    setControlTag(&form, 1);
    // A double click does nothing while the control tag is 1; with tag 2 it calls
    // showOtdelFromMap.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(opened.isEmpty());
    setControlTag(&form, 2);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(opened, QList<int>{5});
    appState().ProjectDir.clear();
}

// The lists saved as ".xls" read back with compartment numbers and areas as numbers (the
// area with its one decimal) and subcompartment names as texts, a name of digits too;
// a compartment without data stays "-".
TEST_F(PodotdelListsTest, ListsSavedAsXlsKeepNumbersAndNames)
{
    TfrmPodotdeliMap list;
    PodotdelList rows;
    rows.rows = {{1, QStringLiteral("а"), 10}, {1, QStringLiteral("1"), 25}};
    list.setList(rows, QString());
    const QString podotdeli = dir.file(QStringLiteral("podotdeli.xls"));
    ASSERT_TRUE(exportModelAsXls(*list.findChild<QTableView *>(QStringLiteral("DBGridEh_Map"))->model(), podotdeli));
    const XlsReadBack names = readXlsWithXlrd(podotdeli);
    ASSERT_TRUE(names.opened) << names.error.toStdString();
    ASSERT_EQ(names.rows.size(), 3);
    // Kinds follow xlrd's cell types: 2 is a number, 1 is text, so the name "1" stays text.
    EXPECT_EQ(names.rows[2][0].kind, 2);
    EXPECT_EQ(names.rows[2][0].value.toDouble(), 1.0);
    EXPECT_EQ(names.rows[2][1].kind, 1);
    EXPECT_EQ(names.rows[2][1].value.toString(), QStringLiteral("1"));
    EXPECT_EQ(names.rows[2][2].kind, 2);
    // An area of 25 is read back as 2.5, so areas are held in tenths and written with one decimal.
    EXPECT_EQ(names.rows[2][2].value.toDouble(), 2.5);
    EXPECT_EQ(names.rows[2][2].format, QStringLiteral("0.0"));

    put(2, {QStringLiteral("а")});
    appState().ProjectDir = dir.path();
    TfrmOtdeliMap grid;
    grid.FillOtdeli();
    const QString otdeli = dir.file(QStringLiteral("otdeli.xls"));
    ASSERT_TRUE(exportModelAsXls(*grid.findChild<QTableView *>(QStringLiteral("DBGridEh_Map"))->model(), otdeli));
    // ProjectDir is cleared before the read-back asserts, so a failing assert cannot leave it set
    // for later tests.
    appState().ProjectDir.clear();
    const XlsReadBack numbers = readXlsWithXlrd(otdeli);
    ASSERT_TRUE(numbers.opened) << numbers.error.toStdString();
    ASSERT_GE(numbers.rows.size(), 2);
    EXPECT_EQ(numbers.rows[1][0].value.toString(), QStringLiteral("-")); // compartment 0
    EXPECT_EQ(numbers.rows[1][2].kind, 2);
    // Row 1 is the first grid row after the header; its column 2 holds compartment 2 as a number.
    EXPECT_EQ(numbers.rows[1][2].value.toDouble(), 2.0);
}
