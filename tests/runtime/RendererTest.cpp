#include "PanelFixture.h"
#include "package/PreloadList.h"
#include "package/ScriptRecords.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <utility>

namespace {

// Screen definitions written record by record.
class ScreenBuilder {
public:
    // A new object; returns its index in the object array.
    uint32_t object(uint8_t type, int x1 = 0, int y1 = 0, int x2 = 0, int y2 = 0)
    {
        const uint32_t index = uint32_t(objects.size() / 128);
        objects.resize(objects.size() + 128, 0);
        set8(index, ObjectOffset::type, type);
        set32(index, ObjectOffset::x1, uint32_t(x1));
        set32(index, ObjectOffset::y1, uint32_t(y1));
        set32(index, ObjectOffset::x2, uint32_t(x2));
        set32(index, ObjectOffset::y2, uint32_t(y2));
        set32(index, ObjectOffset::colour, 0xFFFFFFFF);
        return index;
    }
    void set8(uint32_t index, size_t offset, uint8_t value) { objects[index * 128 + offset] = value; }
    void set16(uint32_t index, size_t offset, uint16_t value) { qToLittleEndian(value, at(objects, index, offset)); }
    void set32(uint32_t index, size_t offset, uint32_t value) { qToLittleEndian(value, at(objects, index, offset)); }

    // A new layer over objects first .. first + count - 1.
    uint32_t layer(uint32_t first, uint32_t count, uint32_t flags = LayerFlag::clearFrame, uint32_t clear = 0xFF000000)
    {
        const uint32_t index = uint32_t(layers.size() / 128);
        layers.resize(layers.size() + 128, 0);
        for (auto field : {std::pair<size_t, uint32_t>{LayerOffset::firstObject, first},
                           {LayerOffset::objectCount, count},
                           {LayerOffset::layerFlags, flags},
                           {LayerOffset::clearColour, clear}})
            setLayer32(index, field.first, field.second);
        return index;
    }
    void setLayer32(uint32_t index, size_t offset, uint32_t value) { qToLittleEndian(value, at(layers, index, offset)); }

    uint32_t string(const char *text)
    {
        const uint32_t offset = uint32_t(strings.size());
        strings.append(text).append('\0');
        return offset;
    }

    void install(ProjectTables &tables) const
    {
        tables.loadObjects(QByteArray(reinterpret_cast<const char *>(objects.data()), int(objects.size())));
        tables.loadLayers(QByteArray(reinterpret_cast<const char *>(layers.data()), int(layers.size())));
        tables.loadStrings(strings);
    }

    // Records are kept in plain vectors until they are installed.
    std::vector<uint8_t> objects, layers;
    QByteArray strings;

private:
    static uint8_t *at(std::vector<uint8_t> &bytes, uint32_t index, size_t offset) { return bytes.data() + index * 128 + offset; }
};

// A value display at (x, y) of the signed 32-bit value at 200, with the
// format string at offset `format`.
uint32_t valueAt200(ScreenBuilder &screen, int x, int y, uint32_t format)
{
    const uint32_t k = screen.object(ObjectType::valueDisplay, x, y);
    screen.set8(k, ObjectOffset::valueType, ValueType::signed32);
    screen.set32(k, ObjectOffset::valueAddress, 200);
    screen.set32(k, ObjectOffset::scale, 1);
    screen.set32(k, ObjectOffset::decimals, 1);
    screen.set32(k, ObjectOffset::colour2, 1);
    screen.set8(k, ObjectOffset::count, 10);
    screen.set32(k, ObjectOffset::textOffset, format);
    return k;
}

class RendererTest : public PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        panel = make({{"settings.dat", settingsMember()}});
        ASSERT_TRUE(panel->start());
        project = &panel->project->context();
        tables = &panel->project->tables();
        scripts = &panel->project->scripts();
        renderer = &panel->project->renderer();
        touch = &panel->project->touch();
    }

    uint32_t pixel(int x, int y) const { return std::as_const(project->canvas).frameBuffer()[y * 160 + x]; }
    uint16_t pressAt(int x, int y) const { return touch->hitAt(QPoint(x, y)); }
    uint16_t releaseAt(int x, int y) const { return touch->releaseAt(QPoint(x, y)); }
    ScreenNavigator &navigator() { return panel->project->navigator(); }
    ObjectRecord objectRecord(uint32_t index) { return *tables->runtimeRecords().object(index); }
    LayerRecord layerRecord(uint32_t index) { return *tables->runtimeRecords().layer(index); }

    std::unique_ptr<PanelRun> panel;
    PanelContext *project = nullptr;   // the context, as the renderer sees it
    ProjectTables *tables = nullptr;
    ScriptEngine *scripts = nullptr;
    Renderer *renderer = nullptr;
    TouchMaps *touch = nullptr;
    ScreenBuilder screen;
};

} // namespace

