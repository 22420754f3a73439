/*
 * Holds the projectors DBF table of the open project; opening and creating go through the shared
 * project-table routines with one spec that gives the file name, the ID and FULLNAME fields and
 * the caption.
 */
#include "core/Projectors.h"

#include "core/ProjectTables.h"

namespace {

const ProjectTableSpec &spec()
{
    // Built once on first use and shared by open and create, so both agree on the table's layout.
    static const ProjectTableSpec s{
        QStringLiteral("projectors.dbf"),
        {DbfField::integer(QStringLiteral("ID")), DbfField::character(QStringLiteral("FULLNAME"), 64)},
        QStringLiteral("Таблица \"Проектанти\"")};
    return s;
}

} // namespace

DbfTable &projectorsTable()
{
    static DbfTable table;
    return table;
}

bool OpenProjectorsTable(const QString &folder)
{
    return openProjectTable(projectorsTable(), folder, spec());
}

bool CreateProjectorsTable(const QString &folder)
{
    return createProjectTable(projectorsTable(), folder, spec());
}

void CloseProjectorsTable()
{
    projectorsTable().close();
}
