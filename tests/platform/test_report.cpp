/*
 * Tests for the report pipeline. A Report of bands and controls, fed by ReportRows, is laid out by
 * PreparedReport::prepare into pages of positioned ReportItems, which the preview and the PDF and
 * WMF paint devices then draw. SmallReport builds a report with header, detail, summary and footer
 * bands, and texts() lists a page's texts in item order. Against these the layout tests check page
 * breaks, two-column landscape placement, margins, and how texts shrink, get cut or grow, with
 * numbers worked out from A4 in report units. Other tests check the WMF bytes, that page devices
 * make Qt log nothing, that printing a preview to PDF goes through a checked writer, and that a
 * TrueType subset keeps the glyphs it was given.
 */
#include "platform/CodePage.h"
#include "platform/FileErrors.h"
#include "platform/report/PdfPaintDevice.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/ReportModel.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportRenderer.h"
#include "platform/report/TrueTypeSubset.h"
#include "platform/report/WmfPaintDevice.h"
#include "support/FileSizeLimit.h"
#include "support/TestFiles.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRawFont>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

// Adds a 400 by 30 label at the given top of a band and returns it, so the caller can still set
// its field, left, width or flags.
ReportControl &label(ReportBand &band, const QString &name, const QString &caption, double top = 0)
{
    ReportControl &c = band.add(ReportControlKind::Label, name);
    c.caption = caption;
    c.top = top;
    c.width = 400;
    c.height = 30;
    return c;
}

// A report of 100-unit header and footer bands and 50-unit rows.
struct SmallReport {
    Report report{QStringLiteral("test")};

    explicit SmallReport(int rows)
    {
        report.title = QStringLiteral("Справка");
        label(report.addBand(ReportBandKind::PageHeader, "head", 100), "h", "Заглавие");
        ReportBand &detail = report.addBand(ReportBandKind::Detail, "row", 50);
        // The detail's only label has no caption and takes its text from field "N" of each row.
        label(detail, "cell", QString()).field = "N";
        label(report.addBand(ReportBandKind::Summary, "sum", 30), "s", "Всичко");
        label(report.addBand(ReportBandKind::PageFooter, "foot", 100), "f", "Край");
        report.rows = ReportRows({"N"});
        // Row i holds the text i + 1, so the detail prints "1" to the row count.
        for (int i = 0; i < rows; ++i)
            report.rows.set(report.rows.append(), "N", QString::number(i + 1));
    }
};

// Keeps only Text items, in the page's item order. Index 0 is then the header text, the rows
// follow, and the footer comes last.
QStringList texts(const PreparedPage &page)
{
    QStringList list;
    for (const ReportItem &item : page.items)
        if (item.kind == ReportItem::Kind::Text)
            list.append(item.text);
    return list;
}

TEST(PreparedReport, RowsFlowOntoFurtherPagesUnderTheirHeader)
{
    // A4 is 2245 units high; 10 mm margins leave 2094, of which 200 for header and
    // footer: 37 rows of 50 fit on a page.
    SmallReport small(40);
    PreparedReport prepared;
    QString message;
    ASSERT_TRUE(prepared.prepare(small.report, &message)) << message.toStdString();
    ASSERT_EQ(prepared.pageCount(), 2);
    const QStringList first = texts(prepared.pages()[0]);
    const QStringList second = texts(prepared.pages()[1]);
    EXPECT_EQ(first.first(), "Заглавие");
    EXPECT_EQ(first.last(), "Край");
    // The header, 37 rows and the footer. The summary follows only the last row, so it falls on
    // page 2.
    EXPECT_EQ(first.count(), 1 + 37 + 1);
    EXPECT_EQ(first[37], "37");
    EXPECT_EQ(second, (QStringList{"Заглавие", "38", "39", "40", "Всичко", "Край"}));

    // The footer stands at the foot of every page, above the bottom margin.
    const ReportItem &footer = prepared.pages()[1].items.last();
    // With the margins SmallReport leaves unset, the footer top is the page height less 10 mm and
    // its own 100 units, and the footer starts 20 mm from the left edge.
    EXPECT_NEAR(footer.rect.top(), kA4HeightUnits - 10 * kReportUnitsPerMm - 100, 0.01);
    EXPECT_NEAR(footer.rect.left(), 20 * kReportUnitsPerMm, 0.01);
}


