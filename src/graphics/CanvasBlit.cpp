// PanelCanvas buffer operations: blit, save and restore, cross-fade, dim.
// Words are copied as they are: no colour-word rules, top byte included.
#include "graphics/PanelCanvas.h"

#include "graphics/CanvasRuns.h"

#include <algorithm>
#include <cstring>

namespace vela {

// Moves whole words between the frame, the save buffer and caller images. Rectangles are clipped
// before copying, and operations that change the frame report the area through touch or touchAll
// first; saveRect only reads the frame, so it just counts in saves.
void PanelCanvas::blit(int x, int y, int w, int h, const uint32_t *pixels, uint32_t flags)
{
    if (!pixels || w <= 0 || h <= 0)
        return;
    // Source columns and rows outside the frame, on either side, are skipped.
    const int64_t left = std::max(x, 0);
    // 64-bit sums keep x + w from overflowing int. With x = -3, w = 10 and a wide enough frame,
    // left is 0 and right 7: each row skips three source words.
    const int64_t right = std::min<int64_t>(int64_t(x) + w, width);    // exclusive
    const int64_t top = std::max(y, 0);
    const int64_t bottom = std::min<int64_t>(int64_t(y) + h, height);  // exclusive
    if (left >= right || top >= bottom)
        return;
    touch(int(left), int(top), int(right) - 1, int(bottom) - 1);
    const size_t columns = size_t(right - left);
    // Taken from the source's first word even when clipping skips that pixel.
    const uint32_t key = pixels[0];
    for (int64_t row = top; row < bottom; ++row) {
        const uint32_t *from = pixels + size_t(row - y) * size_t(w) + size_t(left - x);
        uint32_t *to = &frame[size_t(row) * width + size_t(left)];
        if (flags & blitColourKey)
            copyKeyedRun(to, from, columns, key);
        else
            std::memcpy(to, from, columns * sizeof(uint32_t));
    }
}

// One offset serves both buffers, so both need the frame's row width; the box must already be
// clipped.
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
    if (clipBox(x1, y1, x2, y2, &box)) {
        ++saves;
        copyBox(box, frame.data(), save.data());
    }
}

void PanelCanvas::restoreRect(int x1, int y1, int x2, int y2)
{
    Box box;
    if (clipBox(x1, y1, x2, y2, &box)) {
        touch(box);
        copyBox(box, save.data(), frame.data());
    }
}

void PanelCanvas::crossFade(int step, const uint32_t *from, const uint32_t *to)
{
    if (!from || !to)
        return;
    touchAll();
    // Clamped because fadeRun computes 16 - step unsigned; both images must hold frame.size()
    // words.
    fadeRun(frame.data(), from, to, frame.size(), uint32_t(std::clamp(step, 0, 16)));
}

void PanelCanvas::dimFrame()
{
    touchAll();
    // Repeated calls compound: 0xFF becomes 0x7F, then 0x3F.
    dimRun(frame.data(), frame.size());
}

} // namespace vela
