/*
 * Checks the stored byte layout of the subcompartment record and checks that records keep every
 * byte through conversion to bytes, file writes and file reads. A single table of offsets, widths
 * and element counts drives the layout checks. goldenRecord walks that table to build both a
 * filled record and the bytes it must serialize to, and the coverage test walks it to show that
 * each byte of the record has exactly one owner. Random byte records, seeded so failures repeat,
 * exercise the parse, write and rewrite paths, including bytes that no form fills. Further tests
 * cover short strings, clearing a record and rejecting input of the wrong size.
 */
#include "core/record/CompartmentFiles.h"
#include "core/record/SubcompartmentRecord.h"
#include "support/TestFiles.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using Setter = std::function<void(TPodotdelRec &, int, uint64_t)>;

// One run of the stored record: count elements of width bytes from offset on, so the run spans
// width * count bytes; set stores element i's value into the matching member.
struct Field {
    const char *name;
    int offset;
    int width; // bytes of one element
    int count; // elements
    Setter set;
};

// Wraps one assignment as a Setter; casting i to void keeps scalar fields, whose setters never
// read the index, free of unused-parameter warnings.
#define SET(expr) [](TPodotdelRec &r, int i, uint64_t v) { (void)i; expr; }

// The stored layout, offsets as the files have them; a short string is 9 single bytes.
const std::vector<Field> &layout()
{
    // Built once on first use and kept in offset order; LayoutCoversEveryByteOnce checks that the
    // runs leave no gap and do not overlap. For SHEMA at 57 the nine elements are the length byte
    // and eight text bytes, so element 0 goes to length and elements 1 to 8 go to text[0] to
    // text[7].
    static const std::vector<Field> fields = {
        {"RESERVED0", 0, 1, 1, SET(r.RESERVED0 = uint8_t(v))},
        {"OTD", 1, 2, 1, SET(r.OTD = uint16_t(v))},
        {"POD", 3, 2, 1, SET(r.POD = uint16_t(v))},
        {"GTU", 5, 1, 1, SET(r.GTU = uint8_t(v))},
        {"AREA", 6, 4, 1, SET(r.AREA = int32_t(v))},
        {"ZEM", 10, 1, 1, SET(r.ZEM = uint8_t(v))},
        {"VG", 11, 1, 1, SET(r.VG = uint8_t(v))},
        {"VP", 12, 2, 1, SET(r.VP = uint16_t(v))},
        {"SK", 14, 2, 1, SET(r.SK = uint16_t(v))},
        {"PREDN", 16, 2, 10, SET(r.PREDN[i] = uint16_t(v))},
        {"OBLAST", 36, 1, 1, SET(r.OBLAST = uint8_t(v))},
        {"PODPOIAS", 37, 1, 1, SET(r.PODPOIAS = uint8_t(v))},
        {"NADM_VIS", 38, 2, 1, SET(r.NADM_VIS = uint16_t(v))},
        {"IZLOJENIE", 40, 1, 1, SET(r.IZLOJENIE = uint8_t(v))},
        {"RELEF", 41, 1, 1, SET(r.RELEF = uint8_t(v))},
        {"NAKLON", 42, 1, 1, SET(r.NAKLON = uint8_t(v))},
        {"MESTO", 43, 2, 1, SET(r.MESTO = uint16_t(v))},
        {"STROEJ", 45, 1, 1, SET(r.STROEJ = uint8_t(v))},
        {"SYSTOIANIE", 46, 1, 1, SET(r.SYSTOIANIE = uint8_t(v))},
        {"POCHVA", 47, 1, 1, SET(r.POCHVA = uint8_t(v))},
        {"MEH_SYS", 48, 1, 1, SET(r.MEH_SYS = uint8_t(v))},
        {"KAMEN", 49, 1, 1, SET(r.KAMEN = uint8_t(v))},
        {"PLYTN", 50, 1, 1, SET(r.PLYTN = uint8_t(v))},
        {"DYLBO", 51, 1, 1, SET(r.DYLBO = uint8_t(v))},
        {"VLAGA", 52, 1, 1, SET(r.VLAGA = uint8_t(v))},
        {"OSN_SKALA", 53, 1, 1, SET(r.OSN_SKALA = uint8_t(v))},
        {"NELES", 54, 1, 1, SET(r.NELES = uint8_t(v))},
        {"BOGAT", 55, 1, 1, SET(r.BOGAT = uint8_t(v))},
        {"PRAVO", 56, 1, 1, SET(r.PRAVO = uint8_t(v))},
        {"SHEMA", 57, 1, 9, SET(if (i == 0) r.SHEMA.length = uint8_t(v); else r.SHEMA.text[i - 1] = char(v))},
        {"PASHA", 66, 1, 1, SET(r.PASHA = uint8_t(v))},
        {"PRC", 67, 1, 1, SET(r.PRC = uint8_t(v))},
        {"SECH", 68, 2, 10, SET(r.SECH[i] = uint16_t(v))},
        {"SECHP", 88, 2, 10, SET(r.SECHP[i] = uint16_t(v))},
        {"SECHG", 108, 1, 1, SET(r.SECHG = uint8_t(v))},
        {"SOB", 109, 1, 1, SET(r.SOB = uint8_t(v))},
        {"MESTOOBIT", 110, 2, 1, SET(r.MESTOOBIT = uint16_t(v))},
        {"FONDOVA", 112, 2, 1, SET(r.FONDOVA = uint16_t(v))},
        {"SORT", 114, 1, 1, SET(r.SORT = uint8_t(v))},
        {"POJAR", 115, 1, 1, SET(r.POJAR = uint8_t(v))},
        {"ZM", 116, 2, 1, SET(r.ZM = uint16_t(v))},
        {"NASOKA", 118, 1, 1, SET(r.NASOKA = uint8_t(v))},
        {"PP1", 119, 1, 1, SET(r.PP1 = uint8_t(v))},
        {"PP2", 120, 1, 1, SET(r.PP2 = uint8_t(v))},
        {"SMESVANE", 121, 1, 1, SET(r.SMESVANE = uint8_t(v))},
        {"SHEMA_ZALES", 122, 1, 9, SET(if (i == 0) r.SHEMA_ZALES.length = uint8_t(v); else r.SHEMA_ZALES.text[i - 1] = char(v))},
        {"PP_AREA1", 131, 4, 1, SET(r.PP_AREA1 = int32_t(v))},
        {"PP_AREA2", 135, 4, 1, SET(r.PP_AREA2 = int32_t(v))},
        {"BS_ZALES", 139, 4, 1, SET(r.BS_ZALES = int32_t(v))},
        {"ZALES_GODINA", 143, 1, 1, SET(r.ZALES_GODINA = uint8_t(v))},
        {"EROZ_ST", 144, 1, 1, SET(r.EROZ_ST = uint8_t(v))},
        {"EROZTIP1", 145, 1, 1, SET(r.EROZTIP1 = uint8_t(v))},
        {"EROZVAL1", 146, 1, 1, SET(r.EROZVAL1 = uint8_t(v))},
        {"EROZTIP2", 147, 1, 1, SET(r.EROZTIP2 = uint8_t(v))},
        {"EROZVAL2", 148, 1, 1, SET(r.EROZVAL2 = uint8_t(v))},
        {"DRV", 149, 2, 11, SET(r.DRV[i] = uint16_t(v))},
        {"ARE", 171, 2, 11, SET(r.ARE[i] = uint16_t(v))},
        {"UCH", 193, 1, 11, SET(r.UCH[i] = uint8_t(v))},
        {"ETAJ", 204, 1, 11, SET(r.ETAJ[i] = uint8_t(v))},
        {"PR", 215, 1, 11, SET(r.PR[i] = uint8_t(v))},
        {"AGE", 226, 2, 11, SET(r.AGE[i] = uint16_t(v))},
        {"PYL", 248, 1, 11, SET(r.PYL[i] = uint8_t(v))},
        {"H", 259, 2, 11, SET(r.H[i] = uint16_t(v))},
        {"B", 281, 1, 11, SET(r.B[i] = uint8_t(v))},
        {"D", 292, 2, 11, SET(r.D[i] = uint16_t(v))},
        {"VXA", 314, 2, 11, SET(r.VXA[i] = uint16_t(v))},
        {"V", 336, 2, 11, SET(r.V[i] = uint16_t(v))},
        {"VK", 358, 2, 11, SET(r.VK[i] = uint16_t(v))},
        {"POLZ", 380, 2, 11, SET(r.POLZ[i] = uint16_t(v))},
        {"POLZK", 402, 2, 11, SET(r.POLZK[i] = uint16_t(v))},
        {"ZS", 424, 8, 11, SET(r.ZS[i] = int64_t(v))},
        {"MASOVA_PYLNOTA", 512, 2, 1, SET(r.MASOVA_PYLNOTA = uint16_t(v))},
        {"ZAPAS_MODE", 514, 1, 1, SET(r.ZAPAS_MODE = uint8_t(v))},
        {"POLZV_MODE", 515, 1, 1, SET(r.POLZV_MODE = uint8_t(v))},
        {"BS_DRV", 516, 2, 11, SET(r.BS_DRV[i] = uint16_t(v))},
        {"BS_ARE", 538, 2, 11, SET(r.BS_ARE[i] = uint16_t(v))},
        {"BS_UCH", 560, 1, 11, SET(r.BS_UCH[i] = uint8_t(v))},
        {"BS_B", 571, 1, 11, SET(r.BS_B[i] = uint8_t(v))},
        {"BS_Z", 582, 1, 11, SET(r.BS_Z[i] = uint8_t(v))},
        {"BS_ZALES1..11", 593, 2, 11, SET(r.BS_ZALES_ROW[i] = uint16_t(v))},
        {"NATURA1", 615, 2, 1, SET(r.NATURA1 = uint16_t(v))},
        {"NATURA2", 617, 2, 1, SET(r.NATURA2 = uint16_t(v))},
        {"RESERVED1", 619, 1, 44, SET(r.RESERVED1[i] = uint8_t(v))},
        {"BON_MODE", 663, 1, 1, SET(r.BON_MODE = uint8_t(v))},
        {"MARK", 664, 1, 1, SET(r.MARK = uint8_t(v))},
        {"RESERVED2", 665, 1, 7, SET(r.RESERVED2[i] = uint8_t(v))},
        {"SECHN2", 672, 1, 1, SET(r.SECHN2 = uint8_t(v))},
        {"ZM2", 673, 2, 1, SET(r.ZM2 = uint16_t(v))},
        {"OBS", 675, 2, 1, SET(r.OBS = uint16_t(v))},
        {"EKNM", 677, 4, 1, SET(r.EKNM = int32_t(v))},
        {"SKLOP", 681, 1, 1, SET(r.SKLOP = uint8_t(v))},
        {"PYLMIN", 682, 1, 1, SET(r.PYLMIN = uint8_t(v))},
        {"PYLMAX", 683, 1, 1, SET(r.PYLMAX = uint8_t(v))},
        {"AGEMIN", 684, 2, 1, SET(r.AGEMIN = uint16_t(v))},
        {"AGEMAX", 686, 2, 1, SET(r.AGEMAX = uint16_t(v))},
        {"PODRAST", 688, 1, 1, SET(r.PODRAST = uint8_t(v))},
        {"SR_KLAS_POJAR", 689, 1, 1, SET(r.SR_KLAS_POJAR = uint8_t(v))},
        {"SECHN", 690, 1, 1, SET(r.SECHN = uint8_t(v))},
        {"VGG", 691, 1, 1, SET(r.VGG = uint8_t(v))},
        {"NOVOUSTOENA", 692, 1, 1, SET(r.NOVOUSTOENA = uint8_t(v))},
        {"GR_STROEJ", 693, 1, 1, SET(r.GR_STROEJ = uint8_t(v))},
        {"HMIN", 694, 1, 1, SET(r.HMIN = uint8_t(v))},
        {"HMAX", 695, 1, 1, SET(r.HMAX = uint8_t(v))},
        {"DMIN", 696, 1, 1, SET(r.DMIN = uint8_t(v))},
        {"DMAX", 697, 1, 1, SET(r.DMAX = uint8_t(v))},
        {"LESFOND", 698, 1, 1, SET(r.LESFOND = uint8_t(v))},
        {"SL", 699, 1, 1, SET(r.SL = uint8_t(v))},
    };
    return fields;
}

