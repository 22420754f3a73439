// The description form writing its compartment file in the editing configuration,
// driven through its widgets: the save from the navigation panel (a new subcompartment
// inserted in order, a shown one rewritten in place), the delete and its question,
// "Нов подотдел", the question before F7 moves on, and the focus leaving
// the later fields of a group before a record is shown.

#include "EditingForm.h"

#include "core/app/AppState.h"
#include "core/app/Options.h"
#include "core/app/UserMessages.h"
#include "core/forms/FormRegistry.h"
#include "core/land/LandAreas.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/project/NotesTable.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "editor/forms/TfrmEdit.h"
#include "editor/forms/TfrmPodotdeliMap.h"
#include "platform/DbfTable.h"
#include "support/QStringPrinter.h"
#include "support/SyncFailure.h"
#include "support/TestFiles.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMap>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Builds one record of compartment otd with the given name, GTU 2 and the given area, which is
// stored in tenths: the default 10 reads back as "1.0" and 20 as "2.0". ClearPodotdelRecord runs
// first, so the fields not set here come from it rather than from whatever the local held.
TPodotdelRec record(quint16 otd, const QString &name, qint32 area = 10, bool marked = false)
{
    TPodotdelRec r;
    ClearPodotdelRecord(r);
    r.OTD = otd;
    r.POD = PodotdelNameToCode(name);
    r.GTU = 2;
    r.AREA = area;
    r.MARK = marked ? 1 : 0;
    return r;
}

// Returns the compartment file's records in file order. The result of readOtdelRecords is not
// checked, so a failed read shows up only as a list that differs from the expected one.
QList<TPodotdelRec> recordsIn(const QString &path)
{
    QList<TPodotdelRec> records;
    readOtdelRecords(path, records);
    return records;
}

// Names in file order, the form the order assertions compare against.
QStringList namesIn(const QString &path)
{
    QStringList names;
    for (const TPodotdelRec &r : recordsIn(path))
        names += PodotdelCodeToName(r.POD);
    return names;
}

class FormSaveTest : public ::testing::Test {
protected:
    // Built once for the whole suite, because record() and namesIn() convert between names and
    // codes through this table.
    static void SetUpTestSuite() { ASSERT_TRUE(BuildPodotdelNames()); }

    // Each test starts with no recorded messages, Yes as the automatic answer to every question,
    // fresh application state pointing at this test's temporary project, and an empty form
    // registry.
    void SetUp() override
    {
        recordedMessages().clear();
        recordedMessages().answer = UserMessages::Answer::Yes;
        appState() = AppState{};
        appState().ExeDir = QStringLiteral(QTA_PROGRAM_DIR);
        appState().ProjectDir = project.path();
        appState().ReadOnlyMode = false; // the editing configuration
        formRegistry() = FormRegistry{};
    }

    // The form is closed before the state it reads is reset. The globals EnterZemAfterPod and
    // AskSaveBeforeMove and the land-area and notes tables that single tests open outlive the
    // fixture, so they are put back here.
    void TearDown() override
    {
        closeForm();
        recordedMessages().answer = UserMessages::Answer::Ok;
        appState() = AppState{};
        EnterZemAfterPod = 0;
        AskSaveBeforeMove = 0;
        CloseZemTable();
        ClosePodotdNotesTable();
    }

    // An ASSERT inside a void helper returns only from the helper, so a failed write still lets
    // the calling test go on.
    void put(quint16 otd, const QList<TPodotdelRec> &records)
    {
        ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(project.path(), otd), records));
    }

    // Each name becomes a default record: area 10, GTU 2.
    void put(quint16 otd, const QStringList &names)
    {
        QList<TPodotdelRec> records;
        for (const QString &name : names)
            records += record(otd, name);
        put(otd, records);
    }

    // Another program's write: the file written over in place, under the same name and
    // inode, as a program that opens it for writing does.
    void writeInPlace(quint16 otd, const QList<TPodotdelRec> &records)
    {
        // WriteOnly truncates the existing file rather than replacing it, which keeps the same
        // name and inode that the comment above describes.
        QByteArray bytes;
        for (const TPodotdelRec &r : records)
            bytes += podotdelRecordBytes(r);
        QFile file(path(otd));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }

    // The list window is the form's child.
    void closeForm()
    {
        // The list window is reset first. Deleting the form would also delete its child window,
        // and the unique_ptr would then delete that window a second time.
        lists.reset();
        form.reset();
    }

    QString path(quint16 otd) const { return OtdelFilePath(project.path(), otd); }

    // The form is put in the registry before the list window is created with it as parent, so code
    // that reaches the form through the registry sees this instance.
    void showForm()
    {
        form = std::make_unique<TfrmEdit>();
        formRegistry().frmEdit = form.get();
        lists = std::make_unique<TfrmPodotdeliMap>(form.get());
        showActive(form.get());
    }

    QLineEdit *edit(const char *name) const { return form->field(QString::fromUtf8(name)); }
    // Gives "compartment/name", for example "3/б", the text every position check compares against.
    QString shown() const { return edit("editOTD")->text() + QLatin1Char('/') + edit("editPOD")->text(); }

    void key(int k)
    {
        // Keys go to the focused widget when there is one, as a user's press would, and fall back
        // to the form itself otherwise.
        QWidget *receiver = form->focusWidget() ? form->focusWidget() : form.get();
        QTest::keyClick(receiver, Qt::Key(k));
    }

    // Esc opens the navigation panel, Space in it saves.
    void saveByKeys()
    {
        key(Qt::Key_Escape);
        ASSERT_TRUE(form->PanelNavigation->isVisible());
        // The key carries the character " " as well as its code, and goes to MemoShorkeys, the
        // widget the panel reads keys from.
        QTest::sendKeyEvent(QTest::Click, form->MemoShorkeys, Qt::Key_Space, QStringLiteral(" "), Qt::NoModifier);
        EXPECT_FALSE(form->PanelNavigation->isVisible());
    }

    void trigger(const char *name) { form->findChild<QAction *>(QString::fromUtf8(name))->trigger(); }

    TestDir project;
    std::unique_ptr<TfrmEdit> form;
    std::unique_ptr<TfrmPodotdeliMap> lists;
};

} // namespace

