// Print runs sent to a printer that writes a PDF file, as the print dialog's "Печат във
// файл (PDF)" printer does: every page of a run in the one file, in the order sent.

#include "PageFixture.h"

#include "core/app/AppState.h"
#include "core/record/CompartmentFiles.h"
#include "platform/FileErrors.h"
#include "printing/PrintDrivers.h"
#include "printing/TaxOpisPrinting.h"
#include "printing/forms/TfrmPrintTaxOpisDialog.h"
#include "printing/forms/TfrmPrintTaxOpisDialogEdin.h"
#include "printing/forms/TfrmPrintTaxOpisDialogFilter.h"
#include "printing/forms/TfrmPrintTaxOpisDialogShort.h"
#include "printing/forms/TfrmReportPredList.h"
#include "printing/forms/TfrmReportTaxOpis.h"
#include "printing/forms/TfrmReportTaxShort.h"
#include "support/FileSizeLimit.h"
#include "support/TestFiles.h"
#include "support/TestProject.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// The text of each page of a PDF, as a text extractor reads it, in reading order or with
// the lines as laid out.
QStringList pdfPages(const QString &pdf, bool layout = false)
{
    QProcess process;
    QStringList arguments{pdf, QStringLiteral("-")};
    if (layout)
        arguments.prepend(QStringLiteral("-layout"));
    process.start(QStringLiteral("pdftotext"), arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed on " << pdf.toStdString();
        return {};
    }
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    // The extractor ends the last page with a form feed too.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

class PrintToFile : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        add("cr", 2, "равнинен");
        openTestProject(dir.path());
        recordedMessages().answer = UserMessages::Answer::Ok;
        PredListOldPod = true;
        PredListNZN = false;
        setPageSink(nullptr);
        TaxOpisPrinter().setOutputFormat(QPrinter::PdfFormat);
        TaxOpisPrinter().setOutputFileName(pdf);
    }
    void TearDown() override { ReleaseTaxOpis(); }

    // Compartment otd with the records named, each with a stand of Scots pine.
    void writeCompartment(int otd, const QStringList &names) const
    {
        QList<TPodotdelRec> records;
        for (const QString &name : names) {
            TPodotdelRec r{};
            r.OTD = quint16(otd);
            r.POD = PodotdelNameToCode(name);
            r.AREA = 10 * (int(records.size()) + 1);
            r.VP = 1;
            r.DRV[0] = 1;
            r.UCH[0] = 10;
            r.ETAJ[0] = 1;
            records.append(r);
        }
        ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(dir.path(), otd), records));
    }

    // Compartments 1 to 3 with 13 subcompartments.
    void writeThreeCompartments() const
    {
        writeCompartment(1, {"а", "б", "в", "г"});
        writeCompartment(2, {"а", "б", "в", "г", "д"});
        writeCompartment(3, {"а", "б", "в", "г"});
    }

    // What each page of the file is: "лист" for a summary sheet, else the compartment
    // and subcompartment of its heading, "2 б".
    QStringList printedPages() const
    {
        static const QRegularExpression heading(QStringLiteral("подотдел:\\s+(\\d+)\\s+(\\S+)"));
        QStringList pages;
        for (const QString &page : pdfPages(pdf, true)) {
            if (page.contains(QStringLiteral("ПРЕДОТДЕЛЕН ЛИСТ")) || page.contains(QStringLiteral("ПРЕДОТДЕЛЕН  ЛИСТ"))) {
                pages.append(QStringLiteral("лист"));
                continue;
            }
            const auto m = heading.match(page);
            pages.append(m.hasMatch() ? m.captured(1) + QLatin1Char(' ') + m.captured(2) : QStringLiteral("?"));
        }
        return pages;
    }

    // The one message of the run's end: where its pages went.
    void expectClosingMessage(int pages) const
    {
        ASSERT_FALSE(recordedMessages().entries.isEmpty());
        const auto &last = recordedMessages().entries.last();
        EXPECT_EQ(last.icon, UserMessages::Icon::Information);
        EXPECT_EQ(last.text, QStringLiteral("Отпечатаните %1 страници са записани във файл %2")
                                 .arg(pages)
                                 .arg(QDir::toNativeSeparators(pdf)));
    }

    static QStringList names(int otd, const QStringList &subcompartments)
    {
        QStringList list;
        for (const QString &name : subcompartments)
            list.append(QStringLiteral("%1 %2").arg(otd).arg(name));
        return list;
    }

    TestDir dir;
    const QString pdf = dir.file(QStringLiteral("run.pdf"));
    TfrmReportTaxOpis taxOpis;
    TfrmReportPredList predList;
};

