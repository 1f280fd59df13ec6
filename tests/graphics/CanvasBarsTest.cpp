// The level bar: value reading, extent by direction, kinds, limits.
#include "CanvasTestSupport.h"
#include "data/SystemBlock.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace vela;

namespace {

constexpr uint32_t foreground = 0xFFFFFFFF;
constexpr uint32_t second = 0xFF00FF00;
constexpr uint32_t back = 0xFF000080;
constexpr uint32_t valueAddress = 100;

PanelCanvas::BarGraph integerBar(int32_t min, int32_t max, uint8_t direction = 0)
{
    PanelCanvas::BarGraph bar;
    bar.direction = direction;
    bar.colour2 = second;
    bar.minValue = uint32_t(min);
    bar.maxValue = uint32_t(max);
    bar.valueAddress = valueAddress;
    bar.valueType = ValueType::signed32;
    return bar;
}

// A canvas over its own system block, with the bar colours set.
struct BarCanvas {
    BarCanvas(int width, int height) : canvas(uint32_t(width), uint32_t(height), block.data())
    {
        canvas.colour = foreground;
        canvas.backColour = back;
    }
    // The value word at valueAddress, then the bar over the box.
    void draw(int x1, int y1, int x2, int y2, const PanelCanvas::BarGraph &bar, uint32_t value)
    {
        block.setU32(valueAddress, value);
        canvas.drawBarGraph(x1, y1, x2, y2, bar);
    }
    // '.' untouched, 'o' background, '#' `colour`, '+' `colour2`, '?' other.
    std::string picture() const
    {
        std::string text;
        for (uint32_t y = 0; y < canvas.height; ++y) {
            for (uint32_t x = 0; x < canvas.width; ++x) {
                const uint32_t word = pixelAt(canvas, int(x), int(y));
                text += word == 0 ? '.' : word == back ? 'o' : word == foreground ? '#' : word == second ? '+' : '?';
            }
            text += '\n';
        }
        return text;
    }
    // The columns of row 0 in `colour`, or -1 when there is none.
    int lastBarColumn() const
    {
        int last = -1;
        for (int x = 0; x < int(canvas.width); ++x)
            if (pixelAt(canvas, x, 0) == foreground)
                last = x;
        return last;
    }

    SystemBlock block;
    PanelCanvas canvas;
};

} // namespace

// 0 to 100 on a box 101 pixels wide (left = 1): value v fills columns 1 .. 1 + v.
TEST(CanvasBars, PlainBarFromZeroToHundred)
{
    const struct {
        int32_t value;
        int last;   // last column in `colour`, -1 for none
    } cases[] = {{50, 51}, {0, -1}, {-7, -1}, {1, 2}, {99, 100}, {100, 101}, {150, 101}};
    for (const auto &c : cases) {
        BarCanvas bars(103, 2);
        bars.draw(1, 0, 101, 1, integerBar(0, 100), uint32_t(c.value));
        for (int x = 0; x < 103; ++x) {
            const uint32_t expected = x == 0 || x == 102 ? 0 : x <= c.last ? foreground : back;
            ASSERT_EQ(pixelAt(bars.canvas, x, 0), expected) << "value " << c.value << " column " << x;
            ASSERT_EQ(pixelAt(bars.canvas, x, 1), expected) << "value " << c.value << " column " << x;
        }
    }
}

TEST(CanvasBars, Directions)
{
    // Box (1, 1)-(8, 6): 7 pixels along a row, 5 down a column; value 5 of
    // 0..10 reaches 3 and 2 pixels from the origin edge.
    const struct {
        uint8_t direction;
        std::string picture;
    } cases[] = {
        {0, rows({"..........", ".####oooo.", ".####oooo.", ".####oooo.", ".####oooo.", ".####oooo.", ".####oooo.", ".........."})},
        {1, rows({"..........", ".########.", ".########.", ".########.", ".oooooooo.", ".oooooooo.", ".oooooooo.", ".........."})},
        {2, rows({"..........", ".oooo####.", ".oooo####.", ".oooo####.", ".oooo####.", ".oooo####.", ".oooo####.", ".........."})},
        {3, rows({"..........", ".oooooooo.", ".oooooooo.", ".oooooooo.", ".########.", ".########.", ".########.", ".........."})},
        {4, rows({"..........", ".oooooooo.", ".oooooooo.", ".oooooooo.", ".oooooooo.", ".oooooooo.", ".oooooooo.", ".........."})},
    };
    for (const auto &c : cases) {
        BarCanvas bars(10, 8);
        bars.draw(8, 6, 1, 1, integerBar(0, 10, c.direction), 5);   // corners in either order
        EXPECT_EQ(bars.picture(), c.picture) << "direction " << int(c.direction);
    }
}

