#pragma once

#include <QString>

// Fills "zemname.dbf" from a CSV file of land-area number, EKATTE code and settlement
// name (";" or "," separated, no header). Questionable lines are listed in the message
// window and the user decides whether to go on. Answers whether rows were imported.
bool Input_ZemNames_fromCSV(const QString &path);