#undef SET

// A record with a different value in every element of every field, and the bytes the
// file must hold for it, built from the layout table alone.
struct Golden {
    TPodotdelRec record{};
    // Starts as zeros and goldenRecord overwrites every byte, since the layout covers the whole
    // record.
    QByteArray bytes = QByteArray(kPodotdelRecSize, '\0');
};

Golden goldenRecord()
{
    Golden g;
    // One counter runs across the whole record, so neighbouring fields never get the same byte
    // pattern.
    unsigned counter = 0;
    for (const Field &f : layout()) {
        for (int i = 0; i < f.count; ++i) {
            uint64_t value = 0;
            for (int b = 0; b < f.width; ++b) {
                // Bytes cycle 1, 2, ..., 251, 1, ..., so a field the serializer drops or shifts
                // shows up against a non-zero expected byte; RESERVED0 gets 1 and OTD gets 2 and
                // 3.
                const uint8_t byte = uint8_t(counter++ % 251 + 1); // never 0
                // Byte b goes 8 * b bits up, making the value little-endian: OTD's bytes 2 and 3
                // give 0x0302, which must serialize back as 02 03.
                value |= uint64_t(byte) << (8 * b);
                // Element i of a field starts i * width bytes past its offset, so PREDN[1] lands
                // on bytes 18 and 19.
                g.bytes[f.offset + i * f.width + b] = char(byte);
            }
            f.set(g.record, i, value);
        }
    }
    return g;
}

