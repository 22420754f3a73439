// The batch and single print dialogs driven through their controls, with the pages
// going to a recorder instead of a printer.

#include "PageFixture.h"
#include "RecordingSink.h"
#include "WindowProgress.h"

#include "core/app/AppState.h"
#include "core/record/CompartmentFiles.h"
#include "platform/IniFile.h"
#include "printing/forms/PrintOptionBoxes.h"
#include "printing/forms/TfrmPrintTaxOpisDialog.h"
#include "printing/forms/TfrmPrintTaxOpisDialogEdin.h"
#include "printing/forms/TfrmReportPredList.h"
#include "printing/forms/TfrmReportTaxOpis.h"
#include "support/TestFiles.h"
#include "support/TestProject.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <memory>

#include <sys/stat.h>

namespace {

// Fixture that sends every printed page to the recorder, opens a project in a fresh test directory
// and builds both dialogs. Tests drive the dialogs only through their widgets, then read back
// sink.jobs and recordedMessages().
class PrintDialogs : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        // The sink is set before the dialogs exist, so nothing they do while being built or used
        // can reach a real printer.
        setPageSink(&sink);
        openTestProject(dir.path());
        // Every question is answered Ok unless a test says otherwise, so a click on Print runs
        // through to the sink.
        recordedMessages().answer = UserMessages::Answer::Ok;
        // These column flags are globals and outlive a test. They are reset here, before the
        // dialogs are made, so each test's boxes start with old-pod checked and NZN unchecked,
        // whatever the last test left.
        PredListOldPod = true;
        PredListNZN = false;
        batch = std::make_unique<TfrmPrintTaxOpisDialog>();
        single = std::make_unique<TfrmPrintTaxOpisDialogEdin>();
    }
    // Detaching the sink keeps later code from writing into this recorder after the fixture is
    // destroyed.
    void TearDown() override { setPageSink(nullptr); }

    // Writes one record per name, in order, so a compartment's pages come out with these names.
    void writeCompartment(int otd, const QStringList &names) const { writeCompartmentFile(dir.path(), otd, names); }

    // What a batch run prints: summary sheets as "лист <n>", descriptions by name.
    QStringList printed() const
    {
        // Each job name starts with the five-digit compartment number. For "0000300001", left(5)
        // is "00003", so its summary page becomes "лист 00003" and a page "а" becomes "00003 а". A
        // duplex job's name starts with "d", so this only reads one-sided runs.
        QStringList pages;
        for (const RecordingSink::Job &job : sink.jobs)
            for (const QString &page : job.pages)
                pages.append(page == QStringLiteral("ПРЕДОТДЕЛЕН  ЛИСТ") ? QStringLiteral("лист ") + job.name.left(5)
                                                                          : job.name.left(5) + QLatin1Char(' ') + page);
        return pages;
    }

    // Typed key by key, as the user types: the edits check each key they get.
    static void type(QLineEdit *edit, const QString &text)
    {
        // Only a KeyPress with the character as its text is sent, with no key code or release. The
        // edits' key filters therefore judge each character on its own, as a user's typing would
        // be judged.
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
        }
    }

    void setRange(const QString &from, const QString &to)
    {
        // setText fires the edits' change signals without any key events, so the Print button's
        // state follows the range just as it does for typing.
        batch->EditOtOtd->setText(from);
        batch->EditDoOtd->setText(to);
    }

    // The test directory holds the project and its compartment files and settings, and is removed
    // with the fixture.
    TestDir dir;
    // Both report forms live for the whole test. The option boxes change their controls, and tests
    // read those controls back through control().
    TfrmReportTaxOpis taxOpis;
    TfrmReportPredList predList;
    // Members are destroyed in reverse order, so the dialogs go first and the sink and forms stay
    // alive while they close.
    RecordingSink sink;
    // Made after the options are at their start values: the boxes start from them.
    std::unique_ptr<TfrmPrintTaxOpisDialog> batch;
    std::unique_ptr<TfrmPrintTaxOpisDialogEdin> single;
};

