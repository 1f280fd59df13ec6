/*
 * Checks how a canvas keeps track of what was drawn on it, in two ways: takeChanged hands out
 * bands of changed rows and empties them, while a log of written boxes answers questions about the
 * time since a stamp. The expected boxes are not written by hand for the table of operations; they
 * come from comparing the frame with a copy made just before the drawing. Order matters there: the
 * bands left by the setup are taken first, then the copy and the stamp are made, then the
 * operation runs. The later tests cover the log's limits and how bands join, split and start
 * afresh.
 */
#include "CanvasTestSupport.h"
#include "FontFixture.h"

#include "data/ValueTypes.h"
#include "graphics/PanelCanvas.h"
#include "graphics/PanelFont.h"

#include <gtest/gtest.h>
#include <climits>
#include <functional>
#include <vector>

using namespace vela;

namespace {

using Box = PanelCanvas::Changed;

// The smallest box around the pixels that differ from `before`.
Box differingBox(const PanelCanvas &canvas, const std::vector<uint32_t> &before)
{
    // The box starts inside out, so the first differing pixel sets all four edges through min and
    // max. If nothing differs, left stays above right and the default, empty box is returned.
    Box box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = 0; y < int(canvas.height); ++y)
        for (int x = 0; x < int(canvas.width); ++x)
            if (pixelAt(canvas, x, y) != before[size_t(y) * canvas.width + size_t(x)])
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
    return box.left > box.right ? Box{} : box;
}

// The box around all bands.
Box bounds(const std::vector<Box> &bands)
{
    // This outer extent also spans the unwritten rows between bands: 5,6 .. 25,7 and 2,29 .. 50,31
    // together give 2,6 .. 50,31.
    Box box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const Box &b : bands)
        box = {std::min(box.left, b.left), std::min(box.top, b.top), std::max(box.right, b.right),
               std::max(box.bottom, b.bottom)};
    return box.left > box.right ? Box{} : box;
}

// Pixels that differ from `before` and lie in no band.
int uncovered(const PanelCanvas &canvas, const std::vector<uint32_t> &before, const std::vector<Box> &bands)
{
    int count = 0;
    for (int y = 0; y < int(canvas.height); ++y)
        for (int x = 0; x < int(canvas.width); ++x) {
            if (pixelAt(canvas, x, y) == before[size_t(y) * canvas.width + size_t(x)])
                continue;
            // The bands are tried one by one rather than by their common bounds, so a changed
            // pixel in the gap between two bands counts as uncovered.
            bool in = false;
            for (const Box &b : bands)
                in = in || (x >= b.left && x <= b.right && y >= b.top && y <= b.bottom);
            count += !in;
        }
    return count;
}

// Bands run top to bottom, none empty, none touching the next.
bool ordered(const std::vector<Box> &bands)
{
    // At least one free row must separate neighbours: after a band ending at row 7, the next may
    // start at row 9 but not at row 8, where the two should have been one band.
    for (size_t k = 0; k < bands.size(); ++k)
        if (bands[k].empty() || (k > 0 && bands[k].top <= bands[k - 1].bottom + 1))
            return false;
    return true;
}

// Boxes are compared as text, so a failure shows the coordinates, and empty boxes count as equal
// whatever their edges hold.
std::string text(const Box &b)
{
    return b.empty() ? std::string("empty")
                     : std::to_string(b.left) + "," + std::to_string(b.top) + " .. " + std::to_string(b.right) + ","
            + std::to_string(b.bottom);
}

// One row of the operation table. The draw function gets a canvas that the loop has already
// prepared.
struct Operation {
    const char *what;
    std::function<void(PanelCanvas &)> draw;
    bool exact;   // the bands' bounds are exactly those of the pixels changed; otherwise they hold them
};

} // namespace

