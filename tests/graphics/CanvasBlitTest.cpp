// blit, saveRect / restoreRect, crossFade and dimFrame.
#include "CanvasTestSupport.h"

#include <climits>
#include <gtest/gtest.h>

using namespace vela;

namespace {

// The top byte is 0xFF while the block's own words have 0x11 there, so a word of the block equals
// the key only where it was put on purpose.
constexpr uint32_t key = 0xFFFF00FF;   // opaque magenta

// A 4 x 3 block: words 0x11000000 + index, with key words where asked.
std::vector<uint32_t> block(bool withKeys)
{
    std::vector<uint32_t> words(12);
    for (uint32_t i = 0; i < 12; ++i)
        words[i] = 0x11000000 + i;
    // Word 0 has to be among them because the blit takes its key from the top left word. Word 5 is
    // column 1 of row 1 and word 11 is the last one, so an inner word and the far corner are
    // covered too.
    if (withKeys)
        words[0] = words[5] = words[11] = key;
    return words;
}

} // namespace

TEST(CanvasBlit, CopiesWordsAsTheyAre)
{
    PanelCanvas canvas(6, 5, nullptr);
    const std::vector<uint32_t> words = block(false);
    canvas.blit(1, 1, 4, 3, words.data(), 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            // The block covers columns 1 to 4 and rows 1 to 3. Frame pixel (4, 3) therefore shows
            // word (3 - 1) * 4 + 4 - 1 = 11. The top byte 0x11 must arrive unchanged, which rules
            // out blending and forcing the word opaque.
            const bool inside = x >= 1 && x <= 4 && y >= 1 && y <= 3;
            EXPECT_EQ(pixelAt(canvas, x, y), inside ? words[(y - 1) * 4 + x - 1] : 0u) << x << "," << y;
        }
}

TEST(CanvasBlit, TopLeftWordIsTheColourKey)
{
    const std::vector<uint32_t> words = block(true);
    // Each of these values has bit 0x2 set; the other bits must make no difference to the key
    // handling.
    for (uint32_t flags : {0x2u, 0x6u, 0xFFFFFFFFu}) {
        PanelCanvas canvas(4, 3, nullptr);
        // The frame needs content of its own, since a skipped key word shows only by the earlier
        // pixel still being there.
        fillGradient(canvas);
        const std::vector<uint32_t> before = frameCopy(canvas);
        canvas.blit(0, 0, 4, 3, words.data(), flags);
        for (size_t i = 0; i < 12; ++i)
            EXPECT_EQ(canvas.frameBuffer()[i], words[i] == key ? before[i] : words[i]) << flags << " " << i;
    }
    // All 32 bits count: the same colour with another top byte is copied.
    std::vector<uint32_t> almost = words;
    // Word 6 lands on column 2 of row 1, the pixel read back below.
    almost[6] = key & 0x00FFFFFF;
    PanelCanvas canvas(4, 3, nullptr);
    canvas.blit(0, 0, 4, 3, almost.data(), PanelCanvas::blitColourKey);
    EXPECT_EQ(pixelAt(canvas, 2, 1), 0x00FF00FFu);
    // Without flag value 2 the key is an ordinary word.
    for (uint32_t flags : {0x0u, 0x1u, 0x4u}) {
        PanelCanvas plain(4, 3, nullptr);
        plain.blit(0, 0, 4, 3, words.data(), flags);
        for (size_t i = 0; i < 12; ++i)
            EXPECT_EQ(plain.frameBuffer()[i], words[i]) << flags << " " << i;
    }
}

