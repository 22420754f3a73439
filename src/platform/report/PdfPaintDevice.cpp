/*
 * Turns QPainter calls into the content of PDF pages and assembles them into one document.
 * PdfPaintEngine writes each drawing call as PDF operators into the current page, and each painter
 * from begin to end adds one page. Without an output, finished pages are kept and document()
 * writes the whole file at once. With an output given through streamTo, PdfObjectWriter sends each
 * page as it ends, and finishStream then writes the catalogue, page tree, information, fonts and
 * cross-reference table. Text uses faces collected across all pages, which are embedded at the end
 * as subset TrueType fonts with a map from glyphs back to characters.
 */
#include "platform/report/PdfPaintDevice.h"

#include "platform/report/PageDeviceMetrics.h"
#include "platform/report/TrueTypeSubset.h"

#include <QHash>
#include <QMap>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPolygonF>
#include <QRawFont>
#include <QTextItem>

#include <zlib.h>

#include <cmath>
#include <vector>

namespace {

// A number as PDF writes it: at most three decimals, no trailing zeros.
QByteArray pdfNumber(double value)
{
    // Anything under half a thousandth prints as "0", so a tiny negative value never comes out as
    // "-0".
    if (std::abs(value) < 0.0005)
        return "0";
    // With three fixed decimals the text always has a point, so chopping zeros stops there: 2.0
    // gives "2.000", then "2.", then "2"; 1.25 gives "1.250", then "1.25".
    QByteArray text = QByteArray::number(value, 'f', 3);
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    return text;
}

QByteArray colourOperands(const QColor &colour)
{
    // The components run from 0 to 1, as the PDF rg and RG operators take them.
    return pdfNumber(colour.redF()) + ' ' + pdfNumber(colour.greenF()) + ' ' + pdfNumber(colour.blueF());
}

// A stream compressed for the Flate filter. One compressor is kept for the program's
// life: setting one up and freeing it for each of a page's few streams cost more than
// the compression itself.
QByteArray flate(const QByteArray &data)
{
    struct Compressor {
        z_stream stream{};
        bool ready = deflateInit(&stream, Z_DEFAULT_COMPRESSION) == Z_OK;
        ~Compressor()
        {
            if (ready)
                deflateEnd(&stream);
        }
    };
    // A function-local static is set up on the first call, and its destructor ends the compressor
    // at program exit.
    static Compressor compressor;
    z_stream &z = compressor.stream;
    // The reset makes each call produce a complete, independent zlib stream; the fallback covers
    // an initialisation or reset that failed.
    if (!compressor.ready || deflateReset(&z) != Z_OK)
        return qCompress(data).mid(4); // the same stream, without qCompress's length
    // deflateBound is the largest output one Z_FINISH call can produce, so a single deflate call
    // finishes the stream.
    QByteArray packed(qsizetype(deflateBound(&z, uLong(data.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(packed.data());
    z.avail_out = uInt(packed.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END)
        return qCompress(data).mid(4);
    // The buffer is cut back to the bytes actually written, that is its size minus the output
    // space left unused.
    packed.resize(packed.size() - qsizetype(z.avail_out));
    return packed;
}

QByteArray hex4(quint32 value)
{
    // Glyph 42 gives "2a", then "002A"; a value above 0xFFFF keeps all its digits and so comes out
    // longer than four.
    return QByteArray::number(value, 16).rightJustified(4, '0').toUpper();
}

// A font's tables, read once for every document that uses the face.
std::shared_ptr<const TrueTypeFont> fontProgram(const QRawFont &raw)
{
    // The result of fromRawFont is cached whatever it is, an empty pointer included, so each
    // face's tables are read at most once.
    static QHash<QString, std::shared_ptr<const TrueTypeFont>> programs;
    const QString key = raw.familyName() + QLatin1Char('|') + raw.styleName() + QLatin1Char('|')
        + QString::number(int(raw.weight())) + QLatin1Char('|') + QString::number(int(raw.style()));
    auto found = programs.constFind(key);
    if (found == programs.constEnd())
        found = programs.insert(key, TrueTypeFont::fromRawFont(raw));
    return *found;
}

// The face a painter's font is drawn in, found once per font.
QRawFont rawFontOf(const QFont &font)
{
    static QHash<QString, QRawFont> faces;
    const QString key = font.key();
    auto found = faces.constFind(key);
    if (found == faces.constEnd())
        found = faces.insert(key, QRawFont::fromFont(font));
    return *found;
}

} // namespace

class PdfObjectWriter;

// Records the painter's state (pen, brush, transform, clip) and appends PDF operators for each
// drawing call to the current page's content; the faces it collects serve every page.
class PdfPaintEngine : public QPaintEngine {
public:
    // By claiming every feature, the engine has QPainter hand its calls here instead of converting
    // them first.
    PdfPaintEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    using QPaintEngine::drawLines;
    using QPaintEngine::drawPolygon;
    using QPaintEngine::drawRects;

    bool begin(QPaintDevice *device) override;
    bool end() override;
    void updateState(const QPaintEngineState &state) override;
    // The pages hold no images.
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawLines(const QLineF *lines, int lineCount) override;
    void drawRects(const QRectF *rects, int rectCount) override;
    void drawPolygon(const QPointF *points, int pointCount, PolygonDrawMode mode) override;
    void drawPath(const QPainterPath &path) override;
    void drawTextItem(const QPointF &p, const QTextItem &textItem) override;
    Type type() const override { return QPaintEngine::User; }

    QByteArray document(const QString &title, const QString &creator) const;
    // The page's size in points; its height turns the painter's top-down coordinates up.
    void setPageSize(double widthPt, double heightPt)
    {
        widthPt_ = widthPt;
        pageHeight_ = heightPt;
    }
    // Each page goes to out as it is finished, and is not kept.
    void streamTo(PdfPaintDevice::Output out);
    bool finishStream(const QString &title, const QString &creator);
    bool streamFailed() const;
    int pageCount() const { return pageCount_; }

private:
    struct Face {
        std::shared_ptr<const TrueTypeFont> program;
        int number; // its resource name is /F<number>
        QMap<quint32, QChar> glyphs; // glyph drawn → the character it stands for
    };

    QPointF toPage(const QPointF &logical) const;
    // The transform's linear scale: a uniform scale of 2 has determinant 4, and its square root
    // gives 2 back.
    double scale() const { return std::sqrt(std::abs(transform_.determinant())); }
    // Opens a graphics state with the clip in force; closed by "Q".
    void beginShape();
    void appendPath(const QPolygonF &devicePolygon, bool close);
    void strokeState();
    Face *faceOf(const QRawFont &raw);

    static void writeHeader(PdfObjectWriter &writer);
    void writePage(PdfObjectWriter &writer, int index, const QByteArray &content) const;
    void writeRest(PdfObjectWriter &writer, int pageCount, const QString &title, const QString &creator) const;

    double widthPt_ = 0;
    double pageHeight_ = 0;
    // The content stream of the page being drawn, emptied by begin and end.
    QByteArray page_;
    // Finished pages, kept only when no output stream is set.
    QList<QByteArray> pages_;
    // Counts the pages ended in both modes; in a streamed document it numbers each page's objects.
    int pageCount_ = 0;
    std::unique_ptr<PdfObjectWriter> stream_;
    std::vector<Face> faces_;
    // Maps a face's family and style name to its position in faces_.
    QHash<QString, int> faceIndex_;
    QPen pen_;
    QBrush brush_;
    QTransform transform_;
    bool clipOn_ = false;
    // The clip is mapped when it is set, so a later change of transform does not move it.
    QPainterPath clip_; // device coordinates
};

bool PdfPaintEngine::begin(QPaintDevice *)
{
    // Only per-page state is reset; faces_ is kept, because every page shares the one font
    // resource object.
    page_.clear();
    pen_ = QPen();
    brush_ = QBrush();
    transform_ = QTransform();
    clipOn_ = false;
    clip_ = QPainterPath();
    setActive(true);
    return true;
}

bool PdfPaintEngine::end()
{
    // A streamed page is written at once as objects 5 + 2i and 6 + 2i, where i is the number of
    // pages ended before it.
    if (stream_)
        writePage(*stream_, pageCount_, page_);
    else
        pages_.append(page_);
    ++pageCount_;
    page_.clear();
    setActive(false);
    return true;
}

void PdfPaintEngine::updateState(const QPaintEngineState &state)
{
    const QPaintEngine::DirtyFlags flags = state.state();
    if (flags & DirtyTransform)
        transform_ = state.transform();
    if (flags & DirtyPen)
        pen_ = state.pen();
    if (flags & DirtyBrush)
        brush_ = state.brush();
    // NoClip drops the clip; an intersection with a clip already on narrows it; every other
    // operation, or an intersection with no clip on, replaces it.
    const auto clipTo = [this](const QPainterPath &path, Qt::ClipOperation operation) {
        const QPainterPath mapped = transform_.map(path);
        if (operation == Qt::NoClip) {
            clipOn_ = false;
            clip_ = QPainterPath();
        } else if (operation == Qt::IntersectClip && clipOn_) {
            clip_ = clip_.intersected(mapped);
        } else {
            clip_ = mapped;
            clipOn_ = true;
        }
    };
    if (flags & DirtyClipPath)
        clipTo(state.clipPath(), state.clipOperation());
    if (flags & DirtyClipRegion) {
        QPainterPath path;
        // The region's rectangles are merged into one path, which then follows the same rules as a
        // clip path.
        for (const QRect &rect : state.clipRegion())
            path.addRect(rect);
        clipTo(path, state.clipOperation());
    }
    if (flags & DirtyClipEnabled)
        clipOn_ = state.isClipEnabled() && !clip_.isEmpty();
}

QPointF PdfPaintEngine::toPage(const QPointF &logical) const
{
    const QPointF d = transform_.map(logical);
    // PDF's origin is at the bottom left with y going up: on a page 842 points high, device y 100
    // becomes 742.
    return {d.x(), pageHeight_ - d.y()};
}

void PdfPaintEngine::appendPath(const QPolygonF &polygon, bool close)
{
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        const QPointF &p = polygon.at(i);
        // The points are already in device coordinates, so only y is flipped; the first point
        // starts the subpath and each later one adds a line.
        page_ += pdfNumber(p.x()) + ' ' + pdfNumber(pageHeight_ - p.y()) + (i == 0 ? " m\n" : " l\n");
    }
    if (close)
        page_ += "h\n";
}

void PdfPaintEngine::beginShape()
{
    // Every shape is drawn inside q … Q, so its clip and colours end with it and do not carry over
    // to the next shape.
    page_ += "q\n";
    if (!clipOn_)
        return;
    for (const QPolygonF &polygon : clip_.toSubpathPolygons())
        appendPath(polygon, true);
    // W sets the clip from the path under the nonzero rule, and n ends the path without painting
    // it.
    page_ += "W n\n";
}

void PdfPaintEngine::strokeState()
{
    // A width of 0 asks the reader for its thinnest line; any other pen width is scaled by the
    // transform.
    const double width = pen_.isCosmetic() ? 0 : pen_.widthF() * scale();
    // Flat maps to butt (0), Round to 1, and anything else to projecting square (2); joins are
    // Round 1, Bevel 2, and otherwise miter 0.
    const int cap = pen_.capStyle() == Qt::FlatCap ? 0 : pen_.capStyle() == Qt::RoundCap ? 1 : 2;
    const int join = pen_.joinStyle() == Qt::RoundJoin ? 1 : pen_.joinStyle() == Qt::BevelJoin ? 2 : 0;
    page_ += pdfNumber(width) + " w " + QByteArray::number(cap) + " J " + QByteArray::number(join) + " j "
        + colourOperands(pen_.color()) + " RG\n";
}

// A line is filled as the outline of its stroke, as Qt's own PDF writer draws it, so that
// a reader shows a thin rule as thin at any zoom; a cosmetic pen is stroked at the
// thinnest width the reader draws.
void PdfPaintEngine::drawLines(const QLineF *lines, int lineCount)
{
    if (pen_.style() == Qt::NoPen || lineCount <= 0)
        return;
    beginShape();
    if (pen_.isCosmetic()) {
        strokeState();
        for (int i = 0; i < lineCount; ++i) {
            const QPointF a = toPage(lines[i].p1());
            const QPointF b = toPage(lines[i].p2());
            page_ += pdfNumber(a.x()) + ' ' + pdfNumber(a.y()) + " m " + pdfNumber(b.x()) + ' ' + pdfNumber(b.y())
                + " l\n";
        }
        page_ += "S\nQ\n";
        return;
    }
    // The outlines are filled rather than stroked, so the pen's colour becomes the fill colour.
    page_ += colourOperands(pen_.color()) + " rg\n";
    QPainterPathStroker stroker(pen_);
    for (int i = 0; i < lineCount; ++i) {
        const QLineF &line = lines[i];
        // A flat cap adds nothing at the ends, while a square cap reaches out by half the width: a
        // line from (0,10) to (100,10) with width 2 and a square cap becomes the rectangle from
        // (-1,9) to (101,11).
        const double half = pen_.widthF() / 2;
        const double capped = pen_.capStyle() == Qt::FlatCap ? 0 : half;
        QPainterPath outline;
        // A round cap cannot be a rectangle, and neither can a slanted line; both take the
        // stroker's outline.
        if (pen_.capStyle() != Qt::RoundCap && (line.dx() == 0 || line.dy() == 0)) {
            // The common rule across or down the page: its rectangle.
            const QRectF span = QRectF(line.p1(), line.p2()).normalized();
            outline.addRect(line.dy() == 0 ? span.adjusted(-capped, -half, capped, half)
                                           : span.adjusted(-half, -capped, half, capped));
        } else {
            QPainterPath path(line.p1());
            path.lineTo(line.p2());
            outline = stroker.createStroke(path);
        }
        // The outline is built in logical coordinates and mapped afterwards, so the pen's width
        // scales with the transform.
        for (const QPolygonF &polygon : transform_.map(outline).toSubpathPolygons())
            appendPath(polygon, true);
    }
    page_ += "f\nQ\n";
}

void PdfPaintEngine::drawRects(const QRectF *rects, int rectCount)
{
    for (int i = 0; i < rectCount; ++i) {
        // A QPolygonF built from a rectangle holds its four corners plus the first corner again,
        // so the shape is closed.
        const QPolygonF polygon(rects[i]);
        drawPolygon(polygon.constData(), int(polygon.size()), OddEvenMode);
    }
}

void PdfPaintEngine::drawPolygon(const QPointF *points, int pointCount, PolygonDrawMode mode)
{
    if (pointCount < 2)
        return;
    QPainterPath path(points[0]);
    for (int i = 1; i < pointCount; ++i)
        path.lineTo(points[i]);
    if (mode != PolylineMode)
        path.closeSubpath();
    path.setFillRule(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
    // For an open polyline the brush is cleared for the call, so the polyline is only stroked; the
    // brush is restored after.
    const QBrush brush = brush_;
    if (mode == PolylineMode)
        brush_ = Qt::NoBrush;
    drawPath(path);
    brush_ = brush;
}

void PdfPaintEngine::drawPath(const QPainterPath &path)
{
    const bool fill = brush_.style() != Qt::NoBrush;
    const bool stroke = pen_.style() != Qt::NoPen;
    if (!fill && !stroke)
        return;
    beginShape();
    if (stroke)
        strokeState();
    if (fill)
        page_ += colourOperands(brush_.color()) + " rg\n";
    const QPainterPath mapped = transform_.map(path);
    for (const QPolygonF &polygon : mapped.toSubpathPolygons())
        appendPath(polygon, polygon.isClosed());
    const bool evenOdd = path.fillRule() == Qt::OddEvenFill;
    // Filling and stroking gives B, filling alone gives f, and stroking alone gives S; the starred
    // forms use the even-odd rule.
    page_ += fill && stroke ? (evenOdd ? "B*\n" : "B\n") : fill ? (evenOdd ? "f*\n" : "f\n") : "S\n";
    page_ += "Q\n";
}

PdfPaintEngine::Face *PdfPaintEngine::faceOf(const QRawFont &raw)
{
    // Faces are told apart by family and style name only, so two weights that share both names
    // share one entry.
    const QString key = raw.familyName() + QLatin1Char('|') + raw.styleName();
    auto found = faceIndex_.constFind(key);
    if (found == faceIndex_.constEnd()) {
        std::shared_ptr<const TrueTypeFont> program = raw.isValid() ? fontProgram(raw) : nullptr;
        // Nothing is recorded for a face without a program, so the caller falls back to drawing
        // outlines.
        if (!program)
            return nullptr;
        // Face numbers start at 1, matching both the /F<number> names and the f + 1 used in
        // writeRest.
        faces_.push_back({program, int(faces_.size()) + 1, {}});
        found = faceIndex_.insert(key, int(faces_.size()) - 1);
    }
    return &faces_[size_t(*found)];
}

void PdfPaintEngine::drawTextItem(const QPointF &p, const QTextItem &textItem)
{
    const QString text = textItem.text();
    if (text.isEmpty())
        return;
    const QFont font = textItem.font();
    const QRawFont raw = rawFontOf(font);
    Face *face = faceOf(raw);
    if (!face) {
        // A face without TrueType outlines is drawn as shapes.
        QPainterPath outline;
        outline.addText(p, font, text);
        const QBrush brush = brush_;
        const QPen pen = pen_;
        brush_ = pen_.color();
        pen_ = Qt::NoPen;
        drawPath(outline);
        brush_ = brush;
        pen_ = pen;
        return;
    }
    // Each glyph index goes out as a two-byte code; under Identity-H with an identity CID-to-glyph
    // map, that code is the glyph number itself.
    const QList<quint32> glyphs = raw.glyphIndexesForString(text);
    QByteArray shown;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        const quint32 glyph = glyphs[i];
        shown += hex4(glyph);
        // A glyph is paired with the character at its own position, keeping the first one seen;
        // glyph 0 and surrogate halves are not mapped.
        if (glyph != 0 && i < text.size() && !text[i].isSurrogate() && !face->glyphs.contains(glyph))
            face->glyphs.insert(glyph, text[i]);
    }
    // The size the text was laid out in, which the font's engine may have rounded.
    const double size = raw.pixelSize() * std::abs(transform_.m22());
    // The horizontal stretch relative to the vertical: m11 1.5 with m22 1 gives 1.5 as the text
    // matrix's first entry.
    const double widthScale = transform_.m22() != 0 ? std::abs(transform_.m11() / transform_.m22()) : 1;
    const QPointF origin = toPage(p);
    beginShape();
    // The text is filled with the pen's colour, as QPainter draws text, and Tm places the baseline
    // origin at the flipped point p.
    page_ += "BT /F" + QByteArray::number(face->number) + ' ' + pdfNumber(size) + " Tf " + colourOperands(pen_.color()) + " rg " + pdfNumber(widthScale)
        + " 0 0 1 " + pdfNumber(origin.x()) + ' ' + pdfNumber(origin.y()) + " Tm <" + shown + "> Tj ET\nQ\n";
}

namespace {

QByteArray pdfStream(const QByteArray &dictionary, const QByteArray &data)
{
    const QByteArray packed = flate(data);
    // /Length is the size of the compressed bytes, which is what lies between stream and
    // endstream.
    return "<< " + dictionary + " /Length " + QByteArray::number(packed.size()) + " /Filter /FlateDecode >>\nstream\n"
        + packed + "\nendstream";
}

QByteArray pdfTextString(const QString &text)
{
    // A UTF-16BE text string behind the FEFF mark: "A" gives <FEFF0041>, and a character outside
    // the basic plane goes out as its two surrogate units.
    QByteArray hex = "<FEFF";
    for (const QChar c : text)
        hex += hex4(c.unicode());
    return hex + '>';
}

} // namespace

// Objects written one after another, each one's offset kept for the cross-reference
// table. Object 1 is the catalogue, 2 the page tree, 3 the information, 4 the fonts of
// every page; page i (from 0) is 5 + 2i with its content after it; the fonts' objects
// follow the last page. The pages can so be written as they are drawn, and the rest,
// which the pages decide, at the end.
class PdfObjectWriter {
public:
    explicit PdfObjectWriter(PdfPaintDevice::Output out) : out_(std::move(out)) {}

    // The first failed write makes ok_ false for good; every later put does nothing and keeps
    // returning false.
    bool put(const QByteArray &bytes)
    {
        if (ok_) {
            ok_ = out_(bytes);
            size_ += bytes.size();
        }
        return ok_;
    }
    void object(int number, const QByteArray &body)
    {
        // Objects can arrive out of order: in a streamed document pages 5 and 6 come first, so
        // entries 1 to 4 hold 0 until writeRest fills them.
        if (offsets_.size() < size_t(number))
            offsets_.resize(size_t(number), 0);
        offsets_[size_t(number) - 1] = size_;
        put(QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n");
    }
    void finish()
    {
        const qint64 xref = size_;
        // Entry 0 is the head of the free list; every entry is exactly 20 bytes, as the table's
        // fixed layout requires, and /Size counts entry 0 too.
        QByteArray table = "xref\n0 " + QByteArray::number(offsets_.size() + 1) + "\n0000000000 65535 f \n";
        for (const qint64 offset : offsets_)
            table += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
        table += "trailer\n<< /Size " + QByteArray::number(offsets_.size() + 1)
            + " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
        put(table);
    }
    bool ok() const { return ok_; }

private:
    PdfPaintDevice::Output out_;
    std::vector<qint64> offsets_;
    qint64 size_ = 0;
    bool ok_ = true;
};

void PdfPaintEngine::writeHeader(PdfObjectWriter &writer)
{
    // Writes the version line followed by a comment line.
    writer.put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

void PdfPaintEngine::writePage(PdfObjectWriter &writer, int index, const QByteArray &content) const
{
    // The media box is in points, as set by setPageSize.
    const QByteArray mediaBox = "[0 0 " + pdfNumber(widthPt_) + ' ' + pdfNumber(pageHeight_) + ']';
    writer.object(5 + 2 * index, "<< /Type /Page /Parent 2 0 R /MediaBox " + mediaBox
                                     + " /Resources << /Font 4 0 R >> /Contents " + QByteArray::number(6 + 2 * index)
                                     + " 0 R >>");
    writer.object(6 + 2 * index, pdfStream({}, content));
}

void PdfPaintEngine::writeRest(PdfObjectWriter &writer, int pageCount, const QString &title,
                               const QString &creator) const
{
    // Pages 0 to n-1 use objects 5 to 4 + 2n, so the fonts begin right after; each face takes five
    // objects: with 3 pages the first face starts at 11 and the second at 16.
    const int firstFace = 5 + 2 * pageCount;
    writer.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    QByteArray kids;
    for (int i = 0; i < pageCount; ++i)
        kids += QByteArray::number(5 + 2 * i) + " 0 R ";
    writer.object(2, "<< /Type /Pages /Kids [" + kids.trimmed() + "] /Count " + QByteArray::number(pageCount) + " >>");
    writer.object(3, "<< /Title " + pdfTextString(title) + " /Creator " + pdfTextString(creator) + " /Producer "
                         + pdfTextString(creator) + " >>");
    QByteArray fontResources = "<<";
    for (size_t f = 0; f < faces_.size(); ++f)
        fontResources += " /F" + QByteArray::number(f + 1) + ' ' + QByteArray::number(firstFace + 5 * int(f)) + " 0 R";
    fontResources += " >>";
    writer.object(4, fontResources);
    for (size_t f = 0; f < faces_.size(); ++f) {
        const Face &face = faces_[f];
        const TrueTypeFont &program = *face.program;
        const int base = firstFace + 5 * int(f);
        // Font sizes are given per 1000 units of the em: with 2048 units per em, an advance of
        // 1229 becomes 600.098.
        const double toThousand = 1000.0 / program.unitsPerEm();
        QSet<quint32> used;
        for (auto it = face.glyphs.constBegin(); it != face.glyphs.constEnd(); ++it)
            used.insert(it.key());
        // A subset's name begins with six capitals of its own.
        const size_t hash = qHash(program.postScriptName()) ^ qHashRange(face.glyphs.keyBegin(), face.glyphs.keyEnd());
        QByteArray tag;
        for (int k = 0; k < 6; ++k)
            tag += char('A' + (hash >> (5 * k)) % 26);
        const QByteArray name = '/' + tag + '+' + program.postScriptName().toLatin1();

        QByteArray widths = "[";
        for (auto it = face.glyphs.constBegin(); it != face.glyphs.constEnd(); ++it)
            widths += ' ' + QByteArray::number(it.key()) + " [" + pdfNumber(program.advance(it.key()) * toThousand) + ']';
        widths += " ]";

        QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                          "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                          "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                          "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
        const QList<quint32> glyphs = face.glyphs.keys();
        // The map is written in blocks of at most 100 entries: 250 glyphs give blocks of 100, 100
        // and 50.
        for (qsizetype from = 0; from < glyphs.size(); from += 100) {
            const qsizetype count = std::min<qsizetype>(100, glyphs.size() - from);
            cmap += QByteArray::number(count) + " beginbfchar\n";
            for (qsizetype i = from; i < from + count; ++i)
                cmap += '<' + hex4(glyphs[i]) + "> <" + hex4(face.glyphs.value(glyphs[i]).unicode()) + ">\n";
            cmap += "endbfchar\n";
        }
        cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";

        const QByteArray fontFile = program.subset(used);
        // Bit 4 is always set; bit 1 is added for a fixed-pitch program and bit 64 for a nonzero
        // italic angle.
        const int flags = 4 | (program.fixedPitch() ? 1 : 0) | (program.italicAngle() != 0 ? 64 : 0);
        writer.object(base, "<< /Type /Font /Subtype /Type0 /BaseFont " + name + " /Encoding /Identity-H /DescendantFonts ["
                         + QByteArray::number(base + 1) + " 0 R] /ToUnicode " + QByteArray::number(base + 4) + " 0 R >>");
        writer.object(base + 1, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + name
                             + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor "
                             + QByteArray::number(base + 2) + " 0 R /CIDToGIDMap /Identity /W " + widths + " >>");
        writer.object(base + 2, "<< /Type /FontDescriptor /FontName " + name + " /Flags " + QByteArray::number(flags)
                             + " /FontBBox [" + pdfNumber(program.xMin() * toThousand) + ' '
                             + pdfNumber(program.yMin() * toThousand) + ' ' + pdfNumber(program.xMax() * toThousand) + ' '
                             + pdfNumber(program.yMax() * toThousand) + "] /ItalicAngle "
                             + pdfNumber(program.italicAngle()) + " /Ascent " + pdfNumber(program.ascent() * toThousand)
                             + " /Descent " + pdfNumber(program.descent() * toThousand) + " /CapHeight "
                             + pdfNumber(program.capHeight() * toThousand) + " /StemV 80 /FontFile2 "
                             + QByteArray::number(base + 3) + " 0 R >>");
        // /Length1 is the uncompressed size of the font program, which the subset provides.
        writer.object(base + 3, pdfStream("/Length1 " + QByteArray::number(fontFile.size()), fontFile));
        writer.object(base + 4, pdfStream({}, cmap));
    }

    // The cross-reference table comes last, after every object's offset is known.
    writer.finish();
}

void PdfPaintEngine::streamTo(PdfPaintDevice::Output out)
{
    // The header goes out at once; this must happen before the first page ends, or that page is
    // kept in pages_ instead.
    stream_ = std::make_unique<PdfObjectWriter>(std::move(out));
    writeHeader(*stream_);
}

bool PdfPaintEngine::finishStream(const QString &title, const QString &creator)
{
    if (!stream_)
        return false;
    // pageCount_ is used because a streamed document keeps no pages.
    writeRest(*stream_, pageCount_, title, creator);
    return stream_->ok();
}

bool PdfPaintEngine::streamFailed() const
{
    return stream_ && !stream_->ok();
}

QByteArray PdfPaintEngine::document(const QString &title, const QString &creator) const
{
    QByteArray out;
    // A writer that gathers the bytes into memory and never fails; the objects are written in the
    // same order as in streaming.
    PdfObjectWriter writer([&out](const QByteArray &bytes) {
        out += bytes;
        return true;
    });
    writeHeader(writer);
    for (int i = 0; i < int(pages_.size()); ++i)
        writePage(writer, i, pages_[i]);
    writeRest(writer, int(pages_.size()), title, creator);
    return out;
}

PdfPaintDevice::PdfPaintDevice(double widthMm, double heightMm)
    : engine_(std::make_unique<PdfPaintEngine>()), widthMm_(widthMm), heightMm_(heightMm)
{
    // Millimetres to points: 210 mm / 25.4 × 72 ≈ 595.28.
    engine_->setPageSize(widthMm / 25.4 * kUnitsPerInch, heightMm / 25.4 * kUnitsPerInch);
}

PdfPaintDevice::~PdfPaintDevice() = default;

QPaintEngine *PdfPaintDevice::paintEngine() const
{
    return engine_.get();
}

QByteArray PdfPaintDevice::document(const QString &title, const QString &creator) const
{
    return engine_->document(title, creator);
}

PdfPaintDevice::PdfPaintDevice(double widthMm, double heightMm, Output out) : PdfPaintDevice(widthMm, heightMm)
{
    engine_->streamTo(std::move(out));
}

bool PdfPaintDevice::finish(const QString &title, const QString &creator)
{
    return engine_->finishStream(title, creator);
}

bool PdfPaintDevice::failed() const
{
    return engine_->streamFailed();
}

int PdfPaintDevice::pageCount() const
{
    return engine_->pageCount();
}

int PdfPaintDevice::metric(PaintDeviceMetric metric) const
{
    // Not value_or: Qt's own answer warns on stderr for every metric it is asked.
    if (const std::optional<int> value = pageDeviceMetric(metric, widthMm_, heightMm_, kUnitsPerInch))
        return *value;
    // Only the metrics that pageDeviceMetric leaves open reach Qt's default.
    return QPaintDevice::metric(metric);
}
