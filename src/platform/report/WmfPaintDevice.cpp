/*
 * Implements a paint device whose engine records QPainter output as a placeable Windows metafile
 * for a page given in millimetres. The engine's begin writes the mapping and text-mode records.
 * Each draw call maps its points through the current transform into 16-bit device units and
 * appends records. end wraps the body in the placeable header and the metafile header. Pens,
 * brushes and fonts become metafile objects only when their attributes change, and each replaced
 * object is deleted. Text is written as Windows-1251 bytes with explicit character advances, and
 * metafile() returns the bytes once painting has ended.
 */
#include "platform/report/WmfPaintDevice.h"

#include "platform/CodePage.h"
#include "platform/report/PageDeviceMetrics.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPolygonF>
#include <QTextItem>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Record functions of the Windows metafile format.
enum WmfFunction : quint16 {
    META_EOF = 0x0000,
    META_SETBKMODE = 0x0102,
    META_SETMAPMODE = 0x0103,
    META_SETTEXTALIGN = 0x012E,
    META_SELECTOBJECT = 0x012D,
    META_DELETEOBJECT = 0x01F0,
    META_SETTEXTCOLOR = 0x0209,
    META_SETWINDOWORG = 0x020B,
    META_SETWINDOWEXT = 0x020C,
    META_LINETO = 0x0213,
    META_MOVETO = 0x0214,
    META_CREATEPENINDIRECT = 0x02FA,
    META_CREATEFONTINDIRECT = 0x02FB,
    META_CREATEBRUSHINDIRECT = 0x02FC,
    META_POLYGON = 0x0324,
    META_POLYLINE = 0x0325,
    META_RECTANGLE = 0x041B,
    META_EXTTEXTOUT = 0x0A32,
};

constexpr quint16 kMapModeAnisotropic = 8;
constexpr quint16 kBackgroundTransparent = 1;
constexpr quint16 kTextAlignBaseline = 24;
constexpr quint16 kPenSolid = 0;
constexpr quint16 kPenNull = 5;
constexpr quint16 kBrushSolid = 0;
constexpr quint16 kBrushNull = 1;
constexpr quint8 kCyrillicCharset = 204;

// The faces a Windows reader knows for the Liberation fonts the page is drawn with.
QString windowsFace(const QString &family)
{
    // Reverses the substitution used for drawing, so the metafile names faces a Windows reader
    // has. Any other family is passed through unchanged.
    static const QHash<QString, QString> faces{
        {QStringLiteral("Liberation Sans"), QStringLiteral("Arial")},
        {QStringLiteral("Liberation Serif"), QStringLiteral("Times New Roman")},
        {QStringLiteral("Liberation Mono"), QStringLiteral("Courier New")},
    };
    return faces.value(family, family);
}

qint16 clampShort(double value)
{
    // Rounds, then clamps to the signed 16-bit range that records hold. Example: 40000.4 becomes
    // 32767.
    return qint16(std::clamp(std::lround(value), -32768L, 32767L));
}

quint32 colorRef(const QColor &color)
{
    // COLORREF layout: red in the low byte, then green, then blue. Alpha is dropped and the top
    // byte is always zero.
    return quint32(color.red()) | quint32(color.green()) << 8 | quint32(color.blue()) << 16;
}

class RecordWriter {
public:
    void begin(quint16 function) { record_.clear(), put16(function); }
    // Metafile values are little-endian, low byte first.
    void put16(quint16 value) { record_.append(char(value & 0xFF)), record_.append(char(value >> 8)); }
    void putShort(qint16 value) { put16(quint16(value)); }
    void put32(quint32 value) { put16(quint16(value & 0xFFFF)), put16(quint16(value >> 16)); }
    void putBytes(const QByteArray &bytes)
    {
        // Byte strings are padded to an even length because record sizes are counted in 16-bit
        // words.
        record_.append(bytes);
        if (bytes.size() % 2)
            record_.append('\0');
    }
    // Appends the finished record with its size in 16-bit words.
    void end(QByteArray &body, quint32 &maxRecordWords)
    {
        // The size in words includes the 4-byte size field (2 words) along with the function and
        // parameters. Example: SETMAPMODE holds a function and one parameter, 4 bytes, so 2 + 2 =
        // 4 words.
        const quint32 words = quint32(record_.size() / 2 + 2);
        QByteArray size;
        for (int i = 0; i < 4; ++i)
            size.append(char((words >> (8 * i)) & 0xFF));
        body.append(size).append(record_);
        // The largest record is tracked because the metafile header states its size.
        maxRecordWords = std::max(maxRecordWords, words);
    }

private:
    QByteArray record_;
};

} // namespace