TEST_F(PrintDialogs, BatchAllWithBothKindsAsksForSheetsAndDescriptions)
{
    // There are ten records in compartments 3, 40 and 9999, plus an empty compartment 12.
    writeCompartment(3, {"а", "б", "в", "г"});
    writeCompartment(40, {"а", "б", "в"});
    writeCompartment(9999, {"а", "б", "в"});
    writeCompartment(12, {});
    // "All" puts 0 in the from field and locks it, so the range no longer limits the run.
    batch->rbAll->click();
    EXPECT_EQ(batch->EditOtOtd->text(), "0");
    EXPECT_FALSE(batch->EditOtOtd->isEnabled());
    // The descriptions are already on, so this adds the summary sheets.
    batch->cbPredList->click();
    ASSERT_TRUE(batch->btnPrint->isEnabled());
    batch->btnPrint->click();

    // 13 = 10 descriptions plus one sheet each for 3, 40 and 9999. The empty compartment 12 adds
    // no sheet and no page. Pages come out by compartment number, each sheet before its
    // descriptions.
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_EQ(recordedMessages().entries[0].text,
              "Желаете ли да отпечатите 13 броя предотделни листа и таксационни описания?");
    EXPECT_EQ(recordedMessages().entries[0].caption, "Печат на таксационни описания");
    EXPECT_EQ(printed(), (QStringList{"лист 00003", "00003 а", "00003 б", "00003 в", "00003 г", "лист 00040",
                                      "00040 а", "00040 б", "00040 в", "лист 09999", "09999 а", "09999 б", "09999 в"}));
}

TEST_F(PrintDialogs, BatchRangesAtTheProjectsEnds)
{
    writeCompartment(1, {"а", "б"});
    writeCompartment(5, {"а"});
    writeCompartment(9999, {"в"});
    struct Case {
        const char *from, *to;
        QStringList pages;
    };
    // A range may start in a gap ("2" finds 5 first), may sit exactly on the project's first or
    // last compartment, and "0".."0" takes every compartment.
    const Case cases[] = {
        {"1", "1", {"00001 а", "00001 б"}},
        {"9999", "9999", {"09999 в"}},
        {"2", "9999", {"00005 а", "09999 в"}},
        {"0", "0", {"00001 а", "00001 б", "00005 а", "09999 в"}},
    };
    for (const Case &c : cases) {
        // Both recorders are cleared for each case, so every expectation sees only its own run.
        sink.jobs.clear();
        recordedMessages().clear();
        setRange(c.from, c.to);
        batch->btnPrint->click();
        EXPECT_EQ(printed(), c.pages) << c.from << ".." << c.to;
        // Every range that finds pages asks exactly one confirmation before printing.
        EXPECT_EQ(recordedMessages().entries.size(), 1);
    }
}

TEST_F(PrintDialogs, BatchRefusesABackwardRangeAndReportsAnEmptyOne)
{
    writeCompartment(5, {"а"});
    // A from above the to is refused under the warning caption before any file is read.
    setRange("5", "3");
    batch->btnPrint->click();
    EXPECT_EQ(recordedMessages().texts(), QStringList{"Избрания интевал от-до е грешен."});
    EXPECT_EQ(recordedMessages().entries[0].caption, "Внимание!");

    recordedMessages().clear();
    // Only compartment 5 exists, so 6..9999 finds nothing. The range is named in the message and
    // no job starts.
    setRange("6", "9999");
    batch->btnPrint->click();
    EXPECT_EQ(recordedMessages().texts(), QStringList{"Не са открити отдели в интервала от 6 отдел до 9999 отдел!"});
    EXPECT_TRUE(sink.jobs.isEmpty());
}

