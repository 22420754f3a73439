#include "printing/forms/TfrmReportTaxOpis.h"

#include "platform/report/ReportRenderer.h"

#include <QHash>
#include <QPrinter>

#include <array>
#include <cmath>

TfrmReportTaxOpis *frmReportTaxOpis = nullptr;

namespace {

enum Look : unsigned {
    Plain = 0,
    Bold = 1u << 0,
    Right = 1u << 1,
    Centre = 1u << 2,
    Memo = 1u << 4,
    Stretch = 1u << 5,
    NoWrap = 1u << 6,
    Disabled = 1u << 7,
    Italic = 1u << 8,
    Underline = 1u << 9,
    ElideMiddle = 1u << 10,
    // A fixed caption: drawn at the base size up to the design's 9 pt, so that a larger
    // size enlarges the values, not the words that name them.
    Caption = 1u << 11,
};

constexpr double kDesignPointSize = 9;

// The page's bands: their width, and the heights of the header and footer that print on
// every page.
constexpr double kBandWidth = 1285;
constexpr double kHeaderHeight = 749;
constexpr double kFooterHeight = 890;

// Every text of the page keeps to its box: the boxes below are laid out for the default
// 9 pt, and a larger size or a long text is drawn smaller, then cut, rather than run
// into its neighbours. A label that fits its text has a box to the next control of its
// row.
struct TextRow {
    const char *name;
    double left, top, width, height;
    unsigned look;
    double pointSize; // 0: the report's base size
    int tag;
    const char *caption;
};

constexpr double kLine = 36; // height of a one-line label
constexpr double kCaptionWidth = 152;

// Fixed captions and value controls of the page header.
constexpr TextRow kHeaderTexts[] = {
    {"QRLabel1", 0, 0, 150, kLine, NoWrap | Caption, 0, 0, "подотдел:"},
    {"QRLabel2", 0, 60, kCaptionWidth, kLine, NoWrap | Caption, 0, 0, "ст. клас:"},
    {"QRLabel3", 0, 102, kCaptionWidth, kLine, NoWrap | Caption, 0, 0, "група гори:"},
    {"QRLabel54", 0, 144, kCaptionWidth, kLine, NoWrap | Caption, 0, 0, "вид гора:"},
    {"QRLabel50", 0, 184, kCaptionWidth, kLine, NoWrap | Caption, 0, 0, "категория:"},
    {"QRLabel4", 0, 224, kCaptionWidth, kLine, NoWrap | Caption, 0, 0, "функция:"},
    {"QRLabel51", 0, 294, kCaptionWidth, kLine, NoWrap | Caption, 0, 0, "Натура 2000:"},
    {"QRLabel5", 0, 334, kCaptionWidth, kLine, NoWrap | Caption, 0, 0, "собственост:"},
    {"QRLabel6", 0, 410, kCaptionWidth, kLine, NoWrap | Caption, 0, 0, "положение:"},
    {"QRLabel7", 0, 470, kCaptionWidth, kLine, NoWrap | Caption, 0, 0, "почва:"},
    {"QRLabel8", 0, 564, kCaptionWidth, kLine, NoWrap | Caption, 0, 0, "тип мест:"},
    {"QRLabel9", 0, 618, kCaptionWidth, kLine, NoWrap | Caption, 0, 0, "п.с. :"},

    {"QRLPodotd", 152, 0, 156, kLine, Bold | NoWrap, 0, 0, ""},
    // The forestry section at the end of the title line is kept when the title is cut.
    {"QRLDL_GTU", 312, 0, 473, kLine, Bold | NoWrap | ElideMiddle, 0, 0, ""},
    {"QRLVidPod", 800, 0, 322, kLine, Bold | Right | NoWrap, 0, 0, ""},
    // Right-aligned: it grows to the left, up to the stand kind.
    {"QRLArea", 1126, 0, 155, kLine, Bold | Right | NoWrap, 0, 0, ""},
    {"QRL_ZEM", 696, 60, 581, 36, Right | NoWrap, 0, 1, ""},
    {"QRL_OBS", 696, 102, 581, 36, Right | NoWrap, 0, 1, ""},
    {"QRL_SK", 155, 60, 536, kLine, NoWrap, 0, 1, ""},
    {"QRL_VG", 155, 102, 536, kLine, NoWrap, 0, 1, ""},
    {"QRL_VGG", 155, 144, 822, kLine, NoWrap, 0, 1, ""},
    {"QRM_ZASHTMEST", 980, 144, 297, 80, Memo | Right, 6, 0, ""},
    {"QRL_CAT", 155, 184, 822, kLine, NoWrap, 0, 1, ""},
    {"QRL_FUNK", 155, 224, 1122, 65, Plain, 0, 1, ""},
    {"QRL_NATURA", 155, 294, 1122, 36, Plain, 0, 1, ""},
    {"QRL_SOB", 155, 334, 1122, kLine, NoWrap, 0, 1, ""},
    // Between the first line and the rule under it; a second line pushes the rows below
    // further down.
    {"QRL_OLDPOD", 0, 36, 1280, 27, Stretch | Disabled, 7, 0, ""},
    {"QRL_SHEMA", 155, 372, 1122, kLine, NoWrap, 0, 1, ""},
    {"QRM_POLOJENIE", 155, 410, 1122, 60, Memo, 0, 1, ""},
    {"QRM_SOIL", 155, 470, 1122, 94, Memo, 0, 1, ""},
    {"QRL_TM", 155, 564, 1122, kLine, NoWrap, 0, 1, ""},
    {"QRM_OBS", 155, 618, 1122, 60, Memo, 0, 1, ""},
};

// The column edges of the composition table, left to right.
struct Column {
    const char *field;
    double left, right;
    unsigned look;
    const char *upperHead; // nullptr: a shared head spans it
    const char *lowerHead;
    const char *lowerName; // the lower head's control, when the fill sets it
    bool lowerRuleOnly;    // its left rule starts below the shared head
};

constexpr Column kColumns[] = {
    {"DV", 0, 281, Plain, "", "", nullptr, false},
    {"U", 281, 316, Centre, "уч", "-", nullptr, false},
    {"ARE", 316, 380, Right, "площ", "дв", nullptr, false},
    {"POVR", 380, 445, Centre, "пов", "реди", nullptr, false},
    {"PR", 445, 500, Centre, "прои", "зход", nullptr, false},
    {"A", 500, 555, Right, "възр", "год", nullptr, false},
    {"PYL", 555, 617, Right, "пъл", "-", nullptr, false},
    {"H", 617, 676, Right, "вис", "", "QRLabel28", false},
    {"B", 676, 723, Right, "бон", "-", nullptr, false},
    {"D", 723, 783, Right, "диам", "", "QRLabel26", false},
    {"V1", 783, 868, Right, nullptr, "", "QRLabel25", false},
    {"V", 868, 959, Right, nullptr, "без кл.", nullptr, true},
    {"VKLONI", 959, 1049, Right, nullptr, "с клони", nullptr, true},
    {"POLZ1", 1049, 1100, Right, nullptr, "%", nullptr, false},
    {"POLZ2", 1100, 1188, Right, nullptr, "без кл.", nullptr, true},
    {"PKLONI", 1188, 1279, Right, nullptr, "с клони", nullptr, true},
};

constexpr double kTableRight = 1279;
constexpr double kHeadTop = 679;
constexpr double kHeadBottom = 745;
constexpr double kHeadMiddle = 712;
constexpr double kLowerRuleTop = 715;

// The totals labels, in the columns they stand in.
struct SumLabel {
    const char *name;
    const char *column;
};
constexpr SumLabel kSumLabels[] = {
    {"QRL_SUM_TEXT", "DV"},    {"QRL_SUM_PYL", "PYL"},   {"QRL_SUM_VHA", "V1"},
    {"QRL_SUM_V", "V"},        {"QRL_SUM_VK", "VKLONI"}, {"QRL_SUM_PRC", "POLZ1"},
    {"QRL_SUM_POLZ", "POLZ2"}, {"QRL_SUM_POLZK", "PKLONI"},
};

constexpr TextRow kFooterTexts[] = {
    {"QRLabel_F1", 0, 2, 205, kLine, NoWrap | Caption, 0, 0, "неравномерност:"},
    {"QRLabel_F2", 0, 246, 377, kLine, NoWrap | Caption, 0, 0, "насока на стопанисване:"},
    {"QRLabel_F3", 0, 382, kCaptionWidth, kLine, NoWrap | Caption, 0, 0, "залесяване:"},
    {"QRLabel_F4", 0, 450, kCaptionWidth, kLine, NoWrap | Caption, 0, 0, "по насоки:"},
    {"QRLabel_F5", 0, 490, kCaptionWidth, kLine, NoWrap | Caption, 0, 0, "почвоподг:"},

    {"QRL_STROEJ", 208, 2, 1073, 60, Plain, 0, 2, ""},
    {"QRL_POVR", 0, 72, 205, kLine, NoWrap | Caption, 0, 0, ""},
    {"QRM_POVR", 208, 72, 1073, 170, Memo, 0, 2, ""},
    {"QRL_VSN", 380, 246, 901, kLine, NoWrap, 0, 2, ""},
    {"QRL_VS", 0, 284, 369, 87, Caption, 0, 0, ""},
    {"QRM_VS", 380, 284, 901, 91, Memo, 0, 2, ""},
    {"QRM_ZAL", 155, 381, 1126, 62, Memo, 0, 2, ""},
    {"QRL_NAS", 155, 450, 1126, kLine, NoWrap, 0, 2, ""},
    {"QRL_PP", 155, 490, 1126, kLine, NoWrap, 0, 2, ""},
    {"QRL_INFO", 3, 685, 400, kLine, NoWrap | Underline | Disabled | Caption, 0, 0, "Допълнителна информация:"},
    {"QRM_INFO", 3, 720, 1274, 120, Memo | NoWrap | Disabled, 0, 0, ""},
    {"QRLabelCompany", 16, 837, 1250, 25, Centre | Italic | Disabled, 7, 0, ""},
};

// The assortment and guidance tables share their column rules.
constexpr double kTableLeft = 3;
constexpr double kTableWidth = 1274;
constexpr std::array<double, 10> kSortRules = {126, 223, 329, 446, 543, 660, 777, 885, 991, 1118};
constexpr const char *kSortHeads[] = {"вид сеч:", "година", "стояща", "лежаща", "едра", "средна",
                                      "дребна", "е+с+д", "дърва", "вършина", "забележка"};
// Value labels under the heads, by column; "година" and "забележка" stay empty.
constexpr const char *kSortValues[] = {"QRL_SORT_VSN", nullptr, "QRL_SORT_STO", "QRL_SORT_LEJ", "QRL_SORT_EDR",
                                       "QRL_SORT_SRE", "QRL_SORT_DRE", "QRL_SORT_ESD", "QRL_SORT_DRV",
                                       "QRL_SORT_VYR", nullptr};
constexpr const char *kNasokaHeads[] = {"насоки:", "година", "д.вид", "почвоподготовка", "схема",
                                        "смесване", "фиданки", "семена", "площ", "забележка"};

// Header rows that make room for the old-subcompartment line, and by how much.
struct RowShift {
    std::array<const char *, 3> names;
    double by;
};
constexpr RowShift kOldPodShifts[] = {
    {{"QRLabel8", "QRL_TM", nullptr}, 9},
    {{"QRLabel7", "QRM_SOIL", nullptr}, 10},
    {{"QRLabel6", "QRM_POLOJENIE", nullptr}, 11},
    {{"QRL_SHEMA", nullptr, nullptr}, 12},
    {{"QRLabel5", "QRL_SOB", nullptr}, 13},
    {{"QRLabel51", "QRL_NATURA", nullptr}, 14},
    {{"QRLabel4", "QRL_FUNK", nullptr}, 15},
    {{"QRLabel50", "QRL_CAT", nullptr}, 16},
    {{"QRLabel54", "QRL_VGG", "QRM_ZASHTMEST"}, 17},
    {{"QRLabel3", "QRL_VG", "QRL_OBS"}, 18},
    {{"QRLabel2", "QRL_SK", "QRL_ZEM"}, 19},
    {{"QRShape1", nullptr, nullptr}, 20},
};

ReportControl &addText(ReportBand &band, const TextRow &row)
{
    const bool memo = row.look & Memo;
    ReportControl &c = band.add(memo ? ReportControlKind::Memo : ReportControlKind::Label, QString::fromUtf8(row.name));
    c.left = row.left;
    c.top = row.top;
    c.width = row.width;
    c.height = row.height;
    c.tag = row.tag;
    c.caption = QString::fromUtf8(row.caption);
    c.wordWrap = !(row.look & NoWrap);
    c.stretch = row.look & Stretch;
    c.shrink = true;
    c.elide = true;
    if (row.look & ElideMiddle)
        c.elideMode = Qt::ElideMiddle;
    // A value of the record is never cut; the title line keeps its section instead.
    c.grow = !(row.look & (Caption | ElideMiddle));
    c.enabled = !(row.look & Disabled);
    c.font.pointSize = row.pointSize;
    c.font.bold = row.look & Bold;
    c.font.italic = row.look & Italic;
    c.font.underline = row.look & Underline;
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (row.look & Right)
        horizontal = Qt::AlignRight;
    else if (row.look & Centre)
        horizontal = Qt::AlignHCenter;
    c.alignment = horizontal | Qt::AlignTop;
    return c;
}

ReportControl &addShape(ReportBand &band, const QString &name, double left, double top, double width,
                        double height, ReportFrame frame, int tag)
{
    ReportControl &c = band.add(ReportControlKind::Shape, name);
    c.left = left;
    c.top = top;
    c.width = width;
    c.height = height;
    c.frame = frame;
    c.tag = tag;
    return c;
}

void addRule(ReportBand &band, const QString &name, double left, double top, double height, int tag)
{
    addShape(band, name, left, top, 0, height, ReportFrame::vertical(), tag);
}

void addHLine(ReportBand &band, const QString &name, double left, double top, double width, int tag)
{
    addShape(band, name, left, top, width, 0, ReportFrame::horizontal(), tag);
}

ReportControl &addHead(ReportBand &band, const QString &name, double left, double right, double top,
                       const QString &text)
{
    ReportControl &c = band.add(ReportControlKind::Label, name);
    c.left = left;
    c.top = top;
    c.width = right - left;
    c.height = 30;
    c.caption = text;
    c.wordWrap = false;
    c.shrink = true;
    c.elide = true;
    c.font.pointSize = 8;
    c.alignment = Qt::AlignHCenter | Qt::AlignTop;
    return c;
}

// The column rules of a detail or totals band and the rule at its foot.
void addRowRules(ReportBand &band, const QString &prefix, double height, double foot)
{
    int n = 0;
    for (const Column &column : kColumns)
        addRule(band, prefix + QString::number(++n), column.left, 0, height, 1);
    addRule(band, prefix + QString::number(++n), kTableRight, 0, height, 1);
    addHLine(band, prefix + QStringLiteral("Foot"), 0, foot, kTableRight, 1);
}

const Column &columnOf(const char *field)
{
    for (const Column &column : kColumns)
        if (qstrcmp(column.field, field) == 0)
            return column;
    return kColumns[0];
}

// The rows of the composition table and its totals row: band height and the rule at the
// foot, for the default 9 pt; a larger base font makes them taller.
constexpr double kRowHeight = 36;
constexpr double kRowFoot = 31;
constexpr double kSumHeight = 35;
constexpr double kSumFoot = 33;

// A row band as tall as a line of the font needs, its cells, rules and foot with it.
void fitRowBand(ReportBand &band, double designHeight, double designFoot, const ReportFont &font)
{
    // A line of the text and a little room above and below it.
    const double cell = std::max(designFoot, std::ceil(reportTextHeight(font, 1e6, QStringLiteral("0"), 0)) + 2);
    band.height = cell + designHeight - designFoot;
    for (const auto &control : band.controls()) {
        if (control->kind() != ReportControlKind::Shape)
            control->height = cell;
        else if (control->frame.left)
            control->height = band.height;
        else
            control->top = cell;
    }
}

// The text of a cell sits a little inside its rules.
constexpr double kCellPadding = 2;
constexpr double kValuePadding = 8;

} // namespace

