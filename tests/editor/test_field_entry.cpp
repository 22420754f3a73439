// Entry in the description form's single fields, driven through the widgets in the
// editing configuration: what a typed text becomes on Enter and on leaving the field,
// where the focus goes, which keys a field takes, the purposes, the land area, the
// areas and going to a typed compartment or subcompartment.

#include "EditingForm.h"

#include "core/app/AppState.h"
#include "core/app/UserMessages.h"
#include "core/forms/FormRegistry.h"
#include "core/land/LandAreas.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/nomenclature/SideNomenclatures.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "composition/CompositionGrid.h"
#include "editor/forms/EditStatusBar.h"
#include "editor/forms/TfrmEdit.h"
#include "platform/DbfTable.h"
#include "support/TestFiles.h"
#include "support/QStringPrinter.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Drives the description form through its real widgets and checks what each single field does with
// typed text on Enter, on a focus change, on key presses and on paste. SetUp writes two
// compartment files built from describedRecord and opens the land-area table, and each test then
// calls showForm before touching a field. The helpers focus, enterText, leaveWith and typeKeys
// each need the named field to exist and to take the focus; leaveWith always moves to editHMAX.
// Several table loops call RecordToForm so that each case starts from the stored record. The app
// state, the form registry and the land-area table are reset around every test.
TPodotdelRec describedRecord(quint16 otd, const QString &name)
{
    // Zero-initialised, so every field not set below starts at 0; later tests copy this record and
    // overwrite single fields.
    TPodotdelRec r{};
    r.OTD = otd;
    // The record keeps the subcompartment as a code, while the tests go to subcompartments by the
    // name given here.
    r.POD = PodotdelNameToCode(name);
    r.GTU = 2;
    // The area is kept in tenths: a later test pairs AREA 11 with the typed "1.1", so 45 here
    // stands for 4.5.
    r.AREA = 45;
    r.SK = 1;  // висок.иглол.
    r.VG = 1;  // иглол.
    r.VP = 1;  // насаждение
    // Only the first two purpose slots are filled, so the form shows two purposes with PREDN3 as
    // the one open field.
    r.PREDN[0] = 1; // дървопр.
    r.PREDN[1] = 2; // водозащ.
    r.SOB = 1;
    // Matches the land area 3 added in SetUp, so the form opens with a known settlement.
    r.ZEM = 3;
    r.DRV[0] = 1; // бял бор
    r.UCH[0] = 10;
    r.AGE[0] = 40;
    // The scheme text that the refused "25" case expects to see back.
    setShortStringText(r.SHEMA_ZALES, u"2х2"_s);
    return r;
}

