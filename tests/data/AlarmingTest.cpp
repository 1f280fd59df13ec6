// The alarming unit on alarm records built in the test: comes and goes, the
// log's discard, the alarm test, network alarm input and output records,
// indirect texts, enable bits, acknowledgement, the bar's entry, the beep
// count and the report text.
#include "TraceRecorder.h"
#include "data/Alarming.h"
#include "data/Conditions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vela {
namespace {

constexpr uint32_t value = 100;      // the watched value's address
constexpr int64_t start = 1765711800; // 2025-12-14 11:30:00 UTC

class AlarmingTest : public ::testing::Test {
protected:
    // The report tests compare wall-clock texts such as 11:31:00, which agree with `start` only
    // while local time is UTC. Setting the zone here keeps the expected strings valid on a machine
    // in another zone.
    void SetUp() override { setenv("TZ", "UTC", 1); }

    // Group records; condition i of group g compares the byte at `value` + i
    // with 1 (equal) unless changed.
    void groups(uint32_t count, uint32_t conditions = 1)
    {
        // Everything is zeroed first, so a test sets its options, priorities and texts after this
        // call; what was written earlier is lost. The assignment may also move the storage, which
        // leaves record views taken before it dangling.
        table.assign(count * alarmRecordSize, 0);
        for (uint32_t g = 0; g < count; ++g) {
            record(g).setConditionCount(conditions);
            for (uint32_t i = 0; i < conditions; ++i) {
                const ObjectRecord c = condition(g, i);
                c.setType(ObjectType::condition);
                // Condition i of every group watches the same byte, so with two groups setValue(0,
                // 1) raises condition 0 of both.
                c.setValueAddress(value + i);
                c.setValueType(ValueType::unsigned8);
                c.setFlags(ConditionFlag::compareConstant);
                c.setCompareValue(1);
                c.setColour(0xFFFF0000);
            }
        }
    }
    AlarmRecord record(uint32_t g) { return AlarmRecord(table.data() + g * alarmRecordSize); }
    ObjectRecord condition(uint32_t g, uint32_t i) { return record(g).condition(i); }
    void setText(uint32_t g, uint32_t i, const char *text)
    {
        // No terminator is copied. A text shorter than alarmTextLength ends because groups() left
        // zeros behind it; a second, shorter text in the same place would keep the tail of the
        // first.
        std::memcpy(record(g).text(i), text, std::min(std::strlen(text), alarmTextLength));
    }
    // The tables loaded and the alarm list prepared.
    Alarming &init()
    {
        // QByteArray copies the bytes here, so a later change to `table` does not reach the unit.
        // Block values, panel flags and the clock may still change after init(), and the tests
        // rely on that.
        project.loadAlarms(QByteArray(reinterpret_cast<const char *>(table.data()), int(table.size())));
        // A new unit means an empty log and a new first pass. The block, settings, clock and trace
        // belong to the fixture and keep their contents when a test calls init() in a loop.
        unit = std::make_unique<Alarming>(project, block, settings, clock, &trace);
        unit->initAlarms();
        return *unit;
    }
    void setValue(uint32_t i, uint8_t v) { block.setU8(value + i, v); }

