/*
 * Tests for how print settings travel from the settings ini file to the printed pages and back.
 * readPrintSettings turns an IniFile into a PrintSettings value, with a fallback for each missing
 * or unusable key, and writePrintSettings stores one back. applyTaxOpisPrintSettings pushes the
 * description part onto a report's margins, font, copies, value labels and frame shapes. The
 * TfrmPrintSetting dialog fills its controls with LoadSettings and applies them with
 * ApplySettings. OK (Button1) applies the controls and saves them only when the save-as-default
 * box is checked; Cancel (Button2) rereads the file and applies it. The fixture points
 * appState().SettingsPath at its file and builds both report forms before the dialog.
 */
#include "core/app/AppState.h"
#include "core/app/UserMessages.h"
#include "platform/CodePage.h"
#include "platform/IniFile.h"
#include "printing/PrintSettings.h"
#include "printing/forms/TfrmPrintSetting.h"
#include "printing/forms/TfrmReportPredList.h"
#include "printing/forms/TfrmReportTaxOpis.h"
#include "support/DialogPlacement.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>

namespace {

// Parses the text into an IniFile that has no path, so settings can be read without writing a
// file.
IniFile iniOf(const QString &text)
{
    IniFile ini;
    ini.parse(text);
    return ini;
}

TEST(PrintSettings, DefaultsWithoutAFile)
{
    // An empty IniFile has no keys, so every field takes its fallback; comparing with
    // PrintSettings() shows these fallbacks equal the struct's own defaults.
    const PrintSettings s = readPrintSettings(IniFile());
    EXPECT_EQ(s, PrintSettings());
    EXPECT_EQ(s.taxOpis.leftMm, 20);
    EXPECT_EQ(s.taxOpis.rightMm, 20);
    EXPECT_EQ(s.taxOpis.topMm, 10);
    EXPECT_EQ(s.taxOpis.bottomMm, 10);
    EXPECT_EQ(s.taxOpis.fontName, "Arial");
    EXPECT_EQ(s.taxOpis.fontSize, 9);
    EXPECT_EQ(s.taxOpis.copies, 1);
    EXPECT_EQ(s.taxOpis.compositionFrameColor, 0);
    EXPECT_EQ(s.taxOpis.compositionFrameWidth, 1);
    EXPECT_FALSE(s.taxOpis.boldValues);
    EXPECT_EQ(s.predList.leftMm, 15);
    EXPECT_EQ(s.predList.bottomMm, 15);
    EXPECT_EQ(s.predList.copies, 1);
}

TEST(PrintSettings, OutOfRangeValuesReadAsTheirFallbacks)
{
    const struct {
        const char *value;
        int fontSize;
        int width;
    } cases[] = {{"8", 8, 1}, {"12", 12, 1}, {"14", 9, 1}, {"2", 9, 2}, {"3", 9, 3}, {"x", 9, 1}};
    for (const auto &c : cases) {
        const QString text = QStringLiteral("[печат таксационни описания]\nшрифт големина=%1\n"
                                            "рамка сегашен състав дебелина=%1\nполе ляво=250\nброй копия=0\n")
                                 .arg(c.value);
        const PrintSettings s = readPrintSettings(iniOf(text));
        EXPECT_EQ(s.taxOpis.fontSize, c.fontSize) << c.value;
        EXPECT_EQ(s.taxOpis.compositionFrameWidth, c.width) << c.value;
        // A left margin of 250 reads as 100 and zero copies as 1, whatever the case.
        EXPECT_EQ(s.taxOpis.leftMm, 100);
        EXPECT_EQ(s.taxOpis.copies, 1);
    }
}

TEST(PrintSettings, RoundTripKeepsTheOtherSections)
{
    TestDir dir;
    // Two unrelated sections, in Windows-1251 with CRLF line ends, must come through the write
    // untouched.
    const QString path = dir.write("settings.ini", codepage::encodeWin1251(u"[Настройки]\r\nклони=2\r\n[поточен печат]\r\nx=1\r\n"));
    PrintSettings s;
    s.taxOpis.leftMm = 25;
    s.taxOpis.fontName = "Liberation Serif";
    s.taxOpis.fontSize = 11;
    s.taxOpis.boldValues = true;
    s.taxOpis.cuttingFrameColor = 0x0000FF;
    s.taxOpis.cuttingFrameWidth = 3;
    s.taxOpis.copies = 2;
    s.predList.topMm = 5;
    // Zero copies of the summary sheet must survive the round trip, although zero description
    // copies read as 1.
    s.predList.copies = 0;
    IniFile ini(path);
    // Loading before writing is what keeps the other sections; the IniFile is saved whole.
    ini.load();
    writePrintSettings(ini, s);
    ASSERT_TRUE(ini.save());

    IniFile back(path);
    ASSERT_TRUE(back.load());
    EXPECT_EQ(readPrintSettings(back), s);
    EXPECT_EQ(back.readInteger("Настройки", "клони", 0), 2);
    EXPECT_EQ(back.readInteger("поточен печат", "x", 0), 1);
    // A bool is stored as the integer 1.
    EXPECT_EQ(back.readInteger("печат таксационни описания", "шрифт удебелен стойности", 0), 1);
}

TEST(PrintSettings, AppliedToTheDescriptionPage)
{
    TfrmReportTaxOpis form;
    TaxOpisPrintSettings s;
    s.leftMm = 25;
    s.topMm = 12;
    s.fontName = "Liberation Serif";
    s.fontSize = 10;
    s.boldValues = true;
    // The low byte is read as red, so 0x0000FF must come out as Qt::red on the shape.
    s.compositionFrameColor = 0x0000FF; // red as stored
    s.compositionFrameWidth = 2;
    // kColorNone leaves a transparent pen (alpha 0) on the cutting frame shape.
    s.cuttingFrameColor = kColorNone;
    s.copies = 3;
    applyTaxOpisPrintSettings(form.QRepTax, s);
    EXPECT_EQ(form.QRepTax.leftMarginMm, 25);
    EXPECT_EQ(form.QRepTax.topMarginMm, 12);
    EXPECT_EQ(form.QRepTax.baseFont.family, "Liberation Serif");
    EXPECT_EQ(form.QRepTax.baseFont.pointSize, 10);
    EXPECT_EQ(form.QRepTax.copies, 3);
    EXPECT_TRUE(form.control("QRL_SK")->font.bold);         // a header value
    EXPECT_TRUE(form.control("QRM_POVR")->font.bold);       // a footer value
    EXPECT_TRUE(form.control("QRL_SORT_EDR")->font.bold);   // an assortment value
    EXPECT_FALSE(form.control("QRM_ZASHTMEST")->font.bold); // no tag
    EXPECT_EQ(form.control("QRShape_SS_Head")->penColor, QColor(Qt::red));
    EXPECT_EQ(form.control("QRShape_SS_Head")->penWidth, 2);
    EXPECT_EQ(form.control("QRShape_SS_RowFoot")->penWidth, 2);
    EXPECT_EQ(form.control("QRShape_SORT1")->penColor.alpha(), 0);
    EXPECT_EQ(form.control("QRShape_SORT2")->penColor, QColor(Qt::black)); // the head box keeps its own

    // Clearing boldValues unbolds the tagged value labels again, but QRLPodotd keeps its own bold,
    // which the setting does not touch.
    s.boldValues = false;
    applyTaxOpisPrintSettings(form.QRepTax, s);
    EXPECT_FALSE(form.control("QRL_SK")->font.bold);
    EXPECT_TRUE(form.control("QRLPodotd")->font.bold);
}

class PrintSettingDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only three keys are set in the print sections, so every other field reads as its
        // fallback; the extra section must survive saves.
        path = dir.write("settings.ini",
                         codepage::encodeWin1251(u"[печат таксационни описания]\r\nполе ляво=22\r\nшрифт големина=8\r\n"
                                                 u"[печат предотделен лист]\r\nброй копия=4\r\n[Проекти]\r\n1=a\r\n"));
        appState().SettingsPath = path;
    }
    // Clearing the path stops later tests from reading this fixture's temporary file.
    void TearDown() override { appState().SettingsPath.clear(); }

    TestDir dir;
    QString path;
    TfrmReportTaxOpis tax;
    TfrmReportPredList predList;
    TfrmPrintSetting dialog;
};