// Fixture that owns one temporary project directory and one form per test; the form is built only
// when a test calls showForm.
class FieldEntryTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, not once per test.
    static void SetUpTestSuite() { loadFormNomenclatures(); }

    void SetUp() override
    {
        // Cleared so that each test sees only the messages its own steps record.
        recordedMessages().clear();
        appState() = AppState{};
        appState().ExeDir = QStringLiteral(QTA_PROGRAM_DIR);
        appState().ProjectDir = project.path();
        // Compartment 12 holds three subcompartments in the order а, б, 5, which the position
        // texts "1 от 3" to "3 от 3" in later tests count on; compartment 30 holds only в.
        ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(project.path(), 12),
                                      {describedRecord(12, u"а"_s), describedRecord(12, u"б"_s),
                                       describedRecord(12, u"5"_s)}));
        ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(project.path(), 30), {describedRecord(30, u"в"_s)}));
        // The table has to be open before addZem can add rows; TearDown closes it again.
        ASSERT_TRUE(OpenZemTable(project.path()));
        addZem(3, u"65231"_s, u"гр. САМОКОВ"_s);
        addZem(44, u"02676"_s, u"гр. БАНСКО"_s);
    }

    void TearDown() override
    {
        // The form is destroyed first, before the registry, the land-area table and the app state
        // it was opened against are reset.
        form.reset();
        formRegistry() = FormRegistry{};
        CloseZemTable();
        appState() = AppState{};
    }

    void showForm(bool viewing = false, TfrmEdit::Build build = TfrmEdit::Build::QTAView)
    {
        // Without arguments this opens the editing configuration of the QTAView build.
        showDescriptionForm(form, viewing, build);
    }

    QLineEdit *edit(const QString &name) const
    {
        // EXPECT_NE does not stop the test, but the failure output names the field that was not
        // found.
        QLineEdit *e = form->field(name);
        EXPECT_NE(e, nullptr) << name.toStdString();
        return e;
    }
    QString text(const QString &name) const { return edit(name)->text(); }
    // Compares widgets by object name; an empty string means no widget holds the focus.
    QString focused() const { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); }

    void focus(const QString &name)
    {
        edit(name)->setFocus();
        // A failed ASSERT here fails the test but returns only from this helper.
        ASSERT_EQ(focused(), name);
    }
    // The text put into the field as if typed over its content, then Enter.
    void enterText(const QString &name, const QString &typed)
    {
        focus(name);
        // setText does not go through the field's key filter, so only the Enter handler acts on
        // the text.
        edit(name)->setText(typed);
        QTest::keyClick(edit(name), Qt::Key_Return);
    }
    // The text put into the field, then the focus taken to a field without handlers.
    void leaveWith(const QString &name, const QString &typed)
    {
        focus(name);
        // As in enterText, the text goes in without key events, so only the exit handler judges
        // it.
        edit(name)->setText(typed);
        // The field's exit handler may take the focus back.
        edit(u"editHMAX"_s)->setFocus();
    }
    // Characters typed one by one at the end of the field's text.
    void typeKeys(const QString &name, const QString &initial, const QString &keys)
    {
        focus(name);
        edit(name)->setText(initial);
        // Puts the cursor at the end so the keys are added after the initial text.
        edit(name)->setCursorPosition(int(initial.size()));
        // Each character goes out as a key event that carries only its text, which is what the
        // field's key handling receives.
        for (QChar c : keys)
            QTest::sendKeyEvent(QTest::Click, edit(name), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // Panel 2 holds the form's messages; panel 0, read directly by later tests, holds the position
    // text.
    QString status() const { return form->statusPanelText(2); }
    // findChild has no null check here, so the named label has to exist.
    QString label(const char *name) const { return form->findChild<QLabel *>(QString::fromUtf8(name))->text(); }

    // A fresh directory per test, so a file written by one test never reaches another.
    TestDir project;
    std::unique_ptr<TfrmEdit> form;
};

// One row of a table: the field, the typed text, the text expected afterwards and the widget name
// expected to hold the focus. An empty focus means the focus is not checked.
struct EnterCase {
    QString field;
    QString typed;
    QString shown;
    QString focus;
};

TEST_F(FieldEntryTest, EnterTurnsEntriesIntoScreenTextsAndMovesInOrder)
{
    // All rows run on one form. The shown texts come from the nomenclatures loaded in
    // SetUpTestSuite, and a refused row keeps the focus in its own field.
    const EnterCase cases[] = {
        // Found: the screen text, and the next field.
        {u"editSK"_s, u"нск"_s, u"нискостъблени"_s, u"editVG"_s},
        {u"editVG"_s, u"шв"_s, u"широкол.висок."_s, u"editVGG"_s},
        {u"editVGG"_s, u"вг1"_s, u"Бялборови гори"_s, u"editVP"_s},
        {u"editVP"_s, u"култ"_s, u"култура"_s, u"editPREDN1"_s},
        {u"editSOB"_s, u"дп"_s, u"държ.публ."_s, u"edinFONDOVA"_s},
        {u"edinFONDOVA"_s, u"гт"_s, u"горска тер."_s, u"editSYSTOIANIE"_s},
        {u"editNATURA1"_s, u"рила"_s, u"BG0000495"_s, u"editNATURA2"_s},
        {u"editNATURA2"_s, u"BG0000209"_s, u"BG0000209"_s, u"editMESTOOBIT"_s},
        {u"editMESTOOBIT"_s, u"4070"_s, u"4070"_s, u"editSORT"_s},
        {u"editSORT"_s, u"едр"_s, u"едросортим."_s, u"editPASHA"_s},
        {u"editPOJAR"_s, u"II"_s, u"II"_s, u"editSORT"_s},
        {u"editPASHA"_s, u"р"_s, u"разрешена"_s, u"editSYSTOIANIE"_s},
        {u"editNASOKA"_s, u"з"_s, u"залесяване"_s, u"editPP1"_s},
        {u"editPP1"_s, u"пл"_s, u"площадки"_s, u"editPP_AREA1"_s},
        {u"editPP2"_s, u"иви"_s, u"ивици"_s, u"editPP_AREA2"_s},
        {u"editSMESVANE"_s, u"ред"_s, u"редово"_s, u"editSHEMA_ZALES"_s},
        {u"editZM"_s, u"юнд"_s, u"Юндола"_s, u"editZM2"_s},
        {u"editZM2"_s, u"скак"_s, u"Скакавица"_s, u"editSK"_s},
        // Empty or "0": emptied, and on.
        {u"editSK"_s, u"0"_s, QString(), u"editVG"_s},
        {u"editSOB"_s, QString(), QString(), u"edinFONDOVA"_s},
        {u"editNATURA1"_s, u"0"_s, QString(), u"editNATURA2"_s},
        // Not in the nomenclature: restored, cleared or kept, as the field says.
        {u"editSK"_s, u"xyz"_s, u"висок.иглол."_s, u"editSK"_s},
        {u"editVG"_s, u"xyz"_s, u"иглол."_s, u"editVG"_s},
        {u"editVP"_s, u"xyz"_s, u"насаждение"_s, u"editVP"_s},
        {u"editVGG"_s, u"xyz"_s, QString(), u"editVGG"_s},
        {u"editSOB"_s, u"xyz"_s, QString(), u"editSOB"_s},
        {u"edinFONDOVA"_s, u"xyz"_s, QString(), u"editSYSTOIANIE"_s},
        {u"editNATURA1"_s, u"qq"_s, u"qq"_s, u"editNATURA1"_s},
        {u"editMESTOOBIT"_s, u"xyz"_s, QString(), u"editMESTOOBIT"_s},
        {u"editZM"_s, u"xyz"_s, QString(), u"editZM2"_s},
        {u"editZM2"_s, u"xyz"_s, QString(), u"editSK"_s},
        // A quote in a typed text is only a character of the value.
        {u"editSOB"_s, u"' or TIP='sk"_s, QString(), u"editSOB"_s},
        {u"editNATURA1"_s, u"x' or '1'='1"_s, u"x' or '1'='1"_s, u"editNATURA1"_s},
        {u"editZM"_s, u"'"_s, QString(), u"editZM2"_s},
        // Number and text fields.
        {u"editOTD"_s, u"12"_s, u"12"_s, u"editPOD"_s},
        {u"editPOD"_s, u"а"_s, u"а"_s, u"editSK"_s},
        {u"editGTU"_s, u"0"_s, QString(), u"editGTU"_s}, // emptied, then refused by its exit
        {u"editArea"_s, u"4.5"_s, u"4.5"_s, u"editVG"_s},
        {u"editZALES_GODINA"_s, u"0"_s, QString(), u"editNASOKA"_s},
        {u"editSKLOP"_s, u"0"_s, QString(), u"editNADM_VIS"_s},
        {u"editSKLOP"_s, u"7"_s, u"7"_s, u"editNADM_VIS"_s},
        {u"editSL"_s, u"12"_s, u"12"_s, u"editAGEMIN"_s},
        {u"editSHEMA_ZALES"_s, u"2x1.5"_s, u"2x1.5"_s, u"editZM"_s},
        {u"editSHEMA_ZALES"_s, u"0"_s, QString(), u"editZM"_s},
        {u"editSHEMA_ZALES"_s, u"25"_s, u"2х2"_s, u"editSHEMA_ZALES"_s},
        {u"editZEM"_s, u"44"_s, u"44"_s, u"editSK"_s},
        {u"editZEM"_s, u"0"_s, QString(), u"editSK"_s},
    };
    showForm();
    for (const EnterCase &c : cases) {
        // Shows the stored record again, so a row starts from describedRecord's values. For
        // example, "xyz" in editSK restores "висок.иглол." because SK is 1.
        form->RecordToForm();
        enterText(c.field, c.typed);
        // Streams the field name and the typed text, so a failing row can be told apart from the
        // others.
        EXPECT_EQ(text(c.field), c.shown) << c.field.toStdString() << " <- " << c.typed.toStdString();
        EXPECT_EQ(focused(), c.focus) << c.field.toStdString() << " <- " << c.typed.toStdString();
    }
}

TEST_F(FieldEntryTest, OrderFollowsTheNameKindAndStandKind)
{
    showForm();
    // An all-numeric subcompartment name takes the numeric order.
    form->GoToOtdelPodotdel(12, u"5"_s);
    ASSERT_EQ(text(u"editPOD"_s), u"5"_s);
    // In this order editPOD goes straight to editVG, edinFONDOVA to the altitude, and the land
    // area back to editVG.
    const EnterCase numeric[] = {
        {u"editPOD"_s, u"5"_s, u"5"_s, u"editVG"_s},
        {u"editVG"_s, u"иг"_s, u"иглол."_s, u"editVP"_s},
        {u"edinFONDOVA"_s, u"гт"_s, u"горска тер."_s, u"editNADM_VIS"_s},
        {u"editZEM"_s, u"3"_s, u"3"_s, u"editVG"_s},
    };
    for (const EnterCase &c : numeric) {
        enterText(c.field, c.typed);
        EXPECT_EQ(focused(), c.focus) << c.field.toStdString();
    }
    // Stand kinds with their own site chain: water (20) and felling (7) go on to the
    // altitude, shrubs (21) to the first site field.
    form->GoToOtdelPodotdel(12, u"а"_s);
    // Each pair is a stand kind abbreviation and the field that edinFONDOVA's Enter is expected to
    // reach for it.
    for (const auto &[kind, next] : {std::pair{u"вод"_s, u"editNADM_VIS"_s}, std::pair{u"сеч"_s, u"editNADM_VIS"_s},
                                     std::pair{u"хрс"_s, u"editSYSTOIANIE"_s}}) {
        // Sets the kind text directly, without Enter in editVP, so only edinFONDOVA's handler
        // chooses the next field from it.
        edit(u"editVP"_s)->setText(NormalizeNameEntry(u"vp"_s, kind));
        enterText(u"edinFONDOVA"_s, u"гт"_s);
        EXPECT_EQ(focused(), next) << kind.toStdString();
    }
}

TEST_F(FieldEntryTest, LeavingAFieldRunsTheSameLookup)
{
    // The focus is left empty in every row because leaveWith always moves to editHMAX.
    const EnterCase cases[] = {
        {u"editSK"_s, u"изд"_s, u"издънкови"_s, {}},
        {u"editSK"_s, u"xyz"_s, u"висок.иглол."_s, {}},
        {u"editVGG"_s, u"xyz"_s, QString(), {}},
        {u"editSOB"_s, u"0"_s, QString(), {}},
        {u"edinFONDOVA"_s, u"xyz"_s, QString(), {}},
        {u"editNATURA1"_s, u"qq"_s, u"qq"_s, {}}, // no zone matches: the text stays
        {u"editNATURA2"_s, u"0"_s, QString(), {}},
        {u"editPP1"_s, u"тер"_s, u"тераси"_s, {}},
        {u"editSKLOP"_s, u"0"_s, QString(), {}},
        {u"editZEM"_s, u"44"_s, u"44"_s, {}},
    };
    showForm();
    for (const EnterCase &c : cases) {
        // Restores the stored texts, so a row such as "xyz" in editSK is judged against the stored
        // SK of 1.
        form->RecordToForm();
        leaveWith(c.field, c.typed);
        EXPECT_EQ(text(c.field), c.shown) << c.field.toStdString() << " <- " << c.typed.toStdString();
    }
    // A changed value marks the description modified; the status message goes where the
    // field says so.
    form->RecordToForm();
    // The old message goes to panel 1 while status() reads panel 2, so the check below is that
    // leaving editSOB writes nothing into panel 2.
    form->ShowStatusMessage(u"стар"_s, 1);
    leaveWith(u"editSOB"_s, u"оп"_s);
    EXPECT_TRUE(form->DataModified);
    EXPECT_TRUE(status().isEmpty());
}

TEST_F(FieldEntryTest, RestoreReadsTheStoredValueAgainOrEmptiesANewSubcompartment)
{
    showForm();
    // The economic class comes back from the file, the stand kind from the record held.
    form->CurrentPodotdel.VP = 2;
    enterText(u"editVP"_s, u"xyz"_s);
    EXPECT_EQ(text(u"editVP"_s), u"култура"_s);
    // SK 3 exists only in memory: the stored 1 is shown, and the next check expects it written
    // back into CurrentPodotdel.
    form->CurrentPodotdel.SK = 3;
    enterText(u"editSK"_s, u"xyz"_s);
    EXPECT_EQ(text(u"editSK"_s), u"висок.иглол."_s);
    EXPECT_EQ(int(form->CurrentPodotdel.SK), 1);

    // "ж" is not among compartment 12's names, so a new subcompartment is opened and there is no
    // stored value to restore.
    form->GoToOtdelPodotdel(12, u"ж"_s);
    ASSERT_TRUE(form->IsNewPodotdel);
    enterText(u"editSK"_s, u"xyz"_s);
    EXPECT_EQ(text(u"editSK"_s), QString());
    EXPECT_EQ(focused(), u"editSK"_s);
}

TEST_F(FieldEntryTest, KeysEachFieldTakes)
{
    // field, initial text, the keys typed after it, and the text expected to remain.
    struct Case {
        QString field;
        QString initial;
        QString keys;
        QString result;
    };
    // Worked row: "1,55" in editArea takes the comma as the separator and refuses the second
    // decimal, leaving "1.5". In editSL, "30" plus "0" would be 300, which is held at 250.
    const Case cases[] = {
        {u"editArea"_s, QString(), u"1,55"_s, u"1.5"_s},   // one decimal place
        {u"editArea"_s, QString(), u"05"_s, u"0"_s},       // 0 waits for the separator
        {u"editArea"_s, QString(), u"0.5"_s, u"0.5"_s},
        {u"editArea"_s, u"1.2"_s, u"."_s, u"1.2"_s},       // one separator
        {u"editArea"_s, u"12"_s, u".,"_s, u"12."_s},
        {u"editArea"_s, QString(), u"a1-"_s, u"1"_s},
        {u"editPP_AREA2"_s, QString(), u"2,57"_s, u"2.5"_s},
        {u"editZALES_GODINA"_s, u"1"_s, u"5"_s, u"10"_s},  // past 10: 10
        {u"editZALES_GODINA"_s, QString(), u"09"_s, u"9"_s},
        {u"editSL"_s, u"30"_s, u"0"_s, u"250"_s},          // past 250: 250
        {u"editSL"_s, QString(), u"2a5"_s, u"25"_s},
        {u"editSKLOP"_s, QString(), u"10"_s, u"10"_s},
        {u"editSKLOP"_s, QString(), u"20"_s, u"2"_s},
        {u"editSKLOP"_s, QString(), u"07"_s, u"7"_s},
        {u"editPOD"_s, QString(), u"а-1"_s, u"а-1"_s},
        {u"editPOD"_s, QString(), u"12-3"_s, u"12-3"_s},
        {u"editPOD"_s, u"а-1"_s, u"-"_s, u"а-1"_s},        // a second "-"
        {u"editPOD"_s, QString(), u"-а"_s, u"а"_s},         // "-" first
        {u"editPOD"_s, QString(), u"бьыaю"_s, u"бю"_s},
        {u"editOTD"_s, QString(), u"0120"_s, u"120"_s},
        {u"editGTU"_s, QString(), u"0x3"_s, u"3"_s},
        {u"editZEM"_s, QString(), u"04"_s, u"4"_s},
        {u"editSHEMA_ZALES"_s, QString(), u"2,5х2"_s, u"2.5х2"_s},
        {u"editSHEMA_ZALES"_s, QString(), u"1x1"_s, u"1x1"_s},
    };
    // There is no RecordToForm between rows, since typeKeys sets each field's starting text
    // itself.
    showForm();
    for (const Case &c : cases) {
        typeKeys(c.field, c.initial, c.keys);
        EXPECT_EQ(text(c.field), c.result) << c.field.toStdString() << ": " << c.initial.toStdString() << " + "
                                           << c.keys.toStdString();
        // The identification fields go back to the shown subcompartment before they are left.
        if (c.field == u"editOTD")
            edit(c.field)->setText(u"12"_s);
        if (c.field == u"editPOD")
            edit(c.field)->setText(u"а"_s);
    }
    // A refused key in the scheme says what the field wants.
    form->ClearStatusMessage();
    typeKeys(u"editSHEMA_ZALES"_s, u"2"_s, u"a"_s);
    EXPECT_EQ(text(u"editSHEMA_ZALES"_s), u"2"_s);
    EXPECT_EQ(status(), u"Въведете стойност от вида: 1.5х2.5"_s);
}

TEST_F(FieldEntryTest, PasteIsTypedThroughTheKeysTheFieldTakes)
{
    struct Case {
        QString field;
        QString initial;
        QString pasted;
        QString result;
    };
    // Worked rows: "-5" in editNAKLON loses its "-", and "1a0\n" in editNADM_VIS keeps only the
    // two digits, "10".
    const Case cases[] = {
        {u"editNAKLON"_s, QString(), u"-5"_s, u"5"_s},
        {u"editNADM_VIS"_s, QString(), u"abc"_s, QString()},
        {u"editNADM_VIS"_s, QString(), u"1a0\n"_s, u"10"_s},
        {u"editArea"_s, QString(), u"12,35"_s, u"12.3"_s},
        {u"editSL"_s, u"30"_s, u"0"_s, u"250"_s},
        {u"editSHEMA_ZALES"_s, QString(), u"2,5х2"_s, u"2.5х2"_s},
    };
    showForm();
    for (const Case &c : cases) {
        // Each row is pasted twice: once through the paste shortcut and once through the context
        // menu.
        for (const bool byMenu : {false, true}) {
            focus(c.field);
            edit(c.field)->setText(c.initial);
            QGuiApplication::clipboard()->setText(c.pasted);
            if (byMenu) {
                // A mouse context menu event opens the line edit's menu, which then becomes the
                // active popup.
                QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(2, 2), edit(c.field)->mapToGlobal(QPoint(2, 2)));
                QApplication::sendEvent(edit(c.field), &menuEvent);
                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                ASSERT_NE(menu, nullptr);
                QAction *paste = nullptr;
                for (QAction *action : menu->actions()) {
                    // The label is matched through Qt's own translation, and only by its
                    // beginning, because the action text can carry the shortcut after the label.
                    if (action->text().startsWith(QCoreApplication::translate("QLineEdit", "&Paste")))
                        paste = action;
                }
                ASSERT_NE(paste, nullptr);
                paste->trigger();
                // Closed so that the popup does not keep the focus for the next paste.
                menu->close();
            } else {
                QTest::keySequence(edit(c.field), QKeySequence::Paste);
            }
            EXPECT_EQ(text(c.field), c.result) << c.field.toStdString() << " + " << c.pasted.toStdString()
                                               << (byMenu ? " (menu)" : " (keys)");
        }
    }
    // Drag and drop is off as well; this is checked on one field.
    EXPECT_FALSE(edit(u"editNAKLON"_s)->acceptDrops());
}

