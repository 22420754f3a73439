/*
 * Drives the read-only viewer form on data files in scratch project folders. The tests check what
 * it shows, which controls it hides, how it pages, what it reports, and that it never changes a
 * file. Each test resets the global app state and the recorded message list, writes compartment
 * files with put() or writeOtdelRecords, and then opens one through start(). start() creates the
 * form from the program folder, hands it the file as its only argument and shows it. snapshot()
 * hashes every file of the project before and after, so equal maps prove that nothing was written,
 * added or removed. When QTA_SCREENSHOTS is set, it names a folder for pictures of the window.
 */
#include "core/app/AppState.h"
#include "core/app/UserMessages.h"
#include "core/forms/ControlTag.h"
#include "core/forms/FittedLineText.h"
#include "core/nomenclature/MainNomenclature.h"
#include "composition/FutureCompositionGrid.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/LetterCodes.h"
#include "core/record/SubcompartmentNames.h"
#include "editor/forms/EditStatusBar.h"
#include "platform/CodePage.h"
#include "platform/FileRead.h"
#include "singleviewer/forms/YrdViewerForm.h"
#include "support/TestFiles.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <sys/stat.h>

namespace {

// Every file under a folder with a hash of its bytes, to see that nothing changed.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    // Keyed by path, so a file that appears or disappears also makes two snapshots differ; MD5
    // only serves to tell contents apart.
    QMap<QString, QByteArray> files;
    // Hidden files and subfolders are included, so a file written anywhere under the project is
    // caught.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[path] = QCryptographicHash::hash(TestDir::read(path), QCryptographicHash::Md5);
    }
    return files;
}

class YrdViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The app state and the message list are global, so both are reset; otherwise a project
        // folder or a message left by one test would show up in the next.
        appState() = AppState{};
        recordedMessages().clear();
        ASSERT_TRUE(BuildPodotdelNames());
    }

    // Writes one compartment file holding one record per given name, each with area 15; an empty
    // list writes a file with no records.
    void put(uint16_t otdel, const QStringList &names)
    {
        QList<TPodotdelRec> records;
        for (const QString &n : names) {
            TPodotdelRec r;
            ClearPodotdelRecord(r);
            r.OTD = otdel;
            r.POD = PodotdelNameToCode(n);
            r.AREA = 15;
            records += r;
        }
        // An ASSERT inside this void helper ends only the helper; the failure is recorded and the
        // calling test goes on.
        ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(project.path(), otdel), records));
    }

    // A viewer started on the data file, shown.
    std::unique_ptr<YrdViewerForm> start(const QString &dataFile)
    {
        // EXPECT is used rather than ASSERT, since ASSERT needs a function returning void; a
        // failed start is still recorded and the form is returned for the test to inspect.
        auto form = std::make_unique<YrdViewerForm>();
        EXPECT_TRUE(form->ViewerFormCreate(QStringLiteral(QTA_PROGRAM_DIR)));
        EXPECT_TRUE(form->takeArguments({dataFile}));
        form->show();
        return form;
    }

    // A record with two rows (damages "123н" and "з2а"), an erosion site, and fields of
    // newer builds that the viewer's older form has no controls for.
    static TPodotdelRec fullRecord(uint16_t otdel)
    {
        TPodotdelRec r;
        ClearPodotdelRecord(r);
        r.OTD = otdel;
        r.POD = PodotdelNameToCode(QStringLiteral("а"));
        r.GTU = 1;
        r.AREA = 25;
        r.ZEM = 1;
        r.DRV[0] = 1;
        r.UCH[0] = 7;
        r.V[0] = 120;
        r.ZS[0] = 41424325;
        r.DRV[1] = 2;
        r.UCH[1] = 3;
        r.V[1] = 50;
        r.ZS[1] = 194212;
        r.BS_DRV[0] = 1;
        r.BS_UCH[0] = 10;
        r.MESTO = 131;
        r.EROZ_ST = 1;
        r.EROZTIP1 = 1;
        r.EROZVAL1 = 20;
        // Most fields from here on feed controls that ShowsTheDamageTextsAndOnlyTheFieldsOfItsForm
        // expects to stay hidden and empty despite these values.
        r.VGG = 1;
        r.SECHN = 1;
        r.SECHN2 = 2;
        r.PRC = 30;
        r.ZM2 = 5;
        r.PODRAST = 1;
        r.SR_KLAS_POJAR = 4;
        r.NOVOUSTOENA = 1;
        r.GR_STROEJ = 1;
        r.HMIN = 12;
        r.HMAX = 18;
        r.DMIN = 14;
        r.DMAX = 26;
        r.LESFOND = 1;
        r.SL = 3;
        return r;
    }

    QString shown(const YrdViewerForm &form) const
    {
        // Joins the compartment and subcompartment fields as "3/а", the form the paging tests
        // compare against.
        return form.field(QStringLiteral("editOTD"))->text() + QLatin1Char('/') + form.field(QStringLiteral("editPOD"))->text();
    }

    // The scratch folder each test uses as its project root.
    TestDir project;
};

} // namespace

