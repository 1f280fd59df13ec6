// The preload list "preload.dat" (a plain member), little-endian: a header
// of three counts (the table below gives offsets and types), then the font
// names, the picture names and the sound names, each a zero-terminated
// member name:
//   fontCount, pictureCount, soundCount  number of names of each kind
// The i-th name of a kind fills slot i of that kind. The counts are
// untrusted: a list that ends before its counts say simply ends there.
#pragma once

#include "package/ProjectArchive.h"
#include "package/RecordFields.h"

#include <QByteArray>
#include <QList>

// Preload list header: name, Name, offset, type, count, kind (see RecordFields.h).
#define VELA_PRELOAD_HEADER_FIELDS(F, T) \
    F(fontCount,    FontCount,    0, uint32_t, 1, Number) \
    F(pictureCount, PictureCount, 4, uint32_t, 1, Number) \
    F(soundCount,   SoundCount,   8, uint32_t, 1, Number)

namespace vela {

constexpr size_t preloadHeaderSize = 12;
inline constexpr RecordField preloadHeaderFieldList[] = {VELA_PRELOAD_HEADER_FIELDS(VELA_FIELD, VELA_TEXT_FIELD)};
inline constexpr FieldTable preloadHeaderFields(preloadHeaderFieldList, preloadHeaderSize);
static_assert(preloadHeaderFields.fitsRecord(), "header fields lie inside the 12-byte header");

// Slots the start-up fills from the list; further names are skipped.
constexpr int preloadFontLimit = 256;
constexpr int preloadPictureLimit = 2047;   // slot 2047 is the on-demand scratch slot
constexpr int preloadSoundLimit = 32;
// A name of this many characters or more reads as empty (its load fails).
constexpr int preloadNameLimit = 32;

struct PreloadList {
    QList<QByteArray> fonts;      // the names the list holds, in slot order, up to the limits
    QList<QByteArray> pictures;
    QList<QByteArray> sounds;
};

// The names of the list; all empty for a missing member or one shorter than
// its counts.
PreloadList readPreloadList(const MemberView &member);
// The member that holds `list`: the counts of its names, then the names.
QByteArray writePreloadList(const PreloadList &list);

} // namespace vela
