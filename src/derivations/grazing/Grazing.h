#pragma once

#include "core/record/SubcompartmentRecord.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// Whether grazing is allowed in a subcompartment (PASHA 1) or forbidden (2), from its
// composition, soil preparation, the mature-stand ages of the project ("pashask.dbf")
// and the three ban tables of the program folder, keyed by habitat ("pashams.dbf"),
// purpose ("pashasp.dbf") and cutting kind ("pashavs.dbf").

inline constexpr uint8_t kGrazingAllowed = 1;
inline constexpr uint8_t kGrazingForbidden = 2;
inline constexpr char kMatureStandsFile[] = "pashask.dbf";
inline constexpr char kMatureStandsCaption[] = "Зрели гори";

struct GrazingTables {
    // The first row of each code counts, as a look-up by code finds it.
    QHash<int, std::optional<int>> matureAges; // no value: the AGE field is blank
    QHash<int, bool> habitatBans;
    QHash<int, bool> purposeBans;
    QHash<int, bool> cuttingBans;
};

// Reads a ban table (CODE, BAN) whole, read-only. A missing file gives "Липсва файл " and
// the path, one that cannot be read "Не може да бъде отворен файл " and the path.
bool loadGrazingBanTable(const QString &path, QHash<int, bool> &bans, QString &error);
// Reads the mature-stand ages (CODE, AGE) of a project's table, read-only.
bool loadMatureAges(const QString &path, QHash<int, std::optional<int>> &ages, QString &error);

// The three ban tables of the program folder, in the order "pashavs.dbf", "pashasp.dbf",
// "pashams.dbf", and the project's mature-stand ages: all or nothing.
bool loadGrazingTables(const QString &programDir, const QString &projectDir, GrazingTables &tables,
                       QString &error);

// The main species row: the first current-composition row of storey 1 (0-based); -1
// when there is none.
int mainSpeciesRow(const TPodotdelRec &record);

// 2 when the first of these holds, else 1: a stand (row 1 has a species) whose main
// species is at most 3.0 m high; soil preparation; a main species older than the
// mature age of the economic class; a banned habitat, purpose or cutting kind.
uint8_t GetPasha(const TPodotdelRec &record, const GrazingTables &tables);

// The lines of the grazing run's report: title, areas allowed, forbidden and in all.
QStringList grazingReportLines(const QString &projectTitle, const QString &projectYear,
                               int64_t allowedTenths, int64_t forbiddenTenths);

// Copies the program's standard mature-stand ages over the project's table, through a
// temporary file and a rename so that a failure leaves the project's table as it was.
bool RestorePashaSK(const QString &programDir, const QString &projectDir, QString &error);