TEST_F(YrdViewerTest, EndsSilentlyWithoutAnArgumentAndWithOneMessageForAMissingFile)
{
    YrdViewerForm form;
    ASSERT_TRUE(form.ViewerFormCreate(QStringLiteral(QTA_PROGRAM_DIR)));
    // Without an argument, start-up ends with no message at all.
    EXPECT_FALSE(form.takeArguments({}));
    EXPECT_TRUE(recordedMessages().texts().isEmpty());
    const QString missing = project.file(QStringLiteral("0/7.yrd"));
    // A missing file gives exactly one message naming its path.
    EXPECT_FALSE(form.takeArguments({missing}));
    EXPECT_EQ(recordedMessages().texts(), QStringList{QStringLiteral("Неможе да бъде намерен файл %1!").arg(missing)});
}

TEST_F(YrdViewerTest, CaptionFromTheProjectFileOrItsKeyNames)
{
    put(1, {QStringLiteral("а")});
    const QString data = OtdelFilePath(project.path(), 1);
    {
        auto form = start(data);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Лесоустройствени данни"));
        // The project folder is derived from where the data file lies and is kept as an absolute
        // path.
        EXPECT_EQ(form->ProjectDir, QDir(project.path()).absolutePath());
    }
    // A Windows-1251 project.ini whose section lacks the caption keys: the caption falls back to
    // the key names themselves.
    project.write(QStringLiteral("project.ini"), codepage::encodeWin1251(QStringLiteral("[Информация]\r\nдруго=1\r\n")));
    EXPECT_EQ(start(data)->windowTitle(), QStringLiteral("вид име година"));
}

TEST_F(YrdViewerTest, PagesThroughTheFileAndIntoTheNextCompartmentWritingNothing)
{
    put(3, {QStringLiteral("а"), QStringLiteral("б")});
    put(5, {QStringLiteral("в")});
    // With all three keys present, the caption joins their values with spaces.
    project.write(QStringLiteral("project.ini"),
                  codepage::encodeWin1251(QStringLiteral("[Информация]\r\nвид=ДГС\r\nиме=Проба\r\nгодина=2024\r\n")));
    // Taken before the viewer opens, so anything it writes, up to and including close, shows as a
    // difference.
    const auto before = snapshot(project.path());
    auto form = start(OtdelFilePath(project.path(), 3));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("ДГС Проба 2024"));
    EXPECT_EQ(shown(*form), QStringLiteral("3/а"));
    // PageDown steps through the records of compartment 3 and then on to 5, passing over the
    // number 4, which has no file.
    QTest::keyClick(form.get(), Qt::Key_PageDown);
    EXPECT_EQ(shown(*form), QStringLiteral("3/б"));
    QTest::keyClick(form.get(), Qt::Key_PageDown);
    EXPECT_EQ(shown(*form), QStringLiteral("5/в"));
    // F4 returns from compartment 5 to the first record of compartment 3.
    QTest::keyClick(form.get(), Qt::Key_F4);
    EXPECT_EQ(shown(*form), QStringLiteral("3/а"));

    // Typing changes nothing; closing writes nothing (no "zemname.dbf" either).
    QLineEdit *area = form->field(QStringLiteral("editSK"));
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->isReadOnly());
    form->close();
    EXPECT_EQ(snapshot(project.path()), before);
}

