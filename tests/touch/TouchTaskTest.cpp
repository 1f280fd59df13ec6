// The touch task through the running panel: packages built in the test,
// scripted touches in panel pixels and panel time moved in 10 ms steps.
#include "PanelRun.h"
#include "TraceRecorder.h"
#include "data/ValueOperation.h"
#include "package/AlarmRecords.h"
#include "package/BlockCodec.h"
#include "package/EventRecords.h"
#include "touch/DelayedActionTask.h"
#include "touch/TouchTask.h"

#include <QtEndian>
#include <array>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using namespace vela;

namespace {

constexpr int panelWidth = 320;
constexpr int panelHeight = 240;

QByteArray settings(uint32_t panelFlags, uint32_t protocolFlags = 0)
{
    QByteArray bytes = settingsMember(6, panelFlags);
    for (const auto &field : {std::pair<int, uint32_t>{4, panelWidth}, {8, panelHeight}, {24, protocolFlags}}) {
        char word[4];
        qToLittleEndian<uint32_t>(field.second, word);
        bytes.replace(field.first, 4, word, 4);
    }
    return bytes;
}

// Screen records written field by field, then put into the running panel.
struct Screens {
    uint32_t object(uint8_t type, int x1, int y1, int x2, int y2, uint16_t pressId = 0, uint16_t releaseId = 0)
    {
        const uint32_t index = uint32_t(objects.size() / 128);
        objects.append(QByteArray(128, '\0'));
        objects[int(index * 128 + ObjectOffset::type)] = char(type);
        set(objects, index, ObjectOffset::x1, uint32_t(x1));
        set(objects, index, ObjectOffset::y1, uint32_t(y1));
        set(objects, index, ObjectOffset::x2, uint32_t(x2));
        set(objects, index, ObjectOffset::y2, uint32_t(y2));
        set<uint16_t>(objects, index, ObjectOffset::pressId, pressId);
        set<uint16_t>(objects, index, ObjectOffset::releaseId, releaseId);
        return index;
    }
    // A layer over `count` objects from `first`, no swipe targets.
    uint32_t layer(uint32_t first, uint32_t count, uint32_t flags = LayerFlag::clearFrame)
    {
        const uint32_t index = uint32_t(layers.size() / 128);
        layers.append(QByteArray(128, '\0'));
        set(layers, index, LayerOffset::firstObject, first);
        set(layers, index, LayerOffset::objectCount, count);
        set(layers, index, LayerOffset::layerFlags, flags);
        for (size_t offset : {LayerOffset::swipeRight, LayerOffset::swipeLeft, LayerOffset::swipeDown, LayerOffset::swipeUp})
            set<uint16_t>(layers, index, offset, noLayer);
        return index;
    }
    template <typename T>
    static void set(QByteArray &table, uint32_t index, size_t offset, T value)
    {
        qToLittleEndian<T>(value, table.data() + index * 128 + offset);
    }
    QByteArray objects, layers;
};

// The panel's sounds and marks with their panel time [ms].
// Records what the touch task hands on, in order.
struct RecordingActions : ObjectActions {
    void actionObject(uint32_t index, SendBatch &) override { calls.push_back("action " + std::to_string(index)); }
    void openValueEntry(uint32_t index) override { calls.push_back("value " + std::to_string(index)); }
    void openSpecialEntry(uint32_t index) override { calls.push_back("special " + std::to_string(index)); }
    void openEditor(uint32_t index, SendBatch &) override { calls.push_back("editor " + std::to_string(index)); }
    std::vector<std::string> calls;
};

class TouchTaskTest : public ::testing::Test {
protected:
    // Starts a panel, installs `screens` and lets the start screen (layer 0)
    // be drawn and the touch task begin its idle polling.
    void start(const Screens &screens, uint32_t panelFlags = 0x80, QList<ArchiveMember> more = {},
               uint32_t protocolFlags = 0)
    {
        more.append({"settings.dat", settings(panelFlags, protocolFlags)});
        panel = std::make_unique<PanelRun>(packPackage(more));
        panel->project->setTrace(&events);
        ASSERT_TRUE(panel->start());
        tables().loadObjects(screens.objects);
        tables().loadLayers(screens.layers);
        step(600);
        events.clear();
    }
    void step(int milliseconds)
    {
        for (int t = 0; t < milliseconds; t += 10) {
            events.now += 10;
            panel->advance(10);
        }
    }
    void tap(QPoint point, int holdMs = 100)
    {
        touch().pressTouch(point);
        step(holdMs);
        touch().releaseTouch();
        step(100);
    }
    PanelContext &context() { return panel->project->context(); }
    AlarmBarState &alarmBar() { return panel->project->alarming().barState(); }
    TouchMaps &touch() { return panel->project->touch(); }
    uint32_t currentLayer() { return panel->project->navigator().currentLayer(); }
    ProjectTables &tables() { return panel->project->tables(); }
    ObjectRecord object(uint32_t index) { return *tables().runtimeRecords().object(index); }
    bool bitOf(uint32_t array, uint32_t id) { return (context().systemBlock.u32(array + 4 * (id / 32)) >> (id % 32)) & 1; }
    void setBitOf(uint32_t array, uint32_t id)
    {
        const uint32_t address = array + 4 * (id / 32);
        context().systemBlock.setU32(address, context().systemBlock.u32(address) | 1u << (id % 32));
    }
    uint32_t clicks() const { return uint32_t(events.times("sound -1").size()); }

