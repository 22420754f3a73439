/*
 * Exercises the composition grid of the current stand and the future composition grid as widgets
 * in a real window, driving them through cell texts, simulated keys and their public calculation
 * calls. GridFixture builds both grids on two panels together with the form's area, stock and
 * return-period edits, links the future grid to the current one and to the area, and switches both
 * to editing. GridWithTables adds small volume and growth tables held in the global VolumeTable
 * and GrowthTable, which the stock and use calculations read, and empties them after each test.
 * Several tests lean on global state: the loaded nomenclatures, the composition copied by
 * CompositionGrid and the ReadOnlyMode flag of appState.
 */
#include "composition/CompositionGrid.h"
#include "composition/FutureCompositionGrid.h"
#include "core/app/AppState.h"
#include "core/app/BgrColor.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/taxation/TaxTables.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QAbstractButton>
#include <QPushButton>
#include <QToolButton>
#include <QTest>
#include <QTimer>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using C = CompositionGrid;

// The composition grids in a window of their own, with the form fields they use.
class GridFixture : public ::testing::Test {
protected:
    // The nomenclatures load once for the whole suite from the program folder compiled into the
    // tests; the species texts such as бб are typed against them, so a failed load stops the suite
    // instead of letting every test fail on its own.
    static void SetUpTestSuite() { ASSERT_TRUE(LoadNames(QStringLiteral(QTA_PROGRAM_DIR))); }

