#include "package/PreloadList.h"

#include <QtEndian>
#include <algorithm>

namespace vela {
namespace {

constexpr size_t countsSize = 12;   // three u32 counts before the names

// Reads `count` names from `*position` and keeps the first `limit` of them;
// stops at the end of the list.
void readNames(const uint8_t *data, size_t size, size_t *position, uint32_t count, int limit,
               QList<QByteArray> *names)
{
    for (uint32_t k = 0; k < count && *position < size; ++k) {
        const uint8_t *start = data + *position;
        const uint8_t *end = std::find(start, data + size, uint8_t(0));
        *position += size_t(end - start) + 1;
        if (names->size() >= limit)
            continue;
        const bool tooLong = end - start >= preloadNameLimit;
        names->append(tooLong ? QByteArray() : QByteArray(reinterpret_cast<const char *>(start), int(end - start)));
    }
}

} // namespace

PreloadList readPreloadList(const MemberView &member)
{
    PreloadList list;
    if (!member.found() || member.size < countsSize)
        return list;
    size_t position = countsSize;
    const uint8_t *data = member.data;
    readNames(data, member.size, &position, qFromLittleEndian<uint32_t>(data), preloadFontLimit, &list.fonts);
    readNames(data, member.size, &position, qFromLittleEndian<uint32_t>(data + 4), preloadPictureLimit,
              &list.pictures);
    readNames(data, member.size, &position, qFromLittleEndian<uint32_t>(data + 8), preloadSoundLimit,
              &list.sounds);
    return list;
}

} // namespace vela
