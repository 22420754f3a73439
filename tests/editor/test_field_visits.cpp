// The visits of the focus to the description form's fields, with real message boxes
// shown and closed: a field's exit runs once when the focus really leaves it, whatever
// box or window took the focus meanwhile, and a field entered from the keyboard or given
// the focus back after a refusal offers its whole text to what is typed next.

#include "EditingForm.h"

#include "core/app/Options.h"
#include "core/forms/FieldVisits.h"
#include "core/forms/MessageBoxSink.h"
#include "core/record/CompartmentFiles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QPlainTextEdit>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Clicks OK on every message box that opens while it lives, noting its text.
class BoxCloser {
public:
    BoxCloser()
    {
        setUserMessages(&sink_);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            texts << box->text();
            box->button(QMessageBox::Ok)->click();
        });
        timer_.start(5);
    }
    ~BoxCloser() { setUserMessages(nullptr); }

    QStringList texts;

private:
    MessageBoxSink sink_;
    QTimer timer_;
};

class FieldVisitsTest : public EditingFormTest {
protected:
    // Compartment 1 with the subcompartments а to ж.
    void showCompartment()
    {
        QList<TPodotdelRec> records;
        for (const QString &name : {u"а"_s, u"б"_s, u"в"_s, u"г"_s, u"д"_s, u"е"_s, u"ж"_s}) {
            TPodotdelRec r = emptyRecord();
            r.OTD = 1;
            r.POD = PodotdelNameToCode(name);
            r.AREA = 37;
            records += r;
        }
        ASSERT_TRUE(writeOtdelRecords(path(), records));
        showDescriptionForm(form);
    }
    QString path() const { return OtdelFilePath(project.path(), 1); }
    void key(QWidget *receiver, Qt::Key k) { QTest::keyClick(receiver, k); }
    // The box gone, the window system gives the form back its activation.
    void waitForForm()
    {
        for (int wait = 0; wait < 200 && QApplication::activeModalWidget(); ++wait)
            QTest::qWait(5);
        ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    QString selected(const QString &name) const { return edit(name)->selectedText(); }
};

} // namespace

TEST(FieldVisits, AVisitEndsOnlyWhenTheFocusMovesOnInsideTheWindow)
{
    QObject a, b;
    FieldVisits visits;
    // The focus the window gives a field as it first opens begins a visit without its
    // enter; leaving the field ends it.
    EXPECT_FALSE(visits.begin(&a, Qt::ActiveWindowFocusReason));
    EXPECT_TRUE(visits.end(&a, Qt::OtherFocusReason));
    EXPECT_TRUE(visits.begin(&a, Qt::OtherFocusReason));
    // A box takes the focus and gives it back: the visit goes on.
    EXPECT_FALSE(visits.end(&a, Qt::ActiveWindowFocusReason));
    EXPECT_FALSE(visits.end(&a, Qt::PopupFocusReason));
    EXPECT_EQ(visits.unfinishedOther(&a), nullptr);
    EXPECT_FALSE(visits.begin(&a, Qt::ActiveWindowFocusReason));
    // A real move ends it once.
    EXPECT_TRUE(visits.end(&a, Qt::OtherFocusReason));
    EXPECT_FALSE(visits.end(&a, Qt::OtherFocusReason));
    // Coming back with the window after a box is a new visit.
    EXPECT_TRUE(visits.begin(&a, Qt::ActiveWindowFocusReason));
    // The focus given elsewhere while a box held the window: a's visit is over.
    EXPECT_FALSE(visits.end(&a, Qt::ActiveWindowFocusReason));
    EXPECT_EQ(visits.unfinishedOther(&b), &a);
    EXPECT_EQ(visits.unfinishedOther(&b), nullptr);
    EXPECT_TRUE(visits.begin(&b, Qt::ActiveWindowFocusReason));
}

TEST(FieldVisits, AVisitKnowsWhetherItChangedItsField)
{
    QLineEdit area, other;
    area.setText(u"3.7"_s);
    FieldVisits visits;
    // A field whose visit was not followed counts as changed.
    EXPECT_TRUE(visits.changedInVisit(&area));
    ASSERT_TRUE(visits.begin(&area, Qt::TabFocusReason));
    EXPECT_FALSE(visits.changedInVisit(&area));
    EXPECT_TRUE(visits.changedInVisit(&other));
    // A record shown meanwhile is where the visit goes on from.
    area.setText(u"4.1"_s);
    EXPECT_TRUE(visits.changedInVisit(&area));
    visits.restart();
    EXPECT_FALSE(visits.changedInVisit(&area));
    // The same text typed again is a change; the answer holds after the visit ends.
    area.selectAll();
    QTest::keyClicks(&area, u"4.1"_s);
    ASSERT_EQ(area.text(), u"4.1"_s);
    ASSERT_TRUE(visits.end(&area, Qt::TabFocusReason));
    EXPECT_TRUE(visits.changedInVisit(&area));
    // A new visit starts unchanged, and typing into a field no longer visited counts nowhere.
    ASSERT_TRUE(visits.begin(&other, Qt::TabFocusReason));
    QTest::keyClicks(&area, u"5"_s);
    EXPECT_FALSE(visits.changedInVisit(&other));
}

