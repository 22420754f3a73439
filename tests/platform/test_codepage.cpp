/*
 * Tests the Windows-1251 helpers: every byte round-trips through decoding and encoding, known
 * characters match both ways and agree with the system codec, unmappable characters become '?',
 * the MIK conversion undoes itself, and text files decode as UTF-8 when valid, else as
 * Windows-1251.
 */
#include "platform/CodePage.h"

#include <QSet>
#include <QStringDecoder>

#include <gtest/gtest.h>

using namespace codepage;

TEST(CodePage, EveryByteRoundTrips)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    // All 256 byte values in order; decoding must give exactly one character per byte, so encoding
    // gives the same bytes back.
    const QString text = decodeWin1251(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(encodeWin1251(text), all);
    // Every byte decodes to a different character.
    QSet<QChar> distinct(text.begin(), text.end());
    EXPECT_EQ(distinct.size(), 256);
}

TEST(CodePage, KnownCharacters)
{
    struct Case {
        unsigned char byte;
        char16_t unicode;
    } const cases[] = {
        {0x41, u'A'},    {0xC0, u'А'},    {0xFF, u'я'},    {0xDF, u'Я'},    {0xE0, u'а'},
        {0xA8, u'Ё'},    {0xB8, u'ё'},    {0xB9, u'№'},    {0x96, u'–'},    {0x88, u'€'},
        {0xA0, 0x00A0},  {0xB2, u'І'},    {0xAB, u'«'},    {0x98, 0x0098},  {0x80, u'Ђ'},
    };
    for (const Case &c : cases) {
        // Each case is checked both ways; the streamed byte value names a failing case.
        EXPECT_EQ(win1251ToUnicode(c.byte).unicode(), c.unicode) << int(c.byte);
        EXPECT_EQ(encodeWin1251(QString(QChar(c.unicode))), QByteArray(1, char(c.byte))) << int(c.byte);
    }
}

TEST(CodePage, AgreesWithTheSystemCodec)
{
    QStringDecoder decoder("windows-1251");
    // A Qt build without this codec skips the test instead of failing.
    if (!decoder.isValid())
        GTEST_SKIP() << "no system codec for windows-1251";
    for (int b = 0; b < 256; ++b) {
        if (b == 0x98)
            continue; // undefined in the code page; the system codec has no mapping
        const QByteArray one(1, char(b));
        // A fresh decoder per byte, so no state left by one byte's decoding reaches the next.
        QStringDecoder d("windows-1251");
        EXPECT_EQ(QString(d(one)), decodeWin1251(one)) << b;
    }
}

TEST(CodePage, UnmappableCharactersBecomeQuestionMarks)
{
    // U+4E2D has no Windows-1251 byte, so it becomes '?' and its neighbours keep their places.
    EXPECT_EQ(encodeWin1251(u"a\u4E2Db"), QByteArray("a?b"));
    EXPECT_FALSE(canEncodeWin1251(u"\u4E2D"));
    EXPECT_TRUE(canEncodeWin1251(u"подотдел №5"));
}

TEST(CodePage, MikSwapsTheUpperRanges)
{
    // "аб" in MIK is A0 A1; in Windows-1251 it is E0 E1.
    EXPECT_EQ(mikToWin1251(QByteArray("\xA0\xA1 12", 5)), QByteArray("\xE0\xE1 12", 5));
    EXPECT_EQ(decodeWin1251(mikToWin1251(QByteArray("\x80\x9F\xBF", 3))), QStringLiteral("АЯя"));
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    // Converting twice gives every byte back, so the mapping is its own inverse.
    EXPECT_EQ(mikToWin1251(mikToWin1251(all)), all);
    EXPECT_EQ(mikToWin1251(QByteArray("abc")), QByteArray("abc"));
}

TEST(CodePage, TextFilesAreUtf8WhenValidElseWindows1251)
{
    const QString cyrillic = QStringLiteral("землище Ёлово;12");
    EXPECT_EQ(decodeTextFile(cyrillic.toUtf8()), cyrillic);
    EXPECT_EQ(decodeTextFile(QByteArray("\xEF\xBB\xBF") + cyrillic.toUtf8()), cyrillic);
    // Windows-1251 Cyrillic bytes are not valid UTF-8, so the fallback decodes them.
    EXPECT_EQ(decodeTextFile(encodeWin1251(cyrillic)), cyrillic);
    EXPECT_EQ(decodeTextFile(QByteArray("plain")), QStringLiteral("plain"));
    // Empty input gives an empty string.
    EXPECT_EQ(decodeTextFile(QByteArray()), QString());
}
