#include "DemoProjectTest.h"

#include "core/app/Options.h"
#include "core/app/UserMessages.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/project/NotesTable.h"
#include "core/project/OldSubcompartmentsTable.h"
#include "core/project/PropertiesTable.h"
#include "core/record/CompartmentFiles.h"
#include "core/record/LetterCodes.h"
#include "core/record/SubcompartmentNames.h"
#include "platform/CodePage.h"
#include "platform/FileErrors.h"
#include "platform/report/ReportRenderer.h"
#include "printing/PrintDrivers.h"
#include "printing/TaxOpisPrinting.h"
#include "printing/forms/PrintDialogCommon.h"
#include "printing/forms/TfrmPrintTaxOpisDialog.h"
#include "printing/forms/TfrmReportPredList.h"
#include "printing/forms/TfrmReportTaxOpis.h"
#include "support/FileSizeLimit.h"
#include "support/TestFiles.h"
#include "support/TestProject.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QTimer>
#include <QImage>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QCheckBox>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cerrno>
#include <iostream>
#include <functional>
#include <cstring>

namespace {

const QString kTitle = QStringLiteral("Демонстрационно ДГС 2026");

// The output of a command-line reader, with its exit status checked.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// One page description of the demo project: a subcompartment with a stand and a use.
class DescriptionOutput : public DemoProjectTest {
protected:
    void SetUp() override
    {
        const QString folder = writeDemo(1, 30);
        ASSERT_FALSE(folder.isEmpty());
        QList<TPodotdelRec> records;
        ASSERT_TRUE(readOtdelRecords(OtdelFilePath(folder, GetFirstOtdel(folder)), records));
        const auto withUse = std::find_if(records.begin(), records.end(), [](const TPodotdelRec &r) {
            return r.POLZK[0] > 0 && r.DRV[0] != 0;
        });
        ASSERT_NE(withUse, records.end());
        record = *withUse;
    }

    void TearDown() override
    {
        ReleaseTaxOpis();
        DemoProjectTest::TearDown();
    }

    QString species() const { return NameCodeToPrint(QStringLiteral("dv"), record.DRV[0]); }

    TfrmReportTaxOpis form;
    TPodotdelRec record{};
};

TEST_F(DescriptionOutput, PdfHoldsTheTextsWithEmbeddedFonts)
{
    QString message;
    ASSERT_TRUE(PrepareTaxOpis(record, kTitle, false, &message)) << message.toStdString();
    EXPECT_EQ(TaxOpisPageCount(), 1);
    const QString pdf = project.file("opis.pdf");
    ASSERT_TRUE(ExportTaxOpisPdf(pdf, &message)) << message.toStdString();

    const QString text = run("pdftotext", {"-layout", pdf, "-"});
    for (const QString &expected : {QStringLiteral("подотдел:"), kTitle + QStringLiteral(", "),
                                    QStringLiteral("сегашен състав"), QStringLiteral("запас - куб.м"), species(),
                                    QStringLiteral("Всичко"), QStringLiteral("по ГСП"), QStringLiteral("вършина"),
                                    QStringLiteral("землище:")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString();

    const QStringList fonts = run("pdffonts", {pdf}).split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(fonts.isEmpty());
    for (const QString &line : fonts) {
        EXPECT_TRUE(line.startsWith("Liberation") || line.contains("+Liberation")) << line.toStdString();
        // Columns: name, type, encoding, emb, sub, uni, object, generation.
        const QStringList columns = line.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        ASSERT_GE(columns.size(), 7);
        EXPECT_EQ(columns[columns.size() - 5], "yes") << line.toStdString();
    }
    EXPECT_TRUE(run("pdfinfo", {pdf}).contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts")));
}

TEST_F(DescriptionOutput, WmfIsReadBackByAnIndependentReader)
{
    ASSERT_TRUE(PrepareTaxOpis(record, kTitle, false));
    const QString wmf = project.file("opis.wmf");
    QString message;
    ASSERT_TRUE(ExportTaxOpisWmf(wmf, &message)) << message.toStdString();
    const QString svg = project.file("opis.svg");
    QProcess reader;
    reader.start("wmf2svg", {"-o", svg, wmf});
    ASSERT_TRUE(reader.waitForFinished(60000));
    EXPECT_EQ(reader.exitCode(), 0);
    EXPECT_FALSE(QString::fromLocal8Bit(reader.readAllStandardError()).contains("error", Qt::CaseInsensitive));

    // The reader keeps the texts' Windows-1251 bytes and places each character by its
    // advance: the characters of a text follow one another in its elements.
    const QString content = codepage::decodeWin1251(TestDir::read(svg));
    QString characters;
    static const QRegularExpression element("<text[^>]*>([^<]*)</text>");
    for (auto it = element.globalMatch(content); it.hasNext();)
        characters += it.next().captured(1);
    for (const QString &expected : {QStringLiteral("подотдел:"), kTitle, QStringLiteral("сегашен състав"), species(),
                                    QStringLiteral("по ГСП")})
        EXPECT_TRUE(characters.contains(expected)) << expected.toStdString();
}

TEST_F(DescriptionOutput, TallMarginsGiveATwoPagePdfAndTheMetafileOfPageOne)
{
    // Room for one composition row between the header and the footer.
    form.QRepTax.topMarginMm = 45;
    form.QRepTax.bottomMarginMm = 30;
    ASSERT_TRUE(PrepareTaxOpis(record, kTitle, false));
    const int pages = TaxOpisPageCount();
    ASSERT_GE(pages, 2);
    const QString pdf = project.file("two.pdf");
    ASSERT_TRUE(ExportTaxOpisPdf(pdf));
    EXPECT_TRUE(run("pdfinfo", {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))));
    const QString wmf = project.file("two.wmf");
    ASSERT_TRUE(ExportTaxOpisWmf(wmf));
    EXPECT_TRUE(QFile::exists(wmf));
}

TEST_F(DescriptionOutput, MarginsPushingThePagePastA4AreReportedNotCut)
{
    // The page is 170 mm wide on the paper's 210: the two side margins share 40 mm.
    const struct {
        double left, right;
    } refused[] = {{45, 20}, {21, 20}, {20, 80}};
    for (const auto &margins : refused) {
        form.QRepTax.leftMarginMm = margins.left;
        form.QRepTax.rightMarginMm = margins.right;
        QString message;
        EXPECT_FALSE(PrepareTaxOpis(record, kTitle, false, &message)) << margins.left << "/" << margins.right;
        EXPECT_TRUE(message.contains("A4"));
        EXPECT_EQ(TaxOpisPageCount(), 0);
        EXPECT_FALSE(ExportTaxOpisWmf(project.file("none.wmf")));
    }
}

TEST_F(DescriptionOutput, AFailedJobLeavesThePrinterUsableForPrintingToAFile)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "a printer is installed; this is about having none";
    ASSERT_TRUE(PrepareTaxOpis(record, kTitle, false));
    QString message;
    EXPECT_FALSE(PrintTaxOpis(&message));
    EXPECT_TRUE(message.contains("няма достъпен принтер")) << message.toStdString();
    // A start that failed, as the platform leaves it: the printer stays started.
    QPainter painter;
    EXPECT_FALSE(painter.begin(&TaxOpisPrinter()));
    EXPECT_FALSE(PrintTaxOpis(&message));

    // What the printer dialog sets for printing to a PDF file: first one that cannot be
    // written, then one that can.
    const QString pdf = project.file("printed.pdf");
    for (const auto &[path, prints] : {std::pair{project.file("missing/printed.pdf"), false}, std::pair{pdf, true}}) {
        TaxOpisPrinter().setOutputFormat(QPrinter::PdfFormat);
        TaxOpisPrinter().setOutputFileName(path);
        EXPECT_EQ(TaxOpisPrinter().outputFileName(), path);
        message.clear();
        EXPECT_EQ(PrintTaxOpis(&message), prints) << path.toStdString();
        // The file's own reason, not a missing printer.
        EXPECT_EQ(message.startsWith(QStringLiteral("Не може да бъде записан файл ")), !prints) << message.toStdString();
    }
    EXPECT_TRUE(run("pdftotext", {pdf, "-"}).contains(species()));

    // A disk that fills up while the file is printed: said, and the older file stays.
    const QByteArray printed = TestDir::read(pdf);
    {
        FileSizeLimit full(1024);
        EXPECT_FALSE(PrintTaxOpis(&message));
    }
    EXPECT_TRUE(message.contains(fileErrorReason(EFBIG))) << message.toStdString();
    EXPECT_EQ(TestDir::read(pdf), printed);
}

// Printing from the preview to a file that cannot be written ends in the words that
// Ctrl+P ends in: the reason, then that the file was not written, and the older file stays.
TEST_F(DescriptionOutput, APrintFromThePreviewThatFailsEndsAsCtrlPDoes)
{
    ASSERT_TRUE(PrepareTaxOpis(record, kTitle, false));
    const QString pdf = project.file("preview.pdf");
    TaxOpisPrinter().setOutputFormat(QPrinter::PdfFormat);
    TaxOpisPrinter().setOutputFileName(pdf);
    ASSERT_TRUE(PrintTaxOpis());
    const QByteArray older = TestDir::read(pdf);
    const QString notWritten = QStringLiteral("\nФайлът %1 не е записан.").arg(QDir::toNativeSeparators(pdf));

    recordedMessages().clear();
    QTimer::singleShot(0, [] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *preview = qobject_cast<QDialog *>(window);
            if (!preview || preview->objectName() != QStringLiteral("ReportPreview"))
                continue;
            {
                FileSizeLimit full(1024);
                preview->findChild<QPrintPreviewWidget *>()->print();
            }
            preview->reject();
        }
    });
    PreviewTaxOpis(nullptr);
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    const QString fromPreview = recordedMessages().entries[0].text;
    EXPECT_TRUE(fromPreview.contains(fileErrorReason(EFBIG))) << fromPreview.toStdString();
    EXPECT_TRUE(fromPreview.endsWith(notWritten)) << fromPreview.toStdString();
    EXPECT_EQ(TestDir::read(pdf), older);

