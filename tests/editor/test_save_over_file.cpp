// A save from the description form over a compartment file that another program wrote
// after the record was shown: what the form works out when it reads its own fields back
// is the user's edit only where the user touched that field or what it is worked out
// from, and a new subcompartment whose name another instance saved meanwhile is not
// added a second time.

#include "EditingForm.h"

#include "core/land/LandAreas.h"
#include "core/nomenclature/SideNomenclatures.h"
#include "support/QStringPrinter.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

class SaveOverFileTest : public EditingFormTest {
protected:
    static void SetUpTestSuite()
    {
        EditingFormTest::SetUpTestSuite();
        ASSERT_TRUE(LoadEkatte(QStringLiteral(QTA_PROGRAM_DIR)));
    }

    // Land areas 3 and 4 lie in two settlements of one municipality.
    void SetUp() override
    {
        EditingFormTest::SetUp();
        ASSERT_TRUE(OpenZemTable(project.path()));
        addZem(3, u"02676"_s, u"гр. БАНСКО"_s);
        addZem(4, u"21498"_s, u"гр. ДОБРИНИЩЕ"_s);
    }
    void TearDown() override
    {
        EditingFormTest::TearDown();
        CloseZemTable();
        AskSaveBeforeMove = 0;
    }

    // 5 а, 3.3 ha of land area 3 in Банско (settlement 02676 of municipality 0102): бял
    // бор 7 and смърч 3 in one storey with their stock by hand, 1.2 ha afforested, and
    // two cuts.
    static TPodotdelRec pineAndSpruce()
    {
        TPodotdelRec r = emptyRecord();
        r.AREA = 33;
        r.ZEM = 3;
        r.EKNM = 2676;
        r.OBS = 102;
        r.ZAPAS_MODE = 4;
        r.POLZV_MODE = 1;
        const quint8 shares[] = {7, 3};
        for (int i = 0; i < 2; ++i) {
            r.DRV[i] = quint16(i + 1);
            r.UCH[i] = shares[i];
            r.ETAJ[i] = 1;
            r.PR[i] = 1;
            r.AGE[i] = 60;
            r.V[i] = quint16(100 * shares[i]);
        }
        r.BS_DRV[0] = 1;
        r.BS_UCH[0] = 10;
        r.BS_ZALES_ROW[0] = 12;
        r.BS_ZALES = 12;
        r.PRC = 10;
        r.SECH[0] = 121;
        r.SECHP[0] = 10;
        r.SECH[1] = 151;
        r.SECHP[1] = 30;
        return r;
    }

    QString path() const { return OtdelFilePath(project.path(), 5); }
    TPodotdelRec stored() const
    {
        QList<TPodotdelRec> records;
        EXPECT_TRUE(readOtdelRecords(path(), records));
        EXPECT_EQ(records.size(), 1);
        return records.value(0);
    }
    void writeOver(void (*change)(TPodotdelRec &))
    {
        TPodotdelRec r = stored();
        change(r);
        ASSERT_TRUE(writeOtdelRecords(path(), {r}));
    }
};

} // namespace

// Each case: the record as the file holds it when the form shows it (a field the form
// would work out otherwise), what another program writes after that, the fields the user
// enters, and the fields saved. The other program writes either before the user's first
// entry (the form shows its values at that step) or between the last entry and F2 (the
// save itself meets the changed file).
TEST_F(SaveOverFileTest, WhatTheFormWorksOutIsAnEditOnlyWhereTheUserTouchedIt)
{
    const struct {
        const char *name;
        void (*shown)(TPodotdelRec &);
        void (*other)(TPodotdelRec &);
        QList<std::pair<QString, QString>> entered;
        QList<int> (*fields)(const TPodotdelRec &);
        QList<int> expected;
    } cases[] = {
        {"a municipality another program wrote stays beside an edit of another field",
         [](TPodotdelRec &r) { r.OBS = 0; }, [](TPodotdelRec &r) { r.OBS = 113; },
         {{u"editAGEMAX"_s, u"90"_s}},
         [](const TPodotdelRec &r) { return QList<int>{r.AGEMAX, r.EKNM, r.OBS}; }, {90, 2676, 113}},
        {"storeys another program wrote stay beside an edit of another field",
         [](TPodotdelRec &r) { r.ETAJ[0] = r.ETAJ[1] = 0; },
         [](TPodotdelRec &r) {
             r.ETAJ[0] = 1;
             r.ETAJ[1] = 2;
         },
         {{u"editAGEMAX"_s, u"90"_s}},
         [](const TPodotdelRec &r) { return QList<int>{r.AGEMAX, r.ETAJ[0], r.ETAJ[1]}; }, {90, 1, 2}},
        {"an afforested total another program wrote stays beside an edit of another field",
         [](TPodotdelRec &r) { r.BS_ZALES = 0; }, [](TPodotdelRec &r) { r.BS_ZALES = 40; },
         {{u"editAGEMAX"_s, u"90"_s}},
         [](const TPodotdelRec &r) { return QList<int>{r.AGEMAX, r.BS_ZALES_ROW[0], r.BS_ZALES}; }, {90, 12, 40}},
        {"cuts held apart, which another program changed, stay beside an edit of another field",
         [](TPodotdelRec &r) {
             r.SECH[2] = r.SECH[1];
             r.SECHP[2] = r.SECHP[1];
             r.SECH[1] = r.SECHP[1] = 0;
         },
         [](TPodotdelRec &r) { r.SECHP[2] = 40; },
         {{u"editAGEMAX"_s, u"90"_s}},
         [](const TPodotdelRec &r) {
             return QList<int>{r.AGEMAX, r.SECH[0], r.SECHP[0], r.SECH[1], r.SECHP[1], r.SECH[2], r.SECHP[2]};
         },
         {90, 121, 10, 0, 0, 151, 40}},
        {"a land area typed gives its settlement's municipality, also the one the form showed",
         [](TPodotdelRec &r) { r.OBS = 0; }, [](TPodotdelRec &r) { r.OBS = 113; },
         {{u"editZEM"_s, u"4"_s}},
         [](const TPodotdelRec &r) { return QList<int>{r.ZEM, r.EKNM, r.OBS}; }, {4, 21498, 102}},
        {"participations typed give their storeys, also the ones the form showed",
         [](TPodotdelRec &r) { r.ETAJ[0] = r.ETAJ[1] = 0; },
         [](TPodotdelRec &r) {
             r.ETAJ[0] = 1;
             r.ETAJ[1] = 2;
         },
         {{u"editUCH1"_s, u"6"_s}, {u"editUCH2"_s, u"4"_s}},
         [](const TPodotdelRec &r) { return QList<int>{r.UCH[0], r.UCH[1], r.ETAJ[0], r.ETAJ[1]}; }, {6, 4, 1, 1}},
        {"a cut typed stores the cuts side by side as the form shows them",
         [](TPodotdelRec &r) {
             r.SECH[2] = r.SECH[1];
             r.SECHP[2] = r.SECHP[1];
             r.SECH[1] = r.SECHP[1] = 0;
         },
         [](TPodotdelRec &r) { r.SECHP[2] = 40; },
         {{u"editSECHP2"_s, u"50"_s}},
         [](const TPodotdelRec &r) {
             return QList<int>{r.SECH[0], r.SECHP[0], r.SECH[1], r.SECHP[1], r.SECH[2], r.SECHP[2]};
         },
         {121, 10, 151, 50, 0, 0}},
    };
    for (const auto &c : cases) {
        for (const bool otherFirst : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (otherFirst ? ", written before the entries"
                                                                     : ", written before F2"));
            TPodotdelRec shown = pineAndSpruce();
            c.shown(shown);
            show(shown);
            if (otherFirst)
                writeOver(c.other);
            for (const auto &[name, typed] : c.entered)
                enterText(name, typed);
            if (!otherFirst)
                writeOver(c.other);
            QTest::keyClick(form->focusWidget(), Qt::Key_F2);
            EXPECT_EQ(status(), u"Данните са обновени!"_s);
            EXPECT_EQ(c.fields(stored()), c.expected);
            form.reset();
        }
    }
}

