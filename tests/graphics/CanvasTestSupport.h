// Small helpers for the canvas tests: pixel access and frame comparison.
#pragma once

#include "graphics/PanelCanvas.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace vela {

inline uint32_t pixelAt(const PanelCanvas &canvas, int x, int y)
{
    return canvas.frameBuffer()[size_t(y) * canvas.width + size_t(x)];
}

inline std::vector<uint32_t> frameCopy(const PanelCanvas &canvas)
{
    return std::vector<uint32_t>(canvas.frameBuffer(), canvas.frameBuffer() + size_t(canvas.width) * canvas.height);
}

// Number of pixels that differ from `before`.
inline int changedPixels(const PanelCanvas &canvas, const std::vector<uint32_t> &before)
{
    int changed = 0;
    for (size_t i = 0; i < before.size(); ++i)
        changed += canvas.frameBuffer()[i] != before[i];
    return changed;
}

// A frame with a different word in every pixel, so that misplaced writes show.
inline void fillGradient(PanelCanvas &canvas)
{
    for (uint32_t i = 0; i < canvas.width * canvas.height; ++i)
        canvas.frameBuffer()[i] = 0xFF000000 | (i * 0x010203u & 0xFFFFFF);
}

// The frame as text, one line per row: '#' where the word differs from
// `background`, '.' elsewhere. Readable in test failures.
inline std::string art(const PanelCanvas &canvas, uint32_t background = 0)
{
    std::string text;
    for (uint32_t y = 0; y < canvas.height; ++y) {
        for (uint32_t x = 0; x < canvas.width; ++x)
            text += pixelAt(canvas, int(x), int(y)) == background ? '.' : '#';
        text += '\n';
    }
    return text;
}

// Rows joined as art() writes them.
inline std::string rows(std::initializer_list<const char *> lines)
{
    std::string text;
    for (const char *line : lines)
        text += std::string(line) + '\n';
    return text;
}

} // namespace vela
