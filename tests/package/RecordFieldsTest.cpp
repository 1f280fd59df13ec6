// The field tables against the accessors they generate, and the script
// header and settings accessors at the offsets the formats fix.
#include "package/AlarmRecords.h"
#include "package/CalendarRecords.h"
#include "package/DatapointRecords.h"
#include "package/EventRecords.h"
#include "package/PanelSettings.h"
#include "package/PreloadList.h"
#include "package/ProjectArchive.h"
#include "package/ScheduleRecords.h"
#include "package/ScreenRecords.h"
#include "package/ScriptRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace vela {
namespace {

// One number field of a table, reached through its generated accessors.
struct AccessorCase {
    // Must equal the field's name in the table, because checkAccessors uses it to find the offset,
    // width and count.
    const char *name;
    // Takes the record's first byte, the element index and the raw 32 bits, which the case casts
    // to the field's own type.
    std::function<void(uint8_t *, unsigned, uint32_t)> set;
    // Returns the value widened to 32 bits; for a signed type that conversion repeats the sign bit
    // upwards, which checkAccessors expects.
    std::function<uint32_t(const uint8_t *, unsigned)> get;
};

// Expands to one AccessorCase with a trailing comma, so that a field list can fill a braced
// initializer. Pasting builds the setter's name from Name and the read-only record's from Const
// and Record; a record class must follow both patterns to be used here.
#define ACCESSOR_CASE(Record, name, Name, Type) \
    {::vela::jsonName(#name), [](uint8_t *b, unsigned k, uint32_t v) { Record(b).set##Name(k, Type(v)); }, \
     [](const uint8_t *b, unsigned k) { return uint32_t(Const##Record(b).name(k)); }},
// These wrappers fit the six arguments of a field list row to ACCESSOR_CASE. They drop offset,
// count and kind, since checkAccessors takes those from the FieldTable and so compares the
// accessors with it.
#define LAYER_CASE(name, Name, offset, Type, count, kind) ACCESSOR_CASE(LayerRecord, name, Name, Type)
#define OBJECT_CASE(name, Name, offset, Type, count, kind) ACCESSOR_CASE(ObjectRecord, name, Name, Type)
#define SCRIPT_CASE(name, Name, offset, Type, count, kind) ACCESSOR_CASE(ScriptRecord, name, Name, Type)
#define COMMAND_CASE(name, Name, offset, Type, count, kind) ACCESSOR_CASE(ScriptCommand, name, Name, Type)
#define RAW_CASE(name, Name, offset, Type, count, kind) ACCESSOR_CASE(RawDatapoint, name, Name, Type)
#define LON_CASE(name, Name, offset, Type, count, kind) ACCESSOR_CASE(LonDatapoint, name, Name, Type)
#define MODBUS_CASE(name, Name, offset, Type, count, kind) ACCESSOR_CASE(ModbusDatapoint, name, Name, Type)
#define BACNET_CASE(name, Name, offset, Type, count, kind) ACCESSOR_CASE(BacnetDatapoint, name, Name, Type)
#define ALARM_CASE(name, Name, offset, Type, count, kind) ACCESSOR_CASE(AlarmRecord, name, Name, Type)
#define SCHEDULE_CASE(name, Name, offset, Type, count, kind) ACCESSOR_CASE(ScheduleRecord, name, Name, Type)

// The settings block owns its bytes: a case sets a field of a fresh block and
// reads one loaded from the test's bytes.
#define SETTINGS_CASE(name, Name, offset, Type, count, kind) \
    {#name, \
     [](uint8_t *b, unsigned k, uint32_t v) { \
         PanelSettings s; \
         s.set##Name(k, Type(v)); \
         std::copy_n(s.data(), settingsMemberSize, b); \
     }, \
     [](const uint8_t *b, unsigned k) { \
         PanelSettings s; \
         s.load(b, settingsMemberSize); \
         return uint32_t(s.name(k)); \
     }},

// Every value of every number field: the setter writes exactly the bytes the
// table gives (little-endian, cut to the width) and the getter reads them
// back, sign-extended for signed fields.
void checkAccessors(const FieldTable &table, const std::vector<AccessorCase> &cases)
{
    // Text fields have no number accessors, so they are left out of the count that the cases must
    // match.
    size_t numberFields = 0;
    for (const RecordField &field : table)
        numberFields += field.kind != FieldKind::Text;
    // A number field without a case would otherwise go untested unnoticed.
    ASSERT_EQ(cases.size(), numberFields);
    // The four bytes differ, so a swapped or shifted byte shows. Each has its top bit set, so a
    // signed field of 8, 16 or 32 bits always reads back negative and its sign extension is
    // exercised.
    const uint32_t v = 0xA1B2C3D4;
    for (const AccessorCase &c : cases) {
        const RecordField *field = table.find(c.name);
        // The name comes from the field list and the search runs on the table; a failure leaves
        // this helper only, before the null pointer is used.
        ASSERT_NE(field, nullptr) << c.name;
        for (unsigned k = 0; k < field->count; ++k) {
            // A zeroed record for each element makes a write outside that element visible,
            // including one left by a wrong index.
            std::vector<uint8_t> bytes(table.recordSize, 0);
            c.set(bytes.data(), k, v);
            // Elements of an array field lie back to back: accessCodes starts at 108 with 4-byte
            // elements, so element 7 starts at 136.
            const size_t start = field->offset + k * field->width;
            for (size_t b = 0; b < bytes.size(); ++b) {
                const bool inside = b >= start && b < start + field->width;
                // The lowest byte comes first: a 2-byte field must hold D4 and then C3, with zero
                // in the rest of the record.
                EXPECT_EQ(bytes[b], inside ? uint8_t(v >> (8 * (b - start))) : 0) << c.name << "[" << k << "] byte " << b;
            }
            const uint32_t bits = 8 * field->width;
            // Shifting a 32-bit 1 by 32 is undefined, so full-width fields skip the mask. For 16
            // bits the mask is 0xFFFF and leaves 0xC3D4.
            uint32_t expected = bits == 32 ? v : v & ((1u << bits) - 1);
            // With bit 15 set, a signed 16-bit 0xC3D4 becomes 0xFFFFC3D4; an unsigned one stays as
            // it is.
            if (field->isSigned && bits < 32 && (expected >> (bits - 1)))
                expected |= ~((1u << bits) - 1);
            EXPECT_EQ(c.get(bytes.data(), k), expected) << c.name << "[" << k << "]";
        }
    }
}

TEST(RecordFields, SettingsAccessorsFollowTheTable)
{
    // The setter case copies a whole fresh block out, so this also requires that a new
    // PanelSettings starts with zero in its number and text bytes alike.
    checkAccessors(settingsFields, {VELA_SETTINGS_FIELDS(SETTINGS_CASE, VELA_NO_TEXT)});
}

TEST(RecordFields, LayerAccessorsFollowTheTable)
{
    checkAccessors(layerFields, {VELA_LAYER_FIELDS(LAYER_CASE, VELA_NO_TEXT)});
}

TEST(RecordFields, ObjectAccessorsFollowTheTable)
{
    checkAccessors(objectFields, {VELA_OBJECT_FIELDS(OBJECT_CASE, VELA_NO_TEXT)});
}

TEST(RecordFields, ScriptAccessorsFollowTheTable)
{
    // Some number fields lie inside the scriptName text; they are checked here as numbers, while
    // the text row itself is passed to VELA_NO_TEXT.
    checkAccessors(scriptFields, {VELA_SCRIPT_FIELDS(SCRIPT_CASE, VELA_NO_TEXT)});
}

TEST(RecordFields, ScriptCommandAccessorsFollowTheTable)
{
    checkAccessors(scriptCommandFields, {VELA_SCRIPT_COMMAND_FIELDS(COMMAND_CASE, VELA_NO_TEXT)});
}

TEST(RecordFields, AlarmAccessorsFollowTheTable)
{
    checkAccessors(alarmFields, {VELA_ALARM_FIELDS(ALARM_CASE, VELA_NO_TEXT)});
}

TEST(RecordFields, ScheduleAccessorsFollowTheTable)
{
    checkAccessors(scheduleFields, {VELA_SCHEDULE_FIELDS(SCHEDULE_CASE, VELA_NO_TEXT)});
}

TEST(RecordFields, DatapointAccessorsFollowTheTables)
{
    // The four datapoint layouts are separate records with their own tables, so each list must be
    // paired with its own table and case macro.
    checkAccessors(rawDatapointFields, {VELA_RAW_DATAPOINT_FIELDS(RAW_CASE, VELA_NO_TEXT)});
    checkAccessors(lonDatapointFields, {VELA_LON_DATAPOINT_FIELDS(LON_CASE, VELA_NO_TEXT)});
    checkAccessors(modbusDatapointFields, {VELA_MODBUS_DATAPOINT_FIELDS(MODBUS_CASE, VELA_NO_TEXT)});
    checkAccessors(bacnetDatapointFields, {VELA_BACNET_DATAPOINT_FIELDS(BACNET_CASE, VELA_NO_TEXT)});
}

// Fields share bytes only where the formats say so; any other overlap is a
// mistake in a table.
TEST(RecordFields, OnlyTheKnownAliasesShareBytes)
{
    struct Table {
        const char *record;
        const FieldTable *fields;
        // Each pair names the field that comes first in the table first, because the lookup below
        // is made in table order; a reversed pair would not match. An empty set means that no two
        // fields may overlap.
        std::set<std::pair<std::string, std::string>> aliases;
    };
    const Table tables[] = {
        {"settings", &settingsFields, {}},
        {"layer", &layerFields, {}},
        {"object", &objectFields,
         {{"auxWord", "actionCountMask"}, {"textOrientation", "barDirection"}, {"lineGap", "trendSlot"},
          {"lineGap", "operator"}, {"trendSlot", "operator"}, {"fontSlot", "radius"}, {"linkLayer", "systemTextId"},
          {"saveRect", "compareValue"}, {"saveRect", "threshold"}, {"saveRect", "lockBit"},
          {"threshold", "lockBit"},
          // The touch and action names of the same bytes.
          {"lineGap", "operation"}, {"trendSlot", "operation"}, {"operator", "operation"},
          {"linkLayer", "keyCode"}, {"systemTextId", "keyCode"},
          {"saveRect", "operand"}, {"saveRect", "step"}, {"saveRect", "holdCount"}, {"saveRect", "holdDelay"},
          {"compareValue", "operand"}, {"compareValue", "step"}, {"compareValue", "holdCount"},
          {"compareValue", "holdDelay"}, {"operand", "step"}, {"operand", "holdCount"}, {"operand", "holdDelay"},
          {"step", "holdCount"}, {"step", "holdDelay"}, {"textOffset", "sound"}}},
        {"script", &scriptFields, {{"scriptName", "seenSecond"}, {"scriptName", "runFlag"}, {"scriptName", "lastValue"}}},
        {"event", &eventFields, {}},
        {"alarm", &alarmFields, {}},
        {"calendar", &calendarFields, {}},
        {"schedule", &scheduleFields, {}},
        {"script command", &scriptCommandFields, {{"addressC", "jumpDistance"}, {"kindC", "elseDistance"}}},
        {"raw datapoint", &rawDatapointFields, {}},
        {"LON datapoint", &lonDatapointFields, {}},
        {"Modbus datapoint", &modbusDatapointFields, {}},
        {"BACnet datapoint", &bacnetDatapointFields, {}},
        {"archive header", &archiveHeaderFields, {}},
        {"preload header", &preloadHeaderFields, {}},
    };
    for (const Table &t : tables) {
        std::set<std::string> names;
        // The inner loop starts after a, so each pair of fields is compared once and no field is
        // compared with itself.
        for (const RecordField *a = t.fields->begin(); a != t.fields->end(); ++a) {
            // Names must be unique within a table, since both find() and the alias pairs identify
            // a field by name alone.
            EXPECT_TRUE(names.insert(a->name).second) << t.record << ": " << a->name << " twice";
            for (const RecordField *b = a + 1; b != t.fields->end(); ++b) {
                // The ranges are half open, so neighbours do not count as overlapping: 4 bytes at
                // offset 4 and a field at offset 8 fail the second test, 8 < 8.
                const bool overlap = a->offset < b->offset + b->size() && b->offset < a->offset + a->size();
                // Works both ways: an overlap missing from the set fails, and so does a listed
                // pair whose fields no longer share bytes. Moving a field may therefore mean
                // editing its aliases.
                EXPECT_EQ(overlap, t.aliases.count({a->name, b->name}) == 1) << t.record << ": " << a->name << ", " << b->name;
            }
        }
    }
}

TEST(RecordFields, ScriptHeaderFieldsSitAtTheirOffsets)
{
    // Each byte holds its own offset, so an expected value spells out where it was read:
    // 0xA3A2A1A0 is the word at byte 0xA0, or 160.
    std::vector<uint8_t> bytes(scriptRecordSize);
    for (size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = uint8_t(k);
    const ConstScriptRecord script(bytes.data());
    EXPECT_EQ(script.seenSecond(), 0x0100);
    EXPECT_EQ(script.runFlag(), 0x0302);
    EXPECT_EQ(script.lastValue(), 0x07060504u);
    EXPECT_EQ(script.triggerKind(), 0xA3A2A1A0u);
    EXPECT_EQ(script.firstCommand(), 0xA7A6A5A4u);
    EXPECT_EQ(script.scriptOptions(), 0xA8);
    // The bytes AC and AD place this 16-bit field at offset 172, leaving a gap after the single
    // byte at 168.
    EXPECT_EQ(script.runPeriod(), 0xADAC);
    EXPECT_EQ(script.secondCount(), 0xB1B0);
    EXPECT_EQ(script.scriptLayer(), 0xB3B2);
    EXPECT_EQ(script.commandCount(), 0xBBBAB9B8u);
    // The trigger is an object record from byte 32: valueAddress at 32 + 40.
    EXPECT_EQ(script.trigger().valueAddress(), 0x4B4A4948u);
    // The trigger's byte at 64 is byte 96 of the script record, and 96 is also its value.
    EXPECT_EQ(script.trigger().valueType(), 32 + 64);
    // The name covers bytes 0 to 31, so writing seenSecond, runFlag or lastValue at the start of
    // the record overwrites its first 8 bytes.
    EXPECT_EQ(scriptFields.find("scriptName")->size(), 32u);
}

TEST(RecordFields, AlarmFieldsSitAtTheirOffsets)
{
    std::vector<uint8_t> bytes(alarmRecordSize);
    for (size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = uint8_t(k);
    const ConstAlarmRecord alarm(bytes.data());
    // The record is longer than 256 bytes, so the pattern repeats and a value no longer names one
    // offset; the expected words are read from the stated offset instead.
    auto word = [&](size_t offset) { return qFromLittleEndian<uint32_t>(bytes.data() + offset); };
    EXPECT_EQ(alarm.groupOptions(), word(32));
    EXPECT_EQ(alarm.barAtTop(), 36);
    EXPECT_EQ(alarm.acknowledgeLevel(), 37);
    EXPECT_EQ(alarm.infoLayer(), 0x2726);
    EXPECT_EQ(alarm.conditionCount(), word(40));
    // Checking the last of 16 elements fixes start and stride together: 2604 + 15 * 4 = 2664. The
    // priority bytes follow directly, from 2668 to 2683.
    EXPECT_EQ(alarm.alarmOptions(15), word(2664));
    EXPECT_EQ(alarm.priority(15), bytes[2683]);
    EXPECT_EQ(alarm.outputAddress(0), word(2748));
    EXPECT_EQ(alarm.lastAlarmId(15), word(2904));
    EXPECT_EQ(alarm.activeBits(), word(2908));
    EXPECT_EQ(alarm.previousActiveBits(), word(2912));
    EXPECT_EQ(alarm.reportPeriods(2), word(2924));
    // The three-element arrays are packed as well: reportPeriods ends at 2927, lastReportTimes
    // runs from 2928 to 2939 and enableBits follows at 2940.
    EXPECT_EQ(alarm.lastReportTimes(2), word(2936));
    EXPECT_EQ(alarm.enableBits(), word(2940));
    EXPECT_EQ(alarmFields.find("groupName")->size(), 32u);
}

TEST(RecordFields, ScheduleFieldsSitAtTheirOffsets)
{
    std::vector<uint8_t> bytes(scheduleRecordSize);
    for (size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = uint8_t(k);
    const ConstScheduleRecord schedule(bytes.data());
    auto word = [&](size_t offset) { return qFromLittleEndian<uint32_t>(bytes.data() + offset); };
    // The cast compares the raw bits as unsigned, as it does for eventIndex below.
    EXPECT_EQ(uint32_t(schedule.calendarIndex()), word(0));
    EXPECT_EQ(schedule.entryCount(), word(36));
    EXPECT_EQ(schedule.scheduleOptions(), 41);
    // The entry's parts are kept in parallel arrays of 64 bytes, not as one structure per entry:
    // dayCode at 44, hour at 108, minute at 172 and second at 236, then the event words from 300.
    EXPECT_EQ(schedule.dayCode(63), 44 + 63);
    EXPECT_EQ(schedule.hour(0), 108);
    EXPECT_EQ(schedule.minute(1), 173);
    EXPECT_EQ(schedule.second(2), 238);
    EXPECT_EQ(uint32_t(schedule.eventIndex(63)), word(300 + 4 * 63));
    EXPECT_EQ(schedule.editorEventGroup(), word(972));
    EXPECT_EQ(scheduleFields.find("scheduleName")->offset, 4u);
    EXPECT_EQ(scheduleFields.find("dayTexts")->size(), 160u);
    // The pattern makes entryCount 0x27262524. Loops over the arrays should be bounded by
    // entries(), because entryCount returns the stored number uncut.
    EXPECT_EQ(ConstScheduleRecord(bytes.data()).entries(), 64u) << "a count past 64 is cut";
}

// Day index k is bit k mod 32 of the word at 36 + 4 (k / 32); 1980-01-01 is
// day 0 and a month takes 32 indexes, a year 384.
TEST(RecordFields, CalendarDayBitsFollowTheDayIndex)
{
    EXPECT_EQ(dayIndex(1980, 1, 1), 0);
    EXPECT_EQ(dayIndex(1980, 2, 1), 32);
    EXPECT_EQ(dayIndex(1981, 1, 1), 384);
    // 44 years give 44 * 384 = 16896 and two months add 64, which makes 16960.
    EXPECT_EQ(dayIndex(2024, 3, 1), 16960);
    std::vector<uint8_t> bytes(calendarRecordSize);
    // The record is a view that writes through to the vector, so marking works on a const object
    // and the vector must outlive it.
    const CalendarRecord calendar(bytes.data());
    // The list has the first and last valid days, one between them, and one day just outside each
    // end, which mark must ignore.
    for (const int64_t day : {int64_t(0), int64_t(16960), dayIndexLimit - 1, int64_t(-1), dayIndexLimit})
        calendar.mark(day);
    EXPECT_EQ(bytes[36], 0x01);
    // 16960 / 32 is word 530, at byte 36 + 2120 = 2156, and the remainder 0 selects bit 0 of its
    // first byte.
    EXPECT_EQ(bytes[36 + 4 * (16960 / 32) + (16960 % 32) / 8], 1 << (16960 % 8));
    // Day 49151 is bit 31 of word 1535, which is the top bit of that word's last byte.
    EXPECT_EQ(bytes[36 + 6143], 0x80);
    // Three bytes differ from zero, one for each valid day; a day outside the range that wrote
    // anywhere else would lower the count of zeros.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), std::ptrdiff_t(calendarRecordSize - 3))
        << "days outside 0..49151 are not marked";
    EXPECT_TRUE(calendar.marked(16960));
    EXPECT_FALSE(calendar.marked(16961));
    EXPECT_FALSE(calendar.marked(-1));
    EXPECT_FALSE(calendar.marked(dayIndexLimit));
}

TEST(RecordFields, SettingsFieldsSitAtTheirOffsets)
{
    PanelSettings settings;
    // Seven is odd, so 256 neighbouring bytes all differ and a field read from a nearby offset
    // gives another value.
    for (size_t k = 0; k < settingsMemberSize; ++k)
        settings.bytes[k] = uint8_t(k * 7);
    auto word = [&](size_t offset) { return qFromLittleEndian<uint32_t>(settings.bytes.data() + offset); };
    EXPECT_EQ(settings.ipAddress(), word(28));
    EXPECT_EQ(settings.serverAddress(), word(40));
    EXPECT_EQ(settings.standbyTimeout(), word(68));
    // The words start-up copies into the system block.
    EXPECT_EQ(settings.level1(), word(56));
    EXPECT_EQ(settings.runState(), word(60));
    EXPECT_EQ(settings.standbyLevel(), word(64));
    EXPECT_EQ(settings.statusSetting(), word(88));
    EXPECT_EQ(settings.lonSetting1(), word(516));
    EXPECT_EQ(settings.lonSetting2(), word(520));
    // This field and the next are single bytes, so they are compared with the byte itself and not
    // with a word.
    EXPECT_EQ(settings.modbusTSetting(), settings.bytes[2568]);
    EXPECT_EQ(settings.modbusRSetting(), settings.bytes[2696]);
    EXPECT_EQ(settings.accessCodes(0), word(108));
    EXPECT_EQ(settings.accessCodes(7), word(136));
    // accessCodes counts from 0 while accessCode counts from 1, so code 8 is element 7.
    EXPECT_EQ(settings.accessCodes(7), settings.accessCode(8));
    EXPECT_EQ(settings.auxAddresses(3), word(4624));
    // The project name is text and has no number accessor, so its place is checked through the
    // offset constants: 48 bytes from 144 to 191.
    EXPECT_EQ(SettingsOffset::projectName, 144u);
    EXPECT_EQ(SettingsOffset::projectNameLength, 48u);
}

} // namespace
} // namespace vela
