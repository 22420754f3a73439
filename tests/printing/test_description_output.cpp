#include "DemoProjectTest.h"

#include "core/app/Options.h"
#include "core/app/UserMessages.h"
#include "core/nomenclature/MainNomenclature.h"
#include "core/project/NotesTable.h"
#include "core/project/OldSubcompartmentsTable.h"
#include "core/project/PropertiesTable.h"
#include "core/record/CompartmentFiles.h"
#include "platform/CodePage.h"
#include "printing/TaxOpisPrinting.h"
#include "printing/forms/TfrmReportTaxOpis.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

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
    form.QRepTax.leftMarginMm = 45; // 45 + 170 mm is past the paper's 210
    QString message;
    EXPECT_FALSE(PrepareTaxOpis(record, kTitle, false, &message));
    EXPECT_TRUE(message.contains("A4"));
    EXPECT_EQ(TaxOpisPageCount(), 0);
    EXPECT_FALSE(ExportTaxOpisWmf(project.file("none.wmf")));
}

TEST(TaxOpisExportPath, AppendsTheExtensionUnlessItIsExactlyThere)
{
    EXPECT_EQ(TaxOpisExportPath("/tmp/report.pdf", ".pdf"), "/tmp/report.pdf");
    EXPECT_EQ(TaxOpisExportPath("/tmp/report.PDF", ".pdf"), "/tmp/report.PDF.pdf");
    EXPECT_EQ(TaxOpisExportPath("/tmp/report", ".wmf"), "/tmp/report.wmf");
}

} // namespace
