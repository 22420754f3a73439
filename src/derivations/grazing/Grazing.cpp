/*
 * Decides whether grazing is allowed in a subcompartment and formats the report of allowed and
 * forbidden area. Three ban tables come from the program folder and one table of mature ages from
 * the project folder; loadGrazingTables fills all four before GetPasha uses them. GetPasha checks,
 * in turn, the main storey's height, PP1/PP2, the mature age for SK, the habitat, the purposes and
 * the cuttings, and answers forbidden at the first hit. RestorePashaSK copies the program's
 * mature-stands table over the project's copy.
 */
#include "derivations/grazing/Grazing.h"

#include "core/record/Storeys.h"
#include "derivations/report/AreaText.h"
#include "platform/DbfTable.h"
#include "platform/FileErrors.h"
#include "platform/FileRead.h"
#include "platform/FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A main storey of 3.0 m or less counts as low.
constexpr uint16_t kLowStandHeight = 30; // tenths of a metre

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

bool openReadOnly(DbfTable &table, const QString &path, QString &error)
{
    if (table.open(path, DbfTable::Mode::ReadOnly))
        return true;
    // A missing file gets its own short message; any other failure is described by the table's
    // reason.
    error = table.error() == DbfTable::Error::Missing ? QStringLiteral("Липсва файл ") + native(path)
                                                       : fileOpenFailureText(path, table.errorReason());
    return false;
}

bool isBanned(const QHash<int, bool> &bans, int code)
{
    // A code absent from a table counts as not banned.
    return bans.value(code, false);
}

} // namespace

bool loadGrazingBanTable(const QString &path, QHash<int, bool> &bans, QString &error)
{
    DbfTable table;
    if (!openReadOnly(table, path, error))
        return false;
    // Clearing happens only after the open succeeds, so a failed open leaves the previous contents
    // in place.
    bans.clear();
    table.forEachRow([&bans](int, const DbfRow &row) {
        const int code = int(row.integer(u"CODE"));
        // The first row for a code wins, and later duplicates are ignored.
        if (!bans.contains(code))
            bans.insert(code, row.logical(u"BAN"));
        return true;
    });
    return true;
}

bool loadMatureAges(const QString &path, QHash<int, std::optional<int>> &ages, QString &error)
{
    DbfTable table;
    if (!table.open(path, DbfTable::Mode::ReadOnly)) {
        // A project without the table is told what it lacks, not that a file failed.
        error = table.error() == DbfTable::Error::Missing
            ? QStringLiteral("Липсва файл %1. Възтановете файла и опитайте отново!").arg(native(path))
            : QStringLiteral("Файл %1 не може да бъде отворен! Възтановете файла и опитайте отново.").arg(native(path));
        return false;
    }
    ages.clear();
    table.forEachRow([&ages](int, const DbfRow &row) {
        const int code = int(row.integer(u"CODE"));
        if (!ages.contains(code))
            ages.insert(code, row.isBlank(u"AGE") ? std::nullopt : std::optional<int>(int(row.integer(u"AGE"))));
        return true;
    });
    return true;
}

bool loadGrazingTables(const QString &programDir, const QString &projectDir, GrazingTables &tables,
                       QString &error)
{
    // Loading goes into a local object, so tables change only when all four loads succeed. The ||
    // chain stops at the first failure, whose message stays in error.
    GrazingTables loaded;
    const QDir program(programDir);
    if (!loadGrazingBanTable(program.filePath(QStringLiteral("pashavs.dbf")), loaded.cuttingBans, error)
        || !loadGrazingBanTable(program.filePath(QStringLiteral("pashasp.dbf")), loaded.purposeBans, error)
        || !loadGrazingBanTable(program.filePath(QStringLiteral("pashams.dbf")), loaded.habitatBans, error)
        || !loadMatureAges(QDir(projectDir).filePath(QString::fromUtf8(kMatureStandsFile)), loaded.matureAges, error))
        return false;
    tables = std::move(loaded);
    return true;
}

