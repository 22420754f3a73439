/*
 * Tests the summary sheet of compartment 17. FillPredList reads the compartment's file, plus
 * either the old-subcompartment table or the leading purpose, and fills the form's memory table
 * RxMemPL with one row per subcompartment, a blank row and a total row. It then prepares the
 * form's report. The globals PredListOldPod and PredListNZN choose what the second column holds.
 * Further tests cover hiding and restoring columns, and checking the side margins against the
 * width of the sheet's columns.
 */
#include "PageFixture.h"

#include "core/project/OldSubcompartmentsTable.h"
#include "core/record/CompartmentFiles.h"
#include "core/util/CsvText.h"
#include "platform/report/ReportRenderer.h"
#include "printing/SummarySheet.h"
#include "printing/forms/TfrmReportPredList.h"
#include "support/TestFiles.h"

namespace {

class SummarySheet : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        // The fixture adds a name for owner code 2 and for purpose code 5, the codes each record()
        // sets. It shows old subcompartments in the second column, not the leading purpose, and
        // creates the old-subcompartment table that addOld writes to and TearDown closes.
        NameRecs.append({QStringLiteral("sob"), 2, {}, {}, QStringLiteral("ДДС"), QStringLiteral("Държавна"), {}});
        NameRecs.append({QStringLiteral("nzn"), 5, {}, {}, QStringLiteral("защ.вод."), QStringLiteral("Водозащитни"), {}});
        PredListOldPod = true;
        PredListNZN = false;
        ASSERT_TRUE(CreateOldPodotdTable(dir.path()));
    }
    // Closes the table opened in SetUp.
    void TearDown() override { CloseOldPodotdTable(); }

    // Builds a record in compartment 17 with owner 2, leading purpose 5 and one species row. Its
    // area is in tenths, and it carries the stock and use values given.
    TPodotdelRec record(quint16 pod, qint32 area, quint16 stock, quint16 use) const
    {
        TPodotdelRec r{};
        r.OTD = 17;
        r.POD = pod;
        r.AREA = area;
        r.VP = 1;
        r.SOB = 2;
        r.PREDN[0] = 5;
        r.DRV[0] = 1;
        r.V[0] = stock;
        r.POLZ[0] = use;
        return r;
    }
    void writeCompartment(const QList<TPodotdelRec> &records) const
    {
        ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(dir.path(), 17), records));
    }
    // A subcompartment may have several old ones. Each row joins the new code to an old
    // compartment and subcompartment, with an optional remark.
    void addOld(const QString &pod, int oldOtd, const QString &oldPod, const QString &remark)
    {
        DbfRow row = oldPodotdTable().newRow();
        row.setInteger(u"OTD", 17);
        row.setText(u"POD", pod);
        row.setInteger(u"OTD_OLD", oldOtd);
        row.setText(u"POD_OLD", oldPod);
        row.setText(u"ZABELEJKA", remark);
        ASSERT_GE(oldPodotdTable().append(row), 0);
    }
    // Reads a named column of the given row of the memory table.
    QString cell(int row, const char *column) const { return form.RxMemPL.value(row, QString::fromLatin1(column)); }
    QString tenths(const char *whole, char digit) const
    {
        // Builds a number with one decimal, using the system separator the sheet uses.
        return QString::fromLatin1(whole) + systemDecimalSeparator() + QLatin1Char(digit);
    }

    TestDir dir;
    TfrmReportPredList form;
};