// A totals row never stands alone on a page: 36 rows of 50 and totals of 60 fill 1860 of
// the page's 1894 units; a 37th row still fits, but the totals below it do not, and that
// row goes over with them.
TEST(PreparedReport, TheTotalsRowTakesTheLastRowWithItOntoTheNextPage)
{
    for (const int rows : {36, 37}) {
        SmallReport small(rows);
        small.report.band(ReportBandKind::Summary)->height = 60;
        PreparedReport prepared;
        ASSERT_TRUE(prepared.prepare(small.report));
        if (rows == 36) {
            ASSERT_EQ(prepared.pageCount(), 1);
            // mid(36) skips the header and rows 1 to 35, leaving row 36, the totals and the
            // footer.
            EXPECT_EQ(texts(prepared.pages()[0]).mid(36), (QStringList{"36", "Всичко", "Край"}));
            continue;
        }
        ASSERT_EQ(prepared.pageCount(), 2);
        // Row 37 went over with the totals, so page 1 ends on row 36 and has no totals.
        EXPECT_EQ(texts(prepared.pages()[0]).mid(36), (QStringList{"36", "Край"}));
        EXPECT_EQ(texts(prepared.pages()[1]), (QStringList{"Заглавие", "37", "Всичко", "Край"}));
    }
}
TEST(PreparedReport, DisabledBandsAndControlsAndEmptyTextsDoNotPrint)
{
    SmallReport small(1);
    // The disabled summary band, the disabled footer label "f" and a header label with an empty
    // caption each produce no text, leaving only the header and row "1".
    small.report.band(ReportBandKind::Summary)->enabled = false;
    small.report.control("f")->enabled = false;
    label(*small.report.band(ReportBandKind::PageHeader), "empty", QString(), 40);
    PreparedReport prepared;
    ASSERT_TRUE(prepared.prepare(small.report));
    EXPECT_EQ(texts(prepared.pages()[0]), (QStringList{"Заглавие", "1"}));
}

TEST(PreparedReport, MarginsThatLeaveNoRoomOnA4AreReported)
{
    SmallReport tall(3);
    // 150 + 120 mm of margins leave nothing of A4's 297 mm. prepare() fails, the message names A4,
    // and no pages are left.
    tall.report.topMarginMm = 150;
    tall.report.bottomMarginMm = 120;
    PreparedReport prepared;
    QString message;
    EXPECT_FALSE(prepared.prepare(tall.report, &message));
    EXPECT_TRUE(message.contains("A4"));
    EXPECT_EQ(prepared.pageCount(), 0);

    // A 170 mm band on the 210 mm paper: both side margins count.
    const struct {
        double left, right;
        bool fits;
    } sides[] = {{20, 20, true}, {40, 0, true}, {0, 40, true}, {21, 20, false}, {45, 20, false}, {20, 80, false}};
    for (const auto &side : sides) {
        SmallReport wide(3);
        wide.report.bandWidth = 1285;
        // What the band holds spans it.
        ReportControl &rule = wide.report.band(ReportBandKind::PageHeader)->add(ReportControlKind::Shape, "rule");
        rule.width = 1285;
        rule.frame = ReportFrame::horizontal();
        wide.report.leftMarginMm = side.left;
        wide.report.rightMarginMm = side.right;
        // The same PreparedReport is reused, and a failed prepare() leaves it with no pages.
        EXPECT_EQ(prepared.prepare(wide.report, &message), side.fits) << side.left << " " << side.right;
        EXPECT_EQ(prepared.pageCount() > 0, side.fits);
    }
    // The message is the one from the last failing pair, 20/80, and it names the right margin.
    EXPECT_TRUE(message.contains("дясно 80 mm")) << message.toStdString();
}

// The drawn extent of a prepared text: the font's lines within its rectangle.
QRectF drawnExtent(const ReportItem &item)
{
    // Measures with the item's own font and flags, so a font that shrink made smaller gives a
    // smaller extent.
    const QSizeF size = reportTextSize(item.font, item.rect.width(), item.text, item.flags);
    return QRectF(item.rect.topLeft(), size);
}