TEST_F(RendererTest, CoordinatesAreRelativeToTheLayerOrigin)
{
    screen.object(ObjectType::pixel, 10, 5);
    screen.layer(0, 1);
    screen.setLayer32(0, LayerOffset::originX, 100);
    screen.setLayer32(0, LayerOffset::originY, 20);
    screen.install(*tables);
    renderer->drawLayer(0, DrawMode::full);
    EXPECT_EQ(pixel(110, 25), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(10, 5), 0xFF000000u);
    EXPECT_EQ(project->systemBlock.u32(SystemAddress::currentScreen), 0u);
}

TEST_F(RendererTest, AccessLevelAsksForThePin)
{
    screen.layer(0, 0);                                          // 0: start
    screen.layer(0, 0);                                          // 1: protected
    screen.layer(0, 0, LayerFlag::popup | LayerFlag::alwaysReturn);   // 2: PIN pop-up
    screen.layer(0, 0);                                          // 3: standby
    screen.layers[1 * 128 + LayerOffset::accessLevel] = 3;
    screen.setLayer32(2, LayerOffset::dialogAddress, 1000);
    screen.install(*tables);
    panel->project->navigator().login(1);
    project->settings.setAccessCodes(2, 4711);   // level 3

    renderer->drawLayer(1, DrawMode::full);
    EXPECT_EQ(navigator().currentLayer(), 2u);
    const LayerRecord pin = layerRecord(2);
    EXPECT_EQ(pin.grantedLayer(), 1);
    EXPECT_EQ(pin.dialogFlags(), 0x7020u);
    EXPECT_EQ(pin.dialogLength(), 5u);
    EXPECT_FALSE(pin.layerFlags() & LayerFlag::alwaysReturn);
    EXPECT_EQ(project->systemBlock.u32(1004), 3u);

    project->settings.setAccessCodes(2, 0);      // no PIN: shown directly
    renderer->drawLayer(1, DrawMode::full);
    EXPECT_EQ(navigator().currentLayer(), 1u);
}

TEST_F(RendererTest, PopupCentredOnTheTouchStaysInsideTheFrame)
{
    screen.layer(0, 0, LayerFlag::popup | LayerFlag::centreOnTouch);
    screen.setLayer32(0, LayerOffset::popupWidth, 31);
    screen.setLayer32(0, LayerOffset::popupHeight, 28);
    screen.install(*tables);
    struct Case {
        int touchX, touchY, originX, originY;
    } cases[] = {{5, 5, 0, 0}, {159, 119, 129, 92}, {80, 60, 65, 46}};
    for (const Case &c : cases) {
        touch->setSamplePoint(QPoint(c.touchX, c.touchY));
        renderer->drawLayer(0, DrawMode::full);
        EXPECT_EQ(layerRecord(0).originX(), c.originX) << c.touchX;
        EXPECT_EQ(layerRecord(0).originY(), c.originY) << c.touchY;
        EXPECT_TRUE(navigator().popupShown());
    }
}

TEST_F(RendererTest, TouchAreas)
{
    touch->registerTouchArea(20, 10, 10, 20, 5, 0);            // corners in either order
    touch->registerTouchArea(10, 10, 15, 15, 0, 7);            // press id 0 keeps the press map
    EXPECT_EQ(pressAt(12, 12), 5);
    EXPECT_EQ(releaseAt(12, 12), 7);
    EXPECT_EQ(releaseAt(18, 18), 0);
    touch->registerTouchArea(0, 0, 159, 119, 9, 9);
    EXPECT_EQ(pressAt(0, 0), 0) << "pixel (0, 0) never touches anything";
    EXPECT_EQ(releaseAt(0, 0), 0);
    EXPECT_EQ(pressAt(1, 0), 9);
    touch->registerTouchArea(150, 110, 160, 119, 3, 3);        // reaches past the right edge
    EXPECT_EQ(pressAt(155, 115), 9);
    touch->clearTouchRect(100, 100, 101, 101);
    EXPECT_EQ(pressAt(100, 101), 0);
    touch->clearTouchIds(9);
    EXPECT_EQ(pressAt(1, 0), 0);
}

