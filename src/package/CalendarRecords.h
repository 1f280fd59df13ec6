// Calendar records: the 8192-byte records of "calendar.dat" (stored as is,
// not packed). Little-endian. A calendar marks the days on which the
// schedules that name it may switch:
//   calendarName  name, zero-padded
//   dayBits       day index k (dayIndex below) is bit k mod 32 of word k / 32
// The bytes 32..35 and 6180..8191 are not read.
#pragma once

#include "package/RecordFields.h"

#include <cstddef>
#include <cstdint>

// Calendar record: name, Name, offset, type, count, kind (see RecordFields.h).
#define VELA_CALENDAR_FIELDS(F, T) \
    T(calendarName, 0, 32) \
    F(dayBits, DayBits, 36, uint32_t, 1536, Number)

namespace vela {

constexpr size_t calendarRecordSize = 8192;
// Day indexes that a calendar holds: 1980-01-01 is 0, every month takes 32
// indexes and every year 384, so the years 1980..2107 fit below 49152.
constexpr int64_t dayIndexLimit = 49152;

// The day index of year, month (1..12) and day (1..31); it may lie outside
// 0..dayIndexLimit - 1 for dates that no calendar holds.
constexpr int64_t dayIndex(int64_t year, int64_t month, int64_t day)
{
    return year * 384 + month * 32 + day - 760353;
}
static_assert(dayIndex(1980, 1, 1) == 0 && dayIndex(2107, 12, 31) < dayIndexLimit, "the day index's range");

inline constexpr RecordField calendarFieldList[] = {VELA_CALENDAR_FIELDS(VELA_FIELD, VELA_TEXT_FIELD)};
inline constexpr FieldTable calendarFields(calendarFieldList, calendarRecordSize);
static_assert(calendarFields.fitsRecord(), "calendar fields lie inside the 8192-byte record");
static_assert(dayIndexLimit / 32 == 1536, "one bit per day index");

namespace CalendarOffset {
VELA_CALENDAR_FIELDS(VELA_OFFSET, VELA_TEXT_OFFSET)
} // namespace CalendarOffset

// A calendar record in place (see BasicRecord).
template <typename Byte>
class BasicCalendarRecord : public BasicRecord<Byte> {
public:
    using BasicRecord<Byte>::BasicRecord;
    VELA_CALENDAR_FIELDS(VELA_GETTER, VELA_NO_TEXT)
    VELA_CALENDAR_FIELDS(VELA_SETTER, VELA_NO_TEXT)

    // True when the day is marked; a day index outside 0..dayIndexLimit - 1
    // is never marked.
    bool marked(int64_t day) const
    {
        return day >= 0 && day < dayIndexLimit && (dayBits(uint32_t(day / 32)) >> (day % 32)) & 1u;
    }
    void mark(int64_t day) const { changeDay(day, 1u, 0u); }
    void unmark(int64_t day) const { changeDay(day, 0u, 0u); }
    void toggle(int64_t day) const { changeDay(day, 0u, 1u); }

private:
    // The day's bit: set to `value`, or flipped when `flip`; a day index
    // outside 0..dayIndexLimit - 1 has no bit.
    void changeDay(int64_t day, uint32_t value, uint32_t flip) const
    {
        if (day < 0 || day >= dayIndexLimit)
            return;
        const uint32_t word = uint32_t(day / 32), bit = 1u << (day % 32);
        const uint32_t bits = dayBits(word);
        this->setDayBits(word, flip ? bits ^ bit : (value ? bits | bit : bits & ~bit));
    }
};

using CalendarRecord = BasicCalendarRecord<uint8_t>;
using ConstCalendarRecord = BasicCalendarRecord<const uint8_t>;

} // namespace vela