TEST(PreparedReport, TextsKeepToTheirBoxes)
{
    const QString longLine = QStringLiteral("Държавно горско стопанство Демонстрационно - Благоевград 2026, 12 гсу");
    const struct {
        const char *name;
        QString text;
        double width, height;
        bool wrap, shrink, elide;
        Qt::TextElideMode mode;
        bool smaller;      // drawn below the 9 pt design size
        bool cut;          // ends cut with an ellipsis
        const char *kept;  // a part that stays whole
    } cases[] = {
        {"fits as it is", QStringLiteral("Бял бор"), 400, 36, false, true, true, Qt::ElideRight, false, false, "Бял бор"},
        {"right-aligned blank goes first", QStringLiteral("27.8 "), 52, 31, false, true, true, Qt::ElideRight, false,
         false, "27.8"},
        {"shrinks to the width", QStringLiteral("Евроамерикански тополи"), 250, 31, false, true, true, Qt::ElideRight,
         true, false, "Евроамерикански тополи"},
        {"too long even small: cut", longLine, 473, 34, false, true, true, Qt::ElideRight, true, true, "Държавно"},
        {"cut in the middle keeps the end", longLine, 473, 34, false, true, true, Qt::ElideMiddle, true, true,
         "12 гсу"},
        {"cut without shrinking", longLine, 473, 34, false, false, true, Qt::ElideRight, false, true, "Държавно"},
        {"wrapped text shrinks to the height", longLine + QStringLiteral(", ") + longLine, 700, 60, true, true, true,
         Qt::ElideRight, true, false, "12 гсу"},
        {"wrapped text cut to the height", (longLine + QStringLiteral(", ")).repeated(6), 700, 60, true, true, true,
         Qt::ElideRight, true, true, "Държавно"},
    };
    // Each case is one label at top 10 in a 200-unit header, aligned right and top. The ellipsis
    // U+2026 must appear exactly when the case expects a cut, the kept part must survive, the font
    // must not go below kReportMinPointSize, and the drawn lines must stay within the width and
    // within the height plus 0.5.
    for (const auto &c : cases) {
        Report report(QStringLiteral("boxes"));
        ReportBand &band = report.addBand(ReportBandKind::PageHeader, "head", 200);
        ReportControl &text = label(band, "t", c.text, 10);
        text.width = c.width;
        text.height = c.height;
        text.wordWrap = c.wrap;
        text.shrink = c.shrink;
        text.elide = c.elide;
        text.elideMode = c.mode;
        text.alignment = Qt::AlignRight | Qt::AlignTop;
        PreparedReport prepared;
        ASSERT_TRUE(prepared.prepare(report)) << c.name;
        const ReportItem &item = prepared.pages()[0].items[0];
        // 9 pt is the design size, so a smaller point size shows that shrinking took place.
        EXPECT_EQ(item.font.pointSize < 9, c.smaller) << c.name << " " << item.font.pointSize;
        EXPECT_GE(item.font.pointSize, kReportMinPointSize) << c.name;
        EXPECT_EQ(item.text.contains(QChar(0x2026)), c.cut) << c.name << " " << item.text.toStdString();
        EXPECT_TRUE(item.text.contains(QString::fromUtf8(c.kept))) << c.name << " " << item.text.toStdString();
        const QRectF extent = drawnExtent(item);
        EXPECT_LE(extent.width(), c.width) << c.name;
        EXPECT_LE(extent.height(), c.height + 0.5) << c.name;
    }
}


TEST(ReportRows, TextsAreCutToTheColumnWidth)
{
    // Column A is limited to 3 characters and B has no limit. C is not a column, so setting it
    // stores nothing and its value reads back empty.
    ReportRows rows({"A", "B"});
    rows.setWidth("A", 3);
    const int row = rows.append();
    rows.set(row, "A", "абвгд");
    rows.set(row, "B", "абвгд");
    rows.set(row, "C", "x");
    EXPECT_EQ(rows.value(row, "A"), "абв");
    EXPECT_EQ(rows.value(row, "B"), "абвгд");
    EXPECT_EQ(rows.value(row, "C"), "");
}

quint16 word(const QByteArray &bytes, int offset)
{
    // Reads a 16-bit little-endian value. The callers must keep offset + 1 inside the array.
    return quint16(uchar(bytes[offset])) | quint16(uchar(bytes[offset + 1])) << 8;
}

quint32 dword(const QByteArray &bytes, int offset)
{
    // Reads a 32-bit little-endian value as the low word followed by the high word.
    return quint32(word(bytes, offset)) | quint32(word(bytes, offset + 2)) << 16;
}

