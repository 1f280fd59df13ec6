// Circles, round rectangles, lines, triangles, the scale frame and the clock.
#include "CanvasTestSupport.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <utility>

using namespace vela;

namespace {

using Draw = std::function<void(PanelCanvas &, int dx, int dy)>;

// A shape drawn near the corner of a small frame must show exactly the
// pixels it shows when drawn whole, `shift` pixels further in, on a large one.
void expectClippedLikeWhole(const Draw &draw, int shift)
{
    // The origins push the shape off the left edge, the top edge or both. At (7, -40) a circle of
    // radius 11 centred on dy + 4 spans rows -47 to -25, so the case where nothing may be drawn is
    // compared too.
    for (const auto &origin : {std::pair<int, int>{0, 0}, {-9, -3}, {-30, 5}, {7, -40}}) {
        PanelCanvas small(12, 9, nullptr);
        draw(small, origin.first, origin.second);
        // Pixel (0, 0) of the small frame corresponds to (shift, shift) here. The margin gives the
        // parts that the small frame cuts off real pixels to land on, up to `shift` beyond each
        // edge.
        PanelCanvas large(12 + 2 * shift, 9 + 2 * shift, nullptr);
        draw(large, origin.first + shift, origin.second + shift);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 12; ++x)
                ASSERT_EQ(pixelAt(small, x, y), pixelAt(large, x + shift, y + shift))
                    << x << "," << y << " origin " << origin.first << "," << origin.second;
    }
}

// Drawing with the inverting colour changes exactly the pixels an opaque
// colour covers, each one once.
void expectEachPixelOnce(int width, int height, const std::function<void(PanelCanvas &)> &draw)
{
    // This frame serves as the coverage mask: it starts as all zeros and is drawn in the initial
    // colour, so a nonzero word marks a covered pixel. `draw` must therefore leave the colour
    // alone, or the inverting pass below would not invert.
    PanelCanvas opaque(width, height, nullptr);
    draw(opaque);
    PanelCanvas canvas(width, height, nullptr);
    // Inverting twice restores a pixel, so a double plot shows up as an unchanged word. Pixel 1
    // holds 0xFF010203 and must become 0xFFFEFDFC; a second plot would bring 0xFF010203 back. The
    // top byte stays 0xFF either way.
    fillGradient(canvas);
    const std::vector<uint32_t> before = frameCopy(canvas);
    canvas.colour = invertColour;
    draw(canvas);
    for (size_t i = 0; i < before.size(); ++i)
        ASSERT_EQ(canvas.frameBuffer()[i], opaque.frameBuffer()[i] ? ~before[i] | 0xFF000000 : before[i]) << i;
}

// Draws on a new, zeroed frame in the initial colour, so '#' in the result means "written" and the
// expected pictures need no colour of their own.
std::string artOf(int width, int height, const std::function<void(PanelCanvas &)> &draw)
{
    PanelCanvas canvas(width, height, nullptr);
    draw(canvas);
    return art(canvas);
}

} // namespace

TEST(CanvasShapes, DrawCircle)
{
    EXPECT_EQ(artOf(9, 9, [](PanelCanvas &c) { c.drawCircle(4, 4, 3); }),
              rows({".........",
                    "...###...",
                    "..#...#..",
                    ".#.....#.",
                    ".#.....#.",
                    ".#.....#.",
                    "..#...#..",
                    "...###...",
                    "........."}));
    // Radius 0 is still a circle of one pixel, its centre; only a negative radius draws nothing.
    EXPECT_EQ(artOf(3, 3, [](PanelCanvas &c) { c.drawCircle(1, 1, 0); }), rows({"...", ".#.", "..."}));
    EXPECT_EQ(artOf(3, 3, [](PanelCanvas &c) { c.drawCircle(1, 1, -2); }), rows({"...", "...", "..."}));
}

TEST(CanvasShapes, FillCircle)
{
    // The picture holds 3 + 5 + 7 + 7 + 7 + 5 + 3 = 37 pixels, the count that the wide-frame test
    // below relies on.
    EXPECT_EQ(artOf(9, 9, [](PanelCanvas &c) { c.fillCircle(4, 4, 3); }),
              rows({".........",
                    "...###...",
                    "..#####..",
                    ".#######.",
                    ".#######.",
                    ".#######.",
                    "..#####..",
                    "...###...",
                    "........."}));
    EXPECT_EQ(artOf(3, 3, [](PanelCanvas &c) { c.fillCircle(1, 1, 0); }), rows({"...", ".#.", "..."}));
    EXPECT_EQ(artOf(3, 3, [](PanelCanvas &c) { c.fillCircle(1, 1, -1); }), rows({"...", "...", "..."}));
}

