// Schedule records: the 1024-byte records of "schedule.dat" (stored as is,
// not packed). Little-endian. A schedule lists up to 64 switching times, each
// a day code, an hour and a minute with the event it performs; i below is a
// switching time's index, 0..63:
//   calendarIndex    the calendar that must mark today, -1 = none
//   scheduleName     name, zero-padded
//   entryCount       switching times that follow, 0..64 (more are not read)
//   scheduleOptions  bit 0: catch up the last switching time after start-up
//                    or a clock jump
//   dayCode          per entry: DayCode below
//   hour, minute     per entry: 0..23 and 0..59, anyHour / anyMinute = every
//   second           per entry: shown by the editor, not used for switching
//   eventIndex       per entry: the event performed, -1 = none (never fires)
//   sortKey          per entry: day code << 16 | hour << 8 | minute, written
//                    when the editor's OK sorts the switching times
//   dayTexts         the day selector's ten texts of 16 bytes (list texts)
//   editorEventGroup the event group the editor offers
// The bytes 40, 42 and 43 are not read.
#pragma once

#include "package/RecordFields.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

// Schedule record: name, Name, offset, type, count, kind (see RecordFields.h).
#define VELA_SCHEDULE_FIELDS(F, T) \
    F(calendarIndex,    CalendarIndex,    0,   int32_t,  1,  Calendar) \
    T(scheduleName, 4, 32) \
    F(entryCount,       EntryCount,       36,  uint32_t, 1,  Number) \
    F(scheduleOptions,  ScheduleOptions,  41,  uint8_t,  1,  Number) \
    F(dayCode,          DayCode,          44,  uint8_t,  64, Number) \
    F(hour,             Hour,             108, uint8_t,  64, Number) \
    F(minute,           Minute,           172, uint8_t,  64, Number) \
    F(second,           Second,           236, uint8_t,  64, Number) \
    F(eventIndex,       EventIndex,       300, int32_t,  64, Event) \
    F(sortKey,          SortKey,          556, uint32_t, 64, Number) \
    T(dayTexts, 812, 160) \
    F(editorEventGroup, EditorEventGroup, 972, uint32_t, 1,  Number)

namespace vela {

constexpr size_t scheduleRecordSize = 1024;
constexpr uint32_t maxScheduleEntries = 64;
constexpr int32_t noCalendar = -1;
constexpr int32_t noEventIndex = -1;
constexpr uint8_t anyHour = 255;
constexpr uint8_t anyMinute = 255;

// Bits of scheduleOptions.
namespace ScheduleOption {
constexpr uint8_t catchUp = 0x01;
} // namespace ScheduleOption

// Day codes of a switching time; 9 and every code above it mean every day.
namespace DayCode {
constexpr uint8_t monday = 0;      // 0..6 one weekday, Monday first
constexpr uint8_t sunday = 6;
constexpr uint8_t workdays = 7;    // Monday to Friday
constexpr uint8_t weekend = 8;     // Saturday and Sunday
constexpr uint8_t everyDay = 9;
} // namespace DayCode

// The readable names of the day codes 0..9 in the project JSON.
inline constexpr const char *dayCodeNames[10] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun",
                                                  "Mon-Fri", "Sat-Sun", "Mon-Sun"};

inline constexpr RecordField scheduleFieldList[] = {VELA_SCHEDULE_FIELDS(VELA_FIELD, VELA_TEXT_FIELD)};
inline constexpr FieldTable scheduleFields(scheduleFieldList, scheduleRecordSize);
static_assert(scheduleFields.fitsRecord(), "schedule fields lie inside the 1024-byte record");

namespace ScheduleOffset {
VELA_SCHEDULE_FIELDS(VELA_OFFSET, VELA_TEXT_OFFSET)
} // namespace ScheduleOffset

// A schedule record in place (see BasicRecord).
template <typename Byte>
class BasicScheduleRecord : public BasicRecord<Byte> {
public:
    using BasicRecord<Byte>::BasicRecord;
    VELA_SCHEDULE_FIELDS(VELA_GETTER, VELA_NO_TEXT)
    VELA_SCHEDULE_FIELDS(VELA_SETTER, VELA_NO_TEXT)

    // The switching times that exist: the stored count cut at 64.
    uint32_t entries() const { return std::min(entryCount(), maxScheduleEntries); }
};

using ScheduleRecord = BasicScheduleRecord<uint8_t>;
using ConstScheduleRecord = BasicScheduleRecord<const uint8_t>;

} // namespace vela
