#pragma once

#include "core/app/Options.h"
#include "core/app/Settings.h"

// The stored options as the program starts with them; tests share these globals.
inline void restoreStartOptions()
{
    SetDefaultColors();
    KloniMode = 2;
    AutoLoadLastProject = 0;
    FilterUniqueActive = 1;
    FilterUnique.fill(1);
}