TEST_F(PrintSettingDialog, LoadAndApplyAtStart)
{
    // Edit1 shows the description's left margin, ComboBox_FontSize1 its font size, and UpDown10
    // the summary sheet copies.
    dialog.LoadSettings(path);
    EXPECT_EQ(dialog.findChild<QLineEdit *>("Edit1")->text(), "22");
    EXPECT_EQ(dialog.findChild<QComboBox *>("ComboBox_FontSize1")->currentText(), "8");
    EXPECT_EQ(dialog.findChild<QSpinBox *>("UpDown10")->value(), 4);
    // Only ApplySettings, not loading, changes the reports.
    dialog.ApplySettings();
    EXPECT_EQ(tax.QRepTax.leftMarginMm, 22);
    EXPECT_EQ(tax.QRepTax.baseFont.pointSize, 8);
    EXPECT_EQ(predList.QRepPredList.copies, 4);
}

// Four different margins on each page, from the file at start and then from the dialog:
// each reaches the page as the margin it was set as.
TEST_F(PrintSettingDialog, FourDifferentMarginsReachEachPageAsSet)
{
    // Rewrites the fixture's file at the same path before the dialog loads it, with four different
    // margins per page, so a swapped margin shows as a wrong value.
    dir.write("settings.ini",
              codepage::encodeWin1251(u"[печат таксационни описания]\r\nполе ляво=11\r\nполе дясно=23\r\n"
                                      u"поле горе=7\r\nполе долу=31\r\n[печат предотделен лист]\r\nполе ляво=13\r\n"
                                      u"поле дясно=29\r\nполе горе=5\r\nполе долу=17\r\n"));
    struct Page {
        const char *name;
        const Report &report;
        std::array<const char *, 4> spins; // left, right, top, bottom
        std::array<int, 4> fromFile, fromDialog;
    };
    const Page pages[] = {
        {"description", tax.QRepTax, {"UpDown1", "UpDown2", "UpDown3", "UpDown4"}, {11, 23, 7, 31}, {13, 27, 17, 41}},
        {"summary sheet", predList.QRepPredList, {"UpDown6", "UpDown7", "UpDown8", "UpDown9"}, {13, 29, 5, 17},
         {19, 27, 9, 37}},
    };
    // The extra text names the page and the phase, so a failure says which of the eight values is
    // wrong.
    const auto expectMargins = [](const Page &page, const std::array<int, 4> &mm, const char *when) {
        EXPECT_EQ(page.report.leftMarginMm, mm[0]) << page.name << " " << when;
        EXPECT_EQ(page.report.rightMarginMm, mm[1]) << page.name << " " << when;
        EXPECT_EQ(page.report.topMarginMm, mm[2]) << page.name << " " << when;
        EXPECT_EQ(page.report.bottomMarginMm, mm[3]) << page.name << " " << when;
    };
    dialog.LoadSettings(path);
    dialog.ApplySettings();
    for (const Page &page : pages)
        expectMargins(page, page.fromFile, "from the file");

    dialog.show();
    for (const Page &page : pages) {
        for (int i = 0; i < 4; ++i)
            dialog.findChild<QSpinBox *>(page.spins[size_t(i)])->setValue(page.fromDialog[size_t(i)]);
    }
    // OK applies the spin boxes to both reports even though the save box stays unchecked.
    dialog.findChild<QPushButton *>("Button1")->click();
    for (const Page &page : pages)
        expectMargins(page, page.fromDialog, "from the dialog");
}