    recordedMessages().clear();
    {
        FileSizeLimit full(1024);
        EXPECT_FALSE(PrintPreparedTaxOpis(QStringLiteral("Печат")));
    }
    // Ctrl+P asks before it replaces the older file, then fails in the same words.
    ASSERT_EQ(recordedMessages().entries.size(), 2);
    EXPECT_TRUE(recordedMessages().entries[1].text.endsWith(notWritten))
        << recordedMessages().entries[1].text.toStdString();
    EXPECT_EQ(TestDir::read(pdf), older);
}

// The description of a subcompartment whose every growing text is as long as the data
// allows: a long project title, ten purposes, nine cuttings, eleven rows of the longest
// species names and widest values, old subcompartments and property numbers on two lines,
// and a notes row of 254 characters printed without joining the rows.
class CrowdedDescription : public DescriptionOutput {
protected:
    void SetUp() override
    {
        DescriptionOutput::SetUp();
        if (HasFatalFailure())
            return;
        const QString folder = project.file("demo");
        crowded = record;
        const QList<quint16> purposes = longestCodes("nzn", 10, {100, 127, 128, 129});
        ASSERT_EQ(purposes.size(), 10);
        for (int i = 0; i < 10; ++i)
            crowded.PREDN[i] = purposes[i];
        const QList<quint16> cuts = longestCodes("vs", 9, {211, 301});
        ASSERT_EQ(cuts.size(), 9);
        for (int i = 0; i < 10; ++i) {
            crowded.SECH[i] = i < 9 ? cuts[i] : 0;
            crowded.SECHP[i] = i < 9 ? 10 + i : 0;
        }
        crowded.SECHG = 5;
        poplar = NamePrintToCode(QStringLiteral("dv"), QStringLiteral("Евроамерикански тополи"));
        ASSERT_NE(poplar, 0);
        QList<quint16> species = longestCodes("dv", 10, {poplar});
        species.prepend(poplar);
        for (int i = 0; i < 11; ++i) {
            crowded.DRV[i] = species[i];
            crowded.ETAJ[i] = i < 6 ? 1 : 2;
            crowded.UCH[i] = 10;
            crowded.ARE[i] = 9999;
            crowded.PR[i] = 2;
            crowded.AGE[i] = 105 + i;
            crowded.PYL[i] = 10;
            crowded.H[i] = 278;
            crowded.B[i] = 5;
            crowded.D[i] = 105;
            crowded.VXA[i] = 1234;
            crowded.V[i] = 12345;
            crowded.VK[i] = 23456;
            crowded.POLZ[i] = 12345;
            crowded.POLZK[i] = 23456;
        }

        const QString name = PodotdelCodeToName(crowded.POD);
        ASSERT_TRUE(CreateOldPodotdTable(folder));
        ASSERT_TRUE(CreateImotiTable(folder));
        ASSERT_TRUE(CreatePodotdNotesTable(folder));
        addTableRows(crowded.OTD, name);
        PrintOldPod = PrintImoti = PrintNotes = true;
        NotesRowsJoin = false;
        form.setOldPodLineVisible(true);
    }