TEST(CanvasBars, ThresholdKind)
{
    // 0..10 over 11 pixels: value v reaches column v.
    const struct {
        int32_t threshold, value;
        std::string picture;
    } cases[] = {
        {8, 9, rows({"#########+o"})},
        {8, 8, rows({"#########oo"})},
        {8, 20, rows({"#########++"})},
        {0, 3, rows({"#+++ooooooo"})},
        {-1000, 3, rows({"++++ooooooo"})},
        {INT32_MAX, 10, rows({"###########"})},
    };
    for (const auto &c : cases) {
        BarCanvas bars(11, 1);
        PanelCanvas::BarGraph bar = integerBar(0, 10);
        bar.kind = 1;
        bar.threshold = uint32_t(c.threshold);
        bars.draw(0, 0, 10, 0, bar, uint32_t(c.value));
        EXPECT_EQ(bars.picture(), c.picture) << c.threshold << " " << c.value;
    }
}

TEST(CanvasBars, ThresholdEightyOfHundred)
{
    BarCanvas bars(101, 1);
    PanelCanvas::BarGraph bar = integerBar(0, 100);
    bar.kind = 1;
    bar.threshold = 80;
    bars.draw(0, 0, 100, 0, bar, 90);
    EXPECT_EQ(bars.picture(), std::string(81, '#') + std::string(10, '+') + std::string(10, 'o') + "\n");
}

// Kind 2 steps from `colour` to `colour2` over the whole box: a half-full
// bar shows the first half of the ramp, a full one ends at `colour2`.
TEST(CanvasBars, GradientIsScaledToTheWholeBox)
{
    // Red 255 -> 0 and blue 0 -> 255 over 10 lines: 25.5 per line, truncated.
    const uint32_t ramp[] = {0xFFE50019, 0xFFCC0033, 0xFFB2004C, 0xFF990066, 0xFF7F007F,
                             0xFF660099, 0xFF4C00B2, 0xFF3300CC, 0xFF1900E5, 0xFF0000FF};
    const struct {
        uint8_t direction;
        int32_t value;
        int lines;
    } cases[] = {{0, 50, 5}, {2, 50, 5}, {0, 100, 10}, {0, 1000, 10}, {0, 0, 0}};
    for (const auto &c : cases) {
        BarCanvas bars(10, 2);
        bars.canvas.colour = 0xFFFF0000;
        PanelCanvas::BarGraph bar = integerBar(0, 100, c.direction);
        bar.kind = 2;
        bar.colour2 = 0xFF0000FF;
        bars.draw(0, 0, 9, 1, bar, uint32_t(c.value));
        for (int k = 0; k < 10; ++k) {
            const int x = c.direction == 0 ? k : 9 - k;
            const uint32_t expected = k >= c.lines ? back : ramp[k];
            EXPECT_EQ(pixelAt(bars.canvas, x, 0), expected) << int(c.direction) << " " << c.value << " line " << k;
            EXPECT_EQ(pixelAt(bars.canvas, x, 1), pixelAt(bars.canvas, x, 0)) << "whole box across";
        }
        EXPECT_EQ(bars.canvas.colour, 0xFFFF0000u) << "colour kept";
    }
}

TEST(CanvasBars, GradientVerticalFromTheBottom)
{
    BarCanvas bars(1, 4);
    bars.canvas.colour = 0xFF000000;
    PanelCanvas::BarGraph bar = integerBar(0, 3, 3);
    bar.kind = 2;
    bar.colour2 = 0xFF00FF00;   // green 0 -> 255 over 4 lines: 63.75 per line
    bars.draw(0, 0, 0, 3, bar, 2);
    EXPECT_EQ(pixelAt(bars.canvas, 0, 3), 0xFF003F00u);
    EXPECT_EQ(pixelAt(bars.canvas, 0, 2), 0xFF007F00u);
    EXPECT_EQ(pixelAt(bars.canvas, 0, 1), 0xFF00BF00u);
    EXPECT_EQ(pixelAt(bars.canvas, 0, 0), back);
}

TEST(CanvasBars, OtherKindsDrawOnlyTheBackground)
{
    for (uint8_t kind : {3, 255}) {
        BarCanvas bars(5, 1);
        PanelCanvas::BarGraph bar = integerBar(0, 4);
        bar.kind = kind;
        bars.draw(0, 0, 4, 0, bar, 4);
        EXPECT_EQ(bars.picture(), rows({"ooooo"})) << int(kind);
    }
}