TEST(CanvasBlit, PartsOutsideTheFrameAreSkipped)
{
    const std::vector<uint32_t> words = block(false);
    // In each row the position of word 0 equals the blit position, even when that lies outside the
    // frame: clipping must skip source words, not shift them. For a blit at (-2, -1), frame pixel
    // (0, 0) shows word 1 * 4 + 2 = 6.
    struct Case {
        int x, y;
        int firstX, firstY;   // frame position of the block's word 0
    } cases[] = {
        {4, 3, 4, 3},     // beyond the right and bottom edges
        {-2, -1, -2, -1}, // before the left and top edges
        {-3, 4, -3, 4},
    };
    for (const Case &c : cases) {
        PanelCanvas canvas(6, 5, nullptr);
        canvas.blit(c.x, c.y, 4, 3, words.data(), 0);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x) {
                const int sx = x - c.firstX, sy = y - c.firstY;
                const bool inside = sx >= 0 && sx < 4 && sy >= 0 && sy < 3;
                EXPECT_EQ(pixelAt(canvas, x, y), inside ? words[sy * 4 + sx] : 0u) << c.x << "," << c.y << " at " << x << "," << y;
            }
    }
    // Each of the following calls must draw nothing, so they share one canvas and a single check
    // at the end.
    PanelCanvas canvas(6, 5, nullptr);
    canvas.blit(6, 0, 4, 3, words.data(), 0);
    canvas.blit(0, 5, 4, 3, words.data(), 0);
    // Four columns from -4 end at column -1, just before the frame; the two calls above start
    // exactly one past the last column and row.
    canvas.blit(-4, 0, 4, 3, words.data(), 0);
    // Adding the block's size to this position exceeds the int range, so a plain x + width would
    // overflow here.
    canvas.blit(INT_MAX - 1, INT_MAX - 1, 4, 3, words.data(), 0);
    canvas.blit(INT_MIN, INT_MIN, 4, 3, words.data(), 0);
    canvas.blit(0, 0, 0, 3, words.data(), 0);
    canvas.blit(0, 0, 4, -3, words.data(), 0);
    canvas.blit(0, 0, 4, 3, nullptr, 0);
    EXPECT_EQ(changedPixels(canvas, std::vector<uint32_t>(30, 0)), 0);
}

TEST(CanvasBlit, SaveAndRestoreTheSamePlace)
{
    PanelCanvas canvas(7, 5, nullptr);
    fillGradient(canvas);
    const std::vector<uint32_t> before = frameCopy(canvas);
    canvas.saveRect(4, 3, 1, 1);   // corners in either order
    // Wiping the frame makes sure that the pixels seen after the restore come from the save
    // buffer.
    canvas.clear(0);
    canvas.restoreRect(1, 1, 4, 3);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            const bool inside = x >= 1 && x <= 4 && y >= 1 && y <= 3;
            EXPECT_EQ(pixelAt(canvas, x, y), inside ? before[y * 7 + x] : 0u) << x << "," << y;
        }
    // Clipped to the frame: a huge rectangle saves and restores everything.
    canvas.saveRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    const std::vector<uint32_t> saved = frameCopy(canvas);
    canvas.clear(0xFF00FF00);
    canvas.restoreRect(-5, -5, 100, 100);
    EXPECT_EQ(changedPixels(canvas, saved), 0);
    // Wholly outside: nothing moves.
    canvas.clear(0xFF00FF00);
    // Column 7 is the first one past the frame, and the next call ends at column -1. The save
    // buffer still holds the earlier picture, so a rectangle wrongly clamped to an edge would
    // replace green pixels there.
    canvas.restoreRect(7, 0, 20, 4);
    canvas.restoreRect(-9, -9, -1, 4);
    EXPECT_EQ(changedPixels(canvas, std::vector<uint32_t>(35, 0xFF00FF00)), 0);
}

TEST(CanvasBlit, CrossFadeChannels)
{
    // Each colour channel becomes from + floor((to - from) * step / 16), and the top byte becomes
    // 0xFF. Flooring differs from truncation only for falling channels: in the step 3 row, 33 - 99
    // / 16 gives 26 (0x1A), where truncation would give 27.
    struct Case {
        int step;
        uint32_t from, to, expected;
    } cases[] = {
        {0, 0x12345678, 0xFFABCDEF, 0xFF345678},   // step 0: from, top byte 0xFF
        {16, 0x12345678, 0xFFABCDEF, 0xFFABCDEF},  // step 16: to
        {8, 0xFF00FF00, 0xFFFF00FF, 0xFF7F7F7F},   // 127.5 and 255 - 127.5, both floored
        {1, 0xFF102000, 0xFF00000F, 0xFF0F1E00},   // 16 - 1, 32 - 2, 0 + floor(15 / 16)
        {3, 0xFF202100, 0xFF000000, 0xFF1A1A00},   // 32 - 6, 33 + floor(-99 / 16) = 33 - 7
        {-5, 0xFF102030, 0xFF405060, 0xFF102030},  // steps below 0 as 0
        {99, 0xFF102030, 0xFF405060, 0xFF405060},  // above 16 as 16
    };
    for (const Case &c : cases) {
        PanelCanvas canvas(3, 1, nullptr);
        // crossFade takes no size and reads a whole frame from both buffers, so each needs three
        // words for the 3 x 1 canvas.
        const uint32_t from[3] = {c.from, c.from, c.from}, to[3] = {c.to, c.to, c.to};
        canvas.crossFade(c.step, from, to);
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(pixelAt(canvas, x, 0), c.expected) << c.step << " " << std::hex << c.from << " " << c.to;
    }
}

