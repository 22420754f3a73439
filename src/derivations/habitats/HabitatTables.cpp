/*
 * Loads two program-folder DBF tables into memory and answers lookups on them: the directorate and
 * unit rows in file order, and a map from habitat code to full name. Both loaders open their table
 * through openTable, so they fail alike, with a message that tells a missing file from one that
 * would not open. Both clear their old contents first, so a failed load leaves them empty.
 */
#include "derivations/habitats/HabitatTables.h"

#include "platform/DbfTable.h"

#include <QDir>

namespace {

// Opens a program-folder table read-only with the messages of the habitat tab.
bool openTable(DbfTable &table, const QString &programDir, const QString &name, const QString &nomenclature,
               QString &error)
{
    // The name is joined to the folder and given native separators, so the messages show the path
    // as the system writes it.
    const QString path = QDir::toNativeSeparators(QDir(programDir).filePath(name));
    if (table.open(path, DbfTable::Mode::ReadOnly))
        return true;
    if (table.error() == DbfTable::Error::Missing)
        error = QStringLiteral("Не може да бъде намерен файл %1 за номенклатура %2!").arg(path, nomenclature);
    else
        error = QStringLiteral("Не може да бъде инициализиранa номенклатура %1!").arg(nomenclature);
    return false;
}

} // namespace

bool ForestUnits::load(const QString &programDir, QString &error)
{
    rows_.clear();
    DbfTable table;
    if (!openTable(table, programDir, QStringLiteral("rugdl.dbf"), QStringLiteral("РДГ/Стопанства"), error))
        return false;
    // Each row is kept with its four fields as read and none is filtered out, so a directorate
    // appears once for each of its units.
    table.forEachRow([&](int, const DbfRow &row) {
        rows_.append({row.text(u"rdgname"), int(row.integer(u"rdgid")), row.text(u"gsname"),
                      int(row.integer(u"gsid"))});
        return true;
    });
    return true;
}

QStringList ForestUnits::directorates() const
{
    QStringList names;
    for (const ForestUnit &row : rows_) {
        // The contains check keeps each name once, at the position where it was first seen.
        if (!names.contains(row.rdgname))
            names.append(row.rdgname);
    }
    return names;
}

QStringList ForestUnits::units(const QString &rdgname) const
{
    QStringList names;
    for (const ForestUnit &row : rows_) {
        if (row.rdgname == rdgname)
            names.append(row.gsname);
    }
    return names;
}

int ForestUnits::directorateId(const QString &rdgname) const
{
    for (const ForestUnit &row : rows_) {
        if (row.rdgname == rdgname)
            return row.rdgid;
    }
    return 0;
}

int ForestUnits::unitId(const QString &gsname) const
{
    for (const ForestUnit &row : rows_) {
        if (row.gsname == gsname)
            return row.gsid;
    }
    return 0;
}

bool HabitatNames::load(const QString &programDir, QString &error)
{
    names_.clear();
    DbfTable table;
    if (!openTable(table, programDir, QStringLiteral("nomhab.dbf"), QStringLiteral("ХАБИТАТИ"), error))
        return false;
    table.forEachRow([&](int, const DbfRow &row) {
        const int code = int(row.integer(u"CODE"));
        // A later row with a code already seen is skipped, so the first row's VAL_BG is the one
        // kept.
        if (!names_.contains(code))
            names_.insert(code, row.text(u"VAL_BG"));
        return true;
    });
    return true;
}
