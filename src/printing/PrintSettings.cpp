/*
 * Reads, writes and applies the page settings of the description page and the summary sheet.
 * readPrintSettings builds a PrintSettings from the ini file and checks each value against its
 * range. writePrintSettings stores it back under the same keys. The apply functions copy it onto a
 * report's margins, font and copies and, for the description page, onto its frames and value
 * controls. Templates share the layout code between both settings structs, which have the same
 * margin, font and copies members.
 */
#include "printing/PrintSettings.h"

#include "platform/IniFile.h"
#include "platform/report/ReportModel.h"

#include <algorithm>

const QString kTaxOpisPrintSection = QStringLiteral("печат таксационни описания");
const QString kPredListPrintSection = QStringLiteral("печат предотделен лист");

namespace {

const QString kLeft = QStringLiteral("поле ляво");
const QString kRight = QStringLiteral("поле дясно");
const QString kTop = QStringLiteral("поле горе");
const QString kBottom = QStringLiteral("поле долу");
const QString kFontName = QStringLiteral("шрифт име");
const QString kFontSize = QStringLiteral("шрифт големина");
const QString kBold = QStringLiteral("шрифт удебелен стойности");
const QString kCompositionColor = QStringLiteral("рамка сегашен състав цвят");
const QString kCompositionWidth = QStringLiteral("рамка сегашен състав дебелина");
const QString kCuttingColor = QStringLiteral("рамка сегашен гсп цвят");
const QString kCuttingWidth = QStringLiteral("рамка сегашен гсп дебелина");
const QString kCopies = QStringLiteral("брой копия");

// A margin outside the range is clamped, not replaced: 150 reads as 100 and -5 as 0. A missing key
// gives the caller's default, which is clamped too.
int margin(const IniFile &ini, const QString &section, const QString &key, int defaultValue)
{
    return std::clamp(ini.readInteger(section, key, defaultValue), 0, 100);
}

// A size outside 8..12 is replaced, not clamped, so 14 reads as 9, not 12. A missing key also
// gives 9, whatever the settings held before.
int fontSize(const IniFile &ini, const QString &section)
{
    const int size = ini.readInteger(section, kFontSize, 9);
    return size >= 8 && size <= 12 ? size : 9;
}

// Both frame widths are read from the description page's section only. Any value but 2 or 3,
// including 0 or a missing key, becomes 1.
int frameWidth(const IniFile &ini, const QString &key)
{
    const int width = ini.readInteger(kTaxOpisPrintSection, key, 1);
    return width == 2 || width == 3 ? width : 1;
}

// The "none" marker gives a transparent pen, so the frame is not drawn, and "default" gives black.
// Any other value is converted from the stored BGR form.
QColor penColor(BgrColor value)
{
    if (value == kColorNone)
        return Qt::transparent;
    if (value == kColorDefault)
        return Qt::black;
    return colorFromBgr(value);
}

// Margins and base font, the part of the settings both pages have; what is not in the
// file keeps the value settings already holds.
template <typename Settings>
void readPageLayout(const IniFile &ini, const QString &section, Settings &settings)
{
    // Each read passes the current member as its default. On a default-constructed struct a
    // missing margin therefore keeps the struct's own value: 20 mm on the left of the description
    // page, 15 on the summary sheet.
    settings.leftMm = margin(ini, section, kLeft, settings.leftMm);
    settings.rightMm = margin(ini, section, kRight, settings.rightMm);
    settings.topMm = margin(ini, section, kTop, settings.topMm);
    settings.bottomMm = margin(ini, section, kBottom, settings.bottomMm);
    settings.fontName = ini.readString(section, kFontName, settings.fontName);
    settings.fontSize = fontSize(ini, section);
}

template <typename Settings>
void writePageLayout(IniFile &ini, const QString &section, const Settings &settings)
{
    ini.writeInteger(section, kLeft, settings.leftMm);
    ini.writeInteger(section, kRight, settings.rightMm);
    ini.writeInteger(section, kTop, settings.topMm);
    ini.writeInteger(section, kBottom, settings.bottomMm);
    ini.writeString(section, kFontName, settings.fontName);
    ini.writeInteger(section, kFontSize, settings.fontSize);
}

template <typename Settings>
void applyPageLayout(Report &report, const Settings &settings)
{
    report.leftMarginMm = settings.leftMm;
    report.rightMarginMm = settings.rightMm;
    report.topMarginMm = settings.topMm;
    report.bottomMarginMm = settings.bottomMm;
    report.baseFont.family = settings.fontName;
    report.baseFont.pointSize = settings.fontSize;
    // Only margins, base font and copies are overwritten on the report; everything else about it
    // is left as it was.
    report.copies = settings.copies;
}

} // namespace