TEST_F(YrdViewerTest, StepsBackFromTheFileItWasGiven)
{
    put(2, {QStringLiteral("а")});
    put(9, {QStringLiteral("б")});
    auto form = start(OtdelFilePath(project.path(), 9));
    // Started on compartment 9, PageUp goes to 2, the nearest lower number that has a file.
    QTest::keyClick(form.get(), Qt::Key_PageUp);
    EXPECT_EQ(shown(*form), QStringLiteral("2/а"));
}

TEST_F(YrdViewerTest, AnEmptyFileShowsANewSubcompartment)
{
    put(4, {});
    auto form = start(OtdelFilePath(project.path(), 4));
    // An empty file still counts one new subcompartment in the first status panel.
    EXPECT_EQ(form->statusPanelText(0), QStringLiteral("подотдел: 1 от 1"));
}

TEST_F(YrdViewerTest, OnlyTheExitCommandIsOffered)
{
    put(1, {QStringLiteral("а")});
    auto form = start(OtdelFilePath(project.path(), 1));
    QStringList visible;
    // Only visible top-level menus are collected; the File menu must be the only one left.
    for (QAction *item : form->menuBar()->actions()) {
        if (item->isVisible())
            visible += item->text();
    }
    EXPECT_EQ(visible, QStringList{QStringLiteral("Файл")});
    for (QAction *item : form->findChildren<QAction *>()) {
        // Every action with control tag 0 must stay hidden; its objectName is printed to tell
        // which one failed.
        if (controlTag(item) == 0) {
            EXPECT_FALSE(item->isVisible()) << item->objectName().toStdString();
        }
    }
    // When the variable is set, a picture of the window is saved to that folder for a visual
    // check.
    if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS"))
        form->grab().save(qEnvironmentVariable("QTA_SCREENSHOTS") + QStringLiteral("/yrdviewer.png"));
}

// The calipering-sort and area-split buttons have no feature behind them in the viewer
// either: under the composition grid only the copy button stays.
TEST_F(YrdViewerTest, HidesTheButtonsWithoutAFeatureUnderTheComposition)
{
    put(3, {QStringLiteral("а")});
    auto form = start(OtdelFilePath(project.path(), 3));
    for (const char *name : {"btnKlupSort", "btnSpitAreaDvAll"}) {
        const QWidget *button = form->findChild<QWidget *>(QString::fromUtf8(name));
        ASSERT_NE(button, nullptr) << name;
        // isVisibleTo judges the widget against the form rather than the screen, so the result
        // does not depend on the window being mapped.
        EXPECT_FALSE(button->isVisibleTo(form.get())) << name;
    }
    EXPECT_TRUE(form->findChild<QWidget *>(QStringLiteral("btnCopySsToBs"))->isVisibleTo(form.get()));
}