TEST_F(PrintToFile, BatchRunOfThreeCompartmentsIsOneFileInEveryWay)
{
    writeThreeCompartments();
    const QStringList all = names(1, {"а", "б", "в", "г"}) + names(2, {"а", "б", "в", "г", "д"})
                            + names(3, {"а", "б", "в", "г"});
    const QStringList turned = names(1, {"б", "г", "а", "в"}) + names(2, {"б", "г", "а", "в", "д"})
                               + names(3, {"б", "г", "а", "в"});
    QStringList sheetsFirst;
    for (int otd : {1, 2, 3})
        sheetsFirst += QStringList{QStringLiteral("лист")}
                       + all.filter(QRegularExpression(QStringLiteral("^%1 ").arg(otd)));
    const struct {
        bool twoSided, manual, sheets;
        QStringList pages;
    } cases[] = {
        {false, false, false, all},
        {true, true, false, turned},
        {true, false, false, all},
        {false, false, true, sheetsFirst},
    };
    // Summary sheets between margins their columns fit, if not the band.
    predList.QRepPredList.leftMarginMm = 17;
    for (const auto &c : cases) {
        QFile::remove(pdf);
        recordedMessages().clear();
        TfrmPrintTaxOpisDialog batch;
        batch.EditOtOtd->setText(QStringLiteral("1"));
        batch.EditDoOtd->setText(QStringLiteral("3"));
        if (batch.cbTwoSidedPrinting->isChecked() != c.twoSided)
            batch.cbTwoSidedPrinting->click();
        (c.manual ? batch.rbManual : batch.rbDuplex)->setChecked(true);
        if (batch.cbPredList->isChecked() != c.sheets)
            batch.cbPredList->click();
        batch.btnPrint->click();
        EXPECT_EQ(printedPages(), c.pages) << c.twoSided << c.manual << c.sheets;
        expectClosingMessage(int(c.pages.size()));
        if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS"))
            QFile::copy(pdf, qEnvironmentVariable("QTA_SCREENSHOTS")
                                 + QStringLiteral("/batch-%1.pdf").arg(&c - cases));
    }
    EXPECT_EQ(recordedMessages().entries.first().text,
              QStringLiteral("Желаете ли да отпечатите 16 броя предотделни листа и таксационни описания?"));
}

TEST_F(PrintToFile, CopiesOfEachDescriptionFollowIt)
{
    writeCompartment(2, {"а", "б"});
    taxOpis.QRepTax.copies = 2;
    ASSERT_TRUE(PrintOtdel(2, dir.path(), QStringLiteral("T"), true, false, false));
    EXPECT_EQ(printedPages(), (QStringList{"2 а", "2 а", "2 б", "2 б"}));
    expectClosingMessage(4);
}

TEST_F(PrintToFile, SingleDialogWholeCompartmentAndOneSubcompartment)
{
    writeThreeCompartments();
    TfrmPrintTaxOpisDialogEdin single;
    single.edtOtdel->setText(QStringLiteral("2"));
    single.btnPrint->click();
    EXPECT_EQ(printedPages(), names(2, {"а", "б", "в", "г", "д"}));
    expectClosingMessage(5);

    recordedMessages().clear();
    single.edtPodotd->setText(QStringLiteral("в"));
    single.btnPrint->click();
    EXPECT_EQ(printedPages(), names(2, {"в"}));
    // The question whether to replace the first print's file, answered yes, then where
    // the page went.
    ASSERT_EQ(recordedMessages().entries.size(), 2);
    EXPECT_EQ(recordedMessages().entries[0].buttons, UserMessages::Buttons::YesNo);
    EXPECT_EQ(recordedMessages().entries[1].text,
              QStringLiteral("Отпечатаната страница е записана във файл %1").arg(QDir::toNativeSeparators(pdf)));
}

TEST_F(PrintToFile, PrintByCriteriaPutsEveryRowInTheFile)
{
    writeThreeCompartments();
    TfrmPrintTaxOpisDialogFilter filter;
    filter.show();
    filter.cbDV->setCurrentText(QStringLiteral("Бял бор"));
    ASSERT_GT(filter.cbDV->currentIndex(), 0);
    filter.BitBtn1->click();
    ASSERT_EQ(filter.found().size(), 13);
    recordedMessages().clear();
    filter.btnPrint->click();
    EXPECT_EQ(printedPages(), names(1, {"а", "б", "в", "г"}) + names(2, {"а", "б", "в", "г", "д"})
                                  + names(3, {"а", "б", "в", "г"}));
    expectClosingMessage(13);
}