TEST(CanvasShapes, DiscsCoverTheirOutlineAndArePlottedOnce)
{
    // With the centre at 31 the largest radius reaches 1 to 61, so no circle here is clipped and
    // the symmetry checks see whole shapes.
    for (int r = 0; r <= 30; ++r) {
        PanelCanvas outline(64, 64, nullptr), disc(64, 64, nullptr);
        outline.drawCircle(31, 31, r);
        disc.fillCircle(31, 31, r);
        // Column x mirrors to 62 - x about the centre 31. Row and column 63 have no partner in the
        // frame, so the loops stop at 62.
        for (int y = 0; y < 63; ++y) {
            for (int x = 0; x < 63; ++x) {
                // Read as an implication: wherever the outline has a pixel, the disc must have one
                // too. Otherwise an outline drawn over a disc of the same radius would show gaps
                // between the two.
                ASSERT_TRUE(!pixelAt(outline, x, y) || pixelAt(disc, x, y)) << "r " << r << " at " << x << "," << y;
                // Symmetric in both axes and across the diagonal.
                ASSERT_EQ(pixelAt(disc, x, y), pixelAt(disc, 62 - x, y)) << r;
                ASSERT_EQ(pixelAt(disc, x, y), pixelAt(disc, y, x)) << r;
                ASSERT_EQ(pixelAt(outline, x, y), pixelAt(outline, x, 62 - y)) << r;
                ASSERT_EQ(pixelAt(outline, x, y), pixelAt(outline, y, x)) << r;
            }
        }
        // The outline reaches its four extreme points.
        EXPECT_TRUE(pixelAt(outline, 31 + r, 31) && pixelAt(outline, 31 - r, 31)) << r;
        EXPECT_TRUE(pixelAt(outline, 31, 31 + r) && pixelAt(outline, 31, 31 - r)) << r;
        // Mirrored points coincide on the axes and diagonals, and at radius 0 all of them are the
        // centre. Plotting such a point twice would undo its inversion, so the small radii matter
        // as much as the large ones.
        expectEachPixelOnce(64, 64, [r](PanelCanvas &c) { c.drawCircle(31, 31, r); });
        expectEachPixelOnce(64, 64, [r](PanelCanvas &c) { c.fillCircle(31, 31, r); });
    }
}

TEST(CanvasShapes, CirclesAndLinesClipPixelByPixel)
{
    // A shift of 40 is enough sideways: at origin -30 the circle starts at -30 + 5 - 11 = -36,
    // which becomes column 4 of the large frame.
    expectClippedLikeWhole([](PanelCanvas &c, int dx, int dy) { c.drawCircle(dx + 5, dy + 4, 11); }, 40);
    expectClippedLikeWhole([](PanelCanvas &c, int dx, int dy) { c.fillCircle(dx + 5, dy + 4, 11); }, 40);
    // A shallow line, 50 across and 15 down. Clipping must not change which pixels are chosen:
    // restarting the walk at the frame edge with a fresh error term would shift the steps. The
    // shift is 50 because the line starts at -30 - 20 = -50.
    expectClippedLikeWhole([](PanelCanvas &c, int dx, int dy) { c.drawLine(dx - 20, dy + 2, dx + 30, dy + 17); }, 50);
    // The steep counterpart, 6 across and 55 up, which advances along y instead of x.
    expectClippedLikeWhole([](PanelCanvas &c, int dx, int dy) { c.drawLine(dx + 3, dy + 30, dx + 9, dy - 25); }, 50);
}

TEST(CanvasShapes, FillCircleOnFramesWiderThan2048)
{
    PanelCanvas wide(3000, 9, nullptr), narrow(9, 9, nullptr);
    // The centre lies beyond column 2048, near the right end of the row. Column 2896 + x matches
    // column x of the narrow frame, since 2900 - 4 = 2896.
    wide.fillCircle(2900, 4, 3);
    narrow.fillCircle(4, 4, 3);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(pixelAt(wide, 2896 + x, y), pixelAt(narrow, x, y)) << x << "," << y;
    // Counting over the whole frame catches pixels that landed outside the compared window, for
    // example on another row. 37 is the size of a disc of radius 3.
    EXPECT_EQ(changedPixels(wide, std::vector<uint32_t>(3000 * 9, 0)), 37);
}