TEST_F(PrintDialogs, BatchPrintButtonFollowsKindsAndRange)
{
    // The Print button starts disabled because the range is empty. It needs both ends filled and
    // at least one kind chosen. Descriptions start on and sheets off, so turning both off at the
    // end disables it again.
    EXPECT_FALSE(batch->btnPrint->isEnabled());
    setRange("1", "");
    EXPECT_FALSE(batch->btnPrint->isEnabled());
    setRange("1", "20");
    EXPECT_TRUE(batch->btnPrint->isEnabled());
    batch->cbPredList->click();
    EXPECT_TRUE(batch->btnPrint->isEnabled());
    batch->cbTaxOpis->click();
    batch->cbPredList->click();
    EXPECT_FALSE(batch->btnPrint->isEnabled());
}

TEST_F(PrintDialogs, BatchRecordCountDoesNotWrapAt16Bits)
{
    // 70,000 records: the files only need their size, so they are left sparse.
    for (int otd : {1, 2}) {
        // Each file is resized to 35000 records without writing, so 2 × 35000 = 70000 goes past
        // 65535.
        QDir().mkpath(QFileInfo(OtdelFilePath(dir.path(), otd)).path());
        QFile file(OtdelFilePath(dir.path(), otd));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(35000) * sizeof(TPodotdelRec)));
    }
    // Cancel keeps 70000 pages from being rendered. The count is still read from the question and
    // from recordCount().
    recordedMessages().answer = UserMessages::Answer::Cancel;
    setRange("1", "2");
    batch->btnPrint->click();
    EXPECT_EQ(recordedMessages().texts(), QStringList{"Желаете ли да отпечатите 70000 броя таксационни описания?"});
    EXPECT_EQ(batch->recordCount(), 70000);
    EXPECT_TRUE(sink.jobs.isEmpty());
}

// The batch counts the descriptions its drivers will read: a file under a data file's
// name past any compartment's size, or a FIFO, holds none, and is not counted by its
// size. The question names each such file with its reason, once, and the run prints the
// rest. The one-sided driver, given such a file, names it with its path and goes on.
TEST_F(PrintDialogs, BatchCountsWhatTheDriversReadAndARefusedFileIsNamed)
{
    writeCompartment(1, {"а", "б"});
    const QString huge = OtdelFilePath(dir.path(), 2);
    QDir().mkpath(QFileInfo(huge).path());
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is one byte past the size limit, so it is refused by its size.
        ASSERT_TRUE(file.resize(kMaxOtdelFileSize + 1));
    }
    writeCompartment(3, {"а"});
    const QString fifo = OtdelFilePath(dir.path(), 4);
    // A named pipe stands under compartment 4's file name. The scan must refuse it as not a
    // regular file instead of counting it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    // Refused files are named in compartment order, one reason per line, with a blank line before
    // the question.
    const QString named = QStringLiteral("Пропуснат е файл %1, който е по-голям от 256 MB.\n"
                                         "Пропуснат е файл %2, който не е обикновен файл.\n\n")
                              .arg(QDir::toNativeSeparators(huge), QDir::toNativeSeparators(fifo));
    recordedMessages().answer = UserMessages::Answer::Cancel;
    setRange("1", "4");
    batch->btnPrint->click();
    // 3 = two records in compartment 1 plus one in 3. Neither refused file adds to the count or to
    // otdeli().
    EXPECT_EQ(recordedMessages().texts(),
              QStringList{named + QStringLiteral("Желаете ли да отпечатите 3 броя таксационни описания?")});
    EXPECT_EQ(batch->recordCount(), 3);
    EXPECT_EQ(batch->otdeli(), (QList<int>{1, 3}));
    EXPECT_TRUE(sink.jobs.isEmpty());

    // Taken: the readable compartments print, with no second word on the others; the
    // summary sheets count only the compartments that print.
    recordedMessages().clear();
    recordedMessages().answer = UserMessages::Answer::Ok;
    batch->cbPredList->click();
    batch->btnPrint->click();
    // 5 = 3 descriptions plus a sheet each for compartments 1 and 3. Nothing is printed for 2 or
    // 4, and no second message is shown.
    EXPECT_EQ(recordedMessages().texts(),
              QStringList{named + QStringLiteral("Желаете ли да отпечатите 5 броя предотделни листа и таксационни "
                                                 "описания?")});
    EXPECT_EQ(printed(), (QStringList{"лист 00001", "00001 а", "00001 б", "лист 00003", "00003 а"}));

    // A range of refused files alone has nothing to print, and says why.
    recordedMessages().clear();
    sink.jobs.clear();
    setRange("4", "4");
    batch->btnPrint->click();
    EXPECT_EQ(recordedMessages().texts(),
              QStringList{QStringLiteral("Пропуснат е файл %1, който не е обикновен файл.\n\n"
                                         "Не са открити отдели в интервала от 4 отдел до 4 отдел!")
                              .arg(QDir::toNativeSeparators(fifo))});
    EXPECT_TRUE(sink.jobs.isEmpty());

    recordedMessages().clear();
    // Called directly on the oversized file, the driver still returns true. Its one message names
    // the file with no blank line and no question.
    EXPECT_TRUE(PrintOtdel(2, dir.path(), QStringLiteral("T"), true, false, false));
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_EQ(recordedMessages().entries[0].text,
              QStringLiteral("Пропуснат е файл %1, който е по-голям от 256 MB.").arg(QDir::toNativeSeparators(huge)));
    EXPECT_TRUE(sink.jobs.isEmpty());
}

