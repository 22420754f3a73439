/*
 * Produces the shipped settings file by setting the program's global options to fixed initial
 * values and saving them with the program's own settings writer; those globals stay changed after
 * the call. It then copies the file into the program folder only when no settings.ini of any
 * letter case is already there.
 */
#include "data/tools/DefaultSettings.h"

#include "core/app/Options.h"
#include "core/app/Settings.h"
#include "platform/FileNames.h"
#include "platform/FileRead.h"
#include "platform/FileReplace.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

bool writeDefaultSettings(const QString &path, QString &error)
{
    SetDefaultColors();
    KloniMode = 2;
    AutoLoadLastProject = 0;
    FilterUniqueActive = 1;
    // Entry 0 of FilterUnique keeps its value; every later entry is set to 1.
    std::fill(FilterUnique.begin() + 1, FilterUnique.end(), 1);
    IniFile ini;
    ini.setPath(path);
    writeAppSettings(ini);
    return ini.save(&error);
}

bool shipDefaultSettings(const QString &defaultsFile, const QString &programDir, QString &error)
{
    if (!writeDefaultSettings(defaultsFile, error))
        return false;
    if (QFileInfo::exists(findFileNoCase(programDir, QStringLiteral("settings.ini"))))
        return true;
    QByteArray defaults;
    if (!readRegularFile(defaultsFile, defaults)) {
        error = QStringLiteral("cannot read %1").arg(defaultsFile);
        return false;
    }
    const QString target = QDir(programDir).filePath(QStringLiteral("settings.ini"));
    QString reason;
    if (!replaceFileContents(target, defaults, &reason)) {
        error = fileWriteFailureText(target, reason);
        return false;
    }
    return true;
}
