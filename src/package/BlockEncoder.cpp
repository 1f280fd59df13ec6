// The level-3 stream writer.
#include "package/BlockCodec.h"

#include <cstring>

namespace vela {

QByteArray BlockCodec::compress(const uint8_t *data, size_t size)
{
    // Stored stream: 'L' with the short header below 216 bytes, 'N' above.
    const bool shortHeader = size < 216;
    const size_t header = shortHeader ? shortHeaderSize : longHeaderSize;
    const size_t total = header + size;
    QByteArray out(int(total), Qt::Uninitialized);
    uint8_t *p = reinterpret_cast<uint8_t *>(out.data());
    if (shortHeader) {
        p[0] = 0x4C;
        p[1] = uint8_t(total);
        p[2] = uint8_t(size);
    } else {
        p[0] = 0x4E;
        const uint32_t sizes[2] = {uint32_t(total), uint32_t(size)};
        std::memcpy(p + 1, sizes, 8);
    }
    if (size)
        std::memcpy(p + header, data, size);
    return out;
}

} // namespace vela
