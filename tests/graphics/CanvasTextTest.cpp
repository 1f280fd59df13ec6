#include "CanvasTestSupport.h"
#include "FontFixture.h"

#include "graphics/PanelCanvas.h"
#include "graphics/PanelFont.h"

#include <gtest/gtest.h>
#include <climits>
#include <set>
#include <utility>

using namespace vela;

namespace {

using Points = std::set<std::pair<int, int>>;

// A 200 x 200 canvas of zero words with the text-test font, white ink and
// transparent clear pixels.
struct TextCanvas {
    PanelFont font = textTestFont();
    PanelCanvas canvas{200, 200, nullptr};
    TextCanvas()
    {
        canvas.font = &font;
        canvas.colour = 0xFFFFFFFF;
        canvas.backColour = 0;
    }
    Points painted() const
    {
        Points points;
        for (int y = 0; y < int(canvas.height); ++y)
            for (int x = 0; x < int(canvas.width); ++x)
                if (pixelAt(canvas, x, y) != 0)
                    points.insert({x, y});
        return points;
    }
    // Columns and rows that hold painted pixels: {min x, max x, min y, max y}.
    std::array<int, 4> bounds() const
    {
        std::array<int, 4> box = {INT_MAX, INT_MIN, INT_MAX, INT_MIN};
        for (const auto &p : painted())
            box = {std::min(box[0], p.first), std::max(box[1], p.first), std::min(box[2], p.second),
                   std::max(box[3], p.second)};
        return box;
    }
};

} // namespace

TEST(CanvasText, AlignmentShiftsTheLine)
{
    // "AB" in 10-pixel cells is 20 pixels wide; the shift counts 19 (the last
    // column's trailing pixel excluded), so centring moves it 9 to the left.
    const struct {
        uint8_t align;
        int left, right;
    } cases[] = {{0, 100, 119}, {1, 91, 110}, {2, 81, 100}};
    for (const auto &c : cases) {
        TextCanvas t;
        t.canvas.textAlign = c.align;
        t.canvas.drawText(100, 20, "AB");
        EXPECT_EQ(t.bounds(), (std::array<int, 4>{c.left, c.right, 20, 37})) << int(c.align);
    }
}

TEST(CanvasText, ScaleMakesBlocksAndAdvances)
{
    TextCanvas t;
    t.canvas.scaleX = 2;
    t.canvas.scaleY = 3;
    t.canvas.drawText(10, 10, "A");
    EXPECT_EQ(t.bounds(), (std::array<int, 4>{10, 29, 10, 63}));   // 20 x 54
    EXPECT_EQ(t.painted().size(), 20u * 54u);

    TextCanvas columns;   // 'C' is its left column: blocks 2 wide, 20 apart
    columns.canvas.scaleX = 2;
    columns.canvas.scaleY = 3;
    columns.canvas.drawText(10, 10, "CC");
    Points expected;
    for (int x : {10, 11, 30, 31})
        for (int y = 10; y < 64; ++y)
            expected.insert({x, y});
    EXPECT_EQ(columns.painted(), expected);
}

TEST(CanvasText, OrientationsPlaceGlyphsAndLines)
{
    // "DD", a new line, "D" at (50, 50); 'D' inks (row 0, column 0) and
    // (row 1, column 2); cells advance 10, lines 18.
    const struct {
        int orientation;
        Points expected;
    } cases[] = {
        {0, {{50, 50}, {52, 51}, {60, 50}, {62, 51}, {50, 68}, {52, 69}}},
        {1, {{50, 50}, {51, 48}, {50, 40}, {51, 38}, {68, 50}, {69, 48}}},
        {2, {{50, 50}, {48, 49}, {40, 50}, {38, 49}, {50, 32}, {48, 31}}},
        {3, {{50, 50}, {49, 52}, {50, 60}, {49, 62}, {32, 50}, {31, 52}}},
        {7, {{50, 50}, {52, 51}, {60, 50}, {62, 51}, {50, 68}, {52, 69}}},   // out of range: as 0
    };
    for (const auto &c : cases) {
        TextCanvas t;
        t.canvas.textOrientation = c.orientation;
        t.canvas.drawText(50, 50, "DD\nD");
        EXPECT_EQ(t.painted(), c.expected) << c.orientation;
    }
}

TEST(CanvasText, LineEnds)
{
    const auto render = [](const char *text, uint8_t lineGap) {
        TextCanvas t;
        t.canvas.lineGap = lineGap;
        t.canvas.drawText(0, 0, text);
        return t.painted();
    };
    const Points twoLines = render("A\nB", 0);
    EXPECT_EQ(twoLines.size(), 2u * 180u);
    EXPECT_EQ(twoLines.count({0, 35}), 1u);   // B ends on row 18 + 17
    EXPECT_EQ(render("A\r\nB", 0), twoLines);
    EXPECT_EQ(render("A\rB", 0), render("A", 0));        // the byte after CR is consumed
    EXPECT_EQ(render("A\r", 0), render("A", 0));
    EXPECT_EQ(render("A\r\rB", 0), render("A\nB", 0));   // CR takes the second CR along

    const Points gapped = render("A\nB", 4);
    EXPECT_EQ(gapped.size(), 2u * 180u);
    EXPECT_EQ(gapped.count({0, 18}), 0u);
    EXPECT_EQ(gapped.count({0, 22}), 1u);
}