    TraceRecorder events;
    std::unique_ptr<PanelRun> panel;
};

// A screen with one button: press id 5, release id 6, the built-in click.
Screens buttonScreen(uint32_t flags, int x1 = 10, int y1 = 10, int x2 = 60, int y2 = 40, uint16_t hold = 0)
{
    Screens screens;
    const uint32_t button = screens.object(ObjectType::touchButton, x1, y1, x2, y2, 5, 6);
    Screens::set(screens.objects, button, ObjectOffset::flags, flags);
    Screens::set<int32_t>(screens.objects, button, ObjectOffset::sound, -1);
    Screens::set<uint16_t>(screens.objects, button, ObjectOffset::holdCount, hold);
    screens.layer(0, 1);
    return screens;
}

TEST_F(TouchTaskTest, TapLatchesTheButtonUntilTheReleasePass)
{
    start(buttonScreen(0x09));
    touch().pressTouch(QPoint(20, 20));
    step(30);   // the idle poll sees the press within 30 ms
    EXPECT_EQ(clicks(), 1u);
    EXPECT_TRUE(bitOf(SystemAddress::pressedBits, 5));
    EXPECT_TRUE(touch().releasePending);
    touch().releaseTouch();
    step(80);   // the press pass re-armed the task after 75 ms
    EXPECT_FALSE(bitOf(SystemAddress::pressedBits, 5));
    EXPECT_FALSE(touch().releasePending);
    EXPECT_EQ(clicks(), 1u);
}

// The task rests (its runs would only re-arm it) exactly while no finger is
// down and no release, press count or screen reset is left to handle.
TEST_F(TouchTaskTest, RestsOnlyWhileARunWouldChangeNothing)
{
    start(buttonScreen(0x09));
    TouchTask &task = panel->project->touchTask();
    EXPECT_TRUE(task.resting());
    touch().pressTouch(QPoint(20, 20));
    EXPECT_FALSE(task.resting()) << "a finger is down";
    step(30);
    touch().releaseTouch();
    EXPECT_FALSE(task.resting()) << "the release pass is pending";
    step(80);
    ASSERT_FALSE(touch().releasePending);
    EXPECT_FALSE(task.resting()) << "the press count is reset one run later";
    step(30);
    EXPECT_TRUE(task.resting());
    touch().touchReset = true;
    EXPECT_FALSE(task.resting()) << "a screen reset is pending";
    step(30);
    EXPECT_TRUE(task.resting());
}

TEST_F(TouchTaskTest, HeldButtonClicksAtThePressThenRepeats)
{
    struct Case {
        uint32_t flags;
        std::vector<int64_t> clicksAfterPress;   // [ms]
    };
    const Case cases[] = {
        {0x08, {0, 770, 1000, 1230, 1460}},
        {0x18, {0}},   // latch-once buttons do not repeat
    };
    for (const Case &c : cases) {
        start(buttonScreen(c.flags));
        touch().pressTouch(QPoint(20, 20));
        step(1500);
        std::vector<int64_t> times = events.times("sound -1");
        ASSERT_FALSE(times.empty()) << c.flags;
        for (int64_t &t : times)
            t -= events.times("sound -1").front();
        EXPECT_EQ(times, c.clicksAfterPress) << c.flags;
    }
}

TEST_F(TouchTaskTest, LongPressActsOnThePassThatReachesTheHold)
{
    // Passes come at 0, 770, 1000, 1230 ... ms; hold H takes effect on pass 3H - 1.
    struct Case {
        uint16_t hold;
        int latchedBy;      // [ms after the press]
    };
    for (const Case c : {Case{1, 770}, Case{2, 1460}}) {
        start(buttonScreen(0x09, 10, 10, 60, 40, c.hold));
        touch().pressTouch(QPoint(20, 20));
        for (int k = 0; k < 3 && !touch().releasePending; ++k)
            step(10);   // up to the press pass
        ASSERT_TRUE(touch().releasePending);
        step(c.latchedBy - 10);
        EXPECT_FALSE(bitOf(SystemAddress::pressedBits, 5)) << c.hold;
        EXPECT_TRUE(events.times("sound -1").empty()) << c.hold;
        step(10);
        EXPECT_TRUE(bitOf(SystemAddress::pressedBits, 5)) << c.hold;
        EXPECT_EQ(clicks(), 1u) << c.hold;
        touch().releaseTouch();
        step(300);
        EXPECT_FALSE(bitOf(SystemAddress::pressedBits, 5)) << c.hold;
    }
}

TEST_F(TouchTaskTest, WherePressesLand)
{
    struct Case {
        uint32_t panelFlags;
        QPoint press;
        QPoint sample;       // after mirroring
        uint32_t clicks;
    };
    const Case cases[] = {
        {0x80, {20, 20}, {20, 20}, 1},
        {0x80, {0, 0}, {0, 0}, 0},           // pixel (0, 0) is always empty ground
        {0x80, {200, 200}, {200, 200}, 0},   // empty ground
        {0x81, {0, 0}, {panelWidth - 1, panelHeight - 1}, 1},   // mirrored onto the button
    };
    for (const Case &c : cases) {
        Screens screens = buttonScreen(0x09, 0, 0, 20, 20);
        // A second area at the far corner, for the mirrored press.
        const uint32_t far = screens.object(ObjectType::touchButton, panelWidth - 20, panelHeight - 20,
                                            panelWidth - 1, panelHeight - 1, 5, 6);
        Screens::set<uint32_t>(screens.layers, 0, LayerOffset::objectCount, 2);
        Q_UNUSED(far);   // flags 0: no click of its own
        start(screens, c.panelFlags);
        touch().pressTouch(c.press);
        step(30);
        EXPECT_EQ(touch().samplePoint(), c.sample) << c.press.x();
        EXPECT_EQ(clicks(), c.clicks) << c.press.x();
        touch().releaseTouch();
        step(100);
        EXPECT_FALSE(touch().releasePending);
        EXPECT_FALSE(bitOf(SystemAddress::pressedBits, 5));
        EXPECT_EQ(currentLayer(), 0u);
    }
}

TEST_F(TouchTaskTest, OneSwipePerDrag)
{
    struct Case {
        uint16_t swipeRight, swipeDown;
        QPoint to;
        uint32_t screen;   // shown after the drag
    };
    const Case cases[] = {
        {3, noLayer, {139, 60}, 3},
        {noLayer, noLayer, {139, 60}, 0},
        {noLayer, 2, {139, 189}, 2},      // right has no target: the vertical move counts
    };
    for (const Case &c : cases) {
        Screens screens;
        for (int k = 0; k < 4; ++k)
            screens.layer(0, 0, LayerFlag::clearFrame | LayerFlag::swipe);
        Screens::set<uint16_t>(screens.layers, 0, LayerOffset::swipeRight, c.swipeRight);
        Screens::set<uint16_t>(screens.layers, 0, LayerOffset::swipeDown, c.swipeDown);
        for (uint32_t k = 1; k < 4; ++k)   // a second swipe would go on to layer 1
            Screens::set<uint16_t>(screens.layers, k, LayerOffset::swipeRight, 1);
        start(screens);
        touch().pressTouch(QPoint(10, 60));
        step(100);
        touch().moveTouch(c.to);
        step(100);
        touch().moveTouch(QPoint(c.to.x() + 15, c.to.y()));
        step(100);
        touch().moveTouch(QPoint(c.to.x() + 150, c.to.y()));
        step(100);
        EXPECT_EQ(currentLayer(), c.screen) << c.to.x() << "," << c.to.y();
        touch().releaseTouch();
        step(100);
    }
}

TEST_F(TouchTaskTest, SliderSnapsToItsStep)
{
    struct Case {
        uint8_t valueType;
        uint32_t step;
        int16_t direction;
        int x;
        uint32_t stored;   // the value word or float bits
        int bytes;         // stored at the value address, the others kept
    };
    const uint32_t twentyBits = bitsFromFloat(20.0f);
    const uint32_t tenBits = bitsFromFloat(10.0f), hundredBits = bitsFromFloat(100.0f);
    const Case cases[] = {
        {ValueType::unsigned16, 10, 0, 44, 20, 2},    // raw 22, b = 27, 27 - 7
        {ValueType::unsigned16, 10, 0, 200, 100, 2},
        {ValueType::unsigned16, 10, 2, 44, 80, 2},    // from the right: raw 78
        {ValueType::unsigned8, 10, 0, 44, 20, 1},
        {ValueType::unsigned32, 10, 0, 44, 20, 4},
        {ValueType::unsigned16, 0, 0, 44, 22, 2},     // step 0: the unsnapped value
        {ValueType::float32, tenBits, 0, 44, twentyBits, 4},
        {ValueType::singleBit, 10, 0, 44, 20, 1},     // a bit stores a byte
        {ValueType::signed8Alt, 10, 0, 44, 20, 4},    // a byte code of its own stores a word
    };
    for (const Case &c : cases) {
        Screens screens;
        const uint32_t bar = screens.object(ObjectType::barGraph, 0, 50, 200, 70, 5);
        const bool isFloat = c.valueType == ValueType::float32;
        Screens::set<uint32_t>(screens.objects, bar, ObjectOffset::valueAddress2, 1000);
        screens.objects[int(bar * 128 + ObjectOffset::valueType)] = char(c.valueType);
        Screens::set<uint32_t>(screens.objects, bar, ObjectOffset::maxValue, isFloat ? hundredBits : 100);
        Screens::set<uint32_t>(screens.objects, bar, ObjectOffset::step, c.step);
        Screens::set<int16_t>(screens.objects, bar, ObjectOffset::textOrientation, c.direction);
        screens.layer(0, 1);
        start(screens);
        context().systemBlock.setU32(1000, 0xFFFFFFFF);
        setBitOf(SystemAddress::lockBits, 5);   // sliders ignore the lock
        touch().pressTouch(QPoint(c.x, 60));
        step(30);
        const uint32_t width = c.bytes == 1 ? 0xFF : c.bytes == 2 ? 0xFFFF : 0xFFFFFFFF;
        EXPECT_EQ(context().systemBlock.u32(1000) & width, c.stored) << int(c.valueType) << " x " << c.x;
        EXPECT_EQ(context().systemBlock.u32(1000) & ~width, ~width) << int(c.valueType) << " x " << c.x;
        touch().releaseTouch();
        step(100);
    }
}

TEST_F(TouchTaskTest, LockedButtonIgnoresPresses)
{
    start(buttonScreen(0x09));
    setBitOf(SystemAddress::lockBits, 5);
    tap(QPoint(20, 20));
    EXPECT_EQ(clicks(), 0u);
    EXPECT_FALSE(bitOf(SystemAddress::pressedBits, 5));
}

TEST_F(TouchTaskTest, AlarmBarMoveButtonTogglesOnlyWhileShown)
{
    struct Case {
        uint32_t shown, atTop, after;
    };
    for (const Case c : {Case{0, 0, 0}, Case{1, 0, 1}, Case{1, 1, 0}, Case{1, 2, 2}}) {
        Screens screens;
        screens.object(ObjectType::touchRegion, 100, 200, 160, 230, alarmBarMoveId);
        screens.layer(0, 1);
        start(screens);
        alarmBar().shown = c.shown;
        alarmBar().atTop = c.atTop;
        tap(QPoint(120, 210));
        EXPECT_EQ(alarmBar().atTop, c.after) << c.shown << " " << c.atTop;
    }
}

TEST_F(TouchTaskTest, MarkedDatapointIsFlushedAtTheEndOfThePass)
{
    Screens screens;
    const uint32_t bar = screens.object(ObjectType::barGraph, 0, 50, 200, 70, 5);
    Screens::set<uint32_t>(screens.objects, bar, ObjectOffset::valueAddress2, 1000);
    screens.objects[int(bar * 128 + ObjectOffset::valueType)] = char(ValueType::unsigned16);
    Screens::set<uint32_t>(screens.objects, bar, ObjectOffset::maxValue, 100);
    Screens::set<uint32_t>(screens.objects, bar, ObjectOffset::step, 1);
    Screens::set<uint32_t>(screens.objects, bar, ObjectOffset::datapointLink, 0x800000 | 1);
    screens.layer(0, 1);
    const QByteArray modbus(2 * 128, '\0');
    start(screens, 0x80, {{"dpmodTR.dat", BlockCodec::packBlock(modbus)}}, 0x80);
    touch().pressTouch(QPoint(44, 60));
    step(30);
    EXPECT_EQ(events.times("mark modbustr 1").size(), 1u);
    EXPECT_EQ(context().systemBlock.u32(1000) & 0xFFFF, 22u);
}

// A button with a delay hands its actions (the touch actions after it) to
// the delayed-action table and stays locked.
TEST_F(TouchTaskTest, DelayedButtonRegistersItsActionsOnce)
{
    Screens screens = buttonScreen(0x10 | 0x08);
    Screens::set<uint16_t>(screens.objects, 0, ObjectOffset::holdDelay, 5);
    Screens::set<uint16_t>(screens.objects, 0, ObjectOffset::actionCountMask, 0x0B);   // two consecutive bits
    screens.object(ObjectType::rectangle, 0, 0, 1, 1);
    screens.object(ObjectType::touchAction, 0, 0, 0, 0);
    screens.object(ObjectType::touchAction, 0, 0, 0, 0);
    screens.object(ObjectType::touchAction, 0, 0, 0, 0);
    Screens::set<uint32_t>(screens.layers, 0, LayerOffset::objectCount, 1);
    start(screens);
    tap(QPoint(20, 20));
    const DelayedActions &table = context().delayedActions;
    ASSERT_EQ(table.count(), 1u);
    EXPECT_EQ(table.entry(0).key, 0x00060005u);
    EXPECT_EQ(table.entry(0).countdown, 5);
    ASSERT_EQ(table.entry(0).actionCount, 2);
    EXPECT_EQ(table.entry(0).actions[0], 2u);
    EXPECT_EQ(table.entry(0).actions[1], 3u);
    EXPECT_TRUE(bitOf(SystemAddress::lockBits, 5));
    EXPECT_TRUE(bitOf(SystemAddress::pressedBits, 5));   // the delayed-action task clears it

    // Unlocked by hand, a second tap reuses the entry.
    context().systemBlock.setU32(SystemAddress::lockBits, 0);
    tap(QPoint(20, 20));
    EXPECT_EQ(table.count(), 1u);
    EXPECT_EQ(clicks(), 2u);
}

TEST_F(TouchTaskTest, ResetScreenRearmsDelayedTouchActions)
{
    Screens screens;
    screens.object(ObjectType::touchAction, 0, 0, 0, 0);
    screens.object(ObjectType::rectangle, 0, 0, 0, 0);
    screens.layer(0, 0);
    screens.layer(0, 0, LayerFlag::clearFrame | LayerFlag::resetTouch);
    start(screens);
    DelayedActions &table = context().delayedActions;
    // Entries by their first action object (0 a touch action, 1 a
    // rectangle) and action count; the one without actions ends the walk.
    const std::pair<uint32_t, int32_t> entries[] = {{0, 1}, {1, 1}, {0, 0}, {0, 1}};
    for (const auto &e : entries) {
        DelayedAction *entry = table.registerKey(uint32_t(table.count()) + 1);
        entry->countdown = 9;
        entry->actionCount = e.second;
        entry->actions[0] = e.first;
    }
    setBitOf(SystemAddress::pressedBits, 5);
    panel->project->renderer().drawLayer(1, DrawMode::full);
    EXPECT_EQ(table.entry(0).countdown, 1);
    EXPECT_EQ(table.entry(1).countdown, 9);
    EXPECT_EQ(table.entry(2).countdown, 9);
    EXPECT_EQ(table.entry(3).countdown, 9);   // after the end of the walk
    EXPECT_FALSE(bitOf(SystemAddress::pressedBits, 5));
    EXPECT_TRUE(touch().touchReset);
}

// Event triggers' entries are re-armed by the first action of their event.
TEST_F(TouchTaskTest, ResetScreenRearmsEventEntriesByTheirEventsFirstAction)
{
    Screens screens;
    screens.layer(0, 0);
    screens.layer(0, 0, LayerFlag::clearFrame | LayerFlag::resetTouch);
    start(screens);
    std::vector<uint8_t> events(2 * eventRecordSize, 0);
    const uint8_t firstActions[] = {ObjectType::touchAction, ObjectType::eventAction};
    for (uint32_t e = 0; e < 2; ++e) {
        const EventRecord event(events.data() + e * eventRecordSize);
        event.data()[EventOffset::actionCount] = 1;
        event.action(0).setType(firstActions[e]);
    }
    tables().loadEvents(QByteArray(reinterpret_cast<const char *>(events.data()), int(events.size())));
    DelayedActions &table = context().delayedActions;
    for (int32_t e : {0, 1, 5}) {   // event 5 is past the table
        DelayedAction *entry = table.registerEvent(e);
        entry->countdown = 9;
        entry->actionCount = 1;
    }
    panel->project->renderer().drawLayer(1, DrawMode::full);
    EXPECT_EQ(table.entry(0).countdown, 1);
    EXPECT_EQ(table.entry(1).countdown, 9);
    EXPECT_EQ(table.entry(2).countdown, 9);
}

// The dispatch table on its own, with a recorder for the objects handed on.
TEST_F(TouchTaskTest, DispatchTable)
{
    Screens screens;
    screens.object(ObjectType::touchRegion, 10, 10, 60, 40, 7, 8);    // 0: puts ids 7 and 8 under the finger
    const uint32_t display0 = screens.object(ObjectType::valueDisplay, 0, 0, 0, 0, 7, 8);
    const uint32_t display1 = screens.object(ObjectType::valueDisplay, 0, 0, 0, 0, 7, 8);
    Screens::set<uint8_t>(screens.objects, display1, ObjectOffset::style, 1);
    Q_UNUSED(display0);
    for (uint8_t type : {ObjectType::touchAction, ObjectType::clockSettingArea, ObjectType::infoScreenArea,
                         ObjectType::pinChangeArea, ObjectType::screenArea26, ObjectType::screenArea29,
                         ObjectType::touchList, ObjectType::rectangle, ObjectType::eventAction})
        screens.object(type, 0, 0, 0, 0, 7, 8);
    screens.layer(0, uint32_t(screens.objects.size() / 128));
    start(screens);

    struct Case {
        bool locked;
        bool release;     // the release pass (id 8) instead of the press (id 7)
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {false, false, {"value 2", "action 3", "special 4", "special 5", "special 6", "special 7", "special 8", "editor 9"}},
        {true, false, {"value 2", "special 4", "special 5", "special 6", "special 7", "special 8", "editor 9"}},
        {false, true, {"action 3"}},
        {true, true, {}},
    };
    for (const Case &c : cases) {
        RecordingActions recorder;
        TouchTask task(context(), tables(), touch(), panel->project->renderer(), panel->project->navigator(), recorder,
                       panel->project->datapoints(), panel->project->sound(), panel->project->idleState(), alarmBar(),
                       panel->project->trendViews());
        context().systemBlock.setU32(SystemAddress::lockBits, c.locked ? 1u << 7 | 1u << 8 : 0);
        touch().pressTouch(QPoint(20, 20));
        task.run();
        if (c.release) {
            recorder.calls.clear();
            touch().releaseTouch();
            task.run();
        }
        EXPECT_EQ(recorder.calls, c.calls) << c.locked << c.release;
        touch().releaseTouch();
        task.run();
        task.run();
        EXPECT_FALSE(touch().releasePending);
    }
}

} // namespace