const QStringList kTaxOpisRowColumns = {
    QStringLiteral("DV"),     QStringLiteral("U"),      QStringLiteral("ET"),    QStringLiteral("PR"),
    QStringLiteral("PYL"),    QStringLiteral("A"),      QStringLiteral("D"),     QStringLiteral("H"),
    QStringLiteral("B"),      QStringLiteral("V1"),     QStringLiteral("V"),     QStringLiteral("VKLONI"),
    QStringLiteral("POLZ1"),  QStringLiteral("POLZ2"),  QStringLiteral("PKLONI"), QStringLiteral("SECH"),
    QStringLiteral("POVR"),   QStringLiteral("ARE"),
};

TfrmReportTaxOpis::TfrmReportTaxOpis(QWidget *parent) : QWidget(parent)
{
    frmReportTaxOpis = this;
    setObjectName(QStringLiteral("frmReportTaxOpis"));
    setWindowTitle(QStringLiteral("Таксационно описание"));

    QRepTax.bandWidth = kBandWidth;
    QRepTax.rows = ReportRows(kTaxOpisRowColumns);
    constexpr int kWidths[] = {64, 20, 8, 10, 5, 5, 5, 5, 4, 8, 12, 12, 12, 12, 12, 128, 64, 8};
    for (int i = 0; i < kTaxOpisRowColumns.size(); ++i)
        QRepTax.rows.setWidth(kTaxOpisRowColumns[i], kWidths[i]);

    buildHeader();
    buildCompositionBands();
    buildFooter();
    QRM_INFO = control(QStringLiteral("QRM_INFO"));
    setNotesVisible(false);
}