// Control bytes and codes without a glyph draw nothing and do not move the pen.
TEST(CanvasText, SkippedBytes)
{
    TextCanvas plain;
    plain.canvas.drawText(5, 5, "AC");
    for (const char *text : {"A\tC", "A\x01\x1F" "C", "A\xC4" "C", "A\x7F\xFF" "C"}) {
        TextCanvas t;
        t.canvas.drawText(5, 5, text);
        EXPECT_EQ(t.painted(), plain.painted()) << text;
    }
    // Centring counts only the glyphs that draw.
    TextCanvas centred, centredPlain;
    centred.canvas.textAlign = centredPlain.canvas.textAlign = 1;
    centred.canvas.drawText(100, 5, "\tA\xC4" "B");
    centredPlain.canvas.drawText(100, 5, "AB");
    EXPECT_EQ(centred.painted(), centredPlain.painted());
}

TEST(CanvasText, BackColourFillsTheCell)
{
    TextCanvas transparent;
    transparent.canvas.drawText(0, 0, "D");
    EXPECT_EQ(transparent.painted().size(), 2u);

    TextCanvas boxed;
    boxed.canvas.backColour = 0xFF000000;
    boxed.canvas.drawText(0, 0, "D");
    EXPECT_EQ(boxed.painted().size(), 180u);
    EXPECT_EQ(pixelAt(boxed.canvas, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(pixelAt(boxed.canvas, 1, 0), 0xFF000000u);
    EXPECT_EQ(pixelAt(boxed.canvas, 9, 17), 0xFF000000u);
}

TEST(CanvasText, ClipsAtTheFrameAndFarAway)
{
    TextCanvas t;
    t.canvas.drawText(-5, -8, "A");
    EXPECT_EQ(t.bounds(), (std::array<int, 4>{0, 4, 0, 9}));

    TextCanvas edge;
    edge.canvas.drawText(195, 190, "A");
    EXPECT_EQ(edge.bounds(), (std::array<int, 4>{195, 199, 190, 199}));

    // A pen near the int limits only walks further out.
    TextCanvas far;
    far.canvas.scaleX = far.canvas.scaleY = 255;
    far.canvas.lineGap = 255;
    far.canvas.drawText(INT_MAX - 5, INT_MIN + 5, "AAAA\nAAAA");
    far.canvas.textOrientation = 2;
    far.canvas.drawText(INT_MIN + 5, INT_MAX - 5, "AAAA\nAAAA");
    EXPECT_TRUE(far.painted().empty());
}

TEST(CanvasText, UnusableFontDrawsNothing)
{
    TextCanvas none;
    none.canvas.font = nullptr;
    none.canvas.drawText(0, 0, "A");
    EXPECT_TRUE(none.painted().empty());

    TextCanvas shortData;   // a record whose glyph data is shorter than its fields say
    shortData.font.glyphs.truncate(shortData.font.glyphs.size() - 8);
    shortData.canvas.drawText(0, 0, "A");
    EXPECT_TRUE(shortData.painted().empty());
}

TEST(CanvasText, CutGlyphsDrawAsWholeOnes)
{
    // A glyph wholly inside the frame and one cut by its edge take different
    // ways to the pixels; both must give the same words, over a background
    // that shows blends. Canvas `cut` sees the frame of `whole` shifted by
    // (shift, shift), so glyphs near x or y = shift in `whole` are cut there.
    constexpr int shift = 50;
    const uint32_t backs[] = {0, 0xFF000000, 0x80102030};
    const std::pair<uint8_t, uint8_t> scales[] = {{1, 1}, {2, 3}};
    for (int orientation = 0; orientation < 4; ++orientation)
        for (const uint32_t back : backs)
            for (const auto &scale : scales) {
                TextCanvas whole, cut;
                for (TextCanvas *t : {&whole, &cut}) {
                    const int offset = t == &cut ? shift : 0;
                    for (int y = 0; y < 200; ++y)
                        for (int x = 0; x < 200; ++x)
                            t->canvas.frameBuffer()[y * 200 + x] = 0xFF000000 | uint32_t((x + offset) * 977 + (y + offset) * 131);
                    t->canvas.backColour = back;
                    t->canvas.colour = 0xC0F0E0D0;
                    t->canvas.textOrientation = orientation;
                    t->canvas.scaleX = scale.first;
                    t->canvas.scaleY = scale.second;
                    t->canvas.drawText(60 - offset, 60 - offset, "AD\nDA");
                }
                bool differs = false;
                for (int y = 0; y + shift < 200; ++y)
                    for (int x = 0; x + shift < 200; ++x)
                        differs |= pixelAt(cut.canvas, x, y) != pixelAt(whole.canvas, x + shift, y + shift);
                EXPECT_FALSE(differs) << orientation << " " << back << " " << int(scale.first);
            }
}
