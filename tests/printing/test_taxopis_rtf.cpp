/*
 * Checks how a subcompartment record becomes the texts of its taxation description and how those
 * texts reach an RTF file. The name tables are loaded once per suite, and a shared record is reset
 * before each test; row() fills its numbered composition rows. BuildTaxOpisRtfTexts returns a
 * table of rows, read here through the Field column indices, and named variables, read through
 * value(). ExportTaxOpisRTF merges these into the shipped template, and one test reads the result
 * back through unrtf when that tool is installed.
 */
#include "core/nomenclature/MainNomenclature.h"
#include "core/record/SubcompartmentNames.h"
#include "core/record/SubcompartmentRecord.h"
#include "printing/TaxOpisRtfExport.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Column indices into each row of texts.rows, in the order the table holds them; the tests use
// them only as subscripts.
enum Field { DV, U, ET, PR, PYL, A, D, H, B, V1, V, VK, P, P2, PK, SECH, POV, ARE };

class TaxOpisRtfTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The name tables are global and every test reads them, so building them once per suite is
        // enough; QTA_PROGRAM_DIR must expand to a string literal for QStringLiteral to accept it.
        ASSERT_TRUE(BuildPodotdelNames());
        ASSERT_TRUE(LoadNames(QStringLiteral(QTA_PROGRAM_DIR)));
    }

    void SetUp() override
    {
        ClearPodotdelRecord(rec);
        rec.OTD = 12;
        rec.POD = PodotdelNameToCode(QStringLiteral("б1"));
        // The area is held in tenths of a hectare, so 34 is printed as "3.4 xa".
        rec.AREA = 34;
    }

    // Row i (1..11) with a species, participation and storey 1.
    void row(int i, int participation, uint16_t age, uint16_t height, uint16_t stock = 0)
    {
        // Rows are numbered from 1 as on the form, so row i writes slot i-1 of each array; heights
        // are in tenths, so 185 reads as 18.5.
        rec.DRV[i - 1] = 1;
        rec.UCH[i - 1] = uint8_t(participation);
        rec.ETAJ[i - 1] = 1;
        rec.AGE[i - 1] = age;
        rec.H[i - 1] = height;
        rec.V[i - 1] = stock;
    }

    TPodotdelRec rec;
};

} // namespace

TEST_F(TaxOpisRtfTest, ARecordWithoutRowsHasOnlyTheTotalsRow)
{
    const TaxOpisRtfTexts texts = BuildTaxOpisRtfTexts(rec, false, QStringLiteral("ДГС Тест 2024"));
    ASSERT_EQ(texts.rows.rows.size(), 1);
    const QStringList totals = texts.rows.rows[0];
    EXPECT_EQ(totals[DV], QStringLiteral("всичко"));
    for (int f : {V1, V, P, P2, VK, PK})
        EXPECT_EQ(totals[f], QStringLiteral("- ")) << f;
    EXPECT_EQ(texts.variables.size(), 33);
    EXPECT_EQ(texts.value(QStringLiteral("p_podotd")), QStringLiteral("12     б1"));
    EXPECT_EQ(texts.value(QStringLiteral("p_gtu")), QStringLiteral("ДГС Тест 2024, 0 гсу"));
    EXPECT_EQ(texts.value(QStringLiteral("p_area")), QStringLiteral("3.4 xa"));
    EXPECT_EQ(texts.value(QStringLiteral("p_povr_lab")), QString());
}

TEST_F(TaxOpisRtfTest, RowsCarryHeightsAndWriteRepeatedAgesOnce)
{
    row(1, 6, 80, 185, 40);
    row(2, 4, 80, 0, 20);
    const TaxOpisRtfTexts texts = BuildTaxOpisRtfTexts(rec, false, QString());
    ASSERT_EQ(texts.rows.rows.size(), 3);
    EXPECT_EQ(texts.rows.rows[0][A], QStringLiteral("80 "));
    // The second row repeats the age 80 and so shows a dash. Its own height is 0, yet it reads
    // 18.5, the height of the row above.
    EXPECT_EQ(texts.rows.rows[1][A], QStringLiteral("- "));
    EXPECT_EQ(texts.rows.rows[1][H], QStringLiteral("18.5 "));
    EXPECT_EQ(texts.rows.rows[0][DV], QStringLiteral("Бял бор"));
}

