/*
 * Finds, reads and updates the project.ini of a project folder, whose Информация section holds the
 * kind, name, year and note of the project and the time of last access. Every path comes from
 * findFileNoCase on the folder.
 */
#include "core/project/ProjectIni.h"

#include "platform/FileNames.h"
#include "platform/IniFile.h"

#include <QFileInfo>

namespace {

const QString kInfoSection = QStringLiteral("Информация");

} // namespace

QString projectIniPath(const QString &folder)
{
    return findFileNoCase(folder, QStringLiteral("project.ini"));
}

bool projectIniExists(const QString &folder)
{
    // An empty folder answers false without a look-up.
    return !folder.isEmpty() && QFileInfo(projectIniPath(folder)).isFile();
}

ProjectIniTexts readProjectIni(const QString &folder)
{
    IniFile ini(projectIniPath(folder));
    ini.load();
    ProjectIniTexts texts;
    // A missing key reads as its own key name, and a missing note reads as "---".
    texts.kind = ini.readString(kInfoSection, QStringLiteral("вид"), QStringLiteral("вид"));
    texts.name = ini.readString(kInfoSection, QStringLiteral("име"), QStringLiteral("име"));
    texts.year = ini.readString(kInfoSection, QStringLiteral("година"), QStringLiteral("година"));
    texts.note = ini.readString(kInfoSection, QStringLiteral("забележка"), QStringLiteral("---"));
    return texts;
}

QString accessTimeText(const QDateTime &when)
{
    // Day first, with a 24-hour clock and seconds.
    return when.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

bool writeProjectAccessTime(const QString &folder, const QDateTime &when, QString *error)
{
    const QString path = projectIniPath(folder);
    // A file that is missing or not writable is skipped and counts as success, so a read-only
    // project opens without an error.
    if (!QFileInfo(path).isWritable())
        return true;
    IniFile ini(path);
    // A file that cannot be read is not rewritten: save() refuses it with the reason.
    ini.load();
    ini.writeString(kInfoSection, QStringLiteral("достъп"), accessTimeText(when));
    return ini.save(error);
}

QString projectFolderFromArgument(const QString &argument)
{
    const QFileInfo info(argument);
    // Only an argument whose file name is exactly project.qta, with the same letter case, gives a
    // folder; anything else gives an empty string.
    if (info.fileName() != QLatin1String("project.qta"))
        return {};
    return info.absolutePath();
}