// A background that is not opaque restores the saved box first and blends
// over it; 0 leaves the saved box as it is.
TEST(CanvasBars, TranslucentBackgroundOverTheSavedBox)
{
    const struct {
        uint32_t backColour, expected;
    } cases[] = {{0, 0xFF204060}, {0x80FFFFFF, 0xFF8F9FAF}, {0xFF123456, 0xFF123456}};
    for (const auto &c : cases) {
        BarCanvas bars(4, 1);
        bars.canvas.clear(0xFF204060);
        bars.canvas.saveRect(0, 0, 3, 0);
        bars.canvas.clear(0xFF999999);
        bars.canvas.backColour = c.backColour;
        bars.draw(1, 0, 3, 0, integerBar(0, 10), 0);
        EXPECT_EQ(pixelAt(bars.canvas, 0, 0), 0xFF999999u) << "outside the box";
        EXPECT_EQ(pixelAt(bars.canvas, 2, 0), c.expected) << std::hex << c.backColour;
        EXPECT_EQ(bars.canvas.colour, foreground);
    }
}

// From -200 to 300 over 501 columns: value v ends at column v + 200.
TEST(CanvasBars, ValueReadingByType)
{
    const struct {
        int type;
        uint32_t address, word;
        int last;
    } cases[] = {
        {ValueType::singleBit, valueAddress, 0x1234FFFF, 455},   // the whole byte
        {ValueType::unsigned8, valueAddress, 0x1234FFFF, 455},
        {ValueType::hex8, valueAddress, 0x1234FFFF, 455},
        {ValueType::signed8, valueAddress, 0x1234FFFF, 199},
        {ValueType::unsigned16, valueAddress, 0x1234FF9C, 500},
        {ValueType::hex16, valueAddress, 0x1234FF9C, 500},
        {ValueType::signed16, valueAddress, 0x1234FF9C, 100},
        {ValueType::signed16, valueAddress + 1, 0x12FF9C00, 100},   // as it stands, no rounding down
        {ValueType::unsigned32, valueAddress, 0xFFFFFF9C, 100},     // every other type: signed 32 bits
        {ValueType::signed32, valueAddress, 0xFFFFFF9C, 100},
        {ValueType::hex32, valueAddress, 0xFFFFFF9C, 100},
        {ValueType::none, valueAddress, 0xFFFFFF9C, 100},
        {ValueType::bcdTime, valueAddress, 0xFFFFFF9C, 100},
        {ValueType::signed8Alt, valueAddress, 0x1234FFFF, 500},   // byte codes of their own: 32 bits too
        {ValueType::unsigned8Alt, valueAddress, 0x1234FFFF, 500},
        {99, valueAddress, 0x00000032, 250},
        {ValueType::signed32, SystemBlock::size - 4, 0x00000032, 250},
        {ValueType::signed32, SystemBlock::size - 3, 0x00000032, 200},  // past the block: 0
        {ValueType::unsigned8, 0xFFFFFFFF, 0x00000032, 200},
    };
    for (const auto &c : cases) {
        BarCanvas bars(501, 1);
        PanelCanvas::BarGraph bar = integerBar(-200, 300);
        bar.valueType = uint8_t(c.type);
        bar.valueAddress = c.address;
        bars.block.setU32(valueAddress, 0);
        if (c.address <= SystemBlock::size - 4)
            bars.block.setU32(c.address & ~3u, c.word);
        bars.canvas.drawBarGraph(0, 0, 500, 0, bar);
        EXPECT_EQ(bars.lastBarColumn(), c.last) << "type " << c.type << " address " << c.address;
    }
}

TEST(CanvasBars, ValueWithoutSystemBlockIsZero)
{
    PanelCanvas canvas(3, 1, nullptr);
    canvas.colour = foreground;
    canvas.drawBarGraph(0, 0, 2, 0, integerBar(-2, 2));
    EXPECT_EQ(pixelAt(canvas, 1, 0), foreground);
    EXPECT_EQ(pixelAt(canvas, 2, 0), canvas.backColour);
}