namespace {

// The "i" button opens the information screen of the bar's alarm; bit 0 of
// byte 32 of that alarm's record chooses dialog option 2.
TEST_F(TouchTaskTest, AlarmBarInfoButtonOpensTheAlarmScreen)
{
    struct Case {
        uint32_t alarm;
        uint32_t options;   // expected dialogOptions
    };
    for (const Case c : {Case{1, 2}, Case{0, 0}, Case{7, 0}}) {   // 7: past the two records
        Screens screens;
        screens.object(ObjectType::touchRegion, 100, 200, 160, 230, alarmBarInfoId);
        screens.layer(0, 1);
        screens.layer(0, 0);
        Screens::set<uint8_t>(screens.layers, 1, LayerOffset::accessLevel, 3);
        QByteArray alarms(2 * int(alarmRecordSize), '\0');
        alarms[int(alarmRecordSize) + 32] = 1;   // the second alarm's options
        start(screens, 0x80, {{"alarming.dat", BlockCodec::packBlock(alarms)}});
        ASSERT_EQ(tables().alarmCount(), 2u);
        alarmBar() = {1, 0, c.alarm, 1};
        tap(QPoint(120, 210));
        const ConstLayerRecord info = *tables().screens().layer(1);
        EXPECT_EQ(currentLayer(), 1u) << c.alarm;
        EXPECT_EQ(info.dialogFlags(), 0x7000000u);
        EXPECT_EQ(info.dialogAddress(), SystemAddress::entryText);
        EXPECT_EQ(info.dialogOptions(), c.options) << c.alarm;
        EXPECT_EQ(info.dialogIndex(), c.alarm);
        EXPECT_EQ(info.accessLevel(), 0);
    }
}

TEST_F(TouchTaskTest, TrendKeysScrollZoomAndToggleTheCursor)
{
    constexpr uint32_t view = 3;
    const uint32_t zoomAt = SystemAddress::trendZoom + view, offsetAt = SystemAddress::trendOffset + 4 * view;
    const uint32_t drawnAt = SystemAddress::trendDrawnOffset + 4 * view;
    struct Case {
        uint16_t key;
        bool cursor;
        uint8_t zoom;
        uint32_t offset, drawn;          // after the key
        uint32_t savedOffset, savedDrawn;
        bool cursorAfter;
        uint8_t zoomBefore = 2;
    };
    // Before each key: zoom 2 unless given, offset 40, drawn 80, saved pair 5
    // and 6. The zoom stays inside 0..31, and a key at its end scrolls nothing.
    const Case cases[] = {
        {1, false, 2, 36, 80, 5, 6, false},   // back a page of 2^2
        {1, true, 2, 39, 80, 5, 6, true},     // back one column
        {2, false, 2, 44, 80, 5, 6, false},
        {3, false, 3, 20, 40, 5, 6, false},
        {3, true, 3, 40, 80, 5, 6, true},
        {4, false, 1, 80, 160, 5, 6, false},
        {4, false, 0, 40, 80, 5, 6, false, 0},
        {3, false, 31, 40, 80, 5, 6, false, 31},
        {3, false, 31, 20, 40, 5, 6, false, 30},
        {255, false, 2, 30 - 10, 100 - 10 - 2, 40, 80, true},   // sample x 30, x1 10, x2 100
        {255, true, 2, 5, 6, 5, 6, false},
        {9, false, 2, 40, 80, 5, 6, false},
    };
    for (const Case &c : cases) {
        Screens screens;
        const uint32_t key = screens.object(ObjectType::trendController, 10, 10, 100, 40, 4);
        Screens::set<uint8_t>(screens.objects, key, ObjectOffset::style, 2);
        Screens::set<uint8_t>(screens.objects, key, ObjectOffset::trendSlot, view);
        Screens::set<uint16_t>(screens.objects, key, ObjectOffset::keyCode, c.key);
        screens.object(ObjectType::touchRegion, 10, 10, 100, 40, 4);
        screens.layer(0, 2);
        start(screens);
        SystemBlock &block = context().systemBlock;
        block.setU8(zoomAt, c.zoomBefore);
        block.setU32(offsetAt, 40);
        block.setU32(drawnAt, 80);
        block.setU32(SystemAddress::trendSavedOffset + 4 * view, 5);
        block.setU32(SystemAddress::trendSavedDrawn + 4 * view, 6);
        block.setU32(SystemAddress::trendCursorBits, c.cursor ? 1u << view : 0);
        tap(QPoint(30, 20));
        EXPECT_EQ(clicks(), 1u) << c.key;
        EXPECT_EQ(block.u8(zoomAt), c.zoom) << c.key;
        EXPECT_EQ(block.u32(offsetAt), c.offset) << c.key << " " << c.cursor;
        EXPECT_EQ(block.u32(drawnAt), c.drawn) << c.key << " " << c.cursor;
        EXPECT_EQ(block.u32(SystemAddress::trendSavedOffset + 4 * view), c.savedOffset) << c.key;
        EXPECT_EQ(block.u32(SystemAddress::trendSavedDrawn + 4 * view), c.savedDrawn) << c.key;
        EXPECT_EQ(block.u32(SystemAddress::trendCursorBits), c.cursorAfter ? 1u << view : 0u) << c.key;
    }
}

} // namespace

