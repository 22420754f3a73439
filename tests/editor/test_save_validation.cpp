// The check of a whole description before it is saved: a valid description with one
// field changed, against the messages it must give and whether the save goes ahead, and
// the confirmations answered both ways.

#include "EditingForm.h"

#include <QCheckBox>

using namespace Qt::StringLiterals;

namespace {

// Caption of the box that lists a refused description's messages. refusal() finds that box by this
// caption, and status() shows it after a refusal.
const QString kRefused = u"Неприето описание!"_s;

// Each test starts with ValidateBeforeSave set, so ValidateDescription runs its checks unless a
// test turns them off.
class SaveValidationTest : public EditingFormTest {
protected:
    void SetUp() override
    {
        EditingFormTest::SetUp();
        // SwitchedOffTheCheckAcceptsAnythingUnchanged clears this flag to show that with it off,
        // even an invalid record saves untouched.
        ValidateBeforeSave = 1;
    }

    // 10.0 ha of 60-year Scots pine: site, stock with branches, a 20 % thinning and its
    // use, a future composition, a purpose. Every check passes.
    static TPodotdelRec validRecord()
    {
        // AREA is in tenths of a hectare: 100 is the 10.0 ha named above. The single row area
        // ARE[0] equals it, so the area-distribution check passes until a case sets ARE[0] to 80.
        TPodotdelRec r = emptyRecord();
        r.AREA = 100;
        r.SK = 1;
        r.VP = 1;
        r.PREDN[0] = 1;
        r.MESTO = 5;
        r.OBLAST = 7;
        r.NADM_VIS = 800;
        r.BOGAT = 3;
        r.VLAGA = 2;
        r.IZLOJENIE = 1;
        r.DYLBO = 3;
        r.NAKLON = 15;
        r.PLYTN = 2;
        r.RELEF = 3;
        r.KAMEN = 2;
        r.POCHVA = 6;
        r.MEH_SYS = 3;
        r.OSN_SKALA = 1;
        r.PODPOIAS = 2;
        r.DRV[0] = 1;
        // UCH[0] 10 is the whole participation. The case that sets 8 is refused for an incorrect
        // distribution.
        r.UCH[0] = 10;
        r.ARE[0] = 100;
        r.PR[0] = 1;
        r.AGE[0] = 60;
        r.PYL[0] = 7;
        r.H[0] = 200;
        r.B[0] = 2;
        r.V[0] = 300;
        // VK[0] 360 lies above V[0] 300. A VK of 0 gives the missing-stock message, and 250, below
        // the stock, gives the incorrect-stock message.
        r.VK[0] = 360;
        r.BS_DRV[0] = 1;
        r.BS_UCH[0] = 10;
        // The cut and its percent back the use in POLZ/POLZK. Clearing them gives "use without a
        // cut".
        r.SECH[0] = 121;
        r.SECHP[0] = 20;
        r.PRC = 20;
        r.POLZ[0] = 60;
        r.POLZK[0] = 70;
        r.POLZV_MODE = 1;
        return r;
    }

    // A second storey of spruce under the pine, cut at 30 % after the storey cut, its
    // use redistributed by hand within the standard total of 60 + 30.
    static void twoStoreysRedistributed(TPodotdelRec &r)
    {
        // POLZ 65 + 25 = 90 equals the standard total 60 + 30 spread by hand (POLZV_MODE 2), so
        // the redistribution check accepts it.
        r.DRV[1] = 2;
        r.UCH[1] = 10;
        r.PR[1] = 1;
        r.V[1] = 100;
        r.VK[1] = 120;
        r.SECH[1] = 211;
        r.SECH[2] = 151;
        r.SECHP[2] = 30;
        r.POLZ[0] = 65;
        r.POLZK[0] = 75;
        r.POLZ[1] = 25;
        r.POLZK[1] = 30;
        r.POLZV_MODE = 2;
    }

    // Region 7 knows sub-belt 2 from 600 to 700 m and gives sub-belt 1 no range.
    static void checkAltitudeInRegion7()
    {
        // The row for region 7 leaves PP1 empty and gives PP2 "600-700". NADM_VIS 800 in sub-belt
        // 2 is therefore above 700, and sub-belt 1 reports its range as 0 to 0.
        ValidateAltitude = 1;
        GoRegionTable = TaxTable({u"GOID"_s, u"PP1"_s, u"PP2"_s});
        GoRegionTable.appendRow({u"7"_s, u""_s, u"600-700"_s});
    }