TEST_F(FormSaveTest, SavingANewSubcompartmentInsertsItInOrderWithItsOwnSection)
{
    // For each case: the names already in compartment 3, the name added, the file order expected
    // after the save, and the position text. The cases fix the order the insert keeps, which is
    // not plain alphabetical: "я" stays before "а1", and "3" goes after "я1".
    const struct {
        QStringList before;
        QString added;
        QStringList after;
        QString position;
    } cases[] = {
        {{"а", "в"}, "б", {"а", "б", "в"}, "подотдел: 2 от 3"},
        {{"а", "я1"}, "3", {"а", "я1", "3"}, "подотдел: 3 от 3"},
        {{"я", "б1"}, "а1", {"я", "а1", "б1"}, "подотдел: 2 от 3"},
    };
    for (const auto &c : cases) {
        put(3, c.before);
        showForm();
        // A name the file does not hold opens a new, unsaved subcompartment, which the ASSERT
        // confirms before anything is typed.
        form->GoToOtdelPodotdel(3, c.added);
        ASSERT_TRUE(form->IsNewPodotdel);
        // "2.5" is stored as 25 tenths. GTU 4 goes only to the inserted record; the others keep 2,
        // unlike the rewrite in the next test.
        edit("editArea")->setText(QStringLiteral("2.5"));
        edit("editGTU")->setText(QStringLiteral("4"));
        saveByKeys();

        EXPECT_EQ(namesIn(path(3)), c.after) << c.added.toStdString();
        const QList<TPodotdelRec> records = recordsIn(path(3));
        for (const TPodotdelRec &r : records) {
            const bool added = PodotdelCodeToName(r.POD) == c.added;
            EXPECT_EQ(r.OTD, 3);
            EXPECT_EQ(r.GTU, added ? 4 : 2) << PodotdelCodeToName(r.POD).toStdString();
            // The unary plus hands EXPECT_EQ a copy of the field, since EXPECT_EQ takes its
            // arguments by reference.
            EXPECT_EQ(+r.AREA, added ? 25 : 10);
        }
        EXPECT_FALSE(form->IsNewPodotdel);
        EXPECT_EQ(shown(), QStringLiteral("3/") + c.added);
        // Panel 0 holds the position (б inserted between а and в is 2 of 3), and panel 2 holds the
        // outcome text.
        EXPECT_EQ(form->statusPanelText(0), c.position);
        EXPECT_EQ(form->statusPanelText(2), QStringLiteral("Данните са записани!"));
        EXPECT_FALSE(form->DataModified);
        closeForm();
    }
}

TEST_F(FormSaveTest, SavingAShownSubcompartmentRewritesItAndCarriesTheSectionIntoTheCompartment)
{
    put(3, {QStringLiteral("а"), QStringLiteral("б"), QStringLiteral("в")});
    put(7, {QStringLiteral("а")});
    // Compartment 7's bytes are kept, to show that the change spreading below stays within
    // compartment 3's file.
    const QByteArray otherBefore = TestDir::read(path(7));
    showForm();
    // PageDown from the first record, а, shows б.
    key(Qt::Key_PageDown);
    ASSERT_EQ(shown(), QStringLiteral("3/б"));
    edit("editArea")->setText(QStringLiteral("7.7"));
    edit("editGTU")->setText(QStringLiteral("5"));
    saveByKeys();

    const QList<TPodotdelRec> records = recordsIn(path(3));
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(+records[0].AREA, 10);
    // "7.7" is stored as 77 tenths, and only in the record shown.
    EXPECT_EQ(+records[1].AREA, 77);
    EXPECT_EQ(+records[2].AREA, 10);
    // GTU 5 reaches every record of compartment 3, not only the edited one.
    for (const TPodotdelRec &r : records)
        EXPECT_EQ(r.GTU, 5);
    EXPECT_EQ(TestDir::read(path(7)), otherBefore);
    EXPECT_EQ(shown(), QStringLiteral("3/б"));
    EXPECT_EQ(form->statusPanelText(0), QStringLiteral("подотдел: 2 от 3"));
    EXPECT_EQ(form->statusPanelText(2), QStringLiteral("Данните са обновени!"));

    // Saved again with the same section: only the record changes.
    edit("editArea")->setText(QStringLiteral("1.1"));
    saveByKeys();
    // "1.1" is stored as 11, and the first record keeps the GTU 5 it got from the earlier save.
    EXPECT_EQ(+recordsIn(path(3))[1].AREA, 11);
    EXPECT_EQ(recordsIn(path(3))[0].GTU, 5);
}

