// drawText: text in the canvas font. The font format is in PanelFont.h, the
// rules for control bytes and codes without a glyph in docs/fonts.md.
#include "graphics/PanelCanvas.h"
#include "graphics/PanelFont.h"
#include "graphics/PixelLoop.h"

#include <QtAlgorithms>
#include <QtEndian>
#include <algorithm>

namespace vela {
namespace {

constexpr uint8_t lineFeed = 0x0A;
constexpr uint8_t carriageReturn = 0x0D;
constexpr uint8_t firstPrintable = 32;

bool endsLine(uint8_t c)
{
    return c == 0 || c == lineFeed || c == carriageReturn;
}

bool drawsGlyph(const PanelFont &font, uint8_t c)
{
    return c >= firstPrintable && font.hasGlyph(c);
}

// The number of glyphs the line starting at `text` draws.
int64_t glyphsInLine(const PanelFont &font, const uint8_t *text)
{
    int64_t count = 0;
    for (; !endsLine(*text); ++text)
        count += drawsGlyph(font, *text);
    return count;
}

// Where the glyph pixel blocks of one glyph go, for one orientation: block
// (r, j) of glyph row r and column j has its top-left corner at
// origin + r * rowStep + j * columnStep and is blockW x blockH pixels.
struct GlyphPlacement {
    int64_t originX, originY;
    int64_t columnStepX, columnStepY;
    int64_t rowStepX, rowStepY;
    int64_t blockW, blockH;
};

// Pen (px, py), `column` pixels into the line. Orientation 0 runs right,
// 1 upwards (rotated anticlockwise), 2 upside down, 3 downwards (clockwise).
GlyphPlacement placeGlyph(int orientation, int64_t px, int64_t py, int64_t column, int64_t sx, int64_t sy)
{
    switch (orientation) {
    case 1:
        return {px, py - column, 0, -sx, sy, 0, sy, sx};
    case 2:
        return {px - column, py, -sx, 0, 0, -sy, sx, sy};
    case 3:
        return {px, py + column, 0, sx, -sy, 0, sy, sx};
    default:
        return {px + column, py, sx, 0, 0, sy, sx, sy};
    }
}

// The pixels a glyph of `columns` x `rows` pixels covers, inclusive.
struct GlyphBounds {
    int64_t left, top, right, bottom;
};

GlyphBounds glyphBounds(const GlyphPlacement &g, int64_t columns, int64_t rows)
{
    const int64_t lastColumnX = (columns - 1) * g.columnStepX, lastRowX = (rows - 1) * g.rowStepX;
    const int64_t lastColumnY = (columns - 1) * g.columnStepY, lastRowY = (rows - 1) * g.rowStepY;
    return {g.originX + std::min<int64_t>(0, lastColumnX) + std::min<int64_t>(0, lastRowX),
            g.originY + std::min<int64_t>(0, lastColumnY) + std::min<int64_t>(0, lastRowY),
            g.originX + std::max<int64_t>(0, lastColumnX) + std::max<int64_t>(0, lastRowX) + g.blockW - 1,
            g.originY + std::max<int64_t>(0, lastColumnY) + std::max<int64_t>(0, lastRowY) + g.blockH - 1};
}

VELA_PIXEL_LOOP void plotGlyph(PanelCanvas &canvas, const GlyphPlacement &g, const uint8_t *rows, int64_t columns,
                               int64_t rowCount)
{
    for (int64_t r = 0; r < rowCount; ++r) {
        const uint64_t bits = qFromLittleEndian<uint64_t>(rows + r * glyphRowBytes);
        for (int64_t j = 0; j < columns; ++j) {
            const bool ink = (bits >> j) & 1;
            const int64_t bx = g.originX + r * g.rowStepX + j * g.columnStepX;
            const int64_t by = g.originY + r * g.rowStepY + j * g.columnStepY;
            for (int64_t v = by; v < by + g.blockH; ++v)
                for (int64_t u = bx; u < bx + g.blockW; ++u) {
                    if (ink)
                        canvas.setPixel(int(u), int(v));
                    else
                        canvas.setBackPixel(int(u), int(v));
                }
        }
    }
}

// One glyph pixel block of w x h words at `p` (rows `stride` words apart) in
// `word`; a transparent word writes nothing, so a glyph with a transparent
// background costs only its ink.
VELA_PIXEL_LOOP void fillBlock(uint32_t *p, int64_t stride, int64_t w, int64_t h, uint32_t word)
{
    if (word == 0)
        return;
    for (int64_t v = 0; v < h; ++v, p += stride)
        for (int64_t u = 0; u < w; ++u)
            p[u] = applyColourWord(word, p[u]);
}

// The same pixels as plotGlyph for a glyph wholly inside the frame with a
// solid pattern, without a test per pixel: block positions are word offsets
// into the frame, one step per glyph column and one per glyph row.
VELA_PIXEL_LOOP void fillGlyph(const PanelCanvas &canvas, uint32_t *frame, const GlyphPlacement &g, const uint8_t *rows,
               int64_t columns, int64_t rowCount)
{
    const int64_t width = canvas.width;
    const int64_t rowStep = g.rowStepY * width + g.rowStepX;
    const int64_t columnStep = g.columnStepY * width + g.columnStepX;
    int64_t rowOffset = g.originY * width + g.originX;
    const uint64_t columnMask = columns >= 64 ? ~uint64_t(0) : (uint64_t(1) << columns) - 1;
    for (int64_t r = 0; r < rowCount; ++r, rowOffset += rowStep) {
        const uint64_t bits = qFromLittleEndian<uint64_t>(rows + r * glyphRowBytes) & columnMask;
        if (canvas.backColour == 0) {
            // Only the ink: visit the set bits alone.
            for (uint64_t ink = bits; ink != 0; ink &= ink - 1) {
                const int64_t j = qCountTrailingZeroBits(ink);
                fillBlock(frame + rowOffset + j * columnStep, width, g.blockW, g.blockH, canvas.colour);
            }
            continue;
        }
        for (int64_t j = 0; j < columns; ++j) {
            const uint32_t word = (bits >> j) & 1 ? canvas.colour : canvas.backColour;
            fillBlock(frame + rowOffset + j * columnStep, width, g.blockW, g.blockH, word);
        }
    }
}

} // namespace

void PanelCanvas::drawText(int x, int y, const char *text)
{
    // A glyph pixel of no width or height draws nothing.
    if (font == nullptr || text == nullptr || !font->isDrawable() || scaleX == 0 || scaleY == 0)
        return;
    const PanelFont &f = *font;
    // Orientations outside 0..3 draw as 0.
    const int orientation = textOrientation >= 0 && textOrientation <= 3 ? textOrientation : 0;
    const int64_t cellWidth = int64_t(f.glyphWidth) * scaleX;
    const int64_t lineAdvance = int64_t(f.glyphHeight) * scaleY + lineGap;
    // 64-bit pen: a long text only walks the pen far outside the frame.
    int64_t px = x, py = y, column = 0;
    bool lineStart = true;
    for (auto *p = reinterpret_cast<const uint8_t *>(text); *p != 0; ++p) {
        const uint8_t c = *p;
        if (lineStart) {
            lineStart = false;
            const int64_t glyphs = glyphsInLine(f, p);
            if (glyphs > 0 && (textAlign == 1 || textAlign == 2)) {
                const int64_t lineWidth = (glyphs * f.glyphWidth - 1) * scaleX;
                const int64_t shift = textAlign == 1 ? lineWidth >> 1 : lineWidth;
                const int64_t back[4][2] = {{-shift, 0}, {0, shift}, {shift, 0}, {0, -shift}};
                px += back[orientation][0];
                py += back[orientation][1];
            }
        }
        if (c == lineFeed || c == carriageReturn) {
            // A CR takes the byte after it along (the LF of CR LF), never the end.
            if (c == carriageReturn && p[1] != 0)
                ++p;
            switch (orientation) {
            case 0: py += lineAdvance; px = x; break;
            case 1: px += lineAdvance; py = y; break;
            case 2: py -= lineAdvance; px = x; break;
            default: px -= lineAdvance; py = y; break;
            }
            column = 0;
            lineStart = true;
            continue;
        }
        // Other control bytes and codes the font has no glyph for draw
        // nothing and leave the pen where it is.
        if (!drawsGlyph(f, c))
            continue;
        const GlyphPlacement g = placeGlyph(orientation, px, py, column, scaleX, scaleY);
        column += cellWidth;
        // Glyphs wholly outside are skipped, which also keeps the coordinates
        // handed to setPixel well inside int.
        const GlyphBounds b = glyphBounds(g, f.glyphWidth, f.glyphHeight);
        if (b.right < 0 || b.left >= width || b.bottom < 0 || b.top >= height)
            continue;
        const bool inside = b.left >= 0 && b.right < width && b.top >= 0 && b.bottom < height;
        if (inside && (pattern == 0 || pattern >= patternCount)) {
            fillGlyph(*this, frame.data(), g, f.glyph(c), f.glyphWidth, f.glyphHeight);
            touch(int(b.left), int(b.top), int(b.right), int(b.bottom));
        } else
            plotGlyph(*this, g, f.glyph(c), f.glyphWidth, f.glyphHeight);
    }
}

} // namespace vela