TEST_F(RendererTest, ValueDisplaysRegisterTouchOnlyWhenEditable)
{
    const uint32_t format = screen.string("%d");
    for (int style : {0, 1}) {
        const uint32_t k = valueAt200(screen, 10 + 60 * style, 10, format);
        screen.set8(k, ObjectOffset::style, uint8_t(style));
        screen.set16(k, ObjectOffset::pressId, uint16_t(40 + style));
        for (int c = 0; c < 4; ++c)
            screen.set16(k, ObjectOffset::saveRect + 2 * size_t(c), uint16_t((c % 2 ? 10 : 10 + 60 * style) + (c / 2) * 20));
    }
    screen.layer(0, 2);
    screen.install(*tables);
    project->systemBlock.setU32(200, uint32_t(-42));
    renderer->drawLayer(0, DrawMode::full);
    EXPECT_EQ(renderer->objectText(*tables->screens().object(0)), "-42");
    EXPECT_EQ(pressAt(15, 15), 0);
    EXPECT_EQ(pressAt(75, 15), 41);
    EXPECT_EQ(project->redrawQueue.size(), 2u);
}

// A value display that the queue redraws over its save rectangle: a pass
// that would draw the same pixels again writes nothing, and anything that
// could change them (its value, a write into its rectangle) draws it anew.
TEST_F(RendererTest, AValueAsItWasIsNotDrawnAgain)
{
    PreloadList preload;
    preload.fonts = {"system.qvf"};   // no such member: slot 0 gets the system font
    panel = make({{"settings.dat", settingsMember()}, {"preload.dat", writePreloadList(preload)}});
    ASSERT_TRUE(panel->start());
    project = &panel->project->context();
    tables = &panel->project->tables();
    scripts = &panel->project->scripts();
    renderer = &panel->project->renderer();
    const uint32_t format = screen.string("%d");
    const struct {
        int saveRight;   // the save rectangle ends here; the text is 16 px wide
        bool kept;       // what it wrote lay inside its rectangle
    } cases[] = {{60, true}, {15, false}};
    for (const auto &c : cases) {
        ScreenBuilder one;
        const uint32_t k = valueAt200(one, 10, 10, format);
        one.set32(k, ObjectOffset::flags, ObjectFlag::saveOnDraw | ObjectFlag::restoreOnRedraw);
        one.set8(k, ObjectOffset::scaleX, 1);
        one.set8(k, ObjectOffset::scaleY, 1);
        const int rect[4] = {8, 8, c.saveRight, 30};
        for (int e = 0; e < 4; ++e)
            one.set16(k, ObjectOffset::saveRect + 2 * size_t(e), uint16_t(rect[e]));
        one.strings = screen.strings;
        one.layer(0, 1, LayerFlag::clearFrame, 0xFF202020);
        one.install(*tables);
        SystemBlock &block = project->systemBlock;
        PanelCanvas &canvas = project->canvas;
        block.setU32(200, 42);
        renderer->drawLayer(0, DrawMode::full);
        renderer->runRedrawQueue(*scripts);
        // Read through the const view: writing through the buffer counts as a write.
        const uint32_t *frame = std::as_const(canvas).frameBuffer();
        auto frameNow = [&] { return std::vector<uint32_t>(frame, frame + 160 * 50); };
        const std::vector<uint32_t> shown = frameNow();
        ASSERT_EQ(renderer->objectText(*tables->screens().object(0)), "42");
        ASSERT_NE(std::count(shown.begin(), shown.end(), 0xFFFFFFFFu), 0) << "no text drawn";

        const uint64_t stamp = canvas.writeStamp();
        renderer->runRedrawQueue(*scripts);
        EXPECT_EQ(canvas.writeStamp() == stamp, c.kept) << c.saveRight;
        EXPECT_EQ(frameNow(), shown) << c.saveRight;

        block.setU32(200, 7);
        renderer->runRedrawQueue(*scripts);
        EXPECT_NE(frameNow(), shown) << c.saveRight << ": the new value was not drawn";
        block.setU32(200, 42);
        renderer->runRedrawQueue(*scripts);
        EXPECT_EQ(frameNow(), shown) << c.saveRight;

        canvas.colour = 0xFF00FF00;
        canvas.fillRect(12, 12, 14, 14);   // over its first digit
        renderer->runRedrawQueue(*scripts);
        EXPECT_EQ(frameNow(), shown) << c.saveRight << ": a write into its rectangle stayed";
    }
}