// Another program writes the compartment file in place after the form's new file is on
// the disk and before it takes the old one's place (a sync may take seconds on a stick or
// a share): the save, the insert and the delete are made again on the file as it is then,
// so that the other program's change of а stays beside the form's own.
TEST_F(FormSaveTest, AWriteBetweenTheSyncAndTheRenameIsKept)
{
    // For each case: the name, the action, the names expected afterwards, б's expected area (-1
    // once б is deleted), and the status text, which is empty for the delete case whose status is
    // not checked.
    const struct {
        const char *name;
        std::function<void()> act;
        QStringList after;
        qint32 areaOfB; // -1: gone
        QString status;
    } cases[] = {
        {"save",
         [this] {
             edit("editArea")->setText(QStringLiteral("7.7"));
             saveByKeys();
         },
         {"а", "б", "в"}, 77, "Данните са обновени!"},
        {"insert",
         [this] {
             form->GoToOtdelPodotdel(3, QStringLiteral("г"));
             ASSERT_TRUE(form->IsNewPodotdel);
             edit("editArea")->setText(QStringLiteral("2.5"));
             saveByKeys();
         },
         {"а", "б", "в", "г"}, 10, "Данните са записани!"},
        {"delete", [this] { form->N6->trigger(); }, {"а", "в"}, -1, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        put(3, {QStringLiteral("а"), QStringLiteral("б"), QStringLiteral("в")});
        showForm();
        key(Qt::Key_PageDown);
        ASSERT_EQ(shown(), QStringLiteral("3/б"));
        int writes = 0;
        {
            AfterSync afterSync([&](const std::string &synced) {
                // Only the first sync of a file whose name starts with "~3.yrd.qta-" triggers the
                // outside write. The other program therefore writes exactly once, after the form's
                // file is synced and before it is renamed.
                if (writes > 0 || !QFileInfo(QString::fromStdString(synced)).fileName().startsWith(u"~3.yrd.qta-"))
                    return;
                ++writes;
                QList<TPodotdelRec> records = recordsIn(path(3));
                // The outside change: а's area becomes 55, which the final file must still hold
                // beside the form's own change.
                records[0].AREA = 55;
                writeInPlace(3, records);
            });
            recordedMessages().clear();
            c.act();
        }
        // Exactly one outside write proves the action went through a sync of that temporary file.
        EXPECT_EQ(writes, 1);
        EXPECT_EQ(namesIn(path(3)), c.after);
        const QList<TPodotdelRec> records = recordsIn(path(3));
        ASSERT_FALSE(records.isEmpty());
        EXPECT_EQ(+records[0].AREA, 55);
        if (c.areaOfB >= 0) {
            EXPECT_EQ(+records[1].AREA, c.areaOfB);
        }
        if (!c.status.isEmpty()) {
            EXPECT_EQ(form->statusPanelText(2), c.status);
        }
        // Only the delete's question.
        EXPECT_EQ(recordedMessages().entries.size(), c.status.isEmpty() ? 1 : 0) << recordedMessages().texts().join(u'\n').toStdString();
        closeForm();
    }
}

TEST_F(FormSaveTest, F2SavesAsTheNavigationPanelSays)
{
    put(3, {QStringLiteral("а"), QStringLiteral("б")});
    showForm();
    edit("editArea")->setFocus();
    // "3.3" is stored as 33. After F2 the panel is hidden, N21 is enabled, and focus lands on
    // editSK.
    edit("editArea")->setText(QStringLiteral("3.3"));
    key(Qt::Key_F2);
    EXPECT_EQ(+recordsIn(path(3))[0].AREA, 33);
    EXPECT_EQ(form->statusPanelText(2), QStringLiteral("Данните са обновени!"));
    EXPECT_FALSE(form->PanelNavigation->isVisible());
    EXPECT_TRUE(form->N21->isEnabled());
    EXPECT_EQ(form->focusWidget(), edit("editSK"));
}

TEST_F(FormSaveTest, AValueTheRecordCannotHoldIsRefusedNamingItsField)
{
    // The ranges come from the field sizes: 0 to 255 for bytes, 0 to 65535 for words. The area
    // limit 214748364.7 is the largest qint32, 2147483647, read as tenths. Text that is not a
    // number, such as "abc", is refused like a number out of range.
    const struct {
        const char *field;
        QString typed;
        QString message;
    } cases[] = {
        {"editNAKLON", "-5", "Невалидна стойност \"-5\" за наклон (от 0 до 255)!"},
        {"editDMIN", "300", "Невалидна стойност \"300\" за неравн.диаметър (от 0 до 255)!"},
        {"editDMIN", "256", "Невалидна стойност \"256\" за неравн.диаметър (от 0 до 255)!"},
        {"editBS_B2", "555", "Невалидна стойност \"555\" за b в ред 2 на бъдещия състав (от 0 до 255)!"},
        {"editV1", "99999", "Невалидна стойност \"99999\" за V в ред 1 на сегашния състав (от 0 до 65535)!"},
        {"editV1", "65536", "Невалидна стойност \"65536\" за V в ред 1 на сегашния състав (от 0 до 65535)!"},
        {"editArea", "9999999999", "Невалидна стойност \"9999999999\" за площ (от 0 до 214748364.7)!"},
        {"editNADM_VIS", "abc", "Невалидна стойност \"abc\" за надм. височина (от 0 до 65535)!"},
        {"editSECHP1", "70000", "Невалидна стойност \"70000\" за сеч % (1) (от 0 до 65535)!"},
    };
    put(3, {QStringLiteral("а")});
    const QByteArray before = TestDir::read(path(3));
    for (const auto &c : cases) {
        showForm();
        recordedMessages().clear();
        edit(c.field)->setText(c.typed);
        // Called so that the refused value counts as an edit before the save is tried; the EXPECT
        // confirms it does.
        form->CheckModified();
        EXPECT_TRUE(form->DataModified) << c.field;
        key(Qt::Key_Escape);
        // The same keys as saveByKeys, written out so that each failure below carries the field
        // name.
        QTest::sendKeyEvent(QTest::Click, form->MemoShorkeys, Qt::Key_Space, QStringLiteral(" "), Qt::NoModifier);
        // A refused value leaves the file unchanged byte for byte, gives exactly one message,
        // shows the refusal text, and puts focus back on the field.
        EXPECT_EQ(TestDir::read(path(3)), before) << c.field;
        EXPECT_EQ(recordedMessages().texts(), QStringList{c.message}) << c.field;
        EXPECT_EQ(form->statusPanelText(2), TfrmEdit::kRefusedDescription) << c.field;
        EXPECT_EQ(form->focusWidget(), edit(c.field)) << c.field;
        EXPECT_FALSE(form->PanelNavigation->isVisible()) << c.field;
        closeForm();
    }
}

TEST_F(FormSaveTest, TheLargestValueAFieldHoldsIsSaved)
{
    const struct {
        const char *field;
        const char *typed;
        // Reads back the record field that the typed value lands in, for example V[0] for editV1.
        int (*stored)(const TPodotdelRec &);
    } cases[] = {
        {"editDMIN", "255", [](const TPodotdelRec &r) { return int(r.DMIN); }},
        {"editV1", "65535", [](const TPodotdelRec &r) { return int(r.V[0]); }},
    };
    // 255 and 65535 sit just below the 256 and 65536 refused in the previous test, and are stored
    // unchanged with no message.
    for (const auto &c : cases) {
        put(3, {QStringLiteral("а")});
        showForm();
        recordedMessages().clear();
        edit(c.field)->setText(QString::fromUtf8(c.typed));
        key(Qt::Key_F2);
        EXPECT_TRUE(recordedMessages().texts().isEmpty()) << c.field;
        EXPECT_EQ(form->statusPanelText(2), QStringLiteral("Данните са обновени!")) << c.field;
        ASSERT_EQ(recordsIn(path(3)).size(), 1);
        EXPECT_EQ(c.stored(recordsIn(path(3))[0]), QString::fromUtf8(c.typed).toInt()) << c.field;
        closeForm();
    }
}

// A cut kind's screen text that an earlier entry of the group takes as its short entry:
// old codes stay in real tables beside their successors.
TEST_F(FormSaveTest, AnUntouchedCodedFieldKeepsItsCodeWhereAnEarlierEntryAnswersItsText)
{
    loadFormNomenclatures();
    // Restore copies NameRecs and puts the copy back when the test ends, since the lines below
    // change the shared list.
    const struct Restore {
        QList<TNameRec> names = NameRecs;
        ~Restore() { NameRecs = names; }
    } restore;
    // Drops codes 50 and 171 of kind "vs", so that only the two records built below answer their
    // texts.
    NameRecs.removeIf([](const TNameRec &e) { return e.TIP == u"vs"_s && (e.CODE == 50 || e.CODE == 171); });
    // The old code 50 takes "ткс" as its entry text. The current code 171 shows "ткс" on screen,
    // and prepending the old code makes it the earlier entry answering that text.
    TNameRec old;
    old.TIP = u"vs"_s;
    old.CODE = 50;
    old.ENT1 = old.ENT2 = u"ткс"_s;
    old.EKRAN = u"с50"_s;
    old.PRINT = u"Техническа сеч (стар код)"_s;
    old.P[5] = 7;
    TNameRec current = old;
    current.CODE = 171;
    current.ENT1 = u"тк171"_s;
    current.ENT2.clear();
    current.EKRAN = u"ткс"_s;
    current.PRINT = u"Техническа сеч"_s;
    NameRecs.prepend(old);
    NameRecs.append(current);

    TPodotdelRec r = record(3, u"а"_s);
    // The stored cut is 171, which the form shows as its screen text "ткс".
    r.SECH[0] = 171;
    r.SECHP[0] = 10;
    r.POLZV_MODE = 1; // the standard use the form shows every other mode as
    put(3, QList<TPodotdelRec>{r});
    const QByteArray before = TestDir::read(path(3));
    showForm();
    ASSERT_EQ(edit("editSECH1")->text(), u"ткс"_s);
    EXPECT_FALSE(form->DataModified);
    key(Qt::Key_F2);
    EXPECT_EQ(form->statusPanelText(2), u"Данните са обновени!"_s);
    // With no edit, F2 must keep 171 byte for byte, although reading the text back would give 50.
    EXPECT_EQ(TestDir::read(path(3)), before) << "the untouched cut is saved as it was";
    EXPECT_EQ(edit("editSECH1")->text(), u"ткс"_s);

    // The kind typed is read back from its text, the first entry answering it.
    edit("editSECH1")->setFocus(Qt::OtherFocusReason);
    edit("editSECH1")->selectAll();
    // Typing the characters one by one makes a real edit, and Return commits it. The text is then
    // resolved to the first entry answering it, code 50.
    for (QChar c : u"ткс"_s)
        QTest::sendKeyEvent(QTest::Click, edit("editSECH1"), Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::keyClick(edit("editSECH1"), Qt::Key_Return);
    key(Qt::Key_F2);
    ASSERT_EQ(recordsIn(path(3)).size(), 1);
    EXPECT_EQ(recordsIn(path(3))[0].SECH[0], 50);
}

TEST_F(FormSaveTest, RowsAreSplitFromTheAreaAsItIsStored)
{
    loadFormNomenclatures();
    TPodotdelRec r = record(3, QStringLiteral("а"));
    // Two rows are filled, so the stored area has to be split between ARE[0] and ARE[1].
    r.UCH[0] = 7;
    r.UCH[1] = 3;
    r.DRV[0] = 1;
    r.DRV[1] = 2;
    put(3, QList<TPodotdelRec>{r});
    showForm();
    edit("editArea")->setFocus();
    // Two decimals, as no key lets the user type them: the record keeps 12.3.
    edit("editArea")->setText(QStringLiteral("12,35"));
    // Moving focus to editDMAX leaves the area field, so its text is taken before the save.
    edit("editDMAX")->setFocus();
    saveByKeys();
    const TPodotdelRec saved = recordsIn(path(3)).value(0);
    // "12,35" is stored as 123 tenths, and the two row areas add up to that stored 123.
    EXPECT_EQ(+saved.AREA, 123);
    EXPECT_EQ(saved.ARE[0] + saved.ARE[1], 123);
}

TEST_F(FormSaveTest, AnEmptyCompartmentNeverGetsABlankRecord)
{
    // No data: the form starts a new subcompartment of compartment 1, and PageDown
    // reopens that same empty compartment.
    showForm();
    ASSERT_TRUE(form->IsNewPodotdel);
    key(Qt::Key_PageDown);
    EXPECT_TRUE(form->IsNewPodotdel);
    saveByKeys();
    // No record is written while the name is empty; the file for compartment 1 stays empty and the
    // invalid-name message is shown.
    EXPECT_EQ(TestDir::read(path(1)), QByteArray());
    EXPECT_EQ(form->field(QStringLiteral("editPOD"))->text(), QString());
    EXPECT_TRUE(recordedMessages().texts().contains(QStringLiteral("Невалидно име на подотдел!")));

    // Once a name is typed, the same save writes one record under compartment 1.
    edit("editPOD")->setText(QStringLiteral("а"));
    saveByKeys();
    const QList<TPodotdelRec> records = recordsIn(path(1));
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].OTD, 1);
    EXPECT_EQ(PodotdelCodeToName(records[0].POD), QStringLiteral("а"));
}

