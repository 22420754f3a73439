#pragma once

#include "platform/DbfTable.h"

#include <QString>
#include <QStringList>

// "zemname.dbf": the project's land areas (ZEMID, EKNM, IME), held open with the
// project. A record's ZEM names its row by ZEMID.
DbfTable &zemTable();

bool OpenZemTable(const QString &folder);
bool CreateZemTable(const QString &folder);
void CloseZemTable();

// Look-ups by land-area number; each answers its "not found" value over a missing row
// or a closed table.
bool HasZemRow(quint8 number);
QString GetZemName(quint8 number);
QString GetZemEknm(quint8 number);
int GetZemEknmCode(quint8 number);
QString GetZemObsName(quint8 number);

// "всички", then "%d - %s (%s)" per land area.
QStringList GetZemList();
// "всички", then one item per municipality of the land areas.
QStringList GetObsList();

// An EKNM text read as a settlement code; a text that is not a number gives 0.
int eknmTextToCode(const QString &eknm);
// A settlement code as EKNM holds it: five digits with leading zeros.
QString eknmCodeToText(int code);

// Checks the list against itself and against the records of compartments
// 0..lastOtdel; the faults go to the message window, otherwise "Данните са коректни!".
void ZemIdDuplicationCheck(const QString &folder, quint16 lastOtdel);

// Writes the EKATTE and municipality codes of each record's land area into every
// record of compartments 0..lastOtdel. A land area without a code is reported and the
// record keeps the codes it has.
void UpdateEknmData(const QString &folder, quint16 lastOtdel);

// Drops the rows without a land-area number or an EKATTE code, writing the list whole.
// Answers how many went (0: none, nothing written), or -1 with the message when the list
// could not be written and stays as it was.
int DropIncompleteZemRows(QString *error);

// Sets every name from the EKATTE nomenclature.
bool CorrectAllZemNames();
