#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The program-folder tables of the habitat tab: "rugdl.dbf", the regional forest
// directorates with their state forestry units, and "nomhab.dbf", the full names of the
// habitat types. Both are read once per use and kept in memory.

struct ForestUnit {
    QString rdgname;
    int rdgid = 0;
    QString gsname;
    int gsid = 0;
};

class ForestUnits {
public:
    // Reads the table of the program folder; on failure answers false with the
    // system's message (a missing file and an unreadable one are told apart).
    bool load(const QString &programDir, QString &error);

    // Every directorate once, in table order.
    QStringList directorates() const;
    // The units of the directorate, in table order.
    QStringList units(const QString &rdgname) const;
    // The number of the first row with that name; 0 when none.
    int directorateId(const QString &rdgname) const;
    int unitId(const QString &gsname) const;

private:
    QList<ForestUnit> rows_;
};

class HabitatNames {
public:
    bool load(const QString &programDir, QString &error);
    // VAL_BG of the first row with the code; empty when none.
    QString fullName(int code) const { return names_.value(code); }

private:
    QHash<int, QString> names_;
};
