#include "platform/report/ReportRenderer.h"

#include "platform/report/PreparedReport.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>

QString reportFontFamily(const QString &family)
{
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

double reportTextHeight(const ReportFont &font, double width, const QString &text, int flags)
{
    // A device of 192 dots to the inch measures in layout units.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMetre = int(kReportUnitsPerInch / 0.0254 + 0.5);
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        return image;
    }();
    QFont qfont = reportQFont(font, device);
    const QFontMetricsF metrics(qfont, &device);
    return metrics.boundingRect(QRectF(0, 0, width, 1e6), flags, text).height();
}

void drawReportPage(QPainter &painter, const PreparedPage &page)
{
    QPaintDevice *device = painter.device();
    painter.save();
    painter.resetTransform();
    painter.scale(device->logicalDpiX() / kReportUnitsPerInch, device->logicalDpiY() / kReportUnitsPerInch);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    QHash<QString, QFont> fonts;
    for (const ReportItem &item : page.items) {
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
        QString text = item.text;
        if (item.elide) {
            const QFontMetricsF metrics(font, device);
            // The blank that keeps a right-aligned value off the rule goes first.
            if (metrics.horizontalAdvance(text) > item.rect.width())
                text = metrics.elidedText(text.trimmed(), Qt::ElideRight, item.rect.width());
        }
        painter.drawText(item.rect, item.flags, text);
    }
    painter.restore();
}