    std::vector<uint8_t> table;   // the alarm records
    ProjectTables project;
    SystemBlock block;
    PanelSettings settings;
    // The clock is set in Unix seconds but advance() takes milliseconds: after advance(5000) the
    // next time stamp is start + 5.
    ManualClock clock{start};
    TraceRecorder trace{TraceKind::alarms};
    // Declared last so that it is destroyed first, while the tables, block, settings, clock and
    // trace it was built on still exist.
    std::unique_ptr<Alarming> unit;
};

TEST_F(AlarmingTest, AConditionTrueAtTheFirstPassGivesOneEntryThatGoesWhenFalse)
{
    groups(1);
    // Set before the unit exists, so the first pass finds the condition already true without
    // having seen it change from false.
    setValue(0, 1);
    Alarming &alarms = init();
    EXPECT_TRUE(alarms.evaluateAlarms());
    clock.advance(5000);
    EXPECT_FALSE(alarms.evaluateAlarms()) << "staying true gives nothing new";
    ASSERT_EQ(alarms.logCount(), 1u);
    // The clock stands at start + 5 by now, so this also shows that the second pass left the come
    // time alone. A goTime of 0 marks an alarm that has not gone yet.
    EXPECT_EQ(alarms.entry(0).comeTime, uint32_t(start));
    EXPECT_EQ(alarms.entry(0).goTime, 0u);
    EXPECT_EQ(alarms.entry(0).value, 1u);
    EXPECT_EQ(alarms.entry(0).colour, 0xFFFF0000u);
    EXPECT_EQ(alarms.activeBits(0), 1u);

    setValue(0, 0);
    EXPECT_TRUE(alarms.evaluateAlarms());
    ASSERT_EQ(alarms.logCount(), 1u);
    EXPECT_EQ(alarms.entry(0).goTime, uint32_t(start + 5));
    EXPECT_EQ(alarms.entry(0).acknowledgeTime, 0u);
    EXPECT_EQ(alarms.activeBits(0), 0u);
    EXPECT_EQ(trace.events, (std::vector<std::string>{"alarm come 0 0", "alarm go 0 0"}));
}

TEST_F(AlarmingTest, The2017thAlarmLeaves1985Entries)
{
    groups(1);
    Alarming &alarms = init();
    // Each round adds one entry, because the value falls back to 0 and the next 1 counts as a new
    // come. Rounds 0 to 2015 fill the log with 2016 entries; the last round finds it full, drops
    // 32 and adds one: 2016 - 32 + 1 = 1985.
    for (int n = 0; n < 2017; ++n) {
        setValue(0, 1);
        alarms.evaluateAlarms();
        setValue(0, 0);
        alarms.evaluateAlarms();
        if (n == 2015) {
            EXPECT_EQ(alarms.logCount(), 2016u);
        }
    }
    ASSERT_EQ(alarms.logCount(), 1985u) << "1984 survivors and the new one";
    // Ids keep counting while positions shift. Position p now holds id p + 32, so position 1983
    // holds 2015 and position 1984 holds 2016.
    EXPECT_EQ(alarms.entry(0).id, 32u) << "the 32 oldest were discarded";
    EXPECT_EQ(alarms.entry(1983).id, 2015u);
    EXPECT_EQ(alarms.entry(1984).id, 2016u);
    EXPECT_NE(alarms.entry(1984).goTime, 0u) << "the newest went and found its entry";
}

// The right operand is read with the left operand's type; float, signed and
// unsigned order by the left type, equality and the bit tests by the patterns.
TEST_F(AlarmingTest, TheAlarmTestReadsBothOperandsWithTheLeftType)
{
    struct Case {
        const char *what;
        uint8_t type;
        uint8_t op;
        bool constant;
        uint32_t left, right;   // the words at 200 and 204, or the constant
        bool comes;
    };
    // Some results follow from the stored bytes. 0x1234 cut to 8 bits is 0x34; the word 0x507 at
    // 204 has 7 as its first byte, which is all an unsigned8 read takes; 0x0100 and 0x0300 share
    // bit 8.
    const Case cases[] = {
        {"signed 8 below", ValueType::signed8, ConditionOperator::less, true, 0xFF, 0, true},   // -1 < 0
        {"unsigned 8 not below", ValueType::unsigned8, ConditionOperator::less, true, 0xFF, 0, false},
        {"constant cut to 8 bits", ValueType::unsigned8, ConditionOperator::equal, true, 0x34, 0x1234, true},
        {"float greater", ValueType::float32, ConditionOperator::greater, true, bitsFromFloat(2.5f),
         bitsFromFloat(-1.0f), true},
        {"address read with the left type", ValueType::unsigned8, ConditionOperator::equal, false, 7, 0x507, true},
        {"bits", ValueType::unsigned16, ConditionOperator::anyBits, true, 0x0100, 0x0300, true},
        {"text type compares 0 with 0", ValueType::text, ConditionOperator::equal, true, 5, 6, true},
        // Equality compares the 32-bit patterns, as conditions do.
        {"float -0 is not 0", ValueType::float32, ConditionOperator::notEqual, true, 0x80000000, 0, true},
        {"float NaN equals its own bits", ValueType::float32, ConditionOperator::equal, true, 0x7FC00001,
         0x7FC00001, true},
        {"float NaN of other bits", ValueType::float32, ConditionOperator::equal, false, 0x7FC00001,
         0x7FC00002, false},
    };
    for (const Case &c : cases) {
        groups(1);
        const ObjectRecord cond = condition(0, 0);
        cond.setValueAddress(200);
        cond.setValueType(c.type);
        cond.setValueType2(ValueType::unsigned32);   // ignored: the left type reads both
        cond.setConditionOperator(c.op);
        cond.setFlags(c.constant ? ConditionFlag::compareConstant : 0);
        // The right operand goes both into the record and into the block at 204, so the flag alone
        // decides where it is read from.
        cond.setCompareValue(c.right);
        cond.setValueAddress2(204);
        block.setU32(200, c.left);
        block.setU32(204, c.right);
        Alarming &alarms = init();
        alarms.evaluateAlarms();
        // A condition that is true at the first pass is logged at once, so the entry count stands
        // for the result of the comparison.
        EXPECT_EQ(alarms.logCount(), c.comes ? 1u : 0u) << c.what;
    }
}

// %[ddddd] names the 32 bytes at ddddd; 65501 or more gives an empty text.
TEST_F(AlarmingTest, IndirectTextsReadTheBlockBelowTheirLimit)
{
    struct Case {
        const char *text;
        std::string shown;
    };
    // 65500 is the highest address that still gives a text; its 32 bytes end at 65531. 65501 and
    // 99999 are well formed and give an empty text, whereas 0030x is not five digits and is shown
    // as written.
    const Case cases[] = {{"Pump fault", "Pump fault"},
                          {"%[00300]", "Window open"},
                          {"%[65500]", "end of the system area"},
                          {"%[65501]", ""},
                          {"%[99999]", ""},
                          {"%[0030x]", "%[0030x]"}};
    for (const Case &c : cases) {
        groups(1);
        setText(0, 0, c.text);
        block.setText(300, "Window open", 32);
        block.setText(65500, "end of the system area", 32);
        setValue(0, 1);
        Alarming &alarms = init();
        alarms.evaluateAlarms();
        ASSERT_EQ(alarms.logCount(), 1u);
        EXPECT_EQ(std::string(alarms.entry(0).text.data()), c.shown) << c.text;
    }
}

TEST_F(AlarmingTest, OnlyEnabledConditionsAreEvaluated)
{
    groups(1, 2);
    setValue(0, 1);
    setValue(1, 1);
    Alarming &alarms = init();
    EXPECT_EQ(alarms.enableBits(0), 0xFFFFFFFFu) << "all enabled at start-up";
    // Mask bit i stands for condition i, so 0x2 keeps condition 1 and switches condition 0 off.
    // Both values are 1, which leaves the mask to decide which entry appears.
    alarms.setEnableBits(0, 0x2);
    alarms.evaluateAlarms();
    ASSERT_EQ(alarms.logCount(), 1u);
    EXPECT_EQ(alarms.entry(0).condition, 1u);
    alarms.setEnableBits(7, 0);   // past the groups: nothing
}

// A network alarm input: each new update counter gives an entry from the
// record, which goes at the next pass. An output record announces the come
// and the go while a LON transport is set.
TEST_F(AlarmingTest, NetworkAlarmRecordsInAndOut)
{
    constexpr uint32_t input = 1000, output = 2000;
    for (const bool lon : {true, false}) {
        // Both rounds share the block. Without clearing it, the input's counter would already be 1
        // when the second unit starts, and writing 1 again would be no update.
        std::fill(block.data(), block.data() + SystemBlock::size, uint8_t(0));
        groups(1);
        record(0).setAlarmOptions(0, AlarmOption::networkInput | AlarmOption::networkOutput);
        record(0).setOutputAddress(0, output);
        condition(0, 0).setValueAddress(input);
        settings.setProtocolFlags(lon ? ProtocolFlag::lonIp : 0);
        block.setU32(input + 0, 77);                 // value
        block.setU32(input + 4, 0x1FF);              // priority: the low byte
        block.setU32(input + 8, 1000);               // [s since 2000]
        block.setText(input + 20, "Boiler pressure low!", 20);
        // Offset 40 directly follows the 20 characters at offsets 20 to 39, so the text read from
        // the record has 21 characters.
        block.setU8(input + 40, 'X');
        // A start value other than 0 shows that the counter is incremented and not set: 41 becomes
        // 42 at the come and 43 at the go.
        block.setU32(output + 16, 41);               // the output's counter
        Alarming &alarms = init();
        EXPECT_FALSE(alarms.evaluateAlarms()) << "counter as before: no notification";
        block.setU32(input + 16, 1);
        EXPECT_TRUE(alarms.evaluateAlarms());
        ASSERT_EQ(alarms.logCount(), 1u);
        const AlarmEntry &entry = alarms.entry(0);
        EXPECT_EQ(entry.priority, 0xFF);
        EXPECT_EQ(entry.value, 77u);
        // The come time is taken from the record, converted from seconds since 2000. The go time
        // further down comes from the panel clock instead.
        EXPECT_EQ(entry.comeTime, uint32_t(networkTimeBase + 1000));
        EXPECT_EQ(std::string(entry.text.data()), "Boiler pressure low!X");
        if (lon) {
            EXPECT_EQ(block.u32(output + 0), 1u);
            // The output carries the top two bits of the 8-bit priority: 0xFF >> 6 is 3.
            EXPECT_EQ(block.u32(output + 4), 0xFFu >> 6);
            EXPECT_EQ(block.u32(output + 8), 1000u);
            EXPECT_EQ(block.u32(output + 16), 42u);
            EXPECT_EQ(std::string(reinterpret_cast<const char *>(block.data() + output + 20), 21),
                      std::string("Boiler pressure low!X", 21));
            EXPECT_EQ(block.u8(output + 41), 0);
        } else {
            EXPECT_EQ(block.u32(output + 0), 0u) << "no LON transport: no output";
            EXPECT_EQ(block.u32(output + 16), 41u);
        }

        clock.advance(3000);
        EXPECT_TRUE(alarms.evaluateAlarms()) << "the entry goes at the next pass";
        EXPECT_EQ(alarms.entry(0).goTime, uint32_t(start + 3));
        EXPECT_FALSE(alarms.evaluateAlarms());
        if (lon) {
            EXPECT_EQ(block.u32(output + 0), 0u);
            EXPECT_EQ(block.u32(output + 8), uint32_t(start + 3 - networkTimeBase));
            EXPECT_EQ(block.u32(output + 16), 43u);
            EXPECT_EQ(block.u8(output + 20), 0);
        }
        // The clock outlives the round, and the next one expects its go time at start + 3 again.
        clock.set(start);
    }
}

// Records that pass the end of the block are never read nor written.
TEST_F(AlarmingTest, NetworkRecordsPastTheBlockAreLeftAlone)
{
    groups(1);
    record(0).setAlarmOptions(0, AlarmOption::networkInput | AlarmOption::networkOutput);
    condition(0, 0).setValueAddress(SystemBlock::size - 41);
    record(0).setOutputAddress(0, 0xFFFFFFF0u);
    settings.setProtocolFlags(ProtocolFlag::lonFt);
    // The word starts at size - 28, so its top byte 0x01 lands on size - 25. That is offset 16 of
    // the input record, where its update counter would be.
    block.setU32(SystemBlock::size - 41 + 16 - 3, 0x01000000);   // garbage near the end
    Alarming &alarms = init();
    EXPECT_FALSE(alarms.evaluateAlarms());
    EXPECT_EQ(alarms.logCount(), 0u);
}

TEST_F(AlarmingTest, AcknowledgingAndTheBarEntry)
{
    groups(2, 2);
    record(0).setPriority(0, 20);
    record(0).setPriority(1, 5);
    record(1).setPriority(0, 5);
    record(1).setPriority(1, 30);
    record(0).setAlarmOptions(1, AlarmOption::acknowledgeOnGo);
    Alarming &alarms = init();
    setValue(0, 1);
    alarms.evaluateAlarms();   // group 0 cond 0 (20), group 1 cond 0 (5): ids 0, 1
    setValue(1, 1);
    alarms.evaluateAlarms();   // group 0 cond 1 (5), group 1 cond 1 (30): ids 2, 3
    ASSERT_EQ(alarms.logCount(), 4u);
    // A lower number is more urgent, and among equals the newest entry wins. barEntry() returns a
    // position, or -1 when nothing is left to acknowledge, so the cast is valid only while an
    // unacknowledged entry exists.
    EXPECT_EQ(alarms.entry(size_t(alarms.barEntry())).id, 2u) << "priority 5, the newest of the two";

    alarms.acknowledgeEntry(2);
    EXPECT_EQ(alarms.entry(size_t(alarms.barEntry())).id, 1u);
    // Group 1 owns ids 1 and 3. With id 2 acknowledged before, id 0 with priority 20 is the one
    // left for the bar.
    alarms.acknowledgeGroup(1);
    EXPECT_EQ(alarms.entry(size_t(alarms.barEntry())).id, 0u);
    alarms.acknowledgeEntry(999);   // no such entry: nothing
    alarms.acknowledgeGroup(0);
    EXPECT_EQ(alarms.barEntry(), -1) << "every entry acknowledged";
    EXPECT_EQ(trace.events.back(), "alarm ack 2") << "entries acknowledged again are traced again";

    // Entry 2 belongs to the condition with acknowledgeOnGo. It was already acknowledged at
    // `start`, and its going replaces that time with start + 2.
    setValue(1, 0);
    clock.advance(2000);
    alarms.evaluateAlarms();
    EXPECT_EQ(alarms.entry(2).acknowledgeTime, uint32_t(start + 2)) << "acknowledged when it goes";
}

TEST_F(AlarmingTest, EveryThirtyThirdDrawingMayBeep)
{
    groups(1);
    Alarming &alarms = init();
    std::vector<int> beeps;
    // 70 drawings cover two periods of 33 and stop before the third at 99, so the list shows both
    // the count and its restart.
    for (int drawing = 1; drawing <= 70; ++drawing)
        if (alarms.countBeep())
            beeps.push_back(drawing);
    EXPECT_EQ(beeps, (std::vector<int>{33, 66}));
}

TEST_F(AlarmingTest, TheInfoLayerComesFromTheFirstRecord)
{
    groups(2);
    record(0).setInfoLayer(7);
    record(1).setInfoLayer(9);
    record(0).setBarAtTop(1);
    setValue(0, 1);
    Alarming &alarms = init();
    EXPECT_EQ(alarms.barState().infoLayer, 7u);
    EXPECT_EQ(alarms.barState().atTop, 0u);
    alarms.evaluateAlarms();
    EXPECT_EQ(alarms.barState().atTop, 0u) << "group 1 came last and keeps its bar at the bottom";
}

// A group with the report option, while panelFlags has the report bit, is
// written into the report text when its alarms come and go.
TEST_F(AlarmingTest, TheReportTextListsTheGroupsEntries)
{
    groups(1);
    record(0).setGroupOptions(AlarmGroupOption::report | AlarmGroupOption::dateYmd);
    record(0).setPriority(0, 7);
    setText(0, 0, "Window open");
    setValue(0, 1);
    Alarming &alarms = init();
    alarms.evaluateAlarms();
    EXPECT_EQ(alarms.reportText(), "") << "panelFlags without the report bit";

    // Switched on after the come. The entry is already in the log, so the report written at the go
    // can still list it with its come time.
    settings.setPanelFlags(PanelFlag::alarmOption);
    setValue(0, 0);
    clock.advance(60000);
    alarms.evaluateAlarms();
    // The value is the one stored at the come; the byte itself is 0 by now. The priority is padded
    // to three digits, and the heading shows the time of this pass.
    EXPECT_EQ(alarms.reportText(), "VelaPanel Alarmlist generated 2025/12/14 11:31:00"
                                   "\r\n\r\nAlarm: Window open\r\nTime: 2025/12/14 11:30:00"
                                   "\r\nReset Time: 2025/12/14 11:31:00\r\nPriority: 007\r\nValue: 1");
    const std::string written = alarms.reportText();
    alarms.evaluateAlarms();
    EXPECT_EQ(alarms.reportText(), written) << "nothing new: the report stays";
}

// A report stops adding entries once its text passes the limit; the next
// report starts anew with its own limit.
TEST_F(AlarmingTest, EveryReportStopsAtItsOwnLimit)
{
    groups(1);
    record(0).setGroupOptions(AlarmGroupOption::report | AlarmGroupOption::dateYmd);
    setText(0, 0, "Window open");
    Alarming &alarms = init();
    // The report bit is still off, so these rounds only fill the log. 1500 entries stay below the
    // 2016 it holds, so none is discarded.
    for (int n = 0; n < 1500; ++n) {   // about 110 characters each: more than the limit holds
        setValue(0, 1);
        alarms.evaluateAlarms();
        setValue(0, 0);
        alarms.evaluateAlarms();
    }
    settings.setPanelFlags(PanelFlag::alarmOption);
    setValue(0, 1);
    clock.advance(1000);
    alarms.evaluateAlarms();
    const std::string first = alarms.reportText();
    EXPECT_EQ(first.rfind("VelaPanel Alarmlist generated 2025/12/14 11:30:01\r\n", 0), 0u);
    EXPECT_GT(first.size(), Alarming::reportLimit);
    EXPECT_LT(first.size(), Alarming::reportLimit + 300) << "one entry past the limit at most";

    setValue(0, 0);
    clock.advance(60000);
    alarms.evaluateAlarms();
    const std::string second = alarms.reportText();
    // The entries of the loop came at 11:30:00. Finding 11:30:01 right after the heading therefore
    // shows that the newest entry is listed first.
    EXPECT_EQ(second.rfind("VelaPanel Alarmlist generated 2025/12/14 11:31:01\r\n\r\nAlarm: Window open"
                           "\r\nTime: 2025/12/14 11:30:01\r\nReset Time: 2025/12/14 11:31:01",
                           0),
              0u)
        << "the alarm that went starts the next report";
    EXPECT_LT(second.size(), Alarming::reportLimit + 300);
}

} // namespace
} // namespace vela
