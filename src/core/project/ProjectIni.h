#pragma once

#include <QDateTime>
#include <QString>

// The texts of a project's "project.ini", section "Информация". A missing key reads as
// the key's own word ("вид", "име", "година"), which is what users have always seen.
struct ProjectIniTexts {
    QString kind;
    QString name;
    QString year;
    QString note;

    QString title() const { return kind + QLatin1Char(' ') + name; }
};

// The project's "project.ini", found whatever the letter case of its name.
QString projectIniPath(const QString &folder);
bool projectIniExists(const QString &folder);
ProjectIniTexts readProjectIni(const QString &folder);

// The access time as the project file has always held it.
QString accessTimeText(const QDateTime &when);
// Stamps "достъп" with the time. A project file the user may not write (a project on
// read-only media) keeps its old stamp without a word; a rewrite that fails answers
// false with the sentence to show.
bool writeProjectAccessTime(const QString &folder, const QDateTime &when, QString *error = nullptr);

// The folder of a "project.qta" named on the command line: the file name must be
// exactly "project.qta" (letter case counts). Empty when the argument names another file.
QString projectFolderFromArgument(const QString &argument);