    void TearDown() override
    {
        PrintOldPod = PrintImoti = PrintNotes = false;
        CloseOldPodotdTable();
        CloseImotiTable();
        ClosePodotdNotesTable();
        DescriptionOutput::TearDown();
    }

    // Eight old subcompartments and eight properties of a subcompartment, and its notes of
    // a row of 254 characters and two short ones.
    void addTableRows(int otd, const QString &name) const
    {
        for (int i = 0; i < 8; ++i) {
            DbfRow old = oldPodotdTable().newRow();
            old.setInteger(u"OTD", otd);
            old.setText(u"POD", name);
            old.setInteger(u"OTD_OLD", 100 + i);
            old.setText(u"POD_OLD", QStringLiteral("б%1").arg(i));
            oldPodotdTable().append(old);
            DbfRow imot = imotiTable().newRow();
            imot.setInteger(u"OTD", otd);
            imot.setText(u"POD", name);
            imot.setText(u"IMOT_ID", QStringLiteral("02508.12.%1").arg(i));
            imotiTable().append(imot);
        }
        const QString words = QStringLiteral("бележка за подотдела, ").repeated(12);
        ASSERT_TRUE(SavePodotdNotes(otd, name, {words.left(254), QStringLiteral("втори ред"), QString(),
                                                QStringLiteral("четвърти ред")}));
    }

    // The codes of a group whose texts are longest, longest first.
    static QList<quint16> longestCodes(const char *group, int count, const QList<quint16> &skip)
    {
        QList<const TNameRec *> entries;
        for (const TNameRec &r : std::as_const(NameRecs))
            if (r.TIP == QLatin1String(group) && r.CODE != 0 && !skip.contains(r.CODE)
                && !r.PRINT.trimmed().isEmpty()
                && std::none_of(entries.begin(), entries.end(), [&r](const TNameRec *e) { return e->CODE == r.CODE; }))
                entries.append(&r);
        std::stable_sort(entries.begin(), entries.end(),
                         [](const TNameRec *a, const TNameRec *b) { return a->PRINT.size() > b->PRINT.size(); });
        QList<quint16> codes;
        for (const TNameRec *entry : std::as_const(entries).mid(0, count))
            codes.append(entry->CODE);
        return codes;
    }

    struct Setting {
        int size;
        double left, right;
    };
    // Puts the setting on the page; its name for the messages.
    std::string apply(const Setting &setting)
    {
        form.QRepTax.baseFont.pointSize = setting.size;
        form.QRepTax.leftMarginMm = setting.left;
        form.QRepTax.rightMarginMm = setting.right;
        return "size " + std::to_string(setting.size) + ", margins " + std::to_string(int(setting.left)) + "/" +
               std::to_string(int(setting.right));
    }

    TPodotdelRec crowded{};
    quint16 poplar = 0;
};

// Every text of a prepared page inside its box and between the side margins, clear of
// every other text and of every rule.
void expectClearPage(const PreparedPage &page, double leftMm, double rightMm, const std::string &setting)
{
    const double left = leftMm * kReportUnitsPerMm - 0.5;
    const double right = kA4WidthUnits - rightMm * kReportUnitsPerMm + 0.5;
    QList<std::pair<QRectF, QString>> texts;
    for (const ReportItem &item : page.items) {
        if (item.kind != ReportItem::Kind::Text)
            continue;
        const QRectF extent = reportTextRect(item.font, item.rect, item.text, item.flags);
        EXPECT_TRUE(item.rect.adjusted(-0.5, -0.5, 0.5, 0.5).contains(extent))
            << setting << ": out of its box: " << item.text.toStdString();
        EXPECT_TRUE(extent.left() >= left && extent.right() <= right)
            << setting << ": past the margins: " << item.text.toStdString();
        texts.append({extent.adjusted(0.5, 0.5, -0.5, -0.5), item.text});
    }
    for (int i = 0; i < texts.size(); ++i)
        for (int j = i + 1; j < texts.size(); ++j)
            EXPECT_FALSE(texts[i].first.intersects(texts[j].first))
                << setting << ": " << texts[i].second.toStdString() << " | " << texts[j].second.toStdString();
    for (const ReportItem &line : page.items) {
        if (line.kind != ReportItem::Kind::Line)
            continue;
        const QRectF span = QRectF(line.rect.topLeft(), line.rect.bottomRight()).normalized();
        for (const auto &[extent, text] : std::as_const(texts)) {
            const bool across = span.height() == 0 && span.top() > extent.top() && span.top() < extent.bottom()
                                && span.left() < extent.right() && span.right() > extent.left();
            const bool down = span.width() == 0 && span.left() > extent.left() && span.left() < extent.right()
                              && span.top() < extent.bottom() && span.bottom() > extent.top();
            EXPECT_FALSE(across || down) << setting << ": a rule strikes " << text.toStdString();
        }
    }
}

// The words of each page of a PDF with their boxes, in points, as a text extractor reads
// them.
struct PdfWord {
    QRectF box;
    QString text;
};
// The middle of a word's height: an extractor's word box takes in the font's whole
// ascent and descent, more than the letters need.
QRectF middleOf(const QRectF &box)
{
    return box.adjusted(0.2, box.height() * 0.25, -0.2, -box.height() * 0.25);
}

constexpr double kPointsPerMm = 72 / 25.4;

QList<QList<PdfWord>> pdfWords(const QString &pdf)
{
    QList<QList<PdfWord>> pages;
    const QString html = run("pdftotext", {"-bbox", pdf, "-"});
    static const QRegularExpression pageStart(QStringLiteral("<page "));
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (const QString &chunk : html.split(pageStart).mid(1)) {
        QList<PdfWord> words;
        for (auto it = word.globalMatch(chunk); it.hasNext();) {
            const auto m = it.next();
            words.append({QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                 QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
                          m.captured(5)});
        }
        pages.append(words);
    }
    return pages;
}

