// Composed scenes, every canvas primitive on one frame, compared with golden
// PNGs in tests/graphics/golden. The images show the frame as the view does
// (RGB, top byte ignored). On a mismatch the actual image is written next to
// the test program as <name>.actual.png; VELA_REBASELINE=1 rewrites the
// golden files instead of comparing (see docs/canvas.md).
#include "CanvasTestSupport.h"
#include "GoldenImage.h"

#include <QImage>
#include <QString>
#include <cstdio>
#include <gtest/gtest.h>

using namespace vela;

namespace {

constexpr int sceneWidth = 240;
constexpr int sceneHeight = 160;
constexpr uint32_t magenta = 0xFFFF00FF;

// A hand `steps` of 2048 per turn from 12 o'clock, `length` pixels long.
std::pair<int, int> around(int cx, int cy, int step, int length)
{
    return {cx + ((length * sineTable[step & 2047]) >> 10), cy + ((length * sineTable[(step + 1536) & 2047]) >> 10)};
}

void drawPrimitives(PanelCanvas &c)
{
    c.clear(0xFF203040);
    // Rectangles: outline, patterned outline, fill, blended fill on top.
    c.colour = 0xFFFFFFFF;
    c.drawRect(4, 4, 60, 40);
    c.pattern = 1;
    c.drawRect(56, 36, 8, 8);
    c.pattern = 0;
    c.colour = 0xFFC03030;
    c.fillRect(66, 4, 120, 40);
    c.colour = 0x80FFFF00;
    c.fillRect(100, 20, 150, 60);
    // Round rectangles: outline, fill with an outline.
    c.colour = 0xFF40E040;
    c.drawRoundRect(126, 4, 180, 40, 8);
    c.colour = 0xFFF08020;
    c.fillRoundRect(186, 4, 236, 40, 12);
    c.colour = 0xFFFFFFFF;
    c.drawRoundRect(186, 4, 236, 40, 12);
    // Circles: a disc, its outline, a patterned ring.
    c.colour = 0xFF3060F0;
    c.fillCircle(30, 80, 22);
    c.colour = 0xFFFFFFFF;
    c.drawCircle(30, 80, 25);
    c.pattern = 2;
    c.drawCircle(30, 80, 29);
    c.pattern = 0;
    // A fan of lines, every 15 degrees, alternately patterned.
    for (int k = 0; k < 24; ++k) {
        const auto tip = around(110, 100, k * 2048 / 24, 40);
        c.colour = 0xFF000000 | uint32_t(k * 10 + 20) << 16 | uint32_t(240 - k * 8) << 8 | 0x80;
        c.pattern = uint8_t(k % 2 ? 5 : 0);
        c.drawLine(110, 100, tip.first, tip.second);
    }
    c.pattern = 0;
    // Triangles: opaque, then blended over it.
    c.colour = 0xFF20C0C0;
    c.fillTriangle(150, 70, 200, 130, 140, 150);
    c.colour = 0x8000FF00;
    c.fillTriangle(170, 60, 190, 150, 130, 110);
    // A scale frame and a clock face with hands at 10:10:30.
    c.colour = 0xFFFFFFFF;
    c.backColour = 0xFF103010;
    c.drawScaleFrame(4, 112, 100, 156, 1);
    c.colour = 0xFFE0E0E0;
    c.fillCircle(210, 112, 28);
    c.colour = 0xFF000000;
    c.drawCircle(210, 112, 28);
    c.backColour = 0xFF900000;
    c.drawAnalogClock(210, 112, 28, 10, 10, 30);
    // An inverted band across several shapes, and spans past the edges.
    c.colour = invertColour;
    c.fillRect(40, 50, 90, 64);
    c.colour = 0xFFFFFF00;
    c.drawHSpan(-10, 158, 300);
    c.drawVSpan(238, -10, 300);
}

void drawPatterns(PanelCanvas &c)
{
    c.clear(0xFF000000);
    for (int p = 0; p < patternCount + 1; ++p) {
        // A 32 x 32 tile of each pattern (6 draws solid), pixel by pixel.
        c.pattern = uint8_t(p);
        c.colour = 0xFFFFFFFF;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                c.setPixel(4 + p * 34 + x, 4 + y);
        // The same pattern on a line, a circle and an outline: the pattern
        // follows the frame position, not the shape.
        c.colour = 0xFF60C0FF;
        c.drawLine(4 + p * 34, 40, 4 + p * 34 + 31, 80);
        c.drawCircle(20 + p * 34, 100, 14);
        c.drawRect(4 + p * 34, 120, 4 + p * 34 + 31, 155);
        c.drawRoundRect(8 + p * 34, 124, p * 34 + 31, 151, 6);
    }
}

void drawClocks(PanelCanvas &c)
{
    c.clear(0xFF304050);
    for (int i = 0; i < 12; ++i) {
        const int cx = 20 + (i % 6) * 40, cy = 40 + (i / 6) * 80;
        c.colour = 0xFFF0F0E0;
        c.fillCircle(cx, cy, 18);
        c.colour = 0xFF0040A0;   // minute hand
        c.backColour = 0xFFA02000; // hour hand
        c.drawAnalogClock(cx, cy, 18, i, (i * 17 + 30) % 60, 30);
    }
}

void drawBuffers(PanelCanvas &c)
{
    // Background: vertical bands through blended fills.
    c.clear(0xFF101820);
    for (int x = 0; x < sceneWidth; x += 16) {
        c.colour = 0x40000000 | uint32_t(x) << 16 | 0x8040;
        c.fillRect(x, 0, x + 7, sceneHeight - 1);
    }
    // A sprite on a magenta key: a yellow disc with a dark outline.
    PanelCanvas sprite(40, 30, nullptr);
    sprite.clear(magenta);
    sprite.colour = 0xFFFFD020;
    sprite.fillCircle(20, 15, 13);
    sprite.colour = 0xFFC03000;
    sprite.drawCircle(20, 15, 13);
    sprite.drawLine(14, 18, 26, 18);
    const int places[][3] = {{10, 10, 2}, {60, 10, 0}, {220, 20, 2}, {-15, 120, 2}, {200, 140, 2}, {100, -12, 6}};
    for (const auto &p : places)
        c.blit(p[0], p[1], 40, 30, sprite.frameBuffer(), uint32_t(p[2]));
    // Save an area, spoil it, and restore its left half.
    c.saveRect(120, 60, 200, 110);
    c.colour = 0xFFFFFFFF;
    c.fillRoundRect(120, 60, 200, 110, 10);
    c.colour = 0xFF000000;
    c.drawLine(120, 60, 200, 110);
    c.restoreRect(160, 110, 120, 60);
}

void drawPopup(PanelCanvas &c)
{
    c.colour = 0xFFF0F0F0;
    c.fillRoundRect(50, 30, 190, 130, 10);
    c.colour = 0xFF202020;
    c.drawRoundRect(50, 30, 190, 130, 10);
    c.colour = 0xFF2040C0;
    c.backColour = 0xFFD0D8F0;
    c.drawScaleFrame(60, 40, 180, 100, 1);
    c.colour = 0xFF20A020;
    c.fillRect(70, 110, 170, 120);
}

PanelCanvas scene()
{
    return PanelCanvas(sceneWidth, sceneHeight, nullptr);
}

} // namespace

TEST(CanvasGolden, Primitives)
{
    PanelCanvas c = scene();
    drawPrimitives(c);
    expectMatchesGolden(c, "primitives");
}

TEST(CanvasGolden, Patterns)
{
    PanelCanvas c = scene();
    drawPatterns(c);
    expectMatchesGolden(c, "patterns");
}

TEST(CanvasGolden, Clocks)
{
    PanelCanvas c = scene();
    drawClocks(c);
    expectMatchesGolden(c, "clocks");
}

TEST(CanvasGolden, BlitSaveRestore)
{
    PanelCanvas c = scene();
    drawBuffers(c);
    expectMatchesGolden(c, "buffers");
}

TEST(CanvasGolden, DimmedFrameWithPopup)
{
    PanelCanvas c = scene();
    drawPrimitives(c);
    c.dimFrame();
    drawPopup(c);
    expectMatchesGolden(c, "dimmed");
}

TEST(CanvasGolden, CrossFadeHalfway)
{
    PanelCanvas from = scene(), to = scene(), c = scene();
    drawPrimitives(from);
    drawBuffers(to);
    c.crossFade(6, from.frameBuffer(), to.frameBuffer());
    expectMatchesGolden(c, "crossfade");
}
