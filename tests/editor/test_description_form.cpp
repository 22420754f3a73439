// The description form's shell driven through its widgets: layout, keys in both
// configurations, the navigation panel, the status bar and the export names.

#include "EditingForm.h"

#include "core/app/AppState.h"
#include "core/app/QtTranslations.h"
#include "core/app/Options.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "core/app/UserMessages.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/nomenclature/SideNomenclatures.h"
#include "core/forms/ControlTag.h"
#include "core/forms/FittedLineText.h"
#include "core/forms/FormRegistry.h"
#include "core/forms/MessageBoxSink.h"
#include "core/forms/ProgramStyle.h"
#include "editor/ExportFileName.h"
#include "editor/forms/EditStatusBar.h"
#include "editor/forms/FormControls.h"
#include "editor/forms/TfrmEdit.h"
#include "printing/forms/TfrmReportTaxOpis.h"
#include "support/FileSizeLimit.h"
#include "support/PaintedRegion.h"
#include "support/TestFiles.h"

#include <QAction>
#include <QAbstractButton>
#include <QComboBox>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QStyleFactory>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

TPodotdelRec record(quint16 otd, const char *name, qint32 area)
{
    TPodotdelRec r{};
    r.OTD = otd;
    r.POD = PodotdelNameToCode(QString::fromUtf8(name));
    r.GTU = 2;
    r.AREA = area;
    return r;
}

class DescriptionFormTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(BuildPodotdelNames()); }

    void SetUp() override
    {
        recordedMessages().clear();
        appState() = AppState{};
        appState().ExeDir = QStringLiteral(QTA_PROGRAM_DIR);
        appState().ProjectDir = project.path();
        appState().ProjectTitle = QStringLiteral("Тестово ДГС");
        appState().ProjectYear = QStringLiteral("2024");
        formRegistry() = FormRegistry{};
    }

    void TearDown() override
    {
        form.reset();
        appState() = AppState{};
    }

    // Compartment 3 with а, б, в (4.5 ha) and compartment 7 with а, б.
    void writeProject()
    {
        ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(project.path(), 3),
                                      {record(3, "а", 12), record(3, "б", 25), record(3, "в", 8)}));
        ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(project.path(), 7), {record(7, "а", 30), record(7, "б", 1)}));
    }

    void showForm(bool viewing) { showDescriptionForm(form, viewing); }

    void key(int k, QWidget *target = nullptr)
    {
        QWidget *receiver = target ? target : (form->focusWidget() ? form->focusWidget() : form.get());
        QTest::keyClick(receiver, Qt::Key(k));
    }

    // A typed character, Cyrillic included.
    void type(QWidget *target, const QString &text)
    {
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, text, Qt::NoModifier);
    }

    QAction *action(const char *name) { return form->findChild<QAction *>(QString::fromUtf8(name)); }
    QString position() const { return form->statusPanelText(0); }

    TestDir project;
    std::unique_ptr<TfrmEdit> form;
};