TEST_F(CrowdedDescription, EveryFontSizeAndMarginGivesAWholeReadablePage)
{
    // A title of 57 characters.
    const QString title = QStringLiteral("Държавно горско стопанство Демонстрационно Благоевград 2026");
    const Setting settings[] = {{8, 20, 20}, {9, 20, 20}, {10, 20, 20}, {11, 20, 20}, {12, 20, 20}, {12, 35, 5}};
    for (const Setting &setting : settings) {
        const std::string name = apply(setting);
        QString message;
        ASSERT_TRUE(PrepareTaxOpis(crowded, title, false, &message)) << name << message.toStdString();
        // Rows that a large size makes taller flow onto a further page under the header.
        QStringList printed;
        for (const PreparedPage &page : form.prepared().pages()) {
            expectClearPage(page, setting.left, setting.right, name);
            for (const ReportItem &item : page.items)
                printed.append(item.text.trimmed());
        }

        // No value of the composition table is cut, and the captions are whole.
        for (int row = 0; row < form.RxMemSS.count(); ++row)
            for (const char *column : {"DV", "U", "ARE", "PR", "A", "PYL", "H", "B", "D", "V1", "V", "VKLONI",
                                       "POLZ2", "PKLONI"})
                EXPECT_TRUE(printed.contains(form.RxMemSS.value(row, column).trimmed()))
                    << name << ": " << form.RxMemSS.value(row, column).toStdString();
        for (const char *caption : {"подотдел:", "Натура 2000:", "собственост:", "неравномерност:",
                                    "насока на стопанисване:", "дребна", "вършина", "сегашен състав"})
            EXPECT_TRUE(printed.contains(QString::fromUtf8(caption))) << name << ": " << caption;
        // The cut title keeps its forestry section.
        const auto titleLine = std::find_if(printed.begin(), printed.end(), [](const QString &text) {
            return text.startsWith(QStringLiteral("Държавно"));
        });
        ASSERT_NE(titleLine, printed.end()) << name;
        EXPECT_TRUE(titleLine->endsWith(QStringLiteral(", %1 гсу").arg(crowded.GTU))) << name;

        // The pages as exported: every word on the paper between the margins, none over
        // another, the longest species name and the values whole.
        const QString pdf = project.file(QStringLiteral("crowded%1.pdf").arg(&setting - settings));
        ASSERT_TRUE(ExportTaxOpisPdf(pdf, &message)) << message.toStdString();
        if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS"))
            QFile::copy(pdf, qEnvironmentVariable("QTA_SCREENSHOTS") + QStringLiteral("/crowded-%1-%2-%3.pdf")
                                 .arg(setting.size)
                                 .arg(setting.left)
                                 .arg(setting.right));
        const QList<QList<PdfWord>> words = pdfWords(pdf);
        ASSERT_EQ(words.size(), TaxOpisPageCount()) << name;
        QStringList texts;
        for (const QList<PdfWord> &page : words) {
            for (const PdfWord &w : page) {
                texts.append(w.text);
                EXPECT_GE(w.box.left(), setting.left * kPointsPerMm - 1) << name << " " << w.text.toStdString();
                EXPECT_LE(w.box.right(), (210 - setting.right) * kPointsPerMm + 1)
                    << name << " " << w.text.toStdString();
            }
            for (int i = 0; i < page.size(); ++i)
                for (int j = i + 1; j < page.size(); ++j)
                    EXPECT_FALSE(middleOf(page[i].box).intersects(middleOf(page[j].box)))
                        << name << ": " << page[i].text.toStdString() << " | " << page[j].text.toStdString();
        }
        for (const char *whole : {"Евроамерикански", "тополи", "27.8", "105", "неравномерност:", "2000:", "четвърти"})
            EXPECT_TRUE(texts.contains(QString::fromUtf8(whole))) << name << ": " << whole;
    }
}

// Keeps every page sent, as the printer would get it.
class PageKeepingSink : public PageSink {
public:
    bool printJob(const PreparedReport &pages, const QString &) override
    {
        for (const PreparedPage &page : pages.pages())
            kept.append(page);
        return true;
    }
    void preview(const PreparedReport &, const QString &) override {}
    void setDuplex(bool) override {}
    QList<PreparedPage> kept;
};

// What a page draws, each text with its size and place: two pages drawn alike are equal.
QStringList drawn(const PreparedPage &page)
{
    QStringList items;
    for (const ReportItem &item : page.items)
        if (item.kind == ReportItem::Kind::Text)
            items.append(QStringLiteral("%1 @%2pt %3,%4 %5x%6")
                             .arg(item.text)
                             .arg(item.font.pointSize)
                             .arg(item.rect.left())
                             .arg(item.rect.top())
                             .arg(item.rect.width())
                             .arg(item.rect.height()));
    return items;
}

// A crowded description drawn smaller to take one page, then a plain one in the same run:
// the plain one's texts of a size of their own (the column heads, the Natura 2000 line)
// are at their own size again, the page as it is when printed alone.
TEST_F(CrowdedDescription, APlainDescriptionAfterAReducedOneHasItsOwnSizes)
{
    apply({12, 20, 20});
    TPodotdelRec plain = record;
    plain.POD = quint16(crowded.POD + 1);
    plain.NATURA1 = crowded.NATURA1 ? crowded.NATURA1 : 1;
    const QString folder = project.file("demo");
    PageKeepingSink sink;
    setPageSink(&sink);
    ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(folder, crowded.OTD), {plain}));
    ASSERT_TRUE(PrintOtdel(crowded.OTD, folder, kTitle, true, false, false));
    ASSERT_EQ(sink.kept.size(), 1);
    const QStringList alone = drawn(sink.kept[0]);

    sink.kept.clear();
    ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(folder, crowded.OTD), {crowded, plain}));
    ASSERT_TRUE(PrintOtdel(crowded.OTD, folder, kTitle, true, false, false));
    setPageSink(nullptr);
    ASSERT_EQ(sink.kept.size(), 2);
    // The crowded one was drawn smaller: its heads are not at the plain one's size.
    const auto headSize = [](const PreparedPage &page) {
        for (const ReportItem &item : page.items)
            if (item.text == QStringLiteral("сегашен състав"))
                return item.font.pointSize;
        return 0.0;
    };
    ASSERT_GT(headSize(sink.kept[1]), 0);
    ASSERT_LT(headSize(sink.kept[0]), headSize(sink.kept[1]));
    EXPECT_EQ(drawn(sink.kept[1]), alone);
}

