#pragma once

#include <QString>

// Removes the density of every composition row without participation, in every record.
bool RemovePylnotaWithoutUchastie(const QString &projectDir, bool write = true);

// Sets the use mode of every record without use from manual modification or
// redistribution back to 1, and says in an information box how many records changed.
bool RemoveManualPolzvWithOutPolzv(const QString &projectDir, bool write = true);