TEST_F(FieldEntryTest, EscapeWhileAFieldRefusesItsValueLeavesThePanelClosedAndTheMenusOn)
{
    showForm();
    // At least one menu has to be enabled beforehand, or the unchanged-states check below could
    // not fail.
    const QList<bool> before = menuStates(*form);
    ASSERT_TRUE(before.contains(true));
    focus(u"editGTU"_s);
    // An empty forestry section is refused by its exit handler, as in
    // ForestrySectionMayNotBeLeftEmpty.
    edit(u"editGTU"_s)->clear();
    QTest::keyClick(edit(u"editGTU"_s), Qt::Key_Escape);
    EXPECT_EQ(status(), u"Въведете стойност за ГСУ!"_s);
    EXPECT_EQ(focused(), u"editGTU"_s);
    EXPECT_FALSE(form->PanelNavigation->isVisible());
    EXPECT_EQ(menuStates(*form), before);

    // With a valid value Escape goes through: the navigation panel opens and every menu state is
    // expected off.
    edit(u"editGTU"_s)->setText(u"4"_s);
    QTest::keyClick(edit(u"editGTU"_s), Qt::Key_Escape);
    EXPECT_TRUE(form->PanelNavigation->isVisible());
    EXPECT_FALSE(menuStates(*form).contains(true));
}