    // Each test gets a fresh window, so no cell text or focus carries over. The current grid
    // writes its stock and use totals into the edits passed through CompositionFormFields, and the
    // tests read those edits directly; the future grid is tied to the current grid for copying and
    // to the same area edit.
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        auto *panelSS = new QWidget(window.get());
        panelSS->setGeometry(0, 0, 710, 290);
        auto *panelBS = new QWidget(window.get());
        panelBS->setGeometry(0, 300, 250, 280);
        grid = new CompositionGrid(panelSS);
        future = new FutureCompositionGrid(panelBS);
        area = new QLineEdit(window.get());
        area->setObjectName(u"editArea"_s);
        area->move(300, 320);
        zapas = new QLineEdit(window.get());
        zapasXa = new QLineEdit(window.get());
        zapasK = new QLineEdit(window.get());
        returnPeriod = new QLineEdit(window.get());
        editPR1Target = grid->cell(C::PR, 1);
        CompositionFormFields fields;
        fields.area = area;
        fields.returnPeriod = returnPeriod;
        fields.stockTotal = zapas;
        fields.stockPerHectare = zapasXa;
        fields.stockWithBranches = zapasK;
        grid->setFormFields(fields);
        future->setCurrentComposition(grid);
        future->setAreaField(area);
        grid->setEditing(true);
        future->setEditing(true);
        window->resize(760, 600);
        window->show();
        // Activating the window lets setFocus take effect, which the Enter and typing tests check
        // afterwards with hasFocus.
        QApplication::setActiveWindow(window.get());
    }

    // Rows of species and participation (0: empty participation).
    void fill(const std::vector<int> &participations)
    {
        // Row i + 1 gets species бб, and a zero leaves its participation cell empty: fill({6, 0,
        // 4}) gives rows 1 and 3 a participation and row 2 only the species.
        for (size_t i = 0; i < participations.size(); ++i) {
            grid->cell(C::DRV, int(i) + 1)->setText(u"бб"_s);
            if (participations[i] > 0)
                grid->cell(C::UCH, int(i) + 1)->setText(QString::number(participations[i]));
        }
    }

    // Sends one key press per character to the focused edit so the grid's key handling judges
    // every keystroke, unlike setText, which the tests use to bypass it.
    void type(QLineEdit *edit, const QString &keys)
    {
        edit->setFocus();
        for (QChar c : keys) {
            // Letters beyond ASCII have no key code of their own; the text carries them.
            if (c.unicode() < 128)
                QTest::keyClick(edit, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

    // Focus first, so the key reaches this edit; the tests then ask which cell has the focus.
    void enter(QLineEdit *edit)
    {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // The storey colouring shows in the cell's base palette colour, compared against colorFromBgr
    // of an entry of BgColors or against red.
    QColor background(C::Column column, int row) const
    {
        return grid->cell(column, row)->palette().color(QPalette::Base);
    }

    std::unique_ptr<QWidget> window;
    CompositionGrid *grid = nullptr;
    FutureCompositionGrid *future = nullptr;
    QLineEdit *area = nullptr;
    QLineEdit *zapas = nullptr;
    QLineEdit *zapasXa = nullptr;
    QLineEdit *zapasK = nullptr;
    QLineEdit *returnPeriod = nullptr;
    QLineEdit *editPR1Target = nullptr;
};

// The grid over small volume and growth tables: бб stands at 100 m3/ha at 11 and 11.2 m
// and at 110 at 11.7 m; акц, which the volume table links to the growth species ак, runs
// through class 2 from 10..12 m at 20 years to 14..17 m at 30, and stands at 40 m3/ha at
// 11 m and 60 at 15.5 m.
class GridWithTables : public GridFixture {
protected:
    // The volume rows are shorter than the header where columns stay empty: акц has no volumes of
    // its own and is read through its link to ак, whose empty 11.2 and 11.7 m cells leave it only
    // the 40 and 60 of the heights around them.
    void SetUp() override
    {
        GridFixture::SetUp();
        VolumeTable = TaxTable({u"DV"_s, u"CODE"_s, u"LINK"_s, u"PROIZHOD"_s, u"VID_GORI"_s, u"110"_s,
                                u"112"_s, u"117"_s, u"155"_s});
        VolumeTable.appendRow({u"бб"_s, u"1"_s, u"-"_s, u"1"_s, u"0"_s, u"100"_s, u"100"_s, u"110"_s});
        VolumeTable.appendRow({u"акц"_s, u"24"_s, u"ак"_s, u"1"_s, u"0"_s});
        VolumeTable.appendRow({u"ак"_s, u"24"_s, u"-"_s, u"1"_s, u"0"_s, u"40"_s, u""_s, u""_s, u"60"_s});
        GrowthTable = TaxTable({u"DV"_s, u"CODE"_s, u"LINK"_s, u"PROIZHOD"_s, u"AGE"_s, u"BMAX"_s,
                                u"B1"_s, u"B2"_s, u"B3"_s, u"B4"_s, u"BMIN"_s});
        GrowthTable.appendRow({u"акц"_s, u"24"_s, u"-"_s, u"1"_s, u"20"_s, u"14"_s, u"12"_s, u"10"_s,
                               u"8"_s, u"6"_s, u"4"_s});
        GrowthTable.appendRow({u"акц"_s, u"24"_s, u"-"_s, u"1"_s, u"30"_s, u"20"_s, u"17"_s, u"14"_s,
                               u"11"_s, u"8"_s, u"5"_s});
    }
    // The tables are globals the grid reads; clearing them keeps a later GridFixture test from
    // finding volumes it never set up.
    void TearDown() override
    {
        VolumeTable.clear();
        GrowthTable.clear();
        GridFixture::TearDown();
    }

    // A row's cells from species to stock per hectare; an empty text leaves a cell empty.
    void setRow(int row, const QStringList &texts)
    {
        // The columns in the order setRow's texts are applied; setRow takes at most nine texts.
        const C::Column columns[] = {C::DRV, C::UCH, C::PR, C::AGE, C::PYL, C::H, C::B, C::D, C::VXA};
        for (qsizetype i = 0; i < texts.size(); ++i)
            grid->cell(columns[i], row)->setText(texts[i]);
    }
    // Shortcut for a cell's shown text, used by the stock and use expectations.
    QString text(C::Column column, int row) const { return grid->cell(column, row)->text(); }
};

} // namespace

// Cells are found by object name, prefix plus row number (editUCH7 is row 7's participation), and
// the single fields by their own name; the area cells are read-only because the grid fills them
// itself.
TEST_F(GridFixture, CellsCarryTheirNames)
{
    EXPECT_EQ(window->findChild<QLineEdit *>(u"editUCH7"_s), grid->cell(C::UCH, 7));
    EXPECT_NE(window->findChild<QLineEdit *>(u"editPOLZK11"_s), nullptr);
    EXPECT_NE(window->findChild<QLineEdit *>(u"editPRC12"_s), nullptr);
    EXPECT_NE(window->findChild<QLineEdit *>(u"editMASOVA_PYLNOTA"_s), nullptr);
    EXPECT_NE(window->findChild<QLineEdit *>(u"editBS_ZALES11"_s), nullptr);
    EXPECT_NE(window->findChild<QLineEdit *>(u"editBS_ZALES"_s), nullptr);
    EXPECT_NE(window->findChild<QPushButton *>(u"btnCopySsToBs"_s), nullptr);
    EXPECT_TRUE(grid->cell(C::ARE, 1)->isReadOnly());
}

// Cells and the copy button already on the panel under the expected names are taken over rather
// than created again, so only one editDRV1 exists; cells the panel does not hold, such as row 2's
// species, are still created.
TEST(CompositionGridPanel, TakesOverTheCellsThePanelAlreadyHolds)
{
    QWidget panel;
    auto *species = new QLineEdit(&panel);
    species->setObjectName(u"editDRV1"_s);
    auto *mass = new QLineEdit(&panel);
    mass->setObjectName(u"editMASOVA_PYLNOTA"_s);
    auto *button = new QToolButton(&panel);
    button->setObjectName(u"btnCopySsToBs"_s);
    CompositionGrid grid(&panel);
    FutureCompositionGrid future(&panel);
    EXPECT_EQ(grid.cell(C::DRV, 1), species);
    EXPECT_EQ(grid.massDensityEdit(), mass);
    EXPECT_EQ(future.copyButton(), button);
    EXPECT_EQ(panel.findChildren<QLineEdit *>(u"editDRV1"_s).size(), 1);
    EXPECT_NE(grid.cell(C::DRV, 2), nullptr);
}

TEST_F(GridFixture, StoreysAreColouredAndBrokenStoreysRed)
{
    // Participations 5 + 5 and 7 + 3 each close a storey at 10: the test expects storey 1 rows in
    // BgColors[2], storey 2 rows in BgColors[3] and the empty row 5 in BgColors[1].
    fill({5, 5, 7, 3});
    grid->ColorSSRows();
    EXPECT_EQ(background(C::DRV, 1), colorFromBgr(BgColors[2]));
    EXPECT_EQ(background(C::POLZK, 2), colorFromBgr(BgColors[2]));
    EXPECT_EQ(background(C::DRV, 3), colorFromBgr(BgColors[3]));
    EXPECT_EQ(background(C::DRV, 5), colorFromBgr(BgColors[1]));

    grid->cell(C::UCH, 2)->clear();
    grid->cell(C::UCH, 3)->setText(u"4"_s);
    grid->cell(C::DRV, 4)->clear();
    grid->cell(C::UCH, 4)->clear();
    grid->ColorSSRows(); // 5, empty, 4: two storeys that do not reach 10
    // Both rows of the broken storey turn red, while row 2, a species without participation, takes
    // the same colour as an empty row.
    EXPECT_EQ(background(C::DRV, 1), QColor(Qt::red));
    EXPECT_EQ(background(C::DRV, 3), QColor(Qt::red));
    EXPECT_EQ(background(C::DRV, 2), colorFromBgr(BgColors[1]));
}

TEST_F(GridFixture, AreaSplitWritesTheRowAreas)
{
    // 2.5 ha split 5:3:2 is 1.25, 0.75 and 0.5 ha; the expected 1.3 and 0.8 are rounded to one
    // decimal and the last row's 0.4 is what they leave of 2.5, so the row areas still add up to
    // the stand area.
    fill({5, 3, 2});
    area->setText(u"2.5"_s);
    grid->CalcSSAreas();
    EXPECT_EQ(grid->cell(C::ARE, 1)->text(), u"1.3"_s);
    EXPECT_EQ(grid->cell(C::ARE, 2)->text(), u"0.8"_s);
    EXPECT_EQ(grid->cell(C::ARE, 3)->text(), u"0.4"_s);
}

TEST_F(GridFixture, RowsAreDeletedAndInsertedUnderTheirGuards)
{
    fill({2, 2, 2, 2, 2});
    for (int row = 1; row <= 5; ++row)
        grid->cell(C::AGE, row)->setText(QString::number(row * 10));
    // Deleting row 3 (age 30) pulls rows 4 and 5 up and leaves row 5 empty.
    grid->DeleteCompositionRow(3);
    EXPECT_EQ(grid->cell(C::AGE, 3)->text(), u"40"_s);
    EXPECT_EQ(grid->cell(C::AGE, 4)->text(), u"50"_s);
    EXPECT_TRUE(grid->cell(C::DRV, 5)->text().isEmpty());

    // Inserting at row 2 pushes ages 20, 40 and 50 down to rows 3, 4 and 5 and leaves row 2 blank.
    grid->InsertCompositionRow(2);
    EXPECT_TRUE(grid->cell(C::DRV, 2)->text().isEmpty());
    EXPECT_EQ(grid->cell(C::AGE, 3)->text(), u"20"_s);
    EXPECT_EQ(grid->cell(C::AGE, 5)->text(), u"50"_s);

    // The gap is closed first; the new row follows row 4 of the closed-up grid.
    grid->AddCompositionRowAfter(3);
    // The expectations give ages 10, 20 and 40 in rows 1 to 3, an empty row 4 and 50 in row 5.
    EXPECT_EQ(grid->cell(C::AGE, 3)->text(), u"40"_s);
    EXPECT_TRUE(grid->cell(C::DRV, 4)->text().isEmpty());
    EXPECT_EQ(grid->cell(C::AGE, 5)->text(), u"50"_s);

    // Empties all eleven rows before the guard cases, so nothing from the first half remains.
    for (int row = 1; row <= 11; ++row)
        grid->ClearCompositionRow(row);
    fill({1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    grid->cell(C::AGE, 10)->setText(u"100"_s);
    // With ten rows filled an insert at row 10 changes nothing, while one at row 9 pushes row 10's
    // age 100 into row 11; once row 9 gets a species all eleven rows are taken and the insert at
    // row 2 is refused.
    grid->InsertCompositionRow(10);
    EXPECT_EQ(grid->cell(C::AGE, 10)->text(), u"100"_s) << "row 10 is past the guard";
    grid->InsertCompositionRow(9);
    EXPECT_EQ(grid->cell(C::AGE, 11)->text(), u"100"_s);
    EXPECT_TRUE(grid->cell(C::DRV, 9)->text().isEmpty());
    grid->cell(C::DRV, 9)->setText(u"бб"_s);
    grid->InsertCompositionRow(2);
    EXPECT_FALSE(grid->cell(C::DRV, 2)->text().isEmpty()) << "all 11 rows hold a species";
}

// The save closes up the composition: a row without a species goes with whatever else it
// held, the rows below move up, and the use total follows what is left.
TEST_F(GridFixture, TheSaveClosesUpRowsWithoutASpecies)
{
    // Rows 1, 3 and the last hold species; row 2 has only an age and a use of 7, which the save
    // drops, so the expected use total is 10 + 5 + 3 = 18 instead of the stale 99.
    const struct {
        int row;
        QString species;
        QString use;
    } rows[] = {{1, u"бб"_s, u"10"_s}, {2, QString(), u"7"_s}, {3, u"бк"_s, u"5"_s}, {kCompositionRows, u"дб"_s, u"3"_s}};
    for (const auto &r : rows) {
        grid->cell(C::DRV, r.row)->setText(r.species);
        grid->cell(C::AGE, r.row)->setText(u"20"_s);
        grid->cell(C::POLZ, r.row)->setText(r.use);
    }
    grid->useTotalEdit()->setText(u"99"_s);
    grid->RemoveEmptySSRows();
    const QStringList species{u"бб"_s, u"бк"_s, u"дб"_s};
    const QStringList uses{u"10"_s, u"5"_s, u"3"_s};
    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(grid->cell(C::DRV, row)->text(), species[row - 1]);
        EXPECT_EQ(grid->cell(C::POLZ, row)->text(), uses[row - 1]);
    }
    for (int row = 4; row <= kCompositionRows; ++row) {
        for (int c = 0; c < C::kColumns; ++c)
            EXPECT_TRUE(grid->cell(C::Column(c), row)->text().isEmpty()) << "row " << row << " column " << c;
    }
    EXPECT_EQ(grid->useTotalEdit()->text(), u"18"_s);

    // The future grid closes up the same way: row 2's participation without a species is dropped
    // and row 5's бк with 7 moves up to row 2.
    future->cell(FutureCompositionGrid::DRV, 1)->setText(u"бб"_s);
    future->cell(FutureCompositionGrid::UCH, 2)->setText(u"3"_s);
    future->cell(FutureCompositionGrid::DRV, 5)->setText(u"бк"_s);
    future->cell(FutureCompositionGrid::UCH, 5)->setText(u"7"_s);
    future->RemoveEmptyBSRows();
    EXPECT_EQ(future->cell(FutureCompositionGrid::DRV, 2)->text(), u"бк"_s);
    EXPECT_EQ(future->cell(FutureCompositionGrid::UCH, 2)->text(), u"7"_s);
    for (int row = 3; row <= kCompositionRows; ++row) {
        for (auto column : {FutureCompositionGrid::DRV, FutureCompositionGrid::UCH, FutureCompositionGrid::B})
            EXPECT_TRUE(future->cell(column, row)->text().isEmpty()) << "row " << row;
    }
}

// Rows that already close up move nothing: the totals and the branch use stay as stored,
// whatever the tables would now make of them.
TEST_F(GridFixture, TheSaveLeavesAClosedUpCompositionAsItIs)
{
    // Two full rows with no gap; the stored totals 65 and 75 differ from the row sums 60 and 70,
    // so the unchanged totals show that nothing was recomputed.
    for (int row : {1, 2}) {
        grid->cell(C::DRV, row)->setText(u"бб"_s);
        grid->cell(C::POLZ, row)->setText(u"30"_s);
        grid->cell(C::POLZK, row)->setText(u"35"_s);
    }
    grid->useTotalEdit()->setText(u"65"_s);
    grid->branchUseTotalEdit()->setText(u"75"_s);
    grid->RemoveEmptySSRows();
    for (int row : {1, 2})
        EXPECT_EQ(grid->cell(C::POLZK, row)->text(), u"35"_s);
    EXPECT_EQ(grid->useTotalEdit()->text(), u"65"_s);
    EXPECT_EQ(grid->branchUseTotalEdit()->text(), u"75"_s);
}

TEST_F(GridFixture, ClipboardTableHasAHeaderAndOneLinePerSpecies)
{
    // Row 2 loses its species and is left out; the text splits into the header, бб 6, бб 4 and the
    // empty piece after the final CRLF, four pieces in all.
    fill({6, 0, 4});
    grid->cell(C::DRV, 2)->clear();
    const QStringList lines = grid->compositionTableText().split(u"\r\n"_s);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith(u"Дървесен вид\tУчастие\tПлощ\t"_s));
    EXPECT_TRUE(lines[0].endsWith(u"Ползване клони"_s));
    // бб and 6 followed by fifteen tabs in all: sixteen fields, of which only the first two were
    // set.
    EXPECT_EQ(lines[1], u"бб\t6\t"_s + QString(u'\t').repeated(13));
    EXPECT_TRUE(lines[2].startsWith(u"бб\t4\t"_s));
    EXPECT_TRUE(lines[3].isEmpty());
}

TEST_F(GridFixture, CopyAndPasteKeepTheRowsAndRecompute)
{
    // The copy lives in static state of CompositionGrid and outlasts the cleared row; forgetting
    // it at the end keeps later tests from pasting it.
    fill({10});
    grid->cell(C::AGE, 1)->setText(u"40"_s);
    grid->copyComposition();
    ASSERT_TRUE(CompositionGrid::compositionCopied());
    grid->ClearCompositionRow(1);
    grid->pasteComposition();
    EXPECT_EQ(grid->cell(C::DRV, 1)->text(), u"бб"_s);
    EXPECT_EQ(grid->cell(C::AGE, 1)->text(), u"40"_s);
    CompositionGrid::forgetCopiedComposition();
}

TEST_F(GridFixture, CopyingAnEmptyGridWarnsAndForgetsTheCopy)
{
    fill({10});
    grid->copyComposition();
    grid->ClearCompositionRow(1);
    // Copying an empty grid shows a modal message box; the zero-delay timer runs inside that box's
    // event loop and accepts it, so the second copyComposition call returns.
    QTimer::singleShot(0, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->accept();
    });
    grid->copyComposition();
    // The first, valid copy is dropped as well, so the paste afterwards leaves the grid empty.
    EXPECT_FALSE(CompositionGrid::compositionCopied());
    grid->pasteComposition();
    EXPECT_TRUE(grid->cell(C::DRV, 1)->text().isEmpty());
}

TEST_F(GridFixture, CurrentFirstStoreyCopiesToTheFuture)
{
    // Rows 1 and 2 close storey 1 at 6 + 4; row 3 has a species but no participation, and row 4
    // with 10 forms a second storey.
    grid->cell(C::DRV, 1)->setText(u"бб"_s);
    grid->cell(C::UCH, 1)->setText(u"6"_s);
    grid->cell(C::DRV, 2)->setText(u"см"_s);
    grid->cell(C::UCH, 2)->setText(u"4"_s);
    grid->cell(C::DRV, 3)->setText(u"чб"_s);
    grid->cell(C::DRV, 4)->setText(u"ела"_s);
    grid->cell(C::UCH, 4)->setText(u"10"_s);
    area->setText(u"1.0"_s);
    future->copyButton()->click();
    using F = FutureCompositionGrid;
    // Future species are compared in their displayed form of a dv code, not as typed; row 3's
    // species comes over without a participation, and row 4 from the second storey is not copied.
    EXPECT_EQ(future->cell(F::DRV, 1)->text(), NameCodeToEkran(u"dv"_s, 1));
    EXPECT_EQ(future->cell(F::UCH, 1)->text(), u"6"_s);
    EXPECT_EQ(future->cell(F::UCH, 2)->text(), u"4"_s);
    EXPECT_EQ(future->cell(F::DRV, 3)->text(), NameCodeToEkran(u"dv"_s, 3));
    EXPECT_TRUE(future->cell(F::UCH, 3)->text().isEmpty());
    EXPECT_TRUE(future->cell(F::DRV, 4)->text().isEmpty());
    // Area 1.0 ha times 6 tenths gives 0.6 ha for future row 1.
    EXPECT_EQ(future->cell(F::ARE, 1)->text(), u"0.6"_s);

    // The viewing configuration keeps the button live.
    future->setEditing(false);
    EXPECT_TRUE(future->copyButton()->isEnabled());
}

TEST_F(GridFixture, ParticipationTakesOnlyWholeTenths)
{
    // With no species in the row no key is taken. After that each key is judged on the text it
    // would leave: 0 alone is refused, the 5 of 15 is refused after the 1, and 1 then 0 and, after
    // a clear, 2 then 0 are taken.
    QLineEdit *uch = grid->cell(C::UCH, 1);
    type(uch, u"5"_s);
    EXPECT_TRUE(uch->text().isEmpty()) << "no species in the row";
    grid->cell(C::DRV, 1)->setText(u"бб"_s);
    type(uch, u"0"_s);
    EXPECT_TRUE(uch->text().isEmpty());
    type(uch, u"15"_s);
    EXPECT_EQ(uch->text(), u"1"_s);
    type(uch, u"0"_s);
    EXPECT_EQ(uch->text(), u"10"_s);
    uch->clear();
    type(uch, u"20"_s);
    EXPECT_EQ(uch->text(), u"20"_s);
}

TEST_F(GridFixture, EnterMovesAlongTheSpeciesListAndTheStoreys)
{
    // The storeys are 5 + 5 in rows 1 and 2 and 10 in row 3. Enter in a participation goes on to
    // the next species while the list continues, and from the last row to row 1's origin.
    fill({5, 5, 10});
    enter(grid->cell(C::UCH, 1));
    EXPECT_TRUE(grid->cell(C::DRV, 2)->hasFocus());
    enter(grid->cell(C::UCH, 11));
    EXPECT_TRUE(grid->cell(C::PR, 1)->hasFocus());

    // Enter walks one column down the storey's rows, then starts the next column at the storey's
    // first row; the storey's last diameter, row 2, leads to the origin of row 3, the next storey.
    grid->cell(C::PR, 1)->setText(u"1"_s);
    enter(grid->cell(C::PR, 1));
    EXPECT_TRUE(grid->cell(C::PR, 2)->hasFocus());
    grid->cell(C::PR, 2)->setText(u"1"_s);
    enter(grid->cell(C::PR, 2));
    EXPECT_TRUE(grid->cell(C::AGE, 1)->hasFocus());

    grid->cell(C::D, 2)->setText(u"20"_s);
    enter(grid->cell(C::D, 2));
    EXPECT_TRUE(grid->cell(C::PR, 3)->hasFocus());
}

TEST_F(GridFixture, OriginDensityAndHeightTakeTheirValues)
{
    // Origin 5 is refused and 3 taken; for density, "11" keeps only the first 1, and a following 0
    // makes 10.
    fill({10});
    QLineEdit *origin = grid->cell(C::PR, 1);
    type(origin, u"5"_s);
    EXPECT_TRUE(origin->text().isEmpty());
    type(origin, u"3"_s);
    EXPECT_EQ(origin->text(), u"3"_s);

    QLineEdit *density = grid->cell(C::PYL, 1);
    type(density, u"11"_s);
    EXPECT_EQ(density->text(), u"1"_s);
    type(density, u"0"_s);
    EXPECT_EQ(density->text(), u"10"_s);

    // The test expects 12 followed by 0 to end as 115, 35.3 to end as 35.5 and 05 to end as 0.
    QLineEdit *height = grid->cell(C::H, 1);
    type(height, u"12"_s);
    type(height, u"0"_s);
    EXPECT_EQ(height->text(), u"115"_s);
    height->clear();
    type(height, u"35.3"_s);
    EXPECT_EQ(height->text(), u"35.5"_s);
    height->clear();
    type(height, u"05"_s);
    EXPECT_EQ(height->text(), u"0"_s);
}

TEST_F(GridFixture, TypingStopsAtTheCellsLimitButShownTextsStayWhole)
{
    // Typing stops at eight characters, yet setText of a nine-character name such as черен бор
    // keeps it whole, so a name shown from data is not cut.
    QLineEdit *species = grid->cell(C::DRV, 2);
    type(species, u"абвгдежзий"_s);
    EXPECT_EQ(species->text(), u"абвгдежз"_s);
    species->setText(u"черен бор"_s);
    EXPECT_EQ(species->text(), u"черен бор"_s);
}

TEST_F(GridFixture, SpeciesZeroEmptiesTheCellAndMovesToTheParticipation)
{
    // A species of 0 is cleared on Enter and focus moves to the row's participation; with no
    // species there, Enter in the participation ends the list and goes to the origin column.
    QLineEdit *species = grid->cell(C::DRV, 1);
    species->setText(u"0"_s);
    enter(species);
    EXPECT_TRUE(species->text().isEmpty());
    EXPECT_TRUE(grid->cell(C::UCH, 1)->hasFocus());
    enter(grid->cell(C::UCH, 1));
    EXPECT_TRUE(grid->cell(C::PR, 1)->hasFocus()) << "no species ends the list";
}

TEST_F(GridFixture, MassDensityTakesTwoDecimalsBelowThree)
{
    // Mass density: 3 is refused as a first key, 12 stops at 1, and the third decimal of 0.855 is
    // refused.
    QLineEdit *mass = grid->massDensityEdit();
    type(mass, u"3"_s);
    EXPECT_TRUE(mass->text().isEmpty());
    type(mass, u"12"_s);
    EXPECT_EQ(mass->text(), u"1"_s);
    mass->clear();
    type(mass, u"0.855"_s);
    EXPECT_EQ(mass->text(), u"0.85"_s);
}

// A value typed over the selected value of a decimal cell replaces it: the one-decimal
// and two-decimal rules judge the text the key leaves, not the text it replaces.
TEST_F(GridFixture, DecimalCellsTakeANewValueOverTheSelectedOne)
{
    future->cell(FutureCompositionGrid::DRV, 1)->setText(u"бб"_s);
    const struct {
        QLineEdit *cell;
        QString shown;
        QString typed;
        QString after;
    } cases[] = {
        {grid->massDensityEdit(), u"0.85"_s, u"1.25"_s, u"1.25"_s},
        {future->cell(FutureCompositionGrid::ZALES, 1), u"5.5"_s, u"7.5"_s, u"7.5"_s},
        {future->cell(FutureCompositionGrid::ZALES, 1), u"0.5"_s, u"3"_s, u"3"_s},
    };
    // Each case shows a value, selects all of it and then types the new one key by key; without
    // selectAll the keys would be added to the old text.
    for (const auto &c : cases) {
        c.cell->setText(c.shown);
        c.cell->setFocus();
        c.cell->selectAll();
        for (QChar k : c.typed)
            QTest::keyClick(c.cell, k.toLatin1());
        EXPECT_EQ(c.cell->text(), c.after) << c.shown.toStdString();
    }
}

TEST_F(GridFixture, FutureBonitetEnterEndsAtRowTen)
{
    // editNELES is the form edit the future bonitet column hands over to, found by name in the
    // window; it is shown so it can take focus.
    auto *neles = new QLineEdit(window.get());
    neles->setObjectName(u"editNELES"_s);
    neles->show();
    using F = FutureCompositionGrid;
    // Row 9's bonitet leads to row 10, row 10's leaves the column for editNELES, and Enter in an
    // empty cell, here row 3, does the same.
    future->cell(F::B, 9)->setText(u"2"_s);
    enter(future->cell(F::B, 9));
    EXPECT_TRUE(future->cell(F::B, 10)->hasFocus());
    future->cell(F::B, 10)->setText(u"2"_s);
    enter(future->cell(F::B, 10));
    EXPECT_TRUE(neles->hasFocus());
    enter(future->cell(F::B, 3));
    EXPECT_TRUE(neles->hasFocus()) << "Enter in an empty cell";
}

TEST_F(GridFixture, UseModesSetTheUseCellsEditable)
{
    // 30 % of the stock of 137 m3 is 41.1, which the test expects as 40 in the use cell once
    // redistribution makes it editable; useStandardPercentage makes it read-only again and sets
    // mode 1.
    fill({10});
    grid->cell(C::V, 1)->setText(u"137"_s);
    zapas->setText(u"137"_s);
    grid->percentEdit()->setText(u"30%"_s);
    grid->useRedistribution();
    EXPECT_FALSE(grid->cell(C::POLZ, 1)->isReadOnly());
    EXPECT_EQ(grid->cell(C::POLZ, 1)->text(), u"40"_s);
    grid->useStandardPercentage();
    EXPECT_TRUE(grid->cell(C::POLZ, 1)->isReadOnly());
    EXPECT_EQ(grid->useMode(), 1);
}

TEST_F(GridFixture, ARecordShownAndCollectedIsUnchanged)
{
    // Stored values each show a distinct text: heights 125 and 130 appear as 12.5 and 13, mass
    // density 85 as 0.85, PRC 30 as 30%, and the use total is 70 + 71 + 72 = 213.
    TPodotdelRec record{};
    record.AREA = 25;
    record.PRC = 30;
    record.MASOVA_PYLNOTA = 85;
    record.ZAPAS_MODE = 2;
    record.POLZV_MODE = 3;
    const quint16 species[] = {1, 2, 3};
    const quint8 participations[] = {6, 4, 10};
    for (int i = 0; i < 3; ++i) {
        record.DRV[i] = species[i];
        record.UCH[i] = participations[i];
        record.ETAJ[i] = i < 2 ? 1 : 2;
        record.ARE[i] = quint16(10 + i);
        record.PR[i] = 1;
        record.AGE[i] = quint16(40 + i);
        record.PYL[i] = 7;
        record.H[i] = quint16(125 + 5 * i);
        record.B[i] = 2;
        record.D[i] = 24;
        record.VXA[i] = quint16(100 + i);
        record.V[i] = quint16(250 + i);
        record.VK[i] = quint16(260 + i);
        record.POLZ[i] = quint16(70 + i);
        record.POLZK[i] = quint16(75 + i);
        record.BS_DRV[i] = species[i];
        record.BS_UCH[i] = participations[i];
        record.BS_ARE[i] = quint16(10 + i);
        record.BS_B[i] = 3;
    }
    record.BS_ZALES_ROW[0] = 12;
    record.BS_ZALES = 12;
    grid->showRecord(record);
    future->showRecord(record);
    EXPECT_EQ(grid->cell(C::H, 1)->text(), u"12.5"_s);
    EXPECT_EQ(grid->cell(C::H, 2)->text(), u"13"_s);
    EXPECT_EQ(grid->massDensityEdit()->text(), u"0.85"_s);
    EXPECT_EQ(grid->percentEdit()->text(), u"30%"_s);
    EXPECT_EQ(grid->useTotalEdit()->text(), u"213"_s);

    // The copy keeps every field except the zeroed species, stock and future participation arrays;
    // collecting from the screen must refill them so the bytes match the original record exactly.
    TPodotdelRec collected = record;
    std::memset(collected.DRV, 0, sizeof collected.DRV);
    std::memset(collected.V, 0, sizeof collected.V);
    std::memset(collected.BS_UCH, 0, sizeof collected.BS_UCH);
    grid->collectRows(collected);
    future->collectRows(collected);
    EXPECT_EQ(podotdelRecordBytes(collected), podotdelRecordBytes(record));
}

TEST_F(GridFixture, AfforestationIsCheckedAgainstSoilPreparationAndArea)
{
    using F = FutureCompositionGrid;
    QString status;
    // The future grid reports its checks through statusMessage; the last text is kept for the
    // expectations.
    QObject::connect(future, &FutureCompositionGrid::statusMessage,
                     [&status](const QString &text, int) { status = text; });
    // Form edits the future grid looks up by name in the window; each is shown so it can take
    // focus.
    auto formEdit = [this](const QString &name) {
        auto *edit = new QLineEdit(window.get());
        edit->setObjectName(name);
        edit->show();
        return edit;
    };
    QLineEdit *pp1 = formEdit(u"editPP1"_s);
    QLineEdit *ppArea = formEdit(u"editPP_AREA1"_s);
    QLineEdit *mixing = formEdit(u"editSMESVANE"_s);
    area->setText(u"1.2"_s);
    future->cell(F::DRV, 1)->setText(u"бб"_s);

    // Afforestation of 1.5 ha with no soil preparation area is refused: the cell is emptied, the
    // message names the missing area and focus goes to editPP1.
    QLineEdit *zales = future->cell(F::ZALES, 1);
    zales->setText(u"1.5"_s);
    enter(zales);
    EXPECT_EQ(status, u"Не е въведена площ за почвоподготовка"_s);
    EXPECT_TRUE(zales->text().isEmpty());
    EXPECT_TRUE(pp1->hasFocus());

    // With 1.5 ha prepared, row 1 is taken and focus moves down; ending the column then sets the
    // afforestation total of 1.5 ha against the 1.2 ha area, reports it and sends focus back to
    // row 1.
    ppArea->setText(u"1.5"_s);
    zales->setText(u"1.5"_s);
    future->afforestationTotal()->setText(u"1.5"_s);
    enter(zales);
    EXPECT_TRUE(future->cell(F::ZALES, 2)->hasFocus());
    // An empty cell before a row without species ends the column and checks it.
    enter(future->cell(F::ZALES, 2));
    EXPECT_EQ(status, u"Площ за залесяване по-голяма от лесопригодна площ!"_s);
    EXPECT_TRUE(zales->hasFocus());
    Q_UNUSED(mixing);
}

TEST_F(GridFixture, ViewingConfigurationChangesNothingOnScreen)
{
    // ReadOnlyMode is global and is set back at the end so later tests edit normally; with it on,
    // moving focus out of a participation cell leaves the stock of 120 as it was.
    appState().ReadOnlyMode = true;
    fill({6, 4});
    grid->cell(C::V, 1)->setText(u"120"_s);
    future->setEditing(true);
    // Leaving a cell recalculates nothing.
    grid->cell(C::UCH, 1)->setFocus();
    grid->cell(C::UCH, 2)->setFocus();
    EXPECT_EQ(grid->cell(C::V, 1)->text(), u"120"_s);
    appState().ReadOnlyMode = false;
}

TEST_F(GridFixture, ViewingConfigurationLeavesTheCellsReadOnly)
{
    // Editing is switched off before the rows are filled; setText still fills read-only edits, so
    // the cells show values a user cannot change.
    grid->setEditing(false);
    fill({10});
    QLineEdit *uch = grid->cell(C::UCH, 1);
    EXPECT_TRUE(uch->isReadOnly());
    EXPECT_TRUE(grid->cell(C::DRV, 1)->isReadOnly());
}

TEST_F(GridWithTables, TabularStockWithoutAnAreaEmptiesEveryTotal)
{
    // Row 1 is бб with 6 tenths at 11.2 m; row 2 has only its species, 4 tenths, 11.7 m and a
    // diameter.
    setRow(1, {u"бб"_s, u"6"_s, u"1"_s, u"40"_s, u"10"_s, u"11.2"_s, u""_s, u"20"_s});
    setRow(2, {u"бб"_s, u"4"_s, u""_s, u""_s, u""_s, u"11.7"_s, u""_s, u"20"_s});
    grid->percentEdit()->setText(u"10%"_s);
    // What the previous record left in the cells and totals.
    for (int row : {1, 2}) {
        grid->cell(C::V, row)->setText(u"250"_s);
        grid->cell(C::VK, row)->setText(u"255"_s);
        grid->cell(C::POLZ, row)->setText(u"25"_s);
        grid->cell(C::POLZK, row)->setText(u"27"_s);
    }
    zapas->setText(u"500"_s);
    zapasK->setText(u"510"_s);
    grid->useTotalEdit()->setText(u"50"_s);
    grid->branchUseTotalEdit()->setText(u"55"_s);

    // бб at 11.2 m stands at 100 m3/ha, so 6 tenths give 60; at 11.7 m it is 110, so 4 tenths give
    // 44, 104 per hectare in all. With no area no stock in m3 can follow, and every stock and use
    // is emptied rather than kept from the previous record.
    grid->CalcZapasTabular();
    EXPECT_EQ(text(C::VXA, 1), u"60"_s);
    EXPECT_EQ(text(C::VXA, 2), u"44"_s);
    EXPECT_EQ(zapasXa->text(), u"104"_s);
    for (int row : {1, 2}) {
        for (C::Column column : {C::V, C::VK, C::POLZ, C::POLZK})
            EXPECT_EQ(text(column, row), QString()) << C::prefix(column).toStdString() << row;
    }
    EXPECT_EQ(zapas->text(), QString());
    EXPECT_EQ(zapasK->text(), QString());
    EXPECT_EQ(grid->useTotalEdit()->text(), QString());
    EXPECT_EQ(grid->branchUseTotalEdit()->text(), QString());
}

TEST_F(GridWithTables, AThirdStoreysOldUseLeavesTheStandardUse)
{
    const QString stocks[] = {u"80"_s, u"50"_s, u"20"_s};
    const QString oldUses[] = {u"40"_s, u"10"_s, u"5"_s};
    for (int row = 1; row <= 3; ++row) {
        // Each row gets бб with 10 tenths, so each closes a storey of its own; each also holds a
        // stale use.
        setRow(row, {u"бб"_s, u"10"_s});
        grid->cell(C::V, row)->setText(stocks[row - 1]);
        grid->cell(C::POLZ, row)->setText(oldUses[row - 1]);
    }
    zapas->setText(u"150"_s);
    grid->percentEdit()->setText(u"25%"_s);
    // Storey 2 takes its percentage of 20 separately from the 25 % of storey 1.
    grid->setPrcStorey2(20);

    grid->useStandardPercentage();
    // 25 % of 80 and 20 % of 50; the third storey has no percentage of its own.
    EXPECT_EQ(text(C::POLZ, 1), u"20"_s);
    EXPECT_EQ(text(C::POLZ, 2), u"10"_s);
    EXPECT_EQ(text(C::POLZ, 3), QString());
    EXPECT_EQ(grid->useTotalEdit()->text(), u"30"_s);

    TPodotdelRec record{};
    grid->collectRows(record);
    // The collected record's use total is 30 as well: the third storey's stale 5 does not come
    // back.
    EXPECT_EQ(standFromRecord(record).totals.polz, 30);
}

TEST_F(GridWithTables, PeriodStockReachesALowerStoreyFromEightCentimetres)
{
    struct Case {
        const char *diameter;
        QString use2;
        QString total;
    } const cases[] = {
        {"7", QString(), u"30"_s},  // no period stock: the row keeps no use
        {"8", u"10"_s, u"40"_s},    // grown to 15.5 m: 60 m3, 20 % of it in steps of 10
    };
    for (const Case &c : cases) {
        // Row 1 is бб at 11 m on 1.0 ha, 100 m3, so 30 % gives the use of 30; row 2 is акц with
        // only a participation and the case's diameter, and its stale use of 99 must be replaced
        // in both cases.
        setRow(1, {u"бб"_s, u"10"_s, u"1"_s, u"20"_s, u"10"_s, u"11"_s, u"2"_s, u"20"_s});
        setRow(2, {u"акц"_s, u"10"_s, u""_s, u""_s, u""_s, u""_s, u""_s, QString::fromLatin1(c.diameter)});
        grid->cell(C::POLZ, 2)->setText(u"99"_s);
        area->setText(u"1.0"_s);
        returnPeriod->setText(u"10"_s);
        grid->percentEdit()->setText(u"30%"_s);
        grid->setPrcStorey2(20);
        grid->CalcZapasTabular();
        EXPECT_EQ(text(C::POLZ, 1), u"30"_s) << c.diameter;
        EXPECT_EQ(text(C::POLZ, 2), c.use2) << c.diameter;
        EXPECT_EQ(grid->useTotalEdit()->text(), c.total) << c.diameter;
    }
}

TEST_F(GridFixture, TypedStockPerHectareOfARowWithoutParticipationIsRoundedAbove45InTens)
{
    struct Case {
        const char *area;
        QString stock;
    } const cases[] = {
        {"4.6", u"50"_s}, // 46 m3
        {"3.7", u"35"_s}, // 37 m3
    };
    for (const Case &c : cases) {
        // Row 2 holds a species without a participation, and stock mode 3 takes the typed stock
        // per hectare.
        fill({10, 0});
        area->setText(QString::fromLatin1(c.area));
        grid->setStockMode(3);
        QLineEdit *vxa = grid->cell(C::VXA, 2);
        vxa->setText(u"10"_s);
        enter(vxa);
        // 10 m3/ha over 4.6 ha is 46 m3, expected as 50; over 3.7 ha it is 37 m3, expected as 35;
        // the row's stock is also the whole stand's.
        EXPECT_EQ(grid->cell(C::V, 2)->text(), c.stock) << c.area;
        EXPECT_EQ(zapas->text(), c.stock) << c.area;
    }
}

TEST_F(GridWithTables, WhatTheRecordCannotHoldIsShownAsItIsStored)
{
    // 11.2 ha x 9999 m3/ha is 111,989 m3: more than a stock field of the record keeps.
    setRow(1, {u"бб"_s, u"10"_s, u"1"_s, u"40"_s, u"10"_s, u"11.2"_s, u""_s, u"20"_s, u"9999"_s});
    area->setText(u"11.2"_s);
    grid->percentEdit()->setText(u"100%"_s);
    grid->setStockMode(3);
    grid->ColorSSRows();
    enter(grid->cell(C::VXA, 1));
    // 65535 is the largest quint16, the type of the record's stock fields; the row and the total
    // show that cap, and no related cell or total shows more.
    EXPECT_EQ(text(C::V, 1), u"65535"_s);
    EXPECT_EQ(zapas->text(), u"65535"_s);
    const QStringList shown = {zapas->text(), zapasK->text(), grid->useTotalEdit()->text(),
                               grid->branchUseTotalEdit()->text(), text(C::VK, 1), text(C::POLZ, 1),
                               text(C::POLZK, 1)};
    for (const QString &value : shown)
        EXPECT_LE(value.toInt(), 65535) << value.toStdString();

    // Collecting the record and showing it again must reproduce exactly the capped texts, so what
    // the screen shows is what the record stores.
    TPodotdelRec record{};
    grid->collectRows(record);
    for (C::Column column : {C::VXA, C::V, C::VK, C::POLZ, C::POLZK})
        grid->cell(column, 1)->clear();
    grid->showRecord(record);
    EXPECT_EQ((QStringList{zapas->text(), zapasK->text(), grid->useTotalEdit()->text(),
                           grid->branchUseTotalEdit()->text(), text(C::VK, 1), text(C::POLZ, 1),
                           text(C::POLZK, 1)}),
              shown);
}
