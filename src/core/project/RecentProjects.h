#pragma once

#include <QList>
#include <QString>

class IniFile;

// One entry of the recent-project list: the text shown for the project and its folder.
struct TMenuProjectTrack {
    QString name;
    QString folder;
};

// The recent-project list kept in "settings.ini" under "Проекти" ("p1" .. "p9"),
// newest first.
class RecentProjects {
public:
    static constexpr int kMaxEntries = 9;

    const QList<TMenuProjectTrack> &entries() const { return entries_; }
    bool isEmpty() const { return entries_.isEmpty(); }

    void load(const IniFile &settings);
    void save(IniFile &settings) const;
    // Puts the project at the top; the same name and folder move up instead of repeating.
    void add(const QString &name, const QString &folder);
    void clear() { entries_.clear(); }

    // Empties "p1" .. "p9".
    static void clearKeys(IniFile &settings);
    // The text a project is listed under: title and year.
    static QString entryName(const QString &title, const QString &year);
    // "&n name", a long name cut so that the menu stays narrow.
    static QString menuCaption(int number, const QString &name);
    static QString menuHint(const TMenuProjectTrack &entry);

private:
    QList<TMenuProjectTrack> entries_;
};
