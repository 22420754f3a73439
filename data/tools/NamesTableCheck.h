#pragma once

#include "data/tools/CsvTableSource.h"

#include <QString>

// The program reads a coded field back from its screen text with the first entry of the
// group that answers for that text (ENT1, ENT2 or EKRAN). A screen text that an earlier
// entry answers for another code would turn a stored code into that other code, so such
// a names table is refused: answers false with a message that names the group, the text
// and the two codes.
bool checkNamesScreenTexts(const QString &path, const CsvTableSource &table, QString &error);
