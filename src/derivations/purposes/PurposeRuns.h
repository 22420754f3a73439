#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// The runs over the purposes of every record of a project (or of the marked ones):
// deleting one purpose, deleting repeated purposes, replacing one purpose, adding one.
// Purposes are chosen by their PRINT texts, the codes are those of the "nzn" group. Each
// reports its changes in the message window, or in an information box when nothing
// matched; false when it did not start or stopped on a file.

bool DeleteNZN(const QString &projectDir, uint16_t code, const QString &text, bool markedOnly, bool write = true);
// Every record takes part; repetitions are of codes 1 .. the largest "nzn" code.
bool DeleteDuplicatedNZN(const QString &projectDir, bool write = true);
bool ReplaceNZN(const QString &projectDir, uint16_t oldCode, const QString &oldText, uint16_t newCode,
                const QString &newText, bool markedOnly, bool write = true);
// Records whose ten slots are full are listed in the message window, also when the
// purpose could be added nowhere.
bool AddNZN(const QString &projectDir, uint16_t code, const QString &text, bool markedOnly, bool leading,
            bool write = true);

// The items of a purpose combo: "-", then the PRINT texts of the "nzn" entries with a code
// and a text other than "-", sorted.
QStringList purposeComboItems();

// The code of a chosen purpose text; 0 with the message "Не е открит код за
// предназначение "…"!" when the group has none.
uint16_t purposeCode(const QString &text, QString &error);

// The checks of a replacement, in their order: a purpose chosen, both texts with a code,
// two different purposes. Empty when the run may start.
QString checkPurposeReplace(int oldIndex, const QString &oldText, const QString &newText);
