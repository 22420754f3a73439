/*
 * Locates the program folder by looking for "names.dbf", first beside the executable and then in
 * "../share/qtaview" beside it, and tells which of the two was chosen.
 */
#include "core/app/ProgramFolder.h"

#include "platform/FileNames.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool holdsProgramFiles(const QString &folder)
{
    return QFileInfo(findFileNoCase(folder, QStringLiteral("names.dbf"))).isFile();
}

QString installedProgramFolder(const QString &executableDir)
{
    return QDir::cleanPath(executableDir + QStringLiteral("/../share/qtaview"));
}

} // namespace

QString findProgramFolder(const QString &executableDir)
{
    if (holdsProgramFiles(executableDir))
        return executableDir;
    const QString installed = installedProgramFolder(executableDir);
    // When neither folder holds "names.dbf", the executable's own folder is answered.
    return holdsProgramFiles(installed) ? installed : executableDir;
}

bool isInstalledProgramFolder(const QString &programDir, const QString &executableDir)
{
    const QString own = QDir::cleanPath(executableDir);
    const QString program = QDir::cleanPath(programDir);
    // Both paths are cleaned first, so "bin/" and "bin" compare equal; the answer is true only
    // when the program folder differs from the executable's folder and equals the installed
    // location.
    return program != own && program == installedProgramFolder(own);
}