TEST_F(SummarySheet, RowsBlankLineAndTotal)
{
    // Three subcompartments give five sheet rows: three data rows, a blank row and the total row.
    writeCompartment({record(1, 12345, 300, 40), record(2, 20, 0, 0), record(3, 5, 120, 0)});
    addOld("а", 12, "а", "част");
    addOld("а", 12, "б", "");
    addOld("б", 0, "", "");
    ASSERT_TRUE(FillPredList(17, dir.path(), "ДГС Примерно 2026"));
    ASSERT_EQ(form.RxMemPL.count(), 5);
    EXPECT_EQ(cell(0, "POD"), "а");
    // The two old subcompartments of "а" are joined with ", ", each with its remark, if any. "б"
    // has old compartment 0 and prints "-", as does "в", which has none.
    EXPECT_EQ(cell(0, "OLDPOD"), "12:а част, 12:б");
    EXPECT_EQ(cell(1, "OLDPOD"), "-");
    EXPECT_EQ(cell(2, "OLDPOD"), "-");
    EXPECT_EQ(cell(0, "VP"), "Насаждение");
    EXPECT_EQ(cell(0, "SOB"), "ДДС");
    EXPECT_EQ(cell(0, "AREA"), tenths("1234", '5'));
    EXPECT_EQ(cell(0, "ZAPAS"), "300");
    EXPECT_EQ(cell(1, "ZAPAS"), "-");
    EXPECT_EQ(cell(1, "POLZV"), "-");
    EXPECT_EQ(cell(3, "POD"), "");
    EXPECT_EQ(cell(4, "POD"), "-");
    EXPECT_EQ(cell(4, "OLDPOD"), "-");
    EXPECT_EQ(cell(4, "VP"), "ВСИЧКО В ОТДЕЛА");
    // The total area is 12345 + 20 + 5 = 12370 tenths, which prints as 1237,0. The stock is 300 +
    // 0 + 120 = 420.
    EXPECT_EQ(cell(4, "AREA"), tenths("1237", '0'));
    EXPECT_EQ(cell(4, "ZAPAS"), "420");
    EXPECT_EQ(cell(4, "POLZV"), "40");
    EXPECT_EQ(form.control("QRL_DL")->caption, "ДГС Примерно 2026,    отдел 17");
    EXPECT_EQ(form.QRepPredList.title, "0001700000");
    EXPECT_EQ(form.prepared().pageCount(), 1);
    EXPECT_TRUE(recordedMessages().entries.isEmpty());
}

TEST_F(SummarySheet, TotalsDoNotWrapAndZeroTotalsPrintAsZero)
{
    writeCompartment({record(1, 40000, 30000, 0), record(2, 40000, 30000, 0), record(3, 40000, 30000, 0)});
    ASSERT_TRUE(FillPredList(17, dir.path(), "T"));
    // 3 × 30000 of stock gives 90000, and 3 × 40000 tenths gives 12000,0. A zero use total prints
    // "0", whereas a zero in a data row prints "-".
    EXPECT_EQ(cell(4, "ZAPAS"), "90000");
    EXPECT_EQ(cell(4, "AREA"), tenths("12000", '0'));
    EXPECT_EQ(cell(4, "POLZV"), "0");
}

TEST_F(SummarySheet, LeadingPurposeInPlaceOfOldSubcompartments)
{
    writeCompartment({record(1, 10, 0, 0)});
    // With the leading purpose chosen, the second column's header and cells show the purpose's
    // screen name instead of old subcompartments.
    PredListOldPod = false;
    PredListNZN = true;
    ASSERT_TRUE(FillPredList(17, dir.path(), "T"));
    EXPECT_EQ(form.control("QRLabelOldpod")->caption, "Водещо");
    EXPECT_EQ(form.control("QRLabelOldpod2")->caption, "предназначение");
    EXPECT_EQ(cell(0, "OLDPOD"), "защ.вод.");
}

TEST_F(SummarySheet, MissingOrEmptyCompartmentNeverKeepsTheLastSheet)
{
    writeCompartment({record(1, 10, 0, 0)});
    ASSERT_TRUE(FillPredList(17, dir.path(), "T"));
    // A compartment with no file fails and empties both the table and the prepared report, so the
    // sheet for 17 is not left behind.
    EXPECT_FALSE(FillPredList(18, dir.path(), "T"));
    EXPECT_EQ(form.RxMemPL.count(), 0);
    EXPECT_EQ(form.prepared().pageCount(), 0);
    writeCompartment({});
    EXPECT_FALSE(FillPredList(17, dir.path(), "T"));
    EXPECT_FALSE(PrintPredList(17, dir.path(), "T", true, nullptr));
}

