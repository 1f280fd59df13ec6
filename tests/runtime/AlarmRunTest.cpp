// Alarms on a running panel: the alarm bar (its geometry by panel width, the
// alarm it shows, its buttons, its beep), the redraw queue's alarm entries,
// the alarm list's state bits and the list's keys with the PIN pop-up.
#include "PanelRun.h"
#include "TraceRecorder.h"

#include "data/Conditions.h"
#include "package/BlockCodec.h"
#include "touch/AlarmKeys.h"

#include <QtEndian>
#include <algorithm>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vela {
namespace {

constexpr uint32_t watched = 100;                  // condition i watches the byte at watched + i
constexpr uint32_t workArea = SystemAddress::entryText;
constexpr uint32_t navy = 0xFF000080;
constexpr uint32_t listLayer = 1, editorLayer = 2, pinLayer = 3, standbyLayer = 4;

// Alarm groups of `conditions` each: condition i is true while the byte at
// watched + i is 1.
using AlarmTable = std::vector<uint8_t>;

QByteArray bytesOf(const std::vector<uint8_t> &records)
{
    return QByteArray(reinterpret_cast<const char *>(records.data()), int(records.size()));
}

AlarmTable alarmTable(uint32_t groups, uint32_t conditions)
{
    AlarmTable table(groups * alarmRecordSize, 0);
    for (uint32_t g = 0; g < groups; ++g) {
        const AlarmRecord record(table.data() + g * alarmRecordSize);
        record.setConditionCount(conditions);
        std::memcpy(record.data(), g == 0 ? "Heating" : "Ventilation", g == 0 ? 7 : 11);
        for (uint32_t i = 0; i < conditions; ++i) {
            const ObjectRecord c = record.condition(i);
            c.setType(ObjectType::condition);
            c.setValueAddress(watched + i);
            c.setValueType(ValueType::unsigned8);
            c.setFlags(ConditionFlag::compareConstant);
            c.setCompareValue(1);
            c.setColour(0xFFFFFF00);
            std::memcpy(record.text(i), "Pump fault", 10);
        }
    }
    return table;
}

class AlarmRunTest : public ::testing::Test {
protected:
    // A panel of `width` x 272 with the alarm table; layers: 0 a plain
    // screen, 1 the alarm list (object 90 a list text of kind 253), 2 the
    // enable editor, 3 the PIN pop-up, 4 standby.
    void start(const AlarmTable &alarms, int width = 480)
    {
        QByteArray settings = settingsMember();
        qToLittleEndian<uint32_t>(uint32_t(width), settings.data() + SettingsOffset::panelWidth);
        qToLittleEndian<uint32_t>(272, settings.data() + SettingsOffset::panelHeight);
        panel = std::make_unique<PanelRun>(packPackage({{"settings.dat", settings},
                                                        {"alarming.dat", BlockCodec::packBlock(bytesOf(alarms))}}));
        panel->project->setTrace(&events);
        ASSERT_TRUE(panel->start());
        std::vector<uint8_t> objects(91 * objectRecordSize, 0);
        ObjectRecord list(objects.data() + 90 * objectRecordSize);
        list.setType(ObjectType::listText);
        list.setCount(253);
        std::vector<uint8_t> layers(5 * layerRecordSize, 0);
        for (uint32_t k = 0; k < 5; ++k) {
            LayerRecord layer(layers.data() + k * layerRecordSize);
            layer.setLayerFlags(LayerFlag::clearFrame);
            layer.setClearColour(0xFF000000);
            layer.setDialogAddress(workArea);
            if (k == listLayer || k == editorLayer)
                layer.setObjectCount(91);
        }
        tables().loadObjects(bytesOf(objects));
        tables().loadLayers(bytesOf(layers));
        panel->advance(160);   // the start screen is drawn in full
        events.clear();
    }
    void pass() { panel->advance(150); }
    void setValue(uint32_t i, uint8_t v) { context().systemBlock.setU8(watched + i, v); }
    uint32_t pixel(int x, int y) { return context().canvas.frameBuffer()[y * context().panelWidth + x]; }
    uint32_t word(uint32_t k) { return context().systemBlock.u32(workArea + 4 * k); }
    void setWord(uint32_t k, uint32_t v) { context().systemBlock.setU32(workArea + 4 * k, v); }
    PanelContext &context() { return panel->project->context(); }
    ProjectTables &tables() { return panel->project->tables(); }
    Alarming &alarming() { return panel->project->alarming(); }
    ScreenNavigator &navigator() { return panel->project->navigator(); }
    LayerRecord layer(uint32_t k) { return *tables().runtimeRecords().layer(k); }
    AlarmRecord group(AlarmTable &table, uint32_t g) { return AlarmRecord(table.data() + g * alarmRecordSize); }
    void key(uint16_t code) { panel->project->alarmKeys().alarmKey(layer(navigator().currentLayer()), code); }

