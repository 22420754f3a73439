// Short descriptions: the block texts of a record, and the dialog that prints them two
// to a row, a compartment to its own pages or all in one run.

#include "DemoProjectTest.h"
#include "PageFixture.h"
#include "RecordingSink.h"

#include "core/app/AppState.h"
#include "core/record/CompartmentFiles.h"
#include "printing/ShortDescriptions.h"
#include "printing/TaxOpisPrinting.h"
#include "printing/forms/TfrmPrintTaxOpisDialogShort.h"
#include "printing/forms/TfrmReportTaxShort.h"
#include "platform/DbfTable.h"
#include "platform/report/ReportRenderer.h"
#include "support/TestFiles.h"
#include "support/TestProject.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>

#include <algorithm>
#include <memory>

#include <sys/stat.h>

namespace {

// Keeps the message and maximum of every start() call in order, so a test can read the gauge the
// printing last opened.
class RecordingProgress : public ProgressSink {
public:
    void start(const QString &message, const QString &, int maximum) override { starts.append({message, maximum}); }
    QList<QPair<QString, int>> starts;
};

class ShortDescriptions : public PageFixture {
protected:
    void SetUp() override
    {
        // The base setup runs first. The sinks are set before the project opens, and the dialog is
        // built last, once both are in place.
        PageFixture::SetUp();
        add("cr", 2, "равнинен");
        setPageSink(&sink);
        setProgressSink(&progress);
        openTestProject(dir.path());
        dialog = std::make_unique<TfrmPrintTaxOpisDialogShort>();
    }
    void TearDown() override
    {
        // The sink and progress are members that die with the fixture, so the global pointers are
        // cleared rather than left pointing at them.
        setPageSink(nullptr);
        setProgressSink(nullptr);
    }

    // Writes subcompartments 1..count, each with area 10·(i+1) in tenths of a hectare and one
    // composition row. For example, count 9 gives areas 10..90, the last printing as 9,0. An
    // ASSERT failing here leaves only this helper, not the test.
    void writeCompartment(int otd, int count) const
    {
        QList<TPodotdelRec> records;
        for (int i = 0; i < count; ++i) {
            TPodotdelRec r{};
            r.OTD = quint16(otd);
            r.POD = quint16(i + 1);
            r.AREA = 10 * (i + 1);
            r.VP = 1;
            r.DRV[0] = 1;
            r.UCH[0] = 10;
            r.ETAJ[0] = 1;
            records.append(r);
        }
        ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(dir.path(), otd), records));
    }

    // The blocks of a page by column: "1:а" … as read from the page, left column first.
    static QList<QStringList> columnsOf(const PreparedPage &page)
    {
        // Only texts of the form number, colon, code count as blocks. The page is landscape, so
        // its width is the A4 height, and an item starting left of half of it belongs to the left
        // column.
        static const QRegularExpression block(QStringLiteral("^\\d+:\\S+$"));
        QStringList left, right;
        for (const ReportItem &item : page.items)
            if (block.match(item.text).hasMatch())
                (item.rect.left() < kA4HeightUnits / 2 ? left : right).append(item.text);
        return {left, right};
    }

    static bool pageHasText(const PreparedPage &page, const QString &text)
    {
        for (const ReportItem &item : page.items)
            if (item.text == text)
                return true;
        return false;
    }

    TestDir dir;
    RecordingSink sink;
    RecordingProgress progress;
    TfrmReportTaxShort report;
    std::unique_ptr<TfrmPrintTaxOpisDialogShort> dialog;
};