class WmfPaintEngine : public QPaintEngine {
public:
    // Claiming every feature stops QPainter from emulating anything; every primitive reaches this
    // engine's overrides or the base class's defaults.
    WmfPaintEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    using QPaintEngine::drawLines;
    using QPaintEngine::drawPolygon;
    using QPaintEngine::drawRects;

    bool begin(QPaintDevice *device) override;
    bool end() override;
    void updateState(const QPaintEngineState &state) override;
    // The pages hold no images: a pixmap is left out of the metafile.
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawLines(const QLineF *lines, int lineCount) override;
    void drawRects(const QRectF *rects, int rectCount) override;
    void drawPolygon(const QPointF *points, int pointCount, PolygonDrawMode mode) override;
    void drawPath(const QPainterPath &path) override;
    void drawTextItem(const QPointF &p, const QTextItem &textItem) override;
    Type type() const override { return QPaintEngine::User; }

    QByteArray file() const { return file_; }

private:
    // One slot per object kind; it indexes selected_ and selectedKey_.
    enum Slot { PenSlot, BrushSlot, FontSlot, SlotCount };

    void record(quint16 function, std::initializer_list<qint32> shorts);
    QPoint map(const QPointF &p) const;
    void selectPen();
    void selectBrush();
    void selectFont(const QFont &font);
    // Creates the object in the lowest free table slot, selects it and deletes the one
    // of the same kind it replaces, so the table never grows beyond two per kind.
    void replaceObject(Slot slot, RecordWriter &creation);

    QPaintDevice *device_ = nullptr;
    QByteArray body_;
    QByteArray file_;
    quint32 maxRecordWords_ = 0;
    // The metafile's object table: true where an index holds a live object. Its size becomes the
    // header's object count.
    std::vector<bool> tableUsed_;
    // The table index of the object selected for each kind, or -1 before the first one.
    int selected_[SlotCount] = {-1, -1, -1};
    // The attribute key of each kind's selected object; an unchanged key skips creating a new
    // object.
    QString selectedKey_[SlotCount];
    // colorRef never sets the top byte, so this value matches no colour and the first text always
    // writes its colour.
    quint32 textColor_ = 0xFFFFFFFF;
    QPen pen_;
    QBrush brush_;
    QTransform transform_;
};

bool WmfPaintEngine::begin(QPaintDevice *device)
{
    device_ = device;
    body_.clear();
    file_.clear();
    maxRecordWords_ = 0;
    tableUsed_.clear();
    for (int i = 0; i < SlotCount; ++i)
        selected_[i] = -1, selectedKey_[i].clear();
    textColor_ = 0xFFFFFFFF;
    // Anisotropic mapping with the window set to the device's size at origin 0,0. Records list
    // their parameters last to first, so height comes before width.
    record(META_SETMAPMODE, {kMapModeAnisotropic});
    record(META_SETWINDOWORG, {0, 0});
    record(META_SETWINDOWEXT, {device->height(), device->width()});
    record(META_SETBKMODE, {kBackgroundTransparent});
    // Text is placed by its baseline, which is where the point given to drawTextItem lies.
    record(META_SETTEXTALIGN, {kTextAlignBaseline});
    setActive(true);
    return true;
}

