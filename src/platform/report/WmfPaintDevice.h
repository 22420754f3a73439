#pragma once

#include <QByteArray>
#include <QPaintDevice>

#include <memory>

class WmfPaintEngine;

// A page that QPainter draws into and that comes out as a placeable Windows metafile
// (16-bit WMF with the Aldus header), as Windows programs read it: lines, rectangles
// and polygons with GDI pens and brushes, and texts as text records in Windows-1251
// with Cyrillic fonts. Images are not kept. Coordinates are twips (1440 to the inch).
class WmfPaintDevice : public QPaintDevice {
public:
    static constexpr int kUnitsPerInch = 1440;

    WmfPaintDevice(double widthMm, double heightMm);
    ~WmfPaintDevice() override;

    QPaintEngine *paintEngine() const override;
    // The whole file; complete once the painter has ended.
    QByteArray metafile() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    std::unique_ptr<WmfPaintEngine> engine_;
    double widthMm_;
    double heightMm_;
};