// The same seed gives the same bytes on every run, and bounded(256) yields 0 to 255, so any byte
// value can turn up in any field.
QByteArray randomRecordBytes(quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(kPodotdelRecSize, '\0');
    for (char &b : bytes)
        b = char(random.bounded(256));
    return bytes;
}

} // namespace

TEST(PodotdelRecord, LayoutCoversEveryByteOnce)
{
    // Counts how many layout runs claim each byte: 0 marks a gap and 2 an overlap.
    std::vector<int> owners(kPodotdelRecSize, 0);
    for (const Field &f : layout()) {
        for (int b = 0; b < f.width * f.count; ++b) {
            // Asserted before the increment, so a run reaching past the record stops the test
            // instead of indexing owners out of range.
            ASSERT_LT(f.offset + b, kPodotdelRecSize) << f.name;
            ++owners[size_t(f.offset + b)];
        }
    }
    for (int b = 0; b < kPodotdelRecSize; ++b)
        EXPECT_EQ(owners[size_t(b)], 1) << "byte " << b;
}

TEST(PodotdelRecord, GoldenRecordLiesAtTheStoredOffsets)
{
    const Golden g = goldenRecord();
    const QByteArray actual = podotdelRecordBytes(g.record);
    ASSERT_EQ(actual.size(), kPodotdelRecSize);
    for (const Field &f : layout()) {
        const int size = f.width * f.count;
        // Compared as hex per field, so a failure prints the differing bytes readably and names
        // the run that moved.
        EXPECT_EQ(actual.mid(f.offset, size).toHex(), g.bytes.mid(f.offset, size).toHex()) << f.name;
    }
}

