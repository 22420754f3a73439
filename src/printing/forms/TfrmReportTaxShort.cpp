#include "printing/forms/TfrmReportTaxShort.h"

#include "core/util/CsvText.h"
#include "platform/report/ReportRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>

TfrmReportTaxShort *frmReportTaxShort = nullptr;

namespace {

// Lines of 8 pt, in layout units.
constexpr double kLine = 25;
constexpr double kBandHeight = 12 * kLine + 14;
constexpr double kLeftWidth = 550;
// A block's width: a column of the landscape page between its margins and the gap.
constexpr double kBlockWidth = 1009;

// The left part: one line each, top to bottom; the first is the print title.
constexpr const char *kLeftFields[] = {"OTDPOD",    "VID_PODOTD", "PL",     "STOP_KLAS", "NZN",       "SKALA",
                                       "RELEF",     "IZLOJENIE",  "NAKLON", "MESTORAST", "NADM_VIS"};

// The two parts of a block grow apart: a line of the left part that wraps moves the
// left part's lines below it, not the composition rows beside them.
constexpr int kLeftPart = 1;
constexpr int kCompositionPart = 2;

// The composition table on the right: its head, the row's field and the widest text the
// field carries, as the description form lets it be typed: participations and densities
// of two places, origins and bonitets of one, ages and diameters of three, heights of
// "99.9" ("#" stands for the decimal separator). Each value column is as wide as the
// wider of its head and that text at the page's font, so that every value prints whole;
// the species column takes the rest.
struct CompositionColumn {
    const char *head;
    const char *field;
    const char *widest;
};
constexpr CompositionColumn kComposition[] = {
    {"Д.вид", "DV", ""}, {"У", "UCH", "99"}, {"Пр", "PR", "9"}, {"А", "A", "999"},
    {"П", "PYLN", "99"}, {"h", "H", "99#9"}, {"B", "B", "9"},   {"D", "D", "999"},
};
constexpr double kCompositionLeft = kLeftWidth + 10;
// Values of neighbouring columns stand at least a blank of the page's font apart.
constexpr double kColumnGap = 6;

// The narrowest box, in whole layout units, that the text fits on one line by the rule
// the report draws it with.
double widthHolding(const ReportFont &font, const QString &text)
{
    double width = std::ceil(reportTextSize(font, 0, text, 0).width());
    while (!reportTextFits(font, QSizeF(width, kLine), text, 0, true))
        ++width;
    return width;
}

struct ColumnPlace {
    double left, width;
};

// The places of the composition columns at the font, laid from the right edge.
std::array<ColumnPlace, std::size(kComposition)> compositionPlaces(const ReportFont &font)
{
    std::array<ColumnPlace, std::size(kComposition)> places{};
    double right = kBlockWidth;
    for (size_t i = places.size() - 1; i > 0; --i) {
        const CompositionColumn &column = kComposition[i];
        const QString widest = QString::fromLatin1(column.widest).replace(u'#', systemDecimalSeparator());
        const double width = std::max(widthHolding(font, QString::fromUtf8(column.head)), widthHolding(font, widest));
        places[i] = {right - width, width};
        right -= width + kColumnGap;
    }
    places[0] = {kCompositionLeft, right - kCompositionLeft};
    return places;
}

// A text that is never cut: it wraps within its line, and the lines below it move down.
void growWhole(ReportControl &c)
{
    c.wordWrap = true;
    c.elide = false;
    c.grow = true;
}

ReportControl &addText(ReportBand &band, const QString &name, double left, double top, double width)
{
    ReportControl &c = band.add(ReportControlKind::Label, name);
    c.left = left;
    c.top = top;
    c.width = width;
    c.height = kLine;
    c.wordWrap = false;
    c.elide = true;
    return c;
}

} // namespace

