/*
 * Drives the TfrmSettings dialog through mouse clicks on its named child widgets and checks the
 * settings globals and the file that appState().SettingsPath points at. The fixture writes a small
 * Windows-1251 file, points the path at it and loads it, so the globals match the file before the
 * dialog shows. The tests cover which controls change the globals at once and which wait for OK
 * (Button1), that Cancel (Button2) leaves the file untouched, and that each show() reloads the
 * file.
 */
#include "core/TestOptions.h"
#include "core/app/AppState.h"
#include "core/app/Options.h"
#include "core/app/Settings.h"
#include "core/forms/TfrmSettings.h"
#include "platform/CodePage.h"
#include "platform/IniFile.h"
#include "support/DialogPlacement.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Three colour keys that differ from the defaults, and a [Проекти] entry that a save through the
// dialog must keep.
const QString kStoredColours = QStringLiteral(
    "[Цветове]\r\nетаж 0 фон=255\r\nнадлесни фон=65280\r\nгрешка текст=16711680\r\n"
    "[Проекти]\r\np1=Проект;/data/p\r\n");

class SettingsDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        restoreStartOptions();
        // The dialog member is built before this file exists, so the values it shows are read at
        // show().
        path = dir.write(QStringLiteral("settings.ini"), codepage::encodeWin1251(kStoredColours));
        appState().SettingsPath = path;
        LoadAppSettings(path);
    }
    void TearDown() override
    {
        restoreStartOptions();
        // Clearing the path keeps later code from writing into this test's temporary folder.
        appState().SettingsPath.clear();
    }

    // Looks a child up by object name anywhere below the dialog; a missing name is recorded as a
    // test failure and nullptr is returned.
    template <class T>
    T *control(const char *name)
    {
        auto *found = dialog.findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // A check box toggles only when its box or caption is hit, not the blank beside it.
    void tick(const char *name)
    {
        auto *box = control<QCheckBox>(name);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    QColor squareColor(const char *name) { return control<QToolButton>(name)->property("squareColor").value<QColor>(); }
    QByteArray fileBytes() const { return TestDir::read(path); }

    TestDir dir;
    QString path;
    TfrmSettings dialog;
};

} // namespace

TEST_F(SettingsDialog, ShowsTheStoredSettings)
{
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Настройки"));
    EXPECT_EQ(control<QTabWidget>("PageControl1")->currentIndex(), 0);
    // bgr0 shows етаж 0 фон=255 and bgr12 shows надлесни фон=65280 (0x00FF00); read as BGR, 255 is
    // red, 0x00FF00 green and the stored error text 16711680 (0xFF0000) blue.
    EXPECT_EQ(squareColor("bgr0"), QColor(255, 0, 0));  // rows without a storey
    EXPECT_EQ(squareColor("bgr12"), QColor(0, 255, 0)); // the overstorey
    EXPECT_EQ(squareColor("txt13"), QColor(0, 0, 255)); // error text
    EXPECT_EQ(squareColor("bgr14"), QColor(Qt::white));
    EXPECT_EQ(squareColor("txt16"), colorFromBgr(0x008000));
    EXPECT_EQ(control<QLineEdit>("editDEMO5")->text(), QStringLiteral("123"));
    EXPECT_FALSE(control<QCheckBox>("chbAutoLoadLastProject")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("chbFilterFOND")->isChecked());
}

