// Trend views on a running panel: the window of rows a view shows and the
// period of its queue entry, the touch areas and queue entry of a full draw,
// and golden frames of a small trend screen before and after its scroll,
// zoom and cursor keys (pressed with the finger, drawn by the redraw task).
#include "PanelFixture.h"
#include "graphics/GoldenImage.h"
#include "TrendScene.h"

#include "data/SystemBlock.h"

#include <gtest/gtest.h>

namespace {

constexpr int width = 240, height = 160;
constexpr uint32_t now = uint32_t(PanelRun::defaultClock);
constexpr uint32_t bothChannels = (1u << 13) | (1u << 14);

class TrendViewTest : public PanelFixture {
protected:
    void SetUp() override
    {
        panel = make({{"settings.dat", scene.settings()}});
        ASSERT_TRUE(panel->start());
        panel->advance(600);   // the touch task's first run is due
        scene.install(panel->project->tables());
        samplings().push_back(scene.sampling(now, 300, 400));
    }

    std::vector<SamplingState> &samplings() { return panel->project->samplingStates(); }
    PanelContext &context() { return panel->project->context(); }
    TrendViews &trends() { return panel->project->trendViews(); }
    SystemBlock &block() { return context().systemBlock; }
    uint32_t word(uint32_t address, uint32_t slot = 0) { return block().u32(address + 4 * slot); }
    uint8_t period() { return context().redrawQueue.entry(*trends().queueEntry(0)).periodSeconds; }

    void showScreen()
    {
        panel->project->renderer().drawLayer(0, DrawMode::full);
        panel->project->renderer().runRedrawQueue(panel->project->scripts());
    }
    void prepare() { trends().prepareWindow(scene.chartLeft, scene.chartRight, 0, bothChannels, 0); }
    // A tap, then time for the redraw task's passes.
    void tap(QPoint point)
    {
        panel->project->touch().pressTouch(point);
        panel->advance(100);
        panel->project->touch().releaseTouch();
        panel->advance(400);
    }
    void pressKey(int key) { tap(QPoint(scene.stripX(key), scene.stripY())); }