namespace {

// A screen switch ends the touch; the standby layer's quiet entry does not.
TEST_F(TouchTaskTest, FullDrawEndsTheTouch)
{
    struct Case {
        uint32_t mode;
        bool ends;
    };
    for (const Case c : {Case{DrawMode::full, true}, Case{DrawMode::enterNoDialog, true}, Case{DrawMode::enterQuiet, false}}) {
        Screens screens;
        screens.layer(0, 0);
        start(screens);
        touch().pressTouch(QPoint(40, 50));
        touch().releasePending = true;
        touch().swipeDirection = 2;
        panel->project->renderer().drawLayer(0, c.mode);
        EXPECT_EQ(touch().finger().down, !c.ends) << std::hex << c.mode;
        EXPECT_EQ(touch().finger().position.x(), c.ends ? -1 : 40);
        EXPECT_EQ(touch().releasePending, !c.ends);
        EXPECT_EQ(touch().swipeDirection, c.ends ? 0 : 2);
        EXPECT_FALSE(touch().touchReset);   // only a screen with the reset flag asks for that
    }
}


// An action record that assigns `value` to the 32-bit word at `address`.
void setAssign(uint8_t *record, uint32_t address, uint32_t value)
{
    const ObjectRecord action(record);
    action.setStyle(1);   // compute
    action.setValueAddress(address);
    action.setValueType(ValueType::unsigned32);
    action.setFlags(constantOperandFlag);
    action.setOperation(OperationCode::assign);
    action.setOperand(value);
}

// A button with delay 3 leaves its computing action to the delayed-action
// task, which the tick wakes every second: the action runs, its datapoint
// is marked and the button is released on the third run, 3 s later.
TEST_F(TouchTaskTest, DelayedButtonFiresOnTheThirdRunOfItsTask)
{
    Screens screens = buttonScreen(0x10);
    Screens::set<uint16_t>(screens.objects, 0, ObjectOffset::holdDelay, 3);
    Screens::set<uint16_t>(screens.objects, 0, ObjectOffset::actionCountMask, 1);
    const uint32_t action = screens.object(ObjectType::touchAction, 0, 0, 0, 0);
    setAssign(reinterpret_cast<uint8_t *>(screens.objects.data()) + action * 128, 1000, 42);
    Screens::set<uint32_t>(screens.objects, action, ObjectOffset::datapointLink, 0x800000 | 1);
    const QByteArray modbus(2 * 128, '\0');
    start(screens, 0x80, {{"dpmodTR.dat", BlockCodec::packBlock(modbus)}}, 0x80);
    tap(QPoint(20, 20));   // registered at about 0.8 s of panel time
    ASSERT_EQ(context().delayedActions.count(), 1u);
    step(3000 - 800);
    EXPECT_EQ(context().systemBlock.u32(1000), 0u) << "two runs at 1 s and 2 s";
    EXPECT_TRUE(bitOf(SystemAddress::lockBits, 5));
    step(100);
    EXPECT_EQ(context().systemBlock.u32(1000), 42u);
    EXPECT_EQ(context().delayedActions.count(), 0u);
    EXPECT_FALSE(bitOf(SystemAddress::lockBits, 5));
    EXPECT_FALSE(bitOf(SystemAddress::pressedBits, 5));
    const std::vector<int64_t> fired = events.times("delayed 0");
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_GT(fired[0], 3000);
    EXPECT_EQ(events.times("mark modbustr 1"), fired);
}

// A button's entry that comes due while its button is held waits for the
// run after the release.
TEST_F(TouchTaskTest, DelayedActionWaitsWhileItsButtonIsHeld)
{
    Screens screens = buttonScreen(0x10);
    const uint32_t action = screens.object(ObjectType::touchAction, 0, 0, 0, 0);
    start(screens);
    DelayedAction *entry = context().delayedActions.registerKey(0x00060005);
    entry->countdown = 1;
    entry->actionCount = 1;
    entry->actions[0] = action;
    setBitOf(SystemAddress::lockBits, 5);
    DelayedActionTask &task = panel->project->delayedActionTask();
    touch().pressTouch(QPoint(20, 20));
    step(30);
    task.run();
    EXPECT_EQ(context().delayedActions.count(), 1u);
    EXPECT_EQ(entry->countdown, 1);
    EXPECT_TRUE(bitOf(SystemAddress::lockBits, 5));
    touch().releaseTouch();
    step(30);
    task.run();
    EXPECT_EQ(context().delayedActions.count(), 0u);
    EXPECT_FALSE(bitOf(SystemAddress::lockBits, 5));
}

// An action index the object table does not hold is skipped; the entry's
// actions after it still run.
TEST_F(TouchTaskTest, DelayedActionsSkipAnActionPastTheTable)
{
    Screens screens;
    screens.layer(0, 0);
    const uint32_t assignments[2][2] = {{1000, 11}, {1004, 12}};   // objects 0 and 1: address, value
    for (const auto &assignment : assignments) {
        std::array<uint8_t, 128> action{};
        action[ObjectOffset::type] = ObjectType::eventAction;
        setAssign(action.data(), assignment[0], assignment[1]);
        screens.objects.append(reinterpret_cast<const char *>(action.data()), int(action.size()));
    }
    start(screens);
    DelayedAction *entry = context().delayedActions.registerKey(0x00060005);
    entry->countdown = 1;
    entry->actionCount = 3;
    entry->actions = {0, 0xFFFFFF, 1};
    panel->project->delayedActionTask().run();
    EXPECT_EQ(context().delayedActions.count(), 0u);
    EXPECT_EQ(context().systemBlock.u32(1000), 11u);
    EXPECT_EQ(context().systemBlock.u32(1004), 12u) << "the action after the missing one";
}

// The countdown is the panel's 32-bit signed word and each run takes one
// off with its wrap-around: a project countdown of the smallest value wraps
// to the largest and waits; zero and below fire at the next run.
TEST_F(TouchTaskTest, DelayedActionCountdownsWrapAsThirtyTwoBitWords)
{
    Screens screens;
    screens.layer(0, 0);
    start(screens);
    const struct {
        int32_t countdown;
        size_t entriesAfter;
        int32_t countdownAfter;
    } cases[] = {{INT32_MIN, 1, INT32_MAX}, {0, 0, 0}, {-5, 0, 0}, {2, 1, 1}};
    for (const auto &c : cases) {
        DelayedActions &table = context().delayedActions;
        table.clear();
        table.registerKey(9)->countdown = c.countdown;
        panel->project->delayedActionTask().run();
        ASSERT_EQ(table.count(), c.entriesAfter) << c.countdown;
        if (c.entriesAfter > 0) {
            EXPECT_EQ(table.entry(0).countdown, c.countdownAfter) << c.countdown;
        }
    }
}

// Entries fire in table order and the ones behind move up, so the trace
// names the index at the moment of firing; an event trigger's entry shows
// its countdown through its owner and runs its event's computing actions.
TEST_F(TouchTaskTest, DelayedActionsFireInTableOrderAndShowTheirCountdown)
{
    Screens screens;
    const uint32_t trigger = screens.object(ObjectType::touchList, 0, 0, 0, 0);
    screens.layer(0, 0);
    setAssign(reinterpret_cast<uint8_t *>(screens.objects.data()) + trigger * 128, 1004, 0);
    start(screens);
    std::vector<uint8_t> eventBytes(eventRecordSize, 0);
    const EventRecord event(eventBytes.data());
    event.data()[EventOffset::actionCount] = 2;
    event.action(0).setType(ObjectType::eventAction);
    setAssign(event.action(0).data(), 1000, 7);
    event.action(1).setType(ObjectType::eventAction);   // style 0: does not compute
    event.action(1).setValueAddress(1008);
    tables().loadEvents(QByteArray(reinterpret_cast<const char *>(eventBytes.data()), int(eventBytes.size())));

    struct Case {
        int32_t buttonCountdown, eventCountdown;
        std::vector<std::string> traced;       // per run
        std::vector<uint32_t> shownCountdown;  // the owner's word, per run
    };
    const Case cases[] = {
        {1, 2, {"delayed 0", "delayed 0"}, {1, 0}},
        {2, 1, {"delayed 1", "delayed 0"}, {0, 0}},
    };
    for (const Case &c : cases) {
        context().systemBlock.setU32(1000, 0);
        DelayedActions &table = context().delayedActions;
        table.clear();
        table.registerKey(9)->countdown = c.buttonCountdown;
        DelayedAction *entry = table.registerEvent(0);
        entry->countdown = c.eventCountdown;
        entry->actionCount = 2;
        entry->actions = {0, 1};
        entry->owner = trigger;
        for (size_t run = 0; run < 2; ++run) {
            events.clear();
            panel->project->delayedActionTask().run();
            ASSERT_EQ(events.events.size(), 1u);
            EXPECT_EQ(events.events[0], c.traced[run]) << run;
            EXPECT_EQ(context().systemBlock.u32(1004), c.shownCountdown[run]) << run;
        }
        EXPECT_EQ(table.count(), 0u);
        EXPECT_EQ(context().systemBlock.u32(1000), 7u);
        EXPECT_EQ(context().systemBlock.u32(1008), 0u);
    }
}

} // namespace