TEST_F(PrintDialogs, BatchWaysReachTheirDrivers)
{
    writeCompartment(7, {"а", "б", "в"});
    setRange("7", "7");
    // Two-sided printing must be on before the duplex and manual choices become usable.
    batch->cbTwoSidedPrinting->click();
    ASSERT_TRUE(batch->rbDuplex->isEnabled());
    batch->rbDuplex->click();
    batch->btnPrint->click();
    EXPECT_EQ(recordedMessages().entries[0].caption, "Печат - двустранно, автоматично обръщане на листата");
    // Three records give one duplex job for the first pair, whose name has a "d" before the first
    // record's number, and a one-sided job for the last record. The sink records duplex on and
    // then off.
    ASSERT_EQ(sink.jobs.size(), 2);
    EXPECT_EQ(sink.jobs[0].name, "d0000700001");
    EXPECT_EQ(sink.duplex, (QList<bool>{true, false}));

    sink.jobs.clear();
    recordedMessages().clear();
    batch->rbManual->click();
    batch->btnPrint->click();
    // The confirmation is followed by the backs prompt and then the fronts prompt. The backs
    // (record 2) print before the fronts (records 1 and 3).
    ASSERT_EQ(recordedMessages().entries.size(), 3);
    EXPECT_EQ(recordedMessages().entries[0].caption, "Печат - двустранно, ръчно обръщане на листата");
    EXPECT_EQ(recordedMessages().entries[1].caption, "Печат описания - двустранно, гръб [отдел 7]");
    EXPECT_EQ(sink.names(), (QStringList{"б", "а", "в"}));
}

TEST_F(PrintDialogs, DuplexOnAPrinterWithoutItFallsBackToManualTurningOnBothDialogs)
{
    // The recorder now claims its printer cannot print both sides, so choosing duplex must fall
    // back to manual turning.
    sink.duplexPrinter = false;
    batch->cbTwoSidedPrinting->click();
    batch->rbDuplex->click();
    EXPECT_TRUE(batch->rbManual->isChecked());
    // setChecked fires the same toggle signal as a click, so the single dialog's radio buttons
    // become usable.
    single->cbTwoSidedPrinting->setChecked(true);
    single->rbDuplex->click();
    EXPECT_TRUE(single->rbManual->isChecked());
    const QString expected = "Принтера които сте избрали не поддържа автоматично обръщане на листата.\r\n"
                             "Моля изберете друг принтер или оставете опцията \"ръчно обръщане на листата\".";
    // Each dialog warns once with the same text, the second under the single dialog's own caption.
    EXPECT_EQ(recordedMessages().texts(), (QStringList{expected, expected}));
    EXPECT_EQ(recordedMessages().entries[1].caption, "Поточен печат на описания");
}

