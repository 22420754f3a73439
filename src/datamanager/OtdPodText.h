#pragma once

#include <QString>

// "<compartment>:<subcompartment>" as the user types it, for example "1:а": longer
// than two characters, a whole number up to 9999 before the first colon (the check
// does not look below 1) and a known subcompartment name, exactly, after it.
bool IsValidOtdPod(const QString &text);
