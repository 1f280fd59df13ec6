// Canvas state, colour words, patterns, tables, pixels, spans and rectangles.
#include "CanvasTestSupport.h"

#include <algorithm>
#include <climits>
#include <gtest/gtest.h>
#include <new>

using namespace vela;

// The 15 zero words are the 5 * 3 frame, so the first changedPixels check proves that a new frame
// starts all 0.
TEST(PanelCanvas, StartsEmptyWithTheDefaultState)
{
    uint8_t block[4] = {};
    PanelCanvas canvas(5, 3, block);
    EXPECT_EQ(canvas.width, 5u);
    EXPECT_EQ(canvas.height, 3u);
    EXPECT_EQ(canvas.systemBlock, block);
    EXPECT_EQ(canvas.font, nullptr);
    EXPECT_EQ(canvas.colour, 0xFFFFFFFFu);
    EXPECT_EQ(canvas.backColour, 0xFF000080u);
    EXPECT_EQ(canvas.textOrientation, 0);
    EXPECT_EQ(canvas.textAlign, 0);
    EXPECT_EQ(canvas.scaleX, 1);
    EXPECT_EQ(canvas.scaleY, 1);
    EXPECT_EQ(canvas.lineGap, 0);
    EXPECT_EQ(canvas.pattern, 0);
    EXPECT_EQ(changedPixels(canvas, std::vector<uint32_t>(15, 0)), 0);
    // The save buffer starts all 0 as well.
    canvas.clear(0xFF123456);
    // The corners are inclusive, so (0, 0) to (4, 2) is the whole 5 x 3 frame. The clear before it
    // matters: without it the frame would still be 0, and a restoreRect that copied nothing would
    // pass.
    canvas.restoreRect(0, 0, 4, 2);
    EXPECT_EQ(changedPixels(canvas, std::vector<uint32_t>(15, 0)), 0);
}

// The first two sizes both come to 0x20000000 pixels, which is 2^31 bytes at 4 bytes a pixel. In
// the third, the product of the sides wraps to 1 in 32 bits, so a size check made on the wrapped
// product would let it through.
TEST(PanelCanvas, ImpossibleSizesFailWithTheArrayLengthError)
{
    EXPECT_THROW(PanelCanvas(0x20000000, 1, nullptr), std::bad_array_new_length);
    EXPECT_THROW(PanelCanvas(0x10000, 0x2000, nullptr), std::bad_array_new_length);
    EXPECT_THROW(PanelCanvas(0xFFFFFFFF, 0xFFFFFFFF, nullptr), std::bad_array_new_length);
}

