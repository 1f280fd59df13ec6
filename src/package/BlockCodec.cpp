#include "package/BlockCodec.h"

#include <cstring>

namespace vela {
namespace {

uint32_t load32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void store32(uint8_t *p, uint32_t v)
{
    std::memcpy(p, &v, 4);   // little-endian hosts only, like the panel
}

// Number of literal flags at the bottom of a control word whose bit 0 is 0,
// at most 4. Indexed by the word's low 4 bits; odd entries are never used.
constexpr uint8_t literalRun[16] = {4, 0, 1, 0, 2, 0, 1, 0, 3, 0, 1, 0, 2, 0, 1, 0};

// Bytes one stream byte can expand to at most: a 4-byte back-reference copies
// up to 258 bytes. Bounds the allocation a hostile header can ask for.
constexpr uint64_t maxExpansion = 65;

// Copies `length` bytes from `offset` bytes back, forward, as if byte by byte
// (a short offset repeats the most recent bytes). Writes stay below `limit`.
inline void copyMatch(uint8_t *out, size_t i, size_t offset, size_t length, size_t limit)
{
    uint8_t *d = out + i;
    const uint8_t *s = d - offset;
    if (offset >= 8 && i + length + 8 <= limit) {
        // Whole 8-byte chunks; the up to 7 surplus bytes are rewritten later.
        for (size_t k = 0; k < length; k += 8)
            std::memcpy(d + k, s + k, 8);
        return;
    }
    for (size_t k = 0; k < length; ++k)
        d[k] = s[k];
}

} // namespace

size_t BlockCodec::headerSize(const uint8_t *stream)
{
    return (stream[0] & 2) ? longHeaderSize : shortHeaderSize;
}

uint32_t BlockCodec::compressedSize(const uint8_t *stream)
{
    return (stream[0] & 2) ? load32(stream + 1) : stream[1];
}

uint32_t BlockCodec::decompressedSize(const uint8_t *stream)
{
    return (stream[0] & 2) ? load32(stream + 5) : stream[2];
}

size_t BlockCodec::decompress(const uint8_t *stream, size_t available,
                              uint8_t *dest, size_t capacity)
{
    if (available < 1 || available < headerSize(stream))
        return 0;
    const size_t header = headerSize(stream);
    const size_t end = compressedSize(stream);     // srcEnd, as an index into stream
    const size_t size = decompressedSize(stream);
    if (end > available || size > capacity)
        return 0;

    if (!(stream[0] & 1)) {                        // stored payload
        if (header + size > end)
            return 0;
        std::memcpy(dest, stream + header, size);
        return size;
    }
    if (size == 0)
        return 0;

    // Positions are compared as signed values: a stream shorter than its own
    // header fails at the first control word, a size below 11 goes straight
    // to the byte-wise tail.
    const ptrdiff_t srcEnd = ptrdiff_t(end);
    const ptrdiff_t literalLimit = ptrdiff_t(size) - 11;
    ptrdiff_t src = ptrdiff_t(header);
    size_t i = 0;
    uint32_t cword = 1;
    for (;;) {
        if (cword == 1) {
            if (srcEnd - src < 4)
                return 0;
            cword = load32(stream + src);
            src += 4;
        }
        if (srcEnd - src < 4)
            return 0;
        const uint32_t w = load32(stream + src);

        if (cword & 1) {
            cword >>= 1;
            size_t offset, length;
            if ((w & 3) == 0) {
                offset = (w & 0xFF) >> 2;
                length = 3;
                src += 1;
            } else if ((w & 3) == 1) {
                offset = (w & 0xFFFF) >> 2;
                length = 3;
                src += 2;
            } else if ((w & 3) == 2) {
                offset = (w & 0xFFFF) >> 6;
                length = 3 + ((w >> 2) & 15);
                src += 2;
            } else if ((w & 0x7F) != 3) {
                offset = (w >> 7) & 0x1FFFF;
                length = 2 + ((w >> 2) & 31);
                src += 3;
            } else {
                offset = w >> 15;
                length = 3 + ((w >> 7) & 255);
                src += 4;
            }
            if (offset > i || offset < 3)
                return 0;                          // before the output, or too short
            if (ptrdiff_t(i + length) > ptrdiff_t(size) - 4)
                return 0;                          // ends inside the literal tail
            copyMatch(dest, i, offset, length, size);
            i += length;
        } else if (ptrdiff_t(i) < literalLimit) {
            // i + 3 < size here; surplus bytes are overwritten by later items.
            store32(dest + i, w);
            const size_t n = literalRun[cword & 0xF];
            cword >>= n;
            i += n;
            src += ptrdiff_t(n);
        } else {
            while (i < size) {
                if (cword == 1) {
                    src += 4;                      // a control word that is not read
                    cword = 0x80000000u;
                }
                if (src >= srcEnd)
                    return 0;
                dest[i++] = stream[src++];
                cword >>= 1;
            }
            return size;
        }
    }
}

QByteArray BlockCodec::unpackBlock(const uint8_t *block, size_t size)
{
    if (size < blockHeaderSize + 1)
        return {};
    const uint8_t *stream = block + blockHeaderSize;
    const size_t streamBytes = size - blockHeaderSize;
    if (streamBytes < headerSize(stream))
        return {};
    const uint32_t unpackedSize = load32(block + 4);
    if (compressedSize(stream) > streamBytes || decompressedSize(stream) != unpackedSize)
        return {};
    if (unpackedSize > streamBytes * maxExpansion || unpackedSize > uint32_t(INT32_MAX))
        return {};                                 // cannot be genuine; refuse the allocation
    QByteArray out(int(unpackedSize), Qt::Uninitialized);
    const size_t written = decompress(stream, streamBytes,
                                      reinterpret_cast<uint8_t *>(out.data()), unpackedSize);
    if (written != unpackedSize)
        return {};
    return out;
}

QByteArray BlockCodec::unpackBlock(const QByteArray &block)
{
    return unpackBlock(reinterpret_cast<const uint8_t *>(block.constData()), size_t(block.size()));
}

QByteArray BlockCodec::packBlock(const uint8_t *data, size_t size)
{
    QByteArray out("QVO", 3);
    out.append(char(blockVersion));
    uint8_t sizeField[4];
    store32(sizeField, uint32_t(size));
    out.append(reinterpret_cast<const char *>(sizeField), 4);
    out.append(compress(data, size));
    return out;
}

QByteArray BlockCodec::packBlock(const QByteArray &data)
{
    return packBlock(reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size()));
}

} // namespace vela