// Floats: span * ((v - min) / (max - min)) rounded to the nearest pixel.
TEST(CanvasBars, FloatValues)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float min, max, value;
        int last;
    } cases[] = {
        {0, 1, 0.5f, 50}, {0, 1, 0.004f, 0}, {0, 1, 0.006f, 1}, {0, 1, 0.994f, 99}, {0, 1, 2, 100},
        {0, 1, 0, -1}, {0, 1, nan, -1}, {0, 1, inf, 100}, {0, 1, -inf, -1},
        {-1e38f, 3e38f, 1e38f, 50}, {1, 1, 2, -1}, {1, 0, 0.5f, -1},
        {nan, 1, 0.5f, -1}, {0, nan, 0.5f, -1}, {0, inf, 0.5f, -1}, {-inf, 1, 0.5f, -1},
    };
    for (const auto &c : cases) {
        BarCanvas bars(101, 1);
        PanelCanvas::BarGraph bar = integerBar(0, 0);
        bar.valueType = ValueType::float32;
        bar.minValue = bitsFromFloat(c.min);
        bar.maxValue = bitsFromFloat(c.max);
        bars.draw(0, 0, 100, 0, bar, bitsFromFloat(c.value));
        EXPECT_EQ(bars.lastBarColumn(), c.last) << c.min << " " << c.max << " " << c.value;
    }
}

TEST(CanvasBars, FloatThreshold)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float threshold;
        std::string picture;
    } cases[] = {
        {0.25f, rows({"####+++oooo"})},   // 2.5 pixels rounds to 3
        {0.7f, rows({"#######oooo"})},
        {nan, rows({"#######oooo"})},
        {-inf, rows({"+++++++oooo"})},
    };
    for (const auto &c : cases) {
        BarCanvas bars(11, 1);
        PanelCanvas::BarGraph bar = integerBar(0, 0);
        bar.kind = 1;
        bar.valueType = ValueType::float32;
        bar.minValue = bitsFromFloat(0);
        bar.maxValue = bitsFromFloat(1);
        bar.threshold = bitsFromFloat(c.threshold);
        bars.draw(0, 0, 10, 0, bar, bitsFromFloat(0.6f));
        EXPECT_EQ(bars.picture(), c.picture) << c.threshold;
    }
}

TEST(CanvasBars, EmptyRangeDrawsNoBar)
{
    for (const auto &limits : {std::pair<int32_t, int32_t>{5, 5}, {10, 0}, {INT32_MAX, INT32_MIN}}) {
        BarCanvas bars(5, 1);
        bars.draw(0, 0, 4, 0, integerBar(limits.first, limits.second), 7);
        EXPECT_EQ(bars.picture(), rows({"ooooo"})) << limits.first << " " << limits.second;
    }
}

// The widest range and the widest box: 64-bit positions, no overflow (the
// sanitizer build checks), and only the visible lines of a gradient drawn.
TEST(CanvasBars, HostileLimitsAndCorners)
{
    const struct {
        int32_t min, max, value;
        int x1, x2;
        uint8_t kind;
        int last;
    } cases[] = {
        {INT32_MIN, INT32_MAX, INT32_MAX, 0, 4, 0, 4},
        {INT32_MIN, INT32_MAX, 0, 0, 100, 0, 50},    // 2^31 * 100 / (2^32 - 1)
        {INT32_MIN, INT32_MAX, INT32_MIN, 0, 4, 0, -1},
        {0, 100, 50, INT_MIN, INT_MAX, 0, -1},       // ends at column -1
        {0, 100, 51, INT_MIN, INT_MAX, 0, 100},
        {0, 100, 51, INT_MIN, INT_MAX, 2, 100},      // gradient: step 0 over 2^32 lines
        {0, 100, 51, INT_MAX, INT_MIN, 1, 100},
    };
    for (const auto &c : cases) {
        BarCanvas bars(101, 1);
        PanelCanvas::BarGraph bar = integerBar(c.min, c.max);
        bar.kind = c.kind;
        bar.threshold = uint32_t(INT32_MIN);
        bar.colour2 = foreground;
        bars.draw(c.x1, 0, c.x2, 0, bar, uint32_t(c.value));
        EXPECT_EQ(bars.lastBarColumn(), c.last) << c.min << " " << c.max << " " << c.value << " kind " << int(c.kind);
    }
    // Growing left and up from far outside the frame: the ramp's step is 0
    // over 2^32 lines, and only the three visible lines are walked.
    for (uint8_t direction : {2, 3}) {
        BarCanvas bars(3, 3);
        PanelCanvas::BarGraph bar = integerBar(0, 100, direction);
        bar.kind = 2;
        bars.draw(INT_MIN, INT_MIN, INT_MAX, INT_MAX, bar, 51);
        EXPECT_EQ(bars.picture(), rows({"###", "###", "###"})) << int(direction);
    }
}
