// The level-3 stream decoder written plainly, one step and one byte at a
// time, as the oracle that the fast decoder (BlockCodec::decompress) is
// checked against by the unit tests and the decode fuzz target. Same
// contract: the stream's first `available` bytes, a destination of
// `capacity` bytes, the decompressed size or 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vela {

// Takes the sizes from a 3-byte or 9-byte header, then copies a stored body or follows 32-bit
// control words whose bits, lowest first, mark a match (1) or a literal (0). src and i are the
// read and write positions, and matches copy from output already written. Near the end of the
// output a literal flag switches to a plain byte loop that finishes the job. Bad input gives 0,
// possibly after part of dest has been written.
inline size_t referenceDecompress(const uint8_t *stream, size_t available, uint8_t *dest,
                                  size_t capacity)
{
    auto read32 = [stream](ptrdiff_t at) {
        return uint32_t(stream[at]) | uint32_t(stream[at + 1]) << 8
            | uint32_t(stream[at + 2]) << 16 | uint32_t(stream[at + 3]) << 24;
    };
    if (available < 1)
        return 0;
    const bool longHeader = stream[0] & 2;
    const ptrdiff_t header = longHeader ? 9 : 3;
    if (ptrdiff_t(available) < header)
        return 0;
    const ptrdiff_t srcEnd = longHeader ? read32(1) : stream[1];
    const ptrdiff_t size = longHeader ? read32(5) : stream[2];
    if (srcEnd > ptrdiff_t(available) || size > ptrdiff_t(capacity))
        return 0;
    if (!(stream[0] & 1)) {
        if (header + size > srcEnd)
            return 0;
        std::memcpy(dest, stream + header, size_t(size));
        return size_t(size);
    }
    if (size == 0)
        return 0;

    static const int literalRun[16] = {4, 0, 1, 0, 2, 0, 1, 0, 3, 0, 1, 0, 2, 0, 1, 0};
    ptrdiff_t src = header;
    ptrdiff_t i = 0;
    uint32_t cword = 1;
    for (;;) {
        // The highest set bit is a marker, not a flag: once shifting has brought it down to 1, the
        // next word is due.
        if (cword == 1) {
            if (srcEnd - src < 4)
                return 0;
            cword = read32(src);
            src += 4;
        }
        if (srcEnd - src < 4)
            return 0;
        const uint32_t w = read32(src);
        if (cword & 1) {
            cword >>= 1;
            ptrdiff_t offset, length;
            // The low bits choose the form. With w = 0x296 they are 2, so the length is 3 + 5 = 8,
            // the offset 10, and two bytes are used.
            if ((w & 3) == 0) {
                offset = (w >> 2) & 0x3F;
                length = 3;
                src += 1;
            } else if ((w & 3) == 1) {
                offset = (w >> 2) & 0x3FFF;
                length = 3;
                src += 2;
            } else if ((w & 3) == 2) {
                offset = (w >> 6) & 0x3FF;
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
                return 0;
            if (i + length > size - 4)
                return 0;
            // Must go bytewise upwards: with offset 3 and length 9 the source overlaps the output
            // and repeats three bytes three times.
            for (ptrdiff_t k = 0; k < length; ++k)
                dest[i + k] = dest[i + k - offset];
            i += length;
        } else if (i < size - 11) {
            // Writes four bytes but counts only n; later steps overwrite the rest. Flags ending in
            // binary 0100 give n = 2.
            for (int k = 0; k < 4; ++k)
                dest[i + k] = uint8_t(w >> (8 * k));
            const int n = literalRun[cword & 0xF];
            cword >>= n;
            i += n;
            src += n;
        } else {
            // Flags are no longer looked at here, only counted, to skip a control word after every
            // 31 bytes.
            while (i < size) {
                if (cword == 1) {
                    src += 4;
                    cword = 0x80000000u;
                }
                if (src >= srcEnd)
                    return 0;
                dest[i++] = stream[src++];
                cword >>= 1;
            }
            return size_t(size);
        }
    }
}

} // namespace vela