// BuildShortTaxRow is given compartment 17 and a comma as the decimal separator. A value equal to
// the one above it in the same storey prints "-". Zero origin, share, age and B also print "-".
// Row 3 shows both: share 0 gives "-", and height 120 repeating row 2 gives "-". Height is in
// tenths: 125 gives "12,5" and 120 gives "12".
TEST_F(ShortDescriptions, RepeatedValuesOfOneStoreyPrintAsDashes)
{
    // Rows 1..5 storey 1, origins 2 2 2 3 3; rows 4..5 of storey 2 start anew.
    const quint8 storeys[] = {1, 1, 1, 2, 2, 2};
    const quint8 origins[] = {2, 2, 2, 3, 3, 3};
    const quint16 ages[] = {60, 60, 40, 40, 40, 0};
    for (int i = 0; i < 6; ++i) {
        rec.DRV[i] = quint16(1 + i % 3);
        rec.UCH[i] = quint8(i == 2 ? 0 : 3);
        rec.ETAJ[i] = storeys[i];
        rec.PR[i] = origins[i];
        rec.AGE[i] = ages[i];
        rec.H[i] = quint16(i == 0 ? 125 : 120);
    }
    // A row without species in a new storey: empty cells, but the storey still resets.
    rec.ETAJ[6] = 3;
    rec.PR[6] = 3;
    rec.DRV[7] = 1;
    rec.ETAJ[7] = 3;
    rec.PR[7] = 3;
    const ShortTaxRow row = BuildShortTaxRow(rec, 17, QLatin1Char(','));
    struct Cell {
        const char *field;
        const char *text;
    };
    const Cell cells[] = {
        {"PR1", "2"},   {"PR2", "-"},  {"PR3", "-"},   {"PR4", "3"},  {"PR5", "-"},   {"PR6", "-"},
        {"A1", "60"},   {"A2", "-"},   {"A3", "40"},   {"A4", "40"},  {"A5", "-"},    {"A6", "-"},
        {"UCH1", "3"},  {"UCH3", "-"}, {"H1", "12,5"}, {"H2", "12"},  {"H3", "-"},    {"DV1", "бб"},
        {"DV7", ""},    {"PR7", ""},   {"UCH7", ""},   {"PR8", "3"},  {"DV8", "бб"},  {"B1", "-"},
    };
    for (const Cell &cell : cells)
        EXPECT_EQ(row.field(cell.field), QString::fromUtf8(cell.text)) << cell.field;
}

TEST_F(ShortDescriptions, IdentificationLines)
{
    rec.POD = PodotdelNameToCode(QStringLiteral("б1"));
    rec.VP = 1;
    rec.SK = 1;
    rec.SOB = 1;
    rec.PREDN[0] = 1;
    rec.PREDN[3] = 29;
    rec.OSN_SKALA = 5;
    rec.RELEF = 2;
    rec.NAKLON = 15;
    rec.NADM_VIS = 850;
    rec.MESTO = 6;
    rec.OBLAST = 2;
    rec.EKNM = 4279;
    struct Case {
        qint32 area;
        const char *pl;
    };
    // Area is kept in tenths: 15 gives "1,5 xa" and 12345 gives "1234,5 xa". Zero has its own
    // text, which keeps a point and the other letters whatever separator is passed.
    for (const Case &c : {Case{0, "0.0 ха"}, Case{15, "1,5 xa"}, Case{12345, "1234,5 xa"}}) {
        rec.AREA = c.area;
        EXPECT_EQ(BuildShortTaxRow(rec, 17, QLatin1Char(',')).field("PL"), QString::fromUtf8(c.pl)) << c.area;
    }
    const ShortTaxRow row = BuildShortTaxRow(rec, 17, QLatin1Char(','));
    // The block's title joins the compartment 17 and the subcompartment code made from "б1". The
    // other lines combine neighbouring values as the expected texts show: the slope 15 in degrees,
    // the altitude 850 in metres, the code 4279, and the value 6 in brackets.
    EXPECT_EQ(row.field("OTDPOD"), "17:б1");
    EXPECT_EQ(row.field("VID_PODOTD"), "-");
    EXPECT_EQ(row.field("STOP_KLAS"), "-, -, -");
    EXPECT_EQ(row.field("SKALA"), "-, -");
    EXPECT_EQ(row.field("RELEF"), "-, 15 градуса");
    EXPECT_EQ(row.field("IZLOJENIE"), "850 м н.в.");
    EXPECT_EQ(row.field("NAKLON"), "-, 4279");
    EXPECT_EQ(row.field("MESTORAST"), "(6) , -");
    EXPECT_EQ(row.field("NADM_VIS"), "-");
}