// "Нов подотдел" starts г after а and в; another instance saves a г of its own before
// this one's F2, or the user, asked on leaving the name, saves the new one under в. The
// file is left as it was, the user is told which subcompartment the file already holds,
// and what was typed stays in the form, still a new subcompartment to be saved.
TEST_F(SaveOverFileTest, ANewSubcompartmentIsNotAddedUnderANameTheFileHolds)
{
    const struct {
        const char *name;
        bool otherInstance;
        QString refused;
    } cases[] = {
        {"another instance saved the name meanwhile", true, u"г"_s},
        {"the name typed to go to is taken", false, u"в"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        recordedMessages().clear();
        TPodotdelRec a = pineAndSpruce();
        TPodotdelRec v = a;
        v.POD = PodotdelNameToCode(u"в"_s);
        ASSERT_TRUE(writeOtdelRecords(path(), {a, v}));
        showDescriptionForm(form);
        focus(u"editOTD"_s);
        form->Menu_NewPodotd->trigger();
        ASSERT_TRUE(form->IsNewPodotdel);
        ASSERT_EQ(text(u"editPOD"_s), u"г"_s);
        enterText(u"editArea"_s, u"2.5"_s);
        enterText(u"editAGEMAX"_s, u"90"_s);
        if (c.otherInstance) {
            TPodotdelRec theirs = a;
            theirs.POD = PodotdelNameToCode(u"г"_s);
            theirs.AREA = 77;
            ASSERT_TRUE(writeOtdelRecords(path(), {a, v, theirs}));
        }
        const QByteArray before = TestDir::read(path());
        if (c.otherInstance) {
            QTest::keyClick(form->focusWidget(), Qt::Key_F2);
        } else {
            AskSaveBeforeMove = 1;
            recordedMessages().answer = UserMessages::Answer::Yes;
            enterText(u"editPOD"_s, c.refused);
        }

        EXPECT_EQ(TestDir::read(path()), before);
        const RecordingMessages::Entry told = recordedMessages().entries.value(recordedMessages().entries.size() - 1);
        EXPECT_EQ(told.text, u"Подотдел 5:%1 вече е записан във файла %2. Данните не са записани!"_s.arg(
                                 c.refused, QDir::toNativeSeparators(path())));
        EXPECT_EQ(told.icon, UserMessages::Icon::Warning);
        EXPECT_TRUE(form->IsNewPodotdel);
        EXPECT_EQ((QStringList{text(u"editPOD"_s), text(u"editArea"_s), text(u"editAGEMAX"_s)}),
                  (QStringList{c.refused, u"2.5"_s, u"90"_s}));
        EXPECT_TRUE(form->DataModified);
        // QTA_GRAB_DIR: where a look at the form kept after the refusal is saved.
        if (const QString grabs = qEnvironmentVariable("QTA_GRAB_DIR"); !grabs.isEmpty())
            form->grab().save(QDir(grabs).filePath(u"refused-new-%1.png"_s.arg(c.otherInstance ? 1 : 2)));
        form.reset();
        AskSaveBeforeMove = 0;
        recordedMessages().answer = UserMessages::Answer::Ok;
    }
}
