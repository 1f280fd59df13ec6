// Whatever the input, compress then decompress gives it back, and the stream
// keeps the writer rules that the header shows.
#include "package/BlockCodec.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray stream = vela::BlockCodec::compress(data, size);
    const auto *s = reinterpret_cast<const uint8_t *>(stream.constData());
    const bool shortHeader = size < 216;
    if (stream.size() < 3 || (s[0] & 0xFC) != 0x4C || bool(s[0] & 2) == shortHeader)
        std::abort();
    if (vela::BlockCodec::compressedSize(s) != size_t(stream.size())
        || vela::BlockCodec::decompressedSize(s) != size
        || size_t(stream.size()) > vela::BlockCodec::headerSize(s) + size)
        std::abort();   // never larger than the stored stream
    std::vector<uint8_t> out(size + 1);
    if (vela::BlockCodec::decompress(s, size_t(stream.size()), out.data(), size) != size)
        std::abort();
    if (size && std::memcmp(out.data(), data, size) != 0)
        std::abort();
    return 0;
}