// Compartments 1, 2 and 9999 are written. When the dialog is shown, its range runs from the
// smallest found compartment to the largest. With a new page for each compartment, each one is a
// separate job named with its number padded to six digits.
TEST_F(ShortDescriptions, EachCompartmentOnItsOwnPagesTwoToARow)
{
    writeCompartment(1, 3);
    writeCompartment(2, 9);
    writeCompartment(9999, 1);
    dialog->show();
    EXPECT_EQ(dialog->RxSpinEdit1->minimum(), 1);
    EXPECT_EQ(dialog->RxSpinEdit2->maximum(), 9999);
    dialog->BitBtn2->click();

    ASSERT_EQ(sink.jobs.size(), 3);
    EXPECT_EQ(sink.jobs[0].name, "QTA_000001_oldtax");
    EXPECT_EQ(sink.jobs[1].name, "QTA_000002_oldtax");
    EXPECT_EQ(sink.jobs[2].name, "QTA_009999_oldtax");
    EXPECT_TRUE(recordedMessages().entries.isEmpty());
    // Pages are checked on the last job the recorder kept: print compartment 2 alone.
    sink.jobs.clear();
    dialog->rbFrom->click();
    dialog->RxSpinEdit1->setValue(2);
    dialog->RxSpinEdit2->setValue(2);
    PreparedReport pages;
    // The prepared report is copied when the job is sent, so the pages checked are those of this
    // run.
    sink.onJob = [&] { pages = frmReportTaxShort->prepared(); };
    dialog->BitBtn2->click();
    ASSERT_EQ(sink.jobs.size(), 1);
    ASSERT_EQ(pages.pageCount(), 2);
    EXPECT_TRUE(pages.landscape());
    // Compartment 2's nine blocks fill four rows of two columns, left column first, so eight go on
    // the first page and block "и" goes alone on the second. Its area of 90 tenths prints as 9,0
    // or 9.0, so both separators are accepted.
    EXPECT_EQ(columnsOf(pages.pages()[0]),
              (QList<QStringList>{{"2:а", "2:б", "2:в", "2:г"}, {"2:д", "2:е", "2:ж", "2:з"}}));
    EXPECT_EQ(columnsOf(pages.pages()[1]), (QList<QStringList>{{"2:и"}, {}}));
    EXPECT_TRUE(pageHasText(pages.pages()[0], "ДГС Тест 2024"));
    EXPECT_TRUE(pageHasText(pages.pages()[1], "9.0 xa") || pageHasText(pages.pages()[1], "9,0 xa"));
    EXPECT_TRUE(pageHasText(pages.pages()[1], "Кратки таксационни описания, отпечатани с QTA View"));
}

// With no new page for each compartment, one job covers the whole range and its name holds both
// padded ends.
TEST_F(ShortDescriptions, AllInOneRunAndPrintingTwice)
{
    writeCompartment(3, 5);
    writeCompartment(250, 5);
    dialog->cbNewPage->setChecked(false);
    dialog->show();
    EXPECT_EQ(dialog->RxSpinEdit1->minimum(), 3);
    EXPECT_EQ(dialog->RxSpinEdit2->maximum(), 250);
    QList<int> pageCounts;
    QList<QList<QStringList>> firstPages;
    // The page count and first page are taken at each job, so the two runs can be compared.
    sink.onJob = [&] {
        pageCounts.append(frmReportTaxShort->prepared().pageCount());
        firstPages.append(columnsOf(frmReportTaxShort->prepared().pages()[0]));
    };
    dialog->BitBtn2->click();
    dialog->BitBtn2->click();
    ASSERT_EQ(sink.jobs.size(), 2);
    EXPECT_EQ(sink.jobs[0].name, "QTA all from 000003 to 000250 oldtax");
    // Ten blocks at eight per page make two pages. The first page's right column runs on from 3:д
    // into 250:а without a break. A second click gives the same first page, so rows from the first
    // run are not carried over.
    EXPECT_EQ(pageCounts, (QList<int>{2, 2}));
    EXPECT_EQ(firstPages[0], firstPages[1]);
    EXPECT_EQ(firstPages[0], (QList<QStringList>{{"3:а", "3:б", "3:в", "3:г"}, {"3:д", "250:а", "250:б", "250:в"}}));

    sink.jobs.clear();
    dialog->rbFrom->click();
    dialog->RxSpinEdit1->setValue(4);
    dialog->RxSpinEdit2->setValue(250);
    dialog->BitBtn2->click();
    ASSERT_EQ(sink.jobs.size(), 1);
    EXPECT_EQ(sink.jobs[0].name, "QTA all from 000004 to 000250 oldtax");
}

