#pragma once

#include "platform/DbfTable.h"

#include <QString>

// "projectors.dbf": the designers of the project, held open with it.
DbfTable &projectorsTable();

bool OpenProjectorsTable(const QString &folder);
bool CreateProjectorsTable(const QString &folder);
void CloseProjectorsTable();
