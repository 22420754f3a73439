#pragma once

#include "core/record/SubcompartmentRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

// The few criteria of printing descriptions by criteria. A criterion of 0 is not given;
// the record's fields are compared with the values, no filter text is built.
struct PrintCriteria {
    quint16 species = 0;       // "dv": some current-composition row of this species
    int minShare = 0;          // and that row's participation (tenths) at least this
    int gtu = 0;               // forestry section
    int zem = 0;               // land area
    quint16 sk = 0;
    quint16 vg = 0;
    quint16 vp = 0;
    quint16 sob = 0;
    quint16 purpose = 0;       // "nzn"
    bool leadingPurpose = true; // the purpose in the leading slot only, else in slots 1..7

    bool any() const;
    bool matches(const TPodotdelRec &rec) const;
};

struct FoundPodotdel {
    int otdel = 0;
    QString podotdel;

    bool operator==(const FoundPodotdel &) const = default;
};

// Every subcompartment of the project in dir that meets the criteria, compartment by
// compartment in file order, with the progress window. A data file that cannot be read
// is passed over: false, and refused names each such file with its reason.
bool FindPodotdeliByCriteria(const QString &dir, const PrintCriteria &criteria, QList<FoundPodotdel> &found,
                             QStringList *refused = nullptr);