TEST_F(RendererTest, ClockRedrawsOncePerMinute)
{
    screen.object(ObjectType::analogClock, 20, 20, 80, 80);
    screen.layer(0, 1);
    screen.install(*tables);
    SystemBlock &block = project->systemBlock;
    block.setU32(SystemAddress::clockHour, 3);
    block.setU32(SystemAddress::clockMinute, 0);
    renderer->drawLayer(0, DrawMode::full);
    EXPECT_EQ(block.u32(SystemAddress::clockDrawnMinute), 0u);
    project->canvas.colour = 0xFF00FF00;
    project->canvas.setPixel(50, 50);                          // a mark on the hands' centre
    renderer->runRedrawQueue(*scripts);
    EXPECT_EQ(pixel(50, 50), 0xFF00FF00u) << "same minute: not drawn again";
    block.setU32(SystemAddress::clockMinute, 1);
    renderer->runRedrawQueue(*scripts);
    EXPECT_NE(pixel(50, 50), 0xFF00FF00u);
    EXPECT_EQ(block.u32(SystemAddress::clockDrawnMinute), 1u);
}

// A pass repeats when the same pass run again would change nothing: value
// displays and clocks that wait for their minute do; a bar, a clock that
// restores its background on each redraw and a conditional object do not.
TEST_F(RendererTest, APassRepeatsOnlyWhatItRedrawsFromValues)
{
    const struct {
        const char *what;
        uint8_t type;
        uint32_t flags;
        uint32_t condition;
        bool repeats;
    } cases[] = {
        {"value display", ObjectType::valueDisplay, ObjectFlag::saveOnDraw | ObjectFlag::restoreOnRedraw, 0, true},
        {"clock", ObjectType::analogClock, 0, 0, true},
        {"clock restored", ObjectType::analogClock, ObjectFlag::restoreOnRedraw, 0, false},
        {"clock every pass", ObjectType::analogClock, ObjectFlag::restoreOnRedraw | ObjectFlag::redrawAlways, 0, true},
        {"level bar", ObjectType::barGraph, 0, 0, false},
        {"conditional value", ObjectType::valueDisplay, 0, 1, false},
    };
    for (const auto &c : cases) {
        ScreenBuilder one;
        const uint32_t k = one.object(c.type, 20, 20, 80, 80);
        one.set32(k, ObjectOffset::flags, c.flags);
        one.set16(k, ObjectOffset::condition, uint16_t(c.condition));
        one.layer(0, 1);
        one.install(*tables);
        renderer->drawLayer(0, DrawMode::full);
        ASSERT_GE(project->redrawQueue.size(), 1u) << c.what;
        EXPECT_FALSE(renderer->passRepeats()) << c.what << ": before its first pass";
        renderer->runRedrawQueue(*scripts);
        EXPECT_EQ(renderer->passRepeats(), c.repeats) << c.what;
        renderer->forgetPass();
        EXPECT_FALSE(renderer->passRepeats()) << c.what;
    }
}

// Two clocks on one layer, centres (30, 30) and (110, 30), hands and face
// in white on a black frame.
TEST_F(RendererTest, EveryClockOfALayerFollowsTheMinute)
{
    for (int x : {10, 90}) {
        const uint32_t clock = screen.object(ObjectType::analogClock, x, 10, x + 40, 50);
        screen.set32(clock, ObjectOffset::backColour, 0xFFFFFFFF);
    }
    screen.layer(0, 2);
    screen.install(*tables);
    SystemBlock &block = project->systemBlock;
    block.setU32(SystemAddress::clockMinute, 0);
    const auto mark = [&] {
        project->canvas.colour = 0xFF00FF00;
        project->canvas.setPixel(30, 30);
        project->canvas.setPixel(110, 30);
    };
    const auto marked = [&] { return std::vector<bool>{pixel(30, 30) == 0xFF00FF00u, pixel(110, 30) == 0xFF00FF00u}; };
    renderer->drawLayer(0, DrawMode::full);
    mark();
    renderer->runRedrawQueue(*scripts);
    EXPECT_EQ(marked(), std::vector<bool>({true, true})) << "same minute: neither is drawn again";
    block.setU32(SystemAddress::clockMinute, 1);
    renderer->runRedrawQueue(*scripts);
    EXPECT_EQ(marked(), std::vector<bool>({false, false}));
    mark();
    renderer->runRedrawQueue(*scripts);
    EXPECT_EQ(marked(), std::vector<bool>({true, true})) << "once per minute, each";
    renderer->drawLayer(0, DrawMode::refresh);   // clears the frame: every clock shows its hands again
    EXPECT_EQ(pixel(30, 30), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(110, 30), 0xFFFFFFFFu);
}