TEST_F(YrdViewerTest, ShowsTheDamageTextsAndOnlyTheFieldsOfItsForm)
{
    ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(project.path(), 6), {fullRecord(6)}));
    // A project.ini with only the kind key.
    project.write(QStringLiteral("project.ini"), codepage::encodeWin1251(QStringLiteral("[Информация]\r\nвид=ДГС\r\n")));
    auto form = start(OtdelFilePath(project.path(), 6));
    EXPECT_EQ(form->field(QStringLiteral("editZS1"))->text(), QStringLiteral("123н"));
    EXPECT_EQ(form->field(QStringLiteral("editZS2"))->text(), QStringLiteral("з2а"));
    EXPECT_EQ(form->field(QStringLiteral("editZEM"))->text(), QStringLiteral("1"));
    EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("LabelZEM"))->text(), QStringLiteral("зем"));
    EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("LabelPojar"))->text(), QStringLiteral("пожар.кл"));
    for (const char *name : {"editVGG", "editSECHN", "editSECHN2", "editSECHN_PRC", "editZM2", "editHMIN", "editHMAX",
                             "editDMIN", "editDMAX", "editSL", "chbPodrast", "chbNovoustoena", "chbSTROEJ",
                             "chbLESFOND", "btnNotes"}) {
        // Each control must exist, be hidden within the form and hold nothing, even though the
        // record has a value for most of them.
        const QWidget *control = form->findChild<QWidget *>(QString::fromUtf8(name));
        ASSERT_NE(control, nullptr) << name;
        EXPECT_FALSE(control->isVisibleTo(form.get())) << name;
        if (const auto *edit = qobject_cast<const QLineEdit *>(control)) {
            EXPECT_TRUE(edit->text().isEmpty()) << name;
        }
        if (const auto *check = qobject_cast<const QCheckBox *>(control)) {
            EXPECT_FALSE(check->isChecked()) << name;
        }
    }

    // The marker is the one change a user can make; ticking it back leaves the record
    // unmodified, whatever the fields the form does not show hold.
    auto *mark = form->findChild<QCheckBox *>(QStringLiteral("chbMark"));
    // DataModified follows the difference from the loaded record: the first click sets it, and the
    // second click, which restores the value, clears it.
    mark->click();
    EXPECT_TRUE(form->DataModified);
    mark->click();
    EXPECT_FALSE(form->DataModified);

    // Four status panels: position, compartment area, messages and the modified mark. The
    // window is 1042 wide, 28 pixels short of the panels: the message panel gives them up
    // and the modified mark keeps its 50.
    ASSERT_EQ(form->StatusBar1->width(), 1042);
    // 150 + 150 + 692 + 50 = 1042; with the 28 pixels it gives up added back, the message panel
    // would be 720 wide. The last panel starts at 150 + 150 + 692 = 992.
    const QList<int> widths = {150, 150, 692, 50};
    for (int panel = 0; panel < widths.size(); ++panel)
        EXPECT_EQ(form->StatusBar1->panelRect(panel).width(), widths[panel]) << panel;
    EXPECT_EQ(form->StatusBar1->panelRect(3).left(), 992);
    if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS"))
        form->grab().save(qEnvironmentVariable("QTA_SCREENSHOTS") + QStringLiteral("/yrdviewer-record.png"));
}

// The largest damage value a record can hold gives the longest damage text (ten places,
// those of codes without a letter included); the viewer shows it whole or elided with the
// whole text in the cell's tooltip, never cut without a sign. A negative area is shown
// with its sign.
TEST_F(YrdViewerTest, TheLongestDamageTextAndANegativeAreaAreNotCut)
{
    TPodotdelRec r = fullRecord(6);
    // The largest qint64 is used as the damage value.
    r.ZS[0] = std::numeric_limits<qint64>::max();
    r.AREA = -15;
    ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(project.path(), 6), {r}));
    auto form = start(OtdelFilePath(project.path(), 6));
    QLineEdit *damage = form->field(QStringLiteral("editZS1"));
    const QString text = damage->text();
    // The field shows exactly the text that ZSValueToText makes for this value.
    EXPECT_EQ(text, ZSValueToText(r.ZS[0]));
    EXPECT_GE(text.size(), 10);
    // The text counts as whole when its rounded-up width plus one pixel fits within the field
    // width less 4 pixels; otherwise it must be elided, with the full text in the tooltip.
    const bool whole = std::ceil(QFontMetricsF(damage->font()).horizontalAdvance(text)) + 1 <= damage->width() - 4;
    EXPECT_TRUE(whole || (lineEditTextElided(damage) && damage->toolTip() == text))
        << text.toStdString() << " " << damage->font().pointSizeF() << " " << damage->toolTip().toStdString();
    // AREA -15 in tenths reads "-1.5", sign included.
    EXPECT_EQ(form->field(QStringLiteral("editArea"))->text(), QStringLiteral("-1.5"));
    if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS"))
        form->grab().save(qEnvironmentVariable("QTA_SCREENSHOTS") + QStringLiteral("/yrdviewer-longest-damage.png"));
}

