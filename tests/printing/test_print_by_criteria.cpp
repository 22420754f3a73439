// Printing by criteria: the record test, and the dialog's search, preview and print on a
// demo project.

#include "DemoProjectTest.h"
#include "RecordingSink.h"
#include "WindowProgress.h"

#include "core/app/AppState.h"
#include "core/app/Options.h"
#include "core/app/UserMessages.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentNames.h"
#include "printing/PrintByCriteria.h"
#include "printing/forms/TfrmPrintTaxOpisDialogFilter.h"
#include "printing/forms/TfrmReportTaxOpis.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <sys/stat.h>

namespace {

TEST(PrintCriteriaTest, RecordTests)
{
    // Species 7 with share 5 in row 2 and species 9 with share 4 in row 4. Purposes 1, 30 and 31
    // sit in slots 0, 6 and 7.
    TPodotdelRec rec{};
    rec.DRV[2] = 7;
    rec.UCH[2] = 5;
    rec.DRV[4] = 9;
    rec.UCH[4] = 4;
    rec.PREDN[0] = 1;
    rec.PREDN[6] = 30;
    rec.PREDN[7] = 31;
    rec.GTU = 12;
    rec.ZEM = 200;
    rec.SK = 3;
    struct Case {
        const char *what;
        PrintCriteria criteria;
        bool match;
    };
    // Starts from a default PrintCriteria and sets only the given fields, so every other criterion
    // stays unset.
    auto with = [](auto set) {
        PrintCriteria c;
        set(c);
        return c;
    };
    // Share passes at minShare or above (5 passes, 4 fails). Purposes are found in the first seven
    // slots unless slot 0 is demanded, which is the default. GTU and ZEM are compared at full
    // width, so values above a byte never match. Every set criterion must hold.
    const Case cases[] = {
        {"species at share 5", with([](PrintCriteria &c) { c.species = 7, c.minShare = 5; }), true},
        {"species below share", with([](PrintCriteria &c) { c.species = 9, c.minShare = 5; }), false},
        {"species without share", with([](PrintCriteria &c) { c.species = 9; }), true},
        {"absent species", with([](PrintCriteria &c) { c.species = 8; }), false},
        {"purpose slot 7", with([](PrintCriteria &c) { c.purpose = 30, c.leadingPurpose = false; }), true},
        {"purpose slot 8", with([](PrintCriteria &c) { c.purpose = 31, c.leadingPurpose = false; }), false},
        {"purpose not leading", with([](PrintCriteria &c) { c.purpose = 30; }), false},
        {"leading purpose", with([](PrintCriteria &c) { c.purpose = 1; }), true},
        {"section", with([](PrintCriteria &c) { c.gtu = 12; }), true},
        {"section above a byte", with([](PrintCriteria &c) { c.gtu = 12 + 256; }), false},
        {"land area above a byte", with([](PrintCriteria &c) { c.zem = 200 + 256; }), false},
        {"all of several", with([](PrintCriteria &c) { c.sk = 3, c.zem = 200, c.species = 7; }), true},
        {"one of several fails", with([](PrintCriteria &c) { c.sk = 3, c.zem = 201; }), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.criteria.matches(rec), c.match) << c.what;
    EXPECT_FALSE(PrintCriteria{}.any());
}

class PrintByCriteria : public DemoProjectTest {
protected:
    void SetUp() override
    {
        // An empty folder means the demo project could not be written.
        folder = writeDemo(7, 120);
        ASSERT_FALSE(folder.isEmpty());
        // Resets the global state and points it at the demo, so the dialog searches that project.
        appState() = AppState{};
        appState().ProjectDir = folder;
        appState().ProjectTitle = QStringLiteral("Демонстрационно ДГС");
        appState().ProjectYear = QStringLiteral("2026");
        recordedMessages().clear();
        // Questions are answered Ok, so the print confirmation goes ahead.
        recordedMessages().answer = UserMessages::Answer::Ok;
        // Previews and printed pages go to `sink` instead of a printer. TearDown unhooks it before
        // the base teardown.
        setPageSink(&sink);
        dialog = std::make_unique<TfrmPrintTaxOpisDialogFilter>();
        dialog->show();
    }
    void TearDown() override
    {
        setPageSink(nullptr);
        DemoProjectTest::TearDown();
    }

    QList<TPodotdelRec> firstRecords() const
    {
        QList<TPodotdelRec> records;
        EXPECT_TRUE(readOtdelRecords(OtdelFilePath(folder, GetFirstOtdel(folder)), records));
        EXPECT_FALSE(records.isEmpty());
        return records;
    }

    // The subcompartments with the species in some row, read straight from the files.
    QList<FoundPodotdel> withSpecies(quint16 species) const
    {
        // Checks all eleven species rows of each record and adds a subcompartment once, in listing
        // order. The dialog's search must match this list exactly.
        QList<FoundPodotdel> list;
        for (const OtdelFileEntry &entry : listOtdelFiles(folder)) {
            QList<TPodotdelRec> records;
            readOtdelRecords(entry.path, records);
            for (const TPodotdelRec &r : records)
                for (int i = 0; i < 11; ++i)
                    if (r.DRV[i] == species) {
                        list.append({entry.otdel, PodotdelCodeToName(r.POD)});
                        break;
                    }
        }
        return list;
    }

    QString folder;
    TfrmReportTaxOpis taxOpis;
    RecordingSink sink;
    std::unique_ptr<TfrmPrintTaxOpisDialogFilter> dialog;
};

TEST_F(PrintByCriteria, OneSpeciesOfTheDemoProject)
{
    // Uses the first record's first species, so at least one subcompartment matches.
    const quint16 species = firstRecords()[0].DRV[0];
    ASSERT_NE(species, 0);
    const QList<FoundPodotdel> expected = withSpecies(species);
    ASSERT_FALSE(expected.isEmpty());

    // The share box stays disabled until a species is chosen.
    EXPECT_FALSE(dialog->cbUCH->isEnabled());
    dialog->cbDV->setCurrentText(NameCodeToPrint("dv", species));
    ASSERT_GT(dialog->cbDV->currentIndex(), 0);
    EXPECT_TRUE(dialog->cbUCH->isEnabled());
    // BitBtn1 runs the search. The grid, the count label and the print button follow from its
    // result.
    dialog->BitBtn1->click();
    EXPECT_EQ(dialog->found(), expected);
    EXPECT_EQ(dialog->DBGridEh1->model()->rowCount(), expected.size());
    EXPECT_EQ(dialog->labelPodotdeli->text(), QStringLiteral("подотдели: %1").arg(expected.size()));
    EXPECT_TRUE(dialog->btnPrint->isEnabled());
    EXPECT_TRUE(recordedMessages().entries.isEmpty());

    dialog->btnPrintPreview->click();
    ASSERT_EQ(sink.previews.size(), 1);
    // The preview entry ends with "|" and the first found subcompartment's name.
    EXPECT_TRUE(sink.previews[0].endsWith(QLatin1Char('|') + expected[0].podotdel)) << sink.previews[0].toStdString();

    // A participation above every row of the species narrows the list to nothing.
    dialog->cbUCH->setCurrentIndex(10);
    // Clearing the species resets the share box to index 0 and disables it again.
    dialog->cbDV->setCurrentIndex(0);
    EXPECT_EQ(dialog->cbUCH->currentIndex(), 0);
    EXPECT_FALSE(dialog->cbUCH->isEnabled());
}

// A data file the readers refuse, among the project's, is named with its reason once, and
// the search lists every subcompartment of the others.
TEST_F(PrintByCriteria, ARefusedFileIsNamedAndTheSearchGoesOn)
{
    const quint16 species = firstRecords()[0].DRV[0];
    const QList<FoundPodotdel> all = withSpecies(species);
    ASSERT_GE(all.size(), 2);
    // The first compartment with the species is replaced by a FIFO, and is the only one
    // left out.
    const int refused = all[0].otdel;
    const QString path = OtdelFilePath(folder, refused);
    ASSERT_TRUE(QFile::remove(path));
    // A FIFO at the data file's path is not a regular file. The search names it once, with native
    // separators, and lists the other compartments.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    QList<FoundPodotdel> rest;
    for (const FoundPodotdel &f : all)
        if (f.otdel != refused)
            rest.append(f);
    ASSERT_FALSE(rest.isEmpty());
    dialog->cbDV->setCurrentText(NameCodeToPrint("dv", species));
    dialog->BitBtn1->click();
    EXPECT_EQ(dialog->found(), rest);
    EXPECT_EQ(dialog->labelPodotdeli->text(), QStringLiteral("подотдели: %1").arg(rest.size()));
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_EQ(recordedMessages().entries[0].text,
              QStringLiteral("Пропуснат е файл %1, който не е обикновен файл.").arg(QDir::toNativeSeparators(path)));
    EXPECT_TRUE(dialog->btnPrint->isEnabled());
}

TEST_F(PrintByCriteria, PrintsTheListInItsOrder)
{
    const QList<TPodotdelRec> first = firstRecords();
    // The first record's section and species narrow the demo to a short list.
    const quint8 gtu = first[0].GTU;
    const quint16 species = first[0].DRV[0];
    QList<FoundPodotdel> expected;
    for (const OtdelFileEntry &entry : listOtdelFiles(folder)) {
        QList<TPodotdelRec> records;
        readOtdelRecords(entry.path, records);
        for (const TPodotdelRec &r : records)
            if (r.GTU == gtu && std::find(std::begin(r.DRV), std::end(r.DRV), species) != std::end(r.DRV))
                expected.append({entry.otdel, PodotdelCodeToName(r.POD)});
    }
    ASSERT_FALSE(expected.isEmpty());
    dialog->edtGTU->setText(QString::number(gtu));
    dialog->cbDV->setCurrentText(NameCodeToPrint("dv", species));
    dialog->BitBtn1->click();
    ASSERT_EQ(dialog->found(), expected);
    // One progress window for the run, on screen at every page, its gauge over the list.
    WindowProgress progress;
    setProgressSink(&progress);
    bool hidden = false;
    // Runs for each page sent. `hidden` latches true if the progress window is off screen, or its
    // maximum is not the list size, at any page.
    sink.onJob = [&] { hidden = hidden || !progress.shown || progress.maximum != int(expected.size()); };
    dialog->btnPrint->click();
    sink.onJob = nullptr;
    setProgressSink(nullptr);
    EXPECT_FALSE(hidden);
    // After the run the window was shown once, reached the list size and is closed again.
    EXPECT_EQ(progress.shows, 1);
    EXPECT_EQ(progress.position, int(expected.size()));
    EXPECT_FALSE(progress.shown);
    // The only message is the confirmation, with the count of subcompartments.
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_EQ(recordedMessages().entries[0].text,
              QStringLiteral("Действително ли желаете да отпечатите %1 броя таксационни описания?").arg(expected.size()));
    QStringList names;
    for (const FoundPodotdel &f : expected)
        names.append(f.podotdel);
    EXPECT_EQ(sink.names(), names);
}

TEST_F(PrintByCriteria, NoCriterionOnlyWarns)
{
    // A section of "0" counts as no criterion. Only a warning appears, nothing is listed, printing
    // stays off and the count reads 0.
    dialog->edtGTU->setText("0");
    dialog->BitBtn1->click();
    EXPECT_EQ(recordedMessages().texts(),
              QStringList{"Не са зададени критерии по които да бъдат филтрирани подотделите за печат!"});
    EXPECT_FALSE(dialog->btnPrint->isEnabled());
    EXPECT_EQ(dialog->labelPodotdeli->text(), "подотдели: 0");

    recordedMessages().clear();
    // ZEM 999 is a real criterion that matches nothing. No warning appears, and the empty list
    // disables preview.
    dialog->edtZEM->setText("999");
    dialog->BitBtn1->click();
    EXPECT_TRUE(dialog->found().isEmpty());
    EXPECT_FALSE(dialog->btnPrintPreview->isEnabled());
    EXPECT_TRUE(recordedMessages().entries.isEmpty());
}

TEST_F(PrintByCriteria, APageThatFailsAloneIsReportedAndTheRunGoesOn)
{
    const QList<TPodotdelRec> records = firstRecords();
    const quint16 species = records[0].DRV[0];
    const QList<FoundPodotdel> found = withSpecies(species);
    dialog->cbDV->setCurrentText(NameCodeToPrint("dv", species));
    dialog->BitBtn1->click();
    ASSERT_EQ(dialog->found(), found);
    // The first compartment has gone since the search.
    const int gone = found[0].otdel;
    // The compartment's file is removed after the search, so the list still holds its
    // subcompartments.
    ASSERT_TRUE(QFile::remove(OtdelFilePath(folder, gone)));
    QStringList reports, printed;
    for (const FoundPodotdel &f : found) {
        if (f.otdel == gone)
            reports.append(QStringLiteral("Отдел %1 не е открит!").arg(gone));
        else
            printed.append(f.podotdel);
    }
    ASSERT_FALSE(printed.isEmpty());
    dialog->btnPrint->click();
    // mid(1) skips the confirmation, which is the first message.
    EXPECT_EQ(recordedMessages().texts().mid(1), reports);
    EXPECT_EQ(sink.names(), printed);
}

TEST_F(PrintByCriteria, WithoutAPrinterTheRunSaysSoOnceAndEnds)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "a printer is installed; this is about having none";
    // Without a page sink, printing takes the real printer path.
    setPageSink(nullptr);
    const quint16 species = firstRecords()[0].DRV[0];
    dialog->cbDV->setCurrentText(NameCodeToPrint("dv", species));
    dialog->BitBtn1->click();
    ASSERT_GT(dialog->found().size(), 1);
    dialog->btnPrint->click();
    // With what of the run was not sent: every row found.
    EXPECT_EQ(recordedMessages().texts().mid(1),
              QStringList{QStringLiteral("Таксационното описание не може да бъде отпечатано: няма достъпен принтер.\n"
                                         "Не са изпратени към принтера %1 от %1 броя таксационни описания.")
                              .arg(dialog->found().size())});
    // The grid's updates are enabled again after the run ends early.
    EXPECT_TRUE(dialog->DBGridEh1->updatesEnabled());
}

} // namespace
