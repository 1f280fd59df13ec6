// Decoding arbitrary bytes never crashes, never touches memory outside its
// buffers (the sanitizers watch), and gives exactly what the plain decoder
// gives. The same bytes as a packed block unpack to unpackedSize bytes or
// to nothing.
#include "ReferenceDecoder.h"
#include "package/BlockCodec.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr size_t maxOutput = 1 << 22;   // bytes; larger claims are skipped to keep runs fast

void checkStream(const uint8_t *data, size_t size)
{
    if (size < 1 || size < vela::BlockCodec::headerSize(data))
        return;
    // The capacity varies with the input so that short destinations are tried too.
    const size_t claimed = vela::BlockCodec::decompressedSize(data);
    const size_t capacity = claimed - (claimed > 0 && (data[size - 1] & 1));
    if (capacity > maxOutput)
        return;
    std::vector<uint8_t> fast(capacity + 1);    // + 1: never a null buffer
    std::vector<uint8_t> plain(capacity + 1);
    const size_t n = vela::BlockCodec::decompress(data, size, fast.data(), capacity);
    if (n != vela::referenceDecompress(data, size, plain.data(), capacity))
        std::abort();
    if (n > capacity || !std::equal(fast.begin(), fast.begin() + long(n), plain.begin()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    checkStream(data, size);
    if (size >= vela::BlockCodec::blockHeaderSize + 1) {
        const QByteArray content = vela::BlockCodec::unpackBlock(data, size);
        const uint32_t unpackedSize = uint32_t(data[4]) | uint32_t(data[5]) << 8
            | uint32_t(data[6]) << 16 | uint32_t(data[7]) << 24;
        if (!content.isNull() && uint32_t(content.size()) != unpackedSize)
            std::abort();
    }
    return 0;
}