TEST_F(TaxOpisRtfTest, LargeStockTotalsAreWrittenToTheTenBelow)
{
    const struct {
        uint16_t stock;
        QString written;
    } cases[] = {{57, "50 "}, {50, "50 "}, {47, "47 "}, {0, "- "}};
    for (const auto &c : cases) {
        // SetUp runs only once per test, so each case calls it again to start from a fresh record
        // rather than building on the previous case's row.
        SetUp();
        // 57 is written as 50, 50 stays 50 and 47 stays 47, while no stock gives a dash; the
        // totals row is the last row.
        row(1, 10, 60, 120, c.stock);
        const TaxOpisRtfTexts texts = BuildTaxOpisRtfTexts(rec, false, QString());
        EXPECT_EQ(texts.rows.rows.constLast()[V], c.written) << c.stock;
    }
}

TEST_F(TaxOpisRtfTest, OnlyTheFirstSevenPurposesCount)
{
    // Slot 7 is the eighth purpose, past the seven that count, so it gives no function text and
    // the Natura variable reads "извън".
    rec.PREDN[7] = 127;
    const TaxOpisRtfTexts texts = BuildTaxOpisRtfTexts(rec, false, QString());
    EXPECT_EQ(texts.value(QStringLiteral("p_funk")), QString());
    EXPECT_EQ(texts.value(QStringLiteral("p_natura")), QStringLiteral("извън"));
    rec.PREDN[0] = 5;
    rec.PREDN[1] = 127;
    EXPECT_EQ(BuildTaxOpisRtfTexts(rec, false, QString()).value(QStringLiteral("p_funk")),
              QStringLiteral("Зелена зона на населено място, Натура 2000 - защитена зона за птиците"));
}

TEST_F(TaxOpisRtfTest, CutLineShowsTheAreaOfAPercentageCut)
{
    rec.SECH[0] = 101;
    rec.SECHP[0] = 20;  // 20 % of 3.4 ha is 6.8 tenths: 0.7 ha
    rec.SECHG = 3;
    EXPECT_EQ(BuildTaxOpisRtfTexts(rec, false, QString()).value(QStringLiteral("p_vs")),
              QStringLiteral("Постепенна сеч - първо сечение 20% (0.7 xa) на 3-тата година"));
}

TEST_F(TaxOpisRtfTest, ARepeatedDamageGivesOneLine)
{
    row(1, 5, 60, 120);
    row(2, 5, 60, 120);
    // Both rows carry the same damage code, so the damage text holds a single entry with no '\r'
    // break.
    rec.ZS[0] = rec.ZS[1] = 0x0101;
    const TaxOpisRtfTexts texts = BuildTaxOpisRtfTexts(rec, false, QString());
    EXPECT_EQ(texts.value(QStringLiteral("p_povr_lab")), QStringLiteral("повреди:"));
    EXPECT_FALSE(texts.value(QStringLiteral("p_povr")).contains(QLatin1Char('\r')));
}

TEST_F(TaxOpisRtfTest, UnevennessFromTheStoreyOneDensity)
{
    // With STROEJ set to 2, the line is built from storey one's density and the record's age
    // range. A density of 9 is expected to give 0.7 to 1.0, and the ages come from AGEMIN and
    // AGEMAX.
    rec.STROEJ = 2;
    row(1, 10, 60, 120);
    rec.PYL[0] = 9;
    rec.AGEMIN = 40;
    rec.AGEMAX = 60;
    EXPECT_EQ(BuildTaxOpisRtfTexts(rec, false, QString()).value(QStringLiteral("p_stroej")),
              QStringLiteral("пълнота от 0.7 до 1.0, възраст от 40 до 60"));
}

