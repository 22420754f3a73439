// The composition grids of the description form in the editing configuration, driven
// through real keys: a row whose species is cleared closes up with its area and stock
// worked out again, and the copy button of the future composition is never reached by
// Tab.

#include "EditingForm.h"

#include "composition/CompositionGrid.h"
#include "core/record/CompartmentFiles.h"
#include "core/taxation/TaxTables.h"
#include "support/QStringPrinter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>

using namespace Qt::StringLiterals;

namespace {

constexpr quint16 kGorun = 13;
constexpr quint16 kGabar = 17;

class CompositionEntryTest : public EditingFormTest {
protected:
    static void SetUpTestSuite()
    {
        EditingFormTest::SetUpTestSuite();
        loadTaxationTables(QStringLiteral(QTA_PROGRAM_DIR));
    }
    static void TearDownTestSuite()
    {
        for (const TaxTableFile &file : taxationTableFiles())
            *file.table = TaxTable();
    }

    // Compartment 6, а: 7.3 ha of горун 7 and габър 3 in one storey, the stock by table.
    static TPodotdelRec oakAndHornbeam()
    {
        TPodotdelRec r = emptyRecord();
        r.OTD = 6;
        r.AREA = 73;
        r.ZAPAS_MODE = 1;
        r.POLZV_MODE = 1;
        const struct {
            quint16 species;
            quint8 uch;
            quint16 area, age, height, diameter, vxa, v;
        } rows[] = {{kGorun, 7, 51, 90, 220, 28, 150, 766}, {kGabar, 3, 22, 70, 170, 18, 40, 88}};
        for (int i = 0; i < 2; ++i) {
            r.DRV[i] = rows[i].species;
            r.UCH[i] = rows[i].uch;
            r.ETAJ[i] = 1;
            r.ARE[i] = rows[i].area;
            r.PR[i] = 1;
            r.AGE[i] = rows[i].age;
            r.PYL[i] = 7;
            r.H[i] = rows[i].height;
            r.D[i] = rows[i].diameter;
            r.VXA[i] = rows[i].vxa;
            r.V[i] = rows[i].v;
        }
        return r;
    }

    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), k, modifiers);
    }
    QList<TPodotdelRec> saved(quint16 otd) const
    {
        QList<TPodotdelRec> records;
        EXPECT_TRUE(readOtdelRecords(OtdelFilePath(project.path(), otd), records));
        return records;
    }
    // The stock stored for a stand whose first row is the only one: what the form works
    // out by the tables for the same row alone, as the pure stand of compartment 7.
    void expectTheStockOfThePureStand(TPodotdelRec pure, const TPodotdelRec &stored)
    {
        pure.DRV[1] = pure.UCH[1] = pure.ARE[1] = pure.AGE[1] = pure.H[1] = pure.D[1] = pure.PYL[1] = pure.PR[1] = 0;
        pure.VXA[1] = pure.V[1] = pure.ETAJ[1] = 0;
        ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(project.path(), 7), {pure}));
        form->GoToOtdel(7);
        form->gridSS->CalcZapasTabular();
        ASSERT_NE(text(u"editV1"_s), QString());
        EXPECT_EQ(QString::number(stored.VXA[0]), text(u"editVXA1"_s));
        EXPECT_EQ(QString::number(stored.V[0]), text(u"editV1"_s));
    }
};

} // namespace

// The species of row 1 cleared and Enter, Enter: leaving the participation, which the
// species' exit had already emptied, deletes the row, so габър moves up to row 1 and the
// area and the stock follow the stand that is left.
TEST_F(CompositionEntryTest, AClearedSpeciesClosesUpItsRowWithAreasAndStock)
{
    show(oakAndHornbeam());
    focus(u"editDRV1"_s);
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Backspace);
    key(Qt::Key_Return);
    ASSERT_EQ(focused(), u"editUCH1"_s);
    key(Qt::Key_Return);
    EXPECT_EQ(text(u"editDRV1"_s), u"габър"_s);
    EXPECT_EQ(text(u"editUCH1"_s), u"3"_s);
    EXPECT_EQ(text(u"editDRV2"_s), QString());
    EXPECT_EQ(text(u"editUCH2"_s), QString());
    EXPECT_EQ(text(u"editV2"_s), QString());

    // The row below the stand takes no participation; the габър's, row 2 before the
    // rows moved up, takes 10.
    typeAndLeave(u"editUCH2"_s, u"10"_s, u"editSORT"_s);
    EXPECT_EQ(text(u"editUCH2"_s), QString());
    typeAndLeave(u"editUCH1"_s, u"10"_s, u"editSORT"_s);
    key(Qt::Key_F2);
    EXPECT_EQ(status(), u"Данните са обновени!"_s);
    const TPodotdelRec stored = saved(6).value(0);
    EXPECT_EQ((QList<int>{stored.DRV[0], stored.UCH[0], stored.ARE[0]}), (QList<int>{kGabar, 10, 73}));
    EXPECT_EQ((QList<int>{stored.DRV[1], stored.UCH[1], stored.ARE[1], stored.VXA[1], stored.V[1]}),
              (QList<int>{0, 0, 0, 0, 0}));

    // The stock is the table's for the pure габър stand on the whole area.
    TPodotdelRec pure = oakAndHornbeam();
    pure.POD = PodotdelNameToCode(u"б"_s);
    pure.DRV[0] = kGabar;
    pure.UCH[0] = 10;
    pure.AGE[0] = 70;
    pure.H[0] = 170;
    pure.D[0] = 18;
    expectTheStockOfThePureStand(pure, stored);
}

