// The names help beside the description form: which entries it lists for a field, the
// row it puts the cursor on, and the panel as the user meets it through the widgets.

#include "EditingForm.h"

#include "core/app/AppState.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/nomenclature/SideNomenclatures.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "core/taxation/TaxTables.h"
#include "editor/forms/NamesHelpModel.h"
#include "editor/forms/TfrmEdit.h"
#include "editor/names/NamesHelp.h"
#include "support/TestFiles.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Reduces help rows to their codes in list order, so a case can compare both which entries are
// listed and their order against a plain list of ints.
QList<int> codesOf(const QList<NamesHelpRow> &rows)
{
    QList<int> codes;
    for (const NamesHelpRow &row : rows)
        codes.append(row.code);
    return codes;
}

// Collects, in NameRecs order, the codes of every name record of the given TIP whose code is above
// `above`; with the default 0, codes of 0 and below are dropped. For example, groupCodes("vs",
// 100) keeps only that group's codes from 101 up, and this is the expected list for a field whose
// help skips the low codes.
QList<int> groupCodes(const QString &tip, int above = 0)
{
    QList<int> codes;
    for (const TNameRec &rec : NameRecs) {
        if (rec.TIP == tip && rec.CODE > above)
            codes.append(rec.CODE);
    }
    return codes;
}

// Loads the form nomenclatures once for the suite, then gives each test a one-row habitat table
// and a one-row mechanization table, so the narrowing cases have fixed data.
class NamesHelpTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { loadFormNomenclatures(); }

    void SetUp() override
    {
        // Site type т2 allows the richness codes 3 and 5 and the subregions 1 and 2; its
        // bedrock list is 2,7; soil "кгс" (6) allows the mechanical compositions 2 and 4.
        HabitatTypeTable = TaxTable({u"TMID"_s, u"PODOBLAST"_s, u"BOGAT1"_s, u"BOGAT2"_s, u"SKALA"_s,
                                     u"EROZIA"_s});
        // EROZIA is left empty on purpose: the first erosion case expects an empty list to give
        // the whole group.
        HabitatTypeTable.appendRow({u"2"_s, u"1,2"_s, u"3"_s, u"5"_s, u"2,7"_s, u""_s});
        MechanizationTable = TaxTable({u"PTID"_s, u"MEHAN1"_s, u"MEHAN2"_s});
        MechanizationTable.appendRow({u"6"_s, u"2"_s, u"4"_s});
    }

    // Both tables are emptied after each test, so the next test starts with no habitat or
    // mechanization rows unless its SetUp adds them.
    void TearDown() override
    {
        HabitatTypeTable = TaxTable();
        MechanizationTable = TaxTable();
    }
};

// Each case gives a field, its group, the site-type text and the soil text, and expects these
// codes in this order. An empty or unknown site type, or a type that has no table row, falls back
// to the whole group.
TEST_F(NamesHelpTest, ListsTheGroupNarrowedBySiteTypeAndSoil)
{
    struct Case {
        const char *field;
        int group;
        const char *siteType;
        const char *soil;
        QList<int> codes;
    };
    const QList<int> allSubregions = groupCodes(u"go"_s);
    const QList<int> allBedrocks = groupCodes(u"os"_s);
    const QList<int> allRichness = groupCodes(u"ocb"_s);
    const Case cases[] = {
        {"editOBLAST", 7, "", "", allSubregions},          // no site type: the whole group
        {"editOBLAST", 7, "т2", "", {1, 2}},
        {"editOBLAST", 7, "т5", "", allSubregions},        // a type the habitat table lacks
        {"editBOGAT", 11, "т2", "", {3, 5}},                // both fields of the attribute
        {"editBOGAT", 11, "no such", "", allRichness},      // a text that names no site type
        {"editOSN_SKALA", 23, "т2", "пск", {2, 7}},         // soil 24 takes the type's bedrocks
        {"editOSN_SKALA", 23, "т2", "кгс", allBedrocks},    // any other soil lists them all
        {"editEROZTIP1", 27, "т2", "", groupCodes(u"ero"_s)}, // an empty list is the whole group
        {"editEROZTIP2", 27, "т2", "", {8}},
        {"editMEH_SYS", 22, "", "кгс", {2, 4}},
        {"editMEH_SYS", 22, "", "алв", groupCodes(u"ms"_s)}, // soil without a row
        {"editSK", 1, "т2", "кгс", groupCodes(u"sk"_s)},
        {"editSECH1", 35, "", "", groupCodes(u"vs"_s, 100)},
    };
    // The field, site type and soil are streamed with a failure, so a failed check names its case.
    for (const Case &c : cases) {
        const NamesHelpQuery query = namesHelpQuery(QString::fromUtf8(c.field), c.group, QString::fromUtf8(c.siteType),
                                                    QString::fromUtf8(c.soil));
        EXPECT_EQ(codesOf(namesHelpRows(query)), c.codes) << c.field << " " << c.siteType << " " << c.soil;
    }
    // This keeps the whole-group cases from passing trivially: if the subregion group were empty,
    // they would compare an empty list with an empty list.
    EXPECT_FALSE(allSubregions.isEmpty());
    // This checks that the cut-off of 100 drops code 5, so the editSECH1 case really shows the
    // help leaving out the low codes of group 35.
    EXPECT_FALSE(groupCodes(u"vs"_s, 100).contains(5));
}