TfrmReportTaxOpis::~TfrmReportTaxOpis()
{
    if (frmReportTaxOpis == this)
        frmReportTaxOpis = nullptr;
}

void TfrmReportTaxOpis::buildHeader()
{
    ReportBand &header = QRepTax.addBand(ReportBandKind::PageHeader, QStringLiteral("QRBand_Header"), kHeaderHeight);
    for (const TextRow &row : kHeaderTexts) {
        ReportControl &c = addText(header, row);
        if (row.look & Caption)
            captions_.append(&c);
    }
    // The rule under the first line: a flat box drawn by its top and bottom edges.
    addShape(header, QStringLiteral("QRShape1"), 0, 45, kBandWidth, 8, ReportFrame{true, true, false, false}, 0);

    // The head of the composition table.
    addShape(header, QStringLiteral("QRShape_SS_Head"), 0, kHeadTop, kTableRight, kHeadBottom - kHeadTop,
             ReportFrame::box(), 1);
    addHLine(header, QStringLiteral("QRShape_SS_Middle"), 784, kHeadMiddle, kTableRight - 784, 1);
    int n = 0;
    for (const Column &column : kColumns) {
        ++n;
        if (column.left > 0) {
            const double top = column.lowerRuleOnly ? kLowerRuleTop : kHeadTop;
            addRule(header, QStringLiteral("QRShape_SS_Head%1").arg(n), column.left, top, kHeadBottom - top, 1);
        }
        const QString field = QString::fromUtf8(column.field);
        if (column.upperHead && *column.upperHead)
            addHead(header, QStringLiteral("QRLabel_Head_%1").arg(field), column.left, column.right, 683,
                    QString::fromUtf8(column.upperHead));
        const QString lowerName = column.lowerName ? QString::fromUtf8(column.lowerName)
                                                   : QStringLiteral("QRLabel_Sub_%1").arg(field);
        addHead(header, lowerName, column.left, column.right, 717, QString::fromUtf8(column.lowerHead));
    }
    addHead(header, QStringLiteral("QRLabel_Head_DV"), 0, 281, 696, QStringLiteral("сегашен състав")).font.pointSize
        = 8;
    addHead(header, QStringLiteral("QRLabel18"), 789, 1049, 683, QString());
    addHead(header, QStringLiteral("QRLabel19"), 1056, 1275, 683, QString());
}