int mainSpeciesRow(const TPodotdelRec &record)
{
    // Returns the first storey-1 row, or -1 when there is none.
    const StoreyNumbers storeys = GetStoreyNumbers(record);
    for (int row = 0; row < kCompositionRows; ++row) {
        if (storeys[row] == 1)
            return row;
    }
    return -1;
}

uint8_t GetPasha(const TPodotdelRec &record, const GrazingTables &tables)
{
    const int main = mainSpeciesRow(record);
    // Without a storey-1 row, height and age are 0. A record with a species in row 0 is then
    // forbidden by the low-height rule.
    const uint16_t mainHeight = main >= 0 ? uint16_t(record.H[main]) : 0;
    const uint16_t mainAge = main >= 0 ? uint16_t(record.AGE[main]) : 0;

    // A main height of 25 is forbidden, while 31 moves on to the next checks. Records with no
    // species in row 0 skip this rule.
    if (record.DRV[0] != 0 && mainHeight <= kLowStandHeight)
        return kGrazingForbidden;
    if (record.PP1 != 0 || record.PP2 != 0)
        return kGrazingForbidden;
    if (record.SK != 0) {
        // A code missing from matureAges also yields nullopt. Only a main age strictly above the
        // mature age forbids: with a mature age of 100, an age of 100 passes and 101 is forbidden.
        const std::optional<int> matureAge = tables.matureAges.value(record.SK);
        if (matureAge && *matureAge < mainAge)
            return kGrazingForbidden;
    }
    if (record.MESTOOBIT != 0 && isBanned(tables.habitatBans, record.MESTOOBIT))
        return kGrazingForbidden;
    // All ten slots are checked, and zero slots are skipped.
    for (int i = 0; i < 10; ++i) {
        const uint16_t purpose = record.PREDN[i];
        if (purpose != 0 && isBanned(tables.purposeBans, purpose))
            return kGrazingForbidden;
    }
    for (int i = 0; i < 10; ++i) {
        const uint16_t cutting = record.SECH[i];
        if (cutting != 0 && isBanned(tables.cuttingBans, cutting))
            return kGrazingForbidden;
    }
    return kGrazingAllowed;
}

QStringList grazingReportLines(const QString &projectTitle, const QString &projectYear, int64_t allowedTenths,
                               int64_t forbiddenTenths)
{
    const QString tab = QStringLiteral("\t");
    return {
        QStringLiteral("%1 %2").arg(projectTitle, projectYear),
        QStringLiteral("Разпределение на площа по вид паша"),
        QString(),
        QStringLiteral("паша          ") + tab + QStringLiteral("площ (ха)"),
        QStringLiteral("------------------------------------------------"),
        QStringLiteral("разрешена:") + tab + formatTenths(allowedTenths),
        QStringLiteral("забранена:") + tab + formatTenths(forbiddenTenths),
        QString(),
        QStringLiteral("Всичко:       ") + tab + formatTenths(allowedTenths + forbiddenTenths),
    };
}

bool RestorePashaSK(const QString &programDir, const QString &projectDir, QString &error)
{
    const QString source = QDir(programDir).filePath(QString::fromUtf8(kMatureStandsFile));
    // isFile is false for a missing path and for a directory alike.
    if (!QFileInfo(source).isFile()) {
        error = QStringLiteral("Липсва файл %1. Възтановете файла и опитайте отново!").arg(native(source));
        return false;
    }
    const QString target = QDir(projectDir).filePath(QString::fromUtf8(kMatureStandsFile));
    QByteArray bytes;
    QString reason;
    // Either failure gives the same message, built with the target's path and the reason from
    // whichever step failed.
    if (!readRegularFile(source, bytes, &reason) || !replaceFileContents(target, bytes, &reason)) {
        error = QStringLiteral("Възникна грешка при опит за създаване на файл с условия за зрели гори и забрана на паша! "
                               "Рестартирайте програмата и опитайте отново.")
            + QStringLiteral("\n\n") + fileWriteFailureText(target, reason);
        return false;
    }
    return true;
}
