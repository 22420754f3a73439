#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The stock, bonitet and branch look-ups over the volume, growth and branch tables.
// Heights of composition rows are in decimetres, participation and density in tenths,
// ages in years, volumes in whole m3 per hectare. Over an absent table every look-up
// gives its "not found" answer and none shows a message.

// The species whose use is projected by height growth.
extern const QStringList AkVrbTpSpecies;

struct HeightBand {
    double lower = 0;
    double upper = 0;
};

bool IsAkVrbTpSpecies(const QString &species);

quint16 CalcTableVolume(const QString &species, quint8 origin, quint8 participation,
                        quint16 height, quint8 density);
double CalcTableVolumeReal(const QString &species, quint8 origin, quint8 participation,
                           quint16 height, quint8 density);
// Reads only the columns of every 5 dm; the density is the real factor (0.7).
quint16 CalcTableVolumeByCode(quint16 code, quint8 origin, quint8 participation,
                              quint16 height, double density);

// The bonitet class band used for growth projections, in metres.
HeightBand GetGrowthBandHeights(const QString &species, quint8 origin, quint16 age,
                                quint8 bonitetClass);
// The class band used by the height check (origins 1..4 only).
HeightBand GetGrowthHeights(const QString &species, quint8 origin, quint16 age,
                            quint8 bonitetClass);
quint16 CalcGrownTableVolume(const QString &species, quint16 ageNow, quint16 ageLater,
                             quint8 bonitetClass, quint8 origin, quint8 participation,
                             double density, double heightNow);

// A negative class lies outside the table; its absolute value is the nearest class.
int GetTableBonitet(const QString &species, quint8 origin, quint16 age, double height);
int GetTableBonitetByCode(qint16 code, quint8 origin, quint16 age, double height);
bool GrowthTableHasCode(qint16 code);

// kind 1 by height, 2 by age (KloniMode); any other kind leaves the value.
quint16 CalcVolumeWithBranches(quint16 code, quint8 origin, quint8 height, quint8 kind,
                               quint16 value, quint16 age);
quint16 CalcBranchVolumeByHeight(quint16 code, quint8 origin, quint8 height, quint16 value);
quint8 GetBranchPercentByAge(quint16 code, quint8 origin, quint16 age);
quint16 CalcBranchVolumeByAge(quint16 code, quint8 origin, quint16 age, quint16 value);
