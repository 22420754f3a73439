/*
 * Keeps the designers table as one function-local static DbfTable and opens, creates or closes it
 * through the shared project-table helpers. It uses a fixed schema: an integer ID and a
 * 64-character FULLNAME.
 */
#include "core/project/DesignersTable.h"

#include "core/project/ProjectTables.h"

namespace {

const ProjectTableSchema &schema()
{
    static const ProjectTableSchema s{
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
    return openProjectTable(projectorsTable(), folder, schema());
}

bool CreateProjectorsTable(const QString &folder)
{
    return createProjectTable(projectorsTable(), folder, schema());
}

void CloseProjectorsTable()
{
    projectorsTable().close();
}