// Raising the first spin above the second pulls the second up to it, and lowering the second below
// the first pulls the first down, so the range never runs backwards. Choosing "all" disables the
// spins.
TEST_F(ShortDescriptions, RangeSpinsNeverRunBackwards)
{
    writeCompartment(3, 1);
    writeCompartment(80, 1);
    dialog->show();
    dialog->rbFrom->click();
    EXPECT_TRUE(dialog->RxSpinEdit1->isEnabled());
    dialog->RxSpinEdit1->setValue(10);
    dialog->RxSpinEdit2->setValue(20);
    dialog->RxSpinEdit1->setValue(30);
    EXPECT_EQ(dialog->RxSpinEdit2->value(), 30);
    dialog->RxSpinEdit2->setValue(5);
    EXPECT_EQ(dialog->RxSpinEdit1->value(), 5);
    dialog->rbAll->click();
    EXPECT_FALSE(dialog->RxSpinEdit1->isEnabled());
}

TEST_F(ShortDescriptions, EmptyProjectPrintsNothingWithAnEmptyGauge)
{
    // The only thing in the project folder is an empty directory, so no compartment is found.
    // Printing sends no job and shows no message, but the gauge still starts, with a maximum of 0.
    QDir().mkpath(dir.file("0"));
    dialog->show();
    dialog->BitBtn2->click();
    EXPECT_TRUE(sink.jobs.isEmpty());
    EXPECT_TRUE(recordedMessages().entries.isEmpty());
    ASSERT_FALSE(progress.starts.isEmpty());
    EXPECT_EQ(progress.starts.last(), (QPair<QString, int>{"Отпечатване на кратки таксационни описания...", 0}));
}

// Compartments 1 and 3 are valid, yet one unreadable file between them stops the whole print: no
// job is sent and exactly one message names the file by its native path.
TEST_F(ShortDescriptions, AFailedFillPrintsNothing)
{
    writeCompartment(1, 2);
    // A pipe under compartment 2's file name cannot be read as a data file: it is named
    // with its path and why.
    const QString fifo = OtdelFilePath(dir.path(), 2);
    // mkfifo returns 0 on success. A FIFO opened for reading would block, so the code has to
    // reject it as not being a regular file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    writeCompartment(3, 2);
    dialog->show();
    dialog->BitBtn2->click();
    EXPECT_TRUE(sink.jobs.isEmpty());
    ASSERT_EQ(recordedMessages().entries.size(), 1);
    EXPECT_EQ(recordedMessages().entries[0].caption, "Печат на кратки описания");
    EXPECT_EQ(recordedMessages().entries[0].text,
              QStringLiteral("Пропуснат е файл %1, който не е обикновен файл.\nКратките таксационни описания не са "
                             "отпечатани.")
                  .arg(QDir::toNativeSeparators(fifo)));
}

// The short descriptions on the sample program tables: every species name of the sample
// names.dbf, read back from the PDF the file printer writes, is whole, as is the longest
// purposes line.
class ShortDescriptionNames : public DemoProjectTest {
protected:
    void SetUp() override
    {
        // The page sink is cleared so printing goes through the real printer, set to write a PDF
        // into the test folder. Any question put to the user is answered Ok.
        openTestProject(dir.path());
        recordedMessages().answer = UserMessages::Answer::Ok;
        setPageSink(nullptr);
        TaxOpisPrinter().setOutputFormat(QPrinter::PdfFormat);
        TaxOpisPrinter().setOutputFileName(dir.file(QStringLiteral("short.pdf")));
    }
    void TearDown() override
    {
        // The output file name is reset, so later tests do not write into this test's folder after
        // it is removed.
        TaxOpisPrinter().setOutputFileName(QString());
        DemoProjectTest::TearDown();
    }

