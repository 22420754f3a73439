/*
 * Measures and draws report text in layout units, kReportUnitsPerInch to the inch, so sizes found
 * during layout agree with what is drawn on any device. Font families are resolved once and
 * cached. Measuring uses a 1×1 image whose resolution equals the layout unit. The fitting and
 * eliding helpers work against a box that fittingBox narrows slightly. drawReportPage scales the
 * painter from layout units to the device's resolution, then draws each line and text item,
 * creating each distinct font once per page.
 */
#include "platform/report/ReportRenderer.h"

#include "platform/report/PreparedReport.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>

#include <algorithm>

QString reportFontFamily(const QString &family)
{
    // The cache lasts for the life of the process and holds every family ever asked for, so a
    // family's answer is fixed the first time it is resolved.
    static QHash<QString, QString> resolved;
    const auto known = resolved.constFind(family);
    if (known != resolved.constEnd())
        return *known;
    static const QHash<QString, QString> metricTwins{
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("helvetica"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
    };
    const QStringList installed = QFontDatabase::families();
    QString result = family;
    const QString twin = metricTwins.value(family.toLower());
    // A missing family takes its twin if that is installed, else Liberation Sans if installed,
    // else stays as asked. An installed family is still replaced by an installed twin. Example:
    // "Arial" resolves to Liberation Sans whenever Liberation Sans is installed, whether or not
    // Arial is.
    if (!installed.contains(family, Qt::CaseInsensitive)) {
        if (!twin.isEmpty() && installed.contains(twin))
            result = twin;
        else if (installed.contains(QStringLiteral("Liberation Sans")))
            result = QStringLiteral("Liberation Sans");
    } else if (!twin.isEmpty() && installed.contains(twin)) {
        // A font configuration may list "Arial" as an alias of another face; the twin
        // is the one whose widths match the layout.
        result = twin;
    }
    resolved.insert(family, result);
    return result;
}

QFont reportQFont(const ReportFont &font, const QPaintDevice &device)
{
    QFont qfont(reportFontFamily(font.family));
    // The painter works in layout units: a point is 192 / 72 units whatever the device.
    qfont.setPointSizeF(font.pointSize * kReportUnitsPerInch / device.logicalDpiY());
    qfont.setBold(font.bold);
    qfont.setItalic(font.italic);
    qfont.setUnderline(font.underline);
    qfont.setHintingPreference(QFont::PreferNoHinting);
    qfont.setKerning(false);
    return qfont;
}

namespace {

// A device of 192 dots to the inch measures in layout units.
const QPaintDevice &measuringDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        // Dots per metre from units per inch: 192 / 0.0254 ≈ 7559.06, rounded to 7559.
        const int dotsPerMetre = int(kReportUnitsPerInch / 0.0254 + 0.5);
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        return image;
    }();
    return device;
}

QFontMetricsF measuringMetrics(const ReportFont &font)
{
    const QPaintDevice &device = measuringDevice();
    return QFontMetricsF(reportQFont(font, device), &device);
}

} // namespace

QSizeF reportTextSize(const ReportFont &font, double width, const QString &text, int flags)
{
    // Without word wrap a box 1e6 units wide never breaks a line. The 1e6 height leaves the height
    // unbounded either way.
    const double room = flags & Qt::TextWordWrap ? width : 1e6;
    return measuringMetrics(font).boundingRect(QRectF(0, 0, room, 1e6), flags, text).size();
}

QRectF reportTextRect(const ReportFont &font, const QRectF &rect, const QString &text, int flags)
{
    return measuringMetrics(font).boundingRect(rect, flags, text);
}

double reportTextHeight(const ReportFont &font, double width, const QString &text, int flags)
{
    return reportTextSize(font, width, text, flags).height();
}

namespace {

QSizeF fittingBox(const QSizeF &box)
{
    // The width is cut by 0.3 % and then by one unit; the height gets half a unit of slack.
    // Example: 200 × 40 becomes 198.4 × 40.5.
    return QSizeF(box.width() * 0.997 - 1, box.height() + 0.5);
}

} // namespace

bool reportTextFits(const ReportFont &font, const QSizeF &box, const QString &text, int flags, bool widthOnly)
{
    const QSizeF room = fittingBox(box);
    const QSizeF used = reportTextSize(font, room.width(), text, flags);
    return used.width() <= room.width() && (widthOnly || used.height() <= room.height());
}