// Each operation on a black 60 x 40 frame (white ink, navy back colour, the
// save buffer grey): the bands reported afterwards hold every pixel that
// changed, and for the plain drawing operations reach no further.
TEST(PanelCanvas, TheChangedBandsHoldWhatEachOperationDrew)
{
    // Must outlive the table, since the drawText entry captures it by reference and hands its
    // address to the canvas.
    const PanelFont font = textTestFont();
    // Static storage lets the lambdas below use the array without capturing it.
    static const uint32_t block[6] = {0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC, 0xFFDDEEFF, 0xFF010203};
    uint8_t systemBlock[16] = {50};   // a level of 50 for the bar
    const std::vector<Operation> operations = {
        {"setPixel", [](PanelCanvas &c) { c.setPixel(7, 9); }, true},
        {"setPixel outside", [](PanelCanvas &c) { c.setPixel(-1, 9); }, true},
        {"setBackPixel", [](PanelCanvas &c) { c.setBackPixel(59, 39); }, true},
        {"drawHSpan clipped", [](PanelCanvas &c) { c.drawHSpan(-5, 3, 20); }, true},
        {"drawVSpan", [](PanelCanvas &c) { c.drawVSpan(30, 2, 12); }, true},
        {"drawVSpan outside", [](PanelCanvas &c) { c.drawVSpan(30, 50, 60); }, true},
        {"fillRect", [](PanelCanvas &c) { c.fillRect(40, 30, 10, 20); }, true},
        {"fillRect whole rows", [](PanelCanvas &c) { c.fillRect(-3, 5, 100, 6); }, true},
        {"drawRect", [](PanelCanvas &c) { c.drawRect(3, 4, 20, 30); }, true},
        {"drawRoundRect", [](PanelCanvas &c) { c.drawRoundRect(3, 4, 40, 30, 6); }, true},
        {"fillRoundRect", [](PanelCanvas &c) { c.fillRoundRect(3, 4, 40, 30, 6); }, true},
        {"drawCircle", [](PanelCanvas &c) { c.drawCircle(30, 20, 10); }, true},
        {"fillCircle clipped", [](PanelCanvas &c) { c.fillCircle(55, 35, 12); }, true},
        {"drawLine", [](PanelCanvas &c) { c.drawLine(50, 2, 4, 33); }, true},
        {"fillTriangle", [](PanelCanvas &c) { c.fillTriangle(5, 5, 50, 10, 20, 35); }, true},
        {"drawScaleFrame", [](PanelCanvas &c) { c.drawScaleFrame(5, 5, 50, 30, 1); }, true},
        {"drawAnalogClock", [](PanelCanvas &c) { c.drawAnalogClock(30, 20, 18, 4, 20, 0); }, true},
        {"drawText", [&font](PanelCanvas &c) { c.font = &font; c.drawText(4, 6, "Hi\nthere"); }, true},
        {"drawBarGraph", [](PanelCanvas &c) {
             PanelCanvas::BarGraph bar;
             bar.maxValue = 100;
             bar.valueAddress = 0;
             bar.valueType = ValueType::unsigned8;
             c.drawBarGraph(10, 10, 49, 19, bar);
         }, false},
        {"blit", [](PanelCanvas &c) { c.blit(57, 38, 3, 2, block, 0); }, true},
        {"blit outside", [](PanelCanvas &c) { c.blit(60, 38, 3, 2, block, 0); }, true},
        {"restoreRect", [](PanelCanvas &c) { c.restoreRect(8, 9, 18, 19); }, true},
        {"crossFade", [](PanelCanvas &c) {
             // One word for each pixel of the 60 x 40 frame. Fading white to white gives white at
             // any step, so every black pixel changes and the exact box is the whole frame.
             static const std::vector<uint32_t> white(60 * 40, 0xFFFFFFFF);
             c.crossFade(8, white.data(), white.data());
         }, true},
        {"dimFrame", [](PanelCanvas &c) { c.dimFrame(); }, false},   // black stays black
        {"frameBuffer", [](PanelCanvas &c) { c.frameBuffer()[61] = 0xFFFFFFFF; }, false},
    };
    for (const Operation &op : operations) {
        // A new canvas for each operation keeps bands, log and colours of one from reaching the
        // next.
        PanelCanvas canvas(60, 40, systemBlock);
        canvas.clear(0xFF808080);
        // Puts grey into the save buffer before the frame turns black; otherwise restoreRect would
        // write back the same black and no pixel would differ.
        canvas.saveRect(0, 0, 59, 39);
        canvas.clear(0xFF000000);
        EXPECT_EQ(canvas.takeChanged().size(), 1u) << "the whole frame";
        EXPECT_TRUE(canvas.takeChanged().empty()) << "taking the bands empties them";
        const std::vector<uint32_t> before = frameCopy(canvas);
        // Taken after the setup, so the clears above do not count as writes when the log is asked.
        const uint64_t stamp = canvas.writeStamp();
        op.draw(canvas);
        const std::vector<Box> bands = canvas.takeChanged();
        const Box drawn = differingBox(canvas, before);
        EXPECT_EQ(uncovered(canvas, before, bands), 0) << op.what << ": drew " << text(drawn);
        // Operations wholly outside the frame change nothing and leave no box to ask the log
        // about.
        if (!drawn.empty()) {
            EXPECT_FALSE(canvas.untouchedSince(stamp, drawn)) << op.what << ": the write log missed it";
        }
        EXPECT_TRUE(ordered(bands)) << op.what;
        // The frameBuffer entry shows why this is optional: the canvas cannot see which words a
        // caller writes through the pointer, so bands larger than the one changed pixel, column 1
        // of row 1, are accepted.
        if (op.exact) {
            EXPECT_EQ(text(bounds(bands)), text(drawn)) << op.what;
        }
    }
}

