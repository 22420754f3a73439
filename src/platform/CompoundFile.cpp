/*
 * Builds a complete compound document in memory around one stream. The layout is fixed: the
 * 512-byte header, then the stream from sector 0, then one directory sector, then the allocation
 * table, then any further sectors that list the table's sectors. The sizes of the table and of
 * that list depend on each other, so they are solved by iterating to a fixed point before any byte
 * is written. The allocation table chains the stream's sectors in order and marks the directory,
 * table and list sectors with their special values. A caller gets the whole file as one byte
 * array.
 */
#include "platform/CompoundFile.h"

#include <QtEndian>

#include <vector>

namespace {

// Special values stored in allocation-table entries in place of a next-sector number.
constexpr int kSector = 512;
constexpr quint32 kFree = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSector = 0xFFFFFFFD;
constexpr quint32 kDifatSector = 0xFFFFFFFC;
constexpr quint32 kNoStream = 0xFFFFFFFF;
// Streams shorter than this are padded up to it, so the stream never goes in the mini stream.
constexpr int kMiniStreamCutoff = 4096;
// The header has room for the numbers of the first 109 allocation-table sectors.
constexpr int kDifatInHeader = 109;
// 512 / 4 = 128 four-byte entries per sector.
constexpr int kEntriesPerSector = kSector / 4;

void put16(QByteArray &to, int at, quint16 value) { qToLittleEndian(value, to.data() + at); }
void put32(QByteArray &to, int at, quint32 value) { qToLittleEndian(value, to.data() + at); }

// Rounds up to whole sectors: 512 bytes give 1 sector, 513 give 2.
int sectorsFor(qint64 bytes) { return int((bytes + kSector - 1) / kSector); }

// Builds one 128-byte directory entry. The name is written as UTF-16 little-endian and cut to 31
// units. The name length at offset 64 counts bytes, including the terminating zero, and is set
// only for used entries. Left and right siblings are none, then come the child, the first sector
// and the size.
QByteArray directoryEntry(const QString &name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    QByteArray entry(128, '\0');
    const QString shown = name.left(31);
    for (int i = 0; i < shown.size(); ++i)
        put16(entry, 2 * i, shown.at(i).unicode());
    if (type != 0)
        put16(entry, 64, quint16(2 * (shown.size() + 1)));
    entry[66] = char(type);
    entry[67] = 1; // black: the one-entry tree is trivially balanced
    put32(entry, 68, kNoStream);
    put32(entry, 72, kNoStream);
    put32(entry, 76, child);
    put32(entry, 116, start);
    put32(entry, 120, size);
    return entry;
}

} // namespace

QByteArray compoundFileWithStream(const QString &streamName, QByteArray stream)
{
    // For example, a 100-byte stream grows to 4,096 bytes, which is 8 sectors. The size later
    // written for the stream includes this padding.
    if (stream.size() < kMiniStreamCutoff)
        stream.append(QByteArray(kMiniStreamCutoff - stream.size(), '\0'));
    const int streamSectors = sectorsFor(stream.size());
    const int directorySectors = 1;

    // The table lists every sector, its own and those of the list of its sectors too.
    int fatSectors = 0;
    int difatSectors = 0;
    // Example: 8 stream sectors and 1 directory sector total 9, which needs 1 table sector. The
    // new total of 10 still needs 1, so the loop stops. The list count is ceil((table sectors −
    // 109) / 127), since each list sector holds 127 numbers.
    for (;;) {
        const int total = streamSectors + directorySectors + fatSectors + difatSectors;
        const int neededFat = (total + kEntriesPerSector - 1) / kEntriesPerSector;
        const int neededDifat =
            neededFat > kDifatInHeader ? (neededFat - kDifatInHeader + kEntriesPerSector - 2) / (kEntriesPerSector - 1) : 0;
        if (neededFat == fatSectors && neededDifat == difatSectors)
            break;
        fatSectors = neededFat;
        difatSectors = neededDifat;
    }
    // Sector numbers count from the first sector after the header, so the stream starts at sector
    // 0.
    const quint32 directoryStart = quint32(streamSectors);
    const quint32 fatStart = directoryStart + directorySectors;
    const quint32 difatStart = fatStart + quint32(fatSectors);

    // The table fills whole sectors; entries past the last used sector stay free.
    std::vector<quint32> fat(size_t(fatSectors) * kEntriesPerSector, kFree);
    // Each stream sector points to the next, and the last one ends the chain.
    for (int s = 0; s < streamSectors; ++s)
        fat[size_t(s)] = s + 1 < streamSectors ? quint32(s + 1) : kEndOfChain;
    fat[directoryStart] = kEndOfChain;
    for (int s = 0; s < fatSectors; ++s)
        fat[fatStart + s] = kFatSector;
    for (int s = 0; s < difatSectors; ++s)
        fat[difatStart + s] = kDifatSector;

    QByteArray header(kSector, '\0');
    const unsigned char signature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    for (int i = 0; i < 8; ++i)
        header[i] = char(signature[i]);
    put16(header, 24, 0x003E); // minor version
    put16(header, 26, 0x0003); // major version: 512-byte sectors
    put16(header, 28, 0xFFFE); // little-endian
    put16(header, 30, 9);      // sector size 2^9
    put16(header, 32, 6);      // mini sector size 2^6
    put32(header, 44, quint32(fatSectors));
    put32(header, 48, directoryStart);
    put32(header, 56, kMiniStreamCutoff);
    put32(header, 60, kEndOfChain); // no mini allocation table
    put32(header, 68, difatSectors > 0 ? difatStart : kEndOfChain);
    put32(header, 72, quint32(difatSectors));
    // The first 109 table sectors are listed in the header; unused slots are marked free.
    for (int i = 0; i < kDifatInHeader; ++i)
        put32(header, 76 + 4 * i, i < fatSectors ? fatStart + quint32(i) : kFree);

    // The header is exactly one sector, so sector n lies at byte offset 512 × (n + 1).
    QByteArray out = header;
    out.reserve(kSector * (1 + streamSectors + directorySectors + fatSectors + difatSectors));
    out += stream;
    // Pads the last stream sector so the directory starts on a sector boundary.
    out.append(QByteArray(streamSectors * kSector - stream.size(), '\0'));

    // Four 128-byte entries fill the single directory sector. The root's child is entry 1, the
    // stream, and the root has no mini stream, so its start is end of chain and its size is 0.
    QByteArray directory = directoryEntry(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    directory += directoryEntry(streamName, 2, kNoStream, 0, quint32(stream.size()));
    directory += directoryEntry(QString(), 0, kNoStream, 0, 0);
    directory += directoryEntry(QString(), 0, kNoStream, 0, 0);
    out += directory;

    QByteArray table(int(fat.size()) * 4, '\0');
    for (size_t i = 0; i < fat.size(); ++i)
        put32(table, int(i) * 4, fat[i]);
    out += table;

    // The table's sectors past the header's 109, 127 to a sector, each ending with the next.
    for (int d = 0; d < difatSectors; ++d) {
        QByteArray sector(kSector, '\0');
        for (int i = 0; i < kEntriesPerSector - 1; ++i) {
            const int fatIndex = kDifatInHeader + d * (kEntriesPerSector - 1) + i;
            put32(sector, 4 * i, fatIndex < fatSectors ? fatStart + quint32(fatIndex) : kFree);
        }
        // The last four bytes of each list sector hold the number of the next list sector, or end
        // of chain.
        put32(sector, kSector - 4, d + 1 < difatSectors ? difatStart + quint32(d + 1) : kEndOfChain);
        out += sector;
    }
    return out;
}
