/*
 * Defines the process-wide options declared in the header with their start values; settings
 * loading and the dialogs overwrite the stored ones.
 */
#include "core/app/Options.h"

// Thirteen values: index 0 the overstorey, 1 the rows without a storey, s + 1 storey s.
const StoreyColors DefaultBgColors = {0xFAE6E6, 0xFFFFFF, 0x2FFFAD, 0x00D7FF, 0xEEEEAF, 0x00A5FF, 0x2FFFAD,
                                      0x00D7FF, 0x60A4F4, 0x00A5FF, 0x2FFFAD, 0x00D7FF, 0x60A4F4};
// Every text colour starts at 0, which is black in the 0x00BBGGRR form.
const StoreyColors DefaultTextColors = {};
// The live copies start as the defaults; SetDefaultStoreyColors copies the defaults back.
StoreyColors BgColors = DefaultBgColors;
StoreyColors TextColors = DefaultTextColors;

BgrColor ZapasMassDensityColor = kDefaultZapasMassDensityColor;
BgrColor ZapasManualXaColor = kDefaultZapasManualXaColor;
BgrColor ZapasManualColor = kDefaultZapasManualColor;
BgrColor ErrorBgColor = kDefaultErrorBgColor;
BgrColor ErrorTextColor = kDefaultErrorTextColor;
// PolzvColor has no named default constant; SetDefaultColors also resets it to 0, and it has no
// key in "settings.ini".
BgrColor PolzvColor = 0;
const BgrColor PanelColor = 0xF0F0F0;
const BgrColor LabelTextColor = 0x808080;
const BgrColor FieldColor = 0xFFFFFF;
const BgrColor FieldTextColor = 0x000000;

// 2 is branch volume by age; readAppSettings replaces it only with a file value of 1 or 2.
int KloniMode = 2;
int AutoLoadLastProject = 0;
int FilterUniqueActive = 1;
// The leading 0 fills the unused index 0, followed by the 15 criterion flags, all starting at 1.
std::array<int, kFilterUniqueCount + 1> FilterUnique = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

int ZapasBonitetStandard = 1;
int RecentNameShowsDrive = 0;
QString DefaultProjectDir;
int ValidateBeforeSave = 0;
int ValidateOrigin = 0;
int ValidateSpeciesOrigin = 0;
int ValidateAltitude = 0;
int ValidateDensity = 0;
int CutsLimitStorey1 = 0;
int ValidateScheme = 0;
int ConfirmHeightBonitet = 0;
int AllowUseWithoutCut = 0;
int AskSaveBeforeMove = 0;
int EnterZemAfterPod = 0;
int EnterUnevenAfterStroej = 0;
int EnterZsAfterLastRow = 0;
int EnterZsEachRow = 0;
int EnterAltitudeFirst = 0;
int EnterRowNoTextCheck = 0;
int EnterOrderAfterSk = 0;
int CopyStandKeepsRows = 0;
int MassDensityManualVxa = 0;
int ShowKloni = 1;
int ShowKlupSortButton = 0;
int ShowSplitAreaButton = 0;
int PodrastMaxHeight = 3;
int PodrastMaxHeightConifer = 0;
int PodrastConiferRule = 0;

bool PrintSechi = true;
bool PrintMasPyln = false;
bool PrintOldPod = false;
bool PrintImoti = false;
bool PrintNaturaNames = false;
bool PrintNotes = false;
bool NotesRowsJoin = false;
bool NotesHideWhenNone = false;
bool PredListOldPod = true;
bool PredListNZN = false;

int ArchiveMethod = 1;
QString ArchiveDir;
