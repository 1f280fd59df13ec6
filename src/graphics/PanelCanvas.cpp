// PanelCanvas state, tables, pixels, spans and rectangles.
#include "graphics/PanelCanvas.h"

#include "graphics/CanvasRuns.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace vela {
namespace {

// One pattern: `rows` repeated down the 32 row words.
template <size_t N>
constexpr std::array<uint32_t, 32> repeatRows(const uint32_t (&rows)[N])
{
    // Every table below has 1, 2, 4, 8 or 16 rows. These divide 32, so the pattern continues
    // without a seam where y AND 31 wraps from 31 to 0. A row count such as 3 would break the
    // repeat there.
    std::array<uint32_t, 32> words{};
    for (size_t y = 0; y < 32; ++y)
        words[y] = rows[y % N];
    return words;
}

constexpr uint32_t checker1[] = {0xAAAAAAAA, 0x55555555};
constexpr uint32_t checker2[] = {0xCCCCCCCC, 0xCCCCCCCC, 0x33333333, 0x33333333};
constexpr uint32_t checker4[] = {0xF0F0F0F0, 0xF0F0F0F0, 0xF0F0F0F0, 0xF0F0F0F0,
                                 0x0F0F0F0F, 0x0F0F0F0F, 0x0F0F0F0F, 0x0F0F0F0F};
constexpr uint32_t checker8[] = {0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00,
                                 0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00,
                                 0x00FF00FF, 0x00FF00FF, 0x00FF00FF, 0x00FF00FF,
                                 0x00FF00FF, 0x00FF00FF, 0x00FF00FF, 0x00FF00FF};
constexpr uint32_t hatching[] = {0xF6F6F6F6, 0xEDEDEDED, 0xDBDBDBDB, 0xB7B7B7B7,
                                 0x6F6F6F6F, 0xDEDEDEDE, 0xBDBDBDBD, 0x7B7B7B7B};
constexpr uint32_t solid[] = {0xFFFFFFFF};

std::array<int32_t, 2048> makeSineTable()
{
    std::array<int32_t, 2048> table{};
    const double step = 2 * std::acos(-1.0) / 2048;   // radians per entry
    // Truncation keeps the two half waves symmetric: entry 1 is 3.14 cut to 3 and entry 2047 is
    // -3, where rounding down would give -4. It also turns the tiny remainder of sin(pi) at entry
    // 1024 into 0.
    for (size_t k = 0; k < table.size(); ++k)
        table[k] = int32_t(std::trunc(1024 * std::sin(step * double(k))));
    return table;
}

size_t checkedArea(uint32_t width, uint32_t height)
{
    // Widened before multiplying, because the product of two 32-bit sizes can wrap and would then
    // pass the limit with too small a buffer.
    const uint64_t words = uint64_t(width) * height;
    if (words > 0x1FFFFFFF)
        throw std::bad_array_new_length();
    return size_t(words);
}

// `colour` over n contiguous words by the colour-word rules.
void paintRun(uint32_t *p, size_t n, uint32_t colour)
{
    // The tests must stay in step with applyColourWord: spans and filled rectangles come through
    // here, single pixels and columns through that function, and both must give the same result
    // for one colour.
    if (colour > 0xFEFFFFFF)
        fillRun(p, n, colour);
    else if (colour == invertColour)
        invertRun(p, n);
    else if (colour != 0)
        blendRun(p, n, colour);
}

} // namespace

const std::array<std::array<uint32_t, 32>, patternCount> patternTable = {
    repeatRows(solid), repeatRows(checker1), repeatRows(checker2),
    repeatRows(checker4), repeatRows(checker8), repeatRows(hatching),
};

const std::array<int32_t, 2048> sineTable = makeSineTable();

// Members are initialised in the order of their declaration, so `frame` must stay declared before
// `save`, which takes its size from it. The size check runs before either buffer is allocated.
PanelCanvas::PanelCanvas(uint32_t width, uint32_t height, uint8_t *systemBlock)
    : systemBlock(systemBlock), width(width), height(height),
      frame(checkedArea(width, height)), save(frame.size()), writtenRows(height)
{
}