TEST(WmfPaintDevice, WritesAPlaceableMetafileWithCyrillicText)
{
    WmfPaintDevice device(210, 297);
    {
        QPainter painter(&device);
        painter.drawLine(QPointF(100, 100), QPointF(1000, 100));
        painter.drawRect(QRectF(100, 200, 500, 300));
        painter.drawText(QPointF(200, 700), QStringLiteral("Бял бор 23,5"));
    }
    const QByteArray file = device.metafile();
    ASSERT_GT(file.size(), 22 + 18);
    // The first dword is the fixed key of a placeable metafile, and offsets 10 and 12 hold the
    // bounding box size.
    EXPECT_EQ(dword(file, 0), 0x9AC6CDD7u);
    EXPECT_EQ(word(file, 10), 11906); // 210 mm in twips
    EXPECT_EQ(word(file, 12), 16838);
    // 1440 units per inch is the twip, the unit of the box above.
    EXPECT_EQ(word(file, 14), 1440);
    quint16 checksum = 0;
    // The checksum is the XOR of the ten words before it, at offsets 0 to 18.
    for (int i = 0; i < 20; i += 2)
        checksum ^= word(file, i);
    EXPECT_EQ(word(file, 20), checksum);

    // The header's size counts the whole metafile after the placeable header, in words;
    // every record's size leads to the next and the last is the end record.
    EXPECT_EQ(word(file, 22), 1);
    EXPECT_EQ(word(file, 24), 9);
    // The dword at 28 counts the words after the placeable header, so doubling it must give the
    // byte size that follows those 22 bytes.
    EXPECT_EQ(dword(file, 28) * 2, quint32(file.size() - 22));
    // Records start after the 22-byte placeable header and the 18-byte (9-word) metafile header.
    // Each record begins with its size in words and then its function word.
    int offset = 22 + 18;
    quint16 lastFunction = 0xFFFF;
    bool cyrillicFont = false;
    while (offset < file.size()) {
        const quint32 words = dword(file, offset);
        // Each record holds at least 3 words, so the walk always moves on and ends.
        ASSERT_GE(words, 3u);
        lastFunction = word(file, offset + 4);
        if (lastFunction == 0x02FB)
            cyrillicFont = cyrillicFont || uchar(file[offset + 6 + 10 + 3]) == 204;
        offset += int(words * 2);
    }
    EXPECT_EQ(offset, file.size());
    EXPECT_EQ(lastFunction, 0);
    EXPECT_TRUE(cyrillicFont);
    // The drawn text is stored as Windows-1251 bytes.
    EXPECT_TRUE(file.contains(codepage::encodeWin1251(u"Бял бор 23,5")));
}

// Every message Qt logs while it lives.
class LoggedMessages {
public:
    // Installs its own handler and saves the previous one, which the destructor puts back. The
    // texts are gathered in one static list shared by every instance.
    LoggedMessages() { previous_ = qInstallMessageHandler(&LoggedMessages::keep); }
    ~LoggedMessages() { qInstallMessageHandler(previous_); }
    static QStringList &texts()
    {
        static QStringList kept;
        return kept;
    }

private:
    // Keeps every message whatever its type or source.
    static void keep(QtMsgType, const QMessageLogContext &, const QString &text) { texts() << text; }
    QtMessageHandler previous_ = nullptr;
};

// Paints a line, a rectangle and a Cyrillic text in DejaVu Sans 10. The painter ends when the
// function returns.
template <typename Device>
void drawSomeOfEverything(Device &device)
{
    QPainter painter(&device);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    painter.drawLine(QPointF(10, 10), QPointF(100, 10));
    painter.drawRect(QRectF(10, 20, 50, 30));
    painter.drawText(QRectF(10, 60, 200, 20), Qt::AlignLeft, QStringLiteral("Бял бор 23,5"));
}

// Printing to a PDF file from the preview goes through the checked writer: the file is
// whole and said with its pages, or the reason is said and an older file stays. Drawing
// the preview writes nothing and says nothing.
TEST(ReportPreview, PrintingToAPdfFileIsCheckedAndThePreviewWritesNothing)
{
    // Three rows make one page.
    SmallReport small(3);
    PreparedReport prepared;
    QString message;
    ASSERT_TRUE(prepared.prepare(small.report, &message)) << message.toStdString();
    TestDir dir;
    const QString pdf = dir.file(QStringLiteral("printed.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QStringList said;
    QStringList written;
    QPrintPreviewWidget preview(&printer);
    QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, [&](QPrinter *target) {
        // Errors go into said, and each successfully written file goes into written together with
        // its page count.
        paintPreviewRequest(
            prepared, *target, [&](const QString &error) { said << error; },
            [&](const QString &file, int pages) { written << QStringLiteral("%1 %2").arg(file).arg(pages); });
    });
    // Painting the preview itself writes no PDF and reports nothing.
    preview.updatePreview();
    EXPECT_EQ(preview.pageCount(), 1);
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_TRUE(written.isEmpty());

    // Printing writes the PDF and reports it once, as "<path> 1".
    preview.print();
    EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();
    EXPECT_EQ(written, QStringList{pdf + QStringLiteral(" 1")});
    const QByteArray printed = TestDir::read(pdf);
    EXPECT_TRUE(printed.startsWith("%PDF"));
    {
        // While the FileSizeLimit of 256 is in scope, printing fails. It reports the reason for
        // EFBIG under a message that begins "Не може да бъде записан файл ", and the PDF from the
        // earlier print keeps its bytes.
        FileSizeLimit full(256);
        preview.print();
    }
    EXPECT_EQ(written.size(), 1);
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.first().startsWith(QStringLiteral("Не може да бъде записан файл ")));
    EXPECT_TRUE(said.first().contains(fileErrorReason(EFBIG))) << said.first().toStdString();
    EXPECT_EQ(TestDir::read(pdf), printed);
}