TfrmReportTaxShort::TfrmReportTaxShort(QWidget *parent) : QWidget(parent)
{
    frmReportTaxShort = this;
    setObjectName(QStringLiteral("frmReportTaxShort"));
    setWindowTitle(QStringLiteral("Кратки таксационни описания"));
    qrOldTax.landscape = true;
    qrOldTax.columns = 2;
    qrOldTax.columnGapMm = 10;
    qrOldTax.leftMarginMm = qrOldTax.rightMarginMm = qrOldTax.topMarginMm = qrOldTax.bottomMarginMm = 10;
    qrOldTax.baseFont = ReportFont{QStringLiteral("Arial"), 8};

    QStringList columns;
    for (const auto &[name, width] : ShortTaxFields())
        columns.append(name);
    TableData = ReportRows(columns);
    for (const auto &[name, width] : ShortTaxFields())
        TableData.setWidth(name, width);

    ReportBand &detail = qrOldTax.addBand(ReportBandKind::Detail, QStringLiteral("DetailBand1"), kBandHeight);
    QRLabel_DL_NAME = &addText(detail, QStringLiteral("QRLabel_DL_NAME"), 0, 2, kLeftWidth);
    QRLabel_DL_NAME->font.bold = true;
    QRLabel_DL_NAME->part = kLeftPart;
    double top = 2 + kLine;
    for (const char *field : kLeftFields) {
        ReportControl &c = addText(detail, QStringLiteral("QRDBText_%1").arg(QString::fromLatin1(field)), 0, top,
                                   kLeftWidth);
        c.field = QString::fromLatin1(field);
        c.font.bold = qstrcmp(field, "OTDPOD") == 0;
        c.part = kLeftPart;
        // The purposes and the other lines of up to 64 characters are whole: a line longer
        // than the left part wraps onto the next.
        growWhole(c);
        top += kLine;
    }
    const auto places = compositionPlaces(qrOldTax.baseFont);
    for (size_t c = 0; c < places.size(); ++c) {
        const CompositionColumn &column = kComposition[c];
        const auto [left, width] = places[c];
        const QString field = QString::fromLatin1(column.field);
        ReportControl &head = addText(detail, QStringLiteral("QRLabel_%1").arg(field), left, 2, width);
        head.caption = QString::fromUtf8(column.head);
        head.part = kCompositionPart;
        for (int i = 1; i <= 11; ++i) {
            ReportControl &cell =
                addText(detail, QStringLiteral("QRDBText_%1%2").arg(field).arg(i), left, 2 + i * kLine, width);
            cell.field = field + QString::number(i);
            cell.part = kCompositionPart;
            if (field == QStringLiteral("D")) {
                // The diameter cell wraps rather than being cut.
                cell.wordWrap = true;
                cell.elide = false;
                cell.stretch = true;
            } else if (field == QStringLiteral("DV")) {
                // Two species must never read alike: a name too wide for its column even so
                // (a letter-wide name without a blank) is drawn smaller, then wraps within
                // its row, and the rows below move down.
                growWhole(cell);
                cell.shrink = true;
            }
        }
    }
    ReportControl &rule = detail.add(ReportControlKind::Shape, QStringLiteral("QRShapeBottom"));
    rule.top = kBandHeight - 4;
    rule.width = kBlockWidth;
    rule.frame = ReportFrame::horizontal();

    ReportBand &footer = qrOldTax.addBand(ReportBandKind::PageFooter, QStringLiteral("PageFooterBand1"), 30);
    ReportControl &credit = addText(footer, QStringLiteral("QRLabelCompany"), 0, 8, 2 * kBlockWidth + 76);
    credit.caption = QStringLiteral("Кратки таксационни описания, отпечатани с QTA View");
    credit.font.italic = true;
    credit.alignment = Qt::AlignHCenter | Qt::AlignTop;
    credit.elide = false;
}

TfrmReportTaxShort::~TfrmReportTaxShort()
{
    if (frmReportTaxShort == this)
        frmReportTaxShort = nullptr;
}

void TfrmReportTaxShort::setRows(const QList<ShortTaxRow> &rows, int from, int to)
{
    TableData.clear();
    for (const ShortTaxRow &row : rows) {
        if (row.otd < from || row.otd > to)
            continue;
        const int index = TableData.append();
        for (auto it = row.fields.constBegin(); it != row.fields.constEnd(); ++it)
            TableData.set(index, it.key(), it.value());
    }
}
