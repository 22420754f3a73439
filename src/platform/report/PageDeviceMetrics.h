#pragma once

#include <QPaintDevice>

#include <optional>

// The metrics of a device that is one sheet of paper of this size, measured in units of
// which so many make an inch; none for a metric a device answers in its own way.
std::optional<int> pageDeviceMetric(QPaintDevice::PaintDeviceMetric metric, double widthMm, double heightMm,
                                    int unitsPerInch);
