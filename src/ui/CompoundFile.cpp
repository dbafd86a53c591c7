#include "CompoundFile.h"

#include <QtEndian>

// Layout of the file written here (all numbers little-endian):
//   header (512 bytes) | stream sectors | one directory sector | FAT sectors | DIFAT sectors
// The FAT chains the stream's sectors; the directory holds the root entry and the stream.
// FAT sectors beyond the 109 the header can list are listed by DIFAT sectors.

namespace {

constexpr int kSector = 512;
constexpr quint32 kFreeSect = 0xFFFFFFFFu;
constexpr quint32 kEndOfChain = 0xFFFFFFFEu;
constexpr quint32 kFatSect = 0xFFFFFFFDu;
constexpr quint32 kDifSect = 0xFFFFFFFCu;
constexpr quint32 kNoStream = 0xFFFFFFFFu;
constexpr int kMiniStreamCutoff = 4096;
constexpr int kHeaderDifatEntries = 109;
constexpr int kFatEntriesPerSector = kSector / 4;       // 128
constexpr int kDifatEntriesPerSector = kSector / 4 - 1; // 127 and the next DIFAT sector

void put16(QByteArray &b, int at, quint16 v)
{
    qToLittleEndian(v, b.data() + at);
}

void put32(QByteArray &b, int at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

// A 128-byte directory entry.
QByteArray directoryEntry(const QString &name, quint8 type, quint32 child, quint32 start,
                          quint32 size)
{
    QByteArray e(128, '\0');
    if (type != 0) {
        const QString n = name.left(31);
        for (int i = 0; i < n.size(); ++i)
            put16(e, i * 2, n.at(i).unicode());
        put16(e, 64, static_cast<quint16>((n.size() + 1) * 2)); // bytes, with the terminator
    }
    e[66] = static_cast<char>(type);
    e[67] = type != 0 ? 1 : 0; // black: every entry is its own one-node red-black tree
    put32(e, 68, kNoStream);   // left sibling
    put32(e, 72, kNoStream);   // right sibling
    put32(e, 76, child);
    put32(e, 116, start);
    put32(e, 120, size);
    return e;
}

} // namespace

QByteArray compound_file_with_stream(const QString &streamName, QByteArray stream)
{
    if (stream.size() < kMiniStreamCutoff)
        stream.append(QByteArray(kMiniStreamCutoff - stream.size(), '\0'));
    const quint32 streamSize = static_cast<quint32>(stream.size());
    const quint32 streamSectors = (streamSize + kSector - 1) / kSector;
    const quint32 dirSectors = 1;

    // FAT and DIFAT sectors need FAT entries themselves: grow both until they cover everything.
    quint32 fatSectors = 0;
    quint32 difatSectors = 0;
    for (;;) {
        const quint32 total = streamSectors + dirSectors + fatSectors + difatSectors;
        const quint32 needFat = (total + kFatEntriesPerSector - 1) / kFatEntriesPerSector;
        const quint32 needDifat =
            needFat > kHeaderDifatEntries
                ? (needFat - kHeaderDifatEntries + kDifatEntriesPerSector - 1) /
                      kDifatEntriesPerSector
                : 0;
        if (needFat == fatSectors && needDifat == difatSectors)
            break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    const quint32 dirStart = streamSectors;
    const quint32 fatStart = dirStart + dirSectors;
    const quint32 difatStart = fatStart + fatSectors;
    const quint32 sectorCount = difatStart + difatSectors;

    // FAT
    QByteArray fat(static_cast<qsizetype>(fatSectors) * kSector, '\xFF'); // FREESECT everywhere
    for (quint32 i = 0; i < streamSectors; ++i)
        put32(fat, static_cast<int>(i * 4), i + 1 < streamSectors ? i + 1 : kEndOfChain);
    put32(fat, static_cast<int>(dirStart * 4), kEndOfChain);
    for (quint32 i = 0; i < fatSectors; ++i)
        put32(fat, static_cast<int>((fatStart + i) * 4), kFatSect);
    for (quint32 i = 0; i < difatSectors; ++i)
        put32(fat, static_cast<int>((difatStart + i) * 4), kDifSect);

    // Header
    QByteArray header(kSector, '\0');
    static const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    for (int i = 0; i < 8; ++i)
        header[i] = static_cast<char>(signature[i]);
    put16(header, 24, 0x003E); // minor version
    put16(header, 26, 0x0003); // major version 3: 512-byte sectors
    put16(header, 28, 0xFFFE); // byte order: little-endian
    put16(header, 30, 9);      // sector size 2^9
    put16(header, 32, 6);      // mini sector size 2^6
    put32(header, 40, 0);      // directory sectors (always 0 in version 3)
    put32(header, 44, fatSectors);
    put32(header, 48, dirStart);
    put32(header, 52, 0); // transaction signature
    put32(header, 56, kMiniStreamCutoff);
    put32(header, 60, kEndOfChain); // no mini FAT
    put32(header, 64, 0);
    put32(header, 68, difatSectors ? difatStart : kEndOfChain);
    put32(header, 72, difatSectors);
    for (int i = 0; i < kHeaderDifatEntries; ++i)
        put32(header, 76 + i * 4, i < static_cast<int>(fatSectors) ? fatStart + i : kFreeSect);

    // DIFAT sectors: the FAT sectors after the first 109, 127 to a sector, then the next one.
    QByteArray difat(static_cast<qsizetype>(difatSectors) * kSector, '\xFF');
    for (quint32 d = 0; d < difatSectors; ++d) {
        for (int k = 0; k < kDifatEntriesPerSector; ++k) {
            const quint32 fatIndex = kHeaderDifatEntries + d * kDifatEntriesPerSector + k;
            if (fatIndex < fatSectors)
                put32(difat, static_cast<int>(d * kSector + k * 4), fatStart + fatIndex);
        }
        put32(difat, static_cast<int>(d * kSector + kDifatEntriesPerSector * 4),
              d + 1 < difatSectors ? difatStart + d + 1 : kEndOfChain);
    }

    // Directory: root storage (no mini stream), the stream, two unused entries.
    QByteArray directory;
    directory += directoryEntry(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    directory += directoryEntry(streamName, 2, kNoStream, 0, streamSize);
    directory += directoryEntry(QString(), 0, kNoStream, 0, 0);
    directory += directoryEntry(QString(), 0, kNoStream, 0, 0);

    QByteArray file;
    file.reserve(static_cast<qsizetype>(sectorCount + 1) * kSector);
    file += header;
    file += stream;
    file.append(QByteArray(static_cast<qsizetype>(streamSectors) * kSector - stream.size(), '\0'));
    file += directory;
    file += fat;
    file += difat;
    return file;
}