TEST_F(SummarySheet, UnreadableNamesAreReported)
{
    // Subcompartment code 0 prints "-", and the fill still succeeds, but one message is shown.
    writeCompartment({record(0, 10, 0, 0)});
    ASSERT_TRUE(FillPredList(17, dir.path(), "T"));
    EXPECT_EQ(cell(0, "POD"), "-");
    EXPECT_EQ(recordedMessages().texts(),
              QStringList{"Проверете отдела, неможе да бъде прочетени имена на подотдели!"});
}

TEST_F(SummarySheet, HidingTheSecondColumnMovesTheOthersOnce)
{
    const double name = form.control("QRDB_POD")->left;
    const double kind = form.control("QRLabelVp")->left;
    // Hiding twice is the same as hiding once. Each affected control moves by 110 units, one way
    // or the other, and showing the column restores its left edge.
    form.ShowOldPodColumn(false);
    form.ShowOldPodColumn(false);
    EXPECT_FALSE(form.control("QRDB_OLDPOD")->enabled);
    EXPECT_EQ(form.control("QRDB_POD")->left, name + 110);
    EXPECT_EQ(form.control("QRL_DL")->left, name + 110);
    EXPECT_EQ(form.control("QRLabelVp")->left, kind - 110);
    EXPECT_EQ(form.control("QRDB_VP")->left, kind - 110);
    form.ShowOldPodColumn(true);
    EXPECT_EQ(form.control("QRDB_POD")->left, name);
    EXPECT_EQ(form.control("QRLabelVp")->left, kind);

    form.ShowPolzvColumn(false);
    EXPECT_FALSE(form.control("QRLabelPolzv1")->enabled);
    EXPECT_FALSE(form.control("QRDB_POLZV")->enabled);
    EXPECT_TRUE(form.control("QRDB_ZAPAS")->enabled);
}

// The sheet's last column ends 176 mm from its left edge: the side margins may share the
// remaining 34 mm of A4 in any way, and the page then ends inside the right margin.
TEST_F(SummarySheet, MarginsAreCheckedAgainstTheColumnsTheSheetHolds)
{
    writeCompartment({record(1, 25, 100, 10)});
    // Left plus right may total at most 34 mm: 19 + 15 and 0 + 34 fit, while 20 + 15, 0 + 35 and
    // 10 + 30 do not. A failed check must come with a message.
    const struct {
        double left, right;
        bool fits;
    } cases[] = {{15, 15, true}, {17, 15, true}, {19, 15, true}, {20, 15, false},
                 {0, 34, true},  {0, 35, false}, {10, 30, false}};
    for (const auto &c : cases) {
        form.QRepPredList.leftMarginMm = c.left;
        form.QRepPredList.rightMarginMm = c.right;
        QString message;
        EXPECT_EQ(FillPredList(17, dir.path(), "T", &message), c.fits) << c.left << "/" << c.right;
        EXPECT_EQ(message.isEmpty(), c.fits) << message.toStdString();
        if (!c.fits)
            continue;
        for (const ReportItem &item : form.prepared().pages()[0].items) {
            // Lines are checked by their own rectangle, and texts by the rectangle their text
            // actually takes up. Every right edge must stay within the page minus the right
            // margin, allowing half a unit.
            const double right = item.kind == ReportItem::Kind::Line
                                     ? item.rect.right()
                                     : reportTextRect(item.font, item.rect, item.text, item.flags).right();
            EXPECT_LE(right, (kA4WidthMm - c.right) * kReportUnitsPerMm + 0.5)
                << c.left << "/" << c.right << " " << item.text.toStdString();
        }
    }
}

} // namespace
