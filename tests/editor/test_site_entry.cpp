// Entry of the site block in the editing configuration: the Enter order by
// subcompartment kind, the site type proposing its dependent fields through the habitat
// tables (and proposing nothing without them), the numeric fields and the erosion chain.

#include "EditingForm.h"

#include "core/taxation/SiteLookups.h"

using namespace Qt::StringLiterals;

namespace {

// Fixture for the site block. Its table helper assigns the global habitat and mechanization
// tables, so only the tests that call it know site type 5; the test that skips it checks that the
// form changes nothing when it has no row for the type.
class SiteEntryTest : public EditingFormTest {
protected:
    // Site type 5 admits subregion 3 only, richness 3 or 4 (4 proposed), moisture any,
    // soil 24 or 9 (24 proposed), bedrock 2 on the shallow soil, sub-belt 2 and 3.
    void fillHabitatTables()
    {
        // appendRow matches values to these column names by position, so the row below must keep
        // the same 15 values in this order.
        HabitatTypeTable = TaxTable({u"TMID"_s, u"PODOBLAST"_s, u"BOGAT1"_s, u"BOGAT2"_s, u"VLAGA1"_s, u"VLAGA2"_s,
                                     u"DYLBO1"_s, u"RELEF1"_s, u"PLYTNOST1"_s, u"KAMENL1"_s, u"POCHVA1"_s,
                                     u"POCHVA2"_s, u"SKALA"_s, u"PODPOYAS1"_s, u"PODPOYAS2"_s});
        // Read against the header: TMID 5, PODOBLAST 3, BOGAT1 4 and BOGAT2 3, VLAGA1 "всички",
        // DYLBO1 2, RELEF1 3, no PLYTNOST1, KAMENL1 "не", POCHVA1 24 and POCHVA2 9, SKALA 2,
        // PODPOYAS1 2 and PODPOYAS2 3. Where a field has two values, the first is the one the
        // class comment says is proposed.
        HabitatTypeTable.appendRow({u"5"_s, u"3"_s, u"4"_s, u"3"_s, u"всички"_s, u""_s, u"2"_s, u"3"_s, u""_s,
                                    u"не"_s, u"24"_s, u"9"_s, u"2"_s, u"2"_s, u"3"_s});
        // One row keyed by soil code PTID 24, the soil proposed for type 5. The mechanization
        // field proposed by the site-type test comes from this row.
        MechanizationTable = TaxTable({u"PTID"_s, u"MEHAN1"_s, u"MEHAN2"_s});
        MechanizationTable.appendRow({u"24"_s, u"3"_s, u"4"_s});
    }

