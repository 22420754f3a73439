// The form collected back into a record: a shown record checks as not modified, a typed
// change does, and a text that does not convert leaves the record untouched.

#include "core/app/AppState.h"
#include "core/app/Options.h"
#include "core/app/UserMessages.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/nomenclature/SideNomenclatures.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/LetterCodes.h"
#include "core/record/SubcompartmentNames.h"
#include "core/taxation/TaxTables.h"
#include "editor/forms/TfrmEdit.h"
#include "support/TestFiles.h"

#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

class RecordCollectTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(BuildPodotdelNames());
        InitLetterCodes();
        const QString program = QStringLiteral(QTA_PROGRAM_DIR);
        ASSERT_TRUE(LoadNames(program));
        ASSERT_TRUE(LoadNaturaZones(program));
        ASSERT_TRUE(LoadProSites(program));
        ASSERT_TRUE(LoadEkatte(program));
    }

    void SetUp() override
    {
        appState() = AppState{};
        appState().ExeDir = QStringLiteral(QTA_PROGRAM_DIR);
    }

    void TearDown() override
    {
        form.reset();
        appState() = AppState{};
    }

    void open(const QString &folder)
    {
        appState().ProjectDir = folder;
        form = std::make_unique<TfrmEdit>();
        form->show();
        // Wait until the window is exposed so that each check runs on a form that has really been
        // shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    // Each test gets its own temporary directory, where the record files or the generated demo are
    // written.
    TestDir dir;
    std::unique_ptr<TfrmEdit> form;
};

// Generates a 400-subcompartment demo project with the program's own generator, which must exit
// with 0, and then walks through it record by record.
TEST_F(RecordCollectTest, EveryDemoRecordChecksAsNotModifiedAfterItsShow)
{
    const QString demo = dir.file(QStringLiteral("demo"));
    ASSERT_EQ(QProcess::execute(QStringLiteral(QTA_PROGRAM_DIR "/qta-demo"),
                                {QStringLiteral("--out"), demo, QStringLiteral("--size"), QStringLiteral("400")}),
              0);
    open(demo);
    // The walk ends on the last record of the last compartment; the cap of 2000 keeps the loop
    // finite if moving next never reaches that record.
    const quint16 last = GetLastOtdel(demo);
    int shown = 0;
    while (shown < 2000) {
        ASSERT_TRUE(form->RecordShown);
        form->CheckModified();
        // On failure the message names the compartment and the cursor position of the record that
        // checked as modified.
        EXPECT_FALSE(form->DataModified) << form->CurrentOtdel << " " << form->Cursor.position();
        ++shown;
        if (form->CurrentOtdel == last && form->Cursor.position() + 1 == form->Cursor.count())
            break;
        form->MovePodotdel(TfrmEdit::kMoveNext);
    }
    EXPECT_GT(shown, 300);
}

// The demo is what a new user first saves: its records pass the save check with every
// switch on, with the sample region table, and without a question.
TEST_F(RecordCollectTest, EveryDemoRecordPassesTheSaveCheck)
{
    const QString demo = dir.file(QStringLiteral("demo"));
    ASSERT_EQ(QProcess::execute(QStringLiteral(QTA_PROGRAM_DIR "/qta-demo"),
                                {QStringLiteral("--out"), demo, QStringLiteral("--size"), QStringLiteral("80"),
                                 QStringLiteral("--seed"), QStringLiteral("5")}),
              0);
    loadTaxationTables(QStringLiteral(QTA_PROGRAM_DIR));
    ASSERT_FALSE(GoRegionTable.isEmpty());
    // Every validation switch is on, and any question the check asks is answered Cancel, so a
    // record passes only if the check never needs a user's answer.
    ValidateBeforeSave = ValidateAltitude = ValidateOrigin = ValidateSpeciesOrigin = ValidateDensity = 1;
    ValidateScheme = CutsLimitStorey1 = 1;
    recordedMessages().answer = UserMessages::Answer::Cancel;
    open(demo);
    const quint16 last = GetLastOtdel(demo);
    int checked = 0;
    while (checked < 2000) {
        // Messages are cleared for each record so that a failure lists only the texts raised by
        // that one record.
        recordedMessages().clear();
        const QString where = QStringLiteral("%1/%2").arg(form->CurrentOtdel).arg(form->Cursor.position());
        EXPECT_TRUE(form->ValidateDescription()) << where.toStdString() << ": "
                                                 << recordedMessages().texts().join(u'|').toStdString();
        ++checked;
        if (form->CurrentOtdel == last && form->Cursor.position() + 1 == form->Cursor.count())
            break;
        form->MovePodotdel(TfrmEdit::kMoveNext);
    }
    // With size 80 and seed 5 the walk must reach exactly 80 records before it stops at the last
    // one.
    EXPECT_EQ(checked, 80);
    // These switches, the answer and the region table are not reached through appState(), so
    // TearDown does not reset them and the test puts them back itself.
    ValidateBeforeSave = ValidateAltitude = ValidateOrigin = ValidateSpeciesOrigin = ValidateDensity = 0;
    ValidateScheme = CutsLimitStorey1 = 0;
    recordedMessages().answer = UserMessages::Answer::Ok;
    GoRegionTable = TaxTable();
}