TEST_F(FieldVisitsTest, TypingAfterEnterReplacesTheFieldsText)
{
    TPodotdelRec r = emptyRecord();
    r.SK = 1;
    r.VG = 1;
    show(r);
    const QString economicClass = text(u"editSK"_s);
    ASSERT_FALSE(economicClass.isEmpty());
    ASSERT_FALSE(text(u"editVG"_s).isEmpty());
    focus(u"editSK"_s);
    EXPECT_EQ(selected(u"editSK"_s), economicClass);
    type(u"editSK"_s, u"x"_s);
    EXPECT_EQ(text(u"editSK"_s), u"x"_s);

    // Enter moves on to the group; what is typed there replaces the group.
    edit(u"editSK"_s)->setText(economicClass);
    enter(u"editSK"_s);
    ASSERT_EQ(focused(), u"editVG"_s);
    type(u"editVG"_s, u"x"_s);
    EXPECT_EQ(text(u"editVG"_s), u"x"_s);
}

TEST_F(FieldVisitsTest, AfterTheRefusalBoxANewNameStartsItsSubcompartment)
{
    showCompartment();
    const QByteArray before = TestDir::read(path());
    BoxCloser boxes;
    focus(u"editPOD"_s);
    type(u"editPOD"_s, u"301"_s);
    enter(u"editPOD"_s);
    waitForForm();
    EXPECT_EQ(boxes.texts, QStringList{u"Невалидно име на подотдел!"_s});
    ASSERT_EQ(focused(), u"editPOD"_s);
    // The refused name is selected: the next name typed replaces it.
    EXPECT_EQ(selected(u"editPOD"_s), u"301"_s);
    type(u"editPOD"_s, u"з"_s);
    ASSERT_EQ(text(u"editPOD"_s), u"з"_s);
    enter(u"editPOD"_s);
    EXPECT_TRUE(form->IsNewPodotdel);
    EXPECT_EQ(text(u"editPOD"_s), u"з"_s);
    EXPECT_EQ(status(), u"Нов подотдел"_s);
    EXPECT_EQ(focused(), u"editSK"_s);
    EXPECT_EQ(TestDir::read(path()), before);

    // Saved, the new subcompartment comes after the others, which keep every byte.
    key(edit(u"editSK"_s), Qt::Key_F2);
    const QByteArray after = TestDir::read(path());
    ASSERT_EQ(after.size(), before.size() + qsizetype(sizeof(TPodotdelRec)));
    EXPECT_EQ(after.left(before.size()), before);
    EXPECT_EQ(boxes.texts.size(), 1);
}

TEST_F(FieldVisitsTest, EscapeOverAnEmptiedSectionAfterARefusalBoxKeepsThePanelClosed)
{
    showCompartment();
    const QList<bool> menus = menuStates(*form);
    ASSERT_TRUE(menus.contains(true));
    BoxCloser boxes;
    // A section one byte cannot hold: the save refuses it with a box and gives the field
    // the focus back, its value selected.
    edit(u"editGTU"_s)->setText(u"300"_s);
    focus(u"editSK"_s);
    key(edit(u"editSK"_s), Qt::Key_F2);
    waitForForm();
    EXPECT_EQ(boxes.texts, QStringList{u"Невалидна стойност \"300\" за гсу (от 0 до 255)!"_s});
    ASSERT_EQ(focused(), u"editGTU"_s);
    EXPECT_EQ(selected(u"editGTU"_s), u"300"_s);

    key(edit(u"editGTU"_s), Qt::Key_Backspace);
    ASSERT_TRUE(text(u"editGTU"_s).isEmpty());
    key(edit(u"editGTU"_s), Qt::Key_Escape);
    EXPECT_EQ(status(), u"Въведете стойност за ГСУ!"_s);
    EXPECT_EQ(focused(), u"editGTU"_s);
    EXPECT_FALSE(form->PanelNavigation->isVisible());
    EXPECT_EQ(menuStates(*form), menus);
}