    TraceRecorder events{TraceKind::sounds, TraceKind::alarms, TraceKind::layers};
    std::unique_ptr<PanelRun> panel;
};

// The bar's height and its buttons by panel width; at the bottom its top
// edge is the panel height - 1 - the bar height.
TEST_F(AlarmRunTest, TheBarsGeometryFollowsThePanelWidth)
{
    struct Case {
        int width;
        int height;
        int infoX, moveX;   // a point inside each button
    };
    for (const Case c : {Case{480, 52, 400, 450}, Case{800, 52, 720, 770}, Case{1024, 62, 940, 990},
                         Case{640, 52, 560, 610}}) {
        for (const uint8_t atTop : {0, 1}) {
            AlarmTable alarms = alarmTable(1, 1);
            group(alarms, 0).setBarAtTop(atTop);
            start(alarms, c.width);
            setValue(0, 1);
            pass();
            ASSERT_EQ(alarming().barState().shown, 1u) << c.width;
            const int top = atTop ? 0 : 272 - 1 - c.height;
            EXPECT_EQ(pixel(0, top), navy) << c.width;
            EXPECT_EQ(pixel(0, top + c.height), navy) << c.width << " the bar's last row";
            EXPECT_NE(pixel(0, atTop ? top + c.height + 1 : top - 1), navy) << c.width << " just outside";
            EXPECT_EQ(pixel(2, top + 2), navy) << "inside the outline";
            EXPECT_EQ(pixel(1, top + 2), 0xFFFFFFFF) << "the outline";
            const TouchMaps &maps = panel->project->touch();
            EXPECT_EQ(maps.hitAt(QPoint(c.infoX, top + 20)), alarmBarInfoId) << c.width;
            EXPECT_EQ(maps.hitAt(QPoint(c.moveX, top + 20)), alarmBarMoveId) << c.width;
            EXPECT_EQ(maps.hitAt(QPoint(c.moveX, top + 5)), 0) << c.width << " above the buttons";
        }
    }
}

// Of priorities 20 and 5 the bar shows 5, drawn as "005" in that alarm's colour.
TEST_F(AlarmRunTest, TheBarShowsTheLowestPriorityAsThreeDigits)
{
    AlarmTable alarms = alarmTable(2, 1);
    group(alarms, 0).setPriority(0, 20);
    group(alarms, 1).setPriority(0, 5);
    group(alarms, 0).condition(0).setColour(0xFF00FF00);
    group(alarms, 1).condition(0).setColour(0xFFFF8000);
    start(alarms);
    setValue(0, 1);
    pass();
    EXPECT_EQ(alarming().barState().alarm, 1u) << "the group of the priority 5 alarm";

    // The same digits drawn on a canvas of their own.
    SystemBlock block;
    PanelCanvas expected(480, 272, block.data());
    expected.font = &panel->project->graphics().systemFont;
    expected.clear(navy);
    expected.colour = 0xFFFF8000;
    const int top = 272 - 1 - 52;
    expected.drawText(16, top + 18, "005");
    int inked = 0;
    for (int y = top + 10; y < top + 45; ++y)
        for (int x = 10; x < 60; ++x) {
            ASSERT_EQ(pixel(x, y), expected.frameBuffer()[y * 480 + x]) << x << "," << y;
            inked += pixel(x, y) == 0xFFFF8000;
        }
    EXPECT_GT(inked, 20) << "the digits are there";
}

// Every 33rd drawing beeps when the alarm asks for it; with option bit 1
// that drawing counts as not drawn.
TEST_F(AlarmRunTest, TheBarBeepsOnEvery33rdDrawing)
{
    AlarmTable alarms = alarmTable(1, 1);
    group(alarms, 0).setAlarmOptions(0, AlarmOption::beep | AlarmOption::beepHidesBar);
    start(alarms);
    setValue(0, 1);
    alarming().evaluateAlarms();
    std::vector<int> hidden;
    for (int drawing = 1; drawing <= 66; ++drawing) {
        events.clear();
        const AlarmBarResult result = panel->project->alarmViews().drawAlarmBar();
        if (result == AlarmBarResult::drawnHidden)
            hidden.push_back(drawing);
        const bool beeped = events.events == std::vector<std::string>{"tone 1500 1000"};
        EXPECT_EQ(beeped, drawing % 33 == 0) << drawing;
    }
    EXPECT_EQ(hidden, (std::vector<int>{33, 66}));
}

// A pass whose bar may beep is never skipped: a panel that skips repeated
// passes beeps at the same passes as one that runs them all. A bar that
// does not beep lets the passes repeat.
TEST_F(AlarmRunTest, TheBarBeepsInStepWhenRepeatedPassesAreSkipped)
{
    std::vector<int> beeps[2];
    for (const uint32_t options : {0u, AlarmOption::beep, AlarmOption::beepHidesBar}) {
        AlarmTable alarms = alarmTable(1, 1);
        group(alarms, 0).setAlarmOptions(0, options);
        for (const bool skipping : {false, true}) {
            start(alarms);
            if (skipping)
                panel->project->skipRepeatedPasses();
            setValue(0, 1);
            panel->project->panelChanged();
            int repeats = 0;
            beeps[skipping].clear();
            for (int k = 0; k < 70; ++k) {
                events.clear();
                pass();
                repeats += panel->project->renderer().passRepeats();
                if (std::count(events.events.begin(), events.events.end(), "tone 1500 1000") != 0)
                    beeps[skipping].push_back(k);
            }
            EXPECT_EQ(repeats != 0, options == 0) << options;
        }
        EXPECT_EQ(beeps[0].size(), options == AlarmOption::beep ? 2u : 0u) << options;
        EXPECT_EQ(beeps[1], beeps[0]) << options;
    }
}

// The queue's alarm entry shows the bar; acknowledging the group's entries
// takes it away again and the screen is drawn anew, restarting the idle
// counting.
TEST_F(AlarmRunTest, AcknowledgingAllEntriesRemovesTheBar)
{
    start(alarmTable(1, 2));
    setValue(0, 1);
    setValue(1, 1);
    pass();
    EXPECT_EQ(alarming().barState().shown, 1u);
    EXPECT_EQ(events.events, (std::vector<std::string>{"alarm come 0 0", "alarm come 0 1"}));
    events.clear();
    IdleState &idle = panel->project->idleState();
    idle.homeIdle = idle.standbyIdle = idle.saverIdle = 9;

    alarming().acknowledgeEntry(0);
    pass();
    EXPECT_EQ(alarming().barState().shown, 1u) << "one unacknowledged entry is left";
    EXPECT_EQ(pixel(0, 271), navy);
    alarming().acknowledgeGroup(0);
    pass();
    EXPECT_EQ(alarming().barState().shown, 0u);
    EXPECT_EQ(pixel(0, 271), 0xFF000000u) << "the screen was drawn without the bar";
    EXPECT_EQ(idle.homeIdle + idle.standbyIdle + idle.saverIdle, 0u);
    EXPECT_EQ(events.events.back(), "layer 0");
    events.clear();
    pass();
    EXPECT_EQ(events.events, std::vector<std::string>{}) << "no more screen draws";
}

// A pop-up gets the alarm check without the bar.
TEST_F(AlarmRunTest, APopupEvaluatesWithoutTheBar)
{
    start(alarmTable(1, 1));
    layer(listLayer).setLayerFlags(LayerFlag::popup);
    navigator().gotoLayer(listLayer, DrawMode::full);
    setValue(0, 1);
    pass();
    EXPECT_EQ(alarming().logCount(), 1u);
    EXPECT_EQ(alarming().barState().shown, 0u);
}

// The list's work area after a drawing: the state bits, the first line shown,
// the selected entry's identifier and the group's access level.
TEST_F(AlarmRunTest, TheListWritesItsStateBits)
{
    struct Case {
        const char *what;
        uint32_t group, selected, first, options;
        bool acknowledgeSelected;
        uint32_t state, firstAfter, selectedId;
    };
    // Group 0 has the entries 0, 1, 2 (newest first: 2, 1, 0), group 1 none.
    const Case cases[] = {
        {"newest selected", 0, 0, 0, 2, false, 0x1 | 0x4, 0, 2},
        {"oldest selected: the last line", 0, 2, 0, 2, false, 0x1 | 0x8, 0, 0},
        {"acknowledged", 0, 1, 0, 2, true, 0x1 | 0x10, 0, 1},
        {"no group keys", 0, 1, 0, 0, false, 0x3, 0, 1},
        {"empty group, the last", 1, 0, 0, 2, false, 0x2 | 0x4 | 0x8 | 0x10 | 0x20, 0, 0xDEAD},
        {"first line follows the selection", 0, 9, 0, 2, false, 0x1, 2, 0xDEAD},
        {"selection above the first line", 0, 1, 2, 2, false, 0x1, 1, 1},
        {"enable editor", 0, 0, 0, 0x80000002, false, 0xFFFFFFFC, 0, 0xDEAD},
    };
    for (const Case &c : cases) {
        AlarmTable alarms = alarmTable(2, 2);
        group(alarms, 0).setAcknowledgeLevel(3);
        start(alarms);
        alarming().setEnableBits(1, 0);
        for (int n = 0; n < 3; ++n) {
            setValue(0, 1);
            alarming().evaluateAlarms();
            setValue(0, 0);
            alarming().evaluateAlarms();
        }
        ASSERT_EQ(alarming().logCount(), 3u);
        if (c.acknowledgeSelected)
            alarming().acknowledgeEntry(c.selectedId);
        layer(listLayer).setDialogOptions(c.options);
        setWord(0, c.group);
        setWord(2, c.selected);
        setWord(3, c.first);
        setWord(4, 0xDEAD);
        panel->project->renderer().drawLayer(listLayer, 90);
        EXPECT_EQ(word(1), c.state) << c.what;
        EXPECT_EQ(word(3), c.firstAfter) << c.what;
        EXPECT_EQ(word(4), c.selectedId) << c.what;
        if (!(c.options & 0x80000000)) {
            EXPECT_EQ(word(5), c.group == 0 ? 3u : 0u) << c.what;
        }
    }
}

// Keys 200..205 page and acknowledge; 204 and 205 ask for the PIN when the
// group's level is not granted and a code guards it.
TEST_F(AlarmRunTest, TheListKeysPageAndAcknowledge)
{
    AlarmTable alarms = alarmTable(2, 1);
    group(alarms, 1).setAcknowledgeLevel(2);
    start(alarms);
    context().settings.setAccessCode(2, 4711);
    alarming().setEnableBits(1, 0);   // entries 0 and 1, both of group 0
    for (int n = 0; n < 2; ++n) {
        setValue(0, 1);
        alarming().evaluateAlarms();
        setValue(0, 0);
        alarming().evaluateAlarms();
    }
    navigator().gotoLayer(listLayer, DrawMode::full);
    setWord(0, 0);

    key(AlarmKey::previousGroup);
    EXPECT_EQ(word(0), 0u) << "no group before the first";
    key(AlarmKey::nextLine);
    EXPECT_EQ(word(2), 1u);
    key(AlarmKey::nextLine);
    EXPECT_EQ(word(2), 1u) << "the group has two entries";
    EXPECT_EQ(word(4), 0u) << "object 90 redrawn: the selected entry is the older one";
    key(AlarmKey::acknowledge);
    EXPECT_NE(alarming().entry(0).acknowledgeTime, 0u);
    EXPECT_EQ(alarming().entry(1).acknowledgeTime, 0u);
    key(AlarmKey::previousLine);
    EXPECT_EQ(word(2), 0u);
    key(AlarmKey::nextGroup);
    EXPECT_EQ(word(0), 1u);
    EXPECT_EQ(word(2), 0u);
    key(AlarmKey::nextGroup);
    EXPECT_EQ(word(0), 1u) << "no group after the last";
    key(AlarmKey::previousGroup);
    EXPECT_EQ(word(0), 0u);
    EXPECT_EQ(word(5), 0u);
    key(AlarmKey::acknowledgeAll);
    EXPECT_NE(alarming().entry(1).acknowledgeTime, 0u);

    // Group 1 asks for level 2.
    key(AlarmKey::nextGroup);
    EXPECT_EQ(word(5), 2u);
    setWord(6, 0x5A5A);
    key(AlarmKey::acknowledgeAll);
    EXPECT_EQ(navigator().currentLayer(), pinLayer) << "the PIN pop-up instead";
    const ConstLayerRecord pin = *tables().screens().layer(pinLayer);
    EXPECT_EQ(pin.grantedLayer(), listLayer);
    EXPECT_TRUE(pin.layerFlags() & LayerFlag::alwaysReturn);
    EXPECT_EQ(context().systemBlock.u32(SystemAddress::savedObjectState + 4 * 0), 1u) << "the list's work area saved";
    EXPECT_EQ(context().systemBlock.u32(SystemAddress::savedObjectState + 4 * 6), 0x5A5Au);

    // Closing the pop-up brings the list and its work area back.
    navigator().closeInputScreen(*tables().runtimeRecords().layer(pinLayer));
    EXPECT_EQ(navigator().currentLayer(), listLayer);
    EXPECT_EQ(word(0), 1u);
    navigator().login(2);
    events.clear();
    key(AlarmKey::acknowledgeAll);
    EXPECT_EQ(navigator().currentLayer(), listLayer);
    EXPECT_EQ(events.events, std::vector<std::string>{}) << "group 1 has no entries to acknowledge";
}

// Key 206 sets up the next screen as the enable editor of the group; there
// it stores the edited bits and goes back.
TEST_F(AlarmRunTest, TheEnableEditorKey)
{
    start(alarmTable(2, 3));
    layer(listLayer).setDialogOptions(2);
    layer(listLayer).setOriginX(5);
    navigator().gotoLayer(listLayer, DrawMode::full);
    setWord(0, 1);
    alarming().setEnableBits(1, 0x6);

    key(AlarmKey::enableEditor);
    ASSERT_EQ(navigator().currentLayer(), editorLayer);
    const ConstLayerRecord editor = *tables().screens().layer(editorLayer);
    EXPECT_EQ(editor.dialogOptions(), 0x80000002u);
    EXPECT_EQ(editor.dialogAddress(), workArea);
    EXPECT_EQ(editor.originX(), 5);
    EXPECT_EQ(editor.accessLevel(), 0);
    EXPECT_EQ(word(6), 0x6u) << "the editor starts from the group's bits";
    EXPECT_EQ(word(1), 0xFFFFFFF8u) << "three conditions";

    setWord(6, 0x1);
    key(AlarmKey::enableEditor);
    EXPECT_EQ(alarming().enableBits(1), 0x1u);
    EXPECT_EQ(alarming().enableBits(0), 0xFFFFFFFFu);
    EXPECT_EQ(navigator().currentLayer(), listLayer);
}

// The keys reach the list through the screen actions' key objects.
TEST_F(AlarmRunTest, KeyObjectsOfTheScreenReachTheList)
{
    start(alarmTable(2, 1));
    navigator().gotoLayer(listLayer, DrawMode::full);
    ObjectRecord keyObject = *tables().runtimeRecords().object(0);
    keyObject.setType(ObjectType::touchAction);
    keyObject.setStyle(2);
    keyObject.setKeyCode(AlarmKey::nextGroup);
    SendBatch batch{touchBatchCaps};
    ScreenActions actions(context(), tables(), navigator(), panel->project->datapoints(),
                          panel->project->eventPerformer(), panel->project->sound(), panel->project->alarmKeys(),
                          panel->project->editorKeys(), panel->project->samplings());
    actions.actionObject(0, batch);
    EXPECT_EQ(word(0), 1u);
}

} // namespace
} // namespace vela
