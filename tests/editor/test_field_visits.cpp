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
    // The focus the window gives a field as it first opens is no visit.
    EXPECT_FALSE(visits.begin(&a, Qt::ActiveWindowFocusReason));
    EXPECT_FALSE(visits.end(&a, Qt::OtherFocusReason));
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
