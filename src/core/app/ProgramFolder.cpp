#include "core/app/ProgramFolder.h"

#include "platform/FileNames.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool holdsProgramFiles(const QString &folder)
{
    return QFileInfo(findFileNoCase(folder, QStringLiteral("names.dbf"))).isFile();
}

} // namespace

QString findProgramFolder(const QString &executableDir)
{
    if (holdsProgramFiles(executableDir))
        return executableDir;
    const QString installed = QDir::cleanPath(executableDir + QStringLiteral("/../share/qtaview"));
    return holdsProgramFiles(installed) ? installed : executableDir;
}
