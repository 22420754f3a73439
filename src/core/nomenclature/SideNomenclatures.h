#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// The side nomenclatures of the program folder: Natura 2000 zones, EKATTE municipalities
// and settlements, protected sites, and the mature-stand ages. Each table is read whole
// when it is loaded; the look-ups compare field values in code, so a quote or any other
// character of a text is only a character.

// One row of "naturazones.dbf" (texts as the table holds them).
struct TNaturaZone {
    quint16 CODE = 0;
    QString ENT1;
    QString ENT2;
    QString EKRAN;
    QString PRINT;
    int NZN = 0;
};

// One row of "nom_obs.dbf": the municipality code as 4-digit text and its name.
struct TObsRow {
    QString OBS;
    QString IME;
};

// One row of "nom_nas.dbf": settlement EKATTE code (5-digit text), name in capitals,
// kind of settlement, municipality code.
struct TNasRow {
    QString EKNM;
    QString IME;
    QString GRS;
    QString OBS;
};

struct TProSites {
    quint16 CODE = 0;
    QString ENT1;  // at most 8 characters
    QString ENT2;  // at most 8
    QString EKRAN; // at most 16
    QString PRINT;
    quint8 P1 = 0; // 1 protected locality, 2 natural landmark
};

// The rows in table order; the nomenclature help lists them as they stand.
extern QList<TNaturaZone> NaturaZonesTable;
extern QList<TObsRow> ObsTable;
extern QList<TNasRow> NasTable;
extern QList<TProSites> ProSites;

// Indexed by P1 (1..2); index 0 is empty.
extern const std::array<QString, 3> ProSiteKindTexts;

// Loaders of the program folder (the folder given, or the program's own when empty).
// Each reports a missing or unreadable file with its message and answers false.
bool LoadNaturaZones(const QString &folder = QString());
// "nom_obs.dbf" first; when it fails, "nom_nas.dbf" is not tried.
bool LoadEkatte(const QString &folder = QString());
bool LoadProSites(const QString &folder = QString());

quint16 NaturaTextToCode(const QString &text);
int NaturaCodeToNzn(quint16 code);
QString NaturaCodeToEkran(quint16 code);
QString NaturaCodeToEkran2(quint16 code);
QString NaturaCodeToPrint(quint16 code);
QString NaturaEntryToEkran(const QString &text);
QString NaturaEkranToPrint(const QString &text);
QStringList GetNaturaEkranList();

QString EknmToSettlementName(const QString &eknm);
// The EKATTE code of the one settlement of that name; "2" when several share it, "0"
// when none has it.
QString SettlementNameToEknm(const QString &name);
bool EknmExists(const QString &eknm);
int EknmToObs(qint32 eknm);
QString ObsToName(int obs);

QString ProSiteCodeToPrint(quint16 code);
QString ProSiteCodeToEkran(quint16 code);
quint8 GetProSiteParam(quint16 code);
quint16 ProSitePrintToCode(const QString &text);
quint16 ProSiteEkranToCode(const QString &text);
QString ProSiteEntryToEkran(const QString &text);
quint16 GetLastProSiteCode();

// "pashask.dbf" of NamesDir, or of a project folder; kept until ClosePashaskTable.
bool OpenPashaskTable();
bool OpenProjectPashaskTable(const QString &folder);
int GetMatureAge(quint16 economicClass);
void ClosePashaskTable();