TEST_F(DescriptionFormTest, LayoutKeepsTheGivenSizesNamesAndCaptions)
{
    writeProject();
    showForm(false);
    EXPECT_EQ(form->centralWidget()->height() + form->StatusBar1->height(), 636);
    EXPECT_EQ(form->centralWidget()->width(), 1042);
    EXPECT_EQ(form->PanelLeft->width(), 328);
    EXPECT_EQ(form->PanelNavigation->pos(), QPoint(627, 341));
    EXPECT_FALSE(form->PanelNavigation->isVisible());
    EXPECT_FALSE(form->PanelNames->isVisible());

    QLineEdit *otd = form->field(QStringLiteral("editOTD"));
    EXPECT_EQ(otd->property(kMaxLengthProperty).toInt(), 4);
    EXPECT_TRUE(otd->font().bold());
    EXPECT_EQ(controlTag(otd), -1);
    EXPECT_EQ(controlTag(form->field(QStringLiteral("editVGG"))), 43);
    EXPECT_EQ(form->field(QStringLiteral("EditNotesRow4"))->property(kMaxLengthProperty).toInt(), 254);
    EXPECT_TRUE(form->field(QStringLiteral("editSECHN_PRC"))->isReadOnly());
    EXPECT_FALSE(form->field(QStringLiteral("editBS_Z11"))->isEnabled());
    EXPECT_TRUE(form->field(QStringLiteral("editVK5"))->isReadOnly());
    EXPECT_EQ(controlTag(form->field(QStringLiteral("editSECHP9"))), 35);
    // A limit holds for typing, not for the texts the form shows.
    {
        TfrmEdit created;
        EXPECT_EQ(created.field(QStringLiteral("editEROZVAL1"))->text(), QStringLiteral("100%"));
        EXPECT_EQ(created.field(QStringLiteral("editEROZVAL2"))->text(), QStringLiteral("100m"));
    }
    otd->clear();
    QTest::keyClicks(otd, QStringLiteral("12345"));
    EXPECT_EQ(otd->text(), QStringLiteral("1234"));
    // Every edit is reached by the form's own order, the assortment field alone by Tab.
    EXPECT_EQ(form->field(QStringLiteral("editSK"))->focusPolicy() & Qt::TabFocus, 0);
    EXPECT_NE(form->field(QStringLiteral("editSORT"))->focusPolicy() & Qt::TabFocus, 0);

    EXPECT_EQ(form->FieldOrder[12].edit, QStringLiteral("editDRV1"));
    EXPECT_EQ(form->FieldOrder[12].group, QStringLiteral("dv"));
    EXPECT_EQ(form->FieldOrder[21].edit, QStringLiteral("editSHEMA"));

    EXPECT_EQ(form->N21->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    EXPECT_EQ(action("Menu_Save")->text(), QStringLiteral("Запис    F2"));
    EXPECT_FALSE(action("Menu_Save")->isVisible());
    EXPECT_EQ(controlTag(action("Menu_Save")), 1);
    EXPECT_TRUE(form->Menu_ZapasPolzvKloni->isChecked());
    EXPECT_EQ(form->statusPanelText(3), QStringLiteral("Запас и бонитет: Стандартен"));
    // The panels need 1072 pixels of the form's 1042: the message panel gives way and the
    // modified mark keeps its 50.
    EXPECT_EQ(form->StatusBar1->panelRect(2), QRect(327, 0, 465, form->StatusBar1->height()));
    EXPECT_EQ(form->StatusBar1->panelRect(4), QRect(992, 0, 50, form->StatusBar1->height()));
}

TEST_F(DescriptionFormTest, ShowingOpensTheFirstCompartmentWithData)
{
    writeProject();
    showForm(true);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Въвеждане на данни - Тестово ДГС 2024"));
    EXPECT_EQ(form->CurrentOtdel, 3);
    EXPECT_EQ(position(), QStringLiteral("подотдел: 1 от 3"));
    EXPECT_EQ(form->statusPanelText(1), QStringLiteral("отдел площ: 4.5 xa"));
    EXPECT_EQ(form->field(QStringLiteral("editPOD"))->text(), QStringLiteral("а"));
}

TEST_F(DescriptionFormTest, ViewingConfigurationKeepsTheMoveKeysAndDropsTheEditingOnes)
{
    writeProject();
    showForm(true);
    key(Qt::Key_PageDown);
    EXPECT_EQ(position(), QStringLiteral("подотдел: 2 от 3"));
    key(Qt::Key_PageDown);
    key(Qt::Key_PageDown);
    EXPECT_EQ(form->CurrentOtdel, 7);
    EXPECT_EQ(position(), QStringLiteral("подотдел: 1 от 2"));
    key(Qt::Key_PageUp);
    EXPECT_EQ(form->CurrentOtdel, 3);
    EXPECT_EQ(position(), QStringLiteral("подотдел: 3 от 3"));
    key(Qt::Key_F5);
    EXPECT_EQ(form->CurrentOtdel, 7);
    // The last compartment with data: F5 reopens it at its first record.
    key(Qt::Key_PageDown);
    key(Qt::Key_F5);
    EXPECT_EQ(form->CurrentOtdel, 7);
    EXPECT_EQ(position(), QStringLiteral("подотдел: 1 от 2"));
    key(Qt::Key_F4);
    EXPECT_EQ(form->CurrentOtdel, 3);

    key(Qt::Key_F3);
    EXPECT_EQ(form->focusWidget(), form->field(QStringLiteral("editPOD")));

    key(Qt::Key_Escape);
    EXPECT_FALSE(form->PanelNavigation->isVisible());
    key(Qt::Key_F11);
    key(Qt::Key_F12);
    EXPECT_TRUE(form->NPOLZ1->isChecked());
    // The project is only read: nothing was written while paging.
    EXPECT_FALSE(QFileInfo::exists(OtdelFilePath(project.path(), 1)));
}

TEST_F(DescriptionFormTest, ViewingConfigurationOfTheMainWindowAppliesToTheForm)
{
    writeProject();
    showForm(true);
    EXPECT_TRUE(form->N21->isVisible());
    EXPECT_TRUE(form->N21->isEnabled());
    for (const char *name : {"N16", "Menu_NewPodotd", "N31", "Menu_Copy_SS", "N15", "NPOLZ2", "ServizInfo1", "N24"}) {
        EXPECT_FALSE(action(name)->isVisible()) << name;
        EXPECT_FALSE(action(name)->isEnabled()) << name;
    }
    EXPECT_TRUE(action("Menu_NextPOD_PageDown")->isEnabled());
    EXPECT_TRUE(form->field(QStringLiteral("editSK"))->isReadOnly());
    EXPECT_TRUE(form->field(QStringLiteral("editDRV1"))->isReadOnly());
    EXPECT_FALSE(form->field(QStringLiteral("editOTD"))->isReadOnly());
    EXPECT_FALSE(form->field(QStringLiteral("editPOD"))->isReadOnly());
    EXPECT_FALSE(action("Imoti_DeleteRecord")->isEnabled());
    EXPECT_FALSE(action("Podotd_DeleteRecord")->isEnabled());
    auto *grid = form->findChild<QTableView *>(QStringLiteral("ImotiGrid"));
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(DescriptionFormTest, EditingConfigurationOpensTheNavigationPanelAndItsKeys)
{
    writeProject();
    showForm(false);
    form->field(QStringLiteral("editSK"))->setFocus();
    key(Qt::Key_Escape);
    ASSERT_TRUE(form->PanelNavigation->isVisible());
    EXPECT_EQ(form->focusWidget(), form->MemoShorkeys);
    for (QAction *item : {form->N21, form->N4, action("Menu_NextPOD_PageDown"), action("N24"), action("N1")})
        EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();

    // A key without a command leaves the panel open.
    type(form->MemoShorkeys, QStringLiteral("x"));
    EXPECT_TRUE(form->PanelNavigation->isVisible());

    key(Qt::Key_Escape, form->MemoShorkeys);
    EXPECT_FALSE(form->PanelNavigation->isVisible());
    EXPECT_TRUE(form->N21->isEnabled());
    EXPECT_EQ(form->focusWidget(), form->field(QStringLiteral("editSK")));

    const struct {
        QString key;
        const char *field;
    } focusKeys[] = {
        {QStringLiteral("6"), "editOTD"},      {QStringLiteral("п"), "editArea"}, {QStringLiteral("b"), "editB1"},
        {QStringLiteral("б"), "editB1"},        {QStringLiteral("V"), "editV1"},   {QStringLiteral("%"), "editPRC12"},
        {QStringLiteral("П"), "editPODPOIAS"},
        // The record's site type keeps the erosion degree read-only: the key goes to the class.
        {QStringLiteral("5"), "editSK"},
    };
    for (const auto &entry : focusKeys) {
        key(Qt::Key_Escape);
        ASSERT_TRUE(form->PanelNavigation->isVisible());
        type(form->MemoShorkeys, entry.key);
        EXPECT_FALSE(form->PanelNavigation->isVisible()) << entry.field;
        EXPECT_EQ(form->focusWidget(), form->field(QString::fromUtf8(entry.field))) << entry.field;
    }

    key(Qt::Key_F11);
    EXPECT_TRUE(form->NPOLZ2->isChecked());
    key(Qt::Key_F12);
    EXPECT_TRUE(form->NPOLZ3->isChecked());
    form->NPOLZ2->setEnabled(false);
    form->NPOLZ1->setChecked(true);
    key(Qt::Key_F11);
    EXPECT_TRUE(form->NPOLZ1->isChecked());
}

TEST_F(DescriptionFormTest, LeavingTheNavigationPanelHidesIt)
{
    writeProject();
    showForm(false);
    key(Qt::Key_Escape);
    ASSERT_TRUE(form->PanelNavigation->isVisible());
    form->field(QStringLiteral("editVG"))->setFocus();
    EXPECT_FALSE(form->PanelNavigation->isVisible());
    EXPECT_TRUE(form->N21->isEnabled());
}

TEST_F(DescriptionFormTest, F3OnANewSubcompartmentDoesNothing)
{
    // An empty project: the form starts a new subcompartment of compartment 1.
    showForm(true);
    EXPECT_TRUE(form->IsNewPodotdel);
    EXPECT_EQ(position(), QStringLiteral("подотдел: 1 от 1"));
    EXPECT_EQ(form->statusPanelText(2), QStringLiteral("Нов подотдел"));
    form->field(QStringLiteral("editOTD"))->setFocus();
    key(Qt::Key_F3);
    EXPECT_EQ(form->focusWidget(), form->field(QStringLiteral("editOTD")));
    // The viewer did not create a data file for it.
    EXPECT_FALSE(QFileInfo::exists(OtdelFilePath(project.path(), 1)));
}

// The colours painted in a rectangle of the status bar.
QSet<QRgb> coloursIn(EditStatusBar *bar, const QRect &rect)
{
    const QImage image = bar->grab().toImage();
    QSet<QRgb> colours;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            colours.insert(image.pixel(x, y) & 0xFFFFFF);
    }
    return colours;
}

TEST_F(DescriptionFormTest, StatusMessagesTakeTheColourOfTheirKind)
{
    writeProject();
    showForm(false);
    const QRect message = form->StatusBar1->panelRect(2);
    const struct {
        int kind;
        QRgb colour;
    } kinds[] = {{0, 0x008000}, {1, 0xFF0000}, {2, 0x0000FF}, {3, 0xFF8000}};
    for (const auto &entry : kinds) {
        form->ShowStatusMessage(QStringLiteral("Данните са записани!"), entry.kind);
        EXPECT_EQ(controlTag(form->StatusBar1), entry.kind);
        EXPECT_EQ(form->statusPanelText(2), QStringLiteral("Данните са записани!"));
        EXPECT_TRUE(coloursIn(form->StatusBar1, message).contains(entry.colour)) << entry.kind;
    }
    form->ClearStatusMessage();
    EXPECT_TRUE(form->statusPanelText(2).isEmpty());
    EXPECT_EQ(controlTag(form->StatusBar1), 3);
}

// Under the program's style the bar's panels are put back from copies of their bevels, the
// bar as the platform style paints it pixel for pixel, enabled or not, first and again.
TEST(EditStatusBarLook, PanelsLookAsThePlatformStylePaintsThem)
{
    ProgramStyle program(QStyleFactory::create(QStringLiteral("Fusion")));
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    const auto painted = [](QStyle *style, bool enabled) {
        QWidget window;
        window.resize(480, 19);
        auto *bar = new EditStatusBar({120, 60, 200, 40, 30}, &window);
        bar->setStyle(style);
        bar->setGeometry(0, 0, 480, 19);
        bar->setPanelText(0, QStringLiteral("подотдел: 12 от 50000"));
        bar->setPanelText(2, QStringLiteral("Данните са записани!"));
        bar->setEnabled(enabled);
        QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0xff, 0x00, 0xfe));
        window.render(&image);
        return image;
    };
    for (const bool enabled : {true, false}) {
        const QImage expected = painted(fusion.get(), enabled);
        for (int time = 0; time < 2; ++time)
            EXPECT_TRUE(painted(&program, enabled) == expected) << "enabled " << enabled << ", paint " << time;
    }
}

