/*
 * Reads and writes the recent-project list as keys p1..p9 of section "Проекти", each value an
 * entry's name and folder joined by ';'. load splits each value with folderSeparator. save clears
 * all nine keys before writing the current entries from p1 on. add keeps the list newest first and
 * at most nine long. The menu helpers build an entry's caption and hint.
 */
#include "core/project/RecentProjects.h"

#include "platform/IniFile.h"

#include <QFileInfo>

namespace {

const QString kSection = QStringLiteral("Проекти");

QString keyOf(int number)
{
    return QStringLiteral("p%1").arg(number);
}

// An entry is "title year;folder", and both the title and the folder may hold ";". The
// folder starts after the first ";" that leads to an existing folder; failing that,
// after the first ";" that starts an absolute path, as this program writes them; failing
// that, after the first ";", as the old program read its entries.
qsizetype folderSeparator(const QString &value)
{
    QList<qsizetype> separators;
    for (qsizetype i = value.indexOf(QLatin1Char(';')); i >= 0; i = value.indexOf(QLatin1Char(';'), i + 1))
        separators.append(i);
    for (qsizetype i : std::as_const(separators)) {
        const QString folder = value.mid(i + 1);
        // Example: in "Проект; A 2020;/home/x", where only /home/x exists, the split falls at the
        // second ';'.
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return i;
    }
    for (qsizetype i : std::as_const(separators)) {
        if (value.mid(i + 1).startsWith(QLatin1Char('/')))
            return i;
    }
    return separators.isEmpty() ? -1 : separators.first();
}

} // namespace

void RecentProjects::load(const IniFile &settings)
{
    entries_.clear();
    for (int n = 1; n <= kMaxEntries; ++n) {
        // The default "-" and an empty value both mark an unused key, so a gap among p1..p9 is
        // skipped and the later entries move up.
        const QString value = settings.readString(kSection, keyOf(n), QStringLiteral("-"));
        if (value.isEmpty() || value == QLatin1String("-"))
            continue;
        const qsizetype separator = folderSeparator(value);
        // A value without ';' becomes a name with an empty folder.
        if (separator < 0)
            entries_.append({value, QString()});
        else
            entries_.append({value.left(separator), value.mid(separator + 1)});
    }
}

void RecentProjects::save(IniFile &settings) const
{
    // Clearing first empties the keys past the current count, so a shorter list leaves no stale
    // entries behind.
    clearKeys(settings);
    for (qsizetype i = 0; i < entries_.size(); ++i)
        settings.writeString(kSection, keyOf(int(i) + 1),
                             entries_[i].name + QLatin1Char(';') + entries_[i].folder);
}

void RecentProjects::add(const QString &name, const QString &folder)
{
    const QString trimmed = name.trimmed();
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        // The name is compared after trimming and the folder exactly, so names that differ only in
        // outer blanks count as one entry.
        if (entries_[i].name == trimmed && entries_[i].folder == folder) {
            entries_.move(i, 0);
            return;
        }
    }
    entries_.prepend({trimmed, folder});
    while (entries_.size() > kMaxEntries)
        entries_.removeLast();
}

void RecentProjects::clearKeys(IniFile &settings)
{
    for (int n = 1; n <= kMaxEntries; ++n)
        settings.writeString(kSection, keyOf(n), QString());
}

QString RecentProjects::entryName(const QString &title, const QString &year)
{
    return title + QLatin1Char(' ') + year;
}

QString RecentProjects::menuCaption(int number, const QString &name)
{
    // Names of 33 characters or more are cut to 29 plus "...", 32 in all; a 32-character name
    // stays whole.
    const QString shown = name.size() >= 33 ? name.left(29) + QStringLiteral("...") : name;
    // The '&' makes the digit the menu item's keyboard mnemonic.
    return QLatin1Char('&') + QString::number(number) + QLatin1Char(' ') + shown;
}

QString RecentProjects::menuHint(const TMenuProjectTrack &entry)
{
    return entry.name + QStringLiteral(" [") + entry.folder + QLatin1Char(']');
}
