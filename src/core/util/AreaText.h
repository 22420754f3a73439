#pragma once

#include <QString>

#include <cstdint>

// An area in tenths of a hectare as hectares with one decimal ("%1.1f"), exactly and with
// the system's decimal separator: 0 is "0.0" (or "0,0").
QString formatTenths(int64_t tenths);