TEST_F(DescriptionFormTest, ModifiedMarkIsRedOnlyWhileAShownRecordIsModified)
{
    writeProject();
    showForm(false);
    const QRect mark = form->StatusBar1->panelRect(4).adjusted(2, 4, -4, -4);
    ASSERT_FALSE(mark.isEmpty());
    ASSERT_TRUE(form->RecordShown);
    EXPECT_FALSE(coloursIn(form->StatusBar1, mark).contains(0xFF0000));
    form->DataModified = true;
    form->refreshModifiedMark();
    EXPECT_TRUE(coloursIn(form->StatusBar1, mark).contains(0xFF0000));
    form->RecordShown = false;
    form->refreshModifiedMark();
    EXPECT_FALSE(coloursIn(form->StatusBar1, mark).contains(0xFF0000));
}

// The bar repaints the panels whose look changed, not the whole bar at every record shown.
TEST_F(DescriptionFormTest, StatusBarRepaintsThePanelsThatChanged)
{
    writeProject();
    showForm(false);
    EditStatusBar *bar = form->StatusBar1;
    const QRect mark = bar->panelRect(4);
    const QRect message = bar->panelRect(2);
    form->DataModified = true;
    EXPECT_TRUE(paintedAfter(bar, [this] { form->refreshModifiedMark(); }).contains(mark));
    form->ShowStatusMessage(QStringLiteral("Данните са записани!"), 0);
    // The same text in another kind's colour.
    EXPECT_TRUE(paintedAfter(bar, [this] {
                    form->ShowStatusMessage(QStringLiteral("Данните са записани!"), 1);
                }).contains(message));
    EXPECT_TRUE(paintedAfter(bar, [this] { form->ClearStatusMessage(); }).contains(message));
    form->DataModified = false;
    const QString position = form->statusPanelText(0);
    QList<int> drawn;
    bar->setDrawPanel([this, &drawn](QPainter &painter, int panel, const QRect &rect) {
        drawn.append(panel);
        form->StatusBar1DrawPanel(painter, panel, rect);
    });
    const auto pageDown = [this] { QTest::keyClick(form.get(), Qt::Key_PageDown); };
    const QRegion shown = paintedAfter(bar, pageDown);
    ASSERT_NE(form->statusPanelText(0), position);
    EXPECT_TRUE(shown.contains(bar->panelRect(0)));
    EXPECT_TRUE(shown.contains(mark)); // no longer red
    EXPECT_FALSE(shown.contains(message)); // the message panel was empty and stays so
    // Nor is it drawn again, though it lies between the two panels that are.
    EXPECT_FALSE(drawn.contains(2));
    EXPECT_FALSE(form->DataModified);
    // A mark that stays as it was is not painted again.
    const QRegion next = paintedAfter(bar, pageDown);
    EXPECT_TRUE(next.contains(bar->panelRect(0)));
    EXPECT_FALSE(next.intersects(mark));
    form->DataModified = true;
    EXPECT_TRUE(paintedAfter(bar, [this] { form->refreshModifiedMark(); }).contains(mark));
    EXPECT_EQ(QColor(bar->grab().toImage().pixel(mark.center())), QColor(255, 0, 0));
}

