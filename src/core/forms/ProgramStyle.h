#pragma once

#include <QProxyStyle>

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

    // Below the raster engine's threshold for handing a fill to its threads.
    static constexpr int kBandHeight = 64;

private:
    bool paintInBands(const QStyleOptionComplex &option, QPainter &painter, const QWidget *widget) const;
};

// Puts ProgramStyle over the style the application was started with.
void installProgramStyle();
