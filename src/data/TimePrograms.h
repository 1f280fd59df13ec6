// The time programs: calendars, schedules and the dates they are reckoned in.
// The unit owns the calendar and schedule tables (each one record larger than
// its file: the extra zeroed record is the editors' working copy) and the
// catch-up flag, and runs the schedules once a minute (task type 6): every
// switching time that matches the clock, on a day its calendar marks,
// performs its event through EventActions, which the layers above implement
// (value operations, screen changes). Linked datapoints are marked in one
// send batch per schedule and flushed after it.
//
// Records come from the package: calendar and event indexes past their
// tables are treated as none, day indexes outside 0..49151 are never marked,
// and a count of switching times is cut at 64.
#pragma once

#include "data/Datapoints.h"
#include "data/PanelTrace.h"
#include "data/SystemBlock.h"
#include "package/CalendarRecords.h"
#include "package/ProjectTables.h"
#include "package/ScheduleRecords.h"

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <vector>

namespace vela {

// A calendar date as the time programs and their editors count it. A date
// made from anything outside 1979..2100, months 1..12 and days 1..31 has
// every field -1. Leap years are the years divisible by 4.
struct PanelDate {
    int32_t year = -1, month = -1, day = -1;
    int32_t weekday = -1;   // 0 = Monday .. 6 = Sunday
    int32_t week = -1;      // ISO 8601 week number, 1..53
    bool valid() const { return year >= 0; }
};

PanelDate makeDate(int32_t year, int32_t month, int32_t day);
// The date `days` days after `date` (before it for negative days); an invalid
// date when `date` is invalid or the result leaves 1979..2100.
PanelDate addDays(const PanelDate &date, int64_t days);
// The day after `date`, counted on in place (weekday and ISO week too): the
// same as addDays(date, 1) for a day that exists, without the year walk, for
// the editors' walks over many days.
PanelDate nextDay(const PanelDate &date);
// a <= b, comparing year, then month, then day.
bool notAfter(const PanelDate &a, const PanelDate &b);

// Orders the switching times of a schedule with two or more by day code, hour
// and minute (the key day code << 16 | hour << 8 | minute, kept in the
// record's sort keys), swapping neighbours until a pass swaps none, so that
// entries with the same key keep their order. The event index moves along.
void sortSwitchingTimes(const ScheduleRecord &schedule);

// What performing an event needs of the layers above.
class EventActions {
public:
    virtual ~EventActions() = default;
    // Performs every action of event `eventIndex` (an index past the events
    // does nothing), marking the datapoints its value operations write in
    // `batch`.
    virtual void performEvent(uint32_t eventIndex, SendBatch &batch) = 0;
};

class TimePrograms {
public:
    // `project` gives the events (loaded before the schedules); `trace` may
    // be null.
    TimePrograms(SystemBlock &block, const ProjectTables &project, Datapoints &datapoints, EventActions &events,
                 PanelTrace *trace)
        : block(block), project(project), datapoints(datapoints), events(events), trace(trace)
    {
    }

    // The start-up steps (calendars before the events, schedules after them),
    // each taking its member as read (a null array when it is missing).
    // Loading the schedules sets the catch-up flag.
    void loadCalendars(const QByteArray &member);
    void loadSchedules(const QByteArray &member);

    uint32_t calendarCount() const { return calendarCount_; }
    uint32_t scheduleCount() const { return scheduleCount_; }
    // Record `index` of a loaded file, only when it lies inside it.
    std::optional<ConstCalendarRecord> calendar(uint32_t index) const;
    std::optional<ConstScheduleRecord> schedule(uint32_t index) const;
    // The editors' working copies (the extra record of each table).
    ConstCalendarRecord calendarCopy() const
    {
        return ConstCalendarRecord(recordBytes(calendars, calendarRecordSize, calendarCount_));
    }
    ConstScheduleRecord scheduleCopy() const
    {
        return ConstScheduleRecord(recordBytes(schedules, scheduleRecordSize, scheduleCount_));
    }
    // An editor opens record `index` in its working copy; an index past the
    // table leaves the copy as it is.
    void copyCalendarForEditing(uint32_t index);
    void copyScheduleForEditing(uint32_t index);
    // The working copies as the editor keys change them.
    CalendarRecord calendarWorkingCopy()
    {
        return CalendarRecord(recordBytes(calendars, calendarRecordSize, calendarCount_));
    }
    ScheduleRecord scheduleWorkingCopy()
    {
        return ScheduleRecord(recordBytes(schedules, scheduleRecordSize, scheduleCount_));
    }
    // An editor's OK: the working copy replaces record `index` (a schedule's
    // switching times are sorted then); an index past the table changes
    // nothing.
    void saveCalendarCopy(uint32_t index);
    void saveScheduleCopy(uint32_t index);

    // The clock jumped: the next run catches up like the first.
    void requestCatchUp() { catchUp = true; }
    bool catchUpPending() const { return catchUp; }

    // The schedule task's body: each schedule in order against the clock
    // words; afterwards the catch-up flag is clear.
    void runSchedules();

private:
    // The clock words as the schedules compare them: (weekday << 16) |
    // (hour << 8) | minute, weekday 0 = Monday.
    struct Now {
        int64_t time;
        int64_t weekday;
        int64_t hour;
        int64_t minute;
        int64_t day;   // day index of today
    };
    Now now() const;
    bool calendarAllows(const ConstScheduleRecord &schedule, const Now &clock) const;
    static int64_t switchingTime(const ConstScheduleRecord &schedule, uint32_t entry, const Now &clock);
    void runSchedule(uint32_t index, const Now &clock);
    static const uint8_t *recordBytes(const std::vector<uint8_t> &table, size_t recordSize, uint32_t index)
    {
        return table.data() + size_t(index) * recordSize;
    }
    static uint8_t *recordBytes(std::vector<uint8_t> &table, size_t recordSize, uint32_t index)
    {
        return table.data() + size_t(index) * recordSize;
    }

    SystemBlock &block;
    const ProjectTables &project;
    Datapoints &datapoints;
    EventActions &events;
    PanelTrace *trace;
    // Loaded records plus the zeroed working copy.
    std::vector<uint8_t> calendars = std::vector<uint8_t>(calendarRecordSize);
    std::vector<uint8_t> schedules = std::vector<uint8_t>(scheduleRecordSize);
    uint32_t calendarCount_ = 0;
    uint32_t scheduleCount_ = 0;
    bool catchUp = false;   // scheduleCatchUp
};

} // namespace vela