TEST_F(FieldVisitsTest, ABoxWhileInAFieldNeitherLeavesNorEntersIt)
{
    showCompartment();
    BoxCloser boxes;
    focus(u"editGTU"_s);
    edit(u"editGTU"_s)->clear();
    // A box over the field, and another window's turn: the field is still being visited.
    showMessage(u"съобщение"_s);
    waitForForm();
    EXPECT_EQ(boxes.texts, QStringList{u"съобщение"_s});
    EXPECT_TRUE(status().isEmpty());
    EXPECT_EQ(focused(), u"editGTU"_s);
    // Its one exit runs when the focus moves on.
    focus(u"editSK"_s);
    EXPECT_EQ(status(), u"Въведете стойност за ГСУ!"_s);
    EXPECT_EQ(focused(), u"editGTU"_s);
}

// Pine over spruce on 10.0 ha, stock entered by hand: 10 % of the pine's 300 m³ and 30 %
// of the spruce's 100 m³ after the storey cut. Its branch use was last worked out from the
// use total (60, steps of 10), which the standard use takes from the stock at the first
// storey's percentage (40, steps of 5): with 10 % branches 33 m³ is stored as 30 where the
// standard use makes it 35.
TEST_F(FieldVisitsTest, FieldsPassedThroughKeepTheStoredUseAndAChangedAreaWorksItOut)
{
    BranchAgeTable = TaxTable({u"CODE"_s, u"PR"_s, u"LINK"_s, u"SHORT"_s, u"COUNT"_s, u"A60"_s});
    for (const QString &species : {u"1"_s, u"2"_s})
        BranchAgeTable.appendRow({species, u"1234"_s, QString(), QString(), QString(), u"10"_s});
    const TPodotdelRec r = pineOverSpruceByHand();
    show(r);
    const QString file = OtdelFilePath(project.path(), r.OTD);
    const QByteArray before = TestDir::read(file);

    // The area, a cut and the percentages of both storeys passed through.
    for (const QString &name : {u"editArea"_s, u"editSECH1"_s, u"editSECHP1"_s, u"editSECHP3"_s}) {
        focus(name);
        key(edit(name), Qt::Key_Tab);
        ASSERT_NE(focused(), name);
    }
    EXPECT_EQ(text(u"editPOLZK1"_s), u"30"_s);
    key(form->focusWidget(), Qt::Key_F2);
    EXPECT_EQ(status(), u"Данните са обновени!"_s);
    EXPECT_EQ(TestDir::read(file), before);

    // A changed area: the stock per hectare follows it and the use is the standard one.
    // The area keeps one decimal place, so its selected text is deleted first.
    focus(u"editArea"_s);
    type(u"editArea"_s, QString());
    type(u"editArea"_s, u"12"_s);
    key(edit(u"editArea"_s), Qt::Key_Tab);
    key(form->focusWidget(), Qt::Key_F2);
    QList<TPodotdelRec> saved;
    ASSERT_TRUE(readOtdelRecords(file, saved));
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].AREA, 120);
    EXPECT_EQ(saved[0].VXA[0], 25);
    EXPECT_EQ((QList<int>{saved[0].POLZ[0], saved[0].POLZ[1], saved[0].POLZK[0], saved[0].POLZK[1]}),
              (QList<int>{30, 30, 35, 35}));
    BranchAgeTable = TaxTable();
}