// The cuttings line of nine cuttings with the longest names, at every size and on margins
// that leave the page's width: the box grows to hold it, and no value of the page is cut.
TEST_F(CrowdedDescription, NoCuttingIsDroppedAtAnySizeOrMargin)
{
    const Setting settings[] = {{8, 20, 20}, {9, 20, 20}, {10, 10, 30}, {11, 30, 10}, {12, 20, 20}, {12, 0, 40}};
    for (const Setting &setting : settings) {
        const std::string name = apply(setting);
        QString message;
        ASSERT_TRUE(PrepareTaxOpis(crowded, kTitle, false, &message)) << name << message.toStdString();
        const QString line = form.control(QStringLiteral("QRM_VS"))->text();
        ASSERT_EQ(line.count(QLatin1Char('%')), 9) << line.toStdString();
        bool found = false;
        for (const PreparedPage &page : form.prepared().pages()) {
            expectClearPage(page, setting.left, setting.right, name);
            for (const ReportItem &item : page.items) {
                found = found || item.text == line;
                // A description drawn smaller to fit one sheet draws its line down to the
                // smallest size.
                if (item.text == line) {
                    EXPECT_GE(item.font.pointSize, kReportMinPointSize) << name;
                }
                EXPECT_FALSE(item.text.contains(QChar(0x2026))) << name << ": " << item.text.toStdString();
            }
        }
        EXPECT_TRUE(found) << name;

        // As a reader finds it in the PDF: every cutting with its per cent.
        const QString pdf = project.file(QStringLiteral("cuts.pdf"));
        ASSERT_TRUE(ExportTaxOpisPdf(pdf, &message)) << message.toStdString();
        // A name may break after a hyphen, which the reader then drops: the characters are
        // compared without the breaks and hyphens.
        static const QRegularExpression space(QStringLiteral("[\\s-]+"));
        const QString text = run("pdftotext", {pdf, "-"}).remove(space);
        for (int i = 0; i < 9; ++i) {
            const QString cut = NameCodeToPrint(QStringLiteral("vs"), crowded.SECH[i]);
            EXPECT_TRUE(text.contains(QString(cut).remove(space))) << name << ": " << cut.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("%1%").arg(crowded.SECHP[i]))) << name << ": " << i;
        }
        if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS"))
            QFile::copy(pdf, qEnvironmentVariable("QTA_SCREENSHOTS")
                                 + QStringLiteral("/cuts-%1-%2-%3.pdf").arg(setting.size).arg(setting.left).arg(setting.right));
    }
}

// Crowded descriptions of one compartment, with the full names of the two Natura 2000
// zones and the habitat with the longest texts, printed to a PDF file by every driver.
class CrowdedRun : public CrowdedDescription {
protected:
    void SetUp() override
    {
        CrowdedDescription::SetUp();
        if (HasFatalFailure())
            return;
        folder = project.file("demo");
        QList<const TNaturaZone *> zones;
        for (const TNaturaZone &zone : std::as_const(NaturaZonesTable))
            if (zone.CODE != 0)
                zones.append(&zone);
        std::stable_sort(zones.begin(), zones.end(),
                         [](const TNaturaZone *a, const TNaturaZone *b) { return a->PRINT.size() > b->PRINT.size(); });
        ASSERT_GE(zones.size(), 2);
        crowded.NATURA1 = zones[0]->CODE;
        crowded.NATURA2 = zones[1]->CODE;
        crowded.MESTOOBIT = longestCodes("mesto", 1, {}).value(0);
        ASSERT_NE(crowded.MESTOOBIT, 0);
        openTestProject(folder);
        appState().ProjectTitle = QStringLiteral("Държавно горско стопанство Демонстрационно");
        recordedMessages().answer = UserMessages::Answer::Ok;
        TaxOpisPrinter().setOutputFormat(QPrinter::PdfFormat);
    }

    // Every site text of the record at its longest too: site position, soil, protected
    // site, future composition of eleven rows, afforestation and soil preparation.
    void crowdEverySiteText(TPodotdelRec &r) const
    {
        const auto longest = [](const char *group) { return longestCodes(group, 1, {}).value(0); };
        r.OBLAST = quint8(longest("go"));
        r.NADM_VIS = 2925;
        r.IZLOJENIE = quint8(longest("iz"));
        r.RELEF = quint8(longest("cr"));
        r.NAKLON = 45;
        r.PODPOIAS = quint8(longest("pp"));
        r.POCHVA = quint8(longest("pt"));
        r.MEH_SYS = quint8(longest("ms"));
        r.KAMEN = quint8(longest("kam"));
        r.PLYTN = quint8(longest("pltn"));
        r.DYLBO = quint8(longest("dlb"));
        r.VLAGA = quint8(longest("vlg"));
        r.EROZ_ST = quint8(longest("erost"));
        r.EROZTIP1 = r.EROZTIP2 = quint8(longest("ero"));
        r.EROZVAL1 = 99;
        r.EROZVAL2 = 99;
        r.OSN_SKALA = quint8(longest("os"));
        r.BOGAT = quint8(longest("ocb"));
        r.NELES = 99;
        const auto site = std::max_element(ProSites.begin(), ProSites.end(), [](const TProSites &a, const TProSites &b) {
            return a.PRINT.size() < b.PRINT.size();
        });
        if (site != ProSites.end())
            r.ZM = site->CODE;
        const QList<quint16> species = longestCodes("dv", 11, {});
        for (int i = 0; i < 11; ++i) {
            r.BS_DRV[i] = species.value(i);
            r.BS_UCH[i] = 1;
            r.BS_ZALES_ROW[i] = i < 5 ? 9999 : 0;
        }
        // A damage of another kind in every row.
        QStringList kinds;
        for (const TNameRec &entry : std::as_const(NameRecs))
            if (entry.TIP == QLatin1String("pov") && entry.ENT2.trimmed().size() == 1
                && !kinds.contains(entry.ENT2.trimmed()))
                kinds.append(entry.ENT2.trimmed());
        for (int i = 0; i < 11 && !kinds.isEmpty(); ++i)
            r.ZS[i] = ZSTextToValue(QStringLiteral("%1%2%3")
                                        .arg(QStringLiteral("лсз").at(i % 3))
                                        .arg(1 + i % 9)
                                        .arg(kinds[i % kinds.size()]))
                          .value_or(0);
        r.NASOKA = quint8(longest("ns"));
        r.PP1 = r.PP2 = quint8(longest("pcp"));
        r.PP_AREA1 = r.PP_AREA2 = 9999;
    }

    // Compartment otd of the crowded record under each name.
    QStringList writeCrowdedCompartment(int otd, const QStringList &names) const
    {
        QList<TPodotdelRec> records;
        QStringList headings;
        for (const QString &name : names) {
            TPodotdelRec r = crowded;
            r.OTD = quint16(otd);
            r.POD = PodotdelNameToCode(name);
            if (r.OTD != crowded.OTD || r.POD != crowded.POD)
                addTableRows(otd, name);
            records.append(r);
            headings.append(QStringLiteral("%1 %2").arg(otd).arg(name));
        }
        EXPECT_TRUE(writeOtdelRecords(OtdelFilePath(folder, otd), records));
        return headings;
    }