TEST_F(PrintSettingDialog, StandardMarginButtons)
{
    dialog.LoadSettings(path);
    // Moves both top margins off their standard values, so the standard margin buttons must
    // visibly restore them.
    dialog.findChild<QSpinBox *>("UpDown3")->setValue(40);
    dialog.findChild<QSpinBox *>("UpDown8")->setValue(40);
    dialog.findChild<QPushButton *>("BitBtn4")->click();
    dialog.findChild<QPushButton *>("BitBtn1")->click();
    // controlSettings reads the controls without applying them. After both buttons the margins are
    // standard again (description 20 left and 10 top, summary sheet 15 top), while the copies
    // loaded from the file stay 4.
    const PrintSettings s = dialog.controlSettings();
    EXPECT_EQ(s.taxOpis.leftMm, 20);
    EXPECT_EQ(s.taxOpis.topMm, 10);
    EXPECT_EQ(s.predList.topMm, 15);
    EXPECT_EQ(s.predList.copies, 4); // only the margins
}

TEST_F(PrintSettingDialog, OkWithoutSavingChangesThePrintoutsNotTheFile)
{
    dialog.LoadSettings(path);
    dialog.ApplySettings();
    dialog.show();
    dialog.findChild<QSpinBox *>("UpDown1")->setValue(18);
    dialog.findChild<QCheckBox *>("CheckBox_FontBold1")->setChecked(true);
    dialog.findChild<QPushButton *>("Button1")->click();
    // OK also hides the dialog.
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(tax.QRepTax.leftMarginMm, 18);
    EXPECT_TRUE(tax.control("QRL_SK")->font.bold);
    IniFile ini(path);
    ini.load();
    // Without the save box the file still holds 22.
    EXPECT_EQ(ini.readInteger("печат таксационни описания", "поле ляво", 0), 22);

    dialog.show();
    dialog.findChild<QCheckBox *>("CheckBox_SaveAsDefault")->setChecked(true);
    // With the box checked, OK writes 18 and leaves the unrelated section's key as it was.
    dialog.findChild<QPushButton *>("Button1")->click();
    ini.load();
    EXPECT_EQ(ini.readInteger("печат таксационни описания", "поле ляво", 0), 18);
    EXPECT_EQ(ini.readString("Проекти", "1"), "a");
}