TEST_F(PrintDialogs, OptionBoxesKeepTheirTwinsFlagsAndPageInStep)
{
    // A click on either dialog's box moves its twin, the global flag and the report form together.
    single->options->cbNaturaNames->click();
    EXPECT_TRUE(batch->options->cbNaturaNames->isChecked());
    EXPECT_TRUE(PrintNaturaNames);

    single->options->cbImoti->click();
    EXPECT_TRUE(batch->options->cbImoti->isChecked());
    // The old-pod line shows when either imoti or old-pod is on. Its layout depends only on
    // whether it shows, so adding old-pod leaves QRLabel54 where imoti put it. The line hides only
    // when both are off.
    EXPECT_TRUE(taxOpis.oldPodLineVisible());
    const double shifted = taxOpis.control("QRLabel54")->top;
    batch->options->cbOldPod->click();
    EXPECT_EQ(taxOpis.control("QRLabel54")->top, shifted);
    single->options->cbImoti->click();
    EXPECT_TRUE(taxOpis.oldPodLineVisible());
    batch->options->cbOldPod->click();
    EXPECT_FALSE(taxOpis.oldPodLineVisible());
    EXPECT_FALSE(PrintOldPod || PrintImoti);

    batch->options->cbNotes->click();
    EXPECT_TRUE(PrintNotes);
    EXPECT_TRUE(single->options->cbNotesRowsJoin->isEnabled());
    EXPECT_TRUE(taxOpis.control("QRM_INFO")->enabled);
    // Font size index 2 turns into a 6-point font on the notes memo, and the twin box takes the
    // same index.
    single->options->cbNotesFontSize->setCurrentIndex(2);
    EXPECT_EQ(batch->options->cbNotesFontSize->currentIndex(), 2);
    EXPECT_EQ(taxOpis.control("QRM_INFO")->font.pointSize, 6);

    // Two clicks bring the box back to its start, and the sort label must follow the box's state
    // rather than count clicks.
    batch->options->cbSredniSort->click();
    batch->options->cbSredniSort->click();
    EXPECT_FALSE(taxOpis.control("QRL_SORT_EDR")->enabled);
    // The protected-places memo starts enabled, so one click turns it off.
    single->options->cbZashtMest->click();
    EXPECT_FALSE(taxOpis.control("QRM_ZASHTMEST")->enabled);
}

TEST_F(PrintDialogs, SummarySheetColumnChoiceReachesTheSheet)
{
    writeCompartment(3, {"а"});
    batch->cbPredList->click();
    // NZN and old-pod are exclusive columns. Turning one on clears the other in both dialogs and
    // in the globals.
    batch->options->cbPLNZN->click();
    EXPECT_FALSE(single->options->cbPLOldPod->isChecked());
    EXPECT_TRUE(PredListNZN);
    EXPECT_FALSE(PredListOldPod);
    batch->options->cbPLOldPod->click();
    EXPECT_FALSE(single->options->cbPLNZN->isChecked());
    EXPECT_TRUE(PredListOldPod);

    // The usage column starts shown, so one click hides it. Clearing old-pod afterwards leaves
    // neither exclusive column on.
    batch->options->cbPLPolzv->click();
    EXPECT_FALSE(predList.control("QRDB_POLZV")->enabled);
    batch->options->cbPLOldPod->click();
    EXPECT_FALSE(predList.control("QRDB_OLDPOD")->enabled);
    EXPECT_FALSE(PredListOldPod || PredListNZN);
}

TEST_F(PrintDialogs, SingleDialogKeys)
{
    struct Case {
        const char *typed;
        const char *kept;
    };
    // The name edit keeps one hyphen only right after a single first letter. It drops a hyphen
    // after two letters or after a digit, drops a leading hyphen, and refuses some Cyrillic
    // letters outright. Digits after a letter are kept.
    const Case names[] = {{"б-1", "б-1"}, {"бв-1", "бв1"}, {"а1-1", "а11"}, {"аыьэ", "а"}, {"-а", "а"}, {"я12", "я12"}};
    for (const Case &c : names) {
        single->edtPodotd->clear();
        type(single->edtPodotd, QString::fromUtf8(c.typed));
        EXPECT_EQ(single->edtPodotd->text(), QString::fromUtf8(c.kept)) << c.typed;
    }
    // The number edit drops a leading zero and any non-digit, and stops at four digits. A zero
    // after a digit stays.
    const Case numbers[] = {{"017", "17"}, {"1a2", "12"}, {"12345", "1234"}, {"10", "10"}};
    for (const Case &c : numbers) {
        single->edtOtdel->clear();
        type(single->edtOtdel, QString::fromUtf8(c.typed));
        EXPECT_EQ(single->edtOtdel->text(), QString::fromUtf8(c.kept)) << c.typed;
    }
}

