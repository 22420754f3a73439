#pragma once

#include "platform/DbfTable.h"

#include <QString>

// "imoti.dbf": the property numbers of each subcompartment, held open with the project.
DbfTable &imotiTable();

bool OpenImotiTable(const QString &folder);
bool CreateImotiTable(const QString &folder);
void CloseImotiTable();

bool ImotiExists(quint16 otd, const QString &name, const QString &number);
bool HasImoti(quint16 otd, const QString &name);
// The property numbers of the subcompartment in table order, joined by ", ".
QString GetImotiList(quint16 otd, const QString &name);