TEST(CanvasBlit, LongRunsFollowTheWordRules)
{
    // Frames of 201 words: blocks of words and a few single words.
    PanelCanvas from(67, 3, nullptr), to(67, 3, nullptr), canvas(67, 3, nullptr);
    // The gradient and the multiplied index give many different channel pairs, rising and falling.
    // The top byte 0x5A in the second frame shows that the result's 0xFF is set by the fade and
    // not copied.
    fillGradient(from);
    for (uint32_t i = 0; i < 201; ++i)
        to.frameBuffer()[i] = 0x5A000000 | (i * 0x0A0B0C0Du & 0xFFFFFF);
    // The channel is returned as a signed int because t - f below may be negative.
    auto channel = [](uint32_t word, int shift) { return int(word >> shift & 0xFF); };
    for (int step = 1; step < 16; ++step) {
        canvas.crossFade(step, from.frameBuffer(), to.frameBuffer());
        for (size_t i = 0; i < 201; ++i) {
            uint32_t expected = 0xFF000000;
            for (int shift : {0, 8, 16}) {
                const int f = channel(from.frameBuffer()[i], shift), t = channel(to.frameBuffer()[i], shift);
                const int difference = (t - f) * step;   // floor division by 16
                // C++ division truncates towards zero, so a negative difference is negated and
                // rounded up first: -99 gives -((99 + 15) / 16) = -7. The sum stays between f and
                // t, so it cannot spill into the neighbouring channel when shifted.
                expected |= uint32_t(f + (difference >= 0 ? difference / 16 : -((-difference + 15) / 16))) << shift;
            }
            ASSERT_EQ(canvas.frameBuffer()[i], expected) << "step " << step << " word " << i;
        }
    }
    canvas.blit(0, 0, 67, 3, to.frameBuffer(), 0);
    canvas.dimFrame();
    for (size_t i = 0; i < 201; ++i)
        ASSERT_EQ(canvas.frameBuffer()[i], (to.frameBuffer()[i] >> 1) & 0x7F7F7F7F) << i;
    // Every third word is the key.
    std::vector<uint32_t> keyed(frameCopy(to));
    // Key words stay unique to these places: the factor above is odd, so no other index below 201
    // gives the low 24 bits 0 of word 0. A row of 67 is not a multiple of 3, so the key columns
    // shift from row to row.
    for (size_t i = 0; i < keyed.size(); i += 3)
        keyed[i] = keyed[0];
    // Same size and same fill as the first frame, which can therefore stand for the background
    // under the key words.
    fillGradient(canvas);
    canvas.blit(0, 0, 67, 3, keyed.data(), PanelCanvas::blitColourKey);
    for (size_t i = 0; i < 201; ++i)
        ASSERT_EQ(canvas.frameBuffer()[i], i % 3 ? keyed[i] : from.frameBuffer()[i]) << i;
}

TEST(CanvasBlit, CrossFadeEndsReproduceTheFrames)
{
    PanelCanvas from(37, 5, nullptr), to(37, 5, nullptr), canvas(37, 5, nullptr);
    fillGradient(from);
    // The top byte must be 0xFF here, because a fade writes that value; with another one, step 16
    // could not reproduce the words exactly.
    for (uint32_t i = 0; i < 37 * 5; ++i)
        to.frameBuffer()[i] = 0xFF000000 | (i * 0x0A0B0C0Du & 0xFFFFFF);
    canvas.crossFade(0, from.frameBuffer(), to.frameBuffer());
    EXPECT_EQ(changedPixels(canvas, frameCopy(from)), 0);
    canvas.crossFade(16, from.frameBuffer(), to.frameBuffer());
    EXPECT_EQ(changedPixels(canvas, frameCopy(to)), 0);
    // Missing buffers: the frame stays as it is.
    canvas.crossFade(8, nullptr, to.frameBuffer());
    canvas.crossFade(8, from.frameBuffer(), nullptr);
    EXPECT_EQ(changedPixels(canvas, frameCopy(to)), 0);
}

TEST(CanvasBlit, DimFrameHalvesEveryChannel)
{
    PanelCanvas canvas(4, 1, nullptr);
    // A plain shift of the whole word would leak a channel's lowest bit into the next one:
    // 0x01020304 >> 1 is 0x00810182, and clearing the top bit of each byte gives the expected
    // 0x00010102. The top byte is halved like the others.
    const uint32_t words[4] = {0xFFFFFFFF, 0x80808081, 0x01020304, 0xFF000080};
    const uint32_t dimmed[4] = {0x7F7F7F7F, 0x40404040, 0x00010102, 0x7F000040};
    canvas.blit(0, 0, 4, 1, words, 0);
    canvas.dimFrame();
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(pixelAt(canvas, x, 0), dimmed[x]) << x;
}