TEST_F(FieldEntryTest, ATextLongerThanItsFieldShowsItsBeginning)
{
    showForm();
    // A zone text stays as typed; the purposes are written back when they are packed.
    focus(u"editNATURA1"_s);
    edit(u"editNATURA1"_s)->setText(u"BG0000495 и още"_s);
    // After setText the cursor sits past the start, so the later 0 shows that leaving the field
    // moved it.
    ASSERT_GT(edit(u"editNATURA1"_s)->cursorPosition(), 0);
    edit(u"editHMAX"_s)->setFocus();
    // Lets any queued handling of the focus change run before the cursor is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(edit(u"editNATURA1"_s)->cursorPosition(), 0);

    // After packing, both purposes are expected to show from their first character as well.
    form->ArangePREDN();
    for (const QString &purpose : {u"editPREDN1"_s, u"editPREDN2"_s})
        EXPECT_EQ(edit(purpose)->cursorPosition(), 0) << purpose.toStdString();
}

TEST_F(FieldEntryTest, StarJumpsWithoutTyping)
{
    showForm();
    // Each pair is the field where "*" is typed and the field it is expected to jump to.
    for (const auto &[from, to] : {std::pair{u"editSK"_s, u"editPODPOIAS"_s}, std::pair{u"editNASOKA"_s, u"editSHEMA_ZALES"_s},
                                   std::pair{u"editSHEMA_ZALES"_s, u"editSK"_s}}) {
        const QString before = text(from);
        // The "*" goes after the current text, which must stay unchanged while the focus moves.
        typeKeys(from, before, u"*"_s);
        EXPECT_EQ(focused(), to) << from.toStdString();
        EXPECT_EQ(text(from), before) << from.toStdString();
    }
}