    // Returns the text of the first box with the refusal caption. It returns an empty string when
    // the description was not refused, which is what the cases expect for a save.
    QString refusal() const
    {
        for (const RecordingMessages::Entry &entry : recordedMessages().entries) {
            if (entry.caption == kRefused)
                return entry.text;
        }
        return {};
    }
    // Collects every confirmation text in the order asked. Tests compare the whole list, so a
    // question asked twice or not at all fails.
    QStringList questions() const
    {
        QStringList asked;
        for (const RecordingMessages::Entry &entry : recordedMessages().entries) {
            if (entry.caption == u"Запис на данни"_s)
                asked << entry.text;
        }
        return asked;
    }
};

// Each case changes one field of the valid record and may switch on an optional check. It then
// expects exactly the listed refusal text, or none.
TEST_F(SaveValidationTest, OneChangedFieldGivesItsMessages)
{
    struct Case {
        const char *what;
        void (*change)(TPodotdelRec &);
        void (*options)();
        const char *refused; // the listed messages; empty when the save goes ahead
    } cases[] = {
        {"valid", [](TPodotdelRec &) {}, nullptr, ""},
        {"no forest management unit", [](TPodotdelRec &r) { r.GTU = 0; }, nullptr,
         "Не е въведена стойност за ГСУ!\n\r"},
        {"participation short of 10", [](TPodotdelRec &r) { r.UCH[0] = 8; }, nullptr,
         "Некоректно разпределение на участието в сегашния състав!\n\r"},
        {"no stock with branches", [](TPodotdelRec &r) { r.VK[0] = 0; }, nullptr,
         "Липсва запас с клони в сегашния състав, проверете ред 1!\n\r"},
        {"stock with branches below stock", [](TPodotdelRec &r) { r.VK[0] = 250; }, nullptr,
         "Некоректен запас с/без клони в сегашния състав, проверете ред 1!\n\r"},
        {"row areas apart from the area", [](TPodotdelRec &r) { r.ARE[0] = 80; }, nullptr,
         "Грешно разпределение на площа по дървесни видове, моля превъведете площа на подотдела!\n\r"},
        {"no economic class", [](TPodotdelRec &r) { r.SK = 0; }, nullptr, "Не е въведен стопански клас!\n\r"},
        {"a purpose three times",
         [](TPodotdelRec &r) {
             r.PREDN[1] = 1;
             r.PREDN[2] = 1;
         },
         nullptr, "Дублирано предназначение \"Дървопроизводство\"\n\r"},
        {"soil preparation over the forest-suitable area",
         [](TPodotdelRec &r) {
             // NELES 20 % of 10.0 ha leaves 8.0 ha forest-suitable. PP_AREA1 90 is 9.0 ha, over
             // that, which gives the "9.0 … 8.0" message.
             r.NELES = 20;
             r.PP_AREA1 = 90;
             r.BS_ZALES_ROW[0] = 90;
             r.BS_ZALES = 90;
         },
         nullptr,
         "Площ за почвоподготовка 9.0 по-голяма от лесопригодна площ 8.0! Лесонепригодност 20%.\n\r"},
        {"the same with the direction that needs no soil work",
         [](TPodotdelRec &r) {
             r.NELES = 20;
             r.PP_AREA1 = 90;
             r.NASOKA = 8;
         },
         nullptr, ""},
        {"use without a cut",
         [](TPodotdelRec &r) {
             r.SECH[0] = 0;
             r.SECHP[0] = 0;
         },
         nullptr, "Ползване без проектирана сеч!\n\r"},
        {"site data missing",
         [](TPodotdelRec &r) {
             // Both missing site fields are joined into one message line, not two.
             r.BOGAT = 0;
             r.MEH_SYS = 0;
         },
         nullptr, "Липсва богатство, механичен състав!\n\r"},
        {"redistributed use above the standard total",
         [](TPodotdelRec &r) {
             // With one storey the standard total is 60. POLZ 70 is 10 over it, hence "Премахнете
             // 10 куб."
             r.POLZ[0] = 70;
             r.POLZK[0] = 80;
             r.POLZV_MODE = 2;
         },
         nullptr, "Некоректно разпределение на ползването! Премахнете 10 куб."},
        {"redistributed use over two storeys keeps each storey's share", twoStoreysRedistributed, nullptr, ""},
        {"use in the second storey without its cut",
         [](TPodotdelRec &r) {
             // Starts from the accepted two-storey record and drops the second storey's cut and
             // the redistribution. The spruce use then stands without its cut.
             twoStoreysRedistributed(r);
             r.SECH[1] = 0;
             r.SECH[2] = 0;
             r.SECHP[2] = 0;
             r.POLZV_MODE = 1;
         },
         nullptr, "Начислено ползване в подлес/подраст без проектирана сеч!\n\r"},
        {"altitude above the sub-belt", [](TPodotdelRec &) {},
         checkAltitudeInRegion7,
         "Конфликт между надморска висисочина 800 м.н.в (допустима от 600 до 700) за подпояс \"нископланински\" и "
         "подобласт \"V-1\"!\n\r"},
        {"a sub-belt the region gives no range", [](TPodotdelRec &r) { r.PODPOIAS = 1; },
         checkAltitudeInRegion7,
         "Конфликт между надморска висисочина 800 м.н.в (допустима от 0 до 0) за подпояс \"равнинно-хълм.\" и "
         "подобласт \"V-1\"!\n\r"},
        {"no range known: no region table", [](TPodotdelRec &) {}, [] { ValidateAltitude = 1; },
         "Некоректна стойност за подпояс или подобласт!\n\r"},
        {"no range known: no sub-belt", [](TPodotdelRec &r) { r.PODPOIAS = 0; }, checkAltitudeInRegion7,
         "Некоректна стойност за подпояс или подобласт!\n\rЛипсва подпояс!\n\r"},
        {"coppice origin in a stand", [](TPodotdelRec &r) { r.PR[0] = 3; }, [] { ValidateOrigin = 1; },
         "Противоречие на произхода с вида на подотдела!\n\r"},
        {"coppice origin of a conifer", [](TPodotdelRec &r) { r.PR[0] = 3; }, [] { ValidateSpeciesOrigin = 1; },
         "Некоректен на произход \"3\" за дървесен вид \"Бял бор\" в ред 1!\n\r"},
        {"a second density in one storey",
         [](TPodotdelRec &r) {
             // Splits the 10 into 6 + 4 with matching row areas 60 + 40, so only the second row's
             // density 5 is wrong.
             r.UCH[0] = 6;
             r.ARE[0] = 60;
             r.DRV[1] = 2;
             r.UCH[1] = 4;
             r.ARE[1] = 40;
             r.PYL[1] = 5;
         },
         [] { ValidateDensity = 1; }, "Грешна пълнота 5 за неводещ дървесен вид \"смърч\" в ред 2!\n\r"},
    };
    // Every case builds a fresh form from validRecord and clears the messages just before
    // validating. Messages from show() are therefore not counted.
    for (const Case &c : cases) {
        TPodotdelRec r = validRecord();
        c.change(r);
        if (c.options)
            c.options();
        show(r);
        recordedMessages().clear();
        const bool saves = form->ValidateDescription();
        const QString refused = QString::fromUtf8(c.refused);
        // The save goes ahead exactly when the case lists no refusal text.
        EXPECT_EQ(saves, refused.isEmpty()) << c.what;
        EXPECT_EQ(refusal(), refused) << c.what;
        EXPECT_EQ(status(), refused.isEmpty() ? QString() : kRefused) << c.what;
        // None of these cases should ask a confirmation. A refusal must come without a question
        // first.
        EXPECT_TRUE(questions().isEmpty()) << c.what;
        form.reset();
        // Reruns the fixture's teardown and setup between cases, so each case starts as a fresh
        // test with ValidateBeforeSave set again.
        TearDown();
        SetUp();
    }
}

// Both GTU and SK are missing. The focus must land on editSK, the field of the later message, not
// editGTU.
TEST_F(SaveValidationTest, RefusalFocusesTheLastNamedField)
{
    TPodotdelRec r = validRecord();
    r.GTU = 0;
    r.SK = 0;
    show(r);
    EXPECT_FALSE(form->ValidateDescription());
    EXPECT_EQ(focused(), u"editSK"_s);
}

TEST_F(SaveValidationTest, AreaTextReadsWithEitherSeparator)
{
    show(validRecord());
    // "10,0", "10.0" and "10" all read as 10.0 ha and match ARE[0] 100. "10,5" reads as 10.5 ha,
    // off the row areas, and is refused.
    for (const QString &area : {u"10,0"_s, u"10.0"_s, u"10"_s}) {
        edit(u"editArea"_s)->setText(area);
        recordedMessages().clear();
        EXPECT_TRUE(form->ValidateDescription()) << area.toStdString() << refusal().toStdString();
    }
    edit(u"editArea"_s)->setText(u"10,5"_s);
    EXPECT_FALSE(form->ValidateDescription());
}

// Each confirmation answered Ok lets the save go ahead, and Cancel stops it. Either way no refusal
// box appears.
TEST_F(SaveValidationTest, ConfirmationsAnsweredBothWays)
{
    struct Case {
        const char *what;
        void (*change)(TPodotdelRec &);
        const char *question;
    } cases[] = {
        {"future composition missing",
         [](TPodotdelRec &r) {
             r.BS_DRV[0] = 0;
             r.BS_UCH[0] = 0;
         },
         "Не е въведен бъдещ състав. Желаете ли да запишете данните?"},
        {"current composition missing in a stand",
         [](TPodotdelRec &r) {
             // Stock, use and cut are cleared with the composition, so the missing composition is
             // the only thing left to ask about.
             r.DRV[0] = 0;
             r.UCH[0] = 0;
             r.ARE[0] = 0;
             r.V[0] = r.VK[0] = r.POLZ[0] = r.POLZK[0] = 0;
             r.SECH[0] = 0;
             r.SECHP[0] = 0;
             r.PRC = 0;
         },
         "Не е въведен сегашен състав. Желаете ли да запишете данните?"},
        {"given to the forest fund", [](TPodotdelRec &r) { r.LESFOND = 1; },
         "Данните са предоставени за лесфонд! Желаете ли да запишете промените?"},
    };
    for (const Case &c : cases) {
        for (const auto answer : {UserMessages::Answer::Ok, UserMessages::Answer::Cancel}) {
            TPodotdelRec r = validRecord();
            c.change(r);
            show(r);
            recordedMessages().clear();
            recordedMessages().answer = answer;
            EXPECT_EQ(form->ValidateDescription(), answer == UserMessages::Answer::Ok) << c.what;
            EXPECT_EQ(questions(), QStringList{QString::fromUtf8(c.question)}) << c.what;
            EXPECT_EQ(refusal(), QString()) << c.what;
            form.reset();
        }
    }
}

// The forest-fund question follows the checkbox as the form holds it, not the LESFOND value the
// record was shown with. Checked means one question, and unchecked over LESFOND 1 means none.
TEST_F(SaveValidationTest, ForestFundQuestionFollowsTheDescriptionBeingSaved)
{
    TPodotdelRec r = validRecord();
    show(r);
    form->findChild<QCheckBox *>(u"chbLESFOND"_s)->setChecked(true);
    recordedMessages().answer = UserMessages::Answer::Cancel;
    EXPECT_FALSE(form->ValidateDescription());
    EXPECT_EQ(questions().size(), 1);
    form.reset();

    r.LESFOND = 1;
    show(r);
    form->findChild<QCheckBox *>(u"chbLESFOND"_s)->setChecked(false);
    recordedMessages().clear();
    EXPECT_TRUE(form->ValidateDescription());
    EXPECT_TRUE(questions().isEmpty());
}

TEST_F(SaveValidationTest, ClearingWithoutCompositionNeedsNoQuestion)
{
    // VP 7 with no current composition passes with no message at all, unlike the stand case above
    // that asks about the missing composition.
    TPodotdelRec r = validRecord();
    r.VP = 7;
    r.DRV[0] = 0;
    r.UCH[0] = 0;
    r.ARE[0] = 0;
    r.V[0] = r.VK[0] = r.POLZ[0] = r.POLZK[0] = 0;
    show(r);
    EXPECT_TRUE(form->ValidateDescription());
    EXPECT_TRUE(recordedMessages().entries.isEmpty());
}

TEST_F(SaveValidationTest, SwitchedOffTheCheckAcceptsAnythingUnchanged)
{
    // An empty first row, which the check would close up, and no forest management unit.
    TPodotdelRec r = validRecord();
    r.GTU = 0;
    r.DRV[1] = r.DRV[0];
    r.UCH[1] = r.UCH[0];
    r.DRV[0] = 0;
    r.UCH[0] = 0;
    ValidateBeforeSave = 0;
    show(r);
    EXPECT_TRUE(form->ValidateDescription());
    EXPECT_TRUE(recordedMessages().entries.isEmpty());
    EXPECT_EQ(text(u"editDRV1"_s), QString());
    EXPECT_EQ(text(u"editDRV2"_s), u"бял бор"_s);

    // Turning the check back on refuses the same form for the missing GTU. The empty first row has
    // been closed up, and that change is not undone.
    ValidateBeforeSave = 1;
    EXPECT_FALSE(form->ValidateDescription());
    EXPECT_EQ(text(u"editDRV1"_s), u"бял бор"_s) << "the check's tidying stays in the form";
}

// H is in tenths of a metre. 410 is 41.0 m, over twice the 20 m top of bonitet 2 (40 m), and 400
// is not. 79 is 7.9 m, under half the 16 m bottom (8 m), and 80 is not. Bonitet 0 is not checked.
TEST_F(SaveValidationTest, HeightsFarFromTheBonitetAreConfirmed)
{
    // Scots pine of origin 1 at 60 years: bonitet 2 spans 16 to 20 m.
    GrowthTable = TaxTable({u"DV"_s, u"CODE"_s, u"LINK"_s, u"PROIZHOD"_s, u"AGE"_s, u"BMAX"_s, u"B1"_s, u"B2"_s,
                            u"B3"_s, u"B4"_s, u"BMIN"_s});
    GrowthTable.appendRow({u"бял бор"_s, u"1"_s, u"-"_s, u"1"_s, u"60"_s, u"24"_s, u"20"_s, u"16"_s, u"12"_s,
                           u"8"_s, u"4"_s});
    ConfirmHeightBonitet = 1;
    struct Case {
        int heightTenths;
        int bonitet;
        const char *warning; // empty: no question
    } cases[] = {
        {410, 2, "Височината за \"бял бор\" ред 1, надхвърля два пъти максималната за бонитет 2"},
        {400, 2, ""},
        {79, 2, "Височината за \"бял бор\" ред 1, е два пъти под минималната за бонитет 2"},
        {80, 2, ""},
        {410, 0, ""},
    };
    for (const Case &c : cases) {
        for (const auto answer : {UserMessages::Answer::Ok, UserMessages::Answer::Cancel}) {
            TPodotdelRec r = validRecord();
            r.H[0] = quint16(c.heightTenths);
            r.B[0] = quint8(c.bonitet);
            show(r);
            recordedMessages().clear();
            recordedMessages().answer = answer;
            const QString warning = QString::fromUtf8(c.warning);
            const bool saves = form->ValidateDescription();
            // A height warning stops the save only when the user cancels it. With no warning the
            // save always goes ahead.
            EXPECT_EQ(saves, warning.isEmpty() || answer == UserMessages::Answer::Ok) << c.heightTenths;
            EXPECT_EQ(questions(), warning.isEmpty() ? QStringList()
                                                     : QStringList{warning + u"\n\r\n\rЖелаете ли да запишете промените?"_s})
                << c.heightTenths;
            form.reset();
        }
    }
}

// With ValidateScheme 0 a culture without a scheme saves silently. With 1 it asks, and Cancel
// refuses. Once the scheme 2x1 is entered, both settings save with no question.
TEST_F(SaveValidationTest, CultureWithoutSchemeIsConfirmedWhenAsked)
{
    for (const int asked : {0, 1}) {
        ValidateScheme = asked;
        show(validRecord());
        edit(u"editVP"_s)->setText(u"нескл.култ"_s);
        recordedMessages().clear();
        recordedMessages().answer = UserMessages::Answer::Cancel;
        EXPECT_EQ(form->ValidateDescription(), asked == 0);
        EXPECT_EQ(questions(), asked ? QStringList{u"Не е въведенa схема. Желаете ли да запишете данните?"_s}
                                     : QStringList());
        edit(u"editSHEMA"_s)->setText(u"2x1"_s);
        recordedMessages().clear();
        EXPECT_TRUE(form->ValidateDescription());
        EXPECT_TRUE(questions().isEmpty());
        form.reset();
    }
}

} // namespace