TEST_F(PrintToFile, ShortDescriptionsEachCompartmentFromANewPage)
{
    writeCompartment(1, {"а", "б", "в"});
    writeCompartment(2, {"а", "б", "в", "г", "д", "е", "ж", "з", "и"});
    writeCompartment(5, {"а"});
    TfrmReportTaxShort shortReport;
    TfrmPrintTaxOpisDialogShort dialog;
    dialog.show();
    ASSERT_TRUE(dialog.cbNewPage->isChecked());
    dialog.BitBtn2->click();
    const QStringList pages = pdfPages(pdf);
    // Compartment 2 fills a page and a half; each compartment starts its own page.
    ASSERT_EQ(pages.size(), 4);
    const QList<QStringList> blocks = {{"1:а", "1:б", "1:в"}, {"2:а", "2:з"}, {"2:и"}, {"5:а"}};
    for (int i = 0; i < pages.size(); ++i)
        for (const QString &block : blocks[i])
            EXPECT_TRUE(pages[i].contains(block)) << i << " " << block.toStdString();
    EXPECT_FALSE(pages[2].contains(QStringLiteral("2:а")));
    expectClosingMessage(4);
}

// Plain records of eleven rows at 12 pt do not fit one page at that size: each is drawn
// at the largest size at which it does, on one page with every row and the totals row,
// one-sided, two-sided and by turning the sheets by hand.
TEST_F(PrintToFile, ElevenRowsAt12PointPrintOnOnePageEach)
{
    QList<TPodotdelRec> records;
    for (const char *name : {"а", "б", "в"}) {
        TPodotdelRec r{};
        r.OTD = 4;
        r.POD = PodotdelNameToCode(QString::fromUtf8(name));
        r.AREA = 25;
        r.VP = 1;
        for (int row = 0; row < 11; ++row) {
            r.DRV[row] = quint16(1 + row % 3);
            r.UCH[row] = 1;
            r.ETAJ[row] = quint8(row < 6 ? 1 : 2);
            r.AGE[row] = quint16(101 + row);
            r.V[row] = 120;
        }
        records.append(r);
    }
    ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(dir.path(), 4), records));
    taxOpis.QRepTax.baseFont.pointSize = 12;
    enum class Way { OneSided, Duplex, Manual };
    for (Way way : {Way::OneSided, Way::Duplex, Way::Manual}) {
        SCOPED_TRACE(int(way));
        QFile::remove(pdf);
        recordedMessages().clear();
        switch (way) {
        case Way::OneSided:
            ASSERT_TRUE(PrintOtdel(4, dir.path(), QStringLiteral("T"), true, false, false));
            break;
        case Way::Duplex:
            ASSERT_TRUE(PrintOtdelDuplex(4, dir.path(), QStringLiteral("T"), true, false, false));
            break;
        case Way::Manual:
            ASSERT_TRUE(PrintOtdelManualTurn(4, dir.path(), QStringLiteral("T"), true, false, false));
            break;
        }
        const QStringList pages = pdfPages(pdf, true);
        ASSERT_EQ(pages.size(), 3);
        for (const QString &page : pages) {
            for (int age = 101; age <= 111; ++age)
                EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(age)))) << age;
            EXPECT_TRUE(page.contains(QStringLiteral("Всичко")));
        }
        const QStringList messages = recordedMessages().texts();
        if (way == Way::Manual) {
            ASSERT_EQ(messages.size(), 3);
            EXPECT_EQ(messages[0], QStringLiteral("Поставете 1 листа в принтера и натиснете бутона Ok."));
            EXPECT_EQ(messages[1], QStringLiteral("Обърнете последните 2 отпечатени листа, поставете ги в принтера "
                                                  "и натиснете бутона Ok."));
            // The back, page 2, then the faces.
            EXPECT_EQ(printedPages(), names(4, {"б", "а", "в"}));
        } else {
            EXPECT_EQ(printedPages(), names(4, {"а", "б", "в"}));
        }
        expectClosingMessage(3);
        if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS"))
            QFile::copy(pdf, qEnvironmentVariable("QTA_SCREENSHOTS") + QStringLiteral("/eleven-rows-%1.pdf").arg(int(way)));
    }
}

