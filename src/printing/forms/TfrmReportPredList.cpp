/*
 * Builds the compartment summary sheet in code as a title band and a detail band. The title holds
 * a caption, a text line, one- or two-line column heads and a rule; the detail band holds one data
 * field per row column. The kColumns table drives both the heads and the fields, and
 * ShowOldPodColumn and ShowPolzvColumn later find those controls again by the names in that table.
 * All positions are given in design pixels and scaled by kPixel when the controls are made.
 */
#include "printing/forms/TfrmReportPredList.h"

TfrmReportPredList *frmReportPredList = nullptr;

namespace {

// The sheet was designed in screen pixels, 96 to the inch: two layout units each.
constexpr double kPixel = 2;

// upper and lower are the head captions; stretch makes a field wrap and grow, while the other
// fields are elided instead.
struct SheetColumn {
    const char *head;     // the upper head label
    const char *head2;    // the lower head label; nullptr for a one-line head
    const char *field;    // the detail band's data field
    const char *column;   // the row column it prints
    double left, width;   // in design pixels
    Qt::Alignment alignment;
    const char *upper;
    const char *lower;
    bool stretch;
};

// The left and width values are the home positions. ShowOldPodColumn always computes from these,
// never from the controls' current places.
const SheetColumn kColumns[] = {
    {"QRLabelPod", nullptr, "QRDB_POD", "POD", 10, 60, Qt::AlignLeft, "Подотдел", "", false},
    {"QRLabelOldpod", "QRLabelOldpod2", "QRDB_OLDPOD", "OLDPOD", 80, 105, Qt::AlignJustify, "Стари", "подотдели", true},
    {"QRLabelVp", "QRLabelVp2", "QRDB_VP", "VP", 200, 145, Qt::AlignLeft, "Вид на подотдела", "", true},
    {"QRLabelSob", "QRLabelSob2", "QRDB_SOB", "SOB", 350, 100, Qt::AlignLeft, "Собственост", "", true},
    {"QRLabelArea1", "QRLabelArea2", "QRDB_AREA", "AREA", 460, 65, Qt::AlignRight, "Площ", "ха", false},
    {"QRLabelZapas1", "QRLabelZapas2", "QRDB_ZAPAS", "ZAPAS", 530, 65, Qt::AlignRight, "Запас", "куб.м", false},
    {"QRLabelPolzv1", "QRLabelPolzv2", "QRDB_POLZV", "POLZV", 600, 65, Qt::AlignRight, "Ползване", "куб.м", false},
};

// The columns span from the first one's left edge to the last one's right edge.
constexpr double kContentLeft = 10;
// This is 600 + 65 - 10: from the first column's left edge to the right edge of the last column.
constexpr double kContentWidth = 655;

// How far the columns move when the second column is hidden, in design pixels.
constexpr double kOldPodShift = 55;

// Returns the control so the caller can set its caption or field. For example, a left of 10 design
// pixels becomes 20 layout units.
ReportControl &text(ReportBand &band, const QString &name, double left, double top, double width, double height,
                    double pointSize, Qt::Alignment alignment)
{
    ReportControl &c = band.add(ReportControlKind::Label, name);
    c.left = left * kPixel;
    c.top = top * kPixel;
    c.width = width * kPixel;
    c.height = height * kPixel;
    c.font.pointSize = pointSize;
    c.alignment = alignment | Qt::AlignTop;
    return c;
}

} // namespace