// A species cleared in the middle of the stand and its participation left as the clear
// left it: the rows below move up.
TEST_F(CompositionEntryTest, AClearedMiddleSpeciesMovesTheRowsBelowUp)
{
    TPodotdelRec r = oakAndHornbeam();
    r.UCH[0] = 6;
    r.UCH[2] = 1;
    r.DRV[2] = kGorun;
    r.ETAJ[2] = 1;
    r.AGE[2] = 90;
    r.H[2] = 220;
    r.PYL[2] = 7;
    r.PR[2] = 1;
    show(r);
    typeAndLeave(u"editDRV2"_s, QString(), u"editUCH2"_s);
    typeAndLeave(u"editUCH2"_s, QString(), u"editSORT"_s);
    EXPECT_EQ((QStringList{text(u"editDRV1"_s), text(u"editDRV2"_s), text(u"editDRV3"_s)}),
              (QStringList{u"горун"_s, u"горун"_s, QString()}));
    EXPECT_EQ(text(u"editUCH2"_s), u"1"_s);
}

// The future composition's copy button is clicked, never tabbed to, so no Space copies
// the current composition over the future one.
TEST_F(CompositionEntryTest, TabNeverReachesTheCopyButton)
{
    TPodotdelRec r = oakAndHornbeam();
    r.BS_DRV[0] = kGabar;
    r.BS_UCH[0] = 10;
    r.BS_B[0] = 2;
    show(r);
    auto *button = form->findChild<QAbstractButton *>(u"btnCopySsToBs"_s);
    ASSERT_NE(button, nullptr);
    for (const QString &start : {u"editSORT"_s, u"editBS_ZALES"_s, u"editBS_B11"_s, u"editBS_DRV1"_s}) {
        focus(start);
        for (int i = 0; i < 3; ++i) {
            key(Qt::Key_Tab);
            EXPECT_NE(QApplication::focusWidget(), button) << start.toStdString() << " + Tab " << i + 1;
            // What the user's Space would do where Tab left the focus.
            if (QApplication::focusWidget() == button)
                key(Qt::Key_Space);
        }
    }
    EXPECT_EQ(text(u"editBS_DRV1"_s), u"габър"_s);
    EXPECT_EQ(text(u"editBS_B1"_s), u"2"_s);
    EXPECT_EQ(text(u"editBS_DRV2"_s), QString());
}