TEST(CanvasShapes, HugeCentresAndRadii)
{
    PanelCanvas canvas(16, 12, nullptr);
    // Adding or subtracting the radius here leaves the int range, as in INT_MAX + 7. The last two
    // pairs keep one coordinate inside the frame, so a wrapped value in the other one could
    // produce visible pixels.
    for (const auto &c : {std::pair<int, int>{INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}, {INT_MAX, 5}, {5, INT_MIN}}) {
        canvas.drawCircle(c.first, c.second, 7);
        canvas.fillCircle(c.first, c.second, 7);
        canvas.drawAnalogClock(c.first, c.second, 40, 3, 10, 0);
    }
    // The canvas is shared by all the calls above, so a single stray pixel from any of them makes
    // this count nonzero.
    EXPECT_EQ(changedPixels(canvas, std::vector<uint32_t>(16 * 12, 0)), 0);
    // A clock of absurd radius: its hands leave the frame and the walk ends.
    canvas.colour = 0xFF00FF00;
    // The time values are extreme as well, so they have to be reduced to a turn without overflow
    // before they pick a direction. The test also fails, by not returning, if a hand is followed
    // over its full length.
    canvas.drawAnalogClock(8, 6, INT_MAX, INT_MIN, INT_MIN, INT_MIN);
    EXPECT_EQ(pixelAt(canvas, 8, 6), 0xFF00FF00u) << "the minute disc at the centre";
}

TEST(CanvasShapes, RoundRectangles)
{
    // Radius 2 removes just one pixel from each corner of the outline.
    EXPECT_EQ(artOf(10, 7, [](PanelCanvas &c) { c.drawRoundRect(0, 0, 9, 6, 2); }),
              rows({".########.",
                    "#........#",
                    "#........#",
                    "#........#",
                    "#........#",
                    "#........#",
                    ".########."}));
    // The corners are passed in reverse, (9, 6) before (0, 0), and must give the same box as the
    // ordered pair.
    EXPECT_EQ(artOf(10, 7, [](PanelCanvas &c) { c.fillRoundRect(9, 6, 0, 0, 2); }),
              rows({".########.",
                    "##########",
                    "##########",
                    "##########",
                    "##########",
                    "##########",
                    ".########."}));
    // Radius 0 is a plain rectangle with its corners; a negative one too.
    const std::string box = rows({"..........", ".######...", ".#....#...", ".######...", ".........."});
    EXPECT_EQ(artOf(10, 5, [](PanelCanvas &c) { c.drawRoundRect(1, 1, 6, 3, 0); }), box);
    EXPECT_EQ(artOf(10, 5, [](PanelCanvas &c) { c.drawRoundRect(1, 1, 6, 3, -5); }), box);
    EXPECT_EQ(artOf(10, 5, [](PanelCanvas &c) { c.fillRoundRect(1, 1, 6, 3, 0); }),
              artOf(10, 5, [](PanelCanvas &c) { c.fillRect(1, 1, 6, 3); }));
    // A radius beyond half the shorter side is reduced to it.
    for (int r : {9, 100, INT_MAX}) {
        // The box spans 0 to 8 in its shorter direction, so the limit is 8 / 2 = 4. INT_MAX also
        // covers the overflow that doubling the radius before the comparison would cause.
        EXPECT_EQ(artOf(12, 9, [r](PanelCanvas &c) { c.drawRoundRect(0, 0, 11, 8, r); }),
                  artOf(12, 9, [](PanelCanvas &c) { c.drawRoundRect(0, 0, 11, 8, 4); }));
        EXPECT_EQ(artOf(12, 9, [r](PanelCanvas &c) { c.fillRoundRect(0, 0, 11, 8, r); }),
                  artOf(12, 9, [](PanelCanvas &c) { c.fillRoundRect(0, 0, 11, 8, 4); }));
    }
    // Corners sit on the clipped rectangle; wholly outside draws nothing.
    EXPECT_EQ(artOf(6, 4, [](PanelCanvas &c) { c.drawRoundRect(-10, -10, 5, 3, 1); }),
              artOf(6, 4, [](PanelCanvas &c) { c.drawRoundRect(0, 0, 5, 3, 1); }));
    // The box starts at column 6, one past the last column. Moving it to the edge instead of
    // dropping it would leave a false line in column 5.
    EXPECT_EQ(artOf(6, 4, [](PanelCanvas &c) { c.fillRoundRect(6, 0, 20, 3, 1); }), rows({"......", "......", "......", "......"}));
}