TEST_F(DescriptionFormTest, ExportWritesTheShownDescriptionUnderTheChosenName)
{
    TfrmReportTaxOpis page;
    writeProject();
    showForm(true);
    EXPECT_EQ(form->proposedExportName(), QStringLiteral("Testovo_DGS_2024_podotdel_3_а"));

    // The PDF filter keeps a name ending in exactly ".pdf" and appends it to any other.
    const QString pdf = form->ExportDescription(project.file(QStringLiteral("report.PDF")), 1);
    EXPECT_EQ(pdf, project.file(QStringLiteral("report.PDF.pdf")));
    EXPECT_TRUE(TestDir::read(pdf).startsWith("%PDF"));
    EXPECT_FALSE(QFileInfo::exists(project.file(QStringLiteral("report.PDF"))));
    EXPECT_EQ(recordedMessages().entries.last().text,
              QStringLiteral("Таксационното описание е записано във файл ") + QDir::toNativeSeparators(pdf));
    EXPECT_EQ(recordedMessages().entries.last().caption, QStringLiteral("Експорт на таксационно описание"));

    const QString wmf = form->ExportDescription(project.file(QStringLiteral("page")), 3);
    EXPECT_EQ(wmf, project.file(QStringLiteral("page.wmf")));
    EXPECT_FALSE(TestDir::read(wmf).isEmpty());

    // RTF comes from the program's template; the shown record's texts fill it.
    recordedMessages().clear();
    const QString rtf = form->ExportDescription(project.file(QStringLiteral("page")), 2);
    EXPECT_EQ(rtf, project.file(QStringLiteral("page.rtf")));
    EXPECT_TRUE(TestDir::read(rtf).startsWith("{\\rtf1"));
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_EQ(recordedMessages().entries[0].text,
              QStringLiteral("Таксационното описание е записано във файл ") + QDir::toNativeSeparators(rtf));
}

// What a test of the export dialog saw after its first answer.
struct ExportDialogDriver {
    int shown = 0;          // showings of the dialog
    QStringList questions;  // message boxes of the dialog itself
    bool finished = false;  // the command returned
};
using Driver = ExportDialogDriver;

// After the first answer: a message box of the dialog itself is noted and answered No,
// a second showing of the dialog is cancelled.
void closeWhatFollows(const std::shared_ptr<Driver> &driver)
{
    QWidget *modal = QApplication::activeModalWidget();
    if (driver->finished || !modal)
        return;
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        driver->questions << box->text();
        box->reject();
        QTimer::singleShot(0, [driver] { closeWhatFollows(driver); });
    } else if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
        ++driver->shown;
        dialog->reject();
    }
}

// Chooses the filter from the export dialog's list, types the name and presses Enter; a
// second showing of the dialog (after "No") is cancelled.
void answerExportDialog(int filter, const QString &name, const std::shared_ptr<Driver> &driver)
{
    QTimer::singleShot(0, [=] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        ++driver->shown;
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        QTest::keyClick(types, Qt::Key_Home);
        for (int down = 1; down < filter; ++down)
            QTest::keyClick(types, Qt::Key_Down);
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setText(name);
        QTimer::singleShot(0, [driver] { closeWhatFollows(driver); });
        QTest::keyClick(edit, Qt::Key_Return);
    });
}

