#pragma once

#include "core/record/SubcompartmentRecord.h"

#include <QHash>
#include <QString>

#include <array>

// The current composition of one subcompartment with the few description fields its
// stock and use are worked out from. It stands for the form's cells as well as for a
// stored record, so the grids, printing and the batch runs share one calculation.
// A number cell that holds no text is kEmpty; a cell may also hold 0 ("0").

inline constexpr int kEmpty = -1;

inline bool hasValue(int cell) { return cell >= 0; }
// An empty cell counts as 0 where a number is needed.
inline int valueOf(int cell) { return cell < 0 ? 0 : cell; }

struct StandRow {
    QString species;            // screen text of group "dv"; empty: no species
    quint16 speciesCode = 0;    // the species' code, 0 when the text names none
    int participation = kEmpty; // tenths
    int area = kEmpty;          // tenths of a hectare
    int origin = kEmpty;
    int age = kEmpty;           // years
    int density = kEmpty;       // tenths
    int height = kEmpty;        // tenths of a metre
    int bonitet = kEmpty;
    bool bonitetOutsideTable = false; // a table bonitet whose height lies outside the band
    int diameter = kEmpty;      // cm
    int vxa = kEmpty;           // m3 per hectare
    int v = kEmpty;             // m3
    int vk = kEmpty;            // m3 with branches
    int polz = kEmpty;          // m3
    int polzk = kEmpty;         // m3 with branches

    bool hasSpecies() const { return !species.isEmpty(); }
};

// The totals the form shows beside the rows; 0 shows as an empty cell. Like every value
// the calculations produce, a total is held at 65,535, the most the record's 16-bit
// fields can keep, so that a record shows again what was shown when it was saved.
struct StandTotals {
    int zapas = 0;   // stock
    int zapasXa = 0; // stock per hectare
    int zapasK = 0;  // stock with branches
    int polz = 0;    // use
    int polzK = 0;   // use with branches
};

struct Stand {
    std::array<StandRow, kCompositionRows> rows;
    int area = kEmpty;         // the subcompartment's area, tenths of a hectare
    int usePercent = kEmpty;   // storey 1; 0 for a percentage cell holding only "%"
    int prcStorey2 = 0;        // storey 2, from the cuts; 0: no use in storey 2
    int returnPeriod = kEmpty; // years
    int massDensity = kEmpty;  // hundredths
    quint16 standKind = 0;     // code of group "vp"
    bool cutWithoutYield = false;
    int stockMode = 1;         // 1 tabular, 2 mass density, 3 typed Vxa, 4 typed V, 5 calipering
    int useMode = 1;           // 1 standard, 2 redistributed, 3 manual, 5 calipering
    int bonitetMode = 0;       // 0 table, 1 typed, 5 calipering
    int branchMode = 2;        // 1 branch volume by height, 2 by age
    StandTotals totals;
    // Set by a recalculation that a missing taxation table stopped: what the user is
    // told. The values it would have replaced are left as they were.
    QString missingTable;

    StandRow &row(int n) { return rows[size_t(n - 1)]; } // n = 1..11
    const StandRow &row(int n) const { return rows[size_t(n - 1)]; }
};

// A stored use above 65,000 is a mark of no use, never a volume: a use the calculations
// work out is held there, so that the record does not lose it.
inline constexpr int kUseLimit = 65000;
inline int heldUse(qint64 use) { return use > kUseLimit ? kUseLimit : int(use); }

// The stand kind without growing stock.
inline constexpr quint16 kStandKindWithoutStock = 21;

// Screen texts of nomenclature codes, looked up once per code: a batch over many
// records asks for the same few species and cuts again and again.
class NameTextCache {
public:
    QString text(const QString &tip, quint16 code);

private:
    QHash<QString, QHash<quint16, QString>> texts_;
};

// The stand of a stored record: zero values are empty cells, as the form shows them;
// the totals are the sums of the rows. The branch mode is the program's KloniMode.
Stand standFromRecord(const TPodotdelRec &record, NameTextCache *names = nullptr);
// The plain sums of the row cells, each held at 65,535.
StandTotals rowTotals(const Stand &stand);
// Writes back what the calculations change: the row areas, stocks, uses, bonitets,
// the mass density and the three modes. Other fields are left as they are.
void storeStandInRecord(const Stand &stand, TPodotdelRec &record);

// The use percentage of the second storey that the record's cuts give, as the form
// takes it when it shows the record.
int prcStorey2FromCuts(const TPodotdelRec &record);
// A cut without yield ("бмд") among the record's cuts.
bool hasCutWithoutYield(const TPodotdelRec &record, NameTextCache *names = nullptr);