TEST_F(PrintDialogs, SingleDialogNameSwitchesTwoSidedPrinting)
{
    // A subcompartment name means a single page, so two-sided printing is cleared and locked.
    type(single->edtPodotd, "а");
    EXPECT_FALSE(single->cbTwoSidedPrinting->isChecked());
    EXPECT_FALSE(single->cbTwoSidedPrinting->isEnabled());
    // Erasing the name puts two-sided back to checked and usable, with manual turning open too.
    QTest::keyClick(single->edtPodotd, Qt::Key_Backspace);
    EXPECT_TRUE(single->cbTwoSidedPrinting->isChecked());
    EXPECT_TRUE(single->cbTwoSidedPrinting->isEnabled());
    EXPECT_TRUE(single->rbManual->isEnabled());
}

TEST_F(PrintDialogs, SinglePreviewNeedsBothNamesAndEnterMovesOn)
{
    EXPECT_FALSE(single->btnPrintPreview->isEnabled());
    EXPECT_TRUE(single->btnPrint->isEnabled());
    // Focus moves only inside an active window, so the dialog is shown and waited on before the
    // Return checks.
    single->show();
    single->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(single.get()));
    single->edtOtdel->setFocus();
    QTest::keyClick(single->edtOtdel, Qt::Key_Return);
    // Return on an empty number leaves the focus where it is. Once a number is typed, Return moves
    // on to the name field.
    EXPECT_TRUE(single->edtOtdel->hasFocus());
    type(single->edtOtdel, "17");
    EXPECT_FALSE(single->btnPrintPreview->isEnabled());
    QTest::keyClick(single->edtOtdel, Qt::Key_Return);
    EXPECT_TRUE(single->edtPodotd->hasFocus());
    EXPECT_EQ(single->edtOtdel->text(), "17");
    type(single->edtPodotd, "а");
    // Preview needs both a number and a name, while Print is open from the start.
    EXPECT_TRUE(single->btnPrintPreview->isEnabled());
    single->edtOtdel->clear();
    EXPECT_FALSE(single->btnPrintPreview->isEnabled());
}

TEST_F(PrintDialogs, SinglePrintAndPreview)
{
    writeCompartment(17, {"а", "б", "в"});
    struct Case {
        const char *otdel, *podotdel;
        QStringList messages;
        QStringList pages;
    };
    single->cbTwoSidedPrinting->setChecked(false);
    const Case cases[] = {
        {"", "б", {"Не е въведен номер на отдел!"}, {}},
        {"18", "", {"Oтдел номер 18 не е намерен!"}, {}},
        {"17", "б", {}, {"б"}},
        {"17", "", {}, {"а", "б", "в"}},
        {"", "", {}, {}},
    };
    for (const Case &c : cases) {
        sink.jobs.clear();
        recordedMessages().clear();
        single->edtOtdel->setText(c.otdel);
        single->edtPodotd->setText(c.podotdel);
        // A name set through setText, empty or not, can switch two-sided back on (an erased name
        // restores it). So it is cleared after the name is set, and every case prints one-sided.
        single->cbTwoSidedPrinting->setChecked(false);
        single->btnPrint->click();
        EXPECT_EQ(recordedMessages().texts(), c.messages) << c.otdel << ":" << c.podotdel;
        EXPECT_EQ(sink.names(), c.pages) << c.otdel << ":" << c.podotdel;
    }

    single->edtOtdel->setText("17");
    single->edtPodotd->setText("в");
    ASSERT_TRUE(single->btnPrintPreview->isEnabled());
    single->btnPrintPreview->click();
    // The preview title holds the job name, the compartment plus the third record's number, then
    // the name after "|".
    EXPECT_EQ(sink.previews, QStringList{"Преглед за печат - 0001700003|в"});
}

