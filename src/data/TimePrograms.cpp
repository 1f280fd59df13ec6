/*
 * Fires the events of the project's schedules when the panel clock reaches their switching times,
 * and does the date arithmetic that goes with them. A run reads the clock words once, then takes
 * each schedule through its calendar, works out the times of its entries for today and performs
 * the events that match. Loading the schedules raises a flag that lets the next run also make up
 * for the latest time already passed today; the run clears it. Edits go through a spare record
 * behind each table: it is filled from a record, changed, and copied back. Dates are computed by
 * way of a serial day number.
 */
#include "data/TimePrograms.h"

#include <algorithm>
#include <limits>
#include <string>

namespace vela {
namespace {

constexpr int32_t firstYear = 1979;   // 1979-01-01, day 0 of the serial count, was a Monday
constexpr int32_t lastYear = 2100;
constexpr int64_t noCatchUp = std::numeric_limits<int32_t>::max();
constexpr int64_t catchUpLimit = 65535;   // a difference of a whole day part or more never catches up

bool isLeap(int64_t year) { return year % 4 == 0; }

int64_t daysInMonth(int64_t year, int64_t month)
{
    static const int64_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeap(year) ? 29 : days[month - 1];
}

// Days from 1979-01-01 to January 1st of `year` (negative before 1979).
int64_t yearStart(int64_t year)
{
    // Leap days are summed year by year: 1981 starts at 365 + 366 = 731.
    int64_t days = 0;
    for (int64_t y = firstYear; y < year; ++y)
        days += isLeap(y) ? 366 : 365;
    for (int64_t y = year; y < firstYear; ++y)
        days -= isLeap(y) ? 366 : 365;
    return days;
}

// The day is not held to the month's length but simply counted on: 31 April 1979 gives 90 + 31 - 1
// = 120, the same as 1 May. makeDate relies on this.
int64_t serialDay(int64_t year, int64_t month, int64_t day)
{
    int64_t days = yearStart(year);
    for (int64_t m = 1; m < month; ++m)
        days += daysInMonth(year, m);
    return days + day - 1;
}

// 0 = Monday.
int32_t weekdayOf(int64_t serial) { return int32_t(((serial % 7) + 7) % 7); }

int32_t isoWeeks(int64_t year)
{
    // A year has 53 ISO weeks when it holds 53 Thursdays: it starts on a Thursday, or is a leap
    // year starting on a Wednesday, as 2020 did.
    const int32_t first = weekdayOf(yearStart(year));
    return first == 3 || (isLeap(year) && first == 2) ? 53 : 52;
}

PanelDate dateOfSerial(int64_t serial)
{
    if (serial < 0 || serial > serialDay(lastYear, 12, 31))
        return {};
    int64_t year = firstYear;
    int64_t rest = serial;   // days into `year`
    // Whole years are taken off first, then whole months, so that what is left is the zero-based
    // day of the month.
    while (rest >= (isLeap(year) ? 366 : 365))
        rest -= isLeap(year++) ? 366 : 365;
    const int64_t dayOfYear = rest + 1;
    int64_t month = 1;
    while (rest >= daysInMonth(year, month))
        rest -= daysInMonth(year, month++);
    PanelDate date;
    date.year = int32_t(year);
    date.month = int32_t(month);
    date.day = int32_t(rest + 1);
    date.weekday = weekdayOf(serial);
    // ISO weeks start on Monday; week 1 holds the year's first Thursday.
    int64_t week = (dayOfYear - (date.weekday + 1) + 10) / 7;
    // Days at either end of a year can belong to a week of its neighbour, while date.year stays.
    // Friday 1 January 2021 gives (1 - 5 + 10) / 7 = 0 and so week 53 of 2020; Monday 31 December
    // 2018 gives 374 / 7 = 53, past that year's 52, and so week 1.
    if (week < 1)
        week = isoWeeks(year - 1);
    else if (week > isoWeeks(year))
        week = 1;
    date.week = int32_t(week);
    return date;
}

// The whole records of `member`, then a zeroed record: the working copy.
std::vector<uint8_t> recordsWithCopy(const QByteArray &member, size_t recordSize, uint32_t *count)
{
    *count = uint32_t(size_t(member.size()) / recordSize);
    const auto *bytes = reinterpret_cast<const uint8_t *>(member.constData());
    std::vector<uint8_t> table(bytes, bytes + size_t(*count) * recordSize);
    // The extra record sits at index *count, which does not include it. A member of two and a half
    // records gives a count of 2 and a table of three, the partial record dropped.
    table.resize(table.size() + recordSize, 0);
    return table;
}

} // namespace

PanelDate makeDate(int32_t year, int32_t month, int32_t day)
{
    if (year < firstYear || year > lastYear || month < 1 || month > 12 || day < 1 || day > 31)
        return {};
    PanelDate date = dateOfSerial(serialDay(year, month, day));
    // A day past the month's end (31 April) keeps its own fields; its weekday
    // and week are those of the day it falls on.
    date.month = month;
    date.day = day;
    date.year = year;
    return date;
}

PanelDate addDays(const PanelDate &date, int64_t days)
{
    // The range 1979..2100 spans 44561 days, so a shift beyond 50000 leaves it from any date
    // inside. Rejecting it here also keeps the sum below from overflowing.
    if (!date.valid() || days > 50000 || days < -50000)
        return {};
    return dateOfSerial(serialDay(date.year, date.month, date.day) + days);
}

PanelDate nextDay(const PanelDate &date)
{
    if (!date.valid())
        return {};
    PanelDate next = date;
    next.weekday = (date.weekday + 1) % 7;
    // For a day past the month's end the result differs from addDays: 31 April goes to 1 May here,
    // but to 2 May there.
    if (++next.day > daysInMonth(next.year, next.month)) {
        next.day = 1;
        if (++next.month > 12) {
            next.month = 1;
            if (++next.year > lastYear)
                return {};
        }
    }
    // A new ISO week starts on Monday; a Monday from 29 December to 4 January
    // starts week 1 (its Thursday lies in January).
    if (next.weekday == 0) {
        const bool firstWeek = (next.month == 12 && next.day >= 29) || (next.month == 1 && next.day <= 4);
        next.week = firstWeek ? 1 : date.week + 1;
    }
    return next;
}

bool notAfter(const PanelDate &a, const PanelDate &b)
{
    if (a.year != b.year)
        return a.year < b.year;
    if (a.month != b.month)
        return a.month < b.month;
    return a.day <= b.day;
}

void sortSwitchingTimes(const ScheduleRecord &schedule)
{
    const uint32_t entries = schedule.entries();
    if (entries < 2)
        return;
    // The keys are rebuilt from the fields before sorting, as an edit may have changed those. Day
    // code 7 at 06:30 gives 458752 + 1536 + 30 = 460318. The day code weighs most, so the order is
    // by code and not by time within a day.
    for (uint32_t n = 0; n < entries; ++n)
        schedule.setSortKey(n, (uint32_t(schedule.dayCode(n)) << 16) | (uint32_t(schedule.hour(n)) << 8)
                                   | schedule.minute(n));
    // The key must move with its entry, because the passes below compare the stored keys and do
    // not compute them again.
    const auto swapEntries = [&](uint32_t a, uint32_t b) {
        const uint32_t key = schedule.sortKey(a);
        const uint8_t code = schedule.dayCode(a), hour = schedule.hour(a), minute = schedule.minute(a);
        const int32_t event = schedule.eventIndex(a);
        schedule.setSortKey(a, schedule.sortKey(b));
        schedule.setDayCode(a, schedule.dayCode(b));
        schedule.setHour(a, schedule.hour(b));
        schedule.setMinute(a, schedule.minute(b));
        schedule.setEventIndex(a, schedule.eventIndex(b));
        schedule.setSortKey(b, key);
        schedule.setDayCode(b, code);
        schedule.setHour(b, hour);
        schedule.setMinute(b, minute);
        schedule.setEventIndex(b, event);
    };
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (uint32_t n = 0; n + 1 < entries; ++n) {
            // The comparison must stay strict: swapping equal keys would set swapped on every pass
            // and the loop would not end.
            if (schedule.sortKey(n) > schedule.sortKey(n + 1)) {
                swapEntries(n, n + 1);
                swapped = true;
            }
        }
    }
}