// The save check refuses with its box and names the field to mend: the focus is there when
// the box is closed, in the form's own fields and in the composition alike.
TEST_F(FieldVisitsTest, ARefusedSaveLeavesTheFocusOnTheFieldTheCheckNamed)
{
    struct Case {
        void (*change)(TPodotdelRec &);
        const char *message;
        const char *field;
    } cases[] = {
        {[](TPodotdelRec &r) { r.GTU = 0; }, "Не е въведена стойност за ГСУ!", "editGTU"},
        {[](TPodotdelRec &r) {
             r.DRV[0] = 1;
             r.UCH[0] = 7;
         },
         "Некоректно разпределение на участието в сегашния състав!", "editUCH1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        ValidateBeforeSave = 1;
        TPodotdelRec r = emptyRecord();
        r.POLZV_MODE = 1;
        c.change(r);
        show(r);
        const QByteArray before = TestDir::read(OtdelFilePath(project.path(), r.OTD));
        BoxCloser boxes;
        focus(u"editSK"_s);
        key(edit(u"editSK"_s), Qt::Key_F2);
        waitForForm();
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_EQ(boxes.texts[0], QString::fromUtf8(c.message) + u"\n\r"_s);
        EXPECT_EQ(focused(), QString::fromUtf8(c.field));
        EXPECT_FALSE(form->PanelNavigation->isVisible());
        EXPECT_EQ(TestDir::read(OtdelFilePath(project.path(), r.OTD)), before);
        form.reset();
    }
}

// Thinning and, after the storey cut, a sanitary and a clear cut both with percentages.
static void twoStorey2Percentages(TPodotdelRec &r)
{
    const quint16 cuts[][2] = {{121, 10}, {211, 0}, {151, 20}, {215, 30}};
    for (int i = 0; i < 4; ++i) {
        r.SECH[i] = cuts[i][0];
        r.SECHP[i] = cuts[i][1];
    }
}

// Stored values the form's own rules would not give, only passed through: a purpose after
// an empty one, a use percentage over 100, two second-storey cuts with percentages and
// first-storey percentages over 100. Each field is entered and left with Tab or Enter, and
// the untouched description is saved byte for byte without a box.
TEST_F(FieldVisitsTest, StoredValuesOnlyPassedThroughAreSavedAsTheyWere)
{
    struct Case {
        const char *what;
        void (*change)(TPodotdelRec &);
        std::vector<const char *> fields;
        Qt::Key leave = Qt::Key_Tab;
    } cases[] = {
        {"purpose after a gap", [](TPodotdelRec &r) { r.PREDN[1] = 2; }, {"editPREDN1", "editPREDN2"}},
        // Enter on the empty purpose after the last one ends the purposes.
        {"purpose after a gap, Enter",
         [](TPodotdelRec &r) { r.PREDN[1] = 2; },
         {"editPREDN1", "editPREDN2", "editPREDN3"},
         Qt::Key_Return},
        {"use percentage over 100", [](TPodotdelRec &r) { r.PRC = 150; }, {"editPRC12"}},
        {"two storey-2 percentages", twoStorey2Percentages,
         {"editSECHP3", "editSECH4", "editSECHP4"}},
        {"storey-1 percentages over 100",
         [](TPodotdelRec &r) {
             r.SECH[0] = 121;
             r.SECHP[0] = 60;
             r.SECH[1] = 151;
             r.SECHP[1] = 70;
         },
         {"editSECH1", "editSECHP1", "editSECH2", "editSECHP2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TPodotdelRec r = emptyRecord();
        r.POLZV_MODE = 1;
        c.change(r);
        show(r);
        const QString file = OtdelFilePath(project.path(), r.OTD);
        const QByteArray before = TestDir::read(file);
        recordedMessages().clear();
        for (const char *name : c.fields) {
            const QString field = QString::fromUtf8(name);
            focus(field);
            ASSERT_EQ(focused(), field);
            key(edit(field), c.leave);
            ASSERT_NE(focused(), field);
        }
        key(form->focusWidget(), Qt::Key_F2);
        EXPECT_EQ(status(), u"Данните са обновени!"_s);
        EXPECT_TRUE(recordedMessages().entries.isEmpty());
        EXPECT_EQ(TestDir::read(file), before);
        form.reset();
    }
}

// The same stored values changed by the user: the purposes close up, the cut check empties
// the second storey's surplus cut with its box, and the use percentage follows the cuts.
TEST_F(FieldVisitsTest, TheSameValuesEditedAreWorkedOutAsEver)
{
    TPodotdelRec r = emptyRecord();
    r.PREDN[1] = 2;
    r.PRC = 150;
    twoStorey2Percentages(r);
    show(r);
    const QString purpose = text(u"editPREDN2"_s);
    ASSERT_FALSE(purpose.isEmpty());
    typeAndLeave(u"editPREDN2"_s, purpose, u"editSOB"_s);
    EXPECT_EQ(text(u"editPREDN1"_s), purpose);
    EXPECT_EQ(text(u"editPREDN2"_s), QString());

    recordedMessages().clear();
    typeAndLeave(u"editSECHP3"_s, u"20"_s, u"editOTD"_s);
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_EQ(recordedMessages().entries[0].text,
              u"Достигнат е максималния брой позиции (1) за въвеждане на проценти за сечи в етаж 2!\r\n"_s);
    EXPECT_EQ(text(u"editSECH4"_s), QString());
    EXPECT_EQ(text(u"editSECHP4"_s), QString());

    // The use percentage follows the first storey's cuts; the cell, read-only, takes its
    // "%" back when it is left.
    EXPECT_EQ(text(u"editPRC12"_s), u"10%"_s);
    focus(u"editPRC12"_s);
    EXPECT_EQ(text(u"editPRC12"_s), u"10"_s);
    focus(u"editOTD"_s);
    EXPECT_EQ(text(u"editPRC12"_s), u"10%"_s);
    key(form->focusWidget(), Qt::Key_F2);
    QList<TPodotdelRec> saved;
    ASSERT_TRUE(readOtdelRecords(OtdelFilePath(project.path(), r.OTD), saved));
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ((QList<int>{saved[0].PREDN[0], saved[0].PREDN[1]}), (QList<int>{2, 0}));
    EXPECT_EQ((QList<int>{saved[0].SECH[2], saved[0].SECHP[2], saved[0].SECH[3], saved[0].SECHP[3]}),
              (QList<int>{151, 20, 0, 0}));
    EXPECT_EQ(saved[0].PRC, 10);
}

// Entered from the keyboard a composition cell offers its whole text: 10 typed over a
// selected 7 replaces it digit by digit, in the participations of both compositions and
// in the density, and is saved so.
TEST_F(FieldVisitsTest, TenTypedOverASelectedSevenReplacesIt)
{
    const struct {
        const char *cell;
        int (*saved)(const TPodotdelRec &);
    } cases[] = {
        {"editUCH1", [](const TPodotdelRec &r) { return int(r.UCH[0]); }},
        {"editBS_UCH1", [](const TPodotdelRec &r) { return int(r.BS_UCH[0]); }},
        {"editPYL1", [](const TPodotdelRec &r) { return int(r.PYL[0]); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cell);
        TPodotdelRec r = emptyRecord();
        r.POLZV_MODE = 1;
        for (int i = 0; i < 2; ++i) {
            r.DRV[i] = r.BS_DRV[i] = quint8(i + 1);
            r.UCH[i] = r.BS_UCH[i] = quint8(i == 0 ? 7 : 3);
        }
        r.PYL[0] = 7;
        show(r);
        const QString cell = QString::fromUtf8(c.cell);
        focus(cell);
        ASSERT_EQ(selected(cell), u"7"_s);
        type(cell, u"10"_s);
        EXPECT_EQ(text(cell), u"10"_s);
        key(edit(cell), Qt::Key_F2);
        EXPECT_EQ(status(), u"Данните са обновени!"_s);
        QList<TPodotdelRec> saved;
        ASSERT_TRUE(readOtdelRecords(OtdelFilePath(project.path(), r.OTD), saved));
        ASSERT_EQ(saved.size(), 1);
        EXPECT_EQ(c.saved(saved[0]), 10);
        form.reset();
    }
}

// The field the form gives the focus as it opens is visited like any other: what is typed
// there is worked out when it is left, though nothing opens with the form.
TEST_F(FieldVisitsTest, WhatIsTypedInTheFirstFieldIsWorkedOutWhenItIsLeft)
{
    TPodotdelRec r = emptyRecord();
    r.SORT = 3;
    show(r);
    ASSERT_EQ(focused(), u"editSORT"_s);
    const QString shownSort = text(u"editSORT"_s);
    ASSERT_FALSE(shownSort.isEmpty());
    EXPECT_FALSE(form->PanelNames->isVisible());
    edit(u"editSORT"_s)->setCursorPosition(0);
    type(u"editSORT"_s, u"9"_s);
    ASSERT_EQ(text(u"editSORT"_s), u"9"_s + shownSort);
    focus(u"editSK"_s);
    // An assortment no entry names is emptied, as on leaving it after a visit.
    EXPECT_EQ(text(u"editSORT"_s), QString());
    EXPECT_TRUE(form->DataModified);
}

// A cut kind refused with its box keeps the focus with the refused text selected: the
// kind typed next replaces it.
TEST_F(FieldVisitsTest, ARefusedCutKindIsSelectedForTheNextOne)
{
    show(emptyRecord());
    BoxCloser boxes;
    focus(u"editSECH1"_s);
    type(u"editSECH1"_s, u"zzz"_s);
    focus(u"editOTD"_s);
    waitForForm();
    EXPECT_EQ(boxes.texts, QStringList{u"Невалиден код за вид сеч в позиция 1"_s});
    ASSERT_EQ(focused(), u"editSECH1"_s);
    EXPECT_EQ(selected(u"editSECH1"_s), u"zzz"_s);
    type(u"editSECH1"_s, u"x"_s);
    EXPECT_EQ(text(u"editSECH1"_s), u"x"_s);
}