// A page device answers every metric a painter asks of it itself; Qt's fallback would
// write a warning to the terminal for each, thousands for one export.
TEST(PageDevices, PaintWithoutAWordFromQt)
{
    // The static list outlives each LoggedMessages, so it is cleared before collecting.
    LoggedMessages::texts().clear();
    {
        LoggedMessages logged;
        PdfPaintDevice pdf(210, 297);
        drawSomeOfEverything(pdf);
        EXPECT_TRUE(pdf.document(QStringLiteral("t"), QStringLiteral("c")).startsWith("%PDF"));
        WmfPaintDevice wmf(210, 297);
        drawSomeOfEverything(wmf);
        EXPECT_FALSE(wmf.metafile().isEmpty());
    }
    EXPECT_TRUE(LoggedMessages::texts().isEmpty()) << LoggedMessages::texts().join(u'\n').toStdString();
}

} // namespace

namespace {

TEST(PreparedReport, TitleOnTheFirstPageOnlyAndRowsThatStretch)
{
    // 60 rows, with a Title band added before the rows. The title shows on page 1 only, while the
    // page header repeats on page 2.
    SmallReport small(60);
    label(small.report.addBand(ReportBandKind::Title, "title", 200), "t", "Лист");
    ReportControl &cell = *small.report.control("cell");
    cell.stretch = true;
    cell.width = 60;
    // In the 60-unit-wide stretching cell, row 1's long text wraps onto several lines.
    small.report.rows.set(0, "N", "много дълъг текст, който не се събира на един ред в клетката");
    PreparedReport prepared;
    ASSERT_TRUE(prepared.prepare(small.report));
    ASSERT_GE(prepared.pageCount(), 2);
    EXPECT_EQ(texts(prepared.pages()[0]).first(), "Лист");
    EXPECT_EQ(texts(prepared.pages()[1]).first(), "Заглавие");
    EXPECT_FALSE(texts(prepared.pages()[1]).contains("Лист"));
    // The second row stands below all the lines of the first.
    const QList<ReportItem> &items = prepared.pages()[0].items;
    const auto row = [&items](const QString &text) {
        return std::find_if(items.begin(), items.end(), [&text](const ReportItem &i) { return i.text == text; });
    };
    // Row "2" stands more than 100 units below row 1, so row 1 grew past its 50-unit band.
    EXPECT_GT(row("2")->rect.top() - row(small.report.rows.value(0, "N"))->rect.top(), 100);
}

} // namespace