// Margins between which no description fits, even at the smallest size, are refused when
// the settings are saved with OK, naming the two margins; the dialog stays open and the
// page and the file keep the margins they had. The page is 170 mm wide and its header and
// footer take 222 mm of the 297: the sides share 40 mm, the top and bottom 75.
TEST_F(PrintSettingDialog, MarginsThatLeaveNoRoomAreRefusedWhenSaved)
{
    dialog.LoadSettings(path);
    dialog.ApplySettings();
    const struct {
        int left, right, top, bottom;
        const char *refused; // the margins the message names
    } cases[] = {
        {25, 25, 10, 10, "ляво 25 mm и дясно 25 mm"},
        {21, 20, 10, 10, "ляво 21 mm и дясно 20 mm"},
        {20, 20, 10, 10, nullptr},
        {0, 40, 10, 10, nullptr},
        {20, 20, 40, 36, "горе 40 mm и долу 36 mm"},
        {20, 20, 40, 35, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << "/" << c.right << "/" << c.top << "/" << c.bottom);
        // The page margins and the file bytes before this click; a refusal must leave both exactly
        // so. After an accepted case these hold that case's values.
        const double left = tax.QRepTax.leftMarginMm, top = tax.QRepTax.topMarginMm;
        const QByteArray file = TestDir::read(path);
        dialog.show();
        dialog.findChild<QCheckBox *>("CheckBox_SaveAsDefault")->setChecked(true);
        const std::array<int, 4> values{c.left, c.right, c.top, c.bottom};
        const char *spins[] = {"UpDown1", "UpDown2", "UpDown3", "UpDown4"};
        for (size_t i = 0; i < 4; ++i)
            dialog.findChild<QSpinBox *>(spins[i])->setValue(values[i]);
        // Clearing first means only this click's messages are counted.
        recordedMessages().clear();
        dialog.findChild<QPushButton *>("Button1")->click();
        IniFile ini(path);
        ini.load();
        if (c.refused) {
            ASSERT_EQ(recordedMessages().entries.size(), 1);
            EXPECT_EQ(recordedMessages().entries[0].icon, UserMessages::Icon::Warning);
            EXPECT_TRUE(recordedMessages().entries[0].text.contains(QString::fromUtf8(c.refused)))
                << recordedMessages().entries[0].text.toStdString();
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(tax.QRepTax.leftMarginMm, left);
            EXPECT_EQ(tax.QRepTax.topMarginMm, top);
            EXPECT_EQ(TestDir::read(path), file);
            // Only the first case is captured as a screenshot.
            if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS") && &c == cases)
                dialog.grab().save(qEnvironmentVariable("QTA_SCREENSHOTS") + QStringLiteral("/settings-refused.png"));
            // A refused dialog stays open, so it is hidden before the next case shows it again.
            dialog.hide();
        } else {
            EXPECT_TRUE(recordedMessages().entries.isEmpty());
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(tax.QRepTax.leftMarginMm, c.left);
            EXPECT_EQ(tax.QRepTax.bottomMarginMm, c.bottom);
            EXPECT_EQ(ini.readInteger("печат таксационни описания", "поле ляво", 0), c.left);
        }
    }
}