std::vector<PanelCanvas::Changed> PanelCanvas::takeChanged()
{
    std::vector<Changed> bands;
    Changed band;
    // With no rows written the bounds are INT32_MAX and INT32_MIN, so the loop does not run.
    for (int y = firstWritten; y <= lastWritten; ++y) {
        Span &row = writtenRows[size_t(y)];
        // An unwritten row ends the open band. Several such rows in succession push nothing more,
        // because the band is already empty.
        if (row.left > row.right) {
            if (!band.empty())
                bands.push_back(band);
            band = Changed{};
            continue;
        }
        if (band.empty())
            band = {row.left, y, row.right, y};
        // The band widens to cover each further row: columns 5..9 in row 3 and 2..6 in row 4 give
        // the box 2..9 by 3..4.
        band = {std::min(band.left, row.left), band.top, std::max(band.right, row.right), y};
        row = Span{};
    }
    if (!band.empty())
        bands.push_back(band);
    // Replaces the bands only after the loop, which still has to reset the row spans; otherwise
    // they would show up again in the next call.
    if (allWritten && width > 0 && height > 0)
        bands = {Changed{0, 0, int(width) - 1, int(height) - 1}};
    firstWritten = INT32_MAX;
    lastWritten = INT32_MIN;
    allWritten = false;
    return bands;
}

template <typename Visit> bool PanelCanvas::eachWriteSince(uint64_t stamp, Visit visit) const
{
    // The log is a ring of 256 boxes. With 300 writes so far, stamp 44 can still be answered,
    // while the entry for stamp 43 has been overwritten. A stamp equal to `writes` visits nothing
    // and gives true.
    if (stamp > writes || writes - stamp > writeLog.size())
        return false;
    for (uint64_t k = stamp; k < writes; ++k)
        if (!visit(writeLog[k % writeLog.size()]))
            return false;
    return true;
}

bool PanelCanvas::untouchedSince(uint64_t stamp, const Changed &box) const
{
    // Edges are inclusive, so sharing one column and row counts as reaching the box. Logged boxes
    // may be larger than what was painted, so false can also come from a write that only passed
    // nearby.
    return eachWriteSince(stamp, [&](const Changed &w) {
        return w.right < box.left || w.left > box.right || w.bottom < box.top || w.top > box.bottom;
    });
}

bool PanelCanvas::writtenOnlyInside(uint64_t stamp, const Changed &box) const
{
    return eachWriteSince(stamp, [&](const Changed &w) {
        return w.left >= box.left && w.right <= box.right && w.top >= box.top && w.bottom <= box.bottom;
    });
}

PanelCanvas::Changed PanelCanvas::clipped(int x1, int y1, int x2, int y2) const
{
    Box box;
    // A failed clip returns the default value, not the crossed box: empty() compares columns only
    // and would miss a box that is crossed in its rows.
    return clipBox(x1, y1, x2, y2, &box) ? Changed{box.left, box.top, box.right, box.bottom} : Changed{};
}

bool PanelCanvas::clipBox(int x1, int y1, int x2, int y2, Box *box) const
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    // width and height are below 2^29, so the clipped values fit an int.
    box->left = std::max(x1, 0);
    box->top = std::max(y1, 0);
    // The signed 64-bit form lets a width of 0 give -1, which leaves the box empty.
    box->right = int(std::min<int64_t>(x2, int64_t(width) - 1));
    box->bottom = int(std::min<int64_t>(y2, int64_t(height) - 1));
    return box->left <= box->right && box->top <= box->bottom;
}

bool PanelCanvas::patternBit(int64_t x, int64_t y) const
{
    if (pattern == 0 || pattern >= patternCount)
        return true;
    return (patternTable[pattern][size_t(y & 31)] >> (x & 31)) & 1;
}

void PanelCanvas::plot(int64_t x, int64_t y)
{
    // Unsigned comparison: negative positions are outside as well.
    if (uint64_t(x) >= width || uint64_t(y) >= height || !patternBit(x, y))
        return;
    // Each plotted pixel takes a log entry of its own, even when the colour is transparent.
    touch(int(x), int(y), int(x), int(y));
    uint32_t &d = frame[size_t(y) * width + size_t(x)];
    d = applyColourWord(colour, d);
}