TEST_F(FieldEntryTest, PurposesStayPackedWithOneOpenFieldAfterThem)
{
    showForm();
    // From describedRecord: two stored purposes, so PREDN3 is the open field.
    ASSERT_EQ(text(u"editPREDN2"_s), u"водозащ."_s);
    ASSERT_TRUE(edit(u"editPREDN3"_s)->isEnabled());

    // A purpose entered opens the next field and moves there.
    enterText(u"editPREDN3"_s, u"кпз"_s);
    EXPECT_EQ(text(u"editPREDN3"_s), u"курортни"_s);
    EXPECT_TRUE(edit(u"editPREDN4"_s)->isEnabled());
    EXPECT_EQ(focused(), u"editPREDN4"_s);
    // Enter in the open empty field ends the purposes.
    QTest::keyClick(edit(u"editPREDN4"_s), Qt::Key_Return);
    EXPECT_EQ(focused(), u"editSOB"_s);
    EXPECT_TRUE(edit(u"editPREDN4"_s)->isEnabled());
    EXPECT_FALSE(edit(u"editPREDN5"_s)->isEnabled());

    // An unknown purpose takes back the stored one at its position.
    enterText(u"editPREDN2"_s, u"zz"_s);
    EXPECT_EQ(text(u"editPREDN2"_s), u"водозащ."_s);
    EXPECT_EQ(focused(), u"editPREDN2"_s);

    // The first emptied: the others move up, and only one empty field stays open.
    leaveWith(u"editPREDN1"_s, QString());
    EXPECT_EQ(text(u"editPREDN1"_s), u"водозащ."_s);
    EXPECT_EQ(text(u"editPREDN2"_s), u"курортни"_s);
    EXPECT_EQ(text(u"editPREDN3"_s), QString());
    EXPECT_TRUE(edit(u"editPREDN3"_s)->isEnabled());
    for (int n = 4; n <= 10; ++n)
        EXPECT_FALSE(edit(u"editPREDN%1"_s.arg(n))->isEnabled()) << n;
    EXPECT_TRUE(form->DataModified);
}

TEST_F(FieldEntryTest, TenthPurposeEndsTheChain)
{
    showForm();
    // Seven purposes entered after the two stored ones give nine, which leaves PREDN10 open.
    for (int n = 3; n <= 9; ++n)
        enterText(u"editPREDN%1"_s.arg(n), u"дрв"_s);
    ASSERT_TRUE(edit(u"editPREDN10"_s)->isEnabled());
    // The tenth slot is the last one, so Enter goes on to the ownership field instead of opening
    // another.
    enterText(u"editPREDN10"_s, u"вдз"_s);
    EXPECT_EQ(text(u"editPREDN10"_s), u"водозащ."_s);
    EXPECT_EQ(focused(), u"editSOB"_s);
}

TEST_F(FieldEntryTest, LandAreaShowsItsSettlementAndRefusesWhatOneByteCannotHold)
{
    showForm();
    // The stored land area 3 from describedRecord.
    ASSERT_EQ(text(u"editZEM"_s), u"3"_s);
    // 44 was added in SetUp with its own number and settlement, so the code field and the caption
    // both follow it.
    leaveWith(u"editZEM"_s, u"44"_s);
    EXPECT_EQ(text(u"editEKNM"_s), u"02676"_s);
    EXPECT_EQ(label("LabelZEM"), u"гр. БАНСКО"_s);
    EXPECT_FALSE(form->findChild<QLabel *>(u"LabelEKNM"_s)->isVisible());

    // A number zemname.dbf does not hold: the caption is the number, shown as "зем".
    leaveWith(u"editZEM"_s, u"7"_s);
    EXPECT_EQ(label("LabelZEM"), u"зем"_s);
    EXPECT_TRUE(form->findChild<QLabel *>(u"LabelEKNM"_s)->isVisible());

    // Above 255 the record cannot keep the number: refused, never stored modulo 256.
    for (bool byEnter : {true, false}) {
        // Shows the stored 3 again before each pass, since 300 has to leave the field at 3.
        form->RecordToForm();
        form->ClearStatusMessage();
        if (byEnter)
            enterText(u"editZEM"_s, u"300"_s);
        else
            leaveWith(u"editZEM"_s, u"300"_s);
        EXPECT_EQ(text(u"editZEM"_s), u"3"_s) << byEnter;
        EXPECT_EQ(status(), u"Невалиден номер на землище (най-много 255)!"_s) << byEnter;
        // 300 mod 256 is 44, whose code "02676" would appear if the number wrapped; its absence
        // shows 300 was not stored as 44.
        EXPECT_NE(text(u"editEKNM"_s), u"02676"_s) << byEnter; // not 300 mod 256 = 44
    }
    // 255 itself fits.
    enterText(u"editZEM"_s, u"255"_s);
    EXPECT_EQ(text(u"editZEM"_s), u"255"_s);
    EXPECT_EQ(focused(), u"editSK"_s);
}

TEST_F(FieldEntryTest, ForestrySectionMayNotBeLeftEmpty)
{
    showForm();
    // leaveWith moves toward editHMAX, but the exit handler takes the focus back to the empty
    // field.
    leaveWith(u"editGTU"_s, QString());
    EXPECT_EQ(status(), u"Въведете стойност за ГСУ!"_s);
    EXPECT_EQ(focused(), u"editGTU"_s);
    // With a value the focus stays on editHMAX, and the changed section marks the record modified.
    leaveWith(u"editGTU"_s, u"4"_s);
    EXPECT_EQ(focused(), u"editHMAX"_s);
    EXPECT_TRUE(form->DataModified);

    // The field the user went to never had the focus, so its own exit does not run:
    // the subcompartment name there is not gone to.
    form->RecordToForm();
    focus(u"editGTU"_s);
    edit(u"editGTU"_s)->clear();
    // The name of the second subcompartment, put into editPOD without it ever taking the focus.
    edit(u"editPOD"_s)->setText(u"б"_s);
    edit(u"editPOD"_s)->setFocus();
    EXPECT_EQ(focused(), u"editGTU"_s);
    // The position still reads 1 of 3, so б was not gone to.
    EXPECT_EQ(form->statusPanelText(0), u"подотдел: 1 от 3"_s);
}

TEST_F(FieldEntryTest, AreaSplitsOverTheCompositionAndSetsStandardUse)
{
    showForm();
    // Use mode 2 is set beforehand, so the switch to 1 below comes from leaving the area.
    form->gridSS->setUseMode(2);
    leaveWith(u"editArea"_s, u"6.0"_s);
    // With a single composition row, the whole 6.0 is expected in that row's area cell.
    EXPECT_EQ(form->gridSS->cell(CompositionGrid::ARE, 1)->text(), u"6.0"_s);
    EXPECT_EQ(form->gridSS->useMode(), 1);
    EXPECT_TRUE(form->NPOLZ1->isChecked());
    EXPECT_EQ(int(form->CurrentPodotdel.POLZV_MODE), 1);
    EXPECT_TRUE(form->DataModified);

    // A manual use stays manual.
    form->gridSS->setUseMode(3);
    leaveWith(u"editArea"_s, u"5.0"_s);
    EXPECT_EQ(form->gridSS->useMode(), 3);
    // A lone separator is no area: the use totals go with it.
    form->gridSS->useTotalEdit()->setText(u"40"_s);
    leaveWith(u"editArea"_s, u"."_s);
    EXPECT_EQ(text(u"editArea"_s), QString());
    EXPECT_EQ(form->gridSS->useTotalEdit()->text(), QString());
}