TEST_F(PrintDialogs, SingleCompartmentByManualTurning)
{
    writeCompartment(17, {"а", "б", "в"});
    single->edtOtdel->setText("17");
    single->cbTwoSidedPrinting->setChecked(true);
    // With no name and two-sided on, the whole compartment prints by manual turning: back (б)
    // first, then fronts (а, в).
    single->btnPrint->click();
    EXPECT_EQ(sink.names(), (QStringList{"б", "а", "в"}));
}

TEST_F(PrintDialogs, SingleSummarySheet)
{
    writeCompartment(17, {"а", "б"});
    // Summary-sheet mode swaps the compartment field for the sheet's own number field. Preview
    // stays off until that field has a number.
    single->rbPredList->click();
    EXPECT_FALSE(single->edtOtdel->isEnabled());
    EXPECT_TRUE(single->edtOtdPL->isEnabled());
    EXPECT_FALSE(single->btnPrintPreview->isEnabled());
    single->btnPrint->click();
    EXPECT_EQ(recordedMessages().texts(), QStringList{"Не е въведен номер на отдел!"});

    type(single->edtOtdPL, "17");
    EXPECT_TRUE(single->btnPrintPreview->isEnabled());
    single->btnPrint->click();
    ASSERT_EQ(sink.jobs.size(), 1);
    // The sheet's job ends in 00000 in place of a record number.
    EXPECT_EQ(sink.jobs[0].name, "0001700000");
    EXPECT_EQ(sink.jobs[0].pages, QStringList{"ПРЕДОТДЕЛЕН  ЛИСТ"});
    single->btnPrintPreview->click();
    EXPECT_EQ(sink.previews.size(), 1);

    single->rbPodotd->click();
    EXPECT_TRUE(single->edtOtdel->isEnabled());
    EXPECT_FALSE(single->edtOtdPL->isEnabled());
}

TEST_F(PrintDialogs, BatchCloseWritesItsSection)
{
    // The settings file is placed in the test directory, so the close writes there.
    appState().SettingsPath = dir.file("settings.ini");
    // The window's close button and Esc alike.
    for (bool escape : {false, true}) {
        // The file is removed before each close, so each check reads only what that close wrote.
        QFile::remove(appState().SettingsPath);
        batch->show();
        setRange("3", escape ? "14" : "12");
        if (escape)
            QTest::keyClick(batch.get(), Qt::Key_Escape);
        else
            batch->close();
        EXPECT_FALSE(batch->isVisible());
        IniFile ini(appState().SettingsPath);
        ASSERT_TRUE(ini.load()) << escape;
        const QString section = "поточен печат";
        // Keys come back in this order. "всички" 0 means the range was used, "предотделен" 0 that
        // sheets were off, and "ръчно" 1 that manual turning is chosen. The range ends are saved
        // as typed.
        EXPECT_EQ(ini.keys(section), (QStringList{"всички", "предотделен", "двустранно", "ръчно", "от", "до"}));
        EXPECT_EQ(ini.readString(section, "всички"), "0");
        EXPECT_EQ(ini.readString(section, "предотделен"), "0");
        EXPECT_EQ(ini.readString(section, "ръчно"), "1");
        EXPECT_EQ(ini.readString(section, "от"), "3");
        EXPECT_EQ(ini.readString(section, "до"), escape ? "14" : "12");
    }
    // Turning sheets on before a third close shows that the key follows the box.
    batch->cbPredList->click();
    batch->show();
    batch->close();
    IniFile ini(appState().SettingsPath);
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.readString("поточен печат", "предотделен"), "1");
}

