#pragma once

#include "platform/report/ReportModel.h"

#include <QFont>
#include <QRectF>
#include <QSizeF>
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

// The size in layout units that the text takes, wrapped to the width where the flags
// ask for word wrap.
QSizeF reportTextSize(const ReportFont &font, double width, const QString &text, int flags);
// Where in the rectangle the text's lines stand, as drawn with the flags.
QRectF reportTextRect(const ReportFont &font, const QRectF &rect, const QString &text, int flags);
double reportTextHeight(const ReportFont &font, double width, const QString &text, int flags);
// Whether the text drawn with the flags keeps to the box: to its width, and to its height
// unless only the width counts. The box is taken a little narrower than it is, so that a
// printer, which measures its fonts at its own resolution, breaks the lines alike.
bool reportTextFits(const ReportFont &font, const QSizeF &box, const QString &text, int flags,
                    bool widthOnly = false);
// The largest size, from the font's own down to the floor (or the font's own size when
// smaller) in half points, at which every one of the texts fits the box; the floor when
// none does.
double reportFittingPointSize(const ReportFont &font, const QSizeF &box, const QStringList &texts, int flags,
                              bool widthOnly = false, double floor = kReportMinPointSize);
// The text cut to the box, ending in an ellipsis: a line that does not wrap to the
// width, wrapped text to the lines the height holds.
QString reportElidedText(const ReportFont &font, const QSizeF &box, const QString &text, int flags,
                         Qt::TextElideMode mode = Qt::ElideRight);

// Draws one page filling the paint device's full page, the paper's corner at the
// device's origin. The painter's transform is set and restored.
void drawReportPage(QPainter &painter, const PreparedPage &page);