TEST_F(FieldEntryTest, AreaEnteredWithoutTheVolumeTableKeepsTheStoredStockAndSaysSo)
{
    // Precondition: no volume table is loaded, which is the case this test covers.
    ASSERT_TRUE(VolumeTable.isEmpty());
    TPodotdelRec r = describedRecord(12, u"а"_s);
    // AREA 11 is the area 1.1, the same value typed below.
    r.AREA = 11;
    r.ARE[0] = 11;
    r.PRC = 15;
    r.ZAPAS_MODE = 1;
    r.POLZV_MODE = 1;
    r.PR[0] = 1;
    r.PYL[0] = 7;
    r.H[0] = 180;
    r.D[0] = 24;
    r.VXA[0] = 149;
    r.V[0] = 160;
    r.VK[0] = 170;
    r.POLZ[0] = 25;
    r.POLZK[0] = 26;
    // Compartment 12 is rewritten to hold only this record, so the form opens on it.
    ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(project.path(), 12), {r}));
    showForm();
    // The same area typed again: the stock is worked out again from it.
    typeKeys(u"editArea"_s, QString(), u"1.1"_s);
    QTest::keyClick(edit(u"editArea"_s), Qt::Key_Return);
    // The stored volumes, use and totals are expected unchanged, since without the table they
    // cannot be worked out.
    EXPECT_EQ((QStringList{text(u"editVXA1"_s), text(u"editV1"_s), text(u"editVK1"_s), text(u"editPOLZ1"_s),
                           text(u"editZAPAS"_s), text(u"editPOLZ12"_s)}),
              (QStringList{u"149"_s, u"160"_s, u"170"_s, u"25"_s, u"160"_s, u"25"_s}));
    EXPECT_EQ(status(), u"Липсва таблица на обемите (volume.csv) в папката на програмата!"_s);
    // Retyping the same area leaves nothing changed once the check runs.
    form->CheckModified();
    EXPECT_FALSE(form->DataModified);
}

TEST_F(FieldEntryTest, SoilPreparationAreasNeedTheAreaAndStayWithinIt)
{
    showForm();
    // The area and the two soil preparation areas put in first, the field where Enter is pressed,
    // the focus expected and the status text expected.
    struct Case {
        QString area, first, second;
        QString field; // where Enter is pressed
        QString focus;
        QString status;
    };
    // Worked row: with area 4.5, 3.0 plus 1.6 makes 4.6, which is over 4.5, so the focus goes back
    // to the first area. Without an area, or with 0.0, the focus goes to editArea.
    const Case cases[] = {
        {QString(), QString(), u"1.0"_s, u"editPP_AREA2"_s, u"editArea"_s, u"Не е въведена площ на подотдела"_s},
        {u"0.0"_s, u"1.0"_s, QString(), u"editPP_AREA1"_s, u"editArea"_s, u"Не е въведена площ на подотдела"_s},
        {u"4.5"_s, u"1.0"_s, QString(), u"editPP_AREA1"_s, u"editPP2"_s, QString()},
        {u"4.5"_s, u"1.0"_s, u"2.0"_s, u"editPP_AREA2"_s, u"editBS_ZALES1"_s, QString()},
        {u"4.5"_s, QString(), QString(), u"editPP_AREA2"_s, u"editSMESVANE"_s, QString()},
        {u"4.5"_s, u"3.0"_s, u"1.6"_s, u"editPP_AREA2"_s, u"editPP_AREA1"_s,
         u"Площ за почвоподготовка по-голяма от лесопригодна площ"_s},
    };
    // The texts are set directly, so only the Enter handler under test runs.
    for (const Case &c : cases) {
        edit(u"editArea"_s)->setText(c.area);
        edit(u"editPP_AREA1"_s)->setText(c.first);
        edit(u"editPP_AREA2"_s)->setText(c.second);
        form->ClearStatusMessage();
        focus(c.field);
        QTest::keyClick(edit(c.field), Qt::Key_Return);
        EXPECT_EQ(focused(), c.focus) << c.area.toStdString() << " " << c.field.toStdString();
        EXPECT_EQ(status(), c.status) << c.area.toStdString() << " " << c.field.toStdString();
        // When the focus is sent to editArea, the value under Enter is expected to be emptied too.
        if (c.focus == u"editArea") {
            EXPECT_EQ(text(c.field), QString()) << c.area.toStdString();
        }
    }
}

TEST_F(FieldEntryTest, GoingToTheTypedCompartmentAndSubcompartment)
{
    showForm();
    // The form opens on compartment 12, subcompartment а, the first one written in SetUp.
    ASSERT_EQ(text(u"editOTD"_s), u"12"_s);
    ASSERT_EQ(text(u"editPOD"_s), u"а"_s);

    // б is the second of compartment 12's three subcompartments.
    leaveWith(u"editPOD"_s, u"б"_s);
    EXPECT_EQ(form->statusPanelText(0), u"подотдел: 2 от 3"_s);
    EXPECT_EQ(form->CurrentPodotdelName, u"б"_s);

    // Another compartment shows its first subcompartment.
    leaveWith(u"editOTD"_s, u"30"_s);
    EXPECT_EQ(form->CurrentOtdel, 30);
    EXPECT_EQ(text(u"editPOD"_s), u"в"_s);

    // A name the compartment does not hold starts a new subcompartment under it.
    leaveWith(u"editPOD"_s, u"г2"_s);
    EXPECT_TRUE(form->IsNewPodotdel);
    EXPECT_EQ(text(u"editOTD"_s), u"30"_s);
    EXPECT_EQ(text(u"editPOD"_s), u"г2"_s);
    // No message is recorded for either the move or the new subcompartment.
    EXPECT_TRUE(recordedMessages().texts().isEmpty());
}