    // The codes of a group, each once, in the table's order.
    static QList<quint16> codesOf(const char *group)
    {
        // Code 0 and repeated codes are skipped.
        QList<quint16> codes;
        for (const TNameRec &r : std::as_const(NameRecs))
            if (r.TIP == QLatin1String(group) && r.CODE != 0 && !codes.contains(r.CODE))
                codes.append(r.CODE);
        return codes;
    }

    static QString withoutBlanks(QString text)
    {
        // All whitespace is removed, so a line the printer wrapped still compares equal to the
        // unwrapped text.
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        return text.remove(blanks);
    }

    QString pdf() const { return dir.file(QStringLiteral("short.pdf")); }

    // The printed page's text, or only that of the left part of the blocks of its left
    // half (the margin of 10 mm and 550 layout units, in points).
    QString pdfText(bool leftPart) const
    {
        // pdftotext writes to standard output ("-") and keeps the layout's spacing.
        QStringList arguments{QStringLiteral("-layout"), pdf(), QStringLiteral("-")};
        if (leftPart)
            arguments = QStringList{QStringLiteral("-x"), QStringLiteral("28"), QStringLiteral("-y"), QStringLiteral("0"),
                                    QStringLiteral("-W"), QStringLiteral("206"), QStringLiteral("-H"),
                                    QStringLiteral("600")}
                        + arguments;
        QProcess process;
        process.start(QStringLiteral("pdftotext"), arguments);
        // If pdftotext does not finish within 20 s, the output is read as it stands. Empty output
        // then fails the test's emptiness check.
        process.waitForFinished(20000);
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // Prints the whole project in one run through the dialog.
    void printAll() const
    {
        TfrmPrintTaxOpisDialogShort dialog;
        // Without a new page for each compartment, the whole project prints in one run into one
        // PDF.
        dialog.cbNewPage->setChecked(false);
        dialog.show();
        dialog.BitBtn2->click();
    }

    // The composition row i (from 1) of the block as a line of the page reads it: the
    // species and its seven values in their order, one blank apart.
    static QString compositionLine(const ShortTaxRow &row, int i)
    {
        QStringList cells;
        // The field names are numbered by row, for example "DV3" and "H3" for row 3.
        for (const char *field : {"DV", "UCH", "PR", "A", "PYLN", "H", "B", "D"})
            cells.append(row.field(QString::fromLatin1(field) + QString::number(i)));
        return cells.join(u' ');
    }

    // The printed lines as the words pdftotext finds in the file, each line's words in
    // their order across the page, one blank apart; two words whose boxes overlap (a
    // text run into the next column) are added to overlaps.
    QStringList printedLines(QStringList &overlaps) const
    {
        QProcess process;
        process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf(), QStringLiteral("-")});
        process.waitForFinished(60000);
        const QString html = QString::fromUtf8(process.readAllStandardOutput());
        struct Word {
            int page;
            double left, right, middle;
            QString text;
        };
        // A match is either the start of a page, which advances the page count, or one word with
        // its box in points.
        static const QRegularExpression wordPattern(QStringLiteral(
            R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
        QList<Word> words;
        int page = 0;
        for (const QRegularExpressionMatch &m : wordPattern.globalMatch(html)) {
            if (m.captured(0) == QStringLiteral("<page ")) {
                ++page;
                continue;
            }
            QString text = m.captured(5);
            // "&amp;" is decoded last, so a text "&amp;lt;" becomes "&lt;" and not "<".
            text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
                .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            words.append({page, m.captured(1).toDouble(), m.captured(3).toDouble(),
                          (m.captured(2).toDouble() + m.captured(4).toDouble()) / 2, text});
        }
        // Words are ordered by page and then by vertical middle. A stable sort keeps pdftotext's
        // order among words with equal middles.
        std::stable_sort(words.begin(), words.end(), [](const Word &a, const Word &b) {
            return a.page != b.page ? a.page < b.page : a.middle < b.middle;
        });
        // A line holds the words whose middles lie within 3 points of its first word's:
        // lines of print are 9 points apart, and a word drawn smaller stays on its line.
        QStringList lines;
        for (qsizetype first = 0; first < words.size();) {
            qsizetype end = first;
            // For example, middles of 100.0, 101.5 and 102.9 form one line, while 103.0 starts the
            // next.
            while (end < words.size() && words[end].page == words[first].page
                   && words[end].middle - words[first].middle < 3)
                ++end;
            QList<Word> line = words.mid(first, end - first);
            // Each line's words are put in left-to-right order.
            std::stable_sort(line.begin(), line.end(), [](const Word &a, const Word &b) { return a.left < b.left; });
            QStringList texts;
            for (qsizetype i = 0; i < line.size(); ++i) {
                // A word whose right edge passes the next word's left edge by more than 0.05
                // points counts as an overlap.
                if (i > 0 && line[i - 1].right > line[i].left + 0.05)
                    overlaps.append(line[i - 1].text + QStringLiteral(" | ") + line[i].text);
                texts.append(line[i].text);
            }
            lines.append(texts.join(u' '));
            first = end;
        }
        return lines;
    }

    // Whether one of the lines holds the text whole, between blanks.
    static bool printedWhole(const QStringList &lines, const QString &text)
    {
        // Both the text and the line are padded with blanks, so a match only counts at word
        // boundaries. For example, "12" is not found inside "120".
        const QString wanted = QLatin1Char(' ') + text + QLatin1Char(' ');
        return std::any_of(lines.begin(), lines.end(), [&wanted](const QString &line) {
            return (QLatin1Char(' ') + line + QLatin1Char(' ')).contains(wanted);
        });
    }

    TestDir dir;
    TfrmReportTaxShort report;
};

TEST_F(ShortDescriptionNames, EverySpeciesNameAndTheLongestPurposesLineAreWhole)
{
    const QList<quint16> species = codesOf("dv");
    ASSERT_GT(species.size(), 100);
    QList<quint16> purposes = codesOf("nzn");
    // Purposes are sorted longest screen name first, so the ten slots of every record hold the ten
    // longest names.
    std::stable_sort(purposes.begin(), purposes.end(), [](quint16 a, quint16 b) {
        return NameCodeToEkran(QStringLiteral("nzn"), a).size() > NameCodeToEkran(QStringLiteral("nzn"), b).size();
    });
    QList<TPodotdelRec> records;
    // Each record holds up to eleven species. With more than 100 species this makes ten or more
    // records.
    for (qsizetype first = 0; first < species.size(); first += 11) {
        TPodotdelRec r{};
        r.OTD = 1;
        r.POD = quint16(records.size() + 1);
        r.VP = 1;
        for (int i = 0; i < 11 && first + i < species.size(); ++i) {
            r.DRV[i] = species[first + i];
            r.UCH[i] = 10;
            r.ETAJ[i] = 1;
            r.AGE[i] = quint16(100 + i);
        }
        for (int i = 0; i < 10; ++i)
            r.PREDN[i] = purposes.value(i);
        records.append(r);
    }
    ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(dir.path(), 1), records));
    const QString purposesLine = BuildShortTaxRow(records[0], 1).field(QStringLiteral("NZN"));
    // The purposes line must be 64 characters long, which makes it long enough to wrap in the
    // block.
    ASSERT_EQ(purposesLine.size(), 64);

    TfrmPrintTaxOpisDialogShort dialog;
    dialog.show();
    dialog.BitBtn2->click();
    ASSERT_TRUE(QFileInfo::exists(pdf())) << recordedMessages().texts().join(u'\n').toStdString();
    const QString text = pdfText(false);
    ASSERT_FALSE(text.isEmpty());
    // A horizontal ellipsis in the text means a text was cut.
    EXPECT_FALSE(text.contains(QChar(0x2026))) << "a text is cut";
    // Each name whole on one line of the composition.
    const QStringList lines = text.split(u'\n');
    for (quint16 code : species) {
        const QString name = NameCodeToEkran(QStringLiteral("dv"), code);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&name](const QString &line) {
            // With -layout, a whole name stands between runs of at least two blanks.
            return line.contains(QStringLiteral("  ") + name + QStringLiteral("  "));
        })) << name.toStdString();
    }
    EXPECT_TRUE(withoutBlanks(pdfText(true)).contains(withoutBlanks(purposesLine))) << purposesLine.toStdString();
    // The purposes line wrapped onto a second line moves the left part's lines below it,
    // not the composition rows beside them: the first block's rows stay a line apart.
    QList<ShortTaxRow> rows;
    // The first record's block is laid out again without printing, so the positions of its items
    // can be read in layout units.
    ASSERT_TRUE(FillShortTaxRows(dir.path(), 1, 1, rows));
    report.setRows(rows, 1, 1);
    ASSERT_TRUE(report.prepare());
    const PreparedPage page = report.prepared().pages().value(0);
    // Returns the top of the first item whose text matches exactly, or -1 when there is none.
    const auto topOf = [&page](const QString &text) {
        for (const ReportItem &item : page.items)
            if (item.text == text)
                return item.rect.top();
        return -1.0;
    };
    const double firstRow = topOf(NameCodeToEkran(QStringLiteral("dv"), species[0]));
    ASSERT_GE(firstRow, 0);
    for (int i = 1; i < 11; ++i)
        EXPECT_NEAR(topOf(NameCodeToEkran(QStringLiteral("dv"), species[i])) - firstRow, i * 25.0, 0.01) << i;
    const double purposesTop = topOf(purposesLine);
    ASSERT_GE(purposesTop, 0);
    // Two lines below the purposes, and one more of about a line for its second line.
    EXPECT_NEAR(topOf(QStringLiteral("-, 0 градуса")) - purposesTop, 3 * 25.0, 2.0);
    // When QTA_SCREENSHOTS is set, the PDF is kept in that directory for inspection.
    if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS"))
        QFile::copy(pdf(), qEnvironmentVariable("QTA_SCREENSHOTS") + QStringLiteral("/short-names.pdf"));
}