double reportFittingPointSize(const ReportFont &font, const QSizeF &box, const QStringList &texts, int flags,
                              bool widthOnly, double smallest)
{
    ReportFont sized = font;
    // The floor never rises above the starting size. A font already at or below the floor is
    // returned at its own size without being tested.
    const double floor = std::min(smallest, font.pointSize);
    const auto allFit = [&] {
        return std::all_of(texts.begin(), texts.end(), [&](const QString &text) {
            return reportTextFits(sized, box, text, flags, widthOnly);
        });
    };
    // The size steps down by half a point, clamped at the floor. Example: 10 pt with floor 6 tries
    // 10, 9.5, 9 … and stops at the first size where all texts fit, or at 6. An empty list fits at
    // once.
    while (sized.pointSize > floor && !allFit())
        sized.pointSize = std::max(floor, sized.pointSize - 0.5);
    return sized.pointSize;
}

QString reportElidedText(const ReportFont &font, const QSizeF &fullBox, const QString &text, int flags,
                         Qt::TextElideMode mode)
{
    const QSizeF box = fittingBox(fullBox);
    const QFontMetricsF metrics = measuringMetrics(font);
    const QChar ellipsis(0x2026);
    if (!(flags & Qt::TextWordWrap)) {
        QStringList lines = text.split(QLatin1Char('\n'));
        // At least one line is kept even when the box is lower than one line spacing. Lines beyond
        // the room are dropped, and the last kept line gets the ellipsis.
        const int room = std::max(1, int(box.height() / metrics.lineSpacing()));
        if (lines.size() > room) {
            lines = lines.mid(0, room);
            lines.last() += ellipsis;
        }
        // Any line still wider than the box is elided on its own in the requested mode, including
        // the one that just received an ellipsis.
        for (QString &line : lines)
            if (metrics.horizontalAdvance(line) > box.width())
                line = metrics.elidedText(line, mode, box.width());
        return lines.join(QLatin1Char('\n'));
    }
    // The longest beginning that, with the ellipsis, wraps into the box.
    const auto fits = [&](qsizetype length) {
        const QString candidate = text.left(length).trimmed() + ellipsis;
        const QRectF used = metrics.boundingRect(QRectF(0, 0, box.width(), 1e6), flags, candidate);
        return used.height() <= box.height() && used.width() <= box.width();
    };
    // Binary search for the longest prefix length in 0..size that fits. The middle rounds up so
    // that low always advances. Example: size 10 first tests 5; if 5 fits, low becomes 5 and the
    // next test is 8. Length 0 is never tested, so when nothing fits the result is the ellipsis
    // alone.
    qsizetype low = 0;
    qsizetype high = text.size();
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (fits(middle))
            low = middle;
        else
            high = middle - 1;
    }
    return text.left(low).trimmed() + ellipsis;
}

void drawReportPage(QPainter &painter, const PreparedPage &page)
{
    QPaintDevice *device = painter.device();
    painter.save();
    painter.resetTransform();
    // Converts layout units to device dots. Example: on a 600 dpi printer one unit is 600 / 192 =
    // 3.125 dots.
    painter.scale(device->logicalDpiX() / kReportUnitsPerInch, device->logicalDpiY() / kReportUnitsPerInch);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    QHash<QString, QFont> fonts;
    for (const ReportItem &item : page.items) {
        // A line item uses its rect's top-left and bottom-right corners as end points. The square
        // cap extends the line by half the pen width at each end.
        if (item.kind == ReportItem::Kind::Line) {
            QPen pen(item.color);
            pen.setWidthF(item.penWidth);
            pen.setCapStyle(Qt::SquareCap);
            painter.setPen(pen);
            painter.drawLine(item.rect.topLeft(), item.rect.bottomRight());
            continue;
        }
        painter.setPen(item.color);
        // A page holds a few fonts in many texts: each is made once.
        const QString key = QStringLiteral("%1|%2|%3%4%5")
                                .arg(item.font.family)
                                .arg(item.font.pointSize)
                                .arg(item.font.bold)
                                .arg(item.font.italic)
                                .arg(item.font.underline);
        auto cached = fonts.constFind(key);
        if (cached == fonts.constEnd())
            cached = fonts.insert(key, reportQFont(item.font, *device));
        const QFont &font = *cached;
        painter.setFont(font);
        painter.drawText(item.rect, item.flags, item.text);
    }
    // Pairs with the save above, so the caller's transform, pen, font and render hints come back
    // unchanged.
    painter.restore();
}