// Zones (group 40) and protected sites (group 41) are checked against their own tables, not
// NameRecs. A site type does not narrow them: the row count equals the table size, and a row at a
// given index carries that table entry's text.
TEST_F(NamesHelpTest, ZonesAndProtectedSitesAreListedWhole)
{
    const NamesHelpQuery zones = namesHelpQuery(u"editNATURA1"_s, 40, u"т2"_s, QString());
    ASSERT_EQ(namesHelpRows(zones).size(), NaturaZonesTable.size());
    EXPECT_EQ(namesHelpRows(zones).at(1).ekran, NaturaZonesTable.at(1).EKRAN);
    const NamesHelpQuery sites = namesHelpQuery(u"editZM2"_s, 41, QString(), QString());
    ASSERT_EQ(namesHelpRows(sites).size(), ProSites.size());
    EXPECT_EQ(namesHelpRows(sites).at(2).print, ProSites.at(2).PRINT);
}

// namesHelpCurrentRow picks the row that the field's text matches. A text that matches no screen
// text, and an empty text, both give row 0. In group 33, "30к" lands on the row whose ent2 is "к",
// not on a row that matches the whole text.
TEST_F(NamesHelpTest, CurrentRowFollowsTheFieldText)
{
    const QList<NamesHelpRow> damages = namesHelpRows(namesHelpQuery(u"editZS1"_s, 33, {}, {}));
    const QList<NamesHelpRow> origins = namesHelpRows(namesHelpQuery(u"editPR1"_s, 44, {}, {}));
    const QList<NamesHelpRow> classes = namesHelpRows(namesHelpQuery(u"editSK"_s, 1, {}, {}));
    // Returns the index of the first row whose ent2 equals the text, or -1 if no row does.
    const auto rowOf = [](const QList<NamesHelpRow> &rows, const QString &ent2) {
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i].ent2 == ent2)
                return i;
        }
        return -1;
    };
    // Each case points at one of the row lists built once above, instead of building the list
    // again.
    struct Case {
        const QList<NamesHelpRow> *rows;
        int group;
        QString text;
        int row;
    };
    const Case cases[] = {
        {&classes, 1, u"нискостъблени"_s, 2},
        {&classes, 1, u"нск"_s, 0},          // only the screen text is sought
        {&classes, 1, QString(), 0},
        {&damages, 33, u"30к"_s, rowOf(damages, u"к"_s)}, // the damage kind the text names
        {&origins, 44, u"и"_s, 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(namesHelpCurrentRow(*c.rows, c.group, c.text), c.row) << c.text.toStdString();
}

// Adds a real description form over a temporary project. The state is reset, the program dir is
// set, and compartment 4 is written with one record, а, that has SK 3 and NATURA1 2. The panel
// tests find these values again as the number in the title and as the current row.
class NamesPanelTest : public NamesHelpTest {
protected:
    void SetUp() override
    {
        NamesHelpTest::SetUp();
        // Starts from a fresh AppState, so no project or options carry over from an earlier test.
        appState() = AppState{};
        appState().ExeDir = QStringLiteral(QTA_PROGRAM_DIR);
        appState().ProjectDir = project.path();
        TPodotdelRec r{};
        r.OTD = 4;
        r.POD = PodotdelNameToCode(u"а"_s);
        r.GTU = 1;
        r.SK = 3;
        r.NATURA1 = 2;
        ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(project.path(), 4), {r}));
    }

    void TearDown() override
    {
        // The form is destroyed before the state it was shown with is reset.
        form.reset();
        appState() = AppState{};
        NamesHelpTest::TearDown();
    }

    void showForm(bool viewing, TfrmEdit::Build build = TfrmEdit::Build::QTAView)
    {
        showDescriptionForm(form, viewing, build);
    }

    // The panel reacts when a field gets focus. The assert stops a test whose field did not take
    // focus, because its later checks would then say nothing.
    void enter(const char *name)
    {
        QLineEdit *edit = form->field(QString::fromUtf8(name));
        edit->setFocus();
        ASSERT_TRUE(edit->hasFocus()) << name;
    }

    // The number in brackets follows the grid's current row: in the mouse test it is "(2)" on row
    // 1 and "(3)" on row 2.
    QString title() const { return form->LabelNamesTitle->text(); }
    // Gives the screen text of the grid's current row, read from the model's rows, or an empty
    // string when no row is current.
    QString currentEkran() const
    {
        const QModelIndex current = form->NamesGrid->currentIndex();
        return current.isValid() ? form->DataSourceNames->rows().at(current.row()).ekran : QString();
    }

    TestDir project;
    std::unique_ptr<TfrmEdit> form;
};

