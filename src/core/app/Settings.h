#pragma once

#include <QString>
#include <QStringList>

class IniFile;

// The application settings in "settings.ini": sections "Настройки", "Цветове" and
// "Филтри с уникални стойности". Other sections of the file belong to other parts
// of the program and are written back untouched.

// BgColors and TextColors from the compiled-in defaults.
void SetDefaultStoreyColors();
// Every colour option from its default, the computed-use colour included.
void SetDefaultColors();

// The keys of the three sections into the option variables. A missing or non-numeric
// value reads as its default; "клони" is taken only as 1 or 2.
void readAppSettings(const IniFile &ini);
void writeAppSettings(IniFile &ini);

// Reads the file into the variables; a missing file leaves the defaults.
void LoadAppSettings(const QString &path);
// Writes the keys into the file, keeping everything else in it; a failure is shown
// to the user and answers false.
bool SaveAppSettings(const QString &path);

// The keys of the filter criteria 1..14 in "Филтри с уникални стойности".
const QStringList &filterUniqueKeys();
