#include "core/forms/ProgramStyle.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>
#include <array>

ProgramStyle::ProgramStyle(QStyle *base)
    : QProxyStyle(base), framelessPanelIsBase_(base && base->name().compare(u"fusion", Qt::CaseInsensitive) == 0)
{
}

void ProgramStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                      const QWidget *widget) const
{
    if (control == CC_ScrollBar && option && painter && option->rect.height() > kBandHeight
        && paintInBands(*option, *painter, widget))
        return;
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

void ProgramStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const
{
    if (element == PE_PanelLineEdit && option && painter && widget && widget->testAttribute(Qt::WA_OpaquePaintEvent)) {
        // Fusion paints a frameless panel as its base colour alone, over all of it: an
        // opaque one covers the backdrop, and the style's save, fill and restore are one fill.
        const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
        const QBrush &base = option->palette.base();
        if (frame && frame->lineWidth == 0 && framelessPanelIsBase_ && base.style() == Qt::SolidPattern
            && base.color().alpha() == 255) {
            painter->fillRect(option->rect, base);
            return;
        }
        // The nearest parent that paints a background is what shows through.
        const QWidget *below = widget->parentWidget();
        while (below && !below->autoFillBackground() && !below->isWindow())
            below = below->parentWidget();
        const QBrush backdrop = below ? below->palette().brush(below->backgroundRole()) : QBrush();
        if (frame && paintCachedFrame(element, *frame, *painter, widget, backdrop))
            return;
        if (below)
            painter->fillRect(option->rect, backdrop);
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

namespace {

// The raster image a painter paints into, when its pixels are the painter's one for one:
// whole-pixel offsets, painted opaque and over; offset is where the painter's origin lies.
QImage *rasterTarget(QPainter &painter, QPoint &offset)
{
    QPaintEngine *engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || painter.opacity() != 1.0
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return nullptr;
    QPaintDevice *device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    auto *target = static_cast<QImage *>(device);
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxTranslate || target->devicePixelRatio() != 1.0)
        return nullptr;
    offset = QPoint(int(transform.dx()), int(transform.dy()));
    if (offset.x() != transform.dx() || offset.y() != transform.dy())
        return nullptr;
    return target;
}

// What a framed panel's pixels depend on: its kind, size, state and colours, and what lies
// beneath.
struct PanelKey {
    int element = 0;
    QSize size;
    int state = 0;
    int lineWidth = 0;
    int direction = 0;
    int format = 0;
    QRgb backdrop = 0;
    std::array<QRgb, QPalette::NColorRoles> colours {};

    bool operator==(const PanelKey &other) const = default;
};

size_t qHash(const PanelKey &key, size_t seed = 0)
{
    seed = qHashMulti(seed, key.element, key.size.width(), key.size.height(), key.state, key.lineWidth, key.direction,
                      key.format, key.backdrop);
    return qHashRange(key.colours.begin(), key.colours.end(), seed);
}

// The panels painted, shared by all framed line edits and status bar panels: a grid of
// them shows a few sizes in a few colours. Emptied when it grows large.
QHash<PanelKey, QImage> &cachedPanels()
{
    static auto *panels = new QHash<PanelKey, QImage>; // never destroyed: a paint may come late
    return *panels;
}

} // namespace

bool ProgramStyle::paintCachedFrame(PrimitiveElement element, const QStyleOptionFrame &option, QPainter &painter,
                                    const QWidget *widget, const QBrush &backdrop) const
{
    // A framed panel strokes its rounded outline, antialiased, on every paint: the same
    // pixels for every cell of a row. Over a plain opaque backdrop its whole rectangle is
    // known, so a copy painted once puts back exactly those pixels.
    if (option.lineWidth <= 0 || option.rect.isEmpty() || backdrop.style() != Qt::SolidPattern
        || backdrop.color().alpha() != 255)
        return false;
    QPoint offset;
    QImage *target = rasterTarget(painter, offset);
    if (!target)
        return false;
    PanelKey key;
    key.element = int(element);
    key.size = option.rect.size();
    key.state = int(option.state);
    key.lineWidth = option.lineWidth;
    key.direction = int(option.direction);
    key.format = int(target->format());
    key.backdrop = backdrop.color().rgba();
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const QBrush &brush = option.palette.brush(QPalette::ColorRole(role));
        if (brush.style() != Qt::SolidPattern && brush.style() != Qt::NoBrush)
            return false;
        key.colours[size_t(role)] = brush.color().rgba();
    }
    QHash<PanelKey, QImage> &panels = cachedPanels();
    auto found = panels.constFind(key);
    if (found == panels.cend()) {
        if (panels.size() >= kMostCachedPanels)
            panels.clear();
        QImage panel(key.size, target->format());
        {
            QPainter panelPainter(&panel);
            panelPainter.setRenderHints(painter.renderHints());
            panelPainter.fillRect(panel.rect(), backdrop);
            QStyleOptionFrame atOrigin = option;
            atOrigin.rect = panel.rect();
            QProxyStyle::drawPrimitive(element, &atOrigin, &panelPainter, widget);
        }
        found = panels.insert(key, panel);
    }
    painter.drawImage(option.rect.topLeft(), *found);
    return true;
}

bool ProgramStyle::paintInBands(const QStyleOptionComplex &option, QPainter &painter, const QWidget *widget) const
{
    QPoint offset;
    QImage *image = rasterTarget(painter, offset);
    if (!image)
        return false;
    QImage &target = *image;

    const QRect area = option.rect.translated(offset).intersected(target.rect());
    for (int top = area.top(); top <= area.bottom(); top += kBandHeight) {
        const QRect bandRect(area.left(), top, area.width(), std::min(kBandHeight, area.bottom() - top + 1));
        QImage band = target.copy(bandRect);
        {
            QPainter bandPainter(&band);
            bandPainter.setRenderHints(painter.renderHints());
            bandPainter.setFont(painter.font());
            bandPainter.setLayoutDirection(painter.layoutDirection());
            bandPainter.translate(offset - bandRect.topLeft());
            bandPainter.setBrushOrigin(painter.brushOrigin());
            QProxyStyle::drawComplexControl(CC_ScrollBar, &option, &bandPainter, widget);
        }
        // The painter's clip still decides which of the band's pixels go back.
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(bandRect.topLeft() - offset, band);
        painter.restore();
    }
    return true;
}

void installProgramStyle()
{
    QStyle *base = QStyleFactory::create(QApplication::style()->name());
    if (!base)
        return;
    QApplication::setStyle(new ProgramStyle(base));
}

void paintLineEditsOpaque(QWidget *widget)
{
    if (!widget || !dynamic_cast<const ProgramStyle *>(widget->style()))
        return;
    for (QLineEdit *edit : widget->findChildren<QLineEdit *>()) {
        // A combo box's or spin box's own edit lies on what its owner paints.
        const QWidget *owner = edit->parentWidget();
        if (owner && !owner->inherits("QComboBox") && !owner->inherits("QAbstractSpinBox"))
            edit->setAttribute(Qt::WA_OpaquePaintEvent);
    }
}