TEST(CanvasShapes, RoundRectanglesFillTheirOutlineAndPlotOnce)
{
    // Each row is x1, y1, x2, y2, radius. The third box is one column wide and the fourth one row
    // high, so opposite sides fall on the same pixels. The second and last have a radius of
    // exactly half the shorter extent (10 / 2 and 8 / 2), where the corner arcs meet.
    const int boxes[][5] = {{2, 1, 25, 14, 5}, {0, 0, 20, 10, 5}, {3, 3, 3, 9, 2}, {1, 4, 19, 4, 3}, {4, 2, 12, 12, 4}};
    for (const auto &b : boxes) {
        PanelCanvas outline(30, 16, nullptr), filled(30, 16, nullptr);
        outline.drawRoundRect(b[0], b[1], b[2], b[3], b[4]);
        filled.fillRoundRect(b[0], b[1], b[2], b[3], b[4]);
        for (int i = 0; i < 30 * 16; ++i)
            ASSERT_TRUE(!outline.frameBuffer()[i] || filled.frameBuffer()[i]) << b[0] << "," << b[1] << " pixel " << i;
        // In the boxes that are one pixel thin, drawing both sides separately would invert each
        // pixel twice and leave it unchanged.
        expectEachPixelOnce(30, 16, [&b](PanelCanvas &c) { c.drawRoundRect(b[0], b[1], b[2], b[3], b[4]); });
        expectEachPixelOnce(30, 16, [&b](PanelCanvas &c) { c.fillRoundRect(b[0], b[1], b[2], b[3], b[4]); });
    }
}