TEST_F(TaxOpisRtfTest, ExportsThroughTheShippedTemplate)
{
    TestDir dir;
    row(1, 10, 60, 120, 57);
    const QString out = dir.file(QStringLiteral("out.rtf"));
    QString error;
    ASSERT_TRUE(ExportTaxOpisRTF(QStringLiteral(QTA_PROGRAM_DIR), out, rec, false, QStringLiteral("Проба 2024"), &error))
        << error.toStdString();
    const QByteArray bytes = TestDir::read(out);
    EXPECT_FALSE(bytes.contains("<<")) << "every marker of the template is filled";
    EXPECT_TRUE(bytes.contains("\\u1041?\\u1103?\\u1083? \\u1073?\\u1086?\\u1088?")); // Бял бор

    const QString unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
    if (unrtf.isEmpty())
        GTEST_SKIP() << "unrtf is not installed";
    QProcess p;
    p.start(unrtf, {QStringLiteral("--html"), out});
    ASSERT_TRUE(p.waitForFinished(10000));
    QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression entity(QStringLiteral("&#(\\d+);"));
    QString text;
    qsizetype last = 0;
    // unrtf writes non-ASCII letters as numeric entities &#N;. Each one is replaced by its
    // character, and the text between matches is kept, so the Cyrillic words can be compared.
    for (auto it = entity.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        text += html.mid(last, m.capturedStart() - last) + QChar(m.captured(1).toInt());
        last = m.capturedEnd();
    }
    text += html.mid(last);
    // Tags and all whitespace are removed, so the expected words are written without spaces, as in
    // "Бялбор".
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>|\\s")));
    for (const char *expected : {"ТАКСАЦИОННООПИСАНИЕ", "Проба2024,0гсу", "Бялбор", "всичко"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
}

// sr1 is the standing and sr2 the lying wood of the use: the shipped template says so.
TEST_F(TaxOpisRtfTest, TheShippedTemplateLabelsStandingAndLyingWood)
{
    const QByteArray rtf = TestDir::read(TaxOpisTemplatePath(QStringLiteral(QTA_PROGRAM_DIR)));
    const auto escaped = [](const QString &word) {
        QByteArray out;
        for (QChar c : word)
            out += "\\u" + QByteArray::number(c.unicode()) + "?";
        return out;
    };
    EXPECT_TRUE(rtf.contains(escaped(QStringLiteral("стояща")) + " <<sr1>>"));
    EXPECT_TRUE(rtf.contains(escaped(QStringLiteral("лежаща")) + " <<sr2>>"));
}

TEST_F(TaxOpisRtfTest, AMissingTemplateIsReportedAndNothingWritten)
{
    TestDir dir;
    const QString out = dir.file(QStringLiteral("out.rtf"));
    QString error;
    // The template path is built from the given program folder, so a scratch folder with no
    // template makes the export fail before any output exists.
    EXPECT_FALSE(ExportTaxOpisRTF(dir.path(), out, rec, false, QString(), &error));
    EXPECT_EQ(error, QStringLiteral("Липсва файл ") + TaxOpisTemplatePath(dir.path()));
    EXPECT_FALSE(QFile::exists(out));
}

TEST_F(TaxOpisRtfTest, ProposesTheFileNameFromProjectAndSubcompartment)
{
    // The project kind and name are written in Latin letters with underscores for spaces. They are
    // followed by the year, the word podotdel, the compartment number and the subcompartment name
    // as it stands.
    EXPECT_EQ(TaxOpisExportFileName(QStringLiteral("ДГС Берковица"), QStringLiteral("2024"), rec),
              QStringLiteral("DGS_Berkovitza_2024_podotdel_12_б1"));
}
