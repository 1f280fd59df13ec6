// Alarm group records: the 3072-byte records of "alarming.dat" (a packed
// member). Little-endian. A group holds up to 16 alarm conditions on values
// of the system block; i below is a condition's index, 0..15:
//   groupName        name, zero-padded; the alarm list's title
//   groupOptions     bit 0 the alarm information screen offers acknowledging
//                    (dialog option 2); bit 5 the group takes part in the
//                    alarm report; bits 16 and 17 the date layout of its time
//                    stamps (neither DD.MM.YYYY, 16 YYYY/MM/DD, 17 MM-DD-YYYY);
//                    bit 24 report pending (run state)
//   barAtTop         the alarm bar's edge taken over when an alarm comes
//   acknowledgeLevel access level needed to acknowledge in the alarm list
//   infoLayer        first record only: the alarm information screen
//   conditionCount   conditions that follow, 0..16 (more are not read)
//   condition i      a condition record (the object record layout, type 14)
//                    at alarmConditionOffset + 128 i; its colour is the
//                    alarm's colour
//   alarmTexts       condition i's text at byte 32 i, zero-padded; a text
//                    "%[ddddd]" names the 32 bytes at block address ddddd
//   alarmOptions     per condition: bit 2 network alarm input, bit 3
//                    network alarm output, bit 4 acknowledged when it goes
//   priority         per condition, 0 highest
//   outputAddress    per condition: block address of its network alarm
//                    output record
//   lastAlarmId      run state, per condition: log identifier of its last alarm
//   activeBits       run state: bit i set while condition i is in alarm
//   previousActiveBits  run state: activeBits at the end of the last pass
//   reportPeriods    [s] per priority class (0..15, 16..99, 100..255), 0 = none
//   lastReportTimes  run state: time of each class's last report
//   enableBits       condition i is evaluated only while bit i is set
// The run-state fields are the player's to keep: the alarming unit keeps
// them beside the table, which stays as the package holds it.
// The bytes 2684..2747 and 2812..2843 are not read.
#pragma once

#include "package/RecordFields.h"
#include "package/ScreenRecords.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <optional>

// Alarm group record: name, Name, offset, type, count, kind (see RecordFields.h).
#define VELA_ALARM_FIELDS(F, T) \
    T(groupName, 0, 32) \
    F(groupOptions,       GroupOptions,       32,   uint32_t, 1,  Number) \
    F(barAtTop,           BarAtTop,           36,   uint8_t,  1,  Number) \
    F(acknowledgeLevel,   AcknowledgeLevel,   37,   uint8_t,  1,  Number) \
    F(infoLayer,          InfoLayer,          38,   uint16_t, 1,  Layer) \
    F(conditionCount,     ConditionCount,     40,   uint32_t, 1,  Number) \
    T(alarmTexts, 2092, 512) \
    F(alarmOptions,       AlarmOptions,       2604, uint32_t, 16, Number) \
    F(priority,           Priority,           2668, uint8_t,  16, Number) \
    F(outputAddress,      OutputAddress,      2748, uint32_t, 16, Address) \
    F(lastAlarmId,        LastAlarmId,        2844, uint32_t, 16, Number) \
    F(activeBits,         ActiveBits,         2908, uint32_t, 1,  Number) \
    F(previousActiveBits, PreviousActiveBits, 2912, uint32_t, 1,  Number) \
    F(reportPeriods,      ReportPeriods,      2916, uint32_t, 3,  Number) \
    F(lastReportTimes,    LastReportTimes,    2928, uint32_t, 3,  Number) \
    F(enableBits,         EnableBits,         2940, uint32_t, 1,  Number)