TEST(CanvasShapes, DrawLineWalksFromTheSecondPoint)
{
    using Pixels = std::set<std::pair<int, int>>;
    // The set ignores drawing order, so the direction of the walk shows only in which pixels are
    // chosen. Between (0, 0) and (5, 2), starting at (5, 2) gives (4, 2) and (1, 0), while
    // starting at (0, 0) gives (1, 0) and (4, 2) with the middle steps placed by the same rule.
    struct Case {
        int x1, y1, x2, y2;
        Pixels expected;
    } cases[] = {
        {0, 0, 4, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {0, 0, 5, 2, {{5, 2}, {4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        {5, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {0, 0, 1, 4, {{1, 4}, {1, 3}, {1, 2}, {0, 1}, {0, 0}}},
        {2, 2, 2, 2, {{2, 2}}},
    };
    for (const Case &c : cases) {
        PanelCanvas canvas(8, 6, nullptr);
        // The frame holds each case completely, so no expected pixel is lost to clipping.
        canvas.drawLine(c.x1, c.y1, c.x2, c.y2);
        Pixels drawn;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                if (pixelAt(canvas, x, y))
                    drawn.insert({x, y});
        EXPECT_EQ(drawn, c.expected) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
}

TEST(CanvasShapes, DrawLineMatchesThePlainWalkFromFarOutside)
{
    // The plain walk: every step of the line, clipped at the end.
    auto plainWalk = [](PanelCanvas &canvas, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
        // The signs lead from the second point to the first, because the walk starts at (x2, y2).
        // Where the coordinates are equal the sign is 1, but the distance is 0 and that axis never
        // steps.
        const int64_t sx = x1 - x2 < 0 ? -1 : 1, sy = y1 - y2 < 0 ? -1 : 1;
        const int64_t dx = (x1 - x2) * sx, dy = (y1 - y2) * sy;
        // A tie counts as x-major. On an exact diagonal both axes step every time, so the choice
        // has no effect there.
        const bool yMajor = dx < dy;
        const int64_t major = yMajor ? dy : dx, minor = yMajor ? dx : dy;
        // `e` tells whether the minor axis steps next. From (5, 2) to (0, 0) major is 5, minor is
        // 2 and e starts at -1: x steps alone and e becomes 3, then both axes step and e becomes
        // -3, which gives (5, 2), (4, 2), (3, 1).
        int64_t e = 2 * minor - major, x = x2, y = y2;
        // Runs major + 1 times, so both end points are plotted and a line of length zero still
        // gives one pixel.
        for (int64_t i = 0; i <= major; ++i) {
            // Points outside are skipped, but the walk goes on and `e` keeps advancing. That makes
            // this the reference for a line that enters the frame midway.
            if (x >= 0 && x < canvas.width && y >= 0 && y < canvas.height)
                canvas.frameBuffer()[y * canvas.width + x] = canvas.colour;
            if (yMajor) y += sy; else x += sx;
            if (e <= 0) {
                e += 2 * minor;
            } else {
                if (yMajor) x += sx; else y += sy;
                e += 2 * minor - 2 * major;
            }
        }
    };
    // The fixed seed repeats the same lines in every run, so a failure can be reproduced.
    std::mt19937 random(1234);
    for (int n = 0; n < 2000; ++n) {
        // Odd rounds stay near the 17 x 11 frame, where end points may fall inside it. Even rounds
        // start up to 5000 pixels away, so that long stretches of the walk lie outside.
        const int range = n % 2 ? 60 : 5000;
        std::uniform_int_distribution<int> coordinate(-range, range);
        const int x1 = coordinate(random), y1 = coordinate(random), x2 = coordinate(random), y2 = coordinate(random);
        PanelCanvas expected(17, 11, nullptr), actual(17, 11, nullptr);
        plainWalk(expected, x1, y1, x2, y2);
        actual.drawLine(x1, y1, x2, y2);
        ASSERT_EQ(art(actual), art(expected)) << x1 << "," << y1 << " " << x2 << "," << y2;
    }
}

TEST(CanvasShapes, DrawLineAcrossTheWholeIntRange)
{
    PanelCanvas canvas(8, 6, nullptr);
    // The distance between the end points is 2^32 - 1, which does not fit in an int.
    canvas.drawLine(INT_MIN, 3, INT_MAX, 3);
    EXPECT_EQ(art(canvas), rows({"........", "........", "........", "########", "........", "........"}));
    // With a slope of exactly 1, both directions must hit the pixels where x equals y. An error of
    // one step while skipping the part outside the frame would move the whole diagonal.
    for (bool reversed : {false, true}) {
        PanelCanvas diagonal(8, 6, nullptr);
        if (reversed)
            diagonal.drawLine(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
        else
            diagonal.drawLine(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
        EXPECT_EQ(art(diagonal), rows({"#.......", ".#......", "..#.....", "...#....", "....#...", ".....#.."}));
    }
}

TEST(CanvasShapes, FillTriangle)
{
    // Each row is filled between the truncated edge positions, both included. In row 2 the right
    // edge is at 1 + 2 * 5 / 3 = 4.33 and the left one at 0.6, so columns 0 to 4 are set.
    const std::string triangle = rows({".#......",
                                       "###.....",
                                       "#####...",
                                       "#######.",
                                       "####....",
                                       "#......."});
    // With distinct rows the argument order does not matter.
    const int v[3][2] = {{1, 0}, {6, 3}, {0, 5}};
    // All six orders of the three vertices.
    const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (const auto &o : orders)
        EXPECT_EQ(artOf(8, 6, [&](PanelCanvas &c) {
                      c.fillTriangle(v[o[0]][0], v[o[0]][1], v[o[1]][0], v[o[1]][1], v[o[2]][0], v[o[2]][1]);
                  }),
                  triangle);
    // Flat top: the edges are truncated towards the left.
    EXPECT_EQ(artOf(8, 5, [](PanelCanvas &c) { c.fillTriangle(0, 0, 6, 0, 3, 4); }),
              rows({"#######.", "######..", ".####...", "..##....", "...#...."}));
    // Any vertex outside the frame: nothing at all.
    const std::string empty = rows({"........", "........", "........", "........", "........", "........"});
    // The first four points are just one pixel past the right, left, bottom and top edge. Unlike
    // circles and lines, a triangle is not clipped but dropped as a whole.
    for (const auto &outside : {std::pair<int, int>{8, 2}, {-1, 2}, {3, 6}, {3, -1}, {INT_MIN, INT_MAX}})
        EXPECT_EQ(artOf(8, 6, [&](PanelCanvas &c) { c.fillTriangle(1, 0, outside.first, outside.second, 0, 5); }),
                  empty);
}

TEST(CanvasShapes, FillTriangleOnFramesTallerThan1080Rows)
{
    PanelCanvas canvas(4, 1500, nullptr);
    // The right edge is at 3 * y / 1499. In row 1200 that is 2.4, so column 2 is the last one
    // filled there; only the bottom row reaches column 3.
    canvas.fillTriangle(0, 0, 3, 1499, 0, 1499);
    EXPECT_EQ(pixelAt(canvas, 0, 1499), 0xFFFFFFFFu);
    EXPECT_EQ(pixelAt(canvas, 3, 1499), 0xFFFFFFFFu);
    EXPECT_EQ(pixelAt(canvas, 3, 1200), 0u);
    EXPECT_EQ(pixelAt(canvas, 2, 1200), 0xFFFFFFFFu);
}

TEST(CanvasShapes, ScaleFrame)
{
    constexpr uint32_t ink = 0xFF0000FF, fill = 0xFF808080;
    PanelCanvas canvas(41, 21, nullptr);
    canvas.colour = ink;
    canvas.backColour = fill;
    canvas.drawScaleFrame(0, 0, 40, 20, 0x2);
    EXPECT_EQ(changedPixels(canvas, std::vector<uint32_t>(41 * 21, 0)), 0) << "without flag bit 0 nothing";
    canvas.drawScaleFrame(0, 0, 40, 20, 0x1);
    // The box uses both colours, so these checks make sure that the caller's settings survive the
    // call.
    EXPECT_EQ(canvas.colour, ink);
    EXPECT_EQ(canvas.backColour, fill);
    // Step 41/20 pixels across, 21/20 down, in 16.16 fixed point.
    std::set<std::pair<int, int>> ticks;
    // Multiples of 2.05 truncate to 2, 4 and so on up to 38, as 19 * 2.05 = 38.95. The ticks lie
    // one pixel inside the top and bottom edges.
    for (int x = 2; x <= 38; x += 2) {
        ticks.insert({x, 1});
        ticks.insert({x, 19});
    }
    // Multiples of 1.05 truncate to 1 up to 18, as 18 * 1.05 = 18.9. The next would be row 19, but
    // no tick is expected there.
    for (int y = 1; y <= 18; ++y) {
        ticks.insert({1, y});
        ticks.insert({39, y});
    }
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 41; ++x) {
            const bool edge = x == 0 || x == 40 || y == 0 || y == 20;
            EXPECT_EQ(pixelAt(canvas, x, y), edge || ticks.count({x, y}) ? ink : fill) << x << "," << y;
        }
    // Corners given the other way round: the box, no ticks.
    PanelCanvas reversed(41, 21, nullptr);
    reversed.colour = ink;
    reversed.backColour = fill;
    reversed.drawScaleFrame(40, 20, 0, 0, 0x1);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 41; ++x) {
            const bool edge = x == 0 || x == 40 || y == 0 || y == 20;
            EXPECT_EQ(pixelAt(reversed, x, y), edge ? ink : fill) << x << "," << y;
        }
}

namespace {

constexpr uint32_t black = 0xFF000000, red = 0xFFFF0000, green = 0xFF00FF00;
// 0xA0 is 160, and 160 * 255 >> 8 = 159 = 0x9F. The top byte of the result is 0xFF, not the
// blended alpha.
constexpr uint32_t redEdge = 0xFF9F0000;          // 0xA0FF0000 over black
constexpr uint32_t greenEdge = 0xFF009F00;        // 0xA000FF00 over black
// Appears where the soft edge of the minute hand crosses the hour hand, which shows that the
// minute hand is blended on top.
constexpr uint32_t greenEdgeOnRed = 0xFF5E9F00;   // 0xA000FF00 over red: 95 * 255 >> 8 = 94

// A 41 x 41 frame with a clock of radius 20 in the middle.
std::vector<uint32_t> clockAt(int hours, int minutes, int seconds, uint32_t *colourAfter = nullptr)
{
    // Clearing to opaque black gives the blended edges a known background. The hands get different
    // colours so that each pixel shows which hand set it.
    PanelCanvas canvas(41, 41, nullptr);
    canvas.clear(black);
    canvas.colour = green;   // minute hand
    canvas.backColour = red; // hour hand
    canvas.drawAnalogClock(20, 20, 20, hours, minutes, seconds);
    EXPECT_EQ(canvas.backColour, red);
    if (colourAfter)
        *colourAfter = canvas.colour;
    return frameCopy(canvas);
}

uint32_t at(const std::vector<uint32_t> &frame, int x, int y)
{
    return frame[size_t(y) * 41 + size_t(x)];
}

} // namespace

TEST(CanvasShapes, AnalogClockAtTwelve)
{
    uint32_t colourAfter = 0;
    const std::vector<uint32_t> canvas = clockAt(12, 0, 0, &colourAfter);
    EXPECT_EQ(colourAfter, green);
    // Hour hand: length (18 * 5) >> 3 = 11, columns 17..23 solid, 16 and 24
    // at 160/256, up to row 9; minute hand: length 18, columns 18..22, 17 and
    // 23 at 160/256, up to row 2.
    struct Pixel {
        // The samples come in pairs on either side of a boundary. Around the centre, red reaches
        // column 15 and row 25 but not column 14 or row 26, while green ends at row 22 and row 23
        // is red again.
        int x, y;
        uint32_t expected;
    } pixels[] = {
        {20, 0, black}, {20, 1, green},   {19, 2, green}, {22, 2, green}, {17, 2, greenEdge}, {23, 2, greenEdge},
        {16, 2, black}, {24, 2, black},   {18, 7, green}, {17, 7, greenEdge}, {17, 8, greenEdgeOnRed},
        {16, 12, redEdge}, {24, 12, redEdge}, {15, 12, black}, {25, 12, black}, {17, 12, greenEdgeOnRed},
        {20, 12, green}, {16, 8, black},  {15, 20, red},  {14, 20, black}, {20, 25, red}, {20, 26, black},
        {20, 22, green}, {20, 23, red},   {17, 22, red},  {17, 20, greenEdgeOnRed},
    };
    for (const Pixel &p : pixels)
        EXPECT_EQ(at(canvas, p.x, p.y), p.expected) << p.x << "," << p.y;
    // Straight up: mirror-symmetric about the centre column.
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(at(canvas, x, y), at(canvas, 40 - x, y)) << x << "," << y;
    // The centre disc ends at row 25, so neither hand may leave a tail below it.
    for (int y = 26; y < 41; ++y)
        for (int x = 0; x < 41; ++x)
            ASSERT_EQ(at(canvas, x, y), black) << x << "," << y;
}

TEST(CanvasShapes, AnalogClockAtThree)
{
    // The minute hand still points up, so right of column 25 the hour hand can be checked alone.
    const std::vector<uint32_t> canvas = clockAt(3, 0, 0);
    // The hour hand points right to (31, 20) and is thickened vertically:
    // rows 17..23 solid, 16 and 24 at 160/256.
    struct Pixel {
        int x, y;
        uint32_t expected;
    } pixels[] = {
        {28, 17, red},   {28, 23, red},     {28, 16, redEdge}, {28, 24, redEdge}, {28, 15, black}, {28, 25, black},
        {31, 20, red},   {34, 20, red},     {35, 20, black},   {20, 2, green},    {20, 1, green},  {20, 0, black},
        {30, 24, redEdge}, {20, 25, red},
    };
    for (const Pixel &p : pixels)
        EXPECT_EQ(at(canvas, p.x, p.y), p.expected) << p.x << "," << p.y;
    // Right of the centre disc only the hour hand: symmetric about row 20.
    for (int x = 26; x < 41; ++x)
        for (int y = 0; y < 20; ++y)
            ASSERT_EQ(at(canvas, x, y), at(canvas, x, 40 - y)) << x << "," << y;
    // Left of the minute hand nothing.
    for (int x = 0; x < 15; ++x)
        for (int y = 0; y < 41; ++y)
            ASSERT_EQ(at(canvas, x, y), black) << x << "," << y;
}

TEST(CanvasShapes, AnalogClockWrapsItsValues)
{
    // 15:60:00 is 4:00 for both hands; negative values wrap the same way.
    const std::vector<uint32_t> expected = clockAt(4, 0, 0);
    // Sixty minutes move the hour hand on by one hour: 15:60 is 16:00, shown as 4. -8 wraps to 4
    // by adding 12. 3600 seconds are a full turn of the minute hand, and the hour hand is expected
    // to stay at 4.
    for (const auto &t : {std::array<int, 3>{15, 60, 0}, {-8, 0, 0}, {4, 0, 3600}, {3, 60, -3600 * 24}})
        EXPECT_TRUE(clockAt(t[0], t[1], t[2]) == expected) << t[0] << ":" << t[1] << ":" << t[2];
    // Guards the comparisons above: a clock that ignored its arguments would pass them, but one
    // minute must change the picture.
    EXPECT_FALSE(clockAt(4, 1, 0) == expected);
}

TEST(CanvasShapes, AnyArgumentsStayInsideTheFrame)
{
    // Every operation with arguments from small to extreme, on frames down
    // to no pixels at all. Every colour here writes top byte 0xFF, so a pixel
    // is still 0 or has that top byte; the sanitizer build checks every access.
    std::mt19937 random(99);
    const int extremes[] = {INT_MIN, INT_MIN + 1, -65536, -1, 0, 1, 2, 7, 65535, INT_MAX - 1, INT_MAX};
    auto value = [&]() {
        // About one value in three is extreme; the others run from -10 to 30, around and inside
        // the largest frame of 17 x 9.
        if (random() % 3 == 0)
            return extremes[random() % (sizeof extremes / sizeof *extremes)];
        return int(random() % 41) - 10;
    };
    // The blit below reads at most 4 x 1 words, which is exactly this array. Widening its clamps
    // requires a larger source.
    const uint32_t words[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    for (const auto &size : {std::pair<uint32_t, uint32_t>{0, 0}, {1, 1}, {0, 5}, {5, 0}, {17, 9}}) {
        PanelCanvas canvas(size.first, size.second, nullptr);
        for (int n = 0; n < 3000; ++n) {
            canvas.pattern = uint8_t(random() % 8);
            // Taken in separate declarators, the values come in a fixed order. Calling value()
            // inside the argument lists would leave the order to the compiler and make failures
            // hard to repeat.
            const int a = value(), b = value(), c = value(), d = value(), e = value(), f = value();
            // 3000 rounds over 15 cases give each operation 200 calls per frame size.
            switch (n % 15) {
            case 0: canvas.setPixel(a, b); break;
            case 1: canvas.drawHSpan(a, b, c); break;
            case 2: canvas.drawVSpan(a, b, c); break;
            case 3: canvas.fillRect(a, b, c, d); break;
            case 4: canvas.drawRect(a, b, c, d); break;
            case 5: canvas.drawRoundRect(a, b, c, d, e); break;
            case 6: canvas.fillRoundRect(a, b, c, d, e); break;
            case 7: canvas.drawCircle(a, b, std::clamp(c, -100, 100)); break;
            case 8: canvas.fillCircle(a, b, std::clamp(c, -100, 100)); break;
            case 9: canvas.drawLine(a, b, c, d); break;
            case 10: canvas.fillTriangle(a, b, c, d, e, f); break;
            case 11: canvas.drawScaleFrame(a, b, c, d, 1); break;
            case 12: canvas.drawAnalogClock(a, b, c, d, e, f); break;
            case 13: canvas.blit(a, b, std::clamp(c, -4, 4), std::clamp(d, -1, 1), words, uint32_t(e)); break;
            default:
                // The restore names the same area by its opposite corners. It puts back words
                // taken from this frame, so the check on the top byte still holds.
                canvas.saveRect(a, b, c, d);
                canvas.restoreRect(c, d, a, b);
                break;
            }
        }
        int drawn = 0;
        for (size_t i = 0; i < size_t(size.first) * size.second; ++i) {
            ASSERT_TRUE(canvas.frameBuffer()[i] == 0 || canvas.frameBuffer()[i] >> 24 == 0xFF) << i;
            drawn += canvas.frameBuffer()[i] != 0;
        }
        // Keeps the loop above from passing on an untouched frame: where there are pixels,
        // something must have been drawn. For the frames without pixels both sides are false.
        EXPECT_EQ(drawn > 0, size.first * size.second > 0);
    }
}