namespace {

// Returns the first item whose text matches exactly, or nullptr when there is none.
const ReportItem *itemOf(const PreparedPage &page, const QString &text)
{
    for (const ReportItem &item : page.items)
        if (item.text == text)
            return &item;
    return nullptr;
}

TEST(PreparedReport, LandscapeColumnsFillDownThenAcross)
{
    // Landscape A4 is 1587 units high: 1236 between header and footer, 24 rows of 50 in
    // a column. Columns of (297 - 40 - 10) / 2 mm with 20 mm margins and a 10 mm gap.
    SmallReport small(60);
    small.report.landscape = true;
    small.report.columns = 2;
    small.report.columnGapMm = 10;
    PreparedReport prepared;
    ASSERT_TRUE(prepared.prepare(small.report));
    EXPECT_TRUE(prepared.landscape());
    // 24 rows a column and 2 columns put rows 1 to 48 on page 1 and rows 49 to 60 on page 2.
    ASSERT_EQ(prepared.pageCount(), 2);
    const PreparedPage &first = prepared.pages()[0];
    EXPECT_EQ(texts(first).size(), 1 + 48 + 1);
    const double left = 20 * kReportUnitsPerMm;
    // The right column starts at the left margin plus one column width plus the 10 mm gap.
    const double right = left + (297 - 40 - 10) / 2.0 * kReportUnitsPerMm + 10 * kReportUnitsPerMm;
    struct Place {
        const char *text;
        double left, top;
    };
    // Rows begin below the top margin and the 100-unit header.
    const double body = 10 * kReportUnitsPerMm + 100;
    for (const Place &p : {Place{"1", left, body}, Place{"24", left, body + 23 * 50}, Place{"25", right, body},
                           Place{"48", right, body + 23 * 50}}) {
        const ReportItem *item = itemOf(first, QString::fromLatin1(p.text));
        ASSERT_NE(item, nullptr) << p.text;
        EXPECT_NEAR(item->rect.left(), p.left, 0.01) << p.text;
        EXPECT_NEAR(item->rect.top(), p.top, 0.01) << p.text;
    }
    // The footer and the summary run from the left margin; the summary below the rows.
    EXPECT_NEAR(itemOf(first, "Край")->rect.top(), kA4WidthUnits - 10 * kReportUnitsPerMm - 100, 0.01);
    // mid(1, 12) skips the header, so the first row on page 2 is "49".
    EXPECT_EQ(texts(prepared.pages()[1]).mid(1, 12).first(), "49");
    const ReportItem *summary = itemOf(prepared.pages()[1], "Всичко");
    ASSERT_NE(summary, nullptr);
    EXPECT_NEAR(summary->rect.left(), left, 0.01);
    // The summary starts in the left column, below page 2's 12 rows.
    EXPECT_NEAR(summary->rect.top(), body + 12 * 50, 0.01);
}

TEST(PreparedReport, SummaryGoesBelowTheLongerColumn)
{
    SmallReport small(30);
    small.report.landscape = true;
    small.report.columns = 2;
    small.report.columnGapMm = 10;
    PreparedReport prepared;
    ASSERT_TRUE(prepared.prepare(small.report));
    ASSERT_EQ(prepared.pageCount(), 1);
    const ReportItem *summary = itemOf(prepared.pages()[0], "Всичко");
    ASSERT_NE(summary, nullptr);
    // 30 rows fill the first column with 24 and the second with 6. The summary goes below the
    // longer column, 24 rows down.
    EXPECT_NEAR(summary->rect.top(), 10 * kReportUnitsPerMm + 100 + 24 * 50, 0.01);
}

TEST(PreparedReport, AStretchingTextPushesWhatLiesBelowIt)
{
    Report report(QStringLiteral("push"));
    ReportBand &head = report.addBand(ReportBandKind::PageHeader, "head", 200);
    ReportControl &growing = label(head, "grow", QStringLiteral("първи ред\nвтори ред\nтрети ред"), 40);
    growing.stretch = true;
    label(head, "beside", QStringLiteral("до него"), 40).left = 500;
    label(head, "below", QStringLiteral("под него"), 80);
    ReportControl &rule = head.add(ReportControlKind::Shape, "rule");
    rule.top = 75;
    rule.width = 400;
    rule.frame = ReportFrame::horizontal();
    ReportBand &detail = report.addBand(ReportBandKind::Detail, "row", 50);
    label(detail, "cell", QString()).field = "N";
    report.rows = ReportRows({"N"});
    report.rows.set(report.rows.append(), "N", "1");

    const double top = 10 * kReportUnitsPerMm;
    for (bool grows : {false, true}) {
        // Run once with a one-line caption, where nothing moves, and once with three lines, where
        // the band grows.
        growing.caption = grows ? QStringLiteral("първи ред\nвтори ред\nтрети ред") : QStringLiteral("един ред");
        PreparedReport prepared;
        ASSERT_TRUE(prepared.prepare(report));
        const PreparedPage &page = prepared.pages()[0];
        // The growth is the wrapped height of the caption in its 400-unit width less its 30-unit
        // box.
        const double growth = grows ? reportTextHeight(report.baseFont, 400, growing.caption, Qt::TextWordWrap) - 30 : 0;
        if (grows) {
            ASSERT_GT(growth, 0);
        }
        // "beside" shares the grown label's top, so it stays where it is. "below" at 80, the rule
        // at 75 and the next band's row all move down by the growth.
        EXPECT_NEAR(itemOf(page, "до него")->rect.top(), top + 40, 0.01);
        EXPECT_NEAR(itemOf(page, "под него")->rect.top(), top + 80 + growth, 0.01);
        EXPECT_NEAR(itemOf(page, "1")->rect.top(), top + 200 + growth, 0.01);
        const auto line = std::find_if(page.items.begin(), page.items.end(),
                                       [](const ReportItem &i) { return i.kind == ReportItem::Kind::Line; });
        ASSERT_NE(line, page.items.end());
        EXPECT_NEAR(line->rect.top(), top + 75 + growth, 0.01);
        // The rule also lies at or below the last line the grown text draws.
        EXPECT_GE(line->rect.top(), drawnExtent(*itemOf(page, growing.caption)).bottom());
    }
}

// The band between unequal margins: it starts at the left margin and ends at the right
// one, whichever of the two is wider.
TEST(PreparedReport, ABandBetweenUnequalMarginsEndsAtTheRightMargin)
{
    Report report(QStringLiteral("margins"));
    ReportBand &head = report.addBand(ReportBandKind::PageHeader, "head", 100);
    ReportControl &rule = head.add(ReportControlKind::Shape, "rule");
    rule.top = 50;
    rule.frame = ReportFrame::horizontal();
    ReportControl &value = label(head, "value", QStringLiteral("1234.5"));
    value.alignment = Qt::AlignRight | Qt::AlignTop;
    const struct {
        double left, right;
    } margins[] = {{10, 30}, {30, 10}, {20, 20}};
    for (const auto &m : margins) {
        report.leftMarginMm = m.left;
        report.rightMarginMm = m.right;
        const double width = (kA4WidthMm - m.left - m.right) * kReportUnitsPerMm;
        rule.width = value.width = width;
        PreparedReport prepared;
        // With bandWidth 0 the band spans exactly the room between the two margins.
        report.bandWidth = 0;
        ASSERT_TRUE(prepared.prepare(report)) << m.left << "/" << m.right;
        const PreparedPage &page = prepared.pages()[0];
        const auto line = std::find_if(page.items.begin(), page.items.end(),
                                       [](const ReportItem &i) { return i.kind == ReportItem::Kind::Line; });
        ASSERT_NE(line, page.items.end());
        EXPECT_NEAR(line->rect.left(), m.left * kReportUnitsPerMm, 0.01);
        EXPECT_NEAR(line->rect.right(), (kA4WidthMm - m.right) * kReportUnitsPerMm, 0.01) << m.left << "/" << m.right;
        const ReportItem &item = *itemOf(page, "1234.5");
        const QRectF drawn = reportTextRect(item.font, item.rect, item.text, item.flags);
        // The right-aligned number ends at the right margin, within 0.5 units, and within 2 mm of
        // it.
        EXPECT_LE(drawn.right(), (kA4WidthMm - m.right) * kReportUnitsPerMm + 0.5);
        EXPECT_GT(drawn.right(), (kA4WidthMm - m.right - 2) * kReportUnitsPerMm);

        // A band of fixed width holding as much as the room between them fits; one unit
        // more does not.
        report.bandWidth = width;
        EXPECT_TRUE(prepared.prepare(report));
        // One unit more than the room fails, and the message names both margins in mm.
        report.bandWidth = rule.width = width + 1;
        QString message;
        EXPECT_FALSE(prepared.prepare(report, &message));
        EXPECT_TRUE(message.contains(QStringLiteral("ляво %1 mm, дясно %2 mm").arg(m.left).arg(m.right)))
            << message.toStdString();
    }
}

// The content of a band of fixed width, not the band, has to fit between the margins.
TEST(PreparedReport, AFixedBandFitsByWhatItHolds)
{
    Report report(QStringLiteral("fixed"));
    report.bandWidth = 180 * kReportUnitsPerMm;
    ReportBand &head = report.addBand(ReportBandKind::PageHeader, "head", 100);
    ReportControl &text = label(head, "text", QStringLiteral("текст"));
    // 176 mm is what 17 mm margins leave of the 210 mm paper. The 180 mm band itself does not
    // count.
    text.width = 176 * kReportUnitsPerMm;
    ReportControl &hidden = label(head, "hidden", QStringLiteral("скрит"));
    hidden.width = 180 * kReportUnitsPerMm;
    // This disabled label is as wide as the band, yet it is not counted when checking the fit.
    hidden.enabled = false;
    PreparedReport prepared;
    report.leftMarginMm = 17;
    report.rightMarginMm = 17;
    EXPECT_TRUE(prepared.prepare(report));
    report.rightMarginMm = 18;
    // With an 18 mm right margin the room is 175 mm, one less than the visible text needs.
    EXPECT_FALSE(prepared.prepare(report));
}

// A growing text is never cut: wrapped, it keeps its size and takes more lines; a line
// too wide gets smaller down to the legible size and then wraps. What lies below moves
// down by the most any grown box above it has grown, not by the sum of boxes side by side.
TEST(PreparedReport, AGrowingTextKeepsEveryWordAndPushesWhatLiesBelow)
{
    Report report(QStringLiteral("grow"));
    report.baseFont.pointSize = 12;
    ReportBand &head = report.addBand(ReportBandKind::PageHeader, "head", 300);
    const QString words = QStringLiteral("Възобновителна сеч с дълъг период 15%, ").repeated(4).trimmed();
    // The memo wraps and grows. Although shrink and elide are set, it keeps 12 pt and every word,
    // and only its height grows.
    ReportControl &memo = label(head, "memo", words, 40);
    memo.grow = true;
    memo.shrink = memo.elide = true;
    ReportControl &line = label(head, "line", QStringLiteral("Евроамерикански тополи, ").repeated(3).trimmed(), 40);
    line.left = 500;
    line.width = 300;
    line.wordWrap = false;
    line.grow = true;
    line.shrink = line.elide = true;
    label(head, "below", QStringLiteral("под тях"), 70);
    label(head, "beside", QStringLiteral("до тях"), 40).left = 900;

    PreparedReport prepared;
    ASSERT_TRUE(prepared.prepare(report));
    const PreparedPage &page = prepared.pages()[0];
    const ReportItem *memoItem = itemOf(page, words);
    ASSERT_NE(memoItem, nullptr);
    EXPECT_EQ(memoItem->font.pointSize, 12);
    const double memoHeight = reportTextHeight(memoItem->font, 400, words, Qt::TextWordWrap);
    ASSERT_GT(memoHeight, 60);
    EXPECT_NEAR(memoItem->rect.height(), memoHeight, 0.01);
    const ReportItem *lineItem = itemOf(page, line.caption);
    ASSERT_NE(lineItem, nullptr);
    EXPECT_EQ(lineItem->font.pointSize, kReportLegiblePointSize);
    EXPECT_TRUE(lineItem->flags & Qt::TextWordWrap);
    EXPECT_LT(lineItem->rect.height(), memoHeight);
    // No item anywhere on the page is cut with an ellipsis.
    for (const ReportItem &item : page.items)
        EXPECT_FALSE(item.text.contains(QChar(0x2026))) << item.text.toStdString();
    const double top = 10 * kReportUnitsPerMm;
    // "под тях" moves down by the memo's growth alone, the larger of the two side-by-side growths.
    // "до тях", level with their tops, stays put.
    EXPECT_NEAR(itemOf(page, "под тях")->rect.top(), top + 70 + memoHeight - 30, 0.01);
    EXPECT_NEAR(itemOf(page, "до тях")->rect.top(), top + 40, 0.01);
}

// A font program cut to a few glyphs draws those glyphs, composed ones whole, exactly as
// the font does, without hinting tables; the glyphs left out are empty.
TEST(TrueTypeSubset, KeepsTheOutlinesOfTheGlyphsUsedAndNothingElse)
{
    // Needs Liberation Sans installed; at 40 px its outlines are compared before and after
    // subsetting.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(40);
    const QRawFont original = QRawFont::fromFont(font);
    ASSERT_TRUE(original.isValid());
    const std::shared_ptr<const TrueTypeFont> program = TrueTypeFont::fromRawFont(original);
    ASSERT_TRUE(program);
    EXPECT_EQ(program->postScriptName(), QStringLiteral("LiberationSans"));

    // Letters with a breve and a diaeresis are composed of other glyphs.
    const QList<quint32> used = original.glyphIndexesForString(QStringLiteral("Айё1,"));
    const QList<quint32> unused = original.glyphIndexesForString(QStringLiteral("Zщ"));
    // The subset is built from the set of used glyph indexes and loaded without hinting, so its
    // outlines can be compared with the original's.
    const QByteArray subset = program->subset(QSet<quint32>(used.begin(), used.end()));
    const QRawFont cut(subset, 40, QFont::PreferNoHinting);
    ASSERT_TRUE(cut.isValid());
    // The subset must come to less than 20 bytes per glyph of the full font.
    EXPECT_LT(subset.size(), program->glyphCount() * 20);
    EXPECT_TRUE(cut.fontTable("fpgm").isEmpty());
    EXPECT_TRUE(cut.fontTable("prep").isEmpty());
    // Glyph indexes keep their numbers in the subset. Each used glyph has the same path element
    // count, bounding box and advance as in the original.
    for (const quint32 glyph : used) {
        const QPainterPath a = original.pathForGlyph(glyph);
        const QPainterPath b = cut.pathForGlyph(glyph);
        ASSERT_FALSE(a.isEmpty()) << glyph;
        EXPECT_EQ(b.elementCount(), a.elementCount()) << glyph;
        EXPECT_EQ(b.boundingRect(), a.boundingRect()) << glyph;
        EXPECT_EQ(program->advance(glyph), TrueTypeFont::fromRawFont(cut)->advance(glyph)) << glyph;
    }
    // The glyphs left out still have outlines in the original but are empty in the subset.
    for (const quint32 glyph : unused) {
        EXPECT_FALSE(original.pathForGlyph(glyph).isEmpty()) << glyph;
        EXPECT_TRUE(cut.pathForGlyph(glyph).isEmpty()) << glyph;
    }
}

} // namespace
