#pragma once

#include "datamanager/StagingTable.h"

#include <QString>
#include <QStringList>

// The property identifiers ("imoti.dbf") and the old subcompartments ("podotd.dbf"):
// CSV files loaded into the page's staging table, the staging table written into the
// project table, the correspondence test against the data files, and the CSV save.
// Keys are compared as values, without regard to letter case.

// The staging tables' columns: field, grid title, text width and grid width.
const QList<StagingTable::Column> &imotiStagingColumns();
const QList<StagingTable::Column> &oldpodStagingColumns();

struct StagingLoadResult {
    enum class Outcome {
        Nothing, // the file is missing: nothing happened
        Empty,   // fewer than two lines: nothing loaded
        Stopped, // the file cannot be used (message says why), or the user kept the rows
                 // shown rather than take fewer than the file's lines: the staging table is untouched
        Loaded,
    };
    Outcome outcome = Outcome::Nothing;
    QString message;
};

// The two layouts of each page: the intersection export of the GIS tool and the plain
// file the page saves.
enum class SideTableLayout { Intersection, Standard };

// Bad values go to the message window with their row numbers; the row is judged on what
// was read before the bad value. keepRows false replaces the staging table's rows, and
// asks first when the file gives fewer rows than it has lines (the area limit and
// repeats aside). areaLimit is in square metres. A row whose compartment,
// name and identifier (letter case aside) came earlier in the same file is passed over.
StagingLoadResult LoadCSVImoti(StagingTable &staging, const QString &path, bool keepRows, qint64 areaLimit);
StagingLoadResult LoadCSVImoti_Standart(StagingTable &staging, const QString &path, bool keepRows);
// Every load appends; rows whose intersection covers less than shareLimit per cent of
// the new subcompartment get the note "част".
StagingLoadResult LoadCSV_Oldpod_TrelisInt(StagingTable &staging, const QString &path, qint64 areaLimit,
                                           qint64 shareLimit);
StagingLoadResult LoadCSV_Oldpod_Manual(StagingTable &staging, const QString &path);

// The staging table over the project table as it is now (StagingTable::followTable),
// its rows in table order, each with the bytes it was read from, the page's edits not
// yet written kept; the table only read: a missing one gives no rows. False with the
// message, the staging table as it was, when the table is there but cannot be opened.
bool readImotiTable(StagingTable &staging, const QString &projectDir, QString *message);
bool readOldpodTable(StagingTable &staging, const QString &projectDir, QString *message);

// "<compartment>:<name>" of every record of the data files, in file order. The data files
// that could not be read are named in unread, one sentence each, and refusal is the box of
// a command that will not act on a list without their subcompartments.
struct ProjectPodotdelKeys {
    QStringList keys;
    QStringList unread;
    QString refusal;
};
ProjectPodotdelKeys projectPodotdelKeys(const QString &projectDir);

struct ApplyResult {
    bool applied = false;
    QString message; // why not, in the system's words
    // With projectOnly, the data files that could not be read, for the message window: the
    // apply then changes nothing, rather than leave their subcompartments' rows out.
    QStringList unread;
    int written = 0;
    int tableRows = 0;
    // The page's rows left out: their key came before, or their subcompartment has no
    // record in the data files (with projectOnly), or they name neither a compartment nor
    // a subcompartment (added or changed so by the user).
    int repeated = 0;
    int outsideProject = 0;
    int unnamed = 0;
};

// Writes the staging table's distinct rows (only those of subcompartments with records
// when projectOnly) in place of the rows it read from the project table, onto the table
// as it is now: rows others wrote since stay. The new table takes the old one's place by
// a rename: a failure leaves the old table whole. The staging table keeps its rows as
// loaded and edited, the rows left out too (those of subcompartments outside the
// project, the repeated ones): the grid still shows them and a later apply takes them.
ApplyResult ImotiIn(StagingTable &staging, const QString &projectDir, bool projectOnly);
ApplyResult Oldpod_In(StagingTable &staging, const QString &projectDir, bool projectOnly);

struct CorrespondenceResult {
    QString message; // a box instead of a report
    bool error = false; // the box's icon: error rather than warning
    // The data files that could not be read, for the message window: the test then gives
    // no report, which would call their subcompartments missing from the data files.
    QStringList unread;
    QStringList report;
};

// The subcompartments of the data files against those the project table names.
CorrespondenceResult ImotiTest(const QString &projectDir);
CorrespondenceResult Oldpod_Test(const QString &projectDir);

// Deletes from the project table the rows the staging table read from it, where the
// table still holds them as read; rows others wrote or changed since stay. False with
// the message when the table cannot be opened or written.
bool emptySideTable(StagingTable &staging, const QString &projectDir, const QString &fileName, QString *message);

// The staging table in the standard layout (Windows-1251, CR LF, no quoting).
bool saveImotiCsv(const StagingTable &staging, const QString &path, QString *message);
bool saveOldpodCsv(const StagingTable &staging, const QString &path, QString *message);
