// PanelCanvas: the panel's software rasteriser. It owns the frame buffer (one
// 32-bit word 0xAARRGGBB per pixel, row after row, each row exactly `width`
// words), a save buffer of the same size for saveRect / restoreRect, and the
// drawing state that callers set before each drawing call. Coordinates are
// pixels, origin top-left, x to the right, y downwards.
//
// Colour words (applyColourWord): a colour is written by its top byte, tested
// on the whole word in this order:
//   top byte 0xFF        the word itself (opaque)
//   0x00000000           nothing (transparent)
//   exactly 0x33000000   invert: (NOT d) OR 0xFF000000
//   any other, top a     blend: per channel (a * colour + (255 - a) * d) >> 8,
//                        result top byte 0xFF
//
// Clipping: every operation keeps its reads and writes inside the frame, for
// any argument values; pixels inside the frame are exactly those the
// algorithm draws. Shapes compute in 64 bits, so huge coordinates do not
// overflow; a circle's work grows with its radius. Details: docs/canvas.md.
// drawText is in CanvasText.cpp, the font format in PanelFont.h, the level
// bar in CanvasBars.cpp.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace vela {

struct PanelFont;

constexpr uint32_t invertColour = 0x33000000;

// Fill patterns: row word y AND 31, bit x AND 31 (bit 0 = leftmost); a pixel
// is plotted where the bit is 1. Pattern 0 is solid and is never looked up;
// indexes above 5 draw solid as well (see docs/canvas.md).
constexpr int patternCount = 6;
extern const std::array<std::array<uint32_t, 32>, patternCount> patternTable;

// 2048 steps per turn: entry k = 1024 * sin(2 pi k / 2048), truncated towards
// zero. cos(k) is entry (k + 512) AND 2047, -cos(k) entry (k + 1536) AND 2047.
extern const std::array<int32_t, 2048> sineTable;

// The destination word `d` after writing `colour` by the colour-word rules.
inline uint32_t applyColourWord(uint32_t colour, uint32_t d)
{
    if (colour > 0xFEFFFFFF)
        return colour;
    if (colour == 0)
        return d;
    if (colour == invertColour)
        return ~d | 0xFF000000;
    const uint32_t a = colour >> 24;
    const uint32_t rb = (a * (colour & 0xFF00FF) + (255 - a) * (d & 0xFF00FF)) & 0xFF00FF00;
    const uint32_t g = (a * (colour & 0xFF00) + (255 - a) * (d & 0xFF00)) & 0xFF0000;
    return (rb | g) >> 8 | 0xFF000000;
}

class PanelCanvas {
public:
    // Both buffers start all 0. Throws std::bad_array_new_length when
    // width * height exceeds 0x1FFFFFFF words.
    PanelCanvas(uint32_t width, uint32_t height, uint8_t *systemBlock);
    PanelCanvas(const PanelCanvas &) = delete;
    PanelCanvas &operator=(const PanelCanvas &) = delete;

    // Drawing state; the canvas never resets it by itself.
    const PanelFont *font = nullptr;   // used by drawText
    uint32_t colour = 0xFFFFFFFF;      // foreground of every operation
    uint32_t backColour = 0xFF000080;  // clear glyph pixels, scale-frame fill, hour hand
    int32_t textOrientation = 0;       // 0..3, see drawText
    uint8_t textAlign = 0;             // 0 start, 1 centre, 2 end of line at x
    uint8_t scaleX = 1;                // glyph pixel width in canvas pixels
    uint8_t scaleY = 1;                // glyph pixel height in canvas pixels
    uint8_t lineGap = 0;               // extra pixels between text lines
    uint8_t pattern = 0;               // fill pattern of setPixel, 0 = solid

    uint8_t *const systemBlock;        // read by the level-bar and trend operations
    const uint32_t width;              // frame size in pixels
    const uint32_t height;

    // Writing through the buffer itself counts as changing the whole frame.
    uint32_t *frameBuffer()
    {
        touchAll();
        return frame.data();
    }
    const uint32_t *frameBuffer() const { return frame.data(); }

    // What drawing has written since the last takeChanged(), so that a host
    // shows only that part anew: bands of consecutive written rows, top to
    // bottom, each the box (inclusive) around what was written in its rows.
    // takeChanged empties it. Every operation below adds what it wrote, or
    // a box around it.
    struct Changed {
        int left = 0, top = 0, right = -1, bottom = -1;
        bool empty() const { return left > right; }
    };
    std::vector<Changed> takeChanged();

    // The writes into the frame counted, the last few with their boxes, and
    // the writes into the save buffer counted: so that a caller about to
    // draw exactly what it drew before can tell that the frame still holds
    // it. Stamps are counts of writes so far.
    uint64_t writeStamp() const { return writes; }
    uint64_t saveStamp() const { return saves; }
    // Whether no write since `stamp` reached `box`; false also when the log
    // no longer reaches back that far.
    bool untouchedSince(uint64_t stamp, const Changed &box) const;
    // Whether every write since `stamp` lies inside `box`; false also when
    // the log no longer reaches back that far.
    bool writtenOnlyInside(uint64_t stamp, const Changed &box) const;
    // The part of a rectangle (as for fillRect) inside the frame; empty
    // when none is.
    Changed clipped(int x1, int y1, int x2, int y2) const;

    // Pixels. Out-of-frame positions are skipped.
    void setPixel(int x, int y);        // `colour`, with the pattern
    void setBackPixel(int x, int y);    // `backColour`, no pattern
    void drawHSpan(int x1, int y, int x2);   // `colour` at x1..x2 of row y, no pattern
    void drawVSpan(int x, int y1, int y2);   // `colour` at rows y1..y2 of column x
    void clear(uint32_t word);          // stores the word as it is in every pixel

