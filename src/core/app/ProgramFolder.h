#pragma once

#include <QString>

// The program folder: where the nomenclature tables, the help pages and "settings.ini"
// lie. A build keeps them beside the executables; an installed program finds them in
// the data folder beside its own, "../share/qtaview". The executable's own folder is
// preferred, and answered when neither holds the main nomenclature, so that the
// start-up message names it.
QString findProgramFolder(const QString &executableDir);

// Whether the program folder is that of an installed program: its files were found in
// "../share/qtaview" beside the executable, not in the executable's own folder.
bool isInstalledProgramFolder(const QString &programDir, const QString &executableDir);