// The export dialog as the user meets it: a filter chosen from its list and a name typed
// without an extension give the file of that filter, and the question about a file
// that exists names the file the export writes, whatever the name typed.
TEST_F(DescriptionFormTest, TheExportDialogAsksAboutTheFileItWrites)
{
    TfrmReportTaxOpis page;
    writeProject();
    showForm(true);
    const auto exported = [](const QString &path, int filter) {
        const QByteArray bytes = TestDir::read(path);
        return filter == 1 ? bytes.startsWith("%PDF")
                           : filter == 2 ? bytes.startsWith("{\\rtf1") : !bytes.isEmpty() && !bytes.startsWith("old");
    };
    for (int filter = 1; filter <= 3; ++filter) {
        const QString suffix = ExportSuffix(filter);
        SCOPED_TRACE(suffix.toStdString());
        const auto named = [&suffix](const char *pattern) {
            const QString name = QString::fromLatin1(pattern);
            return name.contains(QLatin1String("%1")) ? name.arg(suffix) : name;
        };
        TestDir out;
        const struct {
            const char *typed;
            const char *existing;  // a file there before, or none
            bool yes;              // the answer to a question
            const char *written;   // the file written, or none
            const char *asked;     // the file the question names, or none
        } cases[] = {
            {"r1", nullptr, true, "r1.%1", nullptr},
            {"r1", "r1.%1", true, "r1.%1", "r1.%1"},
            {"r1", "r1.%1", false, nullptr, "r1.%1"},
            {"r2.pdf", "r2.pdf", true, filter == 1 ? "r2.pdf" : "r2.pdf.%1", filter == 1 ? "r2.pdf" : nullptr},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.typed) + (c.existing ? " over an existing file" : ""));
            const QByteArray old("old contents");
            if (c.existing)
                out.write(named(c.existing), old);
            recordedMessages().clear();
            recordedMessages().answer = c.yes ? UserMessages::Answer::Yes : UserMessages::Answer::No;
            const auto driver = std::make_shared<Driver>();
            answerExportDialog(filter, out.file(QString::fromLatin1(c.typed)), driver);
            form->RTF1Click();
            driver->finished = true;
            EXPECT_TRUE(driver->questions.isEmpty()) << driver->questions.join(QLatin1Char('|')).toStdString();
            QStringList questions;
            for (const auto &entry : recordedMessages().entries) {
                if (entry.buttons == UserMessages::Buttons::YesNo)
                    questions << entry.text;
            }
            if (c.asked) {
                const QString asked = out.file(named(c.asked));
                EXPECT_EQ(questions, QStringList{QStringLiteral("Файлът %1 вече съществува.\nЖелаете ли да го замените?")
                                                     .arg(QDir::toNativeSeparators(asked))});
            } else {
                EXPECT_TRUE(questions.isEmpty()) << questions.join(QLatin1Char('|')).toStdString();
            }
            if (c.written) {
                const QString written = out.file(named(c.written));
                EXPECT_TRUE(exported(written, filter)) << written.toStdString();
                EXPECT_EQ(recordedMessages().entries.last().text,
                          QStringLiteral("Таксационното описание е записано във файл ") +
                              QDir::toNativeSeparators(written));
            } else {
                EXPECT_EQ(driver->shown, 2) << "No goes back to the dialog";
                EXPECT_EQ(TestDir::read(out.file(named(c.existing))), old);
            }
            // A name typed as the dialog came back never grows a second extension.
            EXPECT_FALSE(QFileInfo::exists(out.file(QStringLiteral("r1.pdf.%1").arg(suffix))));
        }
        if (filter != 1) {
            EXPECT_EQ(TestDir::read(out.file(QStringLiteral("r2.pdf"))), QByteArray("old contents"));
        }
    }
}