namespace vela {

constexpr size_t alarmRecordSize = 3072;
constexpr size_t alarmConditionOffset = 44;
constexpr uint32_t maxAlarmConditions = 16;
constexpr size_t alarmTextLength = 32;

inline constexpr RecordField alarmFieldList[] = {VELA_ALARM_FIELDS(VELA_FIELD, VELA_TEXT_FIELD)};
inline constexpr FieldTable alarmFields(alarmFieldList, alarmRecordSize);
static_assert(alarmFields.fitsRecord(), "alarm fields lie inside the 3072-byte record");

namespace AlarmOffset {
VELA_ALARM_FIELDS(VELA_OFFSET, VELA_TEXT_OFFSET)
} // namespace AlarmOffset
static_assert(alarmConditionOffset + maxAlarmConditions * objectRecordSize == AlarmOffset::alarmTexts,
              "16 conditions fill 44..2091");
static_assert(AlarmOffset::alarmTexts + maxAlarmConditions * alarmTextLength == AlarmOffset::alarmOptions,
              "16 texts fill 2092..2603");

// Bits of groupOptions.
namespace AlarmGroupOption {
constexpr uint32_t infoAcknowledge = 0x01;        // the information screen gets dialog option 2
constexpr uint32_t report = 0x20;                 // the group takes part in the alarm report
constexpr uint32_t dateYmd = 1u << 16;            // time stamps YYYY/MM/DD
constexpr uint32_t dateMdy = 1u << 17;            // time stamps MM-DD-YYYY (without dateYmd)
constexpr uint32_t reportPending = 1u << 24;      // run state
} // namespace AlarmGroupOption

// Bits of alarmOptions (per condition).
namespace AlarmOption {
constexpr uint32_t beep = 0x01;              // the alarm bar beeps every 33rd drawing
constexpr uint32_t beepHidesBar = 0x02;      // that drawing counts as no bar drawn
constexpr uint32_t networkInput = 0x04;      // the condition follows a network alarm record
constexpr uint32_t networkOutput = 0x08;     // the alarm is announced in its output record
constexpr uint32_t acknowledgeOnGo = 0x10;   // acknowledged when it goes
} // namespace AlarmOption

// The condition record of condition i (i < maxAlarmConditions) and its
// alarm text (alarmTextLength bytes, zero-padded) in an alarm record at `group`.
template <typename Byte>
BasicObjectRecord<Byte> alarmCondition(Byte *group, unsigned i)
{
    return BasicObjectRecord<Byte>(group + alarmConditionOffset + objectRecordSize * (i % maxAlarmConditions));
}
template <typename Byte>
Byte *alarmText(Byte *group, unsigned i)
{
    return group + AlarmOffset::alarmTexts + alarmTextLength * (i % maxAlarmConditions);
}

// Network alarm record: 42 bytes in the system block, at a condition's
// valueAddress (network alarm input) or its outputAddress (output). Times are
// seconds since 2000-01-01 (networkTimeBase seconds after 1970-01-01).
//   value          value or alarm type
//   priority       its low byte is the alarm's priority
//   time           when the alarm came or went
//   updateCounter  counts the notifications
//   text           20 text bytes
//   textWord       the 16-bit word after the text (the entry's text bytes 20, 21)
//   lastByte       the high byte of textWord
#define VELA_NETWORK_ALARM_FIELDS(F, T) \
    F(value,         Value,         0,  uint32_t, 1, Number) \
    F(priority,      Priority,      4,  uint32_t, 1, Number) \
    F(time,          Time,          8,  uint32_t, 1, Number) \
    F(reserved,      Reserved,      12, uint32_t, 1, Number) \
    F(updateCounter, UpdateCounter, 16, uint32_t, 1, Number) \
    T(text, 20, 20) \
    F(textWord,      TextWord,      40, uint16_t, 1, Number) \
    F(lastByte,      LastByte,      41, uint8_t,  1, Number)

constexpr size_t networkAlarmSize = 42;
constexpr int64_t networkTimeBase = 946684800;   // [s] 2000-01-01 00:00 UTC after 1970

inline constexpr RecordField networkAlarmFieldList[] = {VELA_NETWORK_ALARM_FIELDS(VELA_FIELD, VELA_TEXT_FIELD)};
inline constexpr FieldTable networkAlarmFields(networkAlarmFieldList, networkAlarmSize);
static_assert(networkAlarmFields.fitsRecord(), "network alarm fields lie inside the 42-byte record");

namespace NetworkAlarmOffset {
VELA_NETWORK_ALARM_FIELDS(VELA_OFFSET, VELA_TEXT_OFFSET)
} // namespace NetworkAlarmOffset

// An alarm group record in place in alarmTable (see BasicRecord).
template <typename Byte>
class BasicAlarmRecord : public BasicRecord<Byte> {
public:
    using BasicRecord<Byte>::BasicRecord;
    VELA_ALARM_FIELDS(VELA_GETTER, VELA_NO_TEXT)
    VELA_ALARM_FIELDS(VELA_SETTER, VELA_NO_TEXT)
    // Condition i's record and alarm text (i taken modulo 16).
    BasicObjectRecord<Byte> condition(unsigned i) const { return alarmCondition(this->data(), i); }
    Byte *text(unsigned i) const { return alarmText(this->data(), i); }
};

using AlarmRecord = BasicAlarmRecord<uint8_t>;
using ConstAlarmRecord = BasicAlarmRecord<const uint8_t>;

// Alarm group record `index` of a loaded alarming.dat, only when it lies inside.
inline std::optional<ConstAlarmRecord> alarmAt(const QByteArray &table, uint32_t index)
{
    if (index >= size_t(table.size()) / alarmRecordSize)
        return std::nullopt;
    return ConstAlarmRecord(reinterpret_cast<const uint8_t *>(table.constData()) + size_t(index) * alarmRecordSize);
}

} // namespace vela
