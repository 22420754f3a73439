#include "printing/forms/TfrmReportTaxShort.h"

TfrmReportTaxShort *frmReportTaxShort = nullptr;

namespace {

// Lines of 8 pt, in layout units.
constexpr double kLine = 25;
constexpr double kBandHeight = 12 * kLine + 14;
constexpr double kLeftWidth = 550;

// The left part: one line each, top to bottom; the first is the print title.
constexpr const char *kLeftFields[] = {"OTDPOD",    "VID_PODOTD", "PL",     "STOP_KLAS", "NZN",       "SKALA",
                                       "RELEF",     "IZLOJENIE",  "NAKLON", "MESTORAST", "NADM_VIS"};

// The two parts of a block grow apart: a line of the left part that wraps moves the
// left part's lines below it, not the composition rows beside them.
constexpr int kLeftPart = 1;
constexpr int kCompositionPart = 2;

// The composition table on the right: head, the row's field and the cell's place. The
// species column holds the longest stored name (16 characters) at 8 pt; the other
// cells hold their three characters.
struct CompositionColumn {
    const char *head;
    const char *field;
    double left, width;
};
constexpr CompositionColumn kComposition[] = {
    {"Д.вид", "DV", 560, 196}, {"У", "UCH", 760, 28}, {"Пр", "PR", 792, 28}, {"А", "A", 824, 38},
    {"П", "PYLN", 866, 32},    {"h", "H", 902, 34},   {"B", "B", 940, 24},   {"D", "D", 968, 38},
};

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
    for (const CompositionColumn &column : kComposition) {
        const QString field = QString::fromLatin1(column.field);
        ReportControl &head = addText(detail, QStringLiteral("QRLabel_%1").arg(field), column.left, 2, column.width);
        head.caption = QString::fromUtf8(column.head);
        head.part = kCompositionPart;
        for (int i = 1; i <= 11; ++i) {
            ReportControl &cell = addText(detail, QStringLiteral("QRDBText_%1%2").arg(field).arg(i), column.left,
                                          2 + i * kLine, column.width);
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
    rule.width = 1009;
    rule.frame = ReportFrame::horizontal();

    ReportBand &footer = qrOldTax.addBand(ReportBandKind::PageFooter, QStringLiteral("PageFooterBand1"), 30);
    ReportControl &credit = addText(footer, QStringLiteral("QRLabelCompany"), 0, 8, 2 * 1009 + 76);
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