// A description that runs over one page: the metafile export writes a file for each
// page, and Ctrl+P to a printer that writes a PDF file puts every page into the file and
// says so once; a file that cannot be written is said once, and the older one stays.
TEST_F(DescriptionFormTest, ADescriptionOfSeveralPagesExportsAndPrintsEveryPage)
{
    TfrmReportTaxOpis page;
    // Room for one composition row between the header and the footer.
    page.QRepTax.topMarginMm = 45;
    page.QRepTax.bottomMarginMm = 30;
    writeProject();
    TPodotdelRec stand = record(3, "а", 12);
    for (int row = 0; row < 3; ++row) {
        stand.DRV[row] = quint16(row + 1);
        stand.UCH[row] = row == 0 ? 6 : 2;
        stand.ETAJ[row] = 1;
    }
    ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(project.path(), 3), {stand}));
    showForm(true);

    recordedMessages().clear();
    const QString wmf = form->ExportDescription(project.file(QStringLiteral("page")), 3);
    // A page for each of the three rows, the last with the totals.
    const QStringList files{project.file(QStringLiteral("page.wmf")), project.file(QStringLiteral("page-2.wmf")),
                            project.file(QStringLiteral("page-3.wmf"))};
    EXPECT_EQ(wmf, files[0]);
    for (const QString &file : files)
        EXPECT_TRUE(TestDir::read(file).startsWith("\xD7\xCD\xC6\x9A")) << file.toStdString();
    EXPECT_FALSE(QFileInfo::exists(project.file(QStringLiteral("page-4.wmf"))));
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_EQ(recordedMessages().entries[0].text,
              QStringLiteral("Таксационното описание е записано в 3 файла: %1, %2, %3")
                  .arg(QDir::toNativeSeparators(files[0]), QDir::toNativeSeparators(files[1]),
                       QDir::toNativeSeparators(files[2])));

    // Through the dialog, a page file that is there already is asked about, though its
    // name is not the one typed; "No" writes none of the pages.
    QFile::remove(files[0]);
    QFile::remove(files[1]);
    project.write(QStringLiteral("page-3.wmf"), "older");
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        recordedMessages().clear();
        recordedMessages().answer = yes ? UserMessages::Answer::Yes : UserMessages::Answer::No;
        const auto driver = std::make_shared<Driver>();
        answerExportDialog(3, project.file(QStringLiteral("page")), driver);
        form->RTF1Click();
        driver->finished = true;
        ASSERT_FALSE(recordedMessages().entries.isEmpty());
        EXPECT_EQ(recordedMessages().entries[0].text,
                  QStringLiteral("Файлът %1 вече съществува.\nЖелаете ли да го замените?")
                      .arg(QDir::toNativeSeparators(files[2])));
        EXPECT_EQ(driver->shown, yes ? 1 : 2);
        EXPECT_EQ(QFileInfo::exists(files[0]), yes);
        EXPECT_EQ(TestDir::read(files[2]).startsWith("older"), !yes);
    }

    const QString pdf = project.write(QStringLiteral("printed.pdf"), "older");
    page.printer().setOutputFormat(QPrinter::PdfFormat);
    page.printer().setOutputFileName(pdf);
    recordedMessages().clear();
    form->N21->trigger();
    // Whether to replace the file that is there, answered yes; then where the pages went.
    ASSERT_EQ(recordedMessages().entries.size(), 2);
    EXPECT_EQ(recordedMessages().entries[0].text,
              QStringLiteral("Файлът %1 вече съществува.\nЖелаете ли да го замените?").arg(QDir::toNativeSeparators(pdf)));
    EXPECT_EQ(recordedMessages().entries[1].text,
              QStringLiteral("Отпечатаните 3 страници са записани във файл %1").arg(QDir::toNativeSeparators(pdf)));
    EXPECT_EQ(recordedMessages().entries[1].icon, UserMessages::Icon::Information);
    const QByteArray printed = TestDir::read(pdf);
    EXPECT_EQ(printed.count("/Type /Page "), 3);

    recordedMessages().clear();
    {
        FileSizeLimit full(1024);
        form->N21->trigger();
    }
    ASSERT_EQ(recordedMessages().entries.size(), 2);
    EXPECT_EQ(recordedMessages().entries[1].icon, UserMessages::Icon::Error);
    EXPECT_TRUE(recordedMessages().entries[1].text.endsWith(
        QStringLiteral("Файлът %1 не е записан.").arg(QDir::toNativeSeparators(pdf))))
        << recordedMessages().entries[1].text.toStdString();
    EXPECT_EQ(TestDir::read(pdf), printed);
}

TEST_F(DescriptionFormTest, InformationCommandsNameTheDataFileAndRecordSize)
{
    writeProject();
    showForm(false);
    form->N16->trigger();
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_EQ(recordedMessages().entries[0].text,
              QStringLiteral("Файл с данни: ") + QDir::toNativeSeparators(OtdelFilePath(project.path(), 3)));
    EXPECT_EQ(recordedMessages().entries[0].caption, QStringLiteral("Информация"));
    form->ServizInfo1->trigger();
    EXPECT_EQ(recordedMessages().entries.last().text, QStringLiteral("Record size: 700"));
}

TEST(ExportFileName, ProposalKeepsTheCyrillicSubcompartmentName)
{
    EXPECT_EQ(ProposedExportName(QStringLiteral("Тестово ДГС 2024"), 12, QStringLiteral("а")),
              QStringLiteral("Testovo_DGS_2024_podotdel_12_а"));
}

TEST(ExportFileName, ExtensionIsAppendedUnlessItIsExactlyTheFiltersOwn)
{
    const struct {
        const char *chosen;
        int filter;
        const char *written;
    } cases[] = {
        {"report.PDF", 1, "report.PDF.pdf"},
        {"report.pdf", 1, "report.pdf"},
        {"report", 1, "report.pdf"},
        {"/tmp/a.b/report.wmf", 3, "/tmp/a.b/report.wmf"},
        {"report.Wmf", 3, "report.Wmf.wmf"},
        {"report.pdf", 3, "report.pdf.wmf"},
        {"report.txt", 2, "report.txt.rtf"},
        {"report.rtf", 2, "report.rtf"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExportFileName(QString::fromUtf8(c.chosen), c.filter), QString::fromUtf8(c.written)) << c.chosen;
}

} // namespace


namespace {

// The screen texts a coded field of that Tag may show: the group's entries, the zones or
// the protected sites.
QStringList screenTexts(int tag)
{
    QStringList texts;
    if (tag == 40) {
        for (const TNaturaZone &zone : NaturaZonesTable)
            texts << zone.EKRAN;
    } else if (tag == 41) {
        for (const TProSites &site : ProSites)
            texts << site.EKRAN;
    } else {
        for (const TNameRec &entry : NameRecs) {
            if (entry.TIP == NameGroups[size_t(tag)].TIP && entry.CODE > 0)
                texts << entry.EKRAN;
        }
    }
    return texts;
}

// The numbers of the number fields that share a coded field's Tag, and the composition's
// damage and origin cells, which show no screen text.
bool showsScreenText(const QLineEdit *edit)
{
    static const QStringList numbers = {"editEROZVAL1", "editEROZVAL2", "editSECHG", "editSECHN_PRC"};
    const QString name = edit->objectName();
    return !numbers.contains(name) && !name.startsWith(QLatin1String("editSECHP")) &&
           !name.startsWith(QLatin1String("editZS")) &&
           !(name.startsWith(QLatin1String("editPR")) && !name.startsWith(QLatin1String("editPREDN")));
}

} // namespace