    // The pages of a PDF as laid out, each under the heading of its subcompartment, "17 б".
    static QList<std::pair<QString, QString>> headedPages(const QString &pdf)
    {
        static const QRegularExpression heading(QStringLiteral("подотдел:\\s+(\\d+)\\s+(\\S+)"));
        QList<std::pair<QString, QString>> pages;
        QStringList texts = run("pdftotext", {"-layout", pdf, "-"}).split(QLatin1Char('\f'));
        if (!texts.isEmpty() && texts.last().trimmed().isEmpty())
            texts.removeLast();
        for (const QString &text : std::as_const(texts)) {
            const auto m = heading.match(text);
            pages.append({m.hasMatch() ? m.captured(1) + QLatin1Char(' ') + m.captured(2) : QStringLiteral("?"), text});
        }
        return pages;
    }

    // Every line of every page, in an order that does not depend on the pages' order.
    static QStringList sortedLines(const QList<std::pair<QString, QString>> &pages)
    {
        QStringList lines;
        for (const auto &page : pages)
            for (const QString &line : page.second.split(QLatin1Char('\n')))
                if (!line.trimmed().isEmpty())
                    lines.append(line.trimmed());
        lines.sort();
        return lines;
    }

    // The species and age of each row of the composition table of the crowded record as
    // the page is filled.
    QList<std::pair<QString, QString>> rowTexts()
    {
        FillTaxOpis(crowded, QString(), true);
        QList<std::pair<QString, QString>> texts;
        for (int row = 0; row < form.RxMemSS.count(); ++row)
            texts.append({form.RxMemSS.value(row, "DV").simplified(), form.RxMemSS.value(row, "A").trimmed()});
        return texts;
    }

    QString folder;
};

// Every driver prints every page of every description, at every size and on margins of
// nothing: the same lines on each, every composition row and the totals row of each
// description, and the sheets of manual turning counted by pages.
TEST_F(CrowdedRun, EveryDriverPrintsEveryPageOfEveryDescription)
{
    const int otd = crowded.OTD;
    const QStringList headings = writeCrowdedCompartment(otd, {PodotdelCodeToName(crowded.POD), "я1", "я2"});
    const QList<std::pair<QString, QString>> rows = rowTexts();
    ASSERT_EQ(rows.size(), 11);
    using Driver = std::function<bool(int, const QString &, const QString &, bool, bool, bool)>;
    struct Way {
        const char *name;
        Driver driver;
        bool oneSided = false;
        bool manual = false;
    };
    // The single dialog and the print by criteria print one subcompartment at a time, the
    // latter in one run for the rows it found.
    const QStringList names{PodotdelCodeToName(crowded.POD), QStringLiteral("я1"), QStringLiteral("я2")};
    const Driver eachByName = [&names](int o, const QString &dir, const QString &title, bool, bool, bool natura) {
        PrintRun run(QStringLiteral("Печат на таксационни описания - филтър"));
        for (const QString &pod : names)
            if (PrintPodotdel(o, pod, dir, 1, natura, title) != PodotdelPrint::Done)
                return false;
        return run.finish();
    };
    const Way ways[] = {{"one-sided", PrintOtdel, true},
                        {"duplex", PrintOtdelDuplex},
                        {"manual", PrintOtdelManualTurn, false, true},
                        {"one by one", eachByName}};
    // The crowded description fits one page at some size, but for top and bottom margins
    // of 30 mm, which leave room for a few rows only: there it runs over, at 6 pt.
    const struct {
        int size;
        double margins;
        double ends = 10;
    } settings[] = {{8, 20}, {9, 20}, {10, 20}, {11, 20}, {12, 20}, {11, 0, 0}, {12, 0, 0}, {12, 20, 30}};
    bool runsOver = false;
    bool onePage = false;
    for (const auto &setting : settings) {
        form.QRepTax.baseFont.pointSize = setting.size;
        form.QRepTax.leftMarginMm = form.QRepTax.rightMarginMm = setting.margins;
        form.QRepTax.topMarginMm = form.QRepTax.bottomMarginMm = setting.ends;
        const std::string name = std::to_string(setting.size) + " pt, margins " + std::to_string(int(setting.margins))
                                 + "/" + std::to_string(int(setting.ends));
        form.QRepTax.baseFont.pointSize = 6;
        ASSERT_TRUE(PrepareTaxOpis(crowded, appState().ProjectTitle, true)) << name;
        const int at6 = TaxOpisPageCount();
        form.QRepTax.baseFont.pointSize = setting.size;
        (at6 > 1 ? runsOver : onePage) = true;
        QStringList oneSided;
        for (const Way &way : ways) {
            const QString pdf = project.file(
                QStringLiteral("%1-%2-%3-%4.pdf").arg(way.name).arg(setting.size).arg(setting.margins).arg(setting.ends));
            TaxOpisPrinter().setOutputFileName(pdf);
            recordedMessages().clear();
            ASSERT_TRUE(way.driver(otd, folder, appState().ProjectTitle, true, false, true)) << name << " " << way.name;
            const auto pages = headedPages(pdf);
            // Each description is whole, on as many pages as it takes: a line of each row
            // with its species and age, and the totals row.
            for (const QString &heading : headings) {
                QStringList lines;
                for (const auto &page : pages)
                    if (page.first == heading)
                        for (const QString &line : page.second.split(QLatin1Char('\n')))
                            lines.append(line.simplified());
                for (const auto &[species, age] : rows) {
                    const QRegularExpression row(QStringLiteral("^%1 .*\\b%2\\b").arg(QRegularExpression::escape(species), age));
                    EXPECT_FALSE(lines.filter(row).isEmpty())
                        << name << " " << way.name << " " << heading.toStdString() << ": " << species.toStdString();
                }
                EXPECT_FALSE(lines.filter(QRegularExpression(QStringLiteral("^Всичко "))).isEmpty())
                    << name << " " << way.name << " " << heading.toStdString();
                EXPECT_FALSE(lines.filter(QStringLiteral("четвърти ред")).isEmpty()) << name << " " << way.name;
            }
            if (way.oneSided) {
                oneSided = sortedLines(pages);
                // A description that fits one page at some size takes one; one that does
                // not even at 6 pt takes the pages it takes there.
                EXPECT_EQ(pages.size(), headings.size() * at6) << name;
            }
            else
                EXPECT_EQ(sortedLines(pages), oneSided) << name << " " << way.name;
            const QStringList messages = recordedMessages().texts();
            const int count = int(pages.size());
            if (way.manual) {
                ASSERT_EQ(messages.size(), 3) << name;
                EXPECT_TRUE(messages[0].contains(QStringLiteral("Поставете %1 листа").arg(count / 2))) << name;
                EXPECT_TRUE(messages[1].contains(QStringLiteral("последните %1 отпечатени").arg(count / 2 + count % 2)));
            }
            ASSERT_FALSE(messages.isEmpty());
            EXPECT_EQ(messages.last(), QStringLiteral("Отпечатаните %1 страници са записани във файл %2")
                                           .arg(count)
                                           .arg(QDir::toNativeSeparators(pdf)))
                << name << " " << way.name;
            if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS"))
                QFile::copy(pdf, qEnvironmentVariable("QTA_SCREENSHOTS") + QLatin1Char('/') + QFileInfo(pdf).fileName());
        }
    }
    EXPECT_TRUE(runsOver);
    EXPECT_TRUE(onePage);
}