// The standby layer is entered quietly; in the minute of the previous full
// draw its clock still shows its hands, and the clocks' word stays the
// minute they were drawn for.
TEST_F(RendererTest, AQuietlyEnteredLayerShowsItsClock)
{
    for (uint32_t k = 0; k < 2; ++k) {
        const uint32_t clock = screen.object(ObjectType::analogClock, 10, 10, 50, 50);
        screen.set32(clock, ObjectOffset::backColour, 0xFFFFFFFF);
        screen.layer(k, 1);
    }
    screen.install(*tables);
    SystemBlock &block = project->systemBlock;
    block.setU32(SystemAddress::clockMinute, 5);
    renderer->drawLayer(0, DrawMode::full);
    renderer->drawLayer(1, DrawMode::enterQuiet);
    EXPECT_EQ(pixel(30, 30), 0xFFFFFFFFu);
    EXPECT_EQ(block.u32(SystemAddress::clockDrawnMinute), 5u);
}

TEST_F(RendererTest, AnimationFrameSequence)
{
    const uint32_t animation = screen.object(ObjectType::animation, 0, 0, 10, 10);
    screen.set32(animation, ObjectOffset::flags, ObjectFlag::colourKey | ObjectFlag::counterStops);
    screen.set32(animation, ObjectOffset::maxValue, 9);
    screen.set8(animation, ObjectOffset::count, 4);
    for (int k = 0; k < 4; ++k)
        screen.object(ObjectType::picture);
    screen.layer(0, 5);
    screen.install(*tables);
    renderer->drawLayer(0, DrawMode::full);
    EXPECT_EQ(objectRecord(0).linkLayer(), 0);
    std::vector<int> frames;
    for (int pass = 0; pass < 10; ++pass) {
        renderer->drawLayer(0, 0);
        frames.push_back(objectRecord(0).linkLayer());
    }
    EXPECT_EQ(frames, std::vector<int>({0, 0, 1, 1, 2, 2, 3, 3, 4, 4}));
    EXPECT_EQ(objectRecord(0).releaseId(), 9) << "the counter holds at maxValue";
}

TEST_F(RendererTest, ConditionsDecideWhatIsDrawn)
{
    // Condition 1: the byte at 300 equals 1. The pixel is drawn only then.
    const uint32_t condition = screen.object(ObjectType::condition);
    screen.set32(condition, ObjectOffset::valueAddress, 300);
    screen.set8(condition, ObjectOffset::valueType, ValueType::unsigned8);
    screen.set32(condition, ObjectOffset::flags, 0x10000);     // compare with the constant
    screen.set32(condition, ObjectOffset::compareValue, 1);
    screen.set8(condition, ObjectOffset::conditionOperator, 0);
    const uint32_t dot = screen.object(ObjectType::pixel, 30, 30);
    screen.set16(dot, ObjectOffset::condition, 1);
    screen.layer(0, 2);
    screen.install(*tables);
    renderer->drawLayer(0, DrawMode::full);
    EXPECT_EQ(pixel(30, 30), 0xFF000000u);
    project->systemBlock.setU8(300, 1);
    renderer->drawLayer(0, DrawMode::full);
    EXPECT_EQ(pixel(30, 30), 0xFFFFFFFFu);
}