void PanelCanvas::setPixel(int x, int y)
{
    plot(x, y);
}

void PanelCanvas::setBackPixel(int x, int y)
{
    if (uint64_t(int64_t(x)) >= width || uint64_t(int64_t(y)) >= height)
        return;
    touch(x, y, x, y);
    uint32_t &d = frame[size_t(y) * width + size_t(x)];
    d = applyColourWord(backColour, d);
}

void PanelCanvas::drawHSpan(int x1, int y, int x2)
{
    if (uint64_t(int64_t(y)) >= height)
        return;
    // The ends are not sorted here, unlike in fillRect: x1 > x2 draws nothing.
    const int64_t left = std::max(x1, 0);
    const int64_t right = std::min<int64_t>(x2, int64_t(width) - 1);
    if (left > right)
        return;
    touch(int(left), y, int(right), y);
    paintRun(&frame[size_t(y) * width + size_t(left)], size_t(right - left + 1), colour);
}

void PanelCanvas::drawVSpan(int x, int y1, int y2)
{
    vSpan(x, y1, y2);
}

void PanelCanvas::vSpan(int64_t x, int64_t y1, int64_t y2)
{
    if (uint64_t(x) >= width)
        return;
    const int64_t top = std::max<int64_t>(y1, 0);
    const int64_t bottom = std::min<int64_t>(y2, int64_t(height) - 1);
    if (top > bottom)
        return;
    touch(int(x), int(top), int(x), int(bottom));
    for (int64_t y = top; y <= bottom; ++y) {
        uint32_t &d = frame[size_t(y) * width + size_t(x)];
        d = applyColourWord(colour, d);
    }
}

void PanelCanvas::clear(uint32_t word)
{
    // The word bypasses the colour rules, so 0 really zeroes the frame and 0x33000000 is stored,
    // not inverted.
    touchAll();
    fillRun(frame.data(), frame.size(), word);
}

void PanelCanvas::fillRect(int x1, int y1, int x2, int y2)
{
    Box box;
    if (!clipBox(x1, y1, x2, y2, &box))
        return;
    touch(box);
    const size_t columns = size_t(box.right - box.left + 1);
    uint32_t *row = &frame[size_t(box.top) * width + size_t(box.left)];
    // Rows have no padding, so full-width rows lie end to end in memory.
    if (columns == width) {   // whole rows: one run
        paintRun(row, columns * size_t(box.bottom - box.top + 1), colour);
        return;
    }
    for (int y = box.top; y <= box.bottom; ++y, row += width)
        paintRun(row, columns, colour);
}

void PanelCanvas::edgeH(int x1, int y, int x2)
{
    if (pattern == 0) {
        drawHSpan(x1, y, x2);
        return;
    }
    // drawHSpan ignores the pattern, so a patterned edge goes pixel by pixel. An edge that plots
    // more than 256 pixels pushes all older boxes out of the write log.
    for (int x = x1; x <= x2; ++x)
        plot(x, y);
}

void PanelCanvas::edgeV(int x, int y1, int y2)
{
    if (pattern == 0) {
        vSpan(x, y1, y2);
        return;
    }
    for (int y = y1; y <= y2; ++y)
        plot(x, y);
}

void PanelCanvas::drawRect(int x1, int y1, int x2, int y2)
{
    Box box;
    if (!clipBox(x1, y1, x2, y2, &box))
        return;
    // Edges that fall on the same row or column are drawn once, so that an
    // inverting or blending colour affects every pixel exactly once.
    if (box.right - box.left >= 2) {
        edgeH(box.left, box.top, box.right);
        if (box.bottom != box.top)
            edgeH(box.left, box.bottom, box.right);
    }
    // The horizontal edges hold the corners, so the sides stop one row short: for rows 10..14 they
    // cover 11..13. In a box of one or two rows this range is empty and draws nothing.
    edgeV(box.left, box.top + 1, box.bottom - 1);
    if (box.right != box.left)
        edgeV(box.right, box.top + 1, box.bottom - 1);
}

} // namespace vela