TEST_F(RecordCollectTest, ATypedChangeIsModifiedAndABadNumberChangesNothing)
{
    // A zero-initialised record in compartment 5 with area 25 tenths, which the form shows as
    // "2.5".
    TPodotdelRec r{};
    r.OTD = 5;
    r.POD = PodotdelNameToCode(QStringLiteral("а"));
    r.AREA = 25;
    r.NADM_VIS = 700;
    ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(dir.path(), 5), {r}));
    open(dir.path());

    QLineEdit *area = form->field(QStringLiteral("editArea"));
    // "2.55" differs from the shown "2.5", so the form counts as modified; collecting it gives
    // 25.5 tenths, and the fraction is dropped to 25.
    area->setText(QStringLiteral("2.55"));
    form->CheckModified();
    EXPECT_TRUE(form->DataModified);
    ASSERT_TRUE(form->FormToRecord());
    EXPECT_EQ(+form->CurrentPodotdel.AREA, 25); // tenths, the fraction dropped

    area->setText(QStringLiteral("3.1"));
    // "7o0" has a letter o in place of a digit, so it does not convert, and the message quotes
    // that text.
    form->field(QStringLiteral("editNADM_VIS"))->setText(QStringLiteral("7o0"));
    const TPodotdelRec before = form->CurrentPodotdel;
    QString message;
    EXPECT_FALSE(form->FormToRecord(&message));
    EXPECT_TRUE(message.contains(QStringLiteral("7o0")));
    // The record is compared byte for byte with the copy taken before the call, so even the area
    // "3.1", which would convert, must not have been written.
    EXPECT_EQ(std::memcmp(&before, &form->CurrentPodotdel, sizeof before), 0);
}

TEST_F(RecordCollectTest, TwoDifferentNaturaZonesAreCollectedEachInItsOwnField)
{
    TPodotdelRec r{};
    r.OTD = 5;
    r.POD = PodotdelNameToCode(QStringLiteral("а"));
    r.GTU = 1;
    r.NATURA1 = 2;
    r.NATURA2 = 5;
    ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(dir.path(), 5), {r}));
    open(dir.path());
    // Zone codes 2 and 5 are shown as their zone texts in two separate fields, and collecting must
    // put each code back into its own field.
    EXPECT_EQ(form->field(QStringLiteral("editNATURA1"))->text(), QStringLiteral("BG0000209"));
    EXPECT_EQ(form->field(QStringLiteral("editNATURA2"))->text(), QStringLiteral("BG0002063"));
    form->CheckModified();
    EXPECT_FALSE(form->DataModified);
    ASSERT_TRUE(form->FormToRecord());
    EXPECT_EQ(+form->CurrentPodotdel.NATURA1, 2);
    EXPECT_EQ(+form->CurrentPodotdel.NATURA2, 5);
}

TEST_F(RecordCollectTest, APastedSubcompartmentKeepsTheNewNameAndIsModified)
{
    TPodotdelRec r{};
    r.OTD = 5;
    r.POD = PodotdelNameToCode(QStringLiteral("а"));
    r.AREA = 42;
    r.SK = 1;
    ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(dir.path(), 5), {r}));
    open(dir.path());

    // Pasting before anything has been copied only reports that no copied subcompartment data was
    // found.
    form->Menu_Paste_PodotdelClick();
    EXPECT_EQ(recordedMessages().entries.last().text, QStringLiteral("Не бяха открити копирани данни за подотдел!"));

    form->Menu_Copy_PodotdelClick();
    form->NewPodotdel();
    // The new subcompartment is named "б" before the paste, and the paste must keep that name
    // instead of the copied "а".
    form->field(QStringLiteral("editPOD"))->setText(QStringLiteral("б"));
    form->Menu_Paste_PodotdelClick();
    EXPECT_TRUE(form->IsNewPodotdel);
    EXPECT_TRUE(form->DataModified);
    EXPECT_EQ(form->field(QStringLiteral("editPOD"))->text(), QStringLiteral("б"));
    EXPECT_EQ(form->field(QStringLiteral("editOTD"))->text(), QStringLiteral("5"));
    // The copied area of 42 tenths appears as "4.2" on the form; the record itself is filled only
    // when FormToRecord collects it.
    EXPECT_EQ(form->field(QStringLiteral("editArea"))->text(), QStringLiteral("4.2"));
    EXPECT_EQ(+form->CurrentPodotdel.AREA, 0); // the record waits for the save
    ASSERT_TRUE(form->FormToRecord());
    EXPECT_EQ(+form->CurrentPodotdel.POD, PodotdelNameToCode(QStringLiteral("б")));
    EXPECT_EQ(+form->CurrentPodotdel.AREA, 42);
    EXPECT_EQ(+form->CurrentPodotdel.SK, 1);
}

} // namespace