// The write log answers for the boxes written since a stamp, as long as it
// still holds all of them.
TEST(PanelCanvas, TheWriteLogTellsWhatWasWrittenSinceAStamp)
{
    PanelCanvas canvas(60, 40, nullptr);
    const uint64_t start = canvas.writeStamp();
    canvas.fillRect(10, 10, 19, 14);
    canvas.setPixel(40, 30);
    const struct {
        Box box;
        // The two answers are not opposites. A box is untouched if no write meets it, and
        // onlyInside holds if it contains every write in full; the rectangle's corner pixel fails
        // both, being written but too small to hold the rectangle.
        bool untouched, onlyInside;
    } cases[] = {
        {{0, 0, 9, 39}, true, false},       // left of both
        {{19, 14, 19, 14}, false, false},   // the rectangle's corner pixel
        {{20, 10, 39, 29}, true, false},    // between them
        {{40, 30, 40, 30}, false, false},
        {{10, 10, 40, 30}, false, true},    // around both
        {{0, 0, 59, 39}, false, true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(canvas.untouchedSince(start, c.box), c.untouched) << text(c.box);
        EXPECT_EQ(canvas.writtenOnlyInside(start, c.box), c.onlyInside) << text(c.box);
    }
    const uint64_t later = canvas.writeStamp();
    EXPECT_TRUE(canvas.untouchedSince(later, {0, 0, 59, 39})) << "nothing written since";
    // With no writes since the stamp, even an empty box contains all of them.
    EXPECT_TRUE(canvas.writtenOnlyInside(later, {}));
    canvas.saveRect(0, 0, 59, 39);
    EXPECT_EQ(canvas.writeStamp(), later) << "saving writes the save buffer only";
    EXPECT_NE(canvas.saveStamp(), 0u);
    // The pixels wrap around row 0 five times, far from rows 20 to 39 asked about below. The
    // answer must still be false, because once entries are lost the log can no longer prove that a
    // box was left alone.
    for (int k = 0; k < 300; ++k)   // more writes than the log holds
        canvas.setPixel(k % 60, 0);
    EXPECT_FALSE(canvas.untouchedSince(later, {0, 20, 59, 39})) << "the log no longer reaches back";
    EXPECT_FALSE(canvas.writtenOnlyInside(later, {0, 0, 59, 39}));
}

TEST(PanelCanvas, TheChangedBandsGrowUntilTakenAndSplitAtUnwrittenRows)
{
    PanelCanvas canvas(60, 40, nullptr);
    // Drops whatever the new canvas already reports, so the bands below come from the four calls
    // that follow.
    canvas.takeChanged();
    canvas.setPixel(5, 6);
    canvas.drawHSpan(20, 7, 25);    // the next row: the same band
    canvas.drawHSpan(2, 30, 4);     // rows apart: a band of its own
    // Starts one row above the band at row 30 and ends one below it, so that band has to grow both
    // ways and widen to column 50.
    canvas.drawVSpan(50, 29, 31);
    std::vector<Box> bands = canvas.takeChanged();
    // Has to be an ASSERT, since the next lines index the vector.
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(text(bands[0]), "5,6 .. 25,7");
    EXPECT_EQ(text(bands[1]), "2,29 .. 50,31");
    canvas.saveRect(0, 0, 59, 39);   // reads the frame only
    EXPECT_TRUE(canvas.takeChanged().empty());
    // The const reference selects the read-only frameBuffer(); the non-const one would hand out a
    // pointer for writing.
    const PanelCanvas &view = canvas;
    EXPECT_NE(view.frameBuffer(), nullptr);   // reading through the buffer changes nothing
    EXPECT_TRUE(canvas.takeChanged().empty());
    // Clipped to columns 0 to 59 of row 39. The band must hold this row alone, with nothing
    // carried over from the bands taken before.
    canvas.fillRect(0, 39, 100, 100);   // the last row, after a take
    bands = canvas.takeChanged();
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(text(bands[0]), "0,39 .. 59,39");
}