TEST_F(SettingsDialog, RestoreDefaultsActsAtOnceAndCancelWritesNothing)
{
    const QByteArray before = fileBytes();
    dialog.show();
    // Restore defaults writes the globals at once, and ErrorTextColor goes from the file's
    // 16711680 back to 0.
    QTest::mouseClick(control<QPushButton>("btnSetDefaultEtajColors"), Qt::LeftButton);
    EXPECT_EQ(BgColors, DefaultBgColors);
    EXPECT_EQ(ErrorTextColor, 0);
    EXPECT_EQ(squareColor("bgr0"), colorFromBgr(DefaultBgColors[1]));
    QTest::mouseClick(control<QPushButton>("Button2"), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(BgColors, DefaultBgColors); // in force for the rest of the run

    // Opening the dialog again reloads the file, and its squares show what is in force.
    dialog.show();
    // show() read the file again, so BgColors[1] is back to 255 from етаж 0 фон.
    EXPECT_EQ(BgColors[1], 255);
    EXPECT_EQ(squareColor("bgr0"), QColor(255, 0, 0));
    QTest::mouseClick(control<QPushButton>("Button1"), Qt::LeftButton);
    EXPECT_EQ(IniFile(path).readInteger(QStringLiteral("Цветове"), QStringLiteral("етаж 0 фон"), 0), 255);
}

TEST_F(SettingsDialog, RestoreDefaultsThenOkWritesTheDefaults)
{
    dialog.show();
    QTest::mouseClick(control<QPushButton>("btnSetDefaultEtajColors"), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>("Button1"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    IniFile saved(path);
    EXPECT_EQ(saved.readInteger(QStringLiteral("Цветове"), QStringLiteral("етаж 0 фон"), 0), DefaultBgColors[1]);
    // The fallback -1 tells an absent key apart from a written 0.
    EXPECT_EQ(saved.readInteger(QStringLiteral("Цветове"), QStringLiteral("грешка текст"), -1), 0);
    // The [Проекти] section from kStoredColours survives the dialog's save.
    EXPECT_EQ(saved.readString(QStringLiteral("Проекти"), QStringLiteral("p1")), QStringLiteral("Проект;/data/p"));
}

TEST_F(SettingsDialog, CancelKeepsFilterChangesOutButAutoLoadActsAtOnce)
{
    const QByteArray before = fileBytes();
    dialog.show();
    tick("chbAutoLoadLastProject");
    EXPECT_EQ(AutoLoadLastProject, 1);
    dialog.PageControl1->setCurrentIndex(1);
    tick("chbFilterGTU");
    EXPECT_FALSE(control<QCheckBox>("chbFilterGTU")->isChecked());
    QTest::mouseClick(control<QPushButton>("Button2"), Qt::LeftButton);
    EXPECT_EQ(FilterUnique[5], 1);
    EXPECT_EQ(AutoLoadLastProject, 1);
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(SettingsDialog, UniqueValuesSwitchGatesTheCriteriaAndOkStoresThem)
{
    dialog.show();
    auto *unique = control<QCheckBox>("chbFilterValuesUniq");
    auto *group = control<QGroupBox>("GroupBox4");
    ASSERT_TRUE(unique->isChecked());
    const QList<QCheckBox *> boxes = group->findChildren<QCheckBox *>();
    ASSERT_EQ(boxes.size(), 15);

    dialog.PageControl1->setCurrentIndex(1);
    tick("chbFilterVG");
    tick("chbFilterFOND");
    // Switching unique values off disables every one of the 15 criteria boxes.
    tick("chbFilterValuesUniq");
    for (QCheckBox *box : boxes)
        EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
    QTest::mouseClick(control<QPushButton>("Button1"), Qt::LeftButton);

    // OK stores the switch and the two unticked criteria, which show up as indices 3 and 15 and as
    // вид гори in the file.
    EXPECT_EQ(FilterUniqueActive, 0);
    EXPECT_EQ(FilterUnique[3], 0);
    EXPECT_EQ(FilterUnique[15], 0);
    EXPECT_EQ(FilterUnique[1], 1);
    IniFile saved(path);
    const QString section = QStringLiteral("Филтри с уникални стойности");
    EXPECT_EQ(saved.readInteger(section, QStringLiteral("активен"), -1), 0);
    EXPECT_EQ(saved.readInteger(section, QStringLiteral("вид гори"), -1), 0);
    // Untouched criteria such as стопански клас stay 1 in the file.
    EXPECT_EQ(saved.readInteger(section, QStringLiteral("стопански клас"), -1), 1);

    // Opening again: the boxes follow the file, the territories box the run's flag.
    dialog.show();
    EXPECT_FALSE(control<QCheckBox>("chbFilterVG")->isChecked());
    EXPECT_FALSE(control<QCheckBox>("chbFilterFOND")->isChecked());
    EXPECT_FALSE(control<QCheckBox>("chbFilterSK")->isEnabled());
}

TEST_F(SettingsDialog, AutoLoadBoxLeftAsItIsForOtherValues)
{
    // Overwrites the fixture's file so the next show() reads the auto-load value 1.
    dir.write(QStringLiteral("settings.ini"),
              codepage::encodeWin1251(QStringLiteral("[Настройки]\r\nавтоматично зареждане на последния проект=1\r\n")));
    dialog.show();
    EXPECT_TRUE(control<QCheckBox>("chbAutoLoadLastProject")->isChecked());
    dialog.reject();
    dir.write(QStringLiteral("settings.ini"),
              codepage::encodeWin1251(QStringLiteral("[Настройки]\r\nавтоматично зареждане на последния проект=7\r\n")));
    dialog.show();
    // A value other than 0 and 1 is kept as read, and the box shows it as ticked without rewriting
    // it.
    EXPECT_EQ(AutoLoadLastProject, 7);
    EXPECT_TRUE(control<QCheckBox>("chbAutoLoadLastProject")->isChecked());
}

TEST_F(SettingsDialog, ColourSquareTakesTheChosenColourAndOkStoresIt)
{
    dialog.show();
    dialog.PageControl1->setCurrentIndex(2);
    const BgrColor before = BgColors[3];
    // The colour dialog is modal, so the click below blocks in its event loop; this zero-delay
    // timer runs inside that loop, sets the colour and accepts.
    QTimer::singleShot(0, [] {
        auto *picker = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr);
        picker->setCurrentColor(QColor(1, 2, 3));
        picker->accept();
    });
    QTest::mouseClick(control<QToolButton>("bgr2"), Qt::LeftButton);
    // The square and the editDEMO2 sample take the colour at once; bgr2 stands for BgColors[3],
    // the index for storey 2.
    EXPECT_EQ(squareColor("bgr2"), QColor(1, 2, 3));
    EXPECT_TRUE(control<QLineEdit>("editDEMO2")->styleSheet().contains(QColor(1, 2, 3).name()));
    EXPECT_EQ(BgColors[3], before); // the variables wait for "ОК"
    QTest::mouseClick(control<QPushButton>("Button1"), Qt::LeftButton);
    // QColor(1, 2, 3) stored as BGR puts blue 3 in the high byte: 0x030201.
    EXPECT_EQ(BgColors[3], 0x030201);
    EXPECT_EQ(IniFile(path).readInteger(QStringLiteral("Цветове"), QStringLiteral("етаж 2 фон"), 0), 0x030201);
}

// Shown again and again, also after its owner moved, the dialog opens centred on its
// owner: never where it stood before, nor a title bar lower each time.
TEST_F(SettingsDialog, OpensCentredOnItsOwnerAtEveryShowing)
{
    // Offsets of the dialog's centre from its owner's at three showings: the first within one
    // pixel, the later ones equal to it.
    const QList<QPoint> offsets = centreOffsetsAtShowings<TfrmSettings>();
    ASSERT_EQ(offsets.size(), 3);
    EXPECT_LE(offsets[0].manhattanLength(), 1) << offsets[0].x() << ", " << offsets[0].y();
    EXPECT_EQ(offsets[1], offsets[0]);
    EXPECT_EQ(offsets[2], offsets[0]);
}
