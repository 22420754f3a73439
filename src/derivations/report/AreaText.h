#pragma once

// The area text moved to the core, where the search form shares it.
#include "core/util/AreaText.h"