TEST_F(PrintSettingDialog, CancelReturnsTheReportsToTheFile)
{
    dialog.LoadSettings(path);
    dialog.ApplySettings();
    dialog.show();
    dialog.findChild<QSpinBox *>("UpDown1")->setValue(18);
    // OK without saving leaves the file at 22, which Cancel must return to.
    dialog.findChild<QPushButton *>("Button1")->click(); // in force: 18, not saved
    EXPECT_EQ(tax.QRepTax.leftMarginMm, 18);

    // Cancel undoes that earlier OK as well as what was changed since: the file holds.
    dialog.show();
    dialog.findChild<QSpinBox *>("UpDown1")->setValue(44);
    dialog.findChild<QComboBox *>("ComboBox_FontSize1")->setCurrentText("12");
    dialog.findChild<QSpinBox *>("UpDown10")->setValue(7);
    dialog.findChild<QPushButton *>("Button2")->click();
    EXPECT_FALSE(dialog.isVisible());
    // Cancel rereads the file and applies it, so the margin, font size and copies come back as 22,
    // 8 and 4.
    EXPECT_EQ(tax.QRepTax.leftMarginMm, 22);
    EXPECT_EQ(tax.QRepTax.baseFont.pointSize, 8);
    EXPECT_EQ(predList.QRepPredList.copies, 4);
    // The controls are reset from the file too, not just the reports.
    EXPECT_EQ(dialog.findChild<QSpinBox *>("UpDown1")->value(), 22);

    // Whatever the file holds when Cancel is clicked.
    dir.write("settings.ini", codepage::encodeWin1251(u"[печат таксационни описания]\r\nполе ляво=5\r\n"));
    dialog.show();
    dialog.findChild<QPushButton *>("Button2")->click();
    EXPECT_EQ(tax.QRepTax.leftMarginMm, 5);
    EXPECT_EQ(tax.QRepTax.baseFont.pointSize, 9);
}

TEST_F(PrintSettingDialog, LayoutSwitchesReachThePage)
{
    // Showing the notes enables the notes controls and disables the NASOKA ones; hiding them does
    // the reverse.
    dialog.SetNotesVisible(true);
    EXPECT_TRUE(tax.control("QRM_INFO")->enabled);
    EXPECT_FALSE(tax.control("QRShape_NASOKA1")->enabled);
    dialog.SetNotesVisible(false);
    EXPECT_FALSE(tax.control("QRL_INFO")->enabled);
    EXPECT_TRUE(tax.control("QRLabel_NASOKA10")->enabled);

    const double soilTop = tax.control("QRM_SOIL")->top;
    dialog.SetOldPodLineVisible(true);
    // The second call with true must not move anything again: QRM_SOIL goes down 10 once, and
    // QRShape1 ends at 65.
    dialog.SetOldPodLineVisible(true);
    EXPECT_EQ(tax.control("QRM_SOIL")->top, soilTop + 10);
    EXPECT_EQ(tax.control("QRShape1")->top, 45 + 20);
    EXPECT_TRUE(tax.control("QRL_OLDPOD")->enabled);
    // Hiding the line puts QRM_SOIL back at its first top.
    dialog.SetOldPodLineVisible(false);
    EXPECT_EQ(tax.control("QRM_SOIL")->top, soilTop);
    EXPECT_FALSE(tax.control("QRL_OLDPOD")->enabled);
}

// Shown again and again, also after its owner moved, the dialog opens centred on its
// owner: never where it stood before, nor a title bar lower each time.
TEST_F(PrintSettingDialog, OpensCentredOnItsOwnerAtEveryShowing)
{
    // The offset of the dialog's centre from its owner's centre at each of three showings.
    const QList<QPoint> offsets = centreOffsetsAtShowings<TfrmPrintSetting>();
    ASSERT_EQ(offsets.size(), 3);
    // A Manhattan length of at most 1 allows rounding when halving odd sizes.
    EXPECT_LE(offsets[0].manhattanLength(), 1) << offsets[0].x() << ", " << offsets[0].y();
    EXPECT_EQ(offsets[1], offsets[0]);
    EXPECT_EQ(offsets[2], offsets[0]);
}

// "Настройки" on the printer page opens the system's printer set-up, whose button
// confirms the set-up: it prints nothing, so it does not say "Печат".
TEST_F(PrintSettingDialog, PrinterSetUpConfirmsWithASetUpWord)
{
    dialog.show();
    QString caption;
    QString title;
    // A zero-delay timer fires once the printer set-up's modal loop is running. It reads the title
    // and the OK caption, then rejects the dialog so the click can return.
    QTimer::singleShot(0, [&] {
        auto *setUp = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(setUp, nullptr);
        title = setUp->windowTitle();
        auto *buttons = setUp->findChild<QDialogButtonBox *>();
        ASSERT_NE(buttons, nullptr);
        caption = buttons->button(QDialogButtonBox::Ok)->text();
        if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS"))
            setUp->grab().save(qEnvironmentVariable("QTA_SCREENSHOTS") + QStringLiteral("/printer_setup.png"));
        setUp->reject();
    });
    // The click blocks until the modal set-up is closed, so caption and title are filled before
    // the checks below.
    dialog.findChild<QPushButton *>("ButtonPrintSettDialog")->click();
    EXPECT_EQ(caption, QStringLiteral("OK"));
    EXPECT_EQ(title, QStringLiteral("Настройки на принтера"));
}

} // namespace