TfrmReportPredList::TfrmReportPredList(QWidget *parent) : QWidget(parent)
{
    frmReportPredList = this;
    setObjectName(QStringLiteral("frmReportPredList"));
    setWindowTitle(QStringLiteral("Предотделен лист"));
    QRepPredList.leftMarginMm = QRepPredList.rightMarginMm = 15;
    QRepPredList.topMarginMm = QRepPredList.bottomMarginMm = 15;
    // 680 design pixels make 1360 units, wider than the 665 the columns use.
    QRepPredList.bandWidth = 680 * kPixel;

    RxMemPL = ReportRows({QStringLiteral("POD"), QStringLiteral("OLDPOD"), QStringLiteral("VP"), QStringLiteral("SOB"),
                          QStringLiteral("AREA"), QStringLiteral("ZAPAS"), QStringLiteral("POLZV")});
    // The widths are set by column name, so their order need not follow the column list above.
    const std::pair<const char *, int> widths[] = {{"POD", 8},  {"OLDPOD", 64}, {"VP", 40},   {"SOB", 32},
                                                   {"AREA", 8}, {"ZAPAS", 8},   {"POLZV", 8}};
    for (const auto &[column, width] : widths)
        RxMemPL.setWidth(QString::fromLatin1(column), width);

    ReportBand &title = QRepPredList.addBand(ReportBandKind::Title, QStringLiteral("QRBandTitle"), 118 * kPixel);
    // Centred over the columns: the sheet's content ends with the last column, well
    // inside its band, and the margins are checked against that.
    ReportControl &caption = text(title, QStringLiteral("QRLabelTitle"), kContentLeft, 4, kContentWidth, 24, 12,
                                  Qt::AlignHCenter);
    caption.caption = QStringLiteral("ПРЕДОТДЕЛЕН  ЛИСТ");
    caption.font.bold = true;
    ReportControl &line = text(title, QStringLiteral("QRL_DL"), kContentLeft, 40, kContentWidth, 20, 10, Qt::AlignLeft);
    line.font.bold = true;
    line.wordWrap = false;
    for (const SheetColumn &column : kColumns) {
        // Heads are only left- or right-aligned, so the justified old-subcompartment values still
        // get a left-aligned head.
        const Qt::Alignment align = column.alignment == Qt::AlignRight ? Qt::AlignRight : Qt::AlignLeft;
        text(title, QString::fromUtf8(column.head), column.left, 74, column.width, 18, 10, align).caption =
            QString::fromUtf8(column.upper);
        // The name column has no lower head control, so its empty lower caption is never used.
        if (column.head2)
            text(title, QString::fromUtf8(column.head2), column.left, 91, column.width, 18, 10, align).caption =
                QString::fromUtf8(column.lower);
    }
    ReportControl &rule = title.add(ReportControlKind::Shape, QStringLiteral("QRShapeHead"));
    rule.left = kContentLeft * kPixel;
    rule.top = 113 * kPixel;
    rule.width = kContentWidth * kPixel;
    rule.frame = ReportFrame::horizontal();

    ReportBand &detail = QRepPredList.addBand(ReportBandKind::Detail, QStringLiteral("QRBandDetail"), 20 * kPixel);
    for (const SheetColumn &column : kColumns) {
        ReportControl &field = text(detail, QString::fromUtf8(column.field), column.left, 2, column.width, 17, 10,
                                    column.alignment);
        field.field = QString::fromLatin1(column.column);
        // Only the text columns may grow a row; the number columns stay on one line and are cut.
        field.stretch = column.stretch;
        field.wordWrap = column.stretch;
        field.elide = !column.stretch;
    }
}

TfrmReportPredList::~TfrmReportPredList()
{
    if (frmReportPredList == this)
        frmReportPredList = nullptr;
}

// The head label's enabled flag serves as the current state. The early return stops repeated calls
// from shifting the columns twice.
void TfrmReportPredList::ShowOldPodColumn(bool show)
{
    ReportControl *head = control(QStringLiteral("QRLabelOldpod"));
    if (show == head->enabled)
        return;
    for (const char *name : {"QRLabelOldpod", "QRLabelOldpod2", "QRDB_OLDPOD"})
        control(QString::fromLatin1(name))->enabled = show;
    // When hidden, the name column moves right by 55, from 10 to 65, and the later columns move
    // left by 55, so the area column goes from 460 to 405. With a shift of 0 every control returns
    // to its table position.
    const double shift = show ? 0 : kOldPodShift;
    ReportControl *line = control(QStringLiteral("QRL_DL"));
    line->left = (kContentLeft + shift) * kPixel;
    line->width = (kContentWidth - shift) * kPixel;
    for (const SheetColumn &column : kColumns) {
        if (qstrcmp(column.column, "OLDPOD") == 0)
            continue;
        const double left = (qstrcmp(column.column, "POD") == 0 ? column.left + shift : column.left - shift) * kPixel;
        for (const char *name : {column.head, column.head2, column.field})
            if (name)
                control(QString::fromLatin1(name))->left = left;
    }
}

// Only the enabled flags change, with no early return, so a repeated call is harmless and no
// column moves.
void TfrmReportPredList::ShowPolzvColumn(bool show)
{
    for (const char *name : {"QRLabelPolzv1", "QRLabelPolzv2", "QRDB_POLZV"})
        control(QString::fromLatin1(name))->enabled = show;
}
