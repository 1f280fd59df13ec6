#include "package/BlockCodec.h"

#include <algorithm>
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

// Back-reference forms, told apart by the low bits of the stream word w at
// the item: bits 1-0 pick forms 0-3, and bits 6-0 equal to 3 pick form 4.
// Per form: the stream bytes it takes, where its offset and length sit in w,
// and the length's base.
struct ReferenceForm {
    uint8_t bytes;
    uint8_t offsetShift;
    uint8_t lengthShift;
    uint8_t lengthBase;
    uint32_t offsetMask;
    uint32_t lengthMask;
};

constexpr ReferenceForm referenceForms[5] = {
    {1, 2, 0, 3, 0x3F, 0},          // 00: offset 6 bits, length 3
    {2, 2, 0, 3, 0x3FFF, 0},        // 01: offset 14 bits, length 3
    {2, 6, 2, 3, 0x3FF, 0xF},       // 10: offset 10 bits, length 3..18
    {3, 7, 2, 2, 0x1FFFF, 0x1F},    // 11: offset 17 bits, length 2..33
    {4, 15, 7, 3, 0x1FFFF, 0xFF},   // 0000011: offset 17 bits, length 3..258
};

// The form for each value of w's low 7 bits: one table load decodes an item.
struct FormTable {
    ReferenceForm byLowBits[128];

    constexpr FormTable() : byLowBits()
    {
        for (int bits = 0; bits < 128; ++bits)
            byLowBits[bits] = referenceForms[(bits & 3) + (bits == 3 ? 1 : 0)];
    }
};

constexpr FormTable formTable;

// A back-reference item read from w: where its copy starts, how long it is,
// and the stream bytes it takes.
struct Reference {
    ptrdiff_t offset;
    ptrdiff_t length;
    int bytes;
};

inline Reference decodeReference(uint32_t w)
{
    const ReferenceForm &form = formTable.byLowBits[w & 0x7F];
    return {ptrdiff_t((w >> form.offsetShift) & form.offsetMask),
            ptrdiff_t(((w >> form.lengthShift) & form.lengthMask) + form.lengthBase), form.bytes};
}

inline void copy8(uint8_t *d, const uint8_t *s)
{
    std::memcpy(d, s, 8);
}

inline void copy16(uint8_t *d, const uint8_t *s)
{
    std::memcpy(d, s, 16);
}

// Copies `length` bytes from `offset` bytes back (offset >= 3) to out + i, as
// if byte by byte: a short offset repeats the most recent bytes. Writes stay
// below out + limit. Out of line: the decoder's fast loop copies most
// back-references itself and keeps its registers for that.
__attribute__((noinline)) void copyReference(uint8_t *out, size_t i, size_t offset,
                                             size_t length, size_t limit)
{
    uint8_t *d = out + i;
    const uint8_t *s = d - offset;
    if (i + length + 16 > limit) {
        for (size_t k = 0; k < length; ++k)    // near the end: exact bytes only
            d[k] = s[k];
        return;
    }
    // Wide copies may write up to 15 bytes past the copy; later items
    // overwrite them, and the test above keeps them inside the destination.
    if (offset >= 16) {
        for (size_t k = 0; k < length; k += 16)
            copy16(d + k, s + k);
        return;
    }
    // A short offset: the copy repeats with period `offset`, so any multiple
    // of it is an equally good distance. Copy the first `step` bytes one by
    // one, then 8 at a time from `step` bytes back (step >= 8 never overlaps).
    const size_t step = offset >= 8 ? offset : offset * ((8 + offset - 1) / offset);
    const size_t head = std::min(step, length);
    for (size_t k = 0; k < head; ++k)
        d[k] = s[k];
    for (size_t k = head; k < length; k += 8)
        copy8(d + k, d + k - step);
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
    const ptrdiff_t srcLast = srcEnd - 4;          // the last position a 4-byte read may start
    const ptrdiff_t literalLimit = ptrdiff_t(size) - 11;
    const ptrdiff_t referenceLimit = ptrdiff_t(size) - 4;
    ptrdiff_t src = ptrdiff_t(header);
    ptrdiff_t i = 0;
    uint32_t cword = 1;

    // Fast loop: the same steps as the loop below, taken while every bound
    // is far away (28 stream bytes left to read after a control word, 64
    // output bytes left to write). There every test of a literal step passes, so all literal flags
    // below the next reference flag (up to 16) are done by one 16-byte copy,
    // and back-references are copied in 16-byte chunks. Bytes written past
    // an item are overwritten by the items after it.
    const ptrdiff_t fastSrcLast = srcEnd - 32;
    const ptrdiff_t fastOutLast = ptrdiff_t(size) - 64;
    while (src <= fastSrcLast && i <= fastOutLast) {
        if (cword == 1) {
            // A fresh word of value 1 announces a back-reference; only a
            // word shifted down to 1 is used up.
            cword = load32(stream + src);
            src += 4;
        }
        const int literals = __builtin_ctz(cword | 0x10000u);
        copy16(dest + i, stream + src);
        i += literals;
        src += literals;
        cword >>= literals;
        if (!(cword & 1) || (cword == 1 && literals > 0))
            continue;                              // more literals, or a new control word

        const uint32_t w = load32(stream + src);
        cword >>= 1;
        const Reference ref = decodeReference(w);
        const ptrdiff_t offset = ref.offset, length = ref.length;
        src += ref.bytes;
        if (offset > i || offset < 3)
            return 0;                              // before the output, or too short
        if (i + length > referenceLimit)
            return 0;                              // ends inside the literal tail
        uint8_t *d = dest + i;
        if (offset >= 16 && length <= 32) {
            copy16(d, d - offset);
            copy16(d + 16, d + 16 - offset);
        } else {
            copyReference(dest, size_t(i), size_t(offset), size_t(length), size);
        }
        i += length;
    }

    for (;;) {
        if (cword == 1) {
            if (src > srcLast)
                return 0;
            cword = load32(stream + src);
            src += 4;
        }
        if (src > srcLast)
            return 0;
        const uint32_t w = load32(stream + src);

        if (cword & 1) {
            cword >>= 1;
            const Reference ref = decodeReference(w);
            const ptrdiff_t offset = ref.offset, length = ref.length;
            src += ref.bytes;
            if (offset > i || offset < 3)
                return 0;                          // before the output, or too short
            if (i + length > referenceLimit)
                return 0;                          // ends inside the literal tail
            copyReference(dest, size_t(i), size_t(offset), size_t(length), size);
            i += length;
        } else if (i < literalLimit) {
            // i + 3 < size here; surplus bytes are overwritten by later items.
            store32(dest + i, w);
            const int n = literalRun[cword & 0xF];
            cword >>= n;
            i += n;
            src += n;
        } else {
            while (i < ptrdiff_t(size)) {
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
    const QByteArray stream = compress(data, size);
    if (stream.isNull())
        return {};
    QByteArray out("QVO", 3);
    out.append(char(blockVersion));
    uint8_t sizeField[4];
    store32(sizeField, uint32_t(size));
    out.append(reinterpret_cast<const char *>(sizeField), 4);
    out.append(stream);
    return out;
}

QByteArray BlockCodec::packBlock(const QByteArray &data)
{
    return packBlock(reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size()));
}

} // namespace vela
