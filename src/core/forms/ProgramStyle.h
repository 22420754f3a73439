#pragma once

#include <QProxyStyle>
#include <QStyleOptionFrame>

// The platform's own style, with tall vertical scroll bars painted in bands. Qt's raster
// engine hands every fill of 96 or more scan lines to its thread pool and waits for it,
// which for the one-pixel lines and thin gradients of a scroll bar costs far more than
// the pixels; a band is painted on the calling thread into a copy of its pixels and put
// back, giving the same pixels. A horizontal bar is left whole: cutting its lines
// across moves their end pixels.
class ProgramStyle : public QProxyStyle
{
public:
    // Takes ownership of base.
    explicit ProgramStyle(QStyle *base);

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    // A line edit marked opaque gets what its parents would paint beneath it first: the
    // platform style's panel leaves the rounded corners of a framed edit to them.
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

    // Paints a framed primitive as the platform style does over a plain opaque backdrop,
    // from a copy painted once for its size, state and colours; false, and nothing
    // painted, when the painter or the backdrop does not allow it.
    bool paintCachedFrame(PrimitiveElement element, const QStyleOptionFrame &option, QPainter &painter,
                          const QWidget *widget, const QBrush &backdrop) const;

    // Below the raster engine's threshold for handing a fill to its threads.
    static constexpr int kBandHeight = 64;
    // Framed panels kept painted, some 4 KB each.
    static constexpr qsizetype kMostCachedPanels = 1024;

private:
    bool paintInBands(const QStyleOptionComplex &option, QPainter &painter, const QWidget *widget) const;

    // The base style paints a frameless line edit panel as a fill of its base colour.
    bool framelessPanelIsBase_ = false;
};

// Puts ProgramStyle over the style the application was started with.
void installProgramStyle();

// Marks the line edits inside widget opaque when ProgramStyle paints them, giving the
// same pixels: a record shown on the description form changes some seventy fields, and
// Qt then paints just those, without the panels beneath each and the region work of
// clipping the panels around them.
void paintLineEditsOpaque(QWidget *widget);
