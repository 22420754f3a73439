/*
 * Reads from a QRawFont the TrueType tables a PDF embedding needs, and writes a subset font
 * program that keeps every glyph number. fromRawFont copies the head, hhea, maxp, hmtx, loca, glyf
 * and post tables and reads metrics and the PostScript name from them. subset follows composite
 * glyphs to their components and rebuilds glyf and loca, with glyphs outside the set left empty
 * and hinting instructions stripped. It then assembles a new table directory with checksums. The
 * byte readers return 0 outside the data, so a truncated table yields zero values.
 */
#include "platform/report/TrueTypeSubset.h"

#include <QtEndian>

#include <algorithm>
#include <map>

namespace {

// Big-endian values of the font's tables; 0 past a table's end.
quint16 u16(const QByteArray &bytes, qsizetype at)
{
    // The check also rejects negative offsets, which damaged offsets can produce.
    if (at < 0 || at + 2 > bytes.size())
        return 0;
    return quint16(quint8(bytes[at]) << 8 | quint8(bytes[at + 1]));
}

qint16 s16(const QByteArray &bytes, qsizetype at)
{
    return qint16(u16(bytes, at));
}

quint32 u32(const QByteArray &bytes, qsizetype at)
{
    // Built from two 16-bit reads, so a value straddling the end reads its missing half as zero.
    return quint32(u16(bytes, at)) << 16 | u16(bytes, at + 2);
}

void put16(QByteArray &bytes, quint16 value)
{
    bytes.append(char(value >> 8)).append(char(value & 0xFF));
}

void put32(QByteArray &bytes, quint32 value)
{
    put16(bytes, quint16(value >> 16));
    put16(bytes, quint16(value & 0xFFFF));
}

void set32(QByteArray &bytes, qsizetype at, quint32 value)
{
    // Overwrites four bytes in place; the array must already hold at least at + 4 bytes.
    qToBigEndian(value, bytes.data() + at);
}

quint32 checksum(const QByteArray &table)
{
    quint32 sum = 0;
    // The TrueType table checksum: the sum of big-endian 32-bit words, wrapping modulo 2^32. A
    // short final word is padded with zero bytes; for example, bytes 01 02 03 give 0x01020300.
    for (qsizetype i = 0; i < table.size(); i += 4) {
        quint32 word = 0;
        for (qsizetype k = 0; k < 4; ++k)
            word = word << 8 | (i + k < table.size() ? quint8(table[i + k]) : 0);
        sum += word;
    }
    return sum;
}

// The flags of a component of a composite glyph.
constexpr quint16 kArgsAreWords = 0x0001;
constexpr quint16 kHasScale = 0x0008;
constexpr quint16 kMoreComponents = 0x0020;
constexpr quint16 kHasXYScale = 0x0040;
constexpr quint16 kHasTwoByTwo = 0x0080;
constexpr quint16 kHasInstructions = 0x0100;

struct Component {
    quint16 glyph;
    qsizetype flagsAt; // offset of the component's flags in the glyph
    qsizetype end;     // offset after the component
};

// The components of a composite glyph; empty for a simple one or damaged data.
QList<Component> components(const QByteArray &glyph)
{
    QList<Component> list;
    // A negative contour count marks a composite. The first ten bytes are the glyph header
    // (contour count and bounding box), and the components follow them.
    if (glyph.size() < 10 || s16(glyph, 0) >= 0)
        return list;
    qsizetype at = 10;
    for (;;) {
        if (at + 4 > glyph.size())
            return {};
        const quint16 flags = u16(glyph, at);
        Component c{u16(glyph, at + 2), at, 0};
        // Each component has 16-bit flags and a 16-bit glyph index, then two arguments of two or
        // one byte each, then an optional scale of one, two or four 16-bit values. Example: word
        // arguments with a single scale make 4 + 4 + 2 = 10 bytes.
        at += 4 + ((flags & kArgsAreWords) ? 4 : 2);
        if (flags & kHasScale)
            at += 2;
        else if (flags & kHasXYScale)
            at += 4;
        else if (flags & kHasTwoByTwo)
            at += 8;
        // A component running past the glyph's end empties the whole list, so callers treat the
        // damaged glyph as having no components.
        if (at > glyph.size())
            return {};
        c.end = at;
        list.append(c);
        if (!(flags & kMoreComponents))
            return list;
    }
}

// The glyph without its hinting instructions.
QByteArray withoutInstructions(const QByteArray &glyph)
{
    if (glyph.size() < 10)
        return glyph;
    const qint16 contours = s16(glyph, 0);
    if (contours >= 0) {
        // In a simple glyph, the instruction length follows the end-points array, which has one
        // 16-bit entry per contour. Example: 3 contours put the length at 10 + 6 = 16.
        const qsizetype lengthAt = 10 + 2 * qsizetype(contours);
        const quint16 length = u16(glyph, lengthAt);
        if (lengthAt + 2 + length > glyph.size())
            return glyph;
        // Keeps everything before the length, writes a length of 0, and appends what followed the
        // instructions (flags and coordinates).
        QByteArray stripped = glyph.left(lengthAt);
        put16(stripped, 0);
        stripped.append(glyph.mid(lengthAt + 2 + length));
        return stripped;
    }
    const QList<Component> parts = components(glyph);
    if (parts.isEmpty())
        return glyph;
    // A composite's instructions follow its last component, so cutting at that component's end
    // drops them. The flag that announces them is cleared in the last component's flags.
    QByteArray stripped = glyph.left(parts.last().end);
    const qsizetype flagsAt = parts.last().flagsAt;
    const quint16 flags = u16(stripped, flagsAt);
    stripped[flagsAt] = char((flags & ~kHasInstructions) >> 8);
    stripped[flagsAt + 1] = char((flags & ~kHasInstructions) & 0xFF);
    return stripped;
}

} // namespace