void TfrmReportTaxOpis::buildCompositionBands()
{
    ReportBand &detail = QRepTax.addBand(ReportBandKind::Detail, QStringLiteral("QRBand_SS"), kRowHeight);
    for (const Column &column : kColumns) {
        const QString field = QString::fromUtf8(column.field);
        ReportControl &c = detail.add(ReportControlKind::Label, QStringLiteral("QRDBText_%1").arg(field));
        c.field = field;
        c.left = column.left + kCellPadding;
        c.width = column.right - column.left - 2 * kCellPadding;
        c.top = 0;
        c.height = kRowFoot;
        c.wordWrap = false;
        c.shrink = true;
        c.elide = true;
        Qt::Alignment horizontal = Qt::AlignLeft;
        if (column.look & Right)
            horizontal = Qt::AlignRight;
        else if (column.look & Centre)
            horizontal = Qt::AlignHCenter;
        c.alignment = horizontal | Qt::AlignVCenter;
    }
    addRowRules(detail, QStringLiteral("QRShape_SS_Row"), kRowHeight, kRowFoot);

    ReportBand &summary = QRepTax.addBand(ReportBandKind::Summary, QStringLiteral("QRBand_SS_SUM"), kSumHeight);
    for (const SumLabel &sum : kSumLabels) {
        const Column &column = columnOf(sum.column);
        ReportControl &c = summary.add(ReportControlKind::Label, QString::fromUtf8(sum.name));
        c.left = column.left + kCellPadding;
        c.width = column.right - column.left - 2 * kCellPadding;
        c.top = 0;
        c.height = kSumFoot;
        c.wordWrap = false;
        c.shrink = true;
        c.elide = true;
        c.font.bold = true;
        c.alignment = (qstrcmp(sum.column, "DV") == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
    }
    addRowRules(summary, QStringLiteral("QRShape_SS_Sum"), kSumHeight, kSumFoot);
}

void TfrmReportTaxOpis::buildFooter()
{
    ReportBand &footer = QRepTax.addBand(ReportBandKind::PageFooter, QStringLiteral("QRBand_Footer"), kFooterHeight);
    for (const TextRow &row : kFooterTexts) {
        ReportControl &c = addText(footer, row);
        if (row.look & Caption)
            captions_.append(&c);
    }

    // The assortment table: a frame, a boxed head line, two empty rows below the values.
    constexpr double sortTop = 533;
    constexpr double sortHeight = 142;
    addShape(footer, QStringLiteral("QRShape_SORT1"), kTableLeft, sortTop, kTableWidth, sortHeight,
             ReportFrame::box(), 2);
    addShape(footer, QStringLiteral("QRShape_SORT2"), kTableLeft, sortTop, kTableWidth, 570 - sortTop,
             ReportFrame::box(), 0);
    int n = 2;
    for (double top : {570.0, 605.0, 638.0})
        addHLine(footer, QStringLiteral("QRShape_SORT%1").arg(++n), kTableLeft, top, kTableWidth, 2);
    for (double left : kSortRules)
        addRule(footer, QStringLiteral("QRShape_SORT%1").arg(++n), left, sortTop, sortHeight, 2);
    const double tableRight = kTableLeft + kTableWidth;
    for (int i = 0; i < 11; ++i) {
        const double left = i == 0 ? kTableLeft : kSortRules[i - 1];
        const double right = i == 10 ? tableRight : kSortRules[i];
        captions_.append(&addHead(footer, QStringLiteral("QRLabel_SORT%1").arg(i + 1), left, right, 540,
                                  QString::fromUtf8(kSortHeads[i])));
        if (!kSortValues[i])
            continue;
        ReportControl &value = footer.add(ReportControlKind::Label, QString::fromUtf8(kSortValues[i]));
        value.left = left + kValuePadding;
        value.width = right - left - 2 * kValuePadding;
        value.top = 574;
        value.height = 30;
        value.tag = 3;
        value.wordWrap = false;
        value.shrink = true;
        value.elide = true;
        value.alignment = (i == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
    }

    // The guidance table: printed empty, for the forester's hand.
    constexpr double nasokaTop = 693;
    constexpr double nasokaHeight = 129;
    n = 0;
    addShape(footer, QStringLiteral("QRShape_NASOKA%1").arg(++n), kTableLeft, nasokaTop, kTableWidth,
             nasokaHeight, ReportFrame::box(), 2);
    addShape(footer, QStringLiteral("QRShape_NASOKA%1").arg(++n), kTableLeft, nasokaTop, kTableWidth,
             731 - nasokaTop, ReportFrame::box(), 2);
    for (double top : {731.0, 759.0, 788.0})
        addHLine(footer, QStringLiteral("QRShape_NASOKA%1").arg(++n), kTableLeft, top, kTableWidth, 2);
    QList<double> nasokaRules;
    for (double left : kSortRules)
        if (left != 446)
            nasokaRules.append(left);
    for (double left : nasokaRules)
        addRule(footer, QStringLiteral("QRShape_NASOKA%1").arg(++n), left, nasokaTop, nasokaHeight, 2);
    for (int i = 0; i < 10; ++i) {
        const double left = i == 0 ? kTableLeft : nasokaRules[i - 1];
        const double right = i == 9 ? tableRight : nasokaRules[i];
        captions_.append(&addHead(footer, QStringLiteral("QRLabel_NASOKA%1").arg(i + 1), left, right, 700,
                                  QString::fromUtf8(kNasokaHeads[i])));
    }
}

void TfrmReportTaxOpis::setNotesVisible(bool show)
{
    ReportControl *title = control(QStringLiteral("QRL_INFO"));
    ReportControl *notes = control(QStringLiteral("QRM_INFO"));
    const ReportControl *frame = control(QStringLiteral("QRShape_NASOKA1"));
    title->enabled = show;
    notes->enabled = show;
    title->top = 685;
    title->left = frame->left;
    notes->left = frame->left;
    notes->top = 720;
    notes->width = frame->width;
    for (int i = 1; i <= 14; ++i)
        control(QStringLiteral("QRShape_NASOKA%1").arg(i))->enabled = !show;
    for (int i = 1; i <= 10; ++i)
        control(QStringLiteral("QRLabel_NASOKA%1").arg(i))->enabled = !show;
}

void TfrmReportTaxOpis::setOldPodLineVisible(bool show)
{
    if (show == oldPodLineVisible_)
        return;
    oldPodLineVisible_ = show;
    for (const RowShift &shift : kOldPodShifts)
        for (const char *name : shift.names)
            if (name)
                control(QString::fromUtf8(name))->top += show ? shift.by : -shift.by;
    ReportControl *line = control(QStringLiteral("QRL_OLDPOD"));
    line->top = 36;
    line->width = 1280;
    line->enabled = show;
}

bool TfrmReportTaxOpis::layOut(QString *message)
{
    const double base = QRepTax.baseFont.pointSize;
    for (ReportControl *caption : std::as_const(captions_))
        caption->font.pointSize = std::min(base, kDesignPointSize);
    // Each column of the composition table at one size: where a value does not fit its
    // cell at the base size, the whole column takes the size at which all of them fit.
    for (const auto &cell : band(ReportBandKind::Detail).controls()) {
        if (cell->field.isEmpty())
            continue;
        QStringList values;
        for (int row = 0; row < RxMemSS.count(); ++row)
            values.append(RxMemSS.value(row, cell->field).trimmed());
        cell->font.pointSize = reportFittingPointSize(QRepTax.baseFont, QSizeF(cell->width, cell->height), values,
                                                      int(cell->alignment), true);
    }
    ReportFont rowFont = QRepTax.baseFont;
    fitRowBand(band(ReportBandKind::Detail), kRowHeight, kRowFoot, rowFont);
    rowFont.bold = true;
    fitRowBand(band(ReportBandKind::Summary), kSumHeight, kSumFoot, rowFont);
    return prepared_.prepare(QRepTax, message);
}

bool TfrmReportTaxOpis::prepare(QString *message)
{
    // One description, one sheet: a page that runs over at the chosen size is drawn at the
    // largest size, in half points down to the smallest, at which it fits one page. Only
    // one that fits no page even then runs over, at the smallest size; one that no size
    // lays out at all has margins that leave no room, and the message says so.
    const double chosen = QRepTax.baseFont.pointSize;
    QString refusal;
    bool laidOut = layOut(&refusal);
    // The texts of a size of their own (the Natura 2000 line, the future composition, the
    // column heads) are drawn no larger than the rest of the page, from the chosen size
    // down, and get their own sizes back afterwards.
    QHash<ReportControl *, double> ownSizes;
    for (const auto &band : QRepTax.bands())
        for (const auto &control : band->controls())
            if (control->font.pointSize > 0 && control->field.isEmpty() && !captions_.contains(control.get()))
                ownSizes.insert(control.get(), control->font.pointSize);
    for (double size = chosen; !(laidOut && prepared_.pageCount() == 1) && size >= kReportMinPointSize;
         size -= 0.5) {
        QRepTax.baseFont.pointSize = size;
        for (auto it = ownSizes.constBegin(); it != ownSizes.constEnd(); ++it)
            it.key()->font.pointSize = std::min(it.value(), size);
        laidOut = layOut(nullptr);
    }
    QRepTax.baseFont.pointSize = chosen;
    for (auto it = ownSizes.constBegin(); it != ownSizes.constEnd(); ++it)
        it.key()->font.pointSize = it.value();
    if (message)
        *message = laidOut ? QString() : refusal;
    return laidOut;
}

QString TaxOpisMarginsRefusal(int leftMm, int rightMm, int topMm, int bottomMm)
{
    // The room the page needs at the smallest size: its width, and its header and footer
    // with one composition row between them, as designed; a smaller size makes none of
    // them smaller.
    constexpr double slack = 0.5;
    const auto most = [](double room) { return int(std::floor((room + slack) / kReportUnitsPerMm)); };
    const int sides = most(kA4WidthUnits - kBandWidth);
    const int ends = most(kA4HeightUnits - kHeaderHeight - kFooterHeight - kRowHeight);
    const QString text = QStringLiteral("Полетата за печат %1 %2 mm и %3 %4 mm не оставят място за таксационното "
                                        "описание на лист A4: сборът им може да бъде най-много %5 mm.");
    if (leftMm + rightMm > sides)
        return text.arg(QStringLiteral("ляво")).arg(leftMm).arg(QStringLiteral("дясно")).arg(rightMm).arg(sides);
    if (topMm + bottomMm > ends)
        return text.arg(QStringLiteral("горе")).arg(topMm).arg(QStringLiteral("долу")).arg(bottomMm).arg(ends);
    return {};
}

QPrinter &TfrmReportTaxOpis::printer()
{
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

void TfrmReportTaxOpis::renewPrinter()
{
    if (!printer_ || printer_->printerState() == QPrinter::Idle)
        return;
    const QPrinter &old = *printer_;
    auto fresh = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (old.outputFormat() == QPrinter::NativeFormat) {
        fresh->setPrinterName(old.printerName());
    } else {
        fresh->setOutputFormat(QPrinter::PdfFormat);
        fresh->setOutputFileName(old.outputFileName());
    }
    fresh->setCopyCount(old.copyCount());
    fresh->setCollateCopies(old.collateCopies());
    fresh->setDuplex(old.duplex());
    fresh->setColorMode(old.colorMode());
    fresh->setPageOrder(old.pageOrder());
    fresh->setPrintRange(old.printRange());
    fresh->setPageRanges(old.pageRanges());
    printer_ = std::move(fresh);
}
