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

// The composition table on the right: head, the row's field and the cell's place.
struct CompositionColumn {
    const char *head;
    const char *field;
    double left, width;
};
constexpr CompositionColumn kComposition[] = {
    {"Д.вид", "DV", 560, 120}, {"У", "UCH", 684, 36}, {"Пр", "PR", 724, 36}, {"А", "A", 764, 46},
    {"П", "PYLN", 814, 36},    {"h", "H", 854, 50},   {"B", "B", 908, 34},   {"D", "D", 946, 60},
};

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
    double top = 2 + kLine;
    for (const char *field : kLeftFields) {
        ReportControl &c = addText(detail, QStringLiteral("QRDBText_%1").arg(QString::fromLatin1(field)), 0, top,
                                   kLeftWidth);
        c.field = QString::fromLatin1(field);
        c.font.bold = qstrcmp(field, "OTDPOD") == 0;
        top += kLine;
    }
    for (const CompositionColumn &column : kComposition) {
        const QString field = QString::fromLatin1(column.field);
        addText(detail, QStringLiteral("QRLabel_%1").arg(field), column.left, 2, column.width).caption =
            QString::fromUtf8(column.head);
        for (int i = 1; i <= 11; ++i) {
            ReportControl &cell = addText(detail, QStringLiteral("QRDBText_%1%2").arg(field).arg(i), column.left,
                                          2 + i * kLine, column.width);
            cell.field = field + QString::number(i);
            if (field == QStringLiteral("D")) {
                // The diameter cell wraps rather than being cut.
                cell.wordWrap = true;
                cell.elide = false;
                cell.stretch = true;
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
