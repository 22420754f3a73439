/*
 * Answers Qt's metric queries for a page of widthMm by heightMm at unitsPerInch device units per
 * inch. A metric not covered gives nullopt.
 */
#include "platform/report/PageDeviceMetrics.h"

#include <climits>
#include <cmath>

std::optional<int> pageDeviceMetric(QPaintDevice::PaintDeviceMetric metric, double widthMm, double heightMm,
                                    int unitsPerInch)
{
    switch (metric) {
    case QPaintDevice::PdmWidth:
        // An A4 width of 210 mm at 72 units per inch gives 210 / 25.4 * 72 = 595.3, which rounds
        // to 595.
        return int(std::lround(widthMm / 25.4 * unitsPerInch));
    case QPaintDevice::PdmHeight:
        return int(std::lround(heightMm / 25.4 * unitsPerInch));
    case QPaintDevice::PdmWidthMM:
        return int(std::lround(widthMm));
    case QPaintDevice::PdmHeightMM:
        return int(std::lround(heightMm));
    case QPaintDevice::PdmNumColors:
        return INT_MAX;
    case QPaintDevice::PdmDepth:
        return 32;
    case QPaintDevice::PdmDpiX:
    case QPaintDevice::PdmDpiY:
    case QPaintDevice::PdmPhysicalDpiX:
    case QPaintDevice::PdmPhysicalDpiY:
        return unitsPerInch;
    case QPaintDevice::PdmDevicePixelRatio:
        return 1;
    case QPaintDevice::PdmDevicePixelRatioScaled:
        // This is the ratio 1 times Qt's scale factor.
        return int(QPaintDevice::devicePixelRatioFScale());
    default:
        return std::nullopt;
    }
}