TEST(PodotdelRecord, SignedFieldsAreLittleEndianTwosComplement)
{
    TPodotdelRec r{};
    // -2 in 32-bit two's complement is 0xFFFFFFFE, stored low byte first as fe ff ff ff.
    r.AREA = -2;
    // ZS element 10 starts at 424 + 10 * 8 = 504, the slice the second check reads.
    r.ZS[10] = -1234567890123LL;
    // 68134 is 0x00010A26, so the stored bytes are 26 0a 01 00.
    r.EKNM = 68134;
    const QByteArray bytes = podotdelRecordBytes(r);
    EXPECT_EQ(bytes.mid(6, 4).toHex(), "feffffff");
    EXPECT_EQ(bytes.mid(424 + 80, 8).toHex(), "35fb048ee0feffff");
    EXPECT_EQ(bytes.mid(677, 4).toHex(), "260a0100");
}

TEST(PodotdelRecord, RandomBytesRoundTripThroughAFile)
{
    TestDir dir;
    QList<TPodotdelRec> records;
    QList<QByteArray> originals;
    // Three different seeds give three distinct records, so a reordered or repeated record in the
    // file would show.
    for (quint32 seed = 1; seed <= 3; ++seed) {
        originals.append(randomRecordBytes(seed));
        TPodotdelRec r;
        ASSERT_TRUE(podotdelRecordFromBytes(originals.last(), r));
        records.append(r);
    }
    const QString path = OtdelFilePath(dir.path(), 41);
    ASSERT_TRUE(writeOtdelRecords(path, records));
    // The file must hold the records back to back with nothing before, between or after them.
    EXPECT_EQ(TestDir::read(path), originals[0] + originals[1] + originals[2]);

    QList<TPodotdelRec> read;
    ASSERT_TRUE(readOtdelRecords(path, read));
    ASSERT_EQ(read.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(podotdelRecordBytes(read[i]), originals[i]) << i;
}

TEST(PodotdelRecord, FieldsNoFormFillsSurviveARewrite)
{
    TestDir dir;
    const QByteArray original = randomRecordBytes(7);
    // The file starts with the same random record twice; only the second is edited and then
    // checked, at offset kPodotdelRecSize.
    const QString path = dir.write(QStringLiteral("0/1.yrd"), original + original);

    QList<TPodotdelRec> records;
    ASSERT_TRUE(readOtdelRecords(path, records));
    ASSERT_EQ(records.size(), 2);
    // 125 is 0x7d, so AREA's four bytes at offset 6 must become 7d 00 00 00, and MARK is the
    // single byte at 664.
    records[1].AREA = 125;
    records[1].MARK = 1;
    ASSERT_TRUE(writeOtdelRecords(path, records));

    const QByteArray second = TestDir::read(path).mid(kPodotdelRecSize);
    QByteArray expected = original;
    expected.replace(6, 4, QByteArray::fromHex("7d000000"));
    expected[664] = 1;
    // After the whole-record check, the ranges that no form fills are checked again one by one so
    // a failure names the offset: 86 and 106 are SECH[9] and SECHP[9] at 68 + 9 * 2 and 88 + 9 *
    // 2, 582 is BS_Z and 689 is SR_KLAS_POJAR.
    EXPECT_EQ(second.toHex(), expected.toHex());
    // Reserved ranges, BS_Z, the tenth cutting and its percent, the mean fire class.
    for (const auto &[offset, size] : {std::pair{0, 1}, {619, 44}, {665, 7}, {582, 11}, {86, 2}, {106, 2}, {689, 1}})
        EXPECT_EQ(second.mid(offset, size), original.mid(offset, size)) << offset;
}

TEST(PodotdelRecord, ClearZeroesEverythingButTheSchemeTexts)
{
    TPodotdelRec r;
    // Random bytes leave most of the record non-zero, so a byte that clearing skips shows up.
    ASSERT_TRUE(podotdelRecordFromBytes(randomRecordBytes(11), r));
    const QByteArray before = podotdelRecordBytes(r);
    ClearPodotdelRecord(r);
    const QByteArray after = podotdelRecordBytes(r);
    for (int b = 0; b < kPodotdelRecSize; ++b) {
        // 58 to 65 and 123 to 130 are the eight text bytes of SHEMA and SHEMA_ZALES, after their
        // length bytes at 57 and 122; zeroing the length bytes alone makes both strings read
        // empty.
        const bool schemeText = (b >= 58 && b < 66) || (b >= 123 && b < 131);
        EXPECT_EQ(after[b], schemeText ? before[b] : '\0') << "byte " << b;
    }
    EXPECT_TRUE(shortStringText(r.SHEMA).isEmpty());
    EXPECT_TRUE(shortStringText(r.SHEMA_ZALES).isEmpty());
}

TEST(PodotdelRecord, ShortStringsAreWindows1251AndBounded)
{
    TPodotdelRec r{};
    // The Cyrillic letter in the middle becomes the single Windows-1251 byte F5, so five
    // characters take five bytes and length counts bytes.
    setShortStringText(r.SHEMA, QStringLiteral("2х1,5"));
    EXPECT_EQ(r.SHEMA.length, 5);
    EXPECT_EQ(QByteArray(r.SHEMA.text, 5), QByteArray("2\xF5" "1,5"));
    EXPECT_EQ(shortStringText(r.SHEMA), QStringLiteral("2х1,5"));

    setShortStringText(r.SHEMA_ZALES, QStringLiteral("123456789"));
    // The text holds only eight bytes, so the ninth character is dropped on store.
    EXPECT_EQ(shortStringText(r.SHEMA_ZALES), QStringLiteral("12345678"));

    // A damaged length byte reads no further than the 8 text bytes.
    r.SHEMA.length = 200;
    // A length above eight is clamped to the text's eight bytes when read.
    EXPECT_EQ(shortStringText(r.SHEMA).size(), 8);
}

TEST(PodotdelRecord, FromBytesNeedsExactlyOneRecord)
{
    TPodotdelRec r{};
    // One byte short and one byte over are both rejected, so only exactly kPodotdelRecSize bytes
    // make a record.
    EXPECT_FALSE(podotdelRecordFromBytes(QByteArray(699, '\1'), r));
    EXPECT_FALSE(podotdelRecordFromBytes(QByteArray(701, '\1'), r));
    // Had a rejected call filled the record, OTD would read 0x0101 from the all-ones input; the
    // unary plus makes gtest print it as a number.
    EXPECT_EQ(+r.OTD, 0);
}