void TimePrograms::loadCalendars(const QByteArray &member)
{
    calendars = recordsWithCopy(member, calendarRecordSize, &calendarCount_);
}

void TimePrograms::loadSchedules(const QByteArray &member)
{
    schedules = recordsWithCopy(member, scheduleRecordSize, &scheduleCount_);
    catchUp = true;
}

std::optional<ConstCalendarRecord> TimePrograms::calendar(uint32_t index) const
{
    // The index equal to the count is the working copy, which is refused here and reached only
    // through its own accessors.
    if (index >= calendarCount_)
        return std::nullopt;
    return ConstCalendarRecord(recordBytes(calendars, calendarRecordSize, index));
}

std::optional<ConstScheduleRecord> TimePrograms::schedule(uint32_t index) const
{
    if (index >= scheduleCount_)
        return std::nullopt;
    return ConstScheduleRecord(recordBytes(schedules, scheduleRecordSize, index));
}

void TimePrograms::copyCalendarForEditing(uint32_t index)
{
    if (index < calendarCount_)
        std::copy_n(calendars.data() + size_t(index) * calendarRecordSize, calendarRecordSize,
                    calendars.data() + size_t(calendarCount_) * calendarRecordSize);
}

void TimePrograms::copyScheduleForEditing(uint32_t index)
{
    if (index < scheduleCount_)
        std::copy_n(schedules.data() + size_t(index) * scheduleRecordSize, scheduleRecordSize,
                    schedules.data() + size_t(scheduleCount_) * scheduleRecordSize);
}

