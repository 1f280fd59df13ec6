// PanelCanvas buffer operations: blit, save and restore, cross-fade, dim.
// Words are copied as they are: no colour-word rules, top byte included.
#include "graphics/PanelCanvas.h"

#include <algorithm>
#include <cstring>

namespace vela {
namespace {

void copyKeyed(uint32_t *to, const uint32_t *from, size_t n, uint32_t key)
{
    for (size_t i = 0; i < n; ++i)
        to[i] = from[i] == key ? to[i] : from[i];
}

// One cross-fade word: per channel from + floor((to - from) * step / 16),
// computed as (from * (16 - step) + to * step) >> 4, which is the same and
// stays non-negative. Each channel product is at most 255 * 16, so red and
// blue share one word without carrying into each other.
inline uint32_t fadeWord(uint32_t from, uint32_t to, uint32_t step)
{
    const uint32_t back = 16 - step;
    const uint32_t rb = ((from & 0xFF00FF) * back + (to & 0xFF00FF) * step) >> 4;
    const uint32_t g = ((from & 0xFF00) * back + (to & 0xFF00) * step) >> 4;
    return (rb & 0xFF00FF) | (g & 0xFF00) | 0xFF000000;
}

} // namespace

void PanelCanvas::blit(int x, int y, int w, int h, const uint32_t *pixels, uint32_t flags)
{
    if (!pixels || w <= 0 || h <= 0)
        return;
    // Source columns and rows outside the frame, on either side, are skipped.
    const int64_t left = std::max(x, 0);
    const int64_t right = std::min<int64_t>(int64_t(x) + w, width);    // exclusive
    const int64_t top = std::max(y, 0);
    const int64_t bottom = std::min<int64_t>(int64_t(y) + h, height);  // exclusive
    if (left >= right || top >= bottom)
        return;
    const size_t columns = size_t(right - left);
    const uint32_t key = pixels[0];
    for (int64_t row = top; row < bottom; ++row) {
        const uint32_t *from = pixels + size_t(row - y) * size_t(w) + size_t(left - x);
        uint32_t *to = &frame[size_t(row) * width + size_t(left)];
        if (flags & blitColourKey)
            copyKeyed(to, from, columns, key);
        else
            std::memcpy(to, from, columns * sizeof(uint32_t));
    }
}

void PanelCanvas::copyBox(const Box &box, const uint32_t *from, uint32_t *to)
{
    const size_t columns = size_t(box.right - box.left + 1);
    const size_t start = size_t(box.top) * width + size_t(box.left);
    for (int y = box.top; y <= box.bottom; ++y) {
        const size_t offset = start + size_t(y - box.top) * width;
        std::memcpy(to + offset, from + offset, columns * sizeof(uint32_t));
    }
}

void PanelCanvas::saveRect(int x1, int y1, int x2, int y2)
{
    Box box;
    if (clipBox(x1, y1, x2, y2, &box))
        copyBox(box, frame.data(), save.data());
}

void PanelCanvas::restoreRect(int x1, int y1, int x2, int y2)
{
    Box box;
    if (clipBox(x1, y1, x2, y2, &box))
        copyBox(box, save.data(), frame.data());
}

void PanelCanvas::crossFade(int step, const uint32_t *from, const uint32_t *to)
{
    if (!from || !to)
        return;
    const uint32_t s = uint32_t(std::clamp(step, 0, 16));
    uint32_t *out = frame.data();
    const size_t n = frame.size();
    for (size_t i = 0; i < n; ++i)
        out[i] = fadeWord(from[i], to[i], s);
}

void PanelCanvas::dimFrame()
{
    uint32_t *p = frame.data();
    const size_t n = frame.size();
    for (size_t i = 0; i < n; ++i)
        p[i] = (p[i] >> 1) & 0x7F7F7F7F;
}

} // namespace vela