namespace {

// Sixteen characters, the width of a screen text, of the widest Cyrillic letters.
const QString kWideScreenText = QStringLiteral("ШЖЩШЖЩШЖЩШЖЩШЖЩШ");

// What the edit shows of the text: whole at the edit's font inside its text margins and
// the two pixels QLineEdit keeps on each side (and one for the caret), or elided with the
// whole text in its tooltip. Anything else is a value cut without a sign.
enum class Shown { Whole, Elided, Cut };

Shown shownText(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    const int room = edit->width() - edit->textMargins().left() - edit->textMargins().right() - 4;
    if (std::ceil(QFontMetricsF(edit->font()).horizontalAdvance(text)) + 1 <= room)
        return Shown::Whole;
    return lineEditTextElided(edit) && edit->toolTip() == text ? Shown::Elided : Shown::Cut;
}

// The texts a field may show: the screen texts of its group (or sixteen wide letters for a
// table whose texts run to the full width), the damage texts of the composition, or the
// widest number its typing limit lets in.
QStringList widestTexts(QLineEdit *edit, bool fullWidthTable)
{
    const QString name = edit->objectName();
    if (name.startsWith(QLatin1String("editZS")))
        return {QStringLiteral("ж10жш"), QStringLiteral("н10мм"), QStringLiteral("909бз")};
    const int tag = controlTag(edit);
    if (tag >= 1 && tag <= kNameGroupCount && showsScreenText(edit))
        return fullWidthTable ? QStringList{kWideScreenText} : screenTexts(tag);
    const int limit = edit->property(kMaxLengthProperty).toInt();
    return limit > 0 && limit < 16 ? QStringList{QString(limit, u'8')} : QStringList{};
}

} // namespace

// Every value the form can show reads whole at its field's font, or at a smaller one, or
// elided with the whole in the tooltip: the screen texts of the shipped tables, sixteen
// wide letters as a table with full-length screen texts has them, the damage texts and
// the longest numbers. The grids' damage and species columns take their texts at the
// form's font. No label runs into another control or out of its panel.
TEST_F(DescriptionFormTest, EveryValueReadsWholeOrElidedWithItsTooltip)
{
    loadFormNomenclatures();
    writeProject();
    showForm(false);
    form->field(QStringLiteral("editSK"))->setFocus();
    int whole = 0;
    int elided = 0;
    for (bool fullWidthTable : {false, true}) {
        for (QLineEdit *edit : form->findChildren<QLineEdit *>()) {
            if (!edit->isVisibleTo(form.get()) || edit->hasFocus())
                continue;
            for (const QString &text : widestTexts(edit, fullWidthTable)) {
                switch (shownText(edit, text)) {
                case Shown::Whole: ++whole; break;
                case Shown::Elided: ++elided; break;
                case Shown::Cut:
                    ADD_FAILURE() << edit->objectName().toStdString() << " cuts " << text.toStdString();
                }
            }
        }
    }
    EXPECT_GT(whole, 0);
    EXPECT_GT(elided, 0) << "sixteen wide letters fill no field of the left panel";
    if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS"))
        form->grab().save(qEnvironmentVariable("QTA_SCREENSHOTS") + QStringLiteral("/description-form-widest.png"));
    const QFont formFont = form->font();
    for (const char *cell : {"editZS1", "editDRV1", "editBS_DRV1"}) {
        QLineEdit *edit = form->field(QString::fromUtf8(cell));
        ASSERT_EQ(shownText(edit, cell == QByteArray("editZS1") ? QStringLiteral("ж10жш") : QStringLiteral("черен бор")),
                  Shown::Whole) << cell;
        EXPECT_EQ(edit->font().pointSizeF(), formFont.pointSizeF()) << cell << " keeps the form's font";
    }
    for (QFrame *panel : form->findChildren<QFrame *>()) {
        const QList<QWidget *> siblings = panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        for (QLabel *label : panel->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
            if (!label->isVisibleTo(form.get()) || label->text().isEmpty())
                continue;
            QRect text = label->fontMetrics().boundingRect(QRect(), 0, label->text());
            text.moveTopLeft(label->pos());
            EXPECT_TRUE(panel->rect().contains(text)) << label->text().toStdString();
            for (QWidget *other : siblings) {
                if (other != label && other->isVisibleTo(form.get()) && text.intersects(other->geometry()))
                    ADD_FAILURE() << label->text().toStdString() << " runs into " << other->objectName().toStdString();
            }
        }
    }
}

// The form sets its texts unkerned, as the original's controls do: every figure takes its
// own width, so that the figures of a column line up from row to row, at the form's font
// and at a smaller one a long value is fitted in.
TEST_F(DescriptionFormTest, FiguresTakeTheirOwnWidths)
{
    writeProject();
    showForm(false);
    QLineEdit *stock = form->field(QStringLiteral("editV1"));
    ASSERT_NE(stock, nullptr);
    const QFont formFont = stock->font();
    stock->setText(QStringLiteral("1111111111"));
    ASSERT_LT(stock->font().pointSizeF(), formFont.pointSizeF()) << "the long value is fitted";
    for (const QFont &font : {formFont, stock->font()}) {
        const QFontMetricsF metrics(font);
        EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("1111")), metrics.horizontalAdvance(QStringLiteral("0000")))
            << font.pointSizeF();
        EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("11")), 2 * metrics.horizontalAdvance(u'1'))
            << font.pointSizeF();
    }
}