    // Rectangles: corners in either order, inclusive, clipped to the frame.
    void fillRect(int x1, int y1, int x2, int y2);
    void drawRect(int x1, int y1, int x2, int y2);

    // Shapes (CanvasShapes.cpp). Round rectangles as the rectangles above,
    // with corner radius r (at most half the shorter side).
    void drawRoundRect(int x1, int y1, int x2, int y2, int r);
    void fillRoundRect(int x1, int y1, int x2, int y2, int r);
    // Only with flags bit 0: the box in `backColour`, its outline and tick
    // marks in `colour`.
    void drawScaleFrame(int x1, int y1, int x2, int y2, uint32_t flags);
    void drawCircle(int cx, int cy, int r);
    void fillCircle(int cx, int cy, int r);
    void drawLine(int x1, int y1, int x2, int y2);   // walks from (x2, y2) to (x1, y1)
    // Nothing unless all three vertices are inside the frame.
    void fillTriangle(int x1, int y1, int x2, int y2, int x3, int y3);
    // Hour hand in `backColour`, minute hand in `colour`; `colour` is the
    // same afterwards.
    void drawAnalogClock(int cx, int cy, int r, int hours, int minutes, int seconds);

    // A NUL-terminated 8-bit text in `font` (CanvasText.cpp, docs/fonts.md).
    void drawText(int x, int y, const char *text);

    // A level bar (CanvasBars.cpp): the box filled in proportion to the value
    // at `valueAddress` in the system block, over its background.
    struct BarGraph {
        uint8_t kind = 0;          // 0 plain, 1 `colour2` past the threshold, 2 gradient; others no bar
        uint8_t direction = 0;     // growing 0 right, 1 down, 2 left, 3 up; others no bar
        uint32_t colour2 = 0;      // past the threshold; the gradient's end colour
        uint32_t minValue = 0;     // limits: signed 32-bit, or float bits for a float value
        uint32_t maxValue = 0;
        uint32_t threshold = 0;
        uint32_t valueAddress = 0; // byte offset in the system block
        uint8_t valueType = 0;     // ValueType code
    };
    // The box in `backColour` (restored from the save buffer first when that
    // is not opaque), then the bar. Corners in either order, inclusive.
    void drawBarGraph(int x1, int y1, int x2, int y2, const BarGraph &bar);

    // Buffers (CanvasBlit.cpp). Words are copied as they are.
    // A w x h block (row-major, stride w) to (x, y); the parts outside the
    // frame are skipped. With blitColourKey in flags, words equal to the
    // block's first word are not copied.
    static constexpr uint32_t blitColourKey = 0x2;
    void blit(int x, int y, int w, int h, const uint32_t *pixels, uint32_t flags);
    // The rectangle (as for fillRect) to the same place in the save buffer,
    // and back.
    void saveRect(int x1, int y1, int x2, int y2);
    void restoreRect(int x1, int y1, int x2, int y2);
    // Every pixel per channel from + floor((to - from) * step / 16), top
    // byte 0xFF; step 0..16 (clamped); `from` and `to` hold a whole frame.
    void crossFade(int step, const uint32_t *from, const uint32_t *to);
    void dimFrame();   // every word (word >> 1) AND 0x7F7F7F7F

private:
    // A rectangle sorted and clipped to the frame, inclusive.
    struct Box {
        int left, top, right, bottom;
    };
    bool clipBox(int x1, int y1, int x2, int y2, Box *box) const;

    bool patternBit(int64_t x, int64_t y) const;
    void plot(int64_t x, int64_t y);   // setPixel on 64-bit coordinates
    void edgeH(int x1, int y, int x2); // outline pieces: spans, or pixels with a pattern
    void edgeV(int x, int y1, int y2);
    // drawVSpan, drawLine and fillCircle on 64-bit coordinates.
    void vSpan(int64_t x, int64_t y1, int64_t y2);
    void line(int64_t x1, int64_t y1, int64_t x2, int64_t y2);
    void disc(int64_t cx, int64_t cy, int64_t r);
    void copyBox(const Box &box, const uint32_t *from, uint32_t *to);
    // Adds a box inside the frame to the written rows.
    void touch(int left, int top, int right, int bottom)
    {
        for (int y = top; y <= bottom; ++y) {
            Span &row = writtenRows[size_t(y)];
            row.left = std::min(row.left, left);
            row.right = std::max(row.right, right);
        }
        firstWritten = std::min(firstWritten, top);
        lastWritten = std::max(lastWritten, bottom);
        log(Changed{left, top, right, bottom});
    }
    void touch(const Box &box) { touch(box.left, box.top, box.right, box.bottom); }
    void touchAll()   // no walk over the rows: cheap for each write through the buffer
    {
        allWritten = true;
        log(Changed{0, 0, int(width) - 1, int(height) - 1});
    }
    void log(const Changed &box) { writeLog[writes++ % writeLog.size()] = box; }
    // The log entries since `stamp`, or false when it no longer holds them all.
    template <typename Visit> bool eachWriteSince(uint64_t stamp, Visit visit) const;

    std::vector<uint32_t> frame;
    std::vector<uint32_t> save;
    // Per row, the columns written since takeChanged (left > right: none),
    // and the first and last row written.
    struct Span {
        int left = INT32_MAX, right = INT32_MIN;
    };
    std::vector<Span> writtenRows;
    int firstWritten = INT32_MAX, lastWritten = INT32_MIN;
    bool allWritten = false;   // the whole frame, whatever the rows say
    // Writes so far; the boxes of the last writeLog.size() of them, write k
    // at k % size. A pass that redraws a few values writes a few dozen boxes.
    uint64_t writes = 0;
    std::array<Changed, 256> writeLog{};
    uint64_t saves = 0;   // writes into the save buffer so far
};

} // namespace vela
