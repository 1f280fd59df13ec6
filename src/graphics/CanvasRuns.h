// Word runs: the inner loops of the canvas, over n contiguous frame words.
// Each works on blocks of 4 words (16 bytes) in the compiler's vector types
// (GCC and Clang vector extensions: SSE2 on x86-64, NEON on ARM), so that
// the loops vectorise at -O2 as well as at -O3, and ends with plain code for
// the last words. Internal to the canvas.
#pragma once

#include "graphics/PixelLoop.h"

#include <cstddef>
#include <cstdint>

namespace vela {

void fillRun(uint32_t *p, size_t n, uint32_t word);
// NOT word OR 0xFF000000: the inverting colour word.
void invertRun(uint32_t *p, size_t n);
// The blend rule of the colour words, for a colour whose top byte is not 0xFF.
void blendRun(uint32_t *p, size_t n, uint32_t colour);
// Copies the words of `from` that differ from `key`.
void copyKeyedRun(uint32_t *to, const uint32_t *from, size_t n, uint32_t key);
// Per channel from + floor((target - from) * step / 16), top byte 0xFF;
// step 0..16.
void fadeRun(uint32_t *to, const uint32_t *from, const uint32_t *target, size_t n, uint32_t step);
// Every channel halved: (word >> 1) AND 0x7F7F7F7F.
void dimRun(uint32_t *p, size_t n);

} // namespace vela