// A shown record in the last compartment, with the shipped table and with a table whose
// screen texts all run to sixteen characters: each of its values reads whole or elided
// with its tooltip, and a field the user enters holds the whole text to edit.
TEST_F(DescriptionFormTest, ARecordOfFullLengthScreenTextsReadsWhole)
{
    loadFormNomenclatures();
    const QList<TNameRec> sample = NameRecs;
    TPodotdelRec r = record(9999, "а1-12", 655);
    r.SK = 2;
    r.VG = 3;
    r.VP = 5;
    r.SOB = 1;
    r.MESTO = 131;
    r.DRV[0] = 1;
    r.UCH[0] = 6;
    r.DRV[1] = 2;
    r.UCH[1] = 4;
    r.BS_DRV[0] = 1;
    r.BS_UCH[0] = 10;
    ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(project.path(), 9999), {r}));
    for (bool fullWidthTable : {false, true}) {
        if (fullWidthTable) {
            // Distinct texts, so that every code still finds its own entry.
            for (qsizetype i = 0; i < NameRecs.size(); ++i)
                NameRecs[i].EKRAN = kWideScreenText.left(12) + QString::number(10000 + i % 10000).right(4);
        }
        showForm(true);
        ASSERT_EQ(form->field(QStringLiteral("editOTD"))->text(), QStringLiteral("9999"));
        int shownTexts = 0;
        for (QLineEdit *edit : form->findChildren<QLineEdit *>()) {
            const QString text = edit->text();
            if (!edit->isVisibleTo(form.get()) || text.isEmpty())
                continue;
            if (text.startsWith(kWideScreenText.left(12)))
                ++shownTexts;
            const int room = edit->width() - edit->textMargins().left() - edit->textMargins().right() - 4;
            const bool fits = std::ceil(QFontMetricsF(edit->font()).horizontalAdvance(text)) + 1 <= room;
            EXPECT_TRUE(fits || (lineEditTextElided(edit) && edit->toolTip() == text))
                << edit->objectName().toStdString() << ": " << text.toStdString();
        }
        if (fullWidthTable) {
            EXPECT_GE(shownTexts, 8) << "the coded fields and the species show the table's texts";
        }
        const QString suffix = fullWidthTable ? QStringLiteral("-16.png") : QStringLiteral("-sample.png");
        if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS")) {
            const QString folder = qEnvironmentVariable("QTA_SCREENSHOTS");
            form->grab().save(folder + QStringLiteral("/description-form") + suffix);
            form->PanelSS->grab().save(folder + QStringLiteral("/grid-current") + suffix);
            form->PanelBS->grab().save(folder + QStringLiteral("/grid-future") + suffix);
        }
    }
    QLineEdit *species = form->field(QStringLiteral("editDRV1"));
    ASSERT_TRUE(lineEditTextElided(species));
    species->setFocus();
    EXPECT_EQ(species->text().size(), 16) << "entered, the field holds the whole text";
    form.reset();
    NameRecs = sample;
}

// In the viewing configuration the user may click into a field and page on with the
// focus there: each record's text is fitted as it is shown, not left in the fit of the
// record before until the focus leaves.
TEST_F(DescriptionFormTest, AFieldWithTheFocusFitsEachRecordsTextAsItIsShown)
{
    loadFormNomenclatures();
    const QList<TNameRec> sample = NameRecs;
    for (TNameRec &name : NameRecs) {
        if (name.TIP == QLatin1String("dv") && name.CODE == 1)
            name.EKRAN = kWideScreenText;
    }
    TPodotdelRec wide = record(3, "б", 25);
    wide.DRV[0] = 1;
    wide.UCH[0] = 10;
    ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(project.path(), 3), {record(3, "а", 12), wide}));
    showForm(true);
    QLineEdit *species = form->field(QStringLiteral("editDRV1"));
    ASSERT_TRUE(species->text().isEmpty());
    QTest::mouseClick(species, Qt::LeftButton);
    ASSERT_TRUE(species->hasFocus());
    key(Qt::Key_PageDown);
    EXPECT_EQ(position(), QStringLiteral("подотдел: 2 от 2"));
    EXPECT_TRUE(species->hasFocus());
    EXPECT_EQ(species->text(), kWideScreenText);
    EXPECT_TRUE(lineEditTextElided(species));
    EXPECT_EQ(species->toolTip(), kWideScreenText);
    if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS"))
        form->grab().save(qEnvironmentVariable("QTA_SCREENSHOTS") + QStringLiteral("/focused-field-paged.png"));
    form.reset();
    NameRecs = sample;
}

namespace {

// The title, the captions and the button texts of the dialog, with Latin letters (an
// English text left untranslated); accelerator marks dropped.
QStringList latinTexts(QWidget *dialog)
{
    QStringList texts{dialog->windowTitle()};
    for (const QLabel *label : dialog->findChildren<QLabel *>())
        texts << label->text();
    for (const QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
        texts << button->text();
    QStringList latin;
    for (QString text : std::as_const(texts)) {
        text.remove(u'&');
        if (text.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
            latin << text;
    }
    return latin;
}

} // namespace

// With Qt's Bulgarian catalogue loaded, as the programs load it, the form's own boxes and
// dialogs say nothing in English.
TEST_F(DescriptionFormTest, TheDeleteQuestionAndTheExportDialogSpeakBulgarian)
{
    ASSERT_TRUE(installQtTranslations(*QCoreApplication::instance()));
    writeProject();
    showForm(false);
    MessageBoxSink boxes;
    setUserMessages(&boxes);
    QStringList seen;
    const auto closeWhenOpen = [&seen](const char *what) {
        QTimer::singleShot(0, [&seen, what] {
            QWidget *dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr) << what;
            seen << latinTexts(dialog);
            if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS"))
                dialog->grab().save(qEnvironmentVariable("QTA_SCREENSHOTS") + QStringLiteral("/%1.png").arg(QString::fromUtf8(what)));
            if (auto *box = qobject_cast<QMessageBox *>(dialog))
                box->button(QMessageBox::No)->click();
            else
                static_cast<QDialog *>(dialog)->reject();
        });
    };
    closeWhenOpen("delete-question");
    form->N6Click();
    closeWhenOpen("export-dialog");
    form->RTF1Click();
    setUserMessages(nullptr);
    EXPECT_TRUE(seen.isEmpty()) << seen.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(position(), QStringLiteral("подотдел: 1 от 3")) << "No deletes nothing";
}
