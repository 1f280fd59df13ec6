// drawTrend: one channel's column buffer drawn as dots, lines or bars between
// the curve's limits, on a 12 x 9 frame. The curve box (0, 0)-(9, 8) has the
// span H = 6, so with limits 0..6 a sample s stands at row 8 - s.
#include "CanvasTestSupport.h"

#include "data/SamplingState.h"
#include "data/SystemBlock.h"
#include "data/ValueTypes.h"
#include "graphics/TrendViews.h"
#include "package/ScreenRecords.h"

#include <array>
#include <gtest/gtest.h>
#include <vector>

namespace vela {
namespace {

constexpr uint32_t X = noSample;

class TrendCurveTest : public ::testing::Test {
protected:
    TrendCurveTest() : canvas(12, 9, block.data())
    {
        curve().setType(ObjectType::trendCurve);
        curve().setMinValue(0);
        curve().setMaxValue(6);
    }

    ObjectRecord curve() { return ObjectRecord(record.data()); }

    void draw(uint8_t style, const std::vector<uint32_t> &samples, bool floatSamples = false,
              TrendBox box = {0, 0, 9, 8})
    {
        curve().setStyle(style);
        drawTrend(canvas, block, box, ConstObjectRecord(record.data()), floatSamples, samples);
    }

    SystemBlock block;
    PanelCanvas canvas;
    std::array<uint8_t, objectRecordSize> record{};
};

TEST_F(TrendCurveTest, DotsWithoutSamplesDrawNothing)
{
    draw(1, std::vector<uint32_t>(48, X));
    EXPECT_EQ(changedPixels(canvas, std::vector<uint32_t>(12 * 9, 0)), 0);
}

TEST_F(TrendCurveTest, DotsStartOneColumnInAndSkipWhatIsOutOfRange)
{
    // Sample k at column 1 + k up to column 8; 7 lies above the span,
    // 0xFFFFFFFF wraps below the minimum, the missing one is skipped.
    draw(1, {0, 1, 2, X, 7, 6, 0xFFFFFFFF, 3, 3, 3});
    EXPECT_EQ(art(canvas), rows({"............",
                                 "............",
                                 "......#.....",
                                 "............",
                                 "............",
                                 "........#...",
                                 "...#........",
                                 "..#.........",
                                 ".#.........."}));
}

TEST_F(TrendCurveTest, BoldDotsTakeTheirFourNeighbours)
{
    curve().setFlags(0x01);
    draw(1, {X, X, X, 3});
    EXPECT_EQ(art(canvas), rows({"............",
                                 "............",
                                 "............",
                                 "............",
                                 "....#.......",
                                 "...###......",
                                 "....#.......",
                                 "............",
                                 "............"}));
}

TEST_F(TrendCurveTest, BarsReachDownToTheBottom)
{
    draw(3, {2, X, 6});
    EXPECT_EQ(art(canvas), rows({"............",
                                 "............",
                                 "...#........",
                                 "...#........",
                                 "...#........",
                                 "...#........",
                                 ".#.#........",
                                 ".#.#........",
                                 ".#.#........"}));
}

TEST_F(TrendCurveTest, LinesJoinNeighboursFromColumnLeft)
{
    // Sample 0 at column 0. The line from 0 up to 3; the point at the very
    // top (6) is reached by a line but does not start one: 1 is a pixel.
    draw(2, {0, 3, 6, 1});
    EXPECT_EQ(art(canvas), rows({"............",
                                 "............",
                                 "..#.........",
                                 "..#.........",
                                 ".#..........",
                                 ".#..........",
                                 ".#..........",
                                 "#..#........",
                                 "#..........."}));
}

TEST_F(TrendCurveTest, SingleLineSampleBetweenGapsIsOnePixel)
{
    draw(2, {X, X, 4, X, X});
    EXPECT_EQ(art(canvas), rows({"............",
                                 "............",
                                 "............",
                                 "............",
                                 "..#.........",
                                 "............",
                                 "............",
                                 "............",
                                 "............"}));
}

TEST_F(TrendCurveTest, BoldLinesAddTwoShiftedCopies)
{
    curve().setFlags(0x01);
    draw(2, {2, 2});
    EXPECT_EQ(art(canvas), rows({"............",
                                 "............",
                                 "............",
                                 "............",
                                 "............",
                                 ".##.........",
                                 "##..........",
                                 ".##.........",
                                 "............"}));
}

TEST_F(TrendCurveTest, LimitsThatLeaveNoRangeDrawNothing)
{
    const std::vector<uint32_t> before = frameCopy(canvas);
    // Integers: max = min.
    curve().setMaxValue(0);
    draw(1, {0, 0, 0});
    // Floats: max - min = 0.000001.
    curve().setMinValue(bitsFromFloat(1.0f));
    curve().setMaxValue(bitsFromFloat(1.000001f));
    draw(2, {bitsFromFloat(1.0f), bitsFromFloat(1.0f)}, true);
    draw(3, {bitsFromFloat(1.0f)}, true);
    // A box reaching past the frame.
    curve().setMinValue(0);
    curve().setMaxValue(6);
    draw(3, {3, 3}, false, {0, 0, 12, 8});
    draw(3, {3, 3}, false, {0, 0, 9, 9});
    EXPECT_EQ(changedPixels(canvas, before), 0);
}

TEST_F(TrendCurveTest, FloatSamplesRoundToTheNearestRow)
{
    curve().setMinValue(bitsFromFloat(-1.0f));
    curve().setMaxValue(bitsFromFloat(2.0f));
    // H = 6 over 3.0: 0.26 is 2.52 rows up, 1.74 is 5.48; -1.5 lies below.
    draw(1, {bitsFromFloat(0.26f), bitsFromFloat(1.74f), bitsFromFloat(-1.5f)}, true);
    EXPECT_EQ(pixelAt(canvas, 1, 8 - 3), 0xFFFFFFFFu);
    EXPECT_EQ(pixelAt(canvas, 2, 8 - 5), 0xFFFFFFFFu);
    EXPECT_EQ(changedPixels(canvas, std::vector<uint32_t>(12 * 9, 0)), 2);
}

TEST_F(TrendCurveTest, LimitsFromTheSystemBlock)
{
    // Lower limit: a signed 16-bit -2; upper: a float 4.9, truncated to 4
    // for integer samples. Span 6 over 6: sample 1 stands 3 rows up.
    block.writeValue(200, ValueType::signed16, uint32_t(-2));
    block.writeValue(204, ValueType::float32, bitsFromFloat(4.9f));
    curve().setFlags(0x04 | 0x08);
    curve().setValueAddress(200);
    curve().setValueType(ValueType::signed16);
    curve().setValueAddress2(204);
    curve().setValueType2(ValueType::float32);
    draw(1, {1, uint32_t(-2), 5});
    EXPECT_EQ(pixelAt(canvas, 1, 8 - 3), 0xFFFFFFFFu);
    EXPECT_EQ(pixelAt(canvas, 2, 8), 0xFFFFFFFFu);
    EXPECT_EQ(changedPixels(canvas, std::vector<uint32_t>(12 * 9, 0)), 2);   // 5 lies above 4
    // Float samples take the signed 16-bit limit as -2.0.
    canvas.clear(0);
    block.writeValue(204, ValueType::float32, bitsFromFloat(1.0f));
    draw(1, {bitsFromFloat(-0.5f)}, true);
    EXPECT_EQ(pixelAt(canvas, 1, 8 - 3), 0xFFFFFFFFu);
}

} // namespace
} // namespace vela
