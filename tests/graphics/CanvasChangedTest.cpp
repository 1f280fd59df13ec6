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
    Box box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = 0; y < int(canvas.height); ++y)
        for (int x = 0; x < int(canvas.width); ++x)
            if (pixelAt(canvas, x, y) != before[size_t(y) * canvas.width + size_t(x)])
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
    return box.left > box.right ? Box{} : box;
}

bool inside(const Box &inner, const Box &outer)
{
    return inner.empty()
        || (inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right
            && inner.bottom <= outer.bottom);
}

std::string text(const Box &b)
{
    return b.empty() ? std::string("empty")
                     : std::to_string(b.left) + "," + std::to_string(b.top) + " .. " + std::to_string(b.right) + ","
            + std::to_string(b.bottom);
}

struct Operation {
    const char *what;
    std::function<void(PanelCanvas &)> draw;
    bool exact;   // the box is exactly the pixels changed; otherwise it holds them
};

} // namespace

// Each operation on a black 60 x 40 frame (white ink, navy back colour, the
// save buffer grey): the box reported afterwards holds every pixel that
// changed, and for the plain drawing operations nothing more.
TEST(PanelCanvas, TheChangedBoxHoldsWhatEachOperationDrew)
{
    const PanelFont font = textTestFont();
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
             static const std::vector<uint32_t> white(60 * 40, 0xFFFFFFFF);
             c.crossFade(8, white.data(), white.data());
         }, true},
        {"dimFrame", [](PanelCanvas &c) { c.dimFrame(); }, false},   // black stays black
        {"frameBuffer", [](PanelCanvas &c) { c.frameBuffer()[61] = 0xFFFFFFFF; }, false},
    };
    for (const Operation &op : operations) {
        PanelCanvas canvas(60, 40, systemBlock);
        canvas.clear(0xFF808080);
        canvas.saveRect(0, 0, 59, 39);
        canvas.clear(0xFF000000);
        EXPECT_FALSE(canvas.takeChanged().empty());
        EXPECT_TRUE(canvas.takeChanged().empty()) << "taking the box empties it";
        const std::vector<uint32_t> before = frameCopy(canvas);
        op.draw(canvas);
        const Box drawn = differingBox(canvas, before);
        const Box reported = canvas.takeChanged();
        EXPECT_TRUE(inside(drawn, reported)) << op.what << ": drew " << text(drawn) << ", reported " << text(reported);
        if (op.exact) {
            EXPECT_EQ(text(reported), text(drawn)) << op.what;
        }
    }
}

TEST(PanelCanvas, TheChangedBoxGrowsUntilTaken)
{
    PanelCanvas canvas(60, 40, nullptr);
    canvas.takeChanged();
    canvas.setPixel(5, 6);
    canvas.drawHSpan(20, 30, 25);
    const Box box = canvas.takeChanged();
    EXPECT_EQ(text(box), "5,6 .. 25,30");
    canvas.saveRect(0, 0, 59, 39);   // reads the frame only
    EXPECT_TRUE(canvas.takeChanged().empty());
    const PanelCanvas &view = canvas;
    EXPECT_NE(view.frameBuffer(), nullptr);   // reading through the buffer changes nothing
    EXPECT_TRUE(canvas.takeChanged().empty());
}