std::shared_ptr<const TrueTypeFont> TrueTypeFont::fromRawFont(const QRawFont &font)
{
    auto f = std::make_shared<TrueTypeFont>();
    f->head_ = font.fontTable("head");
    f->hhea_ = font.fontTable("hhea");
    f->maxp_ = font.fontTable("maxp");
    f->hmtx_ = font.fontTable("hmtx");
    f->loca_ = font.fontTable("loca");
    f->glyf_ = font.fontTable("glyf");
    // With a table missing, or with head, hhea or maxp too short for the fields read below, no
    // font is made.
    if (f->head_.size() < 54 || f->hhea_.size() < 36 || f->maxp_.size() < 6 || f->glyf_.isEmpty()
        || f->loca_.isEmpty())
        return nullptr;
    // Field offsets in head: unitsPerEm at 18, the glyph box at 36 to 42, indexToLocFormat at 50.
    // Units per em is raised to at least 16.
    f->unitsPerEm_ = std::max<int>(16, u16(f->head_, 18));
    f->xMin_ = s16(f->head_, 36);
    f->yMin_ = s16(f->head_, 38);
    f->xMax_ = s16(f->head_, 40);
    f->yMax_ = s16(f->head_, 42);
    f->longOffsets_ = s16(f->head_, 50) != 0;
    // numGlyphs is at offset 4 of maxp. hhea supplies the ascender, the descender and, at 34, the
    // number of long horizontal metrics.
    f->glyphCount_ = u16(f->maxp_, 4);
    f->ascent_ = s16(f->hhea_, 4);
    f->descent_ = s16(f->hhea_, 6);
    f->metricCount_ = u16(f->hhea_, 34);
    const QByteArray os2 = font.fontTable("OS/2");
    // capHeight exists in OS/2 from version 2 on, at offset 88. An older or missing table falls
    // back to the ascent.
    f->capHeight_ = u16(os2, 0) >= 2 && os2.size() >= 90 ? s16(os2, 88) : f->ascent_;
    f->post_ = font.fontTable("post");
    // italicAngle is 16.16 fixed point: a signed integer part and an unsigned fraction. Example:
    // -12.5 is stored as -13 and 0x8000, giving -13 + 0.5.
    f->italicAngle_ = s16(f->post_, 4) + u16(f->post_, 6) / 65536.0;
    f->fixedPitch_ = u32(f->post_, 12) != 0;
    QString name = font.familyName() + font.styleName();
    name.remove(QLatin1Char(' '));
    // The name table's PostScript name, in its Windows (UTF-16) record.
    const QByteArray names = font.fontTable("name");
    const quint16 count = u16(names, 2);
    const quint16 strings = u16(names, 4);
    // Name records are 12 bytes each after a 6-byte header: platform at 0, name id at 6, length at
    // 8, and at 10 the offset from the string storage. Only platform 3, name 6 is taken. The first
    // match ends the search, and a record that runs past the table's end stops it with the
    // fallback name.
    for (quint16 i = 0; i < count; ++i) {
        const qsizetype record = 6 + 12 * qsizetype(i);
        if (u16(names, record) != 3 || u16(names, record + 6) != 6)
            continue;
        const quint16 length = u16(names, record + 8);
        const qsizetype at = strings + u16(names, record + 10);
        if (at + length > names.size())
            break;
        QString postScript;
        // Reads UTF-16 big-endian, one 16-bit unit per QChar; an odd final byte is dropped.
        for (qsizetype k = 0; k + 1 < length; k += 2)
            postScript.append(QChar(u16(names, at + k)));
        if (!postScript.isEmpty())
            name = postScript;
        break;
    }
    f->postScriptName_ = name;
    return f;
}

