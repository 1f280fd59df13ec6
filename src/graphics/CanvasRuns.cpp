#include "graphics/CanvasRuns.h"

#include "graphics/PanelCanvas.h"

#include <cstring>

namespace vela {
namespace {

using Words = uint32_t __attribute__((vector_size(16)));   // 4 words
using Bytes = uint8_t __attribute__((vector_size(16)));    // the same 16 bytes
using Lanes = uint16_t __attribute__((vector_size(32)));   // the 16 bytes widened

// memcpy: frame rows need not be 16-byte aligned.
inline Words loadWords(const uint32_t *p)
{
    Words v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void storeWords(uint32_t *p, Words v)
{
    std::memcpy(p, &v, sizeof v);
}

inline Bytes loadBytes(const uint32_t *p)
{
    Bytes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void storeBytes(uint32_t *p, Bytes v)
{
    std::memcpy(p, &v, sizeof v);
}

// block(i) for the 4-word blocks of a run, four blocks per loop turn so that
// memory, not the loop, sets the pace. Returns the first word left over.
template <class Block>
VELA_PIXEL_LOOP size_t forBlocks(size_t n, Block block)
{
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        block(i);
        block(i + 4);
        block(i + 8);
        block(i + 12);
    }
    for (; i + 4 <= n; i += 4)
        block(i);
    return i;
}

// Sets the byte lanes of a block (blue, green, red, top, four times) to a
// value per channel. (Filled in place: a 32-byte vector as a result would
// change the calling convention without AVX.)
void setChannels(Lanes &lanes, uint16_t blue, uint16_t green, uint16_t red, uint16_t top)
{
    for (int k = 0; k < 16; k += 4) {
        lanes[k] = blue;
        lanes[k + 1] = green;
        lanes[k + 2] = red;
        lanes[k + 3] = top;
    }
}

inline uint32_t fadeWord(uint32_t from, uint32_t target, uint32_t step)
{
    // (from * (16 - step) + target * step) >> 4 equals the floor form and
    // stays non-negative; each channel sum is at most 255 * 16, so red and
    // blue share one word without carrying into each other.
    const uint32_t back = 16 - step;
    const uint32_t rb = ((from & 0xFF00FF) * back + (target & 0xFF00FF) * step) >> 4;
    const uint32_t g = ((from & 0xFF00) * back + (target & 0xFF00) * step) >> 4;
    return (rb & 0xFF00FF) | (g & 0xFF00) | 0xFF000000;
}

} // namespace

VELA_PIXEL_LOOP void fillRun(uint32_t *p, size_t n, uint32_t word)
{
    const Words words = {word, word, word, word};
    const size_t rest = forBlocks(n, [&](size_t i) { storeWords(p + i, words); });
    for (size_t i = rest; i < n; ++i)
        p[i] = word;
}

VELA_PIXEL_LOOP void invertRun(uint32_t *p, size_t n)
{
    const size_t rest = forBlocks(n, [&](size_t i) { storeWords(p + i, ~loadWords(p + i) | 0xFF000000); });
    for (size_t i = rest; i < n; ++i)
        p[i] = ~p[i] | 0xFF000000;
}

VELA_PIXEL_LOOP void blendRun(uint32_t *p, size_t n, uint32_t colour)
{
    // Per channel (a * colour + (255 - a) * d) >> 8, at most 255 * 255, so
    // 16-bit lanes hold it; the top byte lane gives 0xFF00 >> 8 = 0xFF.
    const uint16_t a = uint16_t(colour >> 24);
    const uint16_t keepShare = uint16_t(255 - a);
    Lanes add, keep;
    setChannels(add, uint16_t(a * (colour & 0xFF)), uint16_t(a * (colour >> 8 & 0xFF)),
                uint16_t(a * (colour >> 16 & 0xFF)), 0xFF00);
    setChannels(keep, keepShare, keepShare, keepShare, 0);
    const size_t rest = forBlocks(n, [&](size_t i) {
        const Lanes d = __builtin_convertvector(loadBytes(p + i), Lanes);
        storeBytes(p + i, __builtin_convertvector((add + keep * d) >> 8, Bytes));
    });
    for (size_t i = rest; i < n; ++i)
        p[i] = applyColourWord(colour, p[i]);
}

VELA_PIXEL_LOOP void copyKeyedRun(uint32_t *to, const uint32_t *from, size_t n, uint32_t key)
{
    const size_t rest = forBlocks(n, [&](size_t i) {
        const Words source = loadWords(from + i);
        const Words keyed = source == key;   // all ones where the key matches
        storeWords(to + i, (loadWords(to + i) & keyed) | (source & ~keyed));
    });
    for (size_t i = rest; i < n; ++i)
        if (from[i] != key)
            to[i] = from[i];
}

VELA_PIXEL_LOOP void fadeRun(uint32_t *to, const uint32_t *from, const uint32_t *target, size_t n, uint32_t step)
{
    // Per channel (from * (16 - step) + target * step) >> 4, at most 255 * 16;
    // the top byte lane gives 0xFF0 >> 4 = 0xFF.
    const uint16_t back = uint16_t(16 - step);
    const uint16_t ahead = uint16_t(step);
    Lanes fromScale, targetScale, top;
    setChannels(fromScale, back, back, back, 0);
    setChannels(targetScale, ahead, ahead, ahead, 0);
    setChannels(top, 0, 0, 0, 0xFF0);
    const size_t rest = forBlocks(n, [&](size_t i) {
        const Lanes f = __builtin_convertvector(loadBytes(from + i), Lanes);
        const Lanes t = __builtin_convertvector(loadBytes(target + i), Lanes);
        storeBytes(to + i, __builtin_convertvector((f * fromScale + t * targetScale + top) >> 4, Bytes));
    });
    for (size_t i = rest; i < n; ++i)
        to[i] = fadeWord(from[i], target[i], step);
}

VELA_PIXEL_LOOP void dimRun(uint32_t *p, size_t n)
{
    const size_t rest = forBlocks(n, [&](size_t i) { storeWords(p + i, (loadWords(p + i) >> 1) & 0x7F7F7F7F); });
    for (size_t i = rest; i < n; ++i)
        p[i] = (p[i] >> 1) & 0x7F7F7F7F;
}

} // namespace vela
