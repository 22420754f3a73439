#pragma once

#include <QByteArray>
#include <QPaintDevice>
#include <QString>

#include <functional>
#include <memory>

class PdfPaintEngine;

// Pages that QPainter draws into and that come out as one PDF document: lines, filled
// shapes and texts, the texts in the page's TrueType fonts, embedded with the glyphs
// they use and a map back to the characters, so that a reader shows and finds the text.
// Each painter from begin to end is one page. Coordinates are points (72 to the inch),
// from the top left corner. Images are not kept.
//
// It does the work of a general PDF writer that a page of a few hundred texts does
// not need: a font's tables are read once for every document, and a page costs its
// drawing, its font programs cut to its glyphs and their compression.
class PdfPaintDevice : public QPaintDevice {
public:
    static constexpr int kUnitsPerInch = 72;

    // Takes the bytes of the document in order; false when they could not be written.
    using Output = std::function<bool(const QByteArray &)>;

    PdfPaintDevice(double widthMm, double heightMm);
    // A document written as it is drawn: its beginning at once, each page as its painter
    // ends, the rest (fonts, page tree, cross-references) by finish(). Only the page
    // being drawn and the glyphs used so far are held.
    PdfPaintDevice(double widthMm, double heightMm, Output out);
    ~PdfPaintDevice() override;

    QPaintEngine *paintEngine() const override;
    // The whole document of the pages drawn so far (not for a written one).
    QByteArray document(const QString &title, const QString &creator) const;
    // Ends a written document; false when a write failed, now or before.
    bool finish(const QString &title, const QString &creator);
    // Whether a write of a written document has failed.
    bool failed() const;
    int pageCount() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    std::unique_ptr<PdfPaintEngine> engine_;
    double widthMm_;
    double heightMm_;
};
