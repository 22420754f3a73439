/*
 * Keeps "imoti.dbf" in one function-local static DbfTable shared by every call, opening or
 * creating it with a fixed schema of OTD, POD and IMOT_ID. The three look-ups share forEachImot,
 * which reads the subcompartment's rows through podotdelRows and hands each IMOT_ID to a visitor
 * that may stop early.
 */
#include "core/project/PropertiesTable.h"

#include "core/project/ProjectTables.h"

namespace {

const ProjectTableSchema &schema()
{
    static const ProjectTableSchema s{
        QStringLiteral("imoti.dbf"),
        {DbfField::integer(QStringLiteral("OTD")), DbfField::character(QStringLiteral("POD"), 10),
         DbfField::character(QStringLiteral("IMOT_ID"), 32)},
        QStringLiteral("Таблица ИМОТИ")};
    return s;
}

// Visits the property numbers of one subcompartment; the visitor answers false to stop.
template <class Visitor>
void forEachImot(quint16 otd, const QString &name, Visitor &&visit)
{
    const DbfTable &table = imotiTable();
    // A table missing for a moment is read again by the look-up once it is back.
    for (const DbfRow &row : podotdelRows(table, otd, name)) {
        if (!visit(row.text(u"IMOT_ID")))
            return;
    }
}

} // namespace

DbfTable &imotiTable()
{
    static DbfTable table;
    return table;
}

bool OpenImotiTable(const QString &folder)
{
    return openProjectTable(imotiTable(), folder, schema());
}

bool CreateImotiTable(const QString &folder)
{
    return createProjectTable(imotiTable(), folder, schema());
}

void CloseImotiTable()
{
    imotiTable().close();
}

bool ImotiExists(quint16 otd, const QString &name, const QString &number)
{
    bool found = false;
    forEachImot(otd, name, [&](const QString &id) {
        // found is set anew for each row, and the walk stops on the first match, which keeps it
        // true; with no rows it stays false.
        found = id == number;
        return !found;
    });
    return found;
}

bool HasImoti(quint16 otd, const QString &name)
{
    bool found = false;
    forEachImot(otd, name, [&](const QString &id) {
        // Rows with an empty IMOT_ID do not count; the first non-empty one ends the walk.
        found = !id.isEmpty();
        return !found;
    });
    return found;
}

QString GetImotiList(quint16 otd, const QString &name)
{
    QStringList ids;
    forEachImot(otd, name, [&](const QString &id) {
        // Empty ids are dropped so that the joined list has no blank items between its commas.
        if (!id.isEmpty())
            ids.append(id);
        return true;
    });
    return ids.join(QStringLiteral(", "));
}
