#pragma once

#include <QString>

// The program folder's "settings.ini" as shipped: the settings dialog's keys with their
// initial values, written by the program's own settings writer, so that the file holds
// exactly the sections, keys and bytes the program itself writes. Its presence is what
// spares a first start the missing-settings message.
bool writeDefaultSettings(const QString &path, QString &error);

// Writes the defaults into the file, and a copy of it into the program folder when the
// folder has no "settings.ini" (in any spelling) yet: one there is the user's, kept.
bool shipDefaultSettings(const QString &defaultsFile, const QString &programDir, QString &error);
