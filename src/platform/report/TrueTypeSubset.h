#pragma once

#include <QByteArray>
#include <QList>
#include <QRawFont>
#include <QSet>
#include <QString>

#include <memory>

// A TrueType font as a PDF embeds it: the font's own tables, read once, from which a
// document's font program is cut down to the glyphs it uses. The glyphs keep their
// numbers (the PDF addresses them by number) and their outlines; their hinting
// instructions, and the tables that serve hinting, are left out, since a page is drawn
// from the outlines at whatever size the reader needs.
class TrueTypeFont {
public:
    // The tables of the raw font; null when it is no TrueType font (no glyph table).
    static std::shared_ptr<const TrueTypeFont> fromRawFont(const QRawFont &font);

    int unitsPerEm() const { return unitsPerEm_; }
    int glyphCount() const { return glyphCount_; }
    // Advance of a glyph in font units.
    int advance(quint32 glyph) const;
    // The PostScript name, or the family and style without blanks.
    QString postScriptName() const { return postScriptName_; }
    // In font units: the box of all glyphs, ascent and descent (negative), cap height.
    int xMin() const { return xMin_; }
    int yMin() const { return yMin_; }
    int xMax() const { return xMax_; }
    int yMax() const { return yMax_; }
    int ascent() const { return ascent_; }
    int descent() const { return descent_; }
    int capHeight() const { return capHeight_; }
    double italicAngle() const { return italicAngle_; }
    bool fixedPitch() const { return fixedPitch_; }

    // A complete font program holding the outlines of these glyphs, of glyph 0 and of
    // the glyphs they are composed of; every other glyph is empty.
    QByteArray subset(const QSet<quint32> &glyphs) const;

private:
    QByteArray glyphData(quint32 glyph) const;

    QByteArray head_, hhea_, maxp_, hmtx_, loca_, glyf_, post_;
    int unitsPerEm_ = 1000;
    int glyphCount_ = 0;
    int metricCount_ = 0;
    bool longOffsets_ = false;
    QString postScriptName_;
    int xMin_ = 0, yMin_ = 0, xMax_ = 0, yMax_ = 0;
    int ascent_ = 0, descent_ = 0, capHeight_ = 0;
    double italicAngle_ = 0;
    bool fixedPitch_ = false;
};