void TimePrograms::saveCalendarCopy(uint32_t index)
{
    if (index < calendarCount_)
        std::copy_n(calendars.data() + size_t(calendarCount_) * calendarRecordSize, calendarRecordSize,
                    calendars.data() + size_t(index) * calendarRecordSize);
}

void TimePrograms::saveScheduleCopy(uint32_t index)
{
    if (index >= scheduleCount_)
        return;
    std::copy_n(schedules.data() + size_t(scheduleCount_) * scheduleRecordSize, scheduleRecordSize,
                schedules.data() + size_t(index) * scheduleRecordSize);
    // The saved record is sorted, not the working copy, which keeps the order of editing until a
    // record is opened in it again.
    sortSwitchingTimes(ScheduleRecord(recordBytes(schedules, scheduleRecordSize, index)));
}

TimePrograms::Now TimePrograms::now() const
{
    Now clock;
    // Turns a week counted from Sunday into one counted from Monday: 1 becomes 0, and 0 becomes 6.
    clock.weekday = (block.u32(SystemAddress::clockWeekday) % 7 + 6) % 7;   // 0 and 7 are Sunday
    clock.hour = block.u32(SystemAddress::clockHour);
    clock.minute = block.u32(SystemAddress::clockMinute);
    // Wednesday 14:05 gives 131072 + 3584 + 5 = 134661. Differences of such values order times
    // correctly but are not minutes.
    clock.time = (clock.weekday << 16) | (clock.hour << 8) | clock.minute;
    clock.day = dayIndex(block.u32(SystemAddress::clockYear), block.u32(SystemAddress::clockMonth),
                         block.u32(SystemAddress::clockDay));
    return clock;
}

void TimePrograms::runSchedules()
{
    const Now clock = now();
    for (uint32_t s = 0; s < scheduleCount_; ++s)
        runSchedule(s, clock);
    // Cleared only after the loop, since every schedule reads the flag. A schedule whose calendar
    // bars today loses its catch-up too.
    catchUp = false;
}