// A run to the file printer over a file that is there asks first, naming the file; "Не"
// sends nothing, says nothing more and leaves the file byte for byte; "Да" replaces it.
TEST_F(PrintToFile, ASecondRunOverTheFileAsksBeforeReplacingIt)
{
    writeThreeCompartments();
    TfrmPrintTaxOpisDialogEdin single;
    single.edtOtdel->setText(QStringLiteral("2"));
    single.btnPrint->click();
    ASSERT_EQ(recordedMessages().entries.size(), 1) << "no question before the file is there";
    const QByteArray first = TestDir::read(pdf);
    ASSERT_FALSE(first.isEmpty());
    const QString question = QStringLiteral("Файлът %1 вече съществува.\nЖелаете ли да го замените?")
                                 .arg(QDir::toNativeSeparators(pdf));

    recordedMessages().clear();
    recordedMessages().answer = UserMessages::Answer::No;
    single.edtOtdel->setText(QStringLiteral("1"));
    single.btnPrint->click();
    ASSERT_EQ(recordedMessages().entries.size(), 1) << recordedMessages().texts().join(" | ").toStdString();
    EXPECT_EQ(recordedMessages().entries[0].text, question);
    EXPECT_EQ(recordedMessages().entries[0].buttons, UserMessages::Buttons::YesNo);
    EXPECT_EQ(TestDir::read(pdf), first);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("run.pdf")),
              QStringList{QStringLiteral("run.pdf")});

    // Ctrl+P in the description form the same.
    recordedMessages().clear();
    TPodotdelRec r{};
    r.OTD = 9;
    r.POD = 1;
    ASSERT_TRUE(PrepareTaxOpis(r, QStringLiteral("T"), false));
    EXPECT_FALSE(PrintPreparedTaxOpis(QStringLiteral("Печат")));
    EXPECT_EQ(recordedMessages().texts(), QStringList{question});
    EXPECT_EQ(TestDir::read(pdf), first);

    recordedMessages().clear();
    recordedMessages().answer = UserMessages::Answer::Yes;
    single.btnPrint->click();
    EXPECT_EQ(recordedMessages().texts().value(0), question);
    EXPECT_EQ(printedPages(), names(1, {"а", "б", "в", "г"}));
    expectClosingMessage(4);
}

// A failure that ends a run to a file, here the first summary sheet that does not fit its
// margins, is said once with what became of the file; the older file stays, and nothing
// after it speaks of pages written.
TEST_F(PrintToFile, ARunEndedByAFailureSaysItOnce)
{
    writeThreeCompartments();
    const QByteArray older = TestDir::read(dir.write(QStringLiteral("run.pdf"), "older"));
    predList.QRepPredList.leftMarginMm = 150;
    TfrmPrintTaxOpisDialog batch;
    batch.EditOtOtd->setText(QStringLiteral("1"));
    batch.EditDoOtd->setText(QStringLiteral("3"));
    batch.cbPredList->click();
    recordedMessages().clear();
    batch.btnPrint->click();
    const auto &entries = recordedMessages().entries;
    ASSERT_EQ(entries.size(), 2) << recordedMessages().texts().join(" | ").toStdString();
    EXPECT_EQ(entries[1].icon, UserMessages::Icon::Error);
    EXPECT_TRUE(entries[1].text.contains(QStringLiteral("Намалете полетата"))) << entries[1].text.toStdString();
    // In a run of many sheets, the one refused is named.
    EXPECT_TRUE(entries[1].text.startsWith(QStringLiteral("Предотделен лист на отдел 1:\n")))
        << entries[1].text.toStdString();
    EXPECT_TRUE(entries[1].text.endsWith(QStringLiteral("Файлът %1 не е записан.").arg(QDir::toNativeSeparators(pdf))))
        << entries[1].text.toStdString();
    EXPECT_EQ(TestDir::read(pdf), older);
}

TEST_F(PrintToFile, AFileThatCannotBeWrittenIsSaidAndTheOlderOneStays)
{
    writeThreeCompartments();
    ASSERT_TRUE(PrintOtdel(1, dir.path(), QStringLiteral("T"), true, false, false));
    const QByteArray older = TestDir::read(pdf);
    ASSERT_FALSE(older.isEmpty());
    recordedMessages().clear();
    {
        FileSizeLimit full(1024);
        EXPECT_FALSE(PrintOtdel(2, dir.path(), QStringLiteral("T"), true, false, false));
    }
    // Replacing the file was asked and answered yes.
    ASSERT_EQ(recordedMessages().entries.size(), 2);
    const auto &message = recordedMessages().entries[1];
    EXPECT_EQ(message.icon, UserMessages::Icon::Error);
    EXPECT_TRUE(message.text.startsWith(QStringLiteral("Не може да бъде записан файл "))) << message.text.toStdString();
    EXPECT_TRUE(message.text.contains(fileErrorReason(EFBIG))) << message.text.toStdString();
    // The run stops at the write that failed, and no page of it is in a file.
    EXPECT_TRUE(message.text.endsWith(QStringLiteral("Файлът %1 не е записан.").arg(QDir::toNativeSeparators(pdf))))
        << message.text.toStdString();
    EXPECT_EQ(TestDir::read(pdf), older);
}

} // namespace
