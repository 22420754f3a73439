#include "core/app/SettingsLocation.h"

#include "platform/FileNames.h"
#include "platform/FileRead.h"
#include "platform/FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace {

const QString kSettingsFile = QStringLiteral("settings.ini");

// The settings are replaced through a temporary file beside them, so what counts is
// whether the folder takes a new file; access() also says no on a read-only mount.
bool folderWritable(const QString &folder)
{
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

} // namespace

QString settingsFilePath(const QString &programDir, const QString &userConfigDir, bool installed)
{
    // A program folder copied from Windows may spell it "Settings.ini".
    const QString programFile = findFileNoCase(programDir, kSettingsFile);
    if (!installed && (folderWritable(programDir) || userConfigDir.isEmpty()))
        return programFile;
    // No folder of the user's to be had (no home): the program starts with its defaults
    // and every write of a setting is refused, rather than landing in the prefix.
    if (userConfigDir.isEmpty())
        return {};
    const QString userFile = QDir(userConfigDir).filePath(kSettingsFile);
    if (QFileInfo::exists(userFile))
        return userFile;
    // The first start of this user: the defaults come from the program folder. A folder
    // or copy that cannot be made leaves the user's file missing, and the first write of
    // a setting says why.
    QDir().mkpath(userConfigDir);
    QByteArray defaults;
    if (QFileInfo(programFile).isFile() && readRegularFile(programFile, defaults))
        replaceFileContents(userFile, defaults);
    return userFile;
}

QString userSettingsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}
