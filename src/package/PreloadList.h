// The preload list "preload.dat" (a plain member), little-endian:
//   0   u32  fontCount       number of font names
//   4   u32  pictureCount    number of picture names
//   8   u32  soundCount      number of sound names
//   12  names                font names, then picture names, then sound
//                            names; each a zero-terminated member name
// The i-th name of a kind fills slot i of that kind. The counts are
// untrusted: a list that ends before its counts say simply ends there.
#pragma once

#include "package/ProjectArchive.h"

#include <QByteArray>
#include <QList>

namespace vela {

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

} // namespace vela
