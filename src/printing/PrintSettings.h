#pragma once

#include "core/app/BgrColor.h"

#include <QString>

class IniFile;
class Report;

// The page settings of the description page and of the compartment summary sheet, kept
// in "settings.ini" in the sections below. Colours are stored as the old program stored
// them (0x00BBGGRR, with its two special values for "default" and "none").

inline constexpr BgrColor kColorNone = 0x1FFFFFFF;
inline constexpr BgrColor kColorDefault = 0x20000000;

struct TaxOpisPrintSettings {
    int leftMm = 20;
    int rightMm = 20;
    int topMm = 10;
    int bottomMm = 10;
    QString fontName = QStringLiteral("Arial");
    int fontSize = 9;
    bool boldValues = false;
    BgrColor compositionFrameColor = 0;
    int compositionFrameWidth = 1;
    BgrColor cuttingFrameColor = 0;
    int cuttingFrameWidth = 1;
    int copies = 1;

    bool operator==(const TaxOpisPrintSettings &) const = default;
};

struct PredListPrintSettings {
    int leftMm = 15;
    int rightMm = 15;
    int topMm = 15;
    int bottomMm = 15;
    QString fontName = QStringLiteral("Arial");
    int fontSize = 9;
    int copies = 1;

    bool operator==(const PredListPrintSettings &) const = default;
};

struct PrintSettings {
    TaxOpisPrintSettings taxOpis;
    PredListPrintSettings predList;

    bool operator==(const PrintSettings &) const = default;
};

extern const QString kTaxOpisPrintSection;  // "печат таксационни описания"
extern const QString kPredListPrintSection; // "печат предотделен лист"

// A missing key gives its default; a font size other than 8..12 reads as 9, a frame
// width other than 2 or 3 as 1; margins are kept within 0..100 mm and copies within
// the ranges of the dialog's controls.
PrintSettings readPrintSettings(const IniFile &ini);
// Writes both sections; the rest of the file is left as it is.
void writePrintSettings(IniFile &ini, const PrintSettings &settings);

// Margins, base font and copies of the page; the frames of its two tables by their tags
// (1 the composition table, 2 the cuttings and afforestation tables) and, for every
// value label and memo (tags 1 to 3), bold or not.
void applyTaxOpisPrintSettings(Report &report, const TaxOpisPrintSettings &settings);
void applyPredListPrintSettings(Report &report, const PredListPrintSettings &settings);