bool WmfPaintEngine::end()
{
    record(META_EOF, {});
    // The metafile header is 9 words. totalWords counts it together with the body but not the
    // placeable header.
    const quint32 headerWords = 9;
    const quint32 totalWords = headerWords + quint32(body_.size() / 2);
    QByteArray placeable;
    auto put16 = [&placeable](quint16 v) { placeable.append(char(v & 0xFF)).append(char(v >> 8)); };
    put16(0xCDD7), put16(0x9AC6); // key
    put16(0);                     // handle
    put16(0), put16(0), put16(quint16(device_->width())), put16(quint16(device_->height()));
    put16(WmfPaintDevice::kUnitsPerInch);
    put16(0), put16(0); // reserved
    // The placeable checksum XORs the ten 16-bit words written so far: key 2, handle 1, box 4,
    // units per inch 1, reserved 2.
    quint16 checksum = 0;
    for (int i = 0; i < placeable.size(); i += 2)
        checksum ^= quint16(uchar(placeable[i])) | quint16(uchar(placeable[i + 1])) << 8;
    put16(checksum);

    QByteArray metaHeader;
    auto put = [&metaHeader](quint16 v) { metaHeader.append(char(v & 0xFF)).append(char(v >> 8)); };
    put(1);            // in memory
    put(headerWords);
    put(0x0300);       // version
    put(quint16(totalWords & 0xFFFF)), put(quint16(totalWords >> 16));
    // The object count is the table's size, at least 1.
    put(quint16(std::max<size_t>(tableUsed_.size(), 1)));
    put(quint16(maxRecordWords_ & 0xFFFF)), put(quint16(maxRecordWords_ >> 16));
    put(0);            // no parameters
    file_ = placeable + metaHeader + body_;
    setActive(false);
    return true;
}

void WmfPaintEngine::record(quint16 function, std::initializer_list<qint32> shorts)
{
    RecordWriter writer;
    writer.begin(function);
    for (qint32 value : shorts)
        writer.put16(quint16(value));
    writer.end(body_, maxRecordWords_);
}

void WmfPaintEngine::updateState(const QPaintEngineState &state)
{
    const QPaintEngine::DirtyFlags flags = state.state();
    if (flags & DirtyPen)
        pen_ = state.pen();
    if (flags & DirtyBrush)
        brush_ = state.brush();
    if (flags & DirtyTransform)
        transform_ = state.transform();
}

QPoint WmfPaintEngine::map(const QPointF &p) const
{
    const QPointF d = transform_.map(p);
    // All coordinates go through the painter's transform and are clamped to 16 bits here.
    return QPoint(clampShort(d.x()), clampShort(d.y()));
}

void WmfPaintEngine::replaceObject(Slot slot, RecordWriter &creation)
{
    // Reuses the lowest free index before the table grows. A reader likewise puts each created
    // object into its lowest free slot, so the indices written here match the reader's.
    auto free = std::find(tableUsed_.begin(), tableUsed_.end(), false);
    const int index = int(free - tableUsed_.begin());
    if (free == tableUsed_.end())
        tableUsed_.push_back(true);
    else
        *free = true;
    // The order is create, select the new object, then delete the old one, so a deleted object is
    // never the selected one.
    creation.end(body_, maxRecordWords_);
    record(META_SELECTOBJECT, {index});
    if (selected_[slot] >= 0) {
        record(META_DELETEOBJECT, {selected_[slot]});
        tableUsed_[selected_[slot]] = false;
    }
    selected_[slot] = index;
}

void WmfPaintEngine::selectPen()
{
    const bool none = pen_.style() == Qt::NoPen;
    // The pen width is scaled by the square root of the transform's determinant and is never below
    // 1. Example: width 0.5 under a scale of 3 on both axes gives 1.5, written as 2. A null pen
    // gets width 0.
    const double width = none ? 0 : std::max(1.0, pen_.widthF() * std::sqrt(std::abs(transform_.determinant())));
    const quint32 color = colorRef(pen_.color());
    // The key uses the rounded width, so widths that round alike share one pen object.
    const QString key = QStringLiteral("%1/%2/%3").arg(none).arg(std::lround(width)).arg(color);
    if (key == selectedKey_[PenSlot])
        return;
    selectedKey_[PenSlot] = key;
    RecordWriter writer;
    writer.begin(META_CREATEPENINDIRECT);
    // Pen record layout: style, width as a point whose second value is 0, then colour.
    writer.put16(none ? kPenNull : kPenSolid);
    writer.putShort(qint16(std::lround(width)));
    writer.putShort(0);
    writer.put32(color);
    replaceObject(PenSlot, writer);
}

