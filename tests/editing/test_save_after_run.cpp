// The description form in the editing configuration beside the data manager: a run that
// changes the shown record while the form is open is not undone by the form's save,
// whether the user edits another field after the run or had unsaved edits before it.

#include "editor/EditingForm.h"

#include "core/app/ProgressAndLog.h"
#include "datamanager/forms/TfrmDataManager.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace {

class SaveAfterRunTest : public EditingFormTest {
protected:
    void SetUp() override
    {
        EditingFormTest::SetUp();
        appState().ProjectOpen = true;
        recordedMessages().answer = UserMessages::Answer::Yes;
        memoryMessageLog().clear();
        TPodotdelRec a = emptyRecord();
        a.OTD = 1;
        a.GTU = 1;
        a.AREA = 33;
        a.AGEMIN = 40;
        TPodotdelRec b = a;
        b.POD = PodotdelNameToCode(u"б"_s);
        ASSERT_TRUE(writeOtdelRecords(path(), {a, b}));
    }
    void TearDown() override
    {
        manager.close();
        EditingFormTest::TearDown();
    }

    static QString path() { return OtdelFilePath(appState().ProjectDir, 1); }
    QList<TPodotdelRec> stored() const
    {
        QList<TPodotdelRec> records;
        EXPECT_TRUE(readOtdelRecords(path(), records));
        return records;
    }

    // Данни → "Промяна на данни": ГТУ 01 → 04, "Замени", answered Yes.
    void replaceForestrySection()
    {
        manager.PageControl1->setCurrentIndex(9);
        showActive(&manager);
        auto *kind = manager.findChild<QComboBox *>(u"cbDataTypeReplace"_s);
        kind->setCurrentIndex(kind->findText(u"ГТУ"_s));
        auto *oldValue = manager.findChild<QComboBox *>(u"cbReplace1"_s);
        auto *newValue = manager.findChild<QComboBox *>(u"cbReplace2"_s);
        oldValue->setCurrentIndex(oldValue->findText(u"01"_s));
        newValue->setCurrentIndex(newValue->findText(u"04"_s));
        QTest::mouseClick(manager.findChild<QPushButton *>(u"btnDataReplace"_s), Qt::LeftButton);
        ASSERT_EQ(stored().at(0).GTU, 4);
        manager.close();
    }

    TfrmDataManager manager;
};

} // namespace

// The form shows 1 а; the run writes ГТУ 4; back in the form, which now shows 4, the
// uneven-stand maximum age takes 90 and F2 saves: the record holds both.
TEST_F(SaveAfterRunTest, AnEditAfterTheRunKeepsTheRunsValue)
{
    showDescriptionForm(form);
    ASSERT_EQ(text(u"editGTU"_s), u"1"_s);
    replaceForestrySection();
    showActive(form.get());
    EXPECT_EQ(text(u"editGTU"_s), u"4"_s);
    EXPECT_FALSE(form->DataModified);
    // QTA_GRAB_DIR: where a look at the form back after the run is saved.
    if (const QString grabs = qEnvironmentVariable("QTA_GRAB_DIR"); !grabs.isEmpty())
        form->grab().save(QDir(grabs).filePath(u"form-after-run.png"_s));

    enterText(u"editAGEMAX"_s, u"90"_s);
    QTest::keyClick(form->focusWidget(), Qt::Key_F2);
    EXPECT_EQ(status(), u"Данните са обновени!"_s);
    const QList<TPodotdelRec> after = stored();
    EXPECT_EQ((QList<int>{after[0].GTU, after[0].AGEMAX, after[0].AGEMIN, after[0].AREA}),
              (QList<int>{4, 90, 40, 33}));
    EXPECT_EQ(after[1].GTU, 4);
}

// The maximum age typed before the run and not saved: the form shows the run's value
// beside the user's own edit, still marked modified, and F2 stores both. The same when
// the form is not left at all and the save itself meets the changed file.
TEST_F(SaveAfterRunTest, UnsavedEditsBeforeTheRunAreKeptBesideTheRunsValue)
{
    for (const bool comeBackToTheForm : {true, false}) {
        SCOPED_TRACE(comeBackToTheForm);
        SetUp();
        showDescriptionForm(form);
        enterText(u"editAGEMAX"_s, u"90"_s);
        focus(u"editSORT"_s);
        ASSERT_TRUE(form->DataModified);
        if (comeBackToTheForm) {
            replaceForestrySection();
            showActive(form.get());
            EXPECT_EQ((QStringList{text(u"editGTU"_s), text(u"editAGEMAX"_s)}), (QStringList{u"4"_s, u"90"_s}));
            EXPECT_TRUE(form->DataModified);
        } else {
            TPodotdelRec changed = stored().at(0);
            changed.GTU = 4;
            changed.MARK = 1;
            ASSERT_TRUE(writeOtdelRecords(path(), {changed, stored().at(1)}));
        }
        QTest::keyClick(form->focusWidget(), Qt::Key_F2);
        EXPECT_EQ(status(), u"Данните са обновени!"_s);
        const TPodotdelRec after = stored().at(0);
        EXPECT_EQ((QList<int>{after.GTU, after.AGEMAX, after.AGEMIN}), (QList<int>{4, 90, 40}));
        EXPECT_EQ(after.MARK, comeBackToTheForm ? 0 : 1);
        EXPECT_EQ(text(u"editGTU"_s), u"4"_s);
        form.reset();
    }
}

// Another program writes the record while the form stays active: the next field the user
// clicks shows the file's values around the edit just typed.
TEST_F(SaveAfterRunTest, TheNextFieldEnteredShowsWhatAnotherProgramWrote)
{
    showDescriptionForm(form);
    focus(u"editAGEMAX"_s);
    type(u"editAGEMAX"_s, u"90"_s);
    TPodotdelRec changed = stored().at(0);
    changed.GTU = 4;
    changed.SKLOP = 7;
    ASSERT_TRUE(writeOtdelRecords(path(), {changed, stored().at(1)}));
    QTest::mouseClick(edit(u"editSORT"_s), Qt::LeftButton);
    ASSERT_EQ(focused(), u"editSORT"_s);
    EXPECT_EQ((QStringList{text(u"editGTU"_s), text(u"editSKLOP"_s), text(u"editAGEMAX"_s)}),
              (QStringList{u"4"_s, u"7"_s, u"90"_s}));
    EXPECT_TRUE(form->DataModified);
    // Nothing is written until the user saves.
    EXPECT_EQ(stored().at(0).AGEMAX, 0);
}