TEST_F(FormSaveTest, AFullCompartmentRefusesANewSubcompartmentAndKeepsItsFile)
{
    // Names 1 to kMaxPodotdelsPerOtdel fill compartment 2 completely.
    QStringList names;
    for (int i = 1; i <= kMaxPodotdelsPerOtdel; ++i)
        names += QString::number(i);
    put(2, names);
    const QByteArray before = TestDir::read(path(2));
    showForm();
    form->GoToOtdelPodotdel(2, QStringLiteral("а"));
    ASSERT_TRUE(form->IsNewPodotdel);
    saveByKeys();
    // The refused insert leaves the file unchanged and keeps the form on the unsaved
    // subcompartment, with a warning as the last message.
    EXPECT_EQ(TestDir::read(path(2)), before);
    EXPECT_TRUE(form->IsNewPodotdel);
    ASSERT_FALSE(recordedMessages().entries.isEmpty());
    EXPECT_EQ(recordedMessages().entries.last().icon, UserMessages::Icon::Warning);
}

TEST_F(FormSaveTest, DeletingRemovesTheShownRecordAndShowsItsNeighbour)
{
    const struct {
        int pageDowns;
        QStringList after;
        QString shown;
        QString position;
    } cases[] = {
        {0, {"б", "в"}, "3/б", "подотдел: 1 от 2"},
        {2, {"а", "б"}, "3/б", "подотдел: 2 от 2"},
        {1, {"а", "в"}, "3/в", "подотдел: 2 от 2"},
    };
    for (const auto &c : cases) {
        put(3, {QStringLiteral("а"), QStringLiteral("б"), QStringLiteral("в")});
        {
            // Bytes appended after the records must survive the delete: the file has to still end
            // with "TAIL".
            QFile file(path(3));
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write("TAIL");
        }
        showForm();
        for (int i = 0; i < c.pageDowns; ++i)
            key(Qt::Key_PageDown);
        recordedMessages().clear();
        form->N6->trigger();
        ASSERT_EQ(recordedMessages().texts(),
                  QStringList{QStringLiteral("Сигурни ли сте че желаете да изтриете този подотдел?")});
        // The question offers Yes and No.
        EXPECT_EQ(recordedMessages().entries[0].buttons, UserMessages::Buttons::YesNo);
        EXPECT_EQ(namesIn(path(3)), c.after);
        EXPECT_TRUE(TestDir::read(path(3)).endsWith("TAIL"));
        EXPECT_EQ(shown(), c.shown);
        EXPECT_EQ(form->statusPanelText(0), c.position);
        closeForm();
    }
}

