// Packed blocks and the level-3 stream codec.
//
// Packed block (all integers little-endian):
//   offset 0  3 bytes  magic "QVO" (written, never tested on reading)
//   offset 3  byte     version 0x12
//   offset 4  u32      unpackedSize: bytes the stream decodes to
//   offset 8  ...      one level-3 stream, header included, to the end of the block
//
// Level-3 stream header, first byte: bit 0 = payload compressed, bit 1 = long
// header. Short header (3 bytes): u8 compressedSize, u8 decompressedSize.
// Long header (9 bytes): u32 compressedSize, u32 decompressedSize.
// compressedSize counts the whole stream, header included. The payload format,
// the writer rules and the encoder are described in docs/codec.md.
//
// Buffers in, buffers out: every call checks its input against the byte count
// the caller gives and never reads or writes outside the buffers it is given.
#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace vela {

class BlockCodec {
public:
    static constexpr size_t blockHeaderSize = 8;   // magic, version, unpackedSize
    static constexpr size_t shortHeaderSize = 3;
    static constexpr size_t longHeaderSize = 9;
    static constexpr uint8_t blockVersion = 0x12;

    // Stream header fields. headerSize needs one readable byte, the other two
    // need headerSize(stream) readable bytes.
    static size_t headerSize(const uint8_t *stream);
    static uint32_t compressedSize(const uint8_t *stream);
    static uint32_t decompressedSize(const uint8_t *stream);

    // Decodes the stream held in the first `available` bytes of `stream` into
    // `dest`, which holds `capacity` bytes. Returns the stream's
    // decompressedSize on success and 0 on any failure, including a stream
    // whose compressedSize exceeds `available` or whose decompressedSize
    // exceeds `capacity`.
    static size_t decompress(const uint8_t *stream, size_t available,
                             uint8_t *dest, size_t capacity);

    // The content of a packed block of `size` bytes, or a null array on any
    // failure (short block, stream larger than the block, sizes that
    // disagree, a stream that does not decode to exactly unpackedSize).
    static QByteArray unpackBlock(const uint8_t *block, size_t size);
    static QByteArray unpackBlock(const QByteArray &block);

    // Encodes `size` bytes as one level-3 stream by the writer rules: the
    // short header below 216 bytes, offsets 3 to 131 070, the last bytes as
    // literals; a stored stream when compressing does not pay. The work
    // buffer is the result, so it needs size * 35 / 31 + 16 bytes in one
    // QByteArray: a null array for inputs above about 1.8 GiB.
    static QByteArray compress(const uint8_t *data, size_t size);

    // `size` bytes as a packed block: the block header and compress(); null
    // where compress() is.
    static QByteArray packBlock(const uint8_t *data, size_t size);
    static QByteArray packBlock(const QByteArray &data);
};

} // namespace vela
