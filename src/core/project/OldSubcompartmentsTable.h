#pragma once

#include "platform/DbfTable.h"

#include <QString>

// "podotd.dbf": the old compartment and subcompartment each subcompartment came from.
DbfTable &oldPodotdTable();

bool OpenOldPodotdTable(const QString &folder);
bool CreateOldPodotdTable(const QString &folder);
void CloseOldPodotdTable();

bool HasOldPodotd(quint16 otd, const QString &name);
// "12:а част, 13:б": every old subcompartment of the subcompartment in table order.
QString GetOldPodotdText(quint16 otd, const QString &name);
