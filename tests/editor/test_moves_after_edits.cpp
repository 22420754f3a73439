// Moving on from a description the user is editing, by the move keys and the marked list:
// without the save question the record is read again and nothing is written; with it,
// the field being edited is left first, so a Yes saves what leaving the field works out,
// and a save the form refuses keeps the description shown for mending.

#include "EditingForm.h"

#include "core/app/Options.h"
#include "core/record/CompartmentFiles.h"
#include "editor/forms/TfrmPodotdeliMap.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kQuestion = u"Желаете ли запишете данните преди да продължите?"_s;

class MovesAfterEditsTest : public EditingFormTest {
protected:
    void TearDown() override
    {
        lists.reset();
        AskSaveBeforeMove = 0;
        EditingFormTest::TearDown();
    }

    // Pine over spruce with its stock entered by hand, and a second subcompartment; both
    // marked.
    static QList<TPodotdelRec> compartment()
    {
        TPodotdelRec r = pineOverSpruceByHand();
        r.MARK = 1;
        TPodotdelRec next = emptyRecord();
        next.MARK = 1;
        next.POD = PodotdelNameToCode(u"б"_s);
        next.AREA = 37;
        return {r, next};
    }

    QString path() const { return OtdelFilePath(project.path(), 5); }
    QString shown() const { return text(u"editOTD"_s) + u'/' + text(u"editPOD"_s); }
    QList<TPodotdelRec> saved() const
    {
        QList<TPodotdelRec> records;
        EXPECT_TRUE(readOtdelRecords(path(), records));
        return records;
    }

    // The compartment shown with the marked list open beside the form, on its first row.
    void showWithMarkedList()
    {
        ASSERT_TRUE(writeOtdelRecords(path(), compartment()));
        showDescriptionForm(form);
        lists = std::make_unique<TfrmPodotdeliMap>(form.get());
        form->NMenu_MarkedDataClick();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        ASSERT_EQ(shown(), u"5/а"_s);
    }

    // The area's text replaced by typing, the caret left in the field.
    void typeArea(const QString &area)
    {
        focus(u"editArea"_s);
        type(u"editArea"_s, QString());
        type(u"editArea"_s, area);
        ASSERT_EQ(focused(), u"editArea"_s);
    }

    void key(Qt::Key k) { QTest::keyClick(form->focusWidget(), k); }

    std::unique_ptr<TfrmPodotdeliMap> lists;
};

} // namespace

// As shipped the form asks nothing before a move: F7, the list's own buttons and its rows
// read the next record, and the edit in progress is not written anywhere.
TEST_F(MovesAfterEditsTest, WithoutTheQuestionTheListMovesOnAndWritesNothing)
{
    showWithMarkedList();
    const QByteArray before = TestDir::read(path());
    typeArea(u"12"_s);
    recordedMessages().clear();
    key(Qt::Key_F7);
    EXPECT_EQ(shown(), u"5/б"_s);
    EXPECT_TRUE(recordedMessages().entries.isEmpty());
    EXPECT_EQ(TestDir::read(path()), before);

    typeArea(u"9"_s);
    lists->GoPrev();
    EXPECT_EQ(shown(), u"5/а"_s);
    EXPECT_EQ(text(u"editArea"_s), u"10.0"_s);
    typeArea(u"8"_s);
    form->NMenu_MarkedDataClick();
    EXPECT_EQ(text(u"editArea"_s), u"10.0"_s);
    EXPECT_TRUE(recordedMessages().entries.isEmpty());
    EXPECT_EQ(TestDir::read(path()), before);
}

// With the question, Yes on F7 right after typing an area saves the record that leaving
// the area and saving gives: the rows' areas, stock per hectare and use follow the area.
TEST_F(MovesAfterEditsTest, YesOnF7SavesTheAreaAsLeavingItDoes)
{
    // The record as the user gets it by leaving the field and pressing F2.
    showWithMarkedList();
    typeArea(u"12"_s);
    focus(u"editSK"_s);
    key(Qt::Key_F2);
    ASSERT_EQ(status(), u"Данните са обновени!"_s);
    const TPodotdelRec left = saved()[0];
    ASSERT_EQ(left.AREA, 120);
    ASSERT_EQ(left.ARE[0], 120);
    ASSERT_EQ(left.VXA[0], 25);
    lists.reset();
    form.reset();

    AskSaveBeforeMove = 1;
    showWithMarkedList();
    typeArea(u"12"_s);
    recordedMessages().clear();
    recordedMessages().answer = UserMessages::Answer::Yes;
    key(Qt::Key_F7);
    EXPECT_EQ(recordedMessages().texts(), QStringList{kQuestion});
    EXPECT_EQ(shown(), u"5/б"_s);
    const QList<TPodotdelRec> records = saved();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(&records[0]), sizeof(TPodotdelRec)),
              QByteArray(reinterpret_cast<const char *>(&left), sizeof(TPodotdelRec)));
    EXPECT_EQ(records[1].AREA, 37);
}

// A value the record cannot hold refuses the save that Yes asked for: the description
// stays shown with the value selected for mending, nothing is written, and the mended
// value is saved into the same record.
TEST_F(MovesAfterEditsTest, ARefusedSaveOnF7StaysOnTheRecord)
{
    AskSaveBeforeMove = 1;
    showWithMarkedList();
    const QByteArray before = TestDir::read(path());
    recordedMessages().answer = UserMessages::Answer::Yes;
    focus(u"editBS_DRV1"_s);
    type(u"editBS_DRV1"_s, u"бб"_s);
    focus(u"editBS_ZALES1"_s);
    type(u"editBS_ZALES1"_s, u"7000"_s);
    recordedMessages().clear();
    key(Qt::Key_F7);
    ASSERT_EQ(recordedMessages().texts().size(), 2);
    EXPECT_EQ(recordedMessages().texts()[0], kQuestion);
    EXPECT_TRUE(recordedMessages().texts()[1].startsWith(u"Невалидна стойност \"7000\""_s));
    EXPECT_EQ(shown(), u"5/а"_s);
    EXPECT_EQ(focused(), u"editBS_ZALES1"_s);
    EXPECT_EQ(edit(u"editBS_ZALES1"_s)->selectedText(), u"7000"_s);
    EXPECT_EQ(TestDir::read(path()), before);

    type(u"editBS_ZALES1"_s, u"5"_s);
    key(Qt::Key_F2);
    EXPECT_EQ(status(), u"Данните са обновени!"_s);
    const QList<TPodotdelRec> records = saved();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].BS_ZALES_ROW[0], 50);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(&records[1]), sizeof(TPodotdelRec)),
              before.mid(sizeof(TPodotdelRec)));
}

// A field whose exit refuses its value keeps the focus: F7 then neither asks nor moves.
TEST_F(MovesAfterEditsTest, AFieldThatRefusesItsValueKeepsF7FromMoving)
{
    AskSaveBeforeMove = 1;
    showWithMarkedList();
    const QByteArray before = TestDir::read(path());
    focus(u"editSECH2"_s);
    type(u"editSECH2"_s, u"zzz"_s);
    recordedMessages().clear();
    key(Qt::Key_F7);
    EXPECT_EQ(recordedMessages().texts(), QStringList{u"Невалиден код за вид сеч в позиция 2"_s});
    EXPECT_EQ(shown(), u"5/а"_s);
    EXPECT_EQ(focused(), u"editSECH2"_s);
    EXPECT_EQ(TestDir::read(path()), before);
}