// A description that does not fit one page at 12 pt, even in its header and footer, in
// a batch of several compartments: the batch prints every description of them all.
TEST_F(CrowdedRun, ATooBigRecordDoesNotStopTheBatch)
{
    form.QRepTax.baseFont.pointSize = 12;
    form.QRepTax.leftMarginMm = form.QRepTax.rightMarginMm = 0;
    form.QRepTax.topMarginMm = form.QRepTax.bottomMarginMm = 0;
    TfrmReportPredList predList;
    QStringList expected;
    for (int otd = 9001; otd <= 9003; ++otd) {
        QList<TPodotdelRec> plain;
        for (const char *name : {"а", "б"}) {
            TPodotdelRec r = record;
            r.OTD = quint16(otd);
            r.POD = PodotdelNameToCode(QString::fromUtf8(name));
            plain.append(r);
            expected.append(QStringLiteral("%1 %2").arg(otd).arg(QString::fromUtf8(name)));
        }
        ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(folder, otd), plain));
    }
    // The crowded record between two plain ones, in the middle compartment.
    QList<TPodotdelRec> middle;
    ASSERT_TRUE(readOtdelRecords(OtdelFilePath(folder, 9002), middle));
    writeCrowdedCompartment(9002, {"в"});
    TPodotdelRec big = crowded;
    crowdEverySiteText(big);
    big.OTD = 9002;
    big.POD = PodotdelNameToCode(QStringLiteral("в"));
    middle.insert(1, big);
    ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(folder, 9002), middle));
    expected.insert(3, QStringLiteral("9002 в"));

    const QString pdf = project.file("batch.pdf");
    TaxOpisPrinter().setOutputFileName(pdf);
    TfrmPrintTaxOpisDialog batch;
    batch.EditOtOtd->setText(QStringLiteral("9001"));
    batch.EditDoOtd->setText(QStringLiteral("9003"));
    recordedMessages().clear();
    batch.btnPrint->click();
    if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS"))
        QFile::copy(pdf, qEnvironmentVariable("QTA_SCREENSHOTS") + QStringLiteral("/batch-too-big.pdf"));
    QStringList printed;
    for (const auto &page : headedPages(pdf))
        if (printed.isEmpty() || printed.last() != page.first)
            printed.append(page.first);
    EXPECT_EQ(printed, expected);
    const QStringList messages = recordedMessages().texts();
    ASSERT_EQ(messages.size(), 2) << messages.join(" | ").toStdString();
    EXPECT_TRUE(messages[1].startsWith(QStringLiteral("Отпечатаните "))) << messages[1].toStdString();
}

// The crowded descriptions of four compartments printed at 12 pt by the batch dialog,
// every other one with all its site texts at their longest: each takes one page where
// any size down to 6 pt fits one, never more pages than it takes at 6 pt, and no page
// holds the totals row without a composition row above it. With the default margins and
// with tall ones.
TEST_F(CrowdedRun, EachDescriptionTakesNoMorePagesThanAt6Point)
{
    const QList<OtdelFileEntry> files = listOtdelFiles(folder);
    ASSERT_GE(files.size(), 4);
    QList<std::pair<QString, TPodotdelRec>> descriptions;
    for (const OtdelFileEntry &file : files.mid(0, 4)) {
        QList<TPodotdelRec> records;
        ASSERT_TRUE(readOtdelRecords(file.path, records));
        for (TPodotdelRec &r : records) {
            TPodotdelRec c = crowded;
            c.OTD = r.OTD;
            c.POD = r.POD;
            if (descriptions.size() % 2 == 1)
                crowdEverySiteText(c);
            const QString name = PodotdelCodeToName(c.POD);
            if (c.OTD != crowded.OTD || c.POD != crowded.POD)
                addTableRows(c.OTD, name);
            r = c;
            descriptions.append({QStringLiteral("%1 %2").arg(c.OTD).arg(name), c});
        }
        ASSERT_TRUE(writeOtdelRecords(file.path, records));
    }
    const QList<std::pair<QString, QString>> rows = rowTexts();
    const auto isRow = [&rows](const QString &line) {
        return std::any_of(rows.begin(), rows.end(), [&line](const auto &row) {
            return line.startsWith(row.first + QLatin1Char(' '));
        });
    };
    const struct {
        double top, bottom;
    } margins[] = {{10, 10}, {30, 30}};
    for (const auto &m : margins) {
        const std::string name = "margins 20/20/" + std::to_string(int(m.top)) + "/" + std::to_string(int(m.bottom));
        form.QRepTax.leftMarginMm = form.QRepTax.rightMarginMm = 20;
        form.QRepTax.topMarginMm = m.top;
        form.QRepTax.bottomMarginMm = m.bottom;
        QHash<QString, int> at6;
        form.QRepTax.baseFont.pointSize = 6;
        for (const auto &[heading, r] : std::as_const(descriptions)) {
            ASSERT_TRUE(PrepareTaxOpis(r, PrintDialogTitle(), PrintNaturaNames)) << name;
            at6.insert(heading, TaxOpisPageCount());
        }
        form.QRepTax.baseFont.pointSize = 12;

        const QString pdf = project.file(QStringLiteral("four-%1.pdf").arg(m.top));
        TaxOpisPrinter().setOutputFileName(pdf);
        TfrmPrintTaxOpisDialog batch;
        batch.EditOtOtd->setText(QString::number(files[0].otdel));
        batch.EditDoOtd->setText(QString::number(files[3].otdel));
        recordedMessages().clear();
        batch.btnPrint->click();
        if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS"))
            QFile::copy(pdf, qEnvironmentVariable("QTA_SCREENSHOTS") + QLatin1Char('/') + QFileInfo(pdf).fileName());
        const auto pages = headedPages(pdf);
        QHash<QString, int> printed;
        for (const auto &[heading, text] : pages) {
            ++printed[heading];
            const QStringList lines = text.split(QLatin1Char('\n'));
            const bool totals = std::any_of(lines.begin(), lines.end(), [](const QString &line) {
                return line.simplified().startsWith(QStringLiteral("Всичко "));
            });
            const bool row = std::any_of(lines.begin(), lines.end(),
                                         [&isRow](const QString &line) { return isRow(line.simplified()); });
            EXPECT_TRUE(!totals || row) << name << " " << heading.toStdString() << ": the totals row alone";
        }
        int overOnePage = 0;
        for (const auto &[heading, r] : std::as_const(descriptions)) {
            EXPECT_GE(printed.value(heading), 1) << name << " " << heading.toStdString();
            EXPECT_LE(printed.value(heading), at6.value(heading)) << name << " " << heading.toStdString();
            overOnePage += at6.value(heading) > 1;
        }
        std::cout << name << ": " << descriptions.size() << " descriptions on " << pages.size() << " pages, "
                  << overOnePage << " over one page at 6 pt\n";
    }
}

