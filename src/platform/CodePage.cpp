/*
 * Converts text between Unicode and Windows-1251, where each byte is one character. Bytes below
 * 0x80 pass through unchanged. Bytes 0xC0..0xFF map by a fixed offset onto the contiguous Cyrillic
 * block U+0410..U+044F. Bytes 0x80..0xBF are looked up in kUpper. Encoding runs the same three
 * rules in reverse through encodeChar, and decodeTextFile uses the decoder only when UTF-8
 * decoding fails.
 */
#include "platform/CodePage.h"

#include <QStringDecoder>

#include <array>

namespace codepage {
namespace {

// Upper half of Windows-1251 (0x80..0xFF); 0xC0..0xFF are А..я and are computed.
constexpr std::array<char16_t, 64> kUpper = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// Returns the Windows-1251 byte for a character, or -1 when it has none. For example, U+0410 gives
// 0xC0 and U+044F gives 0xFF. Any other character is found by a linear search of the 64 table
// entries, and its byte is 0x80 plus its index.
int encodeChar(char16_t c)
{
    if (c < 0x80)
        return c;
    if (c >= 0x0410 && c <= 0x044F)
        return c - 0x0410 + 0xC0;
    for (size_t i = 0; i < kUpper.size(); ++i) {
        if (kUpper[i] == c)
            return int(0x80 + i);
    }
    return -1;
}

} // namespace

QChar win1251ToUnicode(unsigned char byte)
{
    if (byte < 0x80)
        return QChar(byte);
    // Inverse of the offset rule in encodeChar: byte 0xC0 gives U+0410.
    if (byte >= 0xC0)
        return QChar(char16_t(0x0410 + (byte - 0xC0)));
    return QChar(kUpper[byte - 0x80]);
}

QString decodeWin1251(QByteArrayView bytes)
{
    // The output has exactly one character per byte, so its length is known in advance and it is
    // filled in place.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (char b : bytes)
        *out++ = win1251ToUnicode(static_cast<unsigned char>(b));
    return text;
}

QByteArray encodeWin1251(QStringView text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char *out = bytes.data();
    for (QChar c : text) {
        const int code = encodeChar(c.unicode());
        *out++ = code < 0 ? '?' : char(code);
    }
    return bytes;
}

bool canEncodeWin1251(QStringView text)
{
    for (QChar c : text) {
        if (encodeChar(c.unicode()) < 0)
            return false;
    }
    return true;
}

// Each byte maps independently, so the output has the input's length. For example, 0x80 becomes
// 0xC0 and 0xC0 becomes 0x80. Bytes below 0x80 are left as they are.
QByteArray mikToWin1251(QByteArrayView bytes)
{
    QByteArray out(bytes.data(), bytes.size());
    for (char &b : out) {
        const auto u = static_cast<unsigned char>(b);
        if (u >= 0x80 && u <= 0xBF)
            b = char(u + 0x40);
        else if (u >= 0xC0)
            b = char(u - 0x40);
    }
    return out;
}

QString decodeTextFile(QByteArrayView bytes)
{
    // Stateless, so an incomplete multi-byte sequence at the end of the input counts as an error
    // and sends the file to the Windows-1251 path.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return decodeWin1251(bytes);
    // The byte-order mark is dropped only on the UTF-8 path; a Windows-1251 decode keeps every
    // byte as a character.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace codepage