    TrendScene scene{width, height};
    std::unique_ptr<PanelRun> panel;
};

// 224 chart columns of 60 s rows make windows of 13440 s; the newest of 300
// rows (17940 s after the first) lies in window 1.
TEST_F(TrendViewTest, AFullDrawFollowsTheNewestRows)
{
    showScreen();
    EXPECT_EQ(word(SystemAddress::trendOffset), 1u);
    EXPECT_EQ(word(SystemAddress::trendDrawnOffset), 1u);
    const uint32_t first = samplings()[0].firstRowTime;
    EXPECT_EQ(word(SystemAddress::trendStartTime), first + 13440);
    EXPECT_EQ(word(SystemAddress::trendEndTime), first + 2 * 13440);
    // Column c holds row 224 + c; the rows past the newest are missing.
    const std::vector<uint32_t> &lines = trends().columnBuffer(0);
    EXPECT_EQ(lines[0], samplings()[0].samples[2 * 224]);
    EXPECT_EQ(lines[75], samplings()[0].samples[2 * 299]);
    EXPECT_EQ(lines[76], noSample);
    EXPECT_EQ(trends().columnBuffer(1)[10], samplings()[0].samples[2 * 234 + 1]);
    EXPECT_EQ(trends().columnBuffer(2)[0], noSample);   // not in the mask
}

TEST_F(TrendViewTest, AFullDrawQueuesTheViewAndItsTouchAreas)
{
    showScreen();
    const RedrawEntry entry = context().redrawQueue.entry(*trends().queueEntry(0));
    EXPECT_EQ(entry.requestType, RequestType::periodicRange);
    EXPECT_EQ(entry.layerIndex, 0u);
    EXPECT_EQ(entry.drawMode, TrendScene::controllerObject);
    EXPECT_EQ(entry.lastObject, TrendScene::controllerObject + 2);   // the two curves
    const TouchMaps &touch = panel->project->touch();
    EXPECT_EQ(touch.hitAt(QPoint(scene.chartLeft + 8, scene.chartTop + 64)), TrendScene::cursorId);
    EXPECT_EQ(touch.hitAt(QPoint(scene.chartLeft + 7, scene.chartTop + 64)), 0);
    EXPECT_EQ(touch.hitAt(QPoint(scene.chartLeft + 8, scene.chartTop + 63)), 0);
    for (int key = 1; key <= 4; ++key)
        EXPECT_EQ(touch.hitAt(QPoint(scene.stripX(key), scene.stripY())), TrendScene::firstStripId + key - 1);
}

TEST_F(TrendViewTest, PeriodFollowsTheRowsOnceTheWindowSettles)
{
    panel->project->renderer().drawLayer(0, DrawMode::full);
    EXPECT_EQ(period(), 0);   // a full draw redraws on the next passes
    prepare();
    EXPECT_EQ(period(), 50);   // 60 s rows, at most 50
    samplings()[0].samplePeriod = 10;
    prepare();
    EXPECT_EQ(period(), 10);
    block().setU8(SystemAddress::trendZoom, 2);
    prepare();   // zoomed since the last drawing: once more at once
    EXPECT_EQ(period(), 0);
    prepare();
    EXPECT_EQ(period(), 40);   // 10 s << 2
}

TEST_F(TrendViewTest, TheQueueRedrawsTheViewOnceItsPeriodHasPassed)
{
    showScreen();
    const size_t entry = *trends().queueEntry(0);
    ASSERT_EQ(period(), 50);
    const uint32_t drawnAt = context().redrawQueue.entry(entry).lastSecond;
    // A mark on the chart stays until the view is redrawn over it.
    const int markAt = (scene.chartTop + 20) * width + scene.chartLeft + 200;
    uint32_t *frame = context().canvas.frameBuffer();
    const uint32_t chart = frame[markAt];
    struct Case {
        uint32_t elapsed;
        bool redrawn;
    };
    for (const Case c : {Case{10, false}, Case{49, false}, Case{50, true}}) {
        frame[markAt] = 0xFFFF0000;
        block().setU32(SystemAddress::clockSecond, (drawnAt + c.elapsed) % 60);
        context().redrawQueue.setLastSecond(entry, uint8_t(drawnAt));
        panel->project->renderer().runRedrawQueue(panel->project->scripts());
        EXPECT_EQ(frame[markAt], c.redrawn ? chart : 0xFFFF0000u) << c.elapsed;
    }
}

TEST_F(TrendViewTest, TrendKeysRedrawTheViewOnTheNextPass)
{
    showScreen();
    EXPECT_EQ(period(), 50);
    // Each key clears the entry's period in the touch task's run.
    for (int key = 1; key <= 4; ++key) {
        prepare();
        prepare();
        ASSERT_NE(period(), 0) << key;
        panel->project->touch().pressTouch(QPoint(scene.stripX(key), scene.stripY()));
        panel->project->touchTask().run();
        EXPECT_EQ(period(), 0) << key;
        panel->project->touch().releaseTouch();
        panel->project->touchTask().run();   // the release
        panel->project->touchTask().run();   // at rest
    }
}

TEST_F(TrendViewTest, ScrollingBackHoldsTheWindow)
{
    showScreen();
    prepare();
    block().setU32(SystemAddress::trendOffset, 0);
    prepare();
    EXPECT_EQ(word(SystemAddress::trendOffset), 0u);
    EXPECT_EQ(word(SystemAddress::trendDrawnOffset), 1u);   // still the live window
    EXPECT_EQ(period(), 0);   // a new window: drawn on the next pass
    prepare();
    EXPECT_EQ(period(), 255);   // then no periodic redraw
    EXPECT_EQ(trends().columnBuffer(0)[5], samplings()[0].samples[2 * 5]);
    // Past the live window, or a negative offset whose window is not the
    // one drawn, the view shows the live window again or window 0.
    block().setU32(SystemAddress::trendOffset, 7);
    prepare();
    EXPECT_EQ(word(SystemAddress::trendOffset), 1u);
    block().setU32(SystemAddress::trendOffset, 0xFFFFFFFF);
    prepare();
    EXPECT_EQ(word(SystemAddress::trendOffset), 0u);
}

TEST_F(TrendViewTest, ZoomTakesEveryOtherRowAndRoundsTheWindow)
{
    showScreen();
    block().setU8(SystemAddress::trendZoom, 1);
    prepare();
    // Window 1 rounds down to 0; column c holds row 2c.
    EXPECT_EQ(word(SystemAddress::trendOffset), 0u);
    const std::vector<uint32_t> &dots = trends().columnBuffer(1);
    EXPECT_EQ(dots[0], samplings()[0].samples[1]);
    EXPECT_EQ(dots[149], samplings()[0].samples[2 * 298 + 1]);
    EXPECT_EQ(dots[150], noSample);
    EXPECT_EQ(word(SystemAddress::trendEndTime) - word(SystemAddress::trendStartTime), 2u * 13440);
}

TEST_F(TrendViewTest, ColumnsPastTheHistoryEndStayEmpty)
{
    // A sample buffer longer than the ring: the columns whose rows lie past
    // the ring's end time show nothing even where the buffer holds words.
    SamplingState &sampling = samplings()[0];
    sampling = scene.sampling(now, 400, 400);
    sampling.samples.resize(2 * 500, 7);
    showScreen();
    // Window 1 holds rows 224..447; rows 400.. are past the end time.
    const std::vector<uint32_t> &lines = trends().columnBuffer(0);
    EXPECT_EQ(lines[175], sampling.samples[2 * 399]);
    EXPECT_EQ(lines[176], noSample);
}

TEST_F(TrendViewTest, WindowTimesRoundToTheirLabelStep)
{
    // 20 s per column: start and end round down to 15 s.
    SamplingState &sampling = samplings()[0];
    sampling.samplePeriod = 20;
    sampling.firstRowTime = now + 7;
    sampling.nextSampleTime = now + 7 + 20 * 299;
    showScreen();
    // Window 1 starts 4480 s after the first row, at now + 4487, and ends
    // at now + 8967 (now is a whole minute).
    EXPECT_EQ(word(SystemAddress::trendStartTime), now + 4485);
    EXPECT_EQ(word(SystemAddress::trendEndTime), now + 8955);
}

TEST_F(TrendViewTest, SamplingsAndChannelsOutOfRangeLeaveTheViewAlone)
{
    showScreen();
    const uint32_t offset = word(SystemAddress::trendOffset);
    block().setU32(SystemAddress::trendStartTime, 1234);
    trends().prepareWindow(scene.chartLeft, scene.chartRight, 1, bothChannels, 0);   // no sampling 1
    trends().prepareWindow(scene.chartLeft, scene.chartRight, 0, bothChannels, 32);  // no slot 32
    EXPECT_EQ(word(SystemAddress::trendStartTime), 1234u);
    EXPECT_EQ(word(SystemAddress::trendOffset), offset);
    // A mask naming channels the sampling lacks fills only its own.
    trends().prepareWindow(scene.chartLeft, scene.chartRight, 0, 0xFFFFFFFF, 0);
    EXPECT_EQ(trends().columnBuffer(0)[0], samplings()[0].samples[2 * 224]);
    EXPECT_EQ(trends().columnBuffer(2)[0], noSample);
}

TEST_F(TrendViewTest, GoldenFramesThroughScrollZoomAndCursor)
{
    showScreen();
    expectMatchesGolden(context().canvas, "trend-live");

    pressKey(1);   // back one window
    EXPECT_EQ(word(SystemAddress::trendOffset), 0u);
    expectMatchesGolden(context().canvas, "trend-scrolled");

    pressKey(3);   // two rows a column
    EXPECT_EQ(block().u8(SystemAddress::trendZoom), 1u);
    expectMatchesGolden(context().canvas, "trend-zoomed");

    tap(QPoint(60, 90));   // the cursor, 52 columns into the chart
    EXPECT_EQ(word(SystemAddress::trendCursorBits), 1u);
    EXPECT_EQ(word(SystemAddress::trendOffset), 52u);
    EXPECT_EQ(word(SystemAddress::trendCursorTime), 120u * 52 + word(SystemAddress::trendStartTime));
    expectMatchesGolden(context().canvas, "trend-cursor");

    tap(QPoint(60, 90));   // and away again: the scroll words come back
    EXPECT_EQ(word(SystemAddress::trendCursorBits), 0u);
    EXPECT_EQ(word(SystemAddress::trendOffset), 0u);
    expectMatchesGolden(context().canvas, "trend-zoomed");
}

TEST_F(TrendViewTest, LockedStripsAreShaded)
{
    showScreen();
    const int x = scene.stripX(2), y = scene.stripY();
    const uint32_t before = context().canvas.frameBuffer()[y * width + x];
    block().writeValue(SystemAddress::lockBits, ValueType::singleBit, 1, TrendScene::firstStripId + 1);
    trends().redrawSoon(0);
    panel->project->renderer().runRedrawQueue(panel->project->scripts());
    EXPECT_EQ(context().canvas.frameBuffer()[y * width + x], applyColourWord(0x80000000, before));
    const int free = scene.stripX(3);
    EXPECT_EQ(context().canvas.frameBuffer()[y * width + free], before);
}

} // namespace
