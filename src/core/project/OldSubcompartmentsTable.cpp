/*
 * Keeps the old-subcompartments table as one static DbfTable and answers, for a subcompartment,
 * which old compartments and subcompartments it came from. Both queries walk the subcompartment's
 * rows through forEachOldPodotd, which skips rows with a blank OTD_OLD. HasOldPodotd stops at the
 * first such row, while GetOldPodotdText visits all of them in table order.
 */
#include "core/project/OldSubcompartmentsTable.h"

#include "core/project/ProjectTables.h"

namespace {

const ProjectTableSchema &schema()
{
    static const ProjectTableSchema s{
        QStringLiteral("podotd.dbf"),
        {DbfField::integer(QStringLiteral("OTD")), DbfField::character(QStringLiteral("POD"), 10),
         DbfField::integer(QStringLiteral("OTD_OLD")), DbfField::character(QStringLiteral("POD_OLD"), 10),
         DbfField::character(QStringLiteral("ZABELEJKA"), 10)},
        QStringLiteral("Таблица СТАРИ ПОДОТДЕЛИ")};
    return s;
}

// Visits the rows of one subcompartment that name an old compartment.
template <class Visitor>
void forEachOldPodotd(quint16 otd, const QString &name, Visitor &&visit)
{
    const DbfTable &table = oldPodotdTable();
    // A table missing for a moment is read again by the look-up once it is back.
    for (const DbfRow &row : podotdelRows(table, otd, name)) {
        // A visitor that returns false ends the walk, and one that returns true continues it.
        if (!row.isBlank(u"OTD_OLD") && !visit(row))
            return;
    }
}

} // namespace

DbfTable &oldPodotdTable()
{
    static DbfTable table;
    return table;
}

bool OpenOldPodotdTable(const QString &folder)
{
    return openProjectTable(oldPodotdTable(), folder, schema());
}

bool CreateOldPodotdTable(const QString &folder)
{
    return createProjectTable(oldPodotdTable(), folder, schema());
}

void CloseOldPodotdTable()
{
    oldPodotdTable().close();
}

bool HasOldPodotd(quint16 otd, const QString &name)
{
    bool found = false;
    forEachOldPodotd(otd, name, [&](const DbfRow &) {
        found = true;
        return false;
    });
    return found;
}

QString GetOldPodotdText(quint16 otd, const QString &name)
{
    QStringList parts;
    forEachOldPodotd(otd, name, [&](const DbfRow &row) {
        // Example: OTD_OLD 12, POD_OLD "а" and the remark "част" give "12:а част"; without a
        // remark the part is "12:а".
        QString part = QStringLiteral("%1:%2").arg(row.integer(u"OTD_OLD")).arg(row.text(u"POD_OLD"));
        const QString remark = row.text(u"ZABELEJKA");
        if (!remark.isEmpty())
            part += QLatin1Char(' ') + remark;
        parts.append(part);
        return true;
    });
    return parts.join(QStringLiteral(", "));
}