int TrueTypeFont::advance(quint32 glyph) const
{
    if (metricCount_ == 0)
        return 0;
    // Glyphs beyond the last long metric share its advance. Each long metric is 4 bytes with the
    // advance first.
    const quint32 metric = std::min<quint32>(glyph, quint32(metricCount_ - 1));
    return u16(hmtx_, 4 * qsizetype(metric));
}

QByteArray TrueTypeFont::glyphData(quint32 glyph) const
{
    if (glyph >= quint32(glyphCount_))
        return {};
    const auto offset = [this](quint32 g) -> qsizetype {
        // Short loca entries store half the offset, so they are doubled. Glyph g spans from entry
        // g to entry g + 1.
        return longOffsets_ ? qsizetype(u32(loca_, 4 * qsizetype(g))) : 2 * qsizetype(u16(loca_, 2 * qsizetype(g)));
    };
    const qsizetype from = offset(glyph);
    const qsizetype to = offset(glyph + 1);
    // An empty glyph (equal offsets) or a span past the glyf table yields empty data.
    if (to <= from || to > glyf_.size())
        return {};
    return glyf_.mid(from, to - from);
}

QByteArray TrueTypeFont::subset(const QSet<quint32> &glyphs) const
{
    // The glyphs drawn, glyph 0 and every glyph a composite is made of.
    QSet<quint32> kept = glyphs;
    kept.insert(0);
    // The work list closes the set over composites: each new component is queued, so components of
    // components are kept too. The kept check stops repeats and cycles.
    QList<quint32> pending(kept.begin(), kept.end());
    while (!pending.isEmpty()) {
        const quint32 glyph = pending.takeLast();
        for (const Component &c : components(glyphData(glyph))) {
            if (!kept.contains(c.glyph)) {
                kept.insert(c.glyph);
                pending.append(c.glyph);
            }
        }
    }

    QByteArray glyf;
    QByteArray loca;
    // Every glyph number gets a loca entry, so numbering is unchanged. A glyph left out gets a
    // zero-length span because the next entry equals this one.
    for (int g = 0; g < glyphCount_; ++g) {
        put32(loca, quint32(glyf.size()));
        if (!kept.contains(quint32(g)))
            continue;
        glyf.append(withoutInstructions(glyphData(quint32(g))));
        // Pads each glyph to four bytes; the 32-bit offsets written into loca are not halved.
        while (glyf.size() % 4)
            glyf.append('\0');
    }
    put32(loca, quint32(glyf.size()));

    QByteArray head = head_;
    set32(head, 8, 0); // checkSumAdjustment, set below
    // indexToLocFormat is the 16-bit field at offset 50. Writing bytes 0 and 1 makes it 1, the
    // long format, matching the 32-bit loca built above.
    head[50] = 0;      // long offsets
    head[51] = 1;
    // std::map orders the tables by their tag bytes, which gives the directory its ascending tag
    // order.
    std::map<QByteArray, QByteArray> tables{{"glyf", glyf}, {"head", head}, {"hhea", hhea_},
                                            {"hmtx", hmtx_}, {"loca", loca}, {"maxp", maxp_}};
    // The PostScript table without glyph names: the PDF addresses glyphs by number.
    if (post_.size() >= 32) {
        QByteArray post = post_.left(32);
        // Version 3.0 of post carries no glyph names, so its 32-byte header is all that is kept.
        set32(post, 0, 0x00030000);
        tables.emplace("post", post);
    }
    const quint16 tableCount = quint16(tables.size());
    // searchRange, entrySelector and rangeShift come from the largest power of two not above the
    // table count. Example: 7 tables give power 4 and exponent 2, so searchRange is 64 and
    // rangeShift is 112 − 64 = 48.
    quint16 power = 1, exponent = 0;
    while (power * 2 <= tableCount)
        power *= 2, ++exponent;
    QByteArray font;
    put32(font, 0x00010000);
    put16(font, tableCount);
    put16(font, quint16(power * 16));
    put16(font, exponent);
    put16(font, quint16(tableCount * 16 - power * 16));
    // Table data starts after the 12-byte offset table and one 16-byte record per table.
    qsizetype offset = 12 + 16 * qsizetype(tableCount);
    QByteArray body;
    qsizetype headAt = 0;
    for (const auto &[tag, table] : tables) {
        font.append(tag);
        put32(font, checksum(table));
        put32(font, quint32(offset + body.size()));
        put32(font, quint32(table.size()));
        if (tag == "head")
            headAt = offset + body.size();
        body.append(table);
        // Padding keeps every table on a four-byte boundary; the recorded lengths exclude it.
        while (body.size() % 4)
            body.append('\0');
    }
    font.append(body);
    // checkSumAdjustment, zeroed above, is set so that the checksum of the whole file comes out at
    // the fixed value the TrueType format defines. The head checksum in the directory was taken
    // while the field was still zero.
    set32(font, headAt + 8, 0xB1B0AFBAu - checksum(font));
    return font;
}