// The panel starts hidden. Entering editSK lists group 1 and puts the cursor on the record's class
// 3. Entering the zone field switches to the zone table.
TEST_F(NamesPanelTest, EnteringACodedFieldListsItsGroupOnItsEntry)
{
    showForm(false);
    EXPECT_FALSE(form->PanelNames->isVisible());
    enter("editSK");
    ASSERT_TRUE(form->PanelNames->isVisible());
    EXPECT_EQ(codesOf(form->DataSourceNames->rows()), groupCodes(u"sk"_s));
    EXPECT_EQ(currentEkran(), u"нискостъблени"_s);
    EXPECT_EQ(title(), u"номенклатура: стопопански клас (3)"_s);
    EXPECT_EQ(form->CurrentNamesGroup, 1);

    // The zones: the whole table, on the field's zone, its code in the title.
    enter("editNATURA1");
    EXPECT_EQ(form->DataSourceNames->rows().size(), NaturaZonesTable.size());
    EXPECT_EQ(currentEkran(), NaturaZonesTable.at(1).EKRAN);
    EXPECT_EQ(title(), u"номенклатура: зони натура (2)"_s);

    // A field without a nomenclature entered through its own handler leaves the help;
    // one of Tag 0 among the help's fields hides it.
    enter("editAGEMIN");
    EXPECT_TRUE(form->PanelNames->isVisible());
    enter("editSHEMA");
    EXPECT_FALSE(form->PanelNames->isVisible());
}

// A click on row 1 (in column 2) and then Down move the current row, and the title follows. A
// typed letter seeks a row. The last check shows that none of this rewrites the field's text.
TEST_F(NamesPanelTest, MouseAndKeysChooseARowWithoutTouchingTheField)
{
    showForm(false);
    enter("editSK");
    QTableView *grid = form->NamesGrid;
    const QRect second = grid->visualRect(form->DataSourceNames->index(1, 2));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(title(), u"номенклатура: стопопански клас (2)"_s);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->currentIndex().row(), 2);
    EXPECT_EQ(title(), u"номенклатура: стопопански клас (3)"_s);
    // Typing in the grid seeks the first entry that begins with the letters.
    QTest::sendKeyEvent(QTest::Click, grid, Qt::Key_unknown, u"и"_s, Qt::NoModifier);
    EXPECT_EQ(currentEkran(), u"издънкови"_s);
    EXPECT_EQ(form->field(u"editSK"_s)->text(), u"нискостъблени"_s);
}

// The site type is taken from editMESTO's text when a field is entered. Clearing the habitat table
// before the second entry shows that the table is read again at that entry.
TEST_F(NamesPanelTest, SiteFieldsListWhatTheTypedSiteTypeAllows)
{
    showForm(false);
    form->field(u"editMESTO"_s)->setText(u"Сухо ср.богато"_s); // т2
    enter("editBOGAT");
    EXPECT_EQ(codesOf(form->DataSourceNames->rows()), (QList<int>{3, 5}));
    // Without a habitat table the whole group is listed.
    HabitatTypeTable = TaxTable();
    enter("editOBLAST");
    EXPECT_EQ(codesOf(form->DataSourceNames->rows()), groupCodes(u"go"_s));
}

// The notes button shows the notes panel. Entering another coded field puts the names help back in
// its place.
TEST_F(NamesPanelTest, NotesPanelTakesThePlaceUntilACodedFieldIsEntered)
{
    showForm(false);
    enter("editSK");
    QTest::mouseClick(form->btnNotes, Qt::LeftButton);
    EXPECT_TRUE(form->PanelNotesEdit->isVisible());
    enter("editVG");
    EXPECT_FALSE(form->PanelNotesEdit->isVisible());
    EXPECT_TRUE(form->PanelNames->isVisible());
}

// With viewing set and the default QTAView build, the help still shows. The yrdViewer build does
// not show the panel even on a coded field.
TEST_F(NamesPanelTest, ViewingConfigurationStillShowsTheHelpButTheViewerDoesNot)
{
    showForm(true);
    enter("editSK");
    EXPECT_TRUE(form->PanelNames->isVisible());
    EXPECT_EQ(currentEkran(), u"нискостъблени"_s);
    form.reset();

    showForm(true, TfrmEdit::Build::yrdViewer);
    enter("editSK");
    EXPECT_FALSE(form->PanelNames->isVisible());
}

} // namespace