// The texts of the header take the size the settings give, whatever it is: none of them is
// drawn smaller for a box a point too low, and a site position on two lines pushes the
// rows below it down instead of shrinking.
TEST_F(DescriptionOutput, HeaderTextsTakeTheBaseSize)
{
    const QString position = QStringLiteral(
        "Рило-Родопска подобласт, 1450 м н.в., северозападно, средни части на склона, наклон 25 градуса, "
        "долен горски пояс");
    for (int size : {8, 9, 10, 11, 12}) {
        form.QRepTax.baseFont.pointSize = size;
        FillTaxOpis(record, kTitle, false);
        ReportControl *site = form.control(QStringLiteral("QRM_POLOJENIE"));
        site->lines = QStringList{position};
        ASSERT_TRUE(form.prepare());
        const PreparedPage &page = form.prepared().pages()[0];
        for (const char *name : {"QRLPodotd", "QRLVidPod", "QRLArea", "QRL_VGG", "QRL_SK", "QRL_VG", "QRL_CAT",
                                 "QRM_POLOJENIE", "QRL_TM"}) {
            const QString text = form.control(QString::fromLatin1(name))->text();
            if (text.isEmpty())
                continue;
            const auto item = std::find_if(page.items.begin(), page.items.end(),
                                           [&text](const ReportItem &i) { return i.text == text; });
            ASSERT_NE(item, page.items.end()) << size << " " << name;
            EXPECT_EQ(item->font.pointSize, size) << size << " " << name;
        }
        expectClearPage(page, form.QRepTax.leftMarginMm, form.QRepTax.rightMarginMm, std::to_string(size));
    }
}

// Between a left margin of 10 mm and a right one of 30 the page's 170 mm end at 180 mm.
TEST_F(DescriptionOutput, UnequalMarginsPutTheRightEdgeAtTheRightMargin)
{
    form.QRepTax.leftMarginMm = 10;
    form.QRepTax.rightMarginMm = 30;
    ASSERT_TRUE(PrepareTaxOpis(record, kTitle, false));
    const PreparedPage &page = form.prepared().pages()[0];
    double right = 0;
    for (const ReportItem &item : page.items)
        right = std::max(right, item.kind == ReportItem::Kind::Line
                                    ? std::max(item.rect.left(), item.rect.right())
                                    : reportTextRect(item.font, item.rect, item.text, item.flags).right());
    EXPECT_NEAR(right, 180 * kReportUnitsPerMm, 1);
    expectClearPage(page, 10, 30, "10/30");
    const QString pdf = project.file(QStringLiteral("margins.pdf"));
    ASSERT_TRUE(ExportTaxOpisPdf(pdf));
    for (const QList<PdfWord> &words : pdfWords(pdf))
        for (const PdfWord &w : words)
            EXPECT_LE(w.box.right(), 180 * kPointsPerMm + 1) << w.text.toStdString();
}

// The composition table of the first page as a PDF reader (poppler) renders it, in
// grey at 600 dots to the inch, where a rule keeps its width.
QImage renderedTable(const QString &pdf, const QString &stem)
{
    run("pdftoppm", {"-r", "600", "-gray", "-f", "1", "-l", "1", "-x", "600", "-y", "2400", "-W", "1500", "-H", "1200",
                     "-singlefile", pdf, stem});
    return QImage(stem + QStringLiteral(".pgm"));
}

// The exported PDF shows the page as Qt's own PDF writer draws it: the same words at the
// same places, and the same ink where a reader renders both.
TEST_F(CrowdedDescription, PdfShowsThePageAsQtsOwnPdfWriterDrawsIt)
{
    form.QRepTax.baseFont.pointSize = 9;
    ASSERT_TRUE(PrepareTaxOpis(crowded, kTitle, false));
    const QString ours = project.file(QStringLiteral("ours.pdf"));
    ASSERT_TRUE(ExportTaxOpisPdf(ours));
    const QString reference = project.file(QStringLiteral("reference.pdf"));
    {
        QPdfWriter writer(reference);
        writer.setResolution(1200);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&writer);
        for (const PreparedPage &page : form.prepared().pages()) {
            if (&page != &form.prepared().pages().first())
                writer.newPage();
            drawReportPage(painter, page);
        }
    }

    const QList<QList<PdfWord>> oursWords = pdfWords(ours);
    const QList<QList<PdfWord>> referenceWords = pdfWords(reference);
    ASSERT_EQ(oursWords.size(), referenceWords.size());
    // The reader's order of words depends on fine differences of place: every word is
    // looked for among the reference's words of the same text.
    for (qsizetype p = 0; p < oursWords.size(); ++p) {
        EXPECT_EQ(oursWords[p].size(), referenceWords[p].size()) << "page " << p;
        for (const PdfWord &word : oursWords[p]) {
            double nearest = 1e9;
            for (const PdfWord &other : referenceWords[p]) {
                if (other.text != word.text)
                    continue;
                nearest = std::min(nearest, std::max({std::abs(word.box.left() - other.box.left()),
                                                      std::abs(word.box.right() - other.box.right()),
                                                      std::abs(word.box.center().y() - other.box.center().y())}));
            }
            EXPECT_LT(nearest, 0.5) << word.text.toStdString();
        }
    }

    // The rules and texts of the table cover the same pixels, but for their edges.
    const QImage a = renderedTable(ours, project.file(QStringLiteral("ours")));
    const QImage b = renderedTable(reference, project.file(QStringLiteral("reference")));
    ASSERT_FALSE(a.isNull());
    ASSERT_EQ(a.size(), b.size());
    qint64 difference = 0;
    qint64 ink = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            difference += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
            ink += 255 - qGray(b.pixel(x, y));
        }
    }
    ASSERT_GT(ink, 0);
    EXPECT_LT(double(difference) / double(ink), 0.15);
}

} // namespace