// Each case goes through applyColourWord, setPixel, fillRect and setBackPixel, which must all
// agree. A blend weighs the colour by its top byte a and the pixel by 255 - a, then shifts right
// by 8. For 0x80102030 over 0xFF405060 the red channel is (16 * 128 + 64 * 127) >> 8 = 10176 >> 8
// = 39, or 0x27.
TEST(PanelCanvas, ColourWords)
{
    struct Case {
        uint32_t colour, dest, expected;
        const char *why;
    } cases[] = {
        {0xFF123456, 0xFF000000, 0xFF123456, "opaque: the word itself"},
        {0xFFFFFFFF, 0x00ABCDEF, 0xFFFFFFFF, "opaque white"},
        {0x00000000, 0x12345678, 0x12345678, "0 draws nothing, top byte kept"},
        {0x33000000, 0xFF102030, 0xFFEFDFCF, "invert"},
        {0x33000000, 0x00102030, 0xFFEFDFCF, "invert sets the top byte"},
        {0xA0FF0000, 0xFF000000, 0xFF9F0000, "160 * 255 >> 8 = 159: shift, not divide"},
        {0x00FFFFFF, 0xFFFFFFFF, 0xFFFEFEFE, "top byte 0 darkens to 255/256"},
        {0x33000001, 0xFFFFFFFF, 0xFFCBCBCB, "not exactly 0x33000000: blend at 51"},
        {0x80FFFFFF, 0x00000000, 0xFF7F7F7F, "half over black"},
        {0xFEFFFFFF, 0xFF000000, 0xFFFDFDFD, "0xFE is a blend"},
        {0x80102030, 0xFF405060, 0xFF273747, "each channel on its own"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(applyColourWord(c.colour, c.dest), c.expected) << c.why;
        PanelCanvas canvas(1, 1, nullptr);
        // clear stores the word without blending, so it can set up destinations whose top byte is
        // 0. It is repeated before each drawing call because a blend depends on what the last call
        // left behind.
        canvas.clear(c.dest);
        canvas.colour = c.colour;
        canvas.setPixel(0, 0);
        EXPECT_EQ(pixelAt(canvas, 0, 0), c.expected) << "setPixel: " << c.why;
        canvas.clear(c.dest);
        canvas.fillRect(0, 0, 0, 0);
        EXPECT_EQ(pixelAt(canvas, 0, 0), c.expected) << "fillRect: " << c.why;
        canvas.clear(c.dest);
        canvas.backColour = c.colour;
        canvas.setBackPixel(0, 0);
        EXPECT_EQ(pixelAt(canvas, 0, 0), c.expected) << "setBackPixel: " << c.why;
    }
}

// With left = 0 a run is 67 pixels, with left = 3 it covers columns 3 to 63, which is 61. Both are
// odd, so blocks of an even number of words leave single words over.
TEST(PanelCanvas, BlendedRunsMatchTheSinglePixelRule)
{
    // Runs are done in blocks of words and a few single words; whole rows
    // (one long run) and rows from odd columns must both follow the rule.
    PanelCanvas canvas(67, 3, nullptr);
    for (uint32_t colour : {0xA0FF8040u, 0x01010101u, 0x7F00FF00u, 0x00FFFFFFu, 0x33000000u, 0xFF123456u}) {
        for (int left : {0, 3}) {
            // The gradient is drawn afresh for each pass and copied before the fill, since the
            // expected word is computed from the old pixel.
            fillGradient(canvas);
            const std::vector<uint32_t> before = frameCopy(canvas);
            canvas.colour = colour;
            canvas.fillRect(left, 0, 66 - left, 2);
            for (size_t i = 0; i < before.size(); ++i) {
                const int x = int(i % 67);
                // Rows follow each other without padding, so i % 67 is the column. Pixels outside
                // left .. 66 - left must keep their old word, which catches a run that writes past
                // either end.
                const uint32_t expected = x >= left && x <= 66 - left ? applyColourWord(colour, before[i]) : before[i];
                ASSERT_EQ(canvas.frameBuffer()[i], expected) << std::hex << colour << std::dec << " " << left << " " << i;
            }
        }
    }
}

// A full turn is 2048 steps and the amplitude is 1024. Values are cut towards zero, not rounded:
// step 7 is 1024 * sin(7 * 2 * pi / 2048) = 21.99 and is stored as 21.
TEST(PanelCanvas, SineTable)
{
    const int32_t start[] = {0, 3, 6, 9, 12, 15, 18, 21, 25};
    for (size_t k = 0; k < 9; ++k)
        EXPECT_EQ(sineTable[k], start[k]) << k;
    EXPECT_EQ(sineTable[256], 724);
    EXPECT_EQ(sineTable[512], 1024);
    EXPECT_EQ(sineTable[1024], 0);
    EXPECT_EQ(sineTable[1536], -1024);
    // The mirrored halves must match exactly, so negative values are cut towards zero too: entry
    // 2041 is -21, not -22. Starting at k = 1 keeps index 2048 from being read.
    for (size_t k = 1; k < 1024; ++k) {
        EXPECT_EQ(sineTable[2048 - k], -sineTable[k]) << k;
        EXPECT_EQ(sineTable[1024 - k], sineTable[k]) << k;
    }
}

TEST(PanelCanvas, PatternTableRows)
{
    // Patterns 1 to 4 are checkerboards with squares of 1, 2, 4 and 8 pixels. From pattern 2 on,
    // the two rows checked lie on either side of the first change of squares, such as rows 7 and 8
    // for pattern 4.
    EXPECT_EQ(patternTable[1][0], 0xAAAAAAAAu);
    EXPECT_EQ(patternTable[1][31], 0x55555555u);
    EXPECT_EQ(patternTable[2][1], 0xCCCCCCCCu);
    EXPECT_EQ(patternTable[2][2], 0x33333333u);
    EXPECT_EQ(patternTable[3][3], 0xF0F0F0F0u);
    EXPECT_EQ(patternTable[3][4], 0x0F0F0F0Fu);
    EXPECT_EQ(patternTable[4][7], 0xFF00FF00u);
    EXPECT_EQ(patternTable[4][8], 0x00FF00FFu);
    // Each row is the one above with every byte rotated left by one bit: 0xF6 becomes 0xED, then
    // 0xDB. After eight rows it is back at 0xF6, hence y % 8 below.
    const uint32_t hatching[] = {0xF6F6F6F6, 0xEDEDEDED, 0xDBDBDBDB, 0xB7B7B7B7,
                                 0x6F6F6F6F, 0xDEDEDEDE, 0xBDBDBDBD, 0x7B7B7B7B};
    for (size_t y = 0; y < 32; ++y)
        EXPECT_EQ(patternTable[5][y], hatching[y % 8]) << y;
}

// Bit x of a row word decides column x, lowest bit first, and a set bit plots. Row 0 of pattern 5
// is 0xF6 in each byte, which reads .##.#### from the left. Six bits of eight are set, so 24
// pixels a row and 768 in the tile.
TEST(PanelCanvas, PatternsMaskSetPixel)
{
    // A 32 x 32 tile drawn pixel by pixel: the first rows of each pattern
    // and the share of pixels it plots. Indexes above 5 draw solid.
    struct Case {
        uint8_t pattern;
        const char *row0, *row1;
        int plotted;
    } cases[] = {
        {0, "##########", "##########", 1024},
        {1, ".#.#.#.#.#", "#.#.#.#.#.", 512},
        {2, "..##..##..", "..##..##..", 512},
        {3, "....####..", "....####..", 512},
        {4, "........##", "........##", 512},
        {5, ".##.####.#", "#.##.####.", 768},
        {6, "##########", "##########", 1024},
        {255, "##########", "##########", 1024},
    };
    for (const Case &c : cases) {
        PanelCanvas canvas(32, 32, nullptr);
        canvas.pattern = c.pattern;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                canvas.setPixel(x, y);
        const std::string text = art(canvas);
        EXPECT_EQ(text.substr(0, 10), c.row0) << int(c.pattern);
        // art writes 32 characters and a line break for each row, so row 1 starts at offset 33.
        EXPECT_EQ(text.substr(33, 10), c.row1) << int(c.pattern);
        EXPECT_EQ(changedPixels(canvas, std::vector<uint32_t>(1024, 0)), c.plotted) << int(c.pattern);
        canvas.clear(0);
        // On the diagonal, patterns 1 to 5 have no set bit at all. If setBackPixel obeyed the
        // pattern, the count would be 0 instead of 32 for them.
        for (int y = 0; y < 32; ++y)
            canvas.setBackPixel(y, y);
        EXPECT_EQ(changedPixels(canvas, std::vector<uint32_t>(1024, 0)), 32) << "no pattern for setBackPixel";
    }
}

TEST(PanelCanvas, PixelsOutsideTheFrameAreSkipped)
{
    PanelCanvas canvas(4, 3, nullptr);
    fillGradient(canvas);
    const std::vector<uint32_t> before = frameCopy(canvas);
    // Each edge is passed by one step and by an int limit. Column and row need their own checks:
    // in this 4-wide frame (4, 0) would have index 4, which is the valid pixel (0, 1).
    const int outside[][2] = {{-1, 0}, {4, 0}, {0, -1}, {0, 3}, {INT_MIN, 1}, {INT_MAX, 1}, {1, INT_MIN}, {1, INT_MAX}};
    for (const auto &p : outside) {
        canvas.setPixel(p[0], p[1]);
        canvas.setBackPixel(p[0], p[1]);
    }
    EXPECT_EQ(changedPixels(canvas, before), 0);
    // The last pixel of the frame still has to draw, so a limit set one too low fails here.
    canvas.setPixel(3, 2);
    EXPECT_EQ(pixelAt(canvas, 3, 2), 0xFFFFFFFFu);
    EXPECT_EQ(changedPixels(canvas, before), 1);
}

TEST(PanelCanvas, SpansAreClippedToTheFrame)
{
    struct Case {
        bool vertical;
        // Holds the arguments in call order: x1, y, x2 for a horizontal span and x, y1, y2 for a
        // vertical one. Both ends are inclusive. A span from INT_MIN to INT_MAX has a length that
        // does not fit in an int, so the ends must be clipped before a length is taken.
        int a, at, b;
        const char *expected;
    } cases[] = {
        {false, 1, 1, 3, "......|.###..|......"},
        {false, -5, 1, 20, "......|######|......"},
        {false, INT_MIN, 2, INT_MAX, "......|......|######"},
        {false, 3, 1, 2, "......|......|......"},   // x1 > x2 draws nothing
        {false, 0, -1, 5, "......|......|......"},
        {false, 0, 3, 5, "......|......|......"},
        {true, 2, 0, 1, "..#...|..#...|......"},
        {true, 5, -9, 9, ".....#|.....#|.....#"},
        {true, 0, INT_MIN, INT_MAX, "#.....|#.....|#....."},
        {true, 6, 0, 2, "......|......|......"},
        {true, -1, 0, 2, "......|......|......"},
    };
    for (const Case &c : cases) {
        PanelCanvas canvas(6, 3, nullptr);
        if (c.vertical)
            canvas.drawVSpan(c.a, c.at, c.b);
        else
            canvas.drawHSpan(c.a, c.at, c.b);
        std::string text = art(canvas);
        // Rows are joined with '|' so that a whole picture fits on one line of the table. art ends
        // the last row with a line break as well, which is why the expected text gets one more
        // '|'.
        std::replace(text.begin(), text.end(), '\n', '|');
        EXPECT_EQ(text, std::string(c.expected) + "|") << c.vertical << " " << c.a << " " << c.at << " " << c.b;
    }
}

// As drawing colours, 0x33000000 would invert and 0 would leave the pixel alone. clear must treat
// both as plain words.
TEST(PanelCanvas, ClearStoresTheWordAsItIs)
{
    PanelCanvas canvas(3, 2, nullptr);
    for (uint32_t word : {0x12345678u, 0x33000000u, 0u, 0xFF000080u}) {
        canvas.clear(word);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(canvas.frameBuffer()[i], word);
    }
}

TEST(PanelCanvas, RectangleCornersInAnyOrder)
{
    using Op = void (PanelCanvas::*)(int, int, int, int);
    // Both operations share one signature, so a member pointer runs them through the same checks.
    for (Op op : {Op(&PanelCanvas::fillRect), Op(&PanelCanvas::drawRect)}) {
        PanelCanvas sorted(8, 6, nullptr);
        (sorted.*op)(1, 1, 6, 4);
        // The three other ways to name the rectangle (1, 1) to (6, 4): x swapped, y swapped, and
        // both.
        for (const auto &c : {std::array<int, 4>{6, 1, 1, 4}, {1, 4, 6, 1}, {6, 4, 1, 1}}) {
            PanelCanvas canvas(8, 6, nullptr);
            (canvas.*op)(c[0], c[1], c[2], c[3]);
            EXPECT_EQ(art(canvas), art(sorted)) << c[0] << "," << c[1] << " " << c[2] << "," << c[3];
        }
    }
}

// Corners are inclusive, so (1, 1) to (3, 2) fills 3 x 2 pixels. A rectangle wholly outside must
// draw nothing: clamping both corners of (-20, -20) to (-5, -5) into the frame would wrongly paint
// pixel (0, 0).
TEST(PanelCanvas, FillRect)
{
    struct Case {
        int x1, y1, x2, y2;
        const char *expected;
    } cases[] = {
        {1, 1, 3, 2, "......|.###..|.###..|......"},
        {-3, -3, 1, 0, "##....|......|......|......"},
        {4, 2, 9, 9, "......|......|....##|....##"},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, "######|######|######|######"},
        {-20, -20, -5, -5, "......|......|......|......"},
        {7, 0, 15, 9, "......|......|......|......"},   // width + 1 .. width + 9
        {0, 4, 5, 7, "......|......|......|......"},
        {INT_MIN, 0, -1, INT_MAX, "......|......|......|......"},
    };
    for (const Case &c : cases) {
        PanelCanvas canvas(6, 4, nullptr);
        canvas.fillRect(c.x1, c.y1, c.x2, c.y2);
        std::string text = art(canvas);
        std::replace(text.begin(), text.end(), '\n', '|');
        EXPECT_EQ(text, std::string(c.expected) + "|") << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
}

// Clipping comes before the outline: (-2, -2) to (3, 2) is drawn as the outline of (0, 0) to (3,
// 2), so column 0 gets an edge. With pattern 1, even rows plot odd columns and odd rows even ones,
// so the side edges at columns 0 and 6 show on rows 1 and 3 but not on row 2.
TEST(PanelCanvas, DrawRect)
{
    struct Case {
        int x1, y1, x2, y2;
        uint8_t pattern;
        const char *expected;
    } cases[] = {
        {1, 1, 5, 3, 0, ".......|.#####.|.#...#.|.#####.|......."},
        // Two columns: only the vertical edges, without the corner pixels.
        {2, 0, 3, 4, 0, ".......|..##...|..##...|..##...|......."},
        // One column: its inner rows, once.
        {3, 0, 3, 4, 0, ".......|...#...|...#...|...#...|......."},
        // Three columns: the horizontal edges come back.
        {2, 0, 4, 4, 0, "..###..|..#.#..|..#.#..|..#.#..|..###.."},
        // One row: drawn once.
        {1, 2, 5, 2, 0, ".......|.......|.#####.|.......|......."},
        // Clipped: the edges are drawn on the frame border.
        {-2, -2, 3, 2, 0, "####...|#..#...|####...|.......|......."},
        {-9, -9, 99, 99, 0, "#######|#.....#|#.....#|#.....#|#######"},
        {-9, -9, -1, 99, 0, ".......|.......|.......|.......|......."},
        // A pattern draws the edges pixel by pixel.
        {0, 0, 6, 4, 1, ".#.#.#.|#.....#|.......|#.....#|.#.#.#."},
    };
    for (const Case &c : cases) {
        PanelCanvas canvas(7, 5, nullptr);
        canvas.pattern = c.pattern;
        canvas.drawRect(c.x1, c.y1, c.x2, c.y2);
        std::string text = art(canvas);
        std::replace(text.begin(), text.end(), '\n', '|');
        EXPECT_EQ(text, std::string(c.expected) + "|") << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
}

// An opaque colour hides a pixel drawn twice, but a second inversion undoes the first. The thin
// and single-line rectangles are the shapes where edges could overlap.
TEST(PanelCanvas, InvertingTwiceRestoresAndTouchesEachPixelOnce)
{
    using Draw = void (*)(PanelCanvas &);
    const Draw draws[] = {
        [](PanelCanvas &c) { c.fillRect(-3, 2, 9, 7); },
        [](PanelCanvas &c) { c.drawRect(1, 1, 10, 1); },
        [](PanelCanvas &c) { c.drawRect(4, 0, 4, 8); },
        [](PanelCanvas &c) { c.drawRect(2, 2, 12, 7); },
        [](PanelCanvas &c) { c.drawHSpan(-1, 3, 99); },
        [](PanelCanvas &c) { c.drawVSpan(5, -1, 99); },
    };
    for (const Draw draw : draws) {
        // The pixels an opaque colour covers...
        PanelCanvas opaque(13, 9, nullptr);
        draw(opaque);
        // ...are exactly the ones one inversion changes, each inverted once.
        PanelCanvas canvas(13, 9, nullptr);
        fillGradient(canvas);
        const std::vector<uint32_t> before = frameCopy(canvas);
        canvas.colour = invertColour;
        draw(canvas);
        for (size_t i = 0; i < before.size(); ++i) {
            const bool covered = opaque.frameBuffer()[i] != 0;
            // The complement is taken first, then the top byte is forced to 0xFF: 0xFF102030
            // becomes 0xFFEFDFCF.
            EXPECT_EQ(canvas.frameBuffer()[i], covered ? ~before[i] | 0xFF000000 : before[i]) << i;
        }
        // A second inversion gives the old word back only where its top byte was already 0xFF, so
        // the gradient has to consist of such words.
        draw(canvas);
        EXPECT_EQ(changedPixels(canvas, before), 0);
    }
}