// A calendar index of -1, or past the table, puts no condition on the day.
bool TimePrograms::calendarAllows(const ConstScheduleRecord &schedule, const Now &clock) const
{
    // Negative indexes other than noCalendar become large when cast, so they count as past the
    // table.
    const int32_t index = schedule.calendarIndex();
    const std::optional<ConstCalendarRecord> days = index == noCalendar ? std::nullopt : calendar(uint32_t(index));
    return !days || days->marked(clock.day);
}

// T of switching time `entry`: its day part is its own weekday (codes 0..6),
// today when the code covers today (7, 8, 9 and up), else 255; hour and
// minute 255 take the clock's.
int64_t TimePrograms::switchingTime(const ConstScheduleRecord &schedule, uint32_t entry, const Now &clock)
{
    const uint8_t code = schedule.dayCode(entry);
    // A day part of 255 lies above every weekday, so such a time neither matches the clock nor
    // counts as passed.
    int64_t day = 255;
    if (code <= DayCode::sunday)
        day = code;
    else if (code == DayCode::workdays)
        day = clock.weekday <= 4 ? clock.weekday : 255;
    else if (code == DayCode::weekend)
        day = clock.weekday >= 5 ? clock.weekday : 255;
    else
        day = clock.weekday;
    // An entry for any hour at minute 15 stands for 14:15 throughout the hour from 14:00. A
    // catch-up at 14:05 therefore finds it still ahead and does not go back to 13:15.
    const int64_t hour = schedule.hour(entry) == anyHour ? clock.hour : schedule.hour(entry);
    const int64_t minute = schedule.minute(entry) == anyMinute ? clock.minute : schedule.minute(entry);
    return (day << 16) | (hour << 8) | minute;
}

// With catch-up the latest switching time of today at or before now fires
// (every entry that shares it); otherwise the entries whose time is now.
void TimePrograms::runSchedule(uint32_t index, const Now &clock)
{
    // Dereferenced without a test, so the index must lie below scheduleCount_, as the loop in
    // runSchedules ensures.
    const ConstScheduleRecord schedule = *this->schedule(index);
    if (!calendarAllows(schedule, clock))
        return;
    int64_t times[maxScheduleEntries];
    const uint32_t entries = schedule.entries();
    const bool catchingUp = catchUp && (schedule.scheduleOptions() & ScheduleOption::catchUp);
    int64_t delta = catchingUp ? noCatchUp : 0;
    for (uint32_t i = 0; i < entries; ++i) {
        times[i] = switchingTime(schedule, i, clock);
        // The day part is compared as well, because an entry for an earlier weekday is also below
        // the clock's time but is not due today.
        const bool earlierToday = schedule.eventIndex(i) != noEventIndex && times[i] <= clock.time
            && (times[i] >> 16) == clock.weekday;
        if (catchingUp && earlierToday)
            delta = std::min(delta, clock.time - times[i]);
    }
    // Still noCatchUp when no entry of today has passed. Without catch-up delta is 0 and the run
    // goes on.
    if (delta >= catchUpLimit)
        return;
    SendBatch batch(taskBatchCaps);
    for (uint32_t i = 0; i < entries; ++i) {
        const int32_t event = schedule.eventIndex(i);
        // Adding delta selects the entries at the chosen time. At 14:05 with entries at 09:00 and
        // 13:50, delta is 3589 - 3378 = 211, so only 13:50 fires; an entry due right now makes
        // delta 0 and shuts out the earlier ones.
        if (event == noEventIndex || times[i] + delta != clock.time)
            continue;
        if (!project.event(uint32_t(event)))
            continue;   // past the event table
        if (trace)
            trace->traceEvent(TraceKind::schedules,
                              "schedule " + std::to_string(index) + " event " + std::to_string(event));
        events.performEvent(uint32_t(event), batch);
    }
    datapoints.flushSendBatch(batch);
}

} // namespace vela