// The demo's records, with heights of two places and a decimal and ages of three places:
// every value of every composition row prints whole beside its species,
// and nothing of any block is cut.
TEST_F(ShortDescriptionNames, EveryValueOfTheDemoPrintsWhole)
{
    const QString folder = writeDemo(3, 160);
    ASSERT_FALSE(folder.isEmpty());
    openTestProject(folder);
    recordedMessages().answer = UserMessages::Answer::Ok;
    QList<ShortTaxRow> rows;
    // The rows are built from compartment 1 up to kMaxOtdel, which covers every compartment of the
    // demo.
    ASSERT_TRUE(FillShortTaxRows(folder, 1, kMaxOtdel, rows));
    // The demo holds the widest values the columns are made for.
    const auto holds = [&rows](const char *field, qsizetype length) {
        return std::any_of(rows.begin(), rows.end(), [&](const ShortTaxRow &row) {
            for (int i = 1; i <= 11; ++i)
                if (row.field(QString::fromLatin1(field) + QString::number(i)).size() == length)
                    return true;
            return false;
        });
    };
    // A four-character height such as "24,1" and a three-digit age must be present, or the check
    // below would not test the widest values.
    ASSERT_TRUE(holds("H", 4));
    ASSERT_TRUE(holds("A", 3));

    printAll();
    ASSERT_TRUE(QFileInfo::exists(pdf())) << recordedMessages().texts().join(u'\n').toStdString();
    QStringList overlaps;
    const QStringList lines = printedLines(overlaps);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_FALSE(lines.join(u'\n').contains(QChar(0x2026))) << "a text is cut";
    EXPECT_TRUE(overlaps.isEmpty()) << overlaps.join(u'\n').toStdString();
    int checked = 0;
    // Every row with a species must appear as one whole printed line: the species, then its seven
    // values in order.
    for (const ShortTaxRow &row : std::as_const(rows))
        for (int i = 1; i <= 11; ++i) {
            if (row.field(QStringLiteral("DV%1").arg(i)).isEmpty())
                continue;
            const QString line = compositionLine(row, i);
            EXPECT_TRUE(printedWhole(lines, line)) << row.field(QStringLiteral("OTDPOD")).toStdString() << ": "
                                                   << line.toStdString();
            ++checked;
        }
    // More checked rows than blocks means that, on average, more than one composition row was
    // checked per block.
    ASSERT_GT(checked, int(rows.size()));
    if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS"))
        QFile::copy(pdf(), qEnvironmentVariable("QTA_SCREENSHOTS") + QStringLiteral("/short-demo.pdf"));
}

