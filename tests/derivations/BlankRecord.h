#pragma once

#include "core/record/SubcompartmentRecord.h"

#include <cstring>

// A record with every byte 0.
inline TPodotdelRec blankRecord()
{
    TPodotdelRec record;
    std::memset(&record, 0, sizeof record);
    return record;
}
