// Panel fonts: fixed-cell bitmap fonts, one bit per pixel, 8-bit codes
// (Windows-1252). Stored as ".qvf" archive members and as the built-in system
// font ":/vela/resources/system.qvf".
//
// .qvf file (little-endian):
//   offset 0   4 bytes  magic "QVF" 0x89 (written, never tested on reading)
//   offset 4   u8       glyphWidth: pixels per glyph row, 1..64
//   offset 5   u8       glyphHeight: rows per glyph, 1..255
//   offset 6   u8       firstCode: code of the first glyph
//   offset 7   u8       lastCode: code of the last glyph, >= firstCode
//   offset 8   u32      glyphDataSize = (lastCode - firstCode + 1) * glyphHeight * 8
//   offset 12  ...      one level-3 stream (BlockCodec) holding the glyph data
//
// Glyph data: for each code firstCode..lastCode, glyphHeight rows of 8 bytes.
// A row is a 64-bit little-endian bit field; bit j set = column j (from the
// left) is ink. Bits at or above glyphWidth are ignored.
#pragma once

#include "package/PreloadList.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace vela {

class ProjectArchive;

namespace FontOffset {
constexpr size_t magic = 0;
constexpr size_t glyphWidth = 4;
constexpr size_t glyphHeight = 5;
constexpr size_t firstCode = 6;
constexpr size_t lastCode = 7;
constexpr size_t glyphDataSize = 8;
constexpr size_t stream = 12;
} // namespace FontOffset

constexpr size_t fontHeaderSize = FontOffset::stream;
constexpr size_t glyphRowBytes = 8;
constexpr unsigned maxGlyphWidth = 64;
constexpr size_t fontSlotCount = preloadFontLimit;   // the preload list fills every slot
extern const char fontMagic[4];
extern const char systemFontPath[];   // ":/vela/resources/system.qvf"

// What a font slot holds. Copying a record shares its glyph data, which is
// how a slot that failed to load borrows the system font's glyphs.
struct PanelFont {
    uint8_t glyphWidth = 0;
    uint8_t glyphHeight = 0;
    uint8_t firstCode = 0;
    uint8_t lastCode = 0;
    QByteArray glyphs;   // decompressed glyph data; null when the record is empty

    bool isEmpty() const { return glyphs.isNull(); }
    // True when the fields are in range and the glyph data holds every glyph
    // they describe (always so for a record that decodeFont filled).
    bool isDrawable() const;
    // True when the code has a glyph in this font; needs isDrawable.
    bool hasGlyph(uint8_t code) const { return code >= firstCode && code <= lastCode; }
    // The glyph's first row (glyphHeight rows of glyphRowBytes follow); the
    // code must satisfy hasGlyph.
    const uint8_t *glyph(uint8_t code) const
    {
        return reinterpret_cast<const uint8_t *>(glyphs.constData())
            + size_t(code - firstCode) * glyphHeight * glyphRowBytes;
    }
};

// The glyph data size a header with these fields must state.
size_t glyphDataSizeFor(unsigned glyphHeight, unsigned firstCode, unsigned lastCode);

// Fills `font` from the bytes of a .qvf file. Empties it and returns false
// when the header is short or out of range, when glyphDataSize disagrees with
// the header's cell size and code range or with the stream's own size, or
// when the stream does not decode to exactly glyphDataSize bytes.
bool decodeFont(const uint8_t *data, size_t size, PanelFont *font);

// Fills `font` from a ":" resource (read into a temporary buffer) or from an
// archive member (decoded in place). An empty name fails.
bool loadFont(const ProjectArchive &archive, const QString &name, PanelFont *font);

// One preload-list slot at start-up: the named font, or, when it does not
// load, a copy of the system font record so that every listed slot can draw.
// Returns whether the named font itself loaded.
bool loadFontSlot(const ProjectArchive &archive, const QString &name, const PanelFont &systemFont,
                  PanelFont *slot);

} // namespace vela