// The viewer's cells take its 12-point font: a damage text of five letters and digits
// reads whole in it, without a smaller font, and the species of the group's longest screen
// text reads whole or elided with its tooltip.
TEST_F(YrdViewerTest, DamageTextsOfFiveCharactersReadWholeAtTheViewersFont)
{
    ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(project.path(), 6), {fullRecord(6)}));
    auto form = start(OtdelFilePath(project.path(), 6));
    QLineEdit *damage = form->field(QStringLiteral("editZS3"));
    // Three texts of five letters and digits each; every one must keep the 12-point font, stay
    // unelided and pass the same width check as above.
    for (const QString &text : {QStringLiteral("ж10жш"), QStringLiteral("н10мм"), QStringLiteral("909бз")}) {
        damage->setText(text);
        EXPECT_EQ(damage->font().pointSize(), 12) << text.toStdString();
        EXPECT_FALSE(lineEditTextElided(damage)) << text.toStdString();
        const int room = damage->width() - 4;
        EXPECT_LE(std::ceil(QFontMetricsF(damage->font()).horizontalAdvance(text)) + 1, room) << text.toStdString();
    }
    QString longest;
    // Finds the longest screen text among species names with a positive code.
    for (const TNameRec &entry : NameRecs) {
        if (entry.TIP == QLatin1String("dv") && entry.CODE > 0 && entry.EKRAN.size() > longest.size())
            longest = entry.EKRAN;
    }
    // The length is pinned at 16, so a change in the names table fails here rather than quietly
    // testing a shorter name.
    ASSERT_EQ(longest.size(), 16);
    // Checked in both the current and the future composition grids.
    for (const char *name : {"editDRV3", "editBS_DRV3"}) {
        QLineEdit *species = form->field(QString::fromUtf8(name));
        species->setText(longest);
        const bool whole = std::ceil(QFontMetricsF(species->font()).horizontalAdvance(longest)) + 1 <= species->width() - 4;
        EXPECT_TRUE(whole || (lineEditTextElided(species) && species->toolTip() == longest)) << name;
    }
    if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS"))
        form->grab().save(qEnvironmentVariable("QTA_SCREENSHOTS") + QStringLiteral("/yrdviewer-damage-species.png"));
}

TEST_F(YrdViewerTest, NoFieldOrGridCellTakesTypingEvenBesideAnErosionSite)
{
    ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(project.path(), 6), {fullRecord(6)}));
    auto form = start(OtdelFilePath(project.path(), 6));
    for (const char *name : {"editDRV1", "editUCH1", "editV1", "editPOLZ1", "editDRV3", "editMASOVA_PYLNOTA",
                             "editBS_DRV1", "editBS_UCH2", "editEROZ_ST", "editEROZTIP1", "editEROZVAL1",
                             "editEROZTIP2", "editSK", "editSECH1"}) {
        QLineEdit *edit = form->findChild<QLineEdit *>(QString::fromUtf8(name));
        ASSERT_NE(edit, nullptr) << name;
        const QString before = edit->text();
        EXPECT_TRUE(edit->isReadOnly()) << name;
        edit->setFocus();
        // Typing "9x" and then Backspace tries digits, letters and deletion; a read-only field
        // must keep its text through all three.
        QTest::keyClicks(edit, QStringLiteral("9x"));
        QTest::keyClick(edit, Qt::Key_Backspace);
        EXPECT_EQ(edit->text(), before) << name;
    }
    // No keystroke reached the record.
    EXPECT_FALSE(form->DataModified);
}