// A site's names.dbf with a species whose name, one word, is wider than the species
// column: it prints whole, drawn smaller, with the row's values beside it, heights and
// diameters of their widest.
TEST_F(ShortDescriptionNames, ASpeciesNameWiderThanItsColumnPrintsWhole)
{
    const QString name = QStringLiteral("Шумящомъжколюшка");
    const ReportControl *column = report.qrOldTax.control(QStringLiteral("QRDBText_DV1"));
    ASSERT_NE(column, nullptr);
    // The new name, measured in the report's base font, must be wider than the first species
    // column, or the test would prove nothing.
    ASSERT_GT(reportTextSize(report.qrOldTax.baseFont, 0, name, 0).width(), column->width);

    const QString site = dir.file(QStringLiteral("site"));
    ASSERT_TRUE(QDir().mkpath(site));
    // The program's names.dbf is copied into a site folder, and the new species is added there
    // with a code one above the largest existing one.
    ASSERT_TRUE(QFile::copy(QStringLiteral(QTA_PROGRAM_DIR "/names.dbf"), site + QStringLiteral("/names.dbf")));
    quint16 code = 0;
    for (const TNameRec &r : std::as_const(NameRecs))
        if (r.TIP == QLatin1String("dv"))
            code = std::max(code, r.CODE);
    ++code;
    {
        DbfTable names;
        ASSERT_TRUE(names.open(site + QStringLiteral("/names.dbf")));
        DbfRow row = names.newRow();
        row.setText(u"TIP", QStringLiteral("dv"));
        row.setInteger(u"CODE", code);
        row.setText(u"EKRAN", name);
        row.setText(u"PRINT", name);
        ASSERT_GE(names.append(row), 0);
    }
    struct ProgramNamesBack {
        // Its destructor reloads the program's names on any way out of the test, including a
        // failed ASSERT.
        ~ProgramNamesBack() { LoadNames(QTA_PROGRAM_DIR); }
    } back;
    ASSERT_TRUE(LoadNames(site));
    ASSERT_EQ(NameCodeToEkran(QStringLiteral("dv"), code), name);

    TPodotdelRec r{};
    r.OTD = 1;
    r.POD = 1;
    r.VP = 1;
    // The block has two rows: the wide new species, and the first known species for comparison.
    const quint16 species[] = {code, codesOf("dv").value(0)};
    for (int i = 0; i < 2; ++i) {
        r.DRV[i] = species[i];
        r.ETAJ[i] = 1;
        r.UCH[i] = quint8(5);
        r.PR[i] = quint8(1 + i);
        r.AGE[i] = quint16(120 + i);
        r.PYL[i] = 7;
        r.H[i] = quint16(241 + i);
        r.B[i] = quint8(2 + i);
        r.D[i] = quint16(138 + i);
    }
    ASSERT_TRUE(writeOtdelRecords(OtdelFilePath(dir.path(), 1), {r}));
    printAll();
    ASSERT_TRUE(QFileInfo::exists(pdf())) << recordedMessages().texts().join(u'\n').toStdString();
    QStringList overlaps;
    const QStringList lines = printedLines(overlaps);
    EXPECT_FALSE(lines.join(u'\n').contains(QChar(0x2026))) << "a text is cut";
    EXPECT_TRUE(overlaps.isEmpty()) << overlaps.join(u'\n').toStdString();
    // The expected lines are built from the same record the file holds.
    const ShortTaxRow row = BuildShortTaxRow(r, 1);
    for (int i = 1; i <= 2; ++i)
        EXPECT_TRUE(printedWhole(lines, compositionLine(row, i))) << compositionLine(row, i).toStdString();
    if (qEnvironmentVariableIsSet("QTA_SCREENSHOTS"))
        QFile::copy(pdf(), qEnvironmentVariable("QTA_SCREENSHOTS") + QStringLiteral("/short-wide-name.pdf"));
}

} // namespace