// Compartment 1, б: 3.3 ha of бял бор 7 and смърч 3 in one storey, the stock by table.
// Row 1's species cleared with the mouse (a click, Ctrl+A, BackSpace) and the focus
// clicked on to row 2's participation, which takes 10: the participation of the cleared
// row is never left, yet the save stores no gap row, and the area and the stock are the
// remaining смърч's on the whole area.
TEST_F(CompositionEntryTest, ASpeciesClearedWithTheMouseLeavesNoGapRowAtTheSave)
{
    constexpr quint16 kPine = 1;
    constexpr quint16 kSpruce = 2;
    TPodotdelRec r = oakAndHornbeam();
    r.OTD = 1;
    r.POD = PodotdelNameToCode(u"б"_s);
    r.AREA = 33;
    r.DRV[0] = kPine;
    r.DRV[1] = kSpruce;
    r.ARE[0] = 23;
    r.ARE[1] = 10;
    show(r);
    ASSERT_EQ(text(u"editDRV1"_s), u"бял бор"_s);

    QTest::mouseClick(edit(u"editDRV1"_s), Qt::LeftButton);
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Backspace);
    QTest::mouseClick(edit(u"editUCH2"_s), Qt::LeftButton);
    ASSERT_EQ(focused(), u"editUCH2"_s);
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Backspace);
    type(u"editUCH2"_s, u"10"_s);
    ASSERT_EQ(text(u"editUCH2"_s), u"10"_s);
    key(Qt::Key_Return);
    key(Qt::Key_F2);
    EXPECT_EQ(status(), u"Данните са обновени!"_s);

    const TPodotdelRec stored = saved(1).value(0);
    EXPECT_EQ((QList<int>{stored.DRV[0], stored.UCH[0], stored.ARE[0], stored.ETAJ[0]}),
              (QList<int>{kSpruce, 10, 33, 1}));
    EXPECT_EQ((QList<int>{stored.DRV[1], stored.UCH[1], stored.ARE[1], stored.VXA[1], stored.V[1]}),
              (QList<int>{0, 0, 0, 0, 0}));
    // The form shows what it stored.
    EXPECT_EQ((QStringList{text(u"editDRV1"_s), text(u"editUCH1"_s), text(u"editARE1"_s), text(u"editDRV2"_s)}),
              (QStringList{u"смърч"_s, u"10"_s, u"3.3"_s, QString()}));

    // The stock is the table's for the pure смърч stand on the whole area.
    TPodotdelRec pure = r;
    pure.POD = PodotdelNameToCode(u"в"_s);
    pure.DRV[0] = kSpruce;
    pure.UCH[0] = 10;
    pure.ARE[0] = 33;
    pure.AGE[0] = r.AGE[1];
    pure.H[0] = r.H[1];
    pure.D[0] = r.D[1];
    expectTheStockOfThePureStand(pure, stored);
}

// The participations changed to 6 and 4 split 7.3 ha; before the save another program
// writes 9.0 ha into the record. The save keeps that area and splits it again over the
// rows as the user left them, with the stock worked out for it.
TEST_F(CompositionEntryTest, AreasAndStockFollowAnAreaAnotherProgramWroteMeanwhile)
{
    show(oakAndHornbeam());
    typeAndLeave(u"editUCH1"_s, u"6"_s, u"editUCH2"_s);
    typeAndLeave(u"editUCH2"_s, u"4"_s, u"editSORT"_s);
    ASSERT_EQ((QStringList{text(u"editARE1"_s), text(u"editARE2"_s)}), (QStringList{u"4.4"_s, u"2.9"_s}));

    TPodotdelRec other = saved(6).value(0);
    other.AREA = 90;
    ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(project.path(), 6), {other}));
    key(Qt::Key_F2);
    EXPECT_EQ(status(), u"Данните са обновени!"_s);
    const TPodotdelRec stored = saved(6).value(0);
    EXPECT_EQ((QList<int>{stored.AREA, stored.UCH[0], stored.UCH[1], stored.ARE[0], stored.ARE[1]}),
              (QList<int>{90, 6, 4, 54, 36}));
    EXPECT_EQ(text(u"editArea"_s), u"9.0"_s);
    // The stock stored is the table's for the stand as shown.
    const QStringList shown{text(u"editV1"_s), text(u"editV2"_s)};
    form->gridSS->CalcZapasTabular();
    EXPECT_EQ(shown, (QStringList{text(u"editV1"_s), text(u"editV2"_s)}));
    EXPECT_EQ((QStringList{QString::number(stored.V[0]), QString::number(stored.V[1])}), shown);
}

// A new area puts redistributed use back to the standard percentage. Another program then
// marks the record: the next field entered shows the mark, the use stays standard, and
// the save stores the area, the standard use and the mark.
TEST_F(CompositionEntryTest, AUseModeResetByTheAreaSurvivesTheFilesChange)
{
    TPodotdelRec r = oakAndHornbeam();
    r.POLZV_MODE = 2;
    show(r);
    ASSERT_TRUE(form->NPOLZ2->isChecked());
    typeAndLeave(u"editArea"_s, u"8.0"_s, u"editSORT"_s);
    ASSERT_TRUE(form->NPOLZ1->isChecked());

    TPodotdelRec other = saved(6).value(0);
    other.MARK = 1;
    ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(project.path(), 6), {other}));
    QTest::mouseClick(edit(u"editVP"_s), Qt::LeftButton);
    EXPECT_TRUE(form->findChild<QCheckBox *>(u"chbMark"_s)->isChecked());
    EXPECT_TRUE(form->NPOLZ1->isChecked());
    key(Qt::Key_F2);
    EXPECT_EQ(status(), u"Данните са обновени!"_s);
    const TPodotdelRec stored = saved(6).value(0);
    EXPECT_EQ((QList<int>{stored.AREA, stored.POLZV_MODE, stored.MARK}), (QList<int>{80, 1, 1}));
}