PrintSettings readPrintSettings(const IniFile &ini)
{
    PrintSettings s;
    TaxOpisPrintSettings &t = s.taxOpis;
    const QString &tax = kTaxOpisPrintSection;
    readPageLayout(ini, tax, t);
    // Only exactly 1 turns bold on; 2 or any other number reads as off.
    t.boldValues = ini.readInteger(tax, kBold, 0) == 1;
    // Colours are taken as stored, with no range check; penColor interprets them only when they
    // are applied.
    t.compositionFrameColor = ini.readInteger(tax, kCompositionColor, 0);
    t.compositionFrameWidth = frameWidth(ini, kCompositionWidth);
    t.cuttingFrameColor = ini.readInteger(tax, kCuttingColor, 0);
    t.cuttingFrameWidth = frameWidth(ini, kCuttingWidth);
    // Copies of the description page stay within 1..10, so 0 reads as 1 and 25 as 10; the summary
    // sheet below allows 0..100.
    t.copies = std::clamp(ini.readInteger(tax, kCopies, 1), 1, 10);

    PredListPrintSettings &p = s.predList;
    const QString &pred = kPredListPrintSection;
    readPageLayout(ini, pred, p);
    p.copies = std::clamp(ini.readInteger(pred, kCopies, 1), 0, 100);
    return s;
}

void writePrintSettings(IniFile &ini, const PrintSettings &settings)
{
    const TaxOpisPrintSettings &t = settings.taxOpis;
    const QString &tax = kTaxOpisPrintSection;
    writePageLayout(ini, tax, t);
    ini.writeInteger(tax, kBold, t.boldValues ? 1 : 0);
    ini.writeInteger(tax, kCompositionColor, t.compositionFrameColor);
    ini.writeInteger(tax, kCompositionWidth, t.compositionFrameWidth);
    ini.writeInteger(tax, kCuttingColor, t.cuttingFrameColor);
    ini.writeInteger(tax, kCuttingWidth, t.cuttingFrameWidth);
    ini.writeInteger(tax, kCopies, t.copies);

    const PredListPrintSettings &p = settings.predList;
    const QString &pred = kPredListPrintSection;
    writePageLayout(ini, pred, p);
    ini.writeInteger(pred, kCopies, p.copies);
}

void applyTaxOpisPrintSettings(Report &report, const TaxOpisPrintSettings &settings)
{
    applyPageLayout(report, settings);
    // Only shapes take the frame settings, and only non-shape controls take the bold flag. A shape
    // with tag 3, or a label with tag 0, is left as it was.
    for (ReportControl *control : report.controls()) {
        if (control->kind() == ReportControlKind::Shape) {
            if (control->tag == 1) {
                control->penColor = penColor(settings.compositionFrameColor);
                control->penWidth = settings.compositionFrameWidth;
            } else if (control->tag == 2) {
                control->penColor = penColor(settings.cuttingFrameColor);
                control->penWidth = settings.cuttingFrameWidth;
            }
        } else if (control->tag >= 1 && control->tag <= 3) {
            control->font.bold = settings.boldValues;
        }
    }
}

void applyPredListPrintSettings(Report &report, const PredListPrintSettings &settings)
{
    // The summary sheet has no frames or bold values, so only its layout and copies are applied.
    applyPageLayout(report, settings);
}
