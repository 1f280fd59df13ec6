// Pictures and backgrounds: PNG (or any image QImage decodes) held in ".qvp"
// archive members, backgrounds in "back%02d.tbg" members, and a few built-in
// ":" resources. Each is decoded once into a plain array of 0xAARRGGBB words
// (not premultiplied) and copied into the frame with PanelCanvas::blit; the
// alpha byte is copied, never applied.
#pragma once

#include "package/PreloadList.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>

namespace vela {

class PanelCanvas;
class ProjectArchive;

struct PanelPicture {
    uint32_t width = 0;                  // pixels; 0 when empty
    uint32_t height = 0;                 // pixels; 0 when empty
    std::unique_ptr<uint32_t[]> pixels;  // width * height words, row-major; null when empty
};

// Slots 0..2046 hold the preloaded pictures; slot 2047, the on-demand slot,
// stays empty: a picture loaded on demand lives only while it is drawn.
constexpr size_t onDemandSlot = preloadPictureLimit;
constexpr size_t pictureSlotCount = onDemandSlot + 1;
using PictureTable = std::array<PanelPicture, pictureSlotCount>;

// Object flag (value 4): the picture reference is a slot number.
constexpr uint32_t pictureBySlot = 0x4;
// Upper 16 bits of an on-demand picture reference.
constexpr uint32_t onDemandMarker = 0x4649;

// A decoded picture larger than this (per side, in pixels, and in total) is
// refused: no panel can show it, and its header alone would make the decoder
// allocate it.
constexpr uint32_t maxPictureSide = 8192;
constexpr uint64_t maxPicturePixels = 16u << 20;

// Empties the record, then fills it from a ":" resource path or an archive
// member (decoded in place). A missing, undecodable or oversized picture
// leaves the record empty; no result is reported.
void loadPicture(const ProjectArchive &archive, const QString &name, PanelPicture *picture);
// Frees the pixels and zeroes the size.
void freePicture(PanelPicture *picture);

// "pic" + the four 4-bit groups of the lower 16 bits (most significant first),
// each added to '0', + ".qvp": 0x46490123 gives "pic0123.qvp". Empty when the
// upper 16 bits are not the marker.
QString onDemandPictureName(uint32_t reference);
// "back" + at least two decimal digits + ".tbg": 1 gives "back01.tbg".
QString backgroundName(uint32_t number);
// The background load of start-up and of a background change: empties the
// record, and loads background `number` when 1 <= number <= count.
void loadBackground(const ProjectArchive &archive, uint32_t number, uint32_t count, PanelPicture *picture);

// True when the picture holds pixels and fits the frame entirely at (x, y).
bool pictureFits(const PanelCanvas &canvas, const PanelPicture &picture, int x, int y);
// Draws a picture object at (x, y): by slot number with flag value 4,
// otherwise by on-demand reference, decoded for this draw only. Only a
// picture that fits entirely is drawn; the object's flags go to blit, so flag
// value 2 makes the top-left word a colour key.
void drawPictureObject(PanelCanvas &canvas, const PictureTable &pictures, const ProjectArchive &archive,
                       int x, int y, uint32_t reference, uint32_t flags);
// Copies the background word for word over the whole frame when it is exactly
// the frame's size; returns false (nothing drawn) otherwise.
bool copyBackground(PanelCanvas &canvas, const PanelPicture &background);

} // namespace vela