TEST_F(FieldEntryTest, BadCompartmentOrNameIsReportedAndKeepsTheFocus)
{
    struct Case {
        QString field, typed, message;
        bool viewing;
    };
    const Case cases[] = {
        {u"editOTD"_s, QString(), u"Въведете номер на отдел!"_s, false},
        {u"editOTD"_s, u"0"_s, u"Невалиден номер на отдел!"_s, false},
        {u"editPOD"_s, QString(), u"Невалидно име на подотдел!"_s, false},
        {u"editPOD"_s, u"ab"_s, u"Невалидно име на подотдел!"_s, false},
        {u"editPOD"_s, QString(), u"Невалидно име на подотдел!"_s, true},
    };
    // A new form is shown for each row, since the rows differ in the viewing flag.
    for (const Case &c : cases) {
        showForm(c.viewing);
        recordedMessages().clear();
        leaveWith(c.field, c.typed);
        EXPECT_EQ(recordedMessages().texts(), QStringList{c.message}) << c.field.toStdString() << c.viewing;
        EXPECT_EQ(focused(), c.field) << c.field.toStdString() << c.viewing;
        // The shown compartment stays 12 after every refusal.
        EXPECT_EQ(form->CurrentOtdel, 12);
    }
}

TEST_F(FieldEntryTest, ViewingConfigurationKeepsOnlyTheGoToHandlers)
{
    // The viewing configuration of the same build.
    showForm(true);
    // A field's text cannot be typed, and Enter or leaving it changes nothing.
    edit(u"editSK"_s)->setText(u"xyz"_s);
    focus(u"editSK"_s);
    QTest::keyClick(edit(u"editSK"_s), Qt::Key_Return);
    EXPECT_EQ(focused(), u"editSK"_s);
    // Leaving the field runs no handler, so "xyz" stays as it is.
    focus(u"editHMAX"_s);
    EXPECT_EQ(text(u"editSK"_s), u"xyz"_s);
    EXPECT_FALSE(form->DataModified);
    // Going to a subcompartment still works.
    leaveWith(u"editPOD"_s, u"5"_s);
    EXPECT_EQ(form->statusPanelText(0), u"подотдел: 3 от 3"_s);
    // The notes cannot be edited there.
    form->btnNotesClick();
    focus(u"EditNotesRow1"_s);
    QTest::keyClicks(edit(u"EditNotesRow1"_s), u"abc"_s);
    EXPECT_FALSE(form->NotesModified);
    EXPECT_FALSE(form->DataModified);
}

TEST_F(FieldEntryTest, SingleFileViewerRunsNoFieldHandler)
{
    // The single-file viewer build, opened for viewing.
    showForm(true, TfrmEdit::Build::yrdViewer);
    // Leaving an empty name for a field the older form has (it has no editHMAX).
    focus(u"editPOD"_s);
    edit(u"editPOD"_s)->setText(QString());
    // editAGEMAX stands in for editHMAX, which this build lacks, as the place the focus goes.
    edit(u"editAGEMAX"_s)->setFocus();
    EXPECT_TRUE(recordedMessages().texts().isEmpty());
    EXPECT_EQ(focused(), u"editAGEMAX"_s);
}

TEST_F(FieldEntryTest, EnterWalksThroughAnEmptyNewSubcompartmentWithoutATrap)
{
    showForm();
    // A new subcompartment whose fields are all empty, with stand kind 0.
    form->GoToOtdelPodotdel(12, u"ж"_s);
    ASSERT_TRUE(form->IsNewPodotdel);
    ASSERT_TRUE(text(u"editVP"_s).isEmpty()); // kind 0
    // Presses Enter in whichever widget holds the focus and records each field reached, so a field
    // that keeps the focus would show up as a repeat.
    const auto walk = [this](const QString &from, int steps) {
        QStringList visited;
        focus(from);
        for (int i = 0; i < steps; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            visited.append(focused());
        }
        return visited;
    };
    EXPECT_EQ(walk(u"editPOD"_s, 8), (QStringList{u"editSK"_s, u"editVG"_s, u"editVGG"_s, u"editVP"_s,
                                                   u"editPREDN1"_s, u"editSOB"_s, u"edinFONDOVA"_s,
                                                   u"editSYSTOIANIE"_s}));
    EXPECT_EQ(walk(u"editNATURA1"_s, 5), (QStringList{u"editNATURA2"_s, u"editMESTOOBIT"_s, u"editSORT"_s,
                                                       u"editPASHA"_s, u"editSYSTOIANIE"_s}));
    // An area is set first, because without it the soil preparation areas send the focus back to
    // editArea (see the soil preparation test).
    edit(u"editArea"_s)->setText(u"2.0"_s);
    EXPECT_EQ(walk(u"editZALES_GODINA"_s, 10),
              (QStringList{u"editNASOKA"_s, u"editPP1"_s, u"editPP_AREA1"_s, u"editPP2"_s, u"editPP_AREA2"_s,
                           u"editSMESVANE"_s, u"editSHEMA_ZALES"_s, u"editZM"_s, u"editZM2"_s, u"editSK"_s}));
}

// The minimum and maximum of an uneven stand's age and density, typed key by key: whole
// numbers without a leading zero, densities of 1 to 10 only.
TEST_F(FieldEntryTest, UnevenAgeAndDensityTakeTheirKeys)
{
    // field, the keys typed into an empty field, and the text expected to remain.
    struct Case {
        QString field;
        QString keys;
        QString result;
    };
    // Worked rows: "1205" in editAGEMAX stops at three characters, giving "120"; "15" in
    // editPYLMIN refuses the 5, since 15 is above 10.
    const Case cases[] = {
        {u"editAGEMIN"_s, u"x9"_s, u"9"_s},
        {u"editAGEMIN"_s, u"060"_s, u"60"_s},
        {u"editAGEMAX"_s, u"1205"_s, u"120"_s}, // three characters
        {u"editAGEMAX"_s, u"-1,0"_s, u"10"_s},
        {u"editPYLMIN"_s, u"15"_s, u"1"_s},
        {u"editPYLMIN"_s, u"10"_s, u"10"_s},
        {u"editPYLMIN"_s, u"08"_s, u"8"_s},
        {u"editPYLMAX"_s, u"20"_s, u"2"_s},
        {u"editPYLMAX"_s, u"a.7"_s, u"7"_s},
    };
    showForm();
    for (const Case &c : cases) {
        typeKeys(c.field, QString(), c.keys);
        EXPECT_EQ(text(c.field), c.result) << c.field.toStdString() << " + " << c.keys.toStdString();
    }
}