// A batch run of three compartments keeps one progress window on screen from its first
// page to its last, in every way of printing, its gauge counting the run's descriptions
// and summary sheets; the window is closed when the run ends.
TEST_F(PrintDialogs, OneProgressWindowForTheWholeBatchRun)
{
    // The progress window is swapped in for the recorder's so the test can read its shows,
    // position and maximum from inside each job.
    WindowProgress progress;
    setProgressSink(&progress);
    writeCompartment(3, {"а", "б"});
    writeCompartment(4, {"а", "б", "в"});
    writeCompartment(5, {"а"});
    setRange("3", "5");
    const struct {
        bool sheets, twoSided, manual;
        int total;
    } cases[] = {{false, false, false, 6}, {true, false, false, 9}, {false, true, true, 6}, {true, true, false, 9}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.sheets << c.twoSided << c.manual);
        if (batch->cbPredList->isChecked() != c.sheets)
            batch->cbPredList->click();
        if (batch->cbTwoSidedPrinting->isChecked() != c.twoSided)
            batch->cbTwoSidedPrinting->click();
        (c.manual ? batch->rbManual : batch->rbDuplex)->setChecked(true);
        sink.jobs.clear();
        QList<int> positions;
        int showsAtFirstJob = -1;
        bool hidden = false;
        // Runs as each job reaches the sink. It notes the show count at the first job, whether the
        // window was ever hidden, and the gauge's position at each job.
        sink.onJob = [&] {
            if (showsAtFirstJob < 0)
                showsAtFirstJob = progress.shows;
            hidden = hidden || !progress.shown;
            EXPECT_EQ(progress.maximum, c.total);
            positions.append(progress.position);
        };
        batch->btnPrint->click();
        ASSERT_FALSE(sink.jobs.isEmpty());
        EXPECT_FALSE(hidden);
        // The scan's window, then the run's one, shown once.
        EXPECT_EQ(progress.shows, showsAtFirstJob);
        // The position never goes back, and it ends on the total before the window closes.
        EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
        EXPECT_EQ(progress.position, c.total);
        EXPECT_FALSE(progress.shown);
    }
    // The lambda holds references to this test's locals, so it and the progress sink are cleared
    // before they go out of scope.
    sink.onJob = nullptr;
    setProgressSink(nullptr);
}

TEST_F(PrintDialogs, WithoutAPrinterABatchRunSaysSoOnce)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "a printer is installed; this is about having none";
    // With no recorder, the run takes the real printing path and finds no printer.
    setPageSink(nullptr);
    for (int otd : {3, 4, 5})
        writeCompartment(otd, {"а", "б"});
    setRange("3", "5");
    const QString sheets = QStringLiteral("Предотделните листа не могат да бъдат отпечатани: няма достъпен принтер.");
    const QString descriptions =
        QStringLiteral("Таксационните описания не могат да бъдат отпечатани: няма достъпен принтер.");
    // With what of the run was not sent: all of it.
    const struct {
        bool tax, predlist;
        QString message;
    } cases[] = {
        {false, true, sheets + QStringLiteral("\nНе са изпратени към принтера 3 от 3 броя предотделни листа.")},
        {true, true,
         sheets
             + QStringLiteral("\nНе са изпратени към принтера 9 от 9 броя предотделни листа и таксационни описания.")},
        {true, false, descriptions + QStringLiteral("\nНе са изпратени към принтера 6 от 6 броя таксационни описания.")},
    };
    for (const auto &c : cases) {
        if (batch->cbTaxOpis->isChecked() != c.tax)
            batch->cbTaxOpis->click();
        if (batch->cbPredList->isChecked() != c.predlist)
            batch->cbPredList->click();
        recordedMessages().clear();
        batch->btnPrint->click();
        // The confirmation, then the one error.
        ASSERT_EQ(recordedMessages().entries.size(), 2) << c.tax << c.predlist;
        EXPECT_EQ(recordedMessages().entries[1].text, c.message);
        EXPECT_EQ(recordedMessages().entries[1].icon, UserMessages::Icon::Error);
    }
}

} // namespace
