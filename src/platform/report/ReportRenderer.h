#pragma once

#include "platform/report/ReportModel.h"

#include <QFont>
#include <QString>

class QPainter;
class QPaintDevice;
struct PreparedPage;

// The family a report font is drawn with: the design fonts of Windows are replaced by
// their metric-compatible Liberation fonts, so texts keep the widths they were laid
// out for.
QString reportFontFamily(const QString &family);

// The font for drawing on a painter whose coordinates are layout units.
QFont reportQFont(const ReportFont &font, const QPaintDevice &device);

// The height in layout units that the text takes when wrapped to the width.
double reportTextHeight(const ReportFont &font, double width, const QString &text, int flags);

// Draws one page filling the paint device's full page, the paper's corner at the
// device's origin. The painter's transform is set and restored.
void drawReportPage(QPainter &painter, const PreparedPage &page);