void WmfPaintEngine::selectBrush()
{
    const bool none = brush_.style() == Qt::NoBrush;
    const quint32 color = colorRef(brush_.color());
    const QString key = QStringLiteral("%1/%2").arg(none).arg(color);
    if (key == selectedKey_[BrushSlot])
        return;
    selectedKey_[BrushSlot] = key;
    RecordWriter writer;
    writer.begin(META_CREATEBRUSHINDIRECT);
    // Brush record layout: style, colour, hatch. The hatch is 0 because only solid or null brushes
    // are made.
    writer.put16(none ? kBrushNull : kBrushSolid);
    writer.put32(color);
    writer.put16(0);
    replaceObject(BrushSlot, writer);
}

void WmfPaintEngine::selectFont(const QFont &font)
{
    // The font's size in device units before the painter's transform, then through it.
    const double logicalPixels = font.pixelSize() > 0 ? font.pixelSize()
                                                      : font.pointSizeF() * device_->logicalDpiY() / 72.0;
    const qint16 height = qint16(-std::max(1L, std::lround(logicalPixels * std::abs(transform_.m22()))));
    const QString face = windowsFace(font.family());
    const QString key = QStringLiteral("%1/%2/%3/%4/%5")
                            .arg(face)
                            .arg(height)
                            .arg(font.bold())
                            .arg(font.italic())
                            .arg(font.underline());
    if (key == selectedKey_[FontSlot])
        return;
    selectedKey_[FontSlot] = key;
    RecordWriter writer;
    writer.begin(META_CREATEFONTINDIRECT);
    writer.putShort(height);
    writer.putShort(0); // width: the face's own
    writer.putShort(0); // escapement
    writer.putShort(0); // orientation
    writer.putShort(font.bold() ? 700 : 400);
    QByteArray flags;
    flags.append(char(font.italic() ? 1 : 0));
    flags.append(char(font.underline() ? 1 : 0));
    flags.append(char(font.strikeOut() ? 1 : 0));
    // The charset is always Cyrillic, matching the Windows-1251 bytes of the face name and the
    // text.
    flags.append(char(kCyrillicCharset));
    flags.append(char(0)); // output precision: default
    flags.append(char(0)); // clipping precision: default
    flags.append(char(0)); // quality: default
    flags.append(char(0)); // pitch and family: default
    // The face is cut to 31 bytes and padded with zeros to the 32-byte face field, so it always
    // ends in a zero byte.
    QByteArray name = codepage::encodeWin1251(face).left(31);
    name.append(QByteArray(32 - name.size(), '\0'));
    writer.putBytes(flags + name);
    replaceObject(FontSlot, writer);
}

void WmfPaintEngine::drawLines(const QLineF *lines, int lineCount)
{
    selectPen();
    for (int i = 0; i < lineCount; ++i) {
        const QPoint a = map(lines[i].p1());
        const QPoint b = map(lines[i].p2());
        // Single-point records list y before x.
        record(META_MOVETO, {a.y(), a.x()});
        record(META_LINETO, {b.y(), b.x()});
    }
}

void WmfPaintEngine::drawRects(const QRectF *rects, int rectCount)
{
    // Only a transform without rotation or shear keeps a rectangle axis-aligned. Otherwise each
    // rectangle goes through drawPolygon as its four corners, and drawPolygon selects the pen and
    // brush itself.
    if (transform_.type() > QTransform::TxScale) {
        // Turned or sheared: a rectangle record cannot hold it.
        for (int i = 0; i < rectCount; ++i) {
            const QPolygonF polygon(rects[i]);
            drawPolygon(polygon.constData(), int(polygon.size()), OddEvenMode);
        }
        return;
    }
    selectPen();
    selectBrush();
    for (int i = 0; i < rectCount; ++i) {
        const QPoint a = map(rects[i].topLeft());
        const QPoint b = map(rects[i].bottomRight());
        // Rectangle parameters run last to first: bottom, right, top, left.
        record(META_RECTANGLE, {b.y(), b.x(), a.y(), a.x()});
    }
}