// Another program rewrites the compartment file in place while the form shows в: the
// delete removes в wherever the file now holds it, and nothing else; when the file no
// longer holds в as the form read it (changed or gone), nothing is deleted and the
// message says why.
TEST_F(FormSaveTest, DeletingRemovesTheSubcompartmentShownAsTheFileHoldsItAtTheWrite)
{
    // в is the third of seven names, so two PageDowns from а reach it.
    const QStringList shownFile{"а", "б", "в", "г", "д", "е", "ж"};
    const QString path3 = QDir::toNativeSeparators(path(3));
    const struct {
        const char *name;
        QStringList other; // what the other program writes; "в*": в with another area
        QStringList after; // empty: left as the other program wrote it
        QString shownAfter;
        QString position;
        QString message;
    } cases[] = {
        {"а taken out", {"б", "в", "г", "д", "е", "ж"}, {"б", "г", "д", "е", "ж"}, "3/г", "подотдел: 2 от 5", {}},
        {"я put in front", {"я", "а", "б", "в", "г", "д", "е", "ж"}, {"я", "а", "б", "г", "д", "е", "ж"}, "3/г",
         "подотдел: 4 от 7", {}},
        {"в changed", {"а", "б", "в*", "г", "д", "е", "ж"}, {}, "3/в", "подотдел: 3 от 7",
         DbfTable::changedOutsideText(path3)},
        {"в taken out", {"а", "б", "г", "д", "е", "ж"}, {}, "3/в", "подотдел: 3 от 7",
         QStringLiteral("Подотдел 3:в вече не е във файла %1 - променен е от друга програма. Данните не са записани!")
             .arg(path3)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        put(3, shownFile);
        showForm();
        key(Qt::Key_PageDown);
        key(Qt::Key_PageDown);
        ASSERT_EQ(shown(), QStringLiteral("3/в"));
        // The records as the file holds them, byte for byte.
        QMap<QString, TPodotdelRec> held;
        for (const TPodotdelRec &r : recordsIn(path(3)))
            held.insert(PodotdelCodeToName(r.POD), r);
        // я is not in the file; its record is built here so the "я put in front" case can use it.
        held.insert(QStringLiteral("я"), record(3, QStringLiteral("я")));
        QList<TPodotdelRec> other;
        for (const QString &name : c.other) {
            // "в*" is cut back to в, and its area is then set to 99, so the record no longer
            // matches what the form read.
            other += held.value(name.chopped(name.endsWith(u'*') ? 1 : 0));
            if (name.endsWith(u'*'))
                other.last().AREA = 99;
        }
        writeInPlace(3, other);
        const QByteArray written = TestDir::read(path(3));

        recordedMessages().clear();
        form->N6->trigger();
        // The question always comes first, followed by the refusal text when the case has one.
        QStringList told{QStringLiteral("Сигурни ли сте че желаете да изтриете този подотдел?")};
        if (!c.message.isEmpty())
            told += c.message;
        EXPECT_EQ(recordedMessages().texts(), told);
        if (c.after.isEmpty())
            EXPECT_EQ(TestDir::read(path(3)), written);
        else
            EXPECT_EQ(namesIn(path(3)), c.after);
        EXPECT_EQ(shown(), c.shownAfter);
        EXPECT_EQ(form->statusPanelText(0), c.position);
        closeForm();
    }
}

TEST_F(FormSaveTest, OnlyYesDeletes)
{
    put(3, {QStringLiteral("а"), QStringLiteral("б"), QStringLiteral("в")});
    const QByteArray before = TestDir::read(path(3));
    showForm();
    key(Qt::Key_PageDown);
    // No, and Escape or closing the box, which answer Cancel.
    for (UserMessages::Answer answer : {UserMessages::Answer::No, UserMessages::Answer::Cancel}) {
        recordedMessages().answer = answer;
        form->N6->trigger();
        EXPECT_EQ(TestDir::read(path(3)), before);
        EXPECT_EQ(shown(), QStringLiteral("3/б"));
    }
}

// The record shown before the new subcompartment comes back, wherever it stands.
TEST_F(FormSaveTest, DeletingANewSubcompartmentWritesNothingAndShowsTheRecordBefore)
{
    put(3, {QStringLiteral("а"), QStringLiteral("в"), QStringLiteral("г")});
    put(7, {QStringLiteral("а")});
    const QByteArray before = TestDir::read(path(3));
    const struct {
        int startOtd;
        int pageDowns;
        const char *back;
    } cases[] = {
        {3, 0, "3/а"}, {3, 1, "3/в"}, {3, 2, "3/г"},
        {7, 0, "3/г"}, // shown before in another compartment: the file's last record
    };
    for (const auto &c : cases) {
        showForm();
        form->GoToOtdel(c.startOtd);
        for (int i = 0; i < c.pageDowns; ++i)
            key(Qt::Key_PageDown);
        form->GoToOtdelPodotdel(3, QStringLiteral("б"));
        ASSERT_TRUE(form->IsNewPodotdel);
        form->N6->trigger();
        EXPECT_EQ(TestDir::read(path(3)), before);
        // The unsaved б is dropped without writing, and the form leaves the new-subcompartment
        // state.
        EXPECT_FALSE(form->IsNewPodotdel);
        EXPECT_EQ(shown(), QString::fromUtf8(c.back)) << c.startOtd << " " << c.pageDowns;
        closeForm();
    }
}

TEST_F(FormSaveTest, DeletingTheOnlyRecordLeavesANewSubcompartment)
{
    put(4, {QStringLiteral("а")});
    showForm();
    form->N6->trigger();
    // Deleting the only record empties the file, and the form falls back to a new subcompartment
    // at 1 of 1.
    EXPECT_EQ(TestDir::read(path(4)), QByteArray());
    EXPECT_TRUE(form->IsNewPodotdel);
    EXPECT_EQ(form->statusPanelText(0), QStringLiteral("подотдел: 1 от 1"));
}

TEST_F(FormSaveTest, NewSubcompartmentTakesTheNextFreeName)
{
    const struct {
        QStringList names;
        QString next;
        const char *focus;
    } cases[] = {
        {{"а", "и"}, "к", "editSK"},
        {{"щ"}, "ю", "editSK"},
        {{"а", "3"}, "4", "editVG"},
    };
    for (const auto &c : cases) {
        put(5, c.names);
        showForm();
        // From the compartment number: the field the form opened in would clear the
        // message as it is left.
        edit("editOTD")->setFocus();
        form->Menu_NewPodotd->trigger();
        EXPECT_TRUE(form->IsNewPodotdel);
        EXPECT_EQ(shown(), QStringLiteral("5/") + c.next);
        EXPECT_EQ(form->statusPanelText(2), QStringLiteral("Нов подотдел"));
        EXPECT_EQ(form->focusWidget(), edit(c.focus)) << c.next.toStdString();
        // Nothing is written until the save.
        EXPECT_EQ(namesIn(path(5)), c.names);
        saveByKeys();
        EXPECT_EQ(namesIn(path(5)).last(), c.next);
        closeForm();
    }
}

TEST_F(FormSaveTest, NewSubcompartmentProposesTheLandAreaLastSaved)
{
    // EnterZemAfterPod set to 1 sends focus to the land-area field when a new subcompartment
    // opens. The table knows 44 but not 7.
    EnterZemAfterPod = 1;
    ASSERT_TRUE(OpenZemTable(project.path()));
    addZem(44, QStringLiteral("02676"), QStringLiteral("гр. БАНСКО"));
    put(5, {QStringLiteral("а")});
    showForm();
    const auto label = [this](const char *name) { return form->findChild<QLabel *>(QString::fromUtf8(name)); };

    // Nothing saved yet: the land area waits empty under the plain caption.
    form->Menu_NewPodotd->trigger();
    EXPECT_EQ(form->focusWidget(), edit("editZEM"));
    EXPECT_EQ(edit("editZEM")->text(), QString());
    EXPECT_EQ(label("LabelZEM")->text(), QStringLiteral("зем"));
    EXPECT_TRUE(label("LabelEKNM")->isVisible());

    // Each land area saved is proposed, selected, under its settlement's name when the
    // table knows it, else under the plain caption.
    const struct {
        const char *zem;
        const char *caption;
        bool codeShown;
    } cases[] = {{"44", "гр. БАНСКО", false}, {"7", "зем", true}};
    for (const auto &c : cases) {
        edit("editZEM")->setText(QString::fromUtf8(c.zem));
        saveByKeys();
        ASSERT_FALSE(form->IsNewPodotdel) << c.zem;
        form->Menu_NewPodotd->trigger();
        EXPECT_EQ(form->focusWidget(), edit("editZEM")) << c.zem;
        EXPECT_EQ(edit("editZEM")->selectedText(), QString::fromUtf8(c.zem));
        EXPECT_EQ(label("LabelZEM")->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(label("LabelEKNM")->isVisible(), c.codeShown) << c.zem;
    }
}

TEST_F(FormSaveTest, NewSubcompartmentNeedsACompartmentAndAFreeName)
{
    QList<TPodotdelRec> last{record(5, QString())};
    // The only record holds the last name code, kPodotdelNameCount - 1, so no free name follows it
    // and the form asks for a name instead.
    last[0].POD = kPodotdelNameCount - 1;
    put(5, last);
    showForm();
    form->Menu_NewPodotd->trigger();
    EXPECT_EQ(recordedMessages().texts(), QStringList{QStringLiteral("Въведете име на подотдел!")});
    EXPECT_EQ(form->focusWidget(), edit("editPOD"));
    EXPECT_FALSE(form->IsNewPodotdel);

    const struct {
        QString typed;
        QString message;
    } cases[] = {
        {QString(), QStringLiteral("Въведете номер на отдел!")},
        {QStringLiteral("0"), QStringLiteral("Невалиден номер на отдел!")},
        {QStringLiteral("10000"), QStringLiteral("Невалиден номер на отдел!")},
    };
    for (const auto &c : cases) {
        recordedMessages().clear();
        edit("editOTD")->setText(c.typed);
        form->Menu_NewPodotd->trigger();
        // Leaving the name for the number may repeat the message; nothing else is said.
        EXPECT_EQ(recordedMessages().texts().value(0), c.message) << c.typed.toStdString();
        // Every recorded text is that same message.
        EXPECT_EQ(recordedMessages().texts().filter(c.message).size(), recordedMessages().texts().size());
        EXPECT_EQ(form->focusWidget(), edit("editOTD"));
    }
}

// F7 asks as the other move keys do, only where the option wants the question; the list's
// own buttons and rows never ask, and what they leave unsaved is read again from the file.
TEST_F(FormSaveTest, F7AsksWhereTheOptionSaysAndTheListRowsNever)
{
    // Both compartments' records are marked, so the marked list holds 3/а, 3/б and 7/а in that
    // order, and NMenu_MarkedDataClick opens it at 3/а.
    put(3, QList<TPodotdelRec>{record(3, QStringLiteral("а"), 10, true), record(3, QStringLiteral("б"), 20, true)});
    put(7, QList<TPodotdelRec>{record(7, QStringLiteral("а"), 30, true)});
    const QByteArray before3 = TestDir::read(path(3));
    const QByteArray before7 = TestDir::read(path(7));
    // AskSaveBeforeMove set to 1 turns the question on before a move.
    AskSaveBeforeMove = 1;
    showForm();
    form->NMenu_MarkedDataClick();
    ASSERT_EQ(shown(), QStringLiteral("3/а"));
    const QString question = QStringLiteral("Желаете ли запишете данните преди да продължите?");
    const auto typeArea = [this](const char *area) {
        edit("editArea")->setFocus();
        edit("editArea")->selectAll();
        QTest::keyClicks(edit("editArea"), QString::fromLatin1(area));
    };

    // Without edits the list moves on without a word.
    recordedMessages().clear();
    key(Qt::Key_F7);
    EXPECT_EQ(shown(), QStringLiteral("3/б"));
    EXPECT_TRUE(recordedMessages().texts().isEmpty());

    // No: the edit is dropped, but only after the question.
    typeArea("9.9");
    recordedMessages().answer = UserMessages::Answer::No;
    key(Qt::Key_F7);
    EXPECT_EQ(recordedMessages().texts(), QStringList{question});
    // The caption names the record being left, 3:б. Answering No drops "9.9" and moves on to 7/а.
    EXPECT_EQ(recordedMessages().entries[0].caption, QStringLiteral("Запис на данни [3:б]"));
    EXPECT_EQ(shown(), QStringLiteral("7/а"));

    // The list's own button asks nothing: the record is read again as it is stored.
    recordedMessages().clear();
    recordedMessages().answer = UserMessages::Answer::Yes;
    typeArea("4.4");
    // GoPrev returns to 3/б without asking. The typed "4.4" is dropped, and the area shows the
    // stored 20 tenths as "2.0".
    lists->GoPrev();
    EXPECT_TRUE(recordedMessages().texts().isEmpty());
    EXPECT_EQ(shown(), QStringLiteral("3/б"));
    EXPECT_EQ(edit("editArea")->text(), QStringLiteral("2.0"));
    EXPECT_EQ(TestDir::read(path(3)), before3);
    EXPECT_EQ(TestDir::read(path(7)), before7);
}

// A new subcompartment saved on the way to a typed compartment ("Да" to the question) is
// written into the file that was open, under that file's compartment number; the other
// compartment's file is left as it was.
TEST_F(FormSaveTest, ANewSubcompartmentSavedOnTheWayToAnotherCompartmentStaysInItsOwn)
{
    loadFormNomenclatures();
    put(5, {QStringLiteral("а"), QStringLiteral("б"), QStringLiteral("в")});
    put(6, {QStringLiteral("а")});
    const QByteArray before6 = TestDir::read(path(6));
    AskSaveBeforeMove = 1;
    showForm();
    ASSERT_EQ(shown(), QStringLiteral("5/а"));
    // F3 moves focus to the name field, where typing я and pressing Return opens it as a new
    // subcompartment of compartment 5.
    key(Qt::Key_F3);
    ASSERT_EQ(form->focusWidget(), edit("editPOD"));
    QTest::sendKeyEvent(QTest::Click, edit("editPOD"), Qt::Key_unknown, QStringLiteral("я"), Qt::NoModifier);
    key(Qt::Key_Return);
    ASSERT_TRUE(form->IsNewPodotdel);
    ASSERT_EQ(shown(), QStringLiteral("5/я"));
    ASSERT_EQ(form->focusWidget(), edit("editSK"));
    QTest::sendKeyEvent(QTest::Click, edit("editSK"), Qt::Key_unknown, QStringLiteral("виг"), Qt::NoModifier);
    key(Qt::Key_Return);
    ASSERT_FALSE(edit("editSK")->text().isEmpty());
    // Its notes go with it.
    ASSERT_TRUE(CreatePodotdNotesTable(project.path()));
    ASSERT_TRUE(OpenPodotdNotesTable(project.path()));
    form->btnNotesClick();
    edit("EditNotesRow1")->setFocus();
    QTest::sendKeyEvent(QTest::Click, edit("EditNotesRow1"), Qt::Key_unknown, QStringLiteral("бележка"), Qt::NoModifier);

    edit("editOTD")->setFocus();
    edit("editOTD")->selectAll();
    QTest::keyClicks(edit("editOTD"), QStringLiteral("6"));
    recordedMessages().clear();
    recordedMessages().answer = UserMessages::Answer::Yes;
    // Return in the number field triggers the question, and Yes saves я before the form moves to
    // compartment 6.
    key(Qt::Key_Return);
    EXPECT_EQ(recordedMessages().texts(),
              QStringList{QStringLiteral("Желаете ли запишете данните преди да продължите?")});

    const QList<TPodotdelRec> in5 = recordsIn(path(5));
    // я lands after в, under OTD 5, with its SK set and its notes under 5/я. Compartment 6's file
    // and notes stay untouched.
    ASSERT_EQ(namesIn(path(5)), (QStringList{"а", "б", "в", "я"}));
    for (const TPodotdelRec &r : in5)
        EXPECT_EQ(r.OTD, 5) << PodotdelCodeToName(r.POD).toStdString();
    EXPECT_NE(in5[3].SK, 0);
    EXPECT_EQ(TestDir::read(path(6)), before6);
    EXPECT_EQ(shown(), QStringLiteral("6/а"));
    EXPECT_EQ(GetPodotdNotesRows(5, QStringLiteral("я"))[0], QStringLiteral("бележка"));
    EXPECT_FALSE(HasPodotdNotes(6, QStringLiteral("я")));
}

TEST_F(FormSaveTest, FocusLeavesTheLaterFieldsOfAGroupBeforeARecordIsShown)
{
    put(3, {QStringLiteral("а"), QStringLiteral("б")});
    showForm();
    const struct {
        const char *focused;
        const char *after;
    } cases[] = {
        {"editPREDN3", "editPREDN1"}, {"editEROZTIP2", "editMESTO"}, {"editSECH9", "editSECH1"},
        {"editSECHP2", "editSECHP1"}, {"editVG", "editVG"},
    };
    for (const auto &c : cases) {
        // Enabled first, because a disabled field cannot take focus and the ASSERT would then
        // fail.
        edit(c.focused)->setEnabled(true);
        edit(c.focused)->setFocus();
        ASSERT_EQ(form->focusWidget(), edit(c.focused));
        // The move is made directly, so the focus change comes from showing a record and not from
        // a key.
        form->MovePodotdel(TfrmEdit::kMoveFirst);
        EXPECT_EQ(form->focusWidget(), edit(c.after)) << c.focused;
    }
}
