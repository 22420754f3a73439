#pragma once

#include "platform/DbfTable.h"

#include <QString>
#include <QStringList>

#include <array>

// The project's list of cutting-code replacement rules, "vsrepmap.dbf": an old cutting
// code, optionally with a second old code of a combination, mapped to a new code (0: the
// old cutting is deleted). Rows keep the order in which they were entered.

inline constexpr char kCuttingRulesFile[] = "vsrepmap.dbf";
inline constexpr char kCuttingRulesCaption[] = "Промяна на видове сечи";

struct CuttingRule {
    int oldVs1 = 0;
    int oldVs2 = 0; // 0: the rule has one old code (the field is left blank)
    int newVs1 = 0;
};

// The fixed rules for the old cutting codes, in the order they are appended.
extern const std::array<CuttingRule, 39> kOldCuttingRules;

QString cuttingRulesPath(const QString &projectDir);
DbfFieldList cuttingRulesFields();

// Replaces the file of the folder with an empty list. False with the message of the
// step that failed (the old file not deleted, the new one not created).
bool CreateSechReplaceMapTable(const QString &projectDir, QString &error);
// Opens the folder's list for editing; a missing file is reported, never created here.
bool OpenSechReplaceMapTable(DbfTable &table, const QString &projectDir, QString &error);

// The meaning of one row in words: "old1, old2 -> new", the new code's text being
// "изтриване" for 0.
QString SechReplaceInfo(const DbfRow &row);

// The findings of the check of every live row against the "vs" group, in table order
// ("ред %d" counts the rows from 1); empty when the list may be used.
QStringList CheckSechReplaceMapTable(const DbfTable &table);

// Appends the fixed rules after the rows the list holds, or in place of replacing (the
// rows the user agreed to delete, as liveRowBytes() read them). The list is written whole:
// false with the message when it could not be, the old list then kept as it was.
bool appendOldCuttingRules(DbfTable &table, const QList<QByteArray> *replacing, QString &error);