// Enter walks the pairs on to the height's, emptying a "0" of age; leaving a pair whose
// maximum is below its minimum swaps the two, and the save stores them so. A stored pair
// only passed through stays as it is.
TEST_F(FieldEntryTest, UnevenAgeAndDensityMoveOnEnterAndSwapAReversedPair)
{
    struct Step {
        QString field;
        QString keys;
        QString focus;
        QString minimum; // the pair's texts after Enter
        QString maximum;
    };
    // Worked: 60 then 40 makes the maximum lower than the minimum, so Enter in the maximum swaps
    // the pair to 40 and 60.
    const Step steps[] = {
        {u"editAGEMIN"_s, u"60"_s, u"editAGEMAX"_s, u"60"_s, QString()},
        {u"editAGEMAX"_s, u"40"_s, u"editPYLMIN"_s, u"40"_s, u"60"_s},
        {u"editPYLMIN"_s, u"9"_s, u"editPYLMAX"_s, u"9"_s, QString()},
        {u"editPYLMAX"_s, u"3"_s, u"editHMIN"_s, u"3"_s, u"9"_s},
    };
    // Enter in editSL leads to editAGEMIN, as in the first test's table, which starts the walk
    // through the pairs.
    showForm();
    focus(u"editSL"_s);
    QTest::keyClick(edit(u"editSL"_s), Qt::Key_Return);
    for (const Step &s : steps) {
        ASSERT_EQ(focused(), s.field);
        for (QChar c : s.keys)
            QTest::sendKeyEvent(QTest::Click, edit(s.field), Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::keyClick(edit(s.field), Qt::Key_Return);
        // Cuts "MIN" or "MAX" off the name, leaving the pair's common prefix.
        const QString pair = s.field.chopped(3);
        EXPECT_EQ(focused(), s.focus) << s.field.toStdString();
        EXPECT_EQ(text(pair + u"MIN"_s), s.minimum) << s.field.toStdString();
        EXPECT_EQ(text(pair + u"MAX"_s), s.maximum) << s.field.toStdString();
    }
    // F2 saves the record.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    EXPECT_EQ(status(), u"Данните са обновени!"_s);
    QList<TPodotdelRec> saved;
    ASSERT_TRUE(readOtdelRecords(OtdelFilePath(project.path(), 12), saved));
    // The first record in compartment 12's file is а, the subcompartment being edited.
    EXPECT_EQ((QList<int>{saved[0].AGEMIN, saved[0].AGEMAX, saved[0].PYLMIN, saved[0].PYLMAX}),
              (QList<int>{40, 60, 3, 9}));

    // A "0" of age is emptied on Enter; the density's "0" (a minimum shown beside its
    // maximum) is kept.
    for (const QString &name : {u"editAGEMIN"_s, u"editPYLMIN"_s}) {
        // Starts from "0" with no keys typed, so only the Enter handler acts on it.
        typeKeys(name, u"0"_s, QString());
        QTest::keyClick(edit(name), Qt::Key_Return);
        EXPECT_EQ(text(name), name == u"editAGEMIN" ? QString() : u"0"_s);
    }

    // A reversed pair as the record holds it, Entered through without a key typed.
    TPodotdelRec reversed = describedRecord(30, u"в"_s);
    reversed.AGEMIN = 80;
    reversed.AGEMAX = 50;
    ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(project.path(), 30), {reversed}));
    form->GoToOtdel(30);
    focus(u"editAGEMIN"_s);
    QTest::keyClick(edit(u"editAGEMIN"_s), Qt::Key_Return);
    // The stored pair is passed through by Enter alone: it is neither swapped nor marked modified.
    QTest::keyClick(edit(u"editAGEMAX"_s), Qt::Key_Return);
    EXPECT_EQ(focused(), u"editPYLMIN"_s);
    EXPECT_EQ(text(u"editAGEMIN"_s), u"80"_s);
    EXPECT_EQ(text(u"editAGEMAX"_s), u"50"_s);
    EXPECT_FALSE(form->DataModified);
    // A minimum typed over it and left by a click: the maximum it swaps with, never
    // visited, is saved as it now reads.
    typeKeys(u"editAGEMIN"_s, QString(), u"95"_s);
    focus(u"editSORT"_s);
    EXPECT_EQ(text(u"editAGEMIN"_s), u"50"_s);
    EXPECT_EQ(text(u"editAGEMAX"_s), u"95"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    QList<TPodotdelRec> saved30;
    ASSERT_TRUE(readOtdelRecords(OtdelFilePath(project.path(), 30), saved30));
    EXPECT_EQ((QList<int>{saved30[0].AGEMIN, saved30[0].AGEMAX}), (QList<int>{50, 95}));
}

TEST_F(FieldEntryTest, StandKindWithoutStockLocksTheStockCells)
{
    showForm();
    // The stock cell of the first composition row, given a value before the stand kind changes.
    QLineEdit *stock = form->gridSS->cell(CompositionGrid::V, 1);
    stock->setText(u"120"_s);
    // The stock cell is expected to lock and to lose its value.
    leaveWith(u"editVP"_s, u"хрс"_s); // shrubs
    EXPECT_EQ(text(u"editVP"_s), u"храсталак"_s);
    EXPECT_TRUE(stock->isReadOnly());
    EXPECT_TRUE(stock->text().isEmpty());
    // A stand kind with stock unlocks the cell again.
    leaveWith(u"editVP"_s, u"нас"_s);
    EXPECT_FALSE(stock->isReadOnly());
}

TEST_F(FieldEntryTest, EditedNotesMarkTheDescriptionModified)
{
    showForm();
    ASSERT_FALSE(form->NotesModified);
    // Opens the notes before the row can be focused.
    form->btnNotesClick();
    focus(u"EditNotesRow3"_s);
    QTest::keyClicks(edit(u"EditNotesRow3"_s), u"abc"_s);
    EXPECT_TRUE(form->NotesModified);
    EXPECT_TRUE(form->DataModified);
    // Showing another record starts clean; only an edit marks the notes, not a show.
    form->MovePodotdel(TfrmEdit::kMoveNext);
    EXPECT_FALSE(form->NotesModified);
    EXPECT_FALSE(form->DataModified);
}

TEST_F(FieldEntryTest, MarkerLabelFollowsTheBox)
{
    showForm();
    auto *mark = form->findChild<QCheckBox *>(u"chbMark"_s);
    // A click checks the box and is expected to turn the label blue and mark the record modified.
    QTest::mouseClick(mark, Qt::LeftButton);
    ASSERT_TRUE(mark->isChecked());
    EXPECT_EQ(form->findChild<QLabel *>(u"LabelMark"_s)->palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_TRUE(form->DataModified);
    QTest::mouseClick(mark, Qt::LeftButton);
    EXPECT_EQ(form->findChild<QLabel *>(u"LabelMark"_s)->palette().color(QPalette::WindowText), QColor(Qt::gray));
    // Unchecking brings the box back to its stored state, and the record is then not modified.
    EXPECT_FALSE(form->DataModified);

    // The flag boxes darken their labels while they hold the focus.
    auto *group = form->findChild<QCheckBox *>(u"chbSTROEJ"_s);
    auto *groupLabel = form->findChild<QLabel *>(u"LabelSTROEJ2"_s);
    group->setFocus();
    EXPECT_EQ(groupLabel->palette().color(QPalette::WindowText), QColor(Qt::black));
    focus(u"editHMAX"_s);
    EXPECT_NE(groupLabel->palette().color(QPalette::WindowText), QColor(Qt::black));
}

} // namespace
