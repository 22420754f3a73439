#include "core/forms/ProgramStyle.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>

ProgramStyle::ProgramStyle(QStyle *base)
    : QProxyStyle(base)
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
        // The nearest parent that paints a background is what shows through.
        const QWidget *below = widget->parentWidget();
        while (below && !below->autoFillBackground() && !below->isWindow())
            below = below->parentWidget();
        if (below)
            painter->fillRect(option->rect, below->palette().brush(below->backgroundRole()));
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

bool ProgramStyle::paintInBands(const QStyleOptionComplex &option, QPainter &painter, const QWidget *widget) const
{
    // Only where the pixels can be read back one for one: a raster image device at
    // whole-pixel offsets, painted opaque and over.
    QPaintEngine *engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || painter.opacity() != 1.0
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    QPaintDevice *device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return false;
    QImage &target = *static_cast<QImage *>(device);
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxTranslate || target.devicePixelRatio() != 1.0)
        return false;
    const QPoint offset(int(transform.dx()), int(transform.dy()));
    if (offset.x() != transform.dx() || offset.y() != transform.dy())
        return false;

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