void WmfPaintEngine::drawPolygon(const QPointF *points, int pointCount, PolygonDrawMode mode)
{
    // Fewer than two points draw nothing, and no pen is selected.
    if (pointCount < 2)
        return;
    selectPen();
    RecordWriter writer;
    // A polyline uses only the pen; a polygon is also filled with the current brush.
    if (mode == PolylineMode) {
        writer.begin(META_POLYLINE);
    } else {
        selectBrush();
        writer.begin(META_POLYGON);
    }
    // A point count, then each point x before y, unlike the single-point records.
    writer.putShort(qint16(pointCount));
    for (int i = 0; i < pointCount; ++i) {
        const QPoint p = map(points[i]);
        writer.putShort(qint16(p.x()));
        writer.putShort(qint16(p.y()));
    }
    writer.end(body_, maxRecordWords_);
}

void WmfPaintEngine::drawPath(const QPainterPath &path)
{
    // toSubpathPolygons flattens curves. Each subpath becomes a filled polygon when a brush is
    // set, and an open polyline otherwise.
    const bool filled = brush_.style() != Qt::NoBrush;
    for (const QPolygonF &polygon : path.toSubpathPolygons())
        drawPolygon(polygon.constData(), int(polygon.size()), filled ? OddEvenMode : PolylineMode);
}

void WmfPaintEngine::drawTextItem(const QPointF &p, const QTextItem &textItem)
{
    const QString text = textItem.text();
    if (text.isEmpty())
        return;
    const QFont font = textItem.font();
    selectFont(font);
    const quint32 color = colorRef(pen_.color());
    // Text colour comes from the pen and is written only when it changes. The COLORREF is split
    // into its low and high words.
    if (color != textColor_) {
        textColor_ = color;
        record(META_SETTEXTCOLOR, {qint32(color & 0xFFFF), qint32(color >> 16)});
    }
    const QPoint origin = map(p);
    const QByteArray bytes = codepage::encodeWin1251(text);

    RecordWriter writer;
    writer.begin(META_EXTTEXTOUT);
    writer.putShort(qint16(origin.y()));
    writer.putShort(qint16(origin.x()));
    // The length is the byte count of the encoded text; the advances below are one per QChar.
    writer.putShort(qint16(bytes.size()));
    writer.put16(0); // no clipping rectangle
    writer.putBytes(bytes);
    // Character advances as laid out here, so that a reader with other metrics keeps the
    // text where it was placed.
    const QFontMetricsF metrics(font, device_);
    // Advances are measured with the font on this device and scaled by the horizontal scale of the
    // transform.
    const double scale = std::abs(transform_.m11());
    double position = 0;
    long placed = 0;
    // Positions accumulate in floating point, and each written advance is the difference between
    // rounded positions, so rounding error never builds up. Example: advances of 3.4 give
    // positions 3, 7, 10 and steps 3, 4, 3.
    for (const QChar ch : text) {
        position += metrics.horizontalAdvance(ch) * scale;
        const long next = std::lround(position);
        writer.putShort(qint16(next - placed));
        placed = next;
    }
    writer.end(body_, maxRecordWords_);
}

// The device owns its engine. The page size in millimetres is turned into metrics by
// pageDeviceMetric at kUnitsPerInch.
WmfPaintDevice::WmfPaintDevice(double widthMm, double heightMm)
    : engine_(std::make_unique<WmfPaintEngine>()), widthMm_(widthMm), heightMm_(heightMm)
{
}

WmfPaintDevice::~WmfPaintDevice() = default;

QPaintEngine *WmfPaintDevice::paintEngine() const
{
    return engine_.get();
}

// Empty until a painter has ended on this device; each new begin clears it again.
QByteArray WmfPaintDevice::metafile() const
{
    return engine_->file();
}

int WmfPaintDevice::metric(PaintDeviceMetric metric) const
{
    // Not value_or: Qt's own answer warns on stderr for every metric it is asked.
    if (const std::optional<int> value = pageDeviceMetric(metric, widthMm_, heightMm_, kUnitsPerInch))
        return *value;
    return QPaintDevice::metric(metric);
}
