/*
 * Converts the preload list between member bytes and three name lists, carrying one read position
 * through fonts, pictures and sounds so that each kind starts where the one before it ended.
 */
#include "package/PreloadList.h"

#include <algorithm>

namespace vela {
namespace {

// The header in place at the start of the list (see BasicRecord).
template <typename Byte>
class BasicPreloadHeader : public BasicRecord<Byte> {
public:
    using BasicRecord<Byte>::BasicRecord;
    VELA_PRELOAD_HEADER_FIELDS(VELA_GETTER, VELA_NO_TEXT)
    VELA_PRELOAD_HEADER_FIELDS(VELA_SETTER, VELA_NO_TEXT)
};

// Reads `count` names from `*position` and keeps the first `limit` of them;
// stops at the end of the list.
void readNames(const uint8_t *data, size_t size, size_t *position, uint32_t count, int limit,
               QList<QByteArray> *names)
{
    for (uint32_t k = 0; k < count && *position < size; ++k) {
        const uint8_t *start = data + *position;
        // A name without a closing zero runs to the end and leaves the position one past it, which
        // also stops the later kinds.
        const uint8_t *end = std::find(start, data + size, uint8_t(0));
        *position += size_t(end - start) + 1;
        // Names past the limit are still stepped over, or the next kind would start inside this
        // one: of 300 counted fonts, 256 are kept and 44 skipped.
        if (names->size() >= limit)
            continue;
        // A name that is too long is kept as an empty one so that later names stay in their slots;
        // 31 characters still fit.
        const bool tooLong = end - start >= preloadNameLimit;
        names->append(tooLong ? QByteArray() : QByteArray(reinterpret_cast<const char *>(start), int(end - start)));
    }
}

} // namespace

PreloadList readPreloadList(const MemberView &member)
{
    PreloadList list;
    if (!member.found() || member.size < preloadHeaderSize)
        return list;
    size_t position = preloadHeaderSize;
    const uint8_t *data = member.data;
    const BasicPreloadHeader<const uint8_t> header(data);
    readNames(data, member.size, &position, header.fontCount(), preloadFontLimit, &list.fonts);
    readNames(data, member.size, &position, header.pictureCount(), preloadPictureLimit, &list.pictures);
    readNames(data, member.size, &position, header.soundCount(), preloadSoundLimit, &list.sounds);
    return list;
}

QByteArray writePreloadList(const PreloadList &list)
{
    QByteArray bytes(int(preloadHeaderSize), '\0');
    // This points into the array's buffer, so the counts are set before appending names can move
    // it.
    const BasicPreloadHeader<uint8_t> header(reinterpret_cast<uint8_t *>(bytes.data()));
    header.setFontCount(uint32_t(list.fonts.size()));
    header.setPictureCount(uint32_t(list.pictures.size()));
    header.setSoundCount(uint32_t(list.sounds.size()));
    for (const QByteArray &name : list.fonts + list.pictures + list.sounds)
        bytes.append(name).append('\0');
    return bytes;
}

} // namespace vela