TEST_F(RendererTest, QueuePasses)
{
    screen.object(ObjectType::pixel, 1, 1);                      // 0
    screen.object(ObjectType::pixel, 2, 2);                      // 1
    screen.layer(0, 2, 0);                                       // 0: no clearing
    screen.layer(0, 0, 0);                                       // 1: empty, no clearing
    for (int k = 2; k <= 5; ++k)
        screen.layer(0, 0);
    screen.install(*tables);
    RedrawQueue &queue = project->redrawQueue;

    // An empty queue draws nothing and asks for no update.
    queue.clear();
    const int updates = panel->host.updateRequests;
    renderer->runRedrawQueue(*scripts);
    EXPECT_EQ(panel->host.updateRequests, updates);

    // A full draw in the middle ends the pass.
    queue.clear();
    queue.append({RequestType::draw, 0, 0, 0, 0, 0});
    queue.append({RequestType::draw, 0, 0, 1, DrawMode::full, 0});
    queue.append({RequestType::draw, 0, 0, 0, 1, 0});
    renderer->runRedrawQueue(*scripts);
    EXPECT_EQ(pixel(1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(2, 2), 0xFF000080u) << "the entry behind the full draw did not run";
    EXPECT_EQ(navigator().currentLayer(), 1u);

    // Period 30 after second 50: due at second 20, not 19.
    queue.clear();
    queue.append({RequestType::periodicDraw, 30, 50, 0, 0, 0});
    for (uint32_t second : {19u, 20u}) {
        project->systemBlock.setU32(SystemAddress::clockSecond, second);
        renderer->runRedrawQueue(*scripts);
        EXPECT_EQ(queue.entry(0).lastSecond, second == 19 ? 50 : 20);
    }

    // Posting {1, 5, full} into entry 0 switches the screen.
    queue.post(5, DrawMode::full);
    renderer->runRedrawQueue(*scripts);
    EXPECT_EQ(navigator().currentLayer(), 5u);
    EXPECT_EQ(layerRecord(5).returnLayer(), 1);
}

TEST(RedrawQueue, ElapsedSecondsAndAppendLimit)
{
    EXPECT_EQ(elapsedSeconds(20, 50), 30u);
    EXPECT_EQ(elapsedSeconds(19, 50), 29u);
    EXPECT_EQ(elapsedSeconds(55, 50), 5u);
    RedrawQueue queue;
    for (int k = 0; k < 3000; ++k)
        queue.append({RequestType::draw, 0, 0, 1, uint32_t(k), 0});
    EXPECT_EQ(queue.size(), 2047u);
    EXPECT_EQ(queue.entry(2047).requestType, RequestType::end);
}

TEST_F(RendererTest, RefreshKeepsObjectsWhoseConditionHolds)
{
    const uint32_t condition = screen.object(ObjectType::condition);
    screen.set32(condition, ObjectOffset::valueAddress, 300);
    screen.set8(condition, ObjectOffset::valueType, ValueType::unsigned8);
    screen.set32(condition, ObjectOffset::flags, 0x10000);
    screen.set32(condition, ObjectOffset::compareValue, 1);
    const uint32_t dot = screen.object(ObjectType::pixel, 30, 30);
    screen.set16(dot, ObjectOffset::condition, 1);
    screen.layer(0, 2);
    screen.install(*tables);
    project->systemBlock.setU8(300, 1);
    renderer->drawLayer(0, DrawMode::full);
    ASSERT_EQ(pixel(30, 30), 0xFFFFFFFFu);
    renderer->drawLayer(0, DrawMode::refresh);   // clears the frame and draws every object again
    EXPECT_EQ(pixel(30, 30), 0xFFFFFFFFu);
}

// A layer origin plus an object coordinate passes the int range on hostile
// records: the corners are computed in 64 bits and bounded, so the line
// below runs from x = 10 to the far right instead of wrapping to the far
// left, and the clock's size does not overflow (the sanitizer build checks).
TEST_F(RendererTest, HostileCoordinatesDoNotOverflow)
{
    const uint32_t line = screen.object(ObjectType::line, 1000, 5, -2147482990, 5);
    screen.set8(line, ObjectOffset::count, 0);
    screen.object(ObjectType::analogClock, -2147483000, 0, 2147483000, 10);
    screen.layer(0, 2);
    screen.setLayer32(0, LayerOffset::originX, 2147483000);
    screen.install(*tables);
    renderer->drawLayer(0, DrawMode::full);
    EXPECT_EQ(pixel(100, 5), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(5, 5), 0xFF000000u);
}

// The PIN pop-up writes three words at its work area; a work area at
// 0xFFFFFFFC must not wrap round to the start of the block.
TEST_F(RendererTest, PinWorkAreaDoesNotWrap)
{
    screen.layer(0, 0);                                          // 0: protected
    screen.layer(0, 0, LayerFlag::popup);                        // 1: PIN pop-up
    screen.layer(0, 0);                                          // 2: standby
    screen.layers[0 * 128 + LayerOffset::accessLevel] = 2;
    screen.setLayer32(1, LayerOffset::dialogAddress, 0xFFFFFFFC);
    screen.install(*tables);
    project->settings.setAccessCodes(1, 1234);   // level 2
    project->systemBlock.setU32(0, 0x12345678);
    project->systemBlock.setU32(4, 0x9ABCDEF0);
    renderer->drawLayer(0, DrawMode::full);
    EXPECT_EQ(navigator().currentLayer(), 1u);
    EXPECT_EQ(project->systemBlock.u32(0), 0x12345678u);
    EXPECT_EQ(project->systemBlock.u32(4), 0x9ABCDEF0u);
}

// A back-and-forth counter restarts at one frame step after dropping below 0
// and goes back by one frame step plus one after passing maxValue.
TEST_F(RendererTest, BackAndForthAnimationTurns)
{
    struct Case {
        uint32_t divisorFlag, restart, afterMax;
    } cases[] = {{0x04, 1, 39}, {0x02, 2, 38}, {0x01, 4, 36}, {0x08, 8, 32}, {0x00, 1, 39}};
    for (const Case &c : cases) {
        screen = ScreenBuilder();
        const uint32_t animation = screen.object(ObjectType::animation, 0, 0, 10, 10);
        screen.set32(animation, ObjectOffset::flags, ObjectFlag::counterBounces | c.divisorFlag);
        screen.set32(animation, ObjectOffset::maxValue, 40);
        screen.layer(0, 1);
        screen.install(*tables);
        renderer->drawLayer(0, DrawMode::full);
        const ObjectRecord record = objectRecord(0);
        record.setReleaseId(40);                                 // counting up, at maxValue
        renderer->drawLayer(0, 0);
        EXPECT_EQ(record.releaseId(), c.afterMax) << "flag " << c.divisorFlag;
        EXPECT_EQ(record.fontSlot(), 255) << "now counting down";
        record.setReleaseId(0);
        renderer->drawLayer(0, 0);
        EXPECT_EQ(record.releaseId(), c.restart) << "flag " << c.divisorFlag;
        EXPECT_EQ(record.fontSlot(), 0) << "counting up again";
    }
}

// A layer entered quietly (the standby screen) neither steps nor draws its
// animations: the counter and the frame stay where the passes left them.
TEST_F(RendererTest, AQuietlyEnteredLayerLeavesItsAnimationsAlone)
{
    const uint32_t animation = screen.object(ObjectType::animation, 0, 0, 10, 10);
    screen.set32(animation, ObjectOffset::flags, ObjectFlag::counterWraps | 0x04);   // a frame per step
    screen.set32(animation, ObjectOffset::maxValue, 100);
    screen.layer(0, 1);
    screen.install(*tables);
    renderer->drawLayer(0, DrawMode::full);
    for (int pass = 0; pass < 3; ++pass)
        renderer->drawLayer(0, 0);
    const ObjectRecord record = objectRecord(0);
    ASSERT_EQ(record.releaseId(), 3);
    ASSERT_EQ(record.linkLayer(), 2);
    renderer->drawLayer(0, DrawMode::enterQuiet);
    EXPECT_EQ(record.releaseId(), 3);
    EXPECT_EQ(record.linkLayer(), 2);
    renderer->drawLayer(0, 0);
    EXPECT_EQ(record.releaseId(), 4) << "the passes go on from there";
}

// An animation with a condition (and without the condition-copy flag) is
// queued once by a full draw, so each pass advances it one step.
TEST_F(RendererTest, ConditionalAnimationAdvancesOneStepPerPass)
{
    const uint32_t condition = screen.object(ObjectType::condition);
    screen.set32(condition, ObjectOffset::valueAddress, 300);
    screen.set8(condition, ObjectOffset::valueType, ValueType::unsigned8);
    screen.set32(condition, ObjectOffset::flags, 0x10000 | 0x08);   // reported at every evaluation while true
    screen.set32(condition, ObjectOffset::compareValue, 0);
    const uint32_t animation = screen.object(ObjectType::animation, 0, 0, 10, 10);
    screen.set32(animation, ObjectOffset::flags, ObjectFlag::counterWraps);
    screen.set32(animation, ObjectOffset::maxValue, 100);
    screen.set16(animation, ObjectOffset::condition, 1);
    screen.layer(0, 2);
    screen.install(*tables);
    renderer->drawLayer(0, DrawMode::full);
    EXPECT_EQ(project->redrawQueue.size(), 1u);
    for (uint16_t pass = 1; pass <= 3; ++pass) {
        renderer->runRedrawQueue(*scripts);
        EXPECT_EQ(objectRecord(1).releaseId(), pass);
    }
}

// A full draw queues the scripts that may run on the layer, each with its
// seen second reset: global ones and those bound to this layer, but not a
// run-once script that has run.
TEST_F(RendererTest, FullDrawQueuesTheLayersScripts)
{
    screen.layer(0, 0);
    screen.layer(0, 0);
    screen.install(*tables);
    struct Script {
        uint32_t triggerKind;
        uint16_t runFlag;
        uint8_t options;
        uint16_t layer;
    } scripts[] = {{TriggerKind::periodic, 0, 0, 1},                            // 0: global
                   {TriggerKind::always, 0, ScriptOption::layerBound, 1},      // 1: bound to layer 1
                   {TriggerKind::always, 0, ScriptOption::layerBound, 0},      // 2: bound to layer 0
                   {TriggerKind::once, 1, 0, 0},                               // 3: has run once
                   {TriggerKind::once, 0, 0, 0}};                              // 4: still to run
    // Records are built in a plain vector, then installed.
    std::vector<uint8_t> table(std::size(scripts) * scriptRecordSize, 0);
    for (size_t k = 0; k < std::size(scripts); ++k) {
        const ScriptRecord record(table.data() + k * scriptRecordSize);
        record.setTriggerKind(scripts[k].triggerKind);
        record.setRunFlag(scripts[k].runFlag);
        record.setScriptOptions(scripts[k].options);
        record.setScriptLayer(scripts[k].layer);
        record.setSeenSecond(33);
    }
    tables->loadScripts(QByteArray(reinterpret_cast<const char *>(table.data()), int(table.size())), QByteArray());
    renderer->drawLayer(0, DrawMode::full);
    std::vector<uint32_t> queued;
    for (size_t k = 0; k < project->redrawQueue.size(); ++k)
        if (project->redrawQueue.entry(k).requestType == RequestType::script)
            queued.push_back(project->redrawQueue.entry(k).layerIndex);
    EXPECT_EQ(queued, std::vector<uint32_t>({0, 2, 4}));
    const ScriptRecord global = *tables->runtimeScript(0);
    EXPECT_EQ(global.seenSecond(), 0);
}

// A level bar draws its value; a full draw queues it for redraws and
// registers its press id, except a static bar (flag bit 0).
TEST_F(RendererTest, LevelBarsQueueAndTouch)
{
    for (int k = 0; k < 2; ++k) {
        const uint32_t bar = screen.object(ObjectType::barGraph, 10, 10 + 20 * k, 50, 20 + 20 * k);
        screen.set32(bar, ObjectOffset::backColour, 0xFF0000FF);
        screen.set32(bar, ObjectOffset::maxValue, 100);
        screen.set32(bar, ObjectOffset::valueAddress, 300);
        screen.set8(bar, ObjectOffset::valueType, ValueType::unsigned8);
        screen.set16(bar, ObjectOffset::pressId, uint16_t(33 + k));
        screen.set32(bar, ObjectOffset::flags, k == 0 ? 0 : ObjectFlag::bit0);
    }
    screen.layer(0, 2);
    screen.install(*tables);
    project->systemBlock.setU8(300, 50);
    renderer->drawLayer(0, DrawMode::full);
    EXPECT_EQ(pixel(30, 15), 0xFFFFFFFFu) << "40 pixels along: value 50 reaches column 30";
    EXPECT_EQ(pixel(31, 15), 0xFF0000FFu);
    EXPECT_EQ(pixel(30, 35), 0xFFFFFFFFu);
    EXPECT_EQ(pressAt(20, 15), 33);
    EXPECT_EQ(releaseAt(20, 15), 0);
    EXPECT_EQ(pressAt(20, 35), 0);
    ASSERT_EQ(project->redrawQueue.size(), 1u);
    const RedrawEntry entry = project->redrawQueue.entry(0);
    EXPECT_EQ(entry.requestType, RequestType::draw);
    EXPECT_EQ(entry.layerIndex, 0u);
    EXPECT_EQ(entry.drawMode, 0u);
    EXPECT_EQ(entry.lastObject, 0u);

    project->systemBlock.setU8(300, 100);
    renderer->runRedrawQueue(*scripts);
    EXPECT_EQ(pixel(50, 15), 0xFFFFFFFFu) << "the queued redraw shows the new value";
    EXPECT_EQ(pixel(50, 35), 0xFF0000FFu) << "the static bar keeps the old one";
    EXPECT_EQ(project->redrawQueue.size(), 1u);
}
