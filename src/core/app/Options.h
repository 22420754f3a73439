#pragma once

#include "core/app/BgrColor.h"

#include <QString>

#include <array>

// Process-wide options. Those kept in "settings.ini" are loaded at start and changed
// by the settings dialog; the rest keep their initial values for the whole run, and
// those values are the behaviour of the code that reads them.

// Storey colours: index 0 the overstorey, 1 the rows without a storey, s + 1 storey s.
inline constexpr int kStoreyColorCount = 13;
using StoreyColors = std::array<BgrColor, kStoreyColorCount>;
extern const StoreyColors DefaultBgColors;
extern const StoreyColors DefaultTextColors;
extern StoreyColors BgColors;
extern StoreyColors TextColors;

inline constexpr BgrColor kDefaultZapasMassDensityColor = 0x008000;
inline constexpr BgrColor kDefaultZapasManualXaColor = 0xFF0000;
inline constexpr BgrColor kDefaultZapasManualColor = 0xFF00FF;
inline constexpr BgrColor kDefaultErrorBgColor = 0x0000FF;
inline constexpr BgrColor kDefaultErrorTextColor = 0;

extern BgrColor ZapasMassDensityColor;
extern BgrColor ZapasManualXaColor;
extern BgrColor ZapasManualColor;
extern BgrColor ErrorBgColor;
extern BgrColor ErrorTextColor;
extern BgrColor PolzvColor;
// The Windows system colours the description form was drawn in; never changed.
extern const BgrColor PanelColor;     // button face
extern const BgrColor LabelTextColor; // grey
extern const BgrColor FieldColor;     // window
extern const BgrColor FieldTextColor; // window text

// Kept in "settings.ini".
extern int KloniMode;            // branch volume: 1 by height, 2 by age
extern int AutoLoadLastProject;  // 1: open the last project at start
extern int FilterUniqueActive;   // 1: the filter lists only values present in the project
// Per filter criterion, indexed 1..15 as the criteria are numbered (index 0 unused):
// economic class, kind of subcompartment, forest group, ownership, forestry section,
// site type, Natura 2000 zone, aspect, soil, bedrock, moisture, soil depth, sub-belt,
// habitat, territories. The territories flag is not stored: each run starts with 1.
inline constexpr int kFilterUniqueCount = 15;
extern std::array<int, kFilterUniqueCount + 1> FilterUnique;

// Compiled in: no form changes them (tests of the code that reads them may).
extern int ZapasBonitetStandard;
extern int RecentNameShowsDrive;
extern QString DefaultProjectDir;
extern int ValidateBeforeSave;
extern int ValidateOrigin;
extern int ValidateSpeciesOrigin;
extern int ValidateAltitude;
extern int ValidateDensity;
extern int CutsLimitStorey1;
extern int ValidateScheme;
extern int ConfirmHeightBonitet;
extern int AllowUseWithoutCut;
extern int AskSaveBeforeMove;
extern int EnterZemAfterPod;
extern int EnterUnevenAfterStroej;
extern int EnterZsAfterLastRow;
extern int EnterZsEachRow;
extern int EnterAltitudeFirst;
extern int EnterRowNoTextCheck;
extern int EnterOrderAfterSk;
extern int CopyStandKeepsRows;
extern int MassDensityManualVxa;
extern int ShowKloni;
extern int ShowKlupSortButton;
extern int ShowSplitAreaButton;
extern int PodrastMaxHeight;        // metres
extern int PodrastMaxHeightConifer; // metres
extern int PodrastConiferRule;

// Options of the print dialogs, set and read by printing.
extern bool PrintSechi;
extern bool PrintMasPyln;
extern bool PrintOldPod;
extern bool PrintImoti;
extern bool PrintNaturaNames;
extern bool PrintNotes;
extern bool NotesRowsJoin;
extern bool NotesHideWhenNone;
extern bool PredListOldPod;
extern bool PredListNZN;

// Archive settings, kept by the data manager in its own section.
extern int ArchiveMethod;
extern QString ArchiveDir;
