#pragma once

#include <QList>
#include <QString>

#include <array>

// The assortment percentages of a project ("sort.dbf"): per cutting kind (the P6 of its
// "vs" entry), species and forest group, the shares of six assortment classes.
struct TSortRec {
    quint8 VS = 0;
    quint16 DV = 0;
    std::array<quint8, 8> VG{}; // flags 1..7 by forest group; element 0 unused
    std::array<qint32, 6> S{};  // S1..S6
};

using SortPercents = std::array<qint32, 6>;

// Rows in table order, from the opening of a project to its closing.
extern QList<TSortRec> SortRecs;

// Loads folder/"sort.dbf"; a missing or unreadable file is reported and answers false.
bool LoadSortTable(const QString &folder);
void FreeSortTable();

// The percentages of the first row with that kind and species whose flag for the forest
// group is set; six zeros when none.
SortPercents GetSortPercents(quint8 vs, quint16 dv, quint8 forestGroup);

// Splits the amount into six shares in steps of 5 by the percentages. The shares always
// add up to the amount; when the amount is not a multiple of 5 one share carries the
// remainder.
SortPercents DistributeBySortPercents(quint16 amount, const SortPercents &percents);