// "копирай от сег.съст." stays live in the viewer: the future grid on screen and the
// record in memory take the current first storey; the file keeps the stored one.
TEST_F(YrdViewerTest, CopyButtonRewritesTheFutureOnScreenAndInMemoryOnly)
{
    TPodotdelRec stored = fullRecord(6);
    stored.DRV[2] = 3; // a row without participation below the first storey
    TPodotdelRec next = fullRecord(6);
    next.POD = PodotdelNameToCode(QStringLiteral("б"));
    // Two records, so the paging at the end can leave the first one and come back to it.
    ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(project.path(), 6), {stored, next}));
    const auto before = snapshot(project.path());
    auto form = start(OtdelFilePath(project.path(), 6));
    const auto cell = [&form](const char *name) { return form->findChild<QLineEdit *>(QString::fromUtf8(name))->text(); };
    // Before the copy, the stored future composition has share 10 in its first row.
    ASSERT_EQ(cell("editBS_UCH1"), QStringLiteral("10"));

    QAbstractButton *button = form->findChild<QAbstractButton *>(QStringLiteral("btnCopySsToBs"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(button->isVisible());
    // The click copies the current rows' species and shares into the future grid row by row. 7 and
    // 3 replace 10 and nothing, row 3 gets a species with an empty share, and row 4 stays empty.
    QTest::mouseClick(button, Qt::LeftButton);

    EXPECT_EQ(cell("editBS_DRV1"), cell("editDRV1"));
    EXPECT_EQ(cell("editBS_UCH1"), QStringLiteral("7"));
    EXPECT_EQ(cell("editBS_DRV2"), cell("editDRV2"));
    EXPECT_EQ(cell("editBS_UCH2"), QStringLiteral("3"));
    EXPECT_EQ(cell("editBS_DRV3"), cell("editDRV3"));
    // Cursor position 0 keeps the start of the copied species text in view.
    EXPECT_EQ(form->findChild<QLineEdit *>(QStringLiteral("editBS_DRV3"))->cursorPosition(), 0);
    EXPECT_TRUE(cell("editBS_UCH3").isEmpty());
    EXPECT_TRUE(cell("editBS_DRV4").isEmpty());
    // The in-memory record holds the copied values, yet DataModified stays false and the project
    // files are unchanged.
    const TPodotdelRec &memory = form->CurrentPodotdel;
    EXPECT_EQ(memory.BS_DRV[0], 1);
    EXPECT_EQ(memory.BS_UCH[0], 7);
    EXPECT_EQ(memory.BS_DRV[1], 2);
    EXPECT_EQ(memory.BS_UCH[1], 3);
    EXPECT_EQ(memory.BS_DRV[2], 3);
    EXPECT_EQ(memory.DRV[0], 1) << "the current composition stays";
    EXPECT_FALSE(form->DataModified);
    EXPECT_EQ(snapshot(project.path()), before);

    // Paging away and back shows the stored future composition again.
    QTest::keyClick(form.get(), Qt::Key_PageDown);
    QTest::keyClick(form.get(), Qt::Key_PageUp);
    // 10 and an empty second species row are the values fullRecord stored, read back from the
    // file.
    EXPECT_EQ(cell("editBS_UCH1"), QStringLiteral("10"));
    EXPECT_TRUE(cell("editBS_DRV2").isEmpty());
    EXPECT_EQ(snapshot(project.path()), before);
}

TEST_F(YrdViewerTest, AFileOutsideANumberedFolderIsTheOnlyCompartment)
{
    QList<TPodotdelRec> records;
    for (const char *name : {"а", "б"}) {
        TPodotdelRec r;
        ClearPodotdelRecord(r);
        r.OTD = 17;
        r.POD = PodotdelNameToCode(QString::fromUtf8(name));
        records += r;
    }
    // A ".yrd" opened from a download folder: the path rule would look for "0/17.yrd".
    const QString loose = project.file(QStringLiteral("downloads/17.yrd"));
    QDir().mkpath(QFileInfo(loose).path());
    ASSERT_TRUE(writeOtdelRecords(loose, records));
    auto form = start(loose);
    EXPECT_EQ(shown(*form), QStringLiteral("17/а"));
    // PageUp from the first record has nowhere to go, so the view stays put.
    QTest::keyClick(form.get(), Qt::Key_PageUp);
    EXPECT_EQ(shown(*form), QStringLiteral("17/а"));
    // After two PageDowns the view is again on the first of the file's two records, as the status
    // panel confirms.
    QTest::keyClick(form.get(), Qt::Key_PageDown);
    QTest::keyClick(form.get(), Qt::Key_PageDown);
    EXPECT_EQ(shown(*form), QStringLiteral("17/а"));
    EXPECT_EQ(form->statusPanelText(0), QStringLiteral("подотдел: 1 от 2"));
    // F5 and F4 keep the same record, and the current path stays the loose file's absolute path.
    for (int key : {Qt::Key_F5, Qt::Key_F4}) {
        QTest::keyClick(form.get(), key);
        EXPECT_EQ(shown(*form), QStringLiteral("17/а"));
        EXPECT_EQ(form->CurrentOtdelPath, QFileInfo(loose).absoluteFilePath());
    }
    EXPECT_FALSE(form->IsNewPodotdel);
    // Paging did not create the numbered folder that the path rule would have looked in.
    EXPECT_FALSE(QDir(project.file(QStringLiteral("0"))).exists());
}

TEST_F(YrdViewerTest, AFolderOrAFifoIsNoDataFile)
{
    const QString fifo = project.file(QStringLiteral("pipe.yrd"));
    // mkfifo makes a named pipe with owner-only read and write permissions; it returns 0 on
    // success.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The project folder and the pipe both exist but are not regular files, and each gets the same
    // not-a-regular-file message.
    for (const QString &path : {project.path(), fifo}) {
        recordedMessages().clear();
        YrdViewerForm form;
        ASSERT_TRUE(form.ViewerFormCreate(QStringLiteral(QTA_PROGRAM_DIR)));
        EXPECT_FALSE(form.takeArguments({path}));
        EXPECT_EQ(recordedMessages().texts(),
                  QStringList{QStringLiteral("Неможе да бъде отворен файл %1! Файлът не е обикновен файл.").arg(path)});
    }
    // Only a name that leads nowhere is missing.
    recordedMessages().clear();
    YrdViewerForm form;
    ASSERT_TRUE(form.ViewerFormCreate(QStringLiteral(QTA_PROGRAM_DIR)));
    // A path that leads to nothing gets the not-found message instead.
    const QString missing = project.file(QStringLiteral("0/404.yrd"));
    EXPECT_FALSE(form.takeArguments({missing}));
    EXPECT_EQ(recordedMessages().texts(), QStringList{QStringLiteral("Неможе да бъде намерен файл %1!").arg(missing)});
}

// A data file that is a link to itself: the viewer names it with its reason before it
// ends, where it used to end without a window or a word.
TEST_F(YrdViewerTest, ALinkLoopIsNamedWithItsReasonBeforeTheEnd)
{
    put(2, {QStringLiteral("а")});
    const QString loop = OtdelFilePath(project.path(), 9);
    // The link target is relative to the link's own folder, so 9.yrd points at itself and
    // resolving it loops.
    ASSERT_TRUE(QFile::link(QStringLiteral("9.yrd"), loop));
    recordedMessages().clear();
    // start() is used so that the form still exists after the failure and can answer
    // startFailed().
    auto form = start(loop);
    EXPECT_EQ(recordedMessages().texts(),
              QStringList{QStringLiteral("Не може да бъде отворен файл %1 (твърде много символни връзки)").arg(loop)});
    EXPECT_TRUE(form->startFailed()) << "the viewer ends after the message";
}

// A file past the read limit exists: it is named too large, not missing. Sparse files,
// so the test costs no disk.
TEST_F(YrdViewerTest, AFileTooLargeToReadIsNamedAsSuch)
{
    const QString large = project.file(QStringLiteral("0/1.yrd"));
    QDir().mkpath(QFileInfo(large).path());
    // An empty file is created first, and resize then extends it without writing any data.
    QFile file(large);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Exactly at the limit the file is taken with no message; one byte more is refused with the
    // too-large message.
    for (const qint64 size : {kMaxReadFileSize, kMaxReadFileSize + 1}) {
        ASSERT_TRUE(QFile::resize(large, size));
        recordedMessages().clear();
        YrdViewerForm form;
        ASSERT_TRUE(form.ViewerFormCreate(QStringLiteral(QTA_PROGRAM_DIR)));
        const bool taken = form.takeArguments({large});
        EXPECT_EQ(taken, size == kMaxReadFileSize) << size;
        EXPECT_EQ(recordedMessages().texts(),
                  taken ? QStringList{}
                        : QStringList{QStringLiteral("Неможе да бъде отворен файл %1! Файлът е по-голям от 256 MB.").arg(large)});
    }
}

TEST_F(YrdViewerTest, ATableThatDoesNotOpenIsNamedWithItsFullPath)
{
    put(1, {QStringLiteral("а")});
    project.write(QStringLiteral("project.ini"), codepage::encodeWin1251(QStringLiteral("[Информация]\r\n")));
    const struct {
        const char *file;
        const char *table;
    } cases[] = {{"imoti.dbf", "имоти"}, {"podotd.dbf", "стари подотдели"}, {"zemname.dbf", "землища"}};
    for (const auto &c : cases) {
        // A fresh folder per case, holding copies of the data file and project.ini, so only the
        // one broken table differs between runs.
        TestDir folder;
        QDir().mkpath(folder.file(QStringLiteral("0")));
        QFile::copy(OtdelFilePath(project.path(), 1), folder.file(QStringLiteral("0/1.yrd")));
        folder.write(QStringLiteral("project.ini"), TestDir::read(project.file(QStringLiteral("project.ini"))));
        folder.write(QString::fromUtf8(c.file), "not a table");
        recordedMessages().clear();
        auto form = start(folder.file(QStringLiteral("0/1.yrd")));
        // Exactly one message box for the broken table.
        ASSERT_EQ(recordedMessages().entries.size(), 1) << c.file;
        const auto &box = recordedMessages().entries[0];
        // The message gives the path with the platform's separators.
        const QString path = QDir::toNativeSeparators(QDir(folder.path()).filePath(QString::fromUtf8(c.file)));
        const QString firstLine =
            QStringLiteral("Таблица %1 %2 неможе да бъде отворена!\n").arg(QString::fromUtf8(c.table), path);
        // The table's own reason follows on the next line, naming the file again.
        EXPECT_TRUE(box.text.startsWith(firstLine)) << box.text.toStdString();
        EXPECT_TRUE(box.text.mid(firstLine.size()).contains(path)) << box.text.toStdString();
        // All three cases expect the same caption.
        EXPECT_EQ(box.caption, QStringLiteral("Таблица ИМОТИ"));
        EXPECT_EQ(shown(*form), QStringLiteral("1/а")) << "start-up goes on";
    }
}

// The export of a description whose template the merge refuses: one error box with the
// reason, never the success box, and the earlier export stays as it was.
TEST_F(YrdViewerTest, ARefusedTemplateIsReportedAndWritesNothing)
{
    // A program folder holding only the two copied tables, plus a template written for each case.
    TestDir program;
    for (const char *table : {"names.dbf", "naturazones.dbf"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(QTA_PROGRAM_DIR "/") + QString::fromUtf8(table), program.file(QString::fromUtf8(table))));
    ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(project.path(), 6), {fullRecord(6)}));
    const QString earlier = project.write(QStringLiteral("page.rtf"), "earlier export");

    // The first case has an RTF group inside a marker, and the others a marker never closed with
    // >>; each reason names the offending marker.
    const struct {
        const char *templateText;
        const char *reason;
    } cases[] = {
        {"{\\rtf1 <<p_pod{\\b otd}>>}", "<<p_pod{\\b otd}>>"},
        {"{\\rtf1 \\par <<p_povr_lab \\par <<p_povr\\par}", "<<p_povr_lab не е затворен с >>"},
        {"{\\rtf1 <<p_gtu>> \\par <<p_povr\\par}", "<<p_povr не е затворен с >>"},
    };
    for (const auto &c : cases) {
        program.write(QStringLiteral("templates/taxopis_template.rtf"), c.templateText);
        YrdViewerForm form;
        ASSERT_TRUE(form.ViewerFormCreate(program.path()));
        ASSERT_TRUE(form.takeArguments({OtdelFilePath(project.path(), 6)}));
        form.show();
        recordedMessages().clear();
        // ExportDescription returns an empty string when the merge is refused, and the earlier
        // export it was given must keep its content.
        EXPECT_TRUE(form.ExportDescription(earlier, 2).isEmpty()) << c.templateText;
        ASSERT_EQ(recordedMessages().entries.size(), 1) << c.templateText;
        EXPECT_TRUE(recordedMessages().entries[0].text.contains(QString::fromUtf8(c.reason)))
            << recordedMessages().entries[0].text.toStdString();
        // The one message is an error box, not the success box.
        EXPECT_EQ(recordedMessages().entries[0].icon, UserMessages::Icon::Error);
        EXPECT_EQ(TestDir::read(earlier), "earlier export");
    }
}