    // An empty record with the site fields set to non-zero codes, so that a test can see whether
    // entering a site type keeps, replaces or empties each of them.
    TPodotdelRec siteRecord()
    {
        TPodotdelRec r = emptyRecord();
        r.VP = 1;
        r.OBLAST = 7;  // V-1
        r.BOGAT = 3;   // б
        r.VLAGA = 2;   // 1
        r.PLYTN = 2;   // слб
        r.KAMEN = 2;   // слк
        r.MEH_SYS = 1; // пс
        // Bedrock 1 and sub-belt 1 are outside the type-5 row (SKALA 2, PODPOYAS 2 and 3), so
        // entering type 5 must change both: the bedrock is emptied and the sub-belt is replaced.
        r.OSN_SKALA = 1;
        r.PODPOIAS = 1;
        return r;
    }
};

// One form serves all the cases in turn: each case sets the kind text, focuses a field, presses
// Enter and checks where the focus lands. Under "прс" Enter stays on editKAMEN, and an empty kind
// sends editPODPOIAS back to editKAMEN.
TEST_F(SiteEntryTest, EnterMovesOnByTheSubcompartmentKind)
{
    struct Case {
        const char *kind; // screen text of editVP
        const char *from;
        const char *to;
    } cases[] = {
        {"хрс", "editNADM_VIS", "editNELES"},   {"хрс", "editNELES", "editIZLOJENIE"},
        {"вод", "editOSN_SKALA", "editOBLAST"}, {"вод", "editOBLAST", "editVP"},
        {"сеч", "editOBLAST", "editMESTO"},     {"сеч", "editKAMEN", "editBS_DRV1"},
        {"сеч", "editMEH_SYS", "editPODPOIAS"}, {"нас", "editKAMEN", "editDRV1"},
        {"прс", "editKAMEN", "editKAMEN"},      {"", "editKAMEN", "editDRV1"},
        {"", "editPODPOIAS", "editKAMEN"},      {"нас", "editPRAVO", "editSECH1"},
        {"нас", "editSHEMA", "editSECH1"},      {"нас", "editNELES", "editSHEMA"},
        {"нас", "editSTROEJ", "editSKLOP"},     {"нас", "editSYSTOIANIE", "editSTROEJ"},
    };
    show(emptyRecord());
    for (const Case &c : cases) {
        // setText changes only the screen text without running editVP's Enter handler, so each
        // case changes just the kind that the next Enter reads.
        edit(u"editVP"_s)->setText(QString::fromUtf8(c.kind));
        focus(QString::fromUtf8(c.from));
        enter(QString::fromUtf8(c.from));
        EXPECT_EQ(focused(), QString::fromUtf8(c.to)) << c.kind << " " << c.from;
    }
}

TEST_F(SiteEntryTest, EnterOrderFollowsCulturesConversionAndUnevenStands)
{
    // NextSiteField and SiteFieldTip are called directly, and their answers depend on the texts of
    // editVP, editVG and editSTROEJ at the moment of the call. The texts are set in order and stay
    // set, so "неравном" still holds for the editOTD query.
    show(emptyRecord());
    edit(u"editVP"_s)->setText(u"нескл.култ"_s);
    EXPECT_EQ(form->NextSiteField(u"editNELES"_s), u"editSHEMA"_s);
    edit(u"editVP"_s)->setText(u"нас"_s);
    edit(u"editVG"_s)->setText(u"превр"_s);
    EXPECT_EQ(form->NextSiteField(u"editNELES"_s), u"editPRAVO"_s);
    edit(u"editSTROEJ"_s)->setText(u"неравном"_s);
    EXPECT_EQ(form->NextSiteField(u"editSTROEJ"_s), u"editAGEMIN"_s);
    EXPECT_EQ(form->NextSiteField(u"editOTD"_s), u"editSYSTOIANIE"_s);
    // "tm" is the tip for the site-type field; "-" is what a field without a tip gives.
    EXPECT_EQ(form->SiteFieldTip(u"editMESTO"_s), u"tm"_s);
    EXPECT_EQ(form->SiteFieldTip(u"editNELES"_s), u"-"_s);
}

TEST_F(SiteEntryTest, CodedEntryIsNormalisedRestoredOrRefused)
{
    fillHabitatTables();
    // The steps share one form and run in order, so each one starts where the previous one left
    // the text and the focus.
    show(siteRecord());
    // A code typed by its short text takes the screen text and moves on.
    enterText(u"editSYSTOIANIE"_s, u"з"_s);
    EXPECT_EQ(text(u"editSYSTOIANIE"_s), u"задоволително"_s);
    EXPECT_EQ(focused(), u"editSTROEJ"_s);
    // A text of no entry gets back what the record showed and keeps the focus.
    enterText(u"editBOGAT"_s, u"ззз"_s);
    EXPECT_EQ(text(u"editBOGAT"_s), u"средно богато"_s);
    EXPECT_EQ(focused(), u"editBOGAT"_s);
    // Under a known site type a richness it does not admit is emptied.
    edit(u"editMESTO"_s)->setText(u"Свежо ср.богато"_s);
    // Type 5 admits only the two richnesses in BOGAT1 and BOGAT2. A known code that the type
    // refuses empties the field, whereas the unknown text above brought back the record's value.
    enterText(u"editBOGAT"_s, u"а"_s);
    EXPECT_EQ(text(u"editBOGAT"_s), QString());
    EXPECT_EQ(focused(), u"editBOGAT"_s);
    enterText(u"editBOGAT"_s, u"бв"_s);
    EXPECT_EQ(text(u"editBOGAT"_s), u"ср.-богато"_s);
    EXPECT_EQ(focused(), u"editVLAGA"_s);
    // Empty or "0" clears and moves on.
    enterText(u"editVLAGA"_s, u"0"_s);
    EXPECT_EQ(text(u"editVLAGA"_s), QString());
    EXPECT_EQ(focused(), u"editPRAVO"_s);
}

TEST_F(SiteEntryTest, SiteTypeProposesItsDependentFields)
{
    fillHabitatTables();
    show(siteRecord());
    // For each dependent field, the form keeps the current value when the type's row admits it,
    // puts in the row's proposed value when it does not, and empties the field when the row admits
    // nothing, as the messages below state.
    enterText(u"editMESTO"_s, u"т5"_s);
    EXPECT_EQ(text(u"editMESTO"_s), u"Свежо ср.богато"_s);
    EXPECT_EQ(text(u"editOBLAST"_s), u"II-1"_s) << "V-1 is not admitted: the type's value";
    EXPECT_EQ(text(u"editBOGAT"_s), u"средно богато"_s) << "the present 3 is admitted and kept";
    EXPECT_EQ(text(u"editVLAGA"_s), u"сухо"_s) << "every moisture is admitted";
    EXPECT_EQ(text(u"editDYLBO"_s), u"плитка"_s);
    EXPECT_EQ(text(u"editRELEF"_s), u"склон"_s);
    EXPECT_EQ(text(u"editPLYTN"_s), QString()) << "nothing admitted, nothing proposed";
    EXPECT_EQ(text(u"editKAMEN"_s), QString());
    // Soil 24 is the first of the row's two soils. The mechanization text at editMEH_SYS then
    // follows from the only row in the mechanization table, whose PTID is 24.
    EXPECT_EQ(text(u"editPOCHVA"_s), u"плитка скелетна"_s);
    EXPECT_EQ(text(u"editOSN_SKALA"_s), QString()) << "granite is not admitted on the shallow soil";
    EXPECT_EQ(text(u"editPODPOIAS"_s), u"нископланински"_s);
    EXPECT_EQ(text(u"editMEH_SYS"_s), u"леко глинеста"_s);
    EXPECT_EQ(focused(), u"editKAMEN"_s);
}

TEST_F(SiteEntryTest, WithoutHabitatTablesNothingIsProposedOrErased)
{
    show(siteRecord());
    const QStringList dependent = {u"editOBLAST"_s, u"editBOGAT"_s,     u"editVLAGA"_s,  u"editPLYTN"_s,
                                   u"editKAMEN"_s,  u"editOSN_SKALA"_s, u"editMEH_SYS"_s, u"editPODPOIAS"_s};
    // The texts are taken before the entry so that each dependent field can be compared with its
    // own previous value.
    QStringList before;
    for (const QString &name : dependent)
        before << text(name);
    enterText(u"editMESTO"_s, u"т5"_s);
    EXPECT_EQ(text(u"editMESTO"_s), u"Свежо ср.богато"_s);
    for (int i = 0; i < dependent.size(); ++i)
        EXPECT_EQ(text(dependent[i]), before[i]) << dependent[i].toStdString();
    // Entries are not refused against a type the tables do not know.
    enterText(u"editBOGAT"_s, u"а"_s);
    EXPECT_EQ(text(u"editBOGAT"_s), u"бедно"_s);
    // After the soil is entered, mechanization and bedrock still show the record's values: with no
    // tables, nothing is derived from the soil and nothing is refused against it.
    enterText(u"editPOCHVA"_s, u"пск"_s);
    EXPECT_EQ(text(u"editPOCHVA"_s), u"плитка скелетна"_s);
    EXPECT_EQ(text(u"editMEH_SYS"_s), u"пясъчна"_s);
    EXPECT_EQ(text(u"editOSN_SKALA"_s), u"гранит"_s);
}

TEST_F(SiteEntryTest, UnknownSiteTypeLeavesTheFieldsAndRestoresItself)
{
    fillHabitatTables();
    TPodotdelRec r = siteRecord();
    // MESTO 5 is the type that the field shows as "Свежо ср.богато". The unknown "т99" is refused:
    // the field gets that text back, keeps the focus and leaves every dependent field as the
    // record had it.
    r.MESTO = 5;
    show(r);
    enterText(u"editMESTO"_s, u"т99"_s);
    EXPECT_EQ(text(u"editMESTO"_s), u"Свежо ср.богато"_s);
    EXPECT_EQ(text(u"editOBLAST"_s), u"V-1"_s);
    EXPECT_EQ(text(u"editPLYTN"_s), u"слабо уплътнена"_s);
    EXPECT_EQ(focused(), u"editMESTO"_s);
}

TEST_F(SiteEntryTest, NumericFieldsRoundAndCap)
{
    // Enter rounds and moves on, which leaves the field: its rule then applies too.
    struct Case {
        const char *field;
        const char *typed;
        const char *entered; // after Enter
        const char *left;    // after leaving without Enter
    } cases[] = {
        {"editNADM_VIS", "74", "50", "50"}, {"editNADM_VIS", "75", "100", "100"}, {"editNADM_VIS", "30", "30", "30"},
        {"editNELES", "2", "", "0"},        {"editNELES", "103", "100", "100"},   {"editNELES", "12", "10", "10"},
        {"editNAKLON", "95", "90", "90"},   {"editNAKLON", "45", "45", "45"},
    };
    show(emptyRecord());
    for (const Case &c : cases) {
        const QString name = QString::fromUtf8(c.field);
        enterText(name, QString::fromUtf8(c.typed));
        EXPECT_EQ(text(name), QString::fromUtf8(c.entered)) << c.field << " " << c.typed;
        // Enter must take the focus off the field, which is why the leave rule has already been
        // applied to the value checked above.
        EXPECT_NE(focused(), name);
        // Types the same value again and moves to editOTD without Enter, so only the leave rule
        // acts.
        typeAndLeave(name, QString::fromUtf8(c.typed), u"editOTD"_s);
        EXPECT_EQ(text(name), QString::fromUtf8(c.left)) << c.field << " " << c.typed;
    }
}

TEST_F(SiteEntryTest, NumericKeysAreFiltered)
{
    show(emptyRecord());
    focus(u"editNADM_VIS"_s);
    // A leading "0" is dropped and a hint is shown instead. Letters are filtered key by key, so
    // "1a0" keeps "10".
    type(u"editNADM_VIS"_s, u"0"_s);
    EXPECT_EQ(text(u"editNADM_VIS"_s), QString());
    EXPECT_EQ(status(), u"Въведете стойност за надморска височина, през 50m"_s);
    type(u"editNADM_VIS"_s, u"1a0"_s);
    EXPECT_EQ(text(u"editNADM_VIS"_s), u"10"_s);

    focus(u"editPRAVO"_s);
    // The value is capped at 99 as keys are typed, and the cursor stays at the end of the two
    // digits.
    type(u"editPRAVO"_s, u"105"_s);
    EXPECT_EQ(text(u"editPRAVO"_s), u"99"_s);
    EXPECT_EQ(edit(u"editPRAVO"_s)->cursorPosition(), 2);

    focus(u"editSHEMA"_s);
    // A comma is turned into a point and the letter q is dropped.
    type(u"editSHEMA"_s, u"2,5х1q"_s);
    EXPECT_EQ(text(u"editSHEMA"_s), u"2.5х1"_s);
}

TEST_F(SiteEntryTest, SchemeNeedsItsCross)
{
    TPodotdelRec r = emptyRecord();
    setShortStringText(r.SHEMA, u"3x1"_s);
    show(r);
    enterText(u"editSHEMA"_s, u"2х1"_s);
    EXPECT_EQ(focused(), u"editSECH1"_s);
    // With no cross the entry is refused: the field gets back the record's "3x1", not the "2х1"
    // accepted a moment before, shows the hint and keeps the focus.
    enterText(u"editSHEMA"_s, u"2.5"_s);
    EXPECT_EQ(text(u"editSHEMA"_s), u"3x1"_s);
    EXPECT_EQ(status(), u"Въведете стойност от вида: 1.5х2.5"_s);
    EXPECT_EQ(focused(), u"editSHEMA"_s);
}

TEST_F(SiteEntryTest, ErosionSiteOpensTheDegreeAndTheChainOpensOnward)
{
    show(emptyRecord());
    QLineEdit *degree = edit(u"editEROZ_ST"_s);
    // On an empty record the erosion degree is locked until an erosion site type is entered.
    EXPECT_TRUE(degree->isReadOnly());
    enterText(u"editMESTO"_s, u"е131"_s);
    EXPECT_FALSE(degree->isReadOnly());
    EXPECT_EQ(focused(), u"editEROZ_ST"_s);
    EXPECT_EQ(text(u"editMESTO"_s), u"Силно ероз.сухо"_s) << "normalised once left";

    // A degree with no match keeps the typed text and shows a status, unlike the coded fields,
    // which restore or empty.
    enterText(u"editEROZ_ST"_s, u"xx"_s);
    EXPECT_EQ(status(), u"Въведете валидна стойност за степен на ерозия!"_s);
    EXPECT_EQ(text(u"editEROZ_ST"_s), u"xx"_s);
    enterText(u"editEROZ_ST"_s, u"сл"_s);
    EXPECT_EQ(text(u"editEROZ_ST"_s), u"слаба"_s);
    EXPECT_FALSE(edit(u"editEROZTIP1"_s)->isReadOnly());
    EXPECT_EQ(focused(), u"editEROZTIP1"_s);

    // A gully is no first kind at Enter.
    enterText(u"editEROZTIP1"_s, u"ров"_s);
    EXPECT_EQ(text(u"editEROZTIP1"_s), QString());
    EXPECT_EQ(status(), u"Въведете коректна стойност за вид на ерозия! "_s);
    enterText(u"editEROZTIP1"_s, u"пв"_s);
    EXPECT_EQ(text(u"editEROZTIP1"_s), u"повърхностна"_s);
    EXPECT_EQ(focused(), u"editEROZVAL1"_s);

    // 35 is rounded up to 40, and the "%" is added when focus moves on.
    enterText(u"editEROZVAL1"_s, u"35"_s);
    EXPECT_EQ(text(u"editEROZVAL1"_s), u"40%"_s) << "rounded at Enter, the sign added when left";
    EXPECT_EQ(focused(), u"editEROZTIP2"_s);

    // The second kind admits only a gully, and the status names it.
    enterText(u"editEROZTIP2"_s, u"пв"_s);
    EXPECT_EQ(status(), u"Въведете стойност за ровина на ерозия: ровина"_s);
    enterText(u"editEROZTIP2"_s, u"ров"_s);
    EXPECT_EQ(focused(), u"editEROZVAL2"_s);
    // 150 is rounded up to 200 and 90 to 100, and the unit "m" is shown once the field is left.
    enterText(u"editEROZVAL2"_s, u"150"_s);
    EXPECT_EQ(text(u"editEROZVAL2"_s), u"200m"_s);
    EXPECT_EQ(focused(), u"editPODPOIAS"_s);
    focus(u"editEROZVAL2"_s);
    EXPECT_EQ(text(u"editEROZVAL2"_s), u"200"_s) << "the unit goes while the field is entered";
    // The record keeps the length in one byte: 350 rounds to 400, which it cannot hold.
    for (const QString &tooLong : {u"350"_s, u"1234"_s}) {
        // The value over the limit is refused but kept as typed, with the focus held, so it can be
        // corrected.
        enterText(u"editEROZVAL2"_s, tooLong);
        EXPECT_EQ(text(u"editEROZVAL2"_s), tooLong);
        EXPECT_EQ(focused(), u"editEROZVAL2"_s);
        EXPECT_EQ(status(), u"Невалидна дължина на ровина (най-много 200 m)!"_s);
        focus(u"editPODPOIAS"_s);
        EXPECT_EQ(focused(), u"editEROZVAL2"_s) << "nor can it be left with it";
        EXPECT_EQ(text(u"editEROZVAL2"_s), tooLong);
    }
    enterText(u"editEROZVAL2"_s, u"90"_s);
    EXPECT_EQ(text(u"editEROZVAL2"_s), u"100m"_s);

    // Emptying the second kind locks its extent again.
    enterText(u"editEROZTIP2"_s, u"0"_s);
    EXPECT_EQ(text(u"editEROZVAL2"_s), QString());
    EXPECT_TRUE(edit(u"editEROZVAL2"_s)->isReadOnly());
    EXPECT_EQ(focused(), u"editPODPOIAS"_s);
}

TEST_F(SiteEntryTest, FirstErosionKindTakesAGullyWhenLeft)
{
    TPodotdelRec r = emptyRecord();
    // A degree and a first kind are already set, so the first kind's field is open for typing.
    r.EROZ_ST = 1;
    r.EROZTIP1 = 1;
    show(r);
    // Leaving the field, unlike Enter, accepts the gully, opens its share field and moves the
    // focus there.
    typeAndLeave(u"editEROZTIP1"_s, u"ров"_s, u"editOTD"_s);
    EXPECT_EQ(text(u"editEROZTIP1"_s), u"ровина"_s);
    EXPECT_FALSE(edit(u"editEROZVAL1"_s)->isReadOnly());
    EXPECT_EQ(focused(), u"editEROZVAL1"_s);
    // An open share left empty asks for it.
    focus(u"editOTD"_s);
    EXPECT_EQ(status(), u"Въведете процент на действаща ерозия"_s);
    EXPECT_EQ(focused(), u"editEROZVAL1"_s);
}

TEST_F(SiteEntryTest, AltitudeIsCheckedAgainstTheSubBeltRange)
{
    // Altitude checking is switched on, and region 7 is the record's OBLAST. The row gives a range
    // only in PP1, 600-1000, which matches sub-belt 1.
    ValidateAltitude = 1;
    GoRegionTable = TaxTable({u"GOID"_s, u"PP1"_s, u"PP2"_s});
    GoRegionTable.appendRow({u"7"_s, u"600-1000"_s, u""_s});
    TPodotdelRec r = emptyRecord();
    r.OBLAST = 7;
    r.PODPOIAS = 1;
    r.MESTO = 5;
    show(r);
    // 1200 lies outside 600-1000, so there is a conflict status and the altitude is kept; 800 lies
    // inside and clears the status.
    typeAndLeave(u"editNADM_VIS"_s, u"1200"_s, u"editOTD"_s);
    EXPECT_EQ(status(), u"Конфликт между надморска висисочна и подпояс/подобласт!"_s);
    EXPECT_EQ(text(u"editNADM_VIS"_s), u"1200"_s);
    typeAndLeave(u"editNADM_VIS"_s, u"800"_s, u"editOTD"_s);
    EXPECT_EQ(status(), QString());
    // A sub-belt the region gives no range: said, and the altitude emptied.
    typeAndLeave(u"editPODPOIAS"_s, u"нп"_s, u"editOTD"_s);
    EXPECT_EQ(status(), u"Некоректна стойност за подпояс или подобласт!"_s);
    EXPECT_EQ(text(u"editNADM_VIS"_s), QString());
    // No range known (a region the table lacks): nothing to say, the altitude stays.
    typeAndLeave(u"editOBLAST"_s, u"V-2"_s, u"editOTD"_s);
    typeAndLeave(u"editNADM_VIS"_s, u"800"_s, u"editOTD"_s);
    EXPECT_EQ(status(), QString());
    EXPECT_EQ(text(u"editNADM_VIS"_s), u"800"_s);
}

TEST_F(SiteEntryTest, ViewingConfigurationRunsOnlyTheExtentEnterHandlers)
{
    TPodotdelRec r = emptyRecord();
    r.EROZTIP1 = 1;
    r.EROZVAL1 = 30;
    r.NADM_VIS = 74;
    // The second argument opens the viewing configuration. When editing, Enter would round 74 to
    // 50 as in NumericFieldsRoundAndCap; here the altitude stays 74, and the erosion share shows
    // 30 both while focused and after leaving, with no "%" added.
    show(r, true);
    focus(u"editNADM_VIS"_s);
    enter(u"editNADM_VIS"_s);
    focus(u"editEROZVAL1"_s);
    EXPECT_EQ(text(u"editNADM_VIS"_s), u"74"_s);
    EXPECT_EQ(text(u"editEROZVAL1"_s), u"30"_s);
    focus(u"editOTD"_s);
    EXPECT_EQ(text(u"editEROZVAL1"_s), u"30"_s);
}

} // namespace
