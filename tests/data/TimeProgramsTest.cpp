// The time programs: dates (weekday, ISO week, steps over month and year
// ends), the loaders with their working copies, and schedule runs against the
// clock words: day codes, the 255 wildcards, calendars, catch-up, the trace,
// a send batch per schedule and the bounds of calendar and event indexes.
#include "TraceRecorder.h"
#include "data/TimePrograms.h"

#include <QDate>
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace vela {
namespace {

// What the schedules asked the layers above to perform.
struct PerformedEvents : EventActions {
    void performEvent(uint32_t eventIndex, SendBatch &batch) override
    {
        performed.push_back(eventIndex);
        batchSizes.push_back(batch.records(SendKind::lon).size());
        batch.add(SendKind::lon, eventIndex);
    }
    std::vector<uint32_t> performed;
    std::vector<size_t> batchSizes;   // LON records in the batch when each event began
};

// One switching time of a schedule.
struct Entry {
    uint8_t day, hour, minute;
    int32_t event;
};

QByteArray bytesOf(const std::vector<uint8_t> &record)
{
    return QByteArray(reinterpret_cast<const char *>(record.data()), int(record.size()));
}

QByteArray scheduleRecord(const std::vector<Entry> &entries, int32_t calendar = noCalendar, bool catchUp = false)
{
    std::vector<uint8_t> bytes(scheduleRecordSize);
    const ScheduleRecord schedule(bytes.data());
    schedule.setCalendarIndex(calendar);
    schedule.setEntryCount(uint32_t(entries.size()));
    schedule.setScheduleOptions(catchUp ? ScheduleOption::catchUp : 0);
    for (uint32_t i = 0; i < entries.size(); ++i) {
        schedule.setDayCode(i, entries[i].day);
        schedule.setHour(i, entries[i].hour);
        schedule.setMinute(i, entries[i].minute);
        schedule.setEventIndex(i, entries[i].event);
    }
    return bytesOf(bytes);
}

QByteArray calendarMarking(const std::vector<int64_t> &days)
{
    std::vector<uint8_t> bytes(calendarRecordSize);
    const CalendarRecord calendar(bytes.data());
    for (int64_t day : days)
        calendar.mark(day);
    return bytesOf(bytes);
}

class TimeProgramsTest : public ::testing::Test {
protected:
    static constexpr uint32_t eventCount = 4;

    TimeProgramsTest() : datapoints(block, settings, nullptr), programs(block, project, datapoints, events, &trace)
    {
        project.loadEvents(QByteArray(int(eventCount * eventRecordSize), '\0'));
    }

    // The clock words at year-month-day hour:minute; the weekday word counts
    // from Sunday = 0, as the clock keeps it.
    void setClock(int year, int month, int day, int hour, int minute)
    {
        const PanelDate date = makeDate(year, month, day);
        block.setU32(SystemAddress::clockYear, uint32_t(year));
        block.setU32(SystemAddress::clockMonth, uint32_t(month));
        block.setU32(SystemAddress::clockDay, uint32_t(day));
        block.setU32(SystemAddress::clockHour, uint32_t(hour));
        block.setU32(SystemAddress::clockMinute, uint32_t(minute));
        block.setU32(SystemAddress::clockWeekday, uint32_t((date.weekday + 1) % 7));
    }
    // One run at that time; the events it performed.
    std::vector<uint32_t> runAt(int year, int month, int day, int hour, int minute)
    {
        setClock(year, month, day, hour, minute);
        events.performed.clear();
        programs.runSchedules();
        return events.performed;
    }
    void loadSchedules(const std::vector<QByteArray> &records)
    {
        QByteArray member;
        for (const QByteArray &record : records)
            member += record;
        programs.loadSchedules(member);
        programs.runSchedules();   // the start-up's catch-up run, at the clock's 0
    }

    SystemBlock block;
    PanelSettings settings;
    ProjectTables project;
    Datapoints datapoints;
    PerformedEvents events;
    TraceRecorder trace{TraceKind::schedules};
    TimePrograms programs;
};

using Events = std::vector<uint32_t>;

TEST(PanelDates, WeekdaysAndIsoWeeksOf2021)
{
    // 2021 began on a Friday: its first days belong to week 53 of 2020.
    const std::tuple<int, int, int, int, int> cases[] = {
        // year, month, day, weekday (0 = Monday), ISO week
        {2021, 1, 1, 4, 53},   {2021, 1, 3, 6, 53},  {2021, 1, 4, 0, 1},   {2021, 3, 1, 0, 9},
        {2021, 12, 31, 4, 52}, {2020, 12, 31, 3, 53}, {2024, 2, 29, 3, 9},  {2026, 12, 14, 0, 51},
        {1980, 1, 1, 1, 1},    {1979, 1, 1, 0, 1},
        // Every fourth year is a leap year, 2100 too: its 31 December falls on a Saturday.
        {2100, 2, 29, 0, 9},   {2100, 12, 31, 5, 52},
    };
    for (const auto &[year, month, day, weekday, week] : cases) {
        const PanelDate date = makeDate(year, month, day);
        EXPECT_EQ(date.weekday, weekday) << year << "-" << month << "-" << day;
        EXPECT_EQ(date.week, week) << year << "-" << month << "-" << day;
    }
}

// Up to 2099 the leap rule is the Gregorian one: every day agrees with
// QDate in weekday and ISO week, and a step of one day reaches the next.
TEST(PanelDates, EveryDayTo2099AgreesWithTheGregorianCalendar)
{
    PanelDate date = makeDate(1979, 1, 1);
    for (QDate day(1979, 1, 1); day.year() < 2100; day = day.addDays(1)) {
        const QString text = day.toString(Qt::ISODate);
        ASSERT_EQ(std::tie(date.year, date.month, date.day), std::make_tuple(day.year(), day.month(), day.day()))
            << qPrintable(text);
        ASSERT_EQ(date.weekday, day.dayOfWeek() - 1) << qPrintable(text);
        ASSERT_EQ(date.week, day.weekNumber()) << qPrintable(text);
        date = addDays(date, 1);
    }
}

TEST(PanelDates, OutsideTheRangeEveryFieldIsMinusOne)
{
    for (const auto &[year, month, day] :
         {std::tuple{1978, 12, 31}, {2101, 1, 1}, {2024, 0, 1}, {2024, 13, 1}, {2024, 1, 0}, {2024, 1, 32}}) {
        const PanelDate date = makeDate(year, month, day);
        EXPECT_FALSE(date.valid());
        EXPECT_EQ(date.month, -1);
        EXPECT_EQ(date.weekday, -1);
        EXPECT_EQ(date.week, -1);
    }
}

TEST(PanelDates, AddDaysStepsOverMonthAndYearEnds)
{
    const std::tuple<int, int, int, int64_t, int, int, int> cases[] = {
        {2021, 1, 3, -3, 2020, 12, 31},  {2021, 1, 1, -367, 2019, 12, 31}, {2024, 2, 28, 1, 2024, 2, 29},
        {2024, 2, 29, 1, 2024, 3, 1},    {2023, 2, 28, 1, 2023, 3, 1},      {2020, 12, 25, 10, 2021, 1, 4},
        {1980, 1, 1, -365, 1979, 1, 1},  {2021, 6, 15, 0, 2021, 6, 15},
    };
    for (const auto &[year, month, day, steps, toYear, toMonth, toDay] : cases) {
        const PanelDate date = addDays(makeDate(year, month, day), steps);
        EXPECT_EQ(std::tie(date.year, date.month, date.day), std::tie(toYear, toMonth, toDay))
            << year << "-" << month << "-" << day << " + " << steps;
        EXPECT_EQ(date.weekday, makeDate(toYear, toMonth, toDay).weekday);
    }
    EXPECT_FALSE(addDays(makeDate(1979, 1, 1), -1).valid());
    EXPECT_FALSE(addDays(makeDate(2100, 12, 31), 1).valid());
    EXPECT_FALSE(addDays(PanelDate(), 1).valid());
}

// The editors walk many days with nextDay: it must agree with addDays in
// every field, across month, year and leap-day ends, and stop after 2100.
TEST(PanelDates, NextDayAgreesWithAddDaysInEveryField)
{
    PanelDate walked = makeDate(1979, 1, 1);
    for (PanelDate date = walked; date.valid(); date = addDays(date, 1), walked = nextDay(walked)) {
        ASSERT_TRUE(walked.valid()) << date.year << "-" << date.month << "-" << date.day;
        ASSERT_EQ(std::tie(walked.year, walked.month, walked.day, walked.weekday, walked.week),
                  std::tie(date.year, date.month, date.day, date.weekday, date.week))
            << date.year << "-" << date.month << "-" << date.day;
    }
    EXPECT_FALSE(walked.valid()) << "no day after 31 December 2100";
    EXPECT_FALSE(nextDay(PanelDate()).valid());
}

TEST(PanelDates, NotAfterComparesYearThenMonthThenDay)
{
    const std::tuple<PanelDate, PanelDate, bool> cases[] = {
        {makeDate(2024, 3, 1), makeDate(2024, 3, 1), true},   {makeDate(2024, 3, 2), makeDate(2024, 3, 1), false},
        {makeDate(2024, 2, 29), makeDate(2024, 3, 1), true},  {makeDate(2024, 12, 31), makeDate(2025, 1, 1), true},
        {makeDate(2025, 1, 1), makeDate(2024, 12, 31), false},
    };
    for (const auto &[a, b, expected] : cases)
        EXPECT_EQ(notAfter(a, b), expected) << a.year << "-" << a.month << "-" << a.day;
}

// OK in the schedule editor: the working copy replaces the record and its
// switching times are ordered by day code, hour and minute, each keeping
// its event; equal keys keep their order.
TEST_F(TimeProgramsTest, SavingTheScheduleCopySortsItsSwitchingTimes)
{
    loadSchedules({scheduleRecord({{0, 6, 0, 0}}), scheduleRecord({{0, 6, 0, 0}})});
    programs.copyScheduleForEditing(1);
    const ScheduleRecord copy = programs.scheduleWorkingCopy();
    const std::vector<Entry> entered = {{1, 8, 0, 10}, {0, 12, 0, 11}, {1, 7, 30, 12}, {0, 12, 0, 13}, {9, 255, 5, 14}};
    copy.setEntryCount(uint32_t(entered.size()));
    for (uint32_t i = 0; i < entered.size(); ++i) {
        copy.setDayCode(i, entered[i].day);
        copy.setHour(i, entered[i].hour);
        copy.setMinute(i, entered[i].minute);
        copy.setEventIndex(i, entered[i].event);
    }
    programs.saveScheduleCopy(1);
    programs.saveScheduleCopy(2);   // past the table: nothing

    const ConstScheduleRecord saved = *programs.schedule(1);
    const std::vector<std::tuple<int, int, int, int, uint32_t>> expected = {
        {0, 12, 0, 11, 0x000C00}, {0, 12, 0, 13, 0x000C00}, {1, 7, 30, 12, 0x1071E}, {1, 8, 0, 10, 0x10800},
        {9, 255, 5, 14, 0x9FF05}};
    std::vector<std::tuple<int, int, int, int, uint32_t>> sorted;
    for (uint32_t i = 0; i < saved.entries(); ++i)
        sorted.emplace_back(saved.dayCode(i), saved.hour(i), saved.minute(i), saved.eventIndex(i), saved.sortKey(i));
    EXPECT_EQ(sorted, expected);
    EXPECT_EQ(programs.schedule(0)->entryCount(), 1u) << "the other record is left alone";
    EXPECT_EQ(programs.scheduleCopy().dayCode(0), 1) << "the working copy itself stays as edited";

    // One switching time is not sorted: its sort key stays as it was.
    programs.copyScheduleForEditing(0);
    programs.saveScheduleCopy(0);
    EXPECT_EQ(programs.schedule(0)->sortKey(0), 0u);
}

TEST_F(TimeProgramsTest, SavingTheCalendarCopyReplacesTheRecord)
{
    programs.loadCalendars(calendarMarking({5}) + calendarMarking({6}));
    programs.copyCalendarForEditing(0);
    programs.calendarWorkingCopy().mark(7);
    programs.calendarWorkingCopy().unmark(5);
    programs.saveCalendarCopy(1);
    programs.saveCalendarCopy(2);   // past the table: nothing
    EXPECT_TRUE(programs.calendar(1)->marked(7));
    EXPECT_FALSE(programs.calendar(1)->marked(5));
    EXPECT_FALSE(programs.calendar(1)->marked(6));
    EXPECT_TRUE(programs.calendar(0)->marked(5));
}

TEST_F(TimeProgramsTest, TablesHoldAZeroedWorkingCopyPastTheLoadedRecords)
{
    programs.loadCalendars(calendarMarking({5}) + QByteArray(100, '\x7F'));   // a partial second record
    programs.loadSchedules(scheduleRecord({{9, 8, 0, 1}}));
    EXPECT_EQ(programs.calendarCount(), 1u);
    EXPECT_EQ(programs.scheduleCount(), 1u);
    EXPECT_FALSE(programs.calendar(1));
    EXPECT_FALSE(programs.schedule(1));
    EXPECT_FALSE(programs.calendarCopy().marked(5));
    EXPECT_EQ(programs.scheduleCopy().entryCount(), 0u);

    programs.copyCalendarForEditing(0);
    programs.copyScheduleForEditing(0);
    programs.copyScheduleForEditing(7);   // past the table: the copy stays
    EXPECT_TRUE(programs.calendarCopy().marked(5));
    EXPECT_EQ(programs.scheduleCopy().entryCount(), 1u);
    EXPECT_EQ(programs.scheduleCopy().eventIndex(0), 1);

    programs.loadCalendars(QByteArray());
    EXPECT_EQ(programs.calendarCount(), 0u);
    EXPECT_FALSE(programs.calendarCopy().marked(5));
}

TEST_F(TimeProgramsTest, WorkdaysAtEightFireMondayToFridayOnly)
{
    loadSchedules({scheduleRecord({{DayCode::workdays, 8, 0, 2}})});
    // 2024-03-04 is a Monday.
    for (int day = 4; day <= 10; ++day)
        EXPECT_EQ(runAt(2024, 3, day, 8, 0), day <= 8 ? Events{2} : Events{}) << "March " << day;
    EXPECT_EQ(runAt(2024, 3, 4, 8, 1), Events{});
    EXPECT_EQ(runAt(2024, 3, 4, 7, 0), Events{});
}

TEST_F(TimeProgramsTest, DayCodesCoverTheirDays)
{
    // Each code against Monday 2024-03-04 .. Sunday 2024-03-10 at 06:00.
    const std::tuple<uint8_t, const char *> cases[] = {
        {0, "1000000"}, {2, "0010000"}, {6, "0000001"}, {7, "1111100"},
        {8, "0000011"}, {9, "1111111"}, {200, "1111111"},
    };
    for (const auto &[code, days] : cases) {
        loadSchedules({scheduleRecord({{code, 6, 0, 3}})});
        for (int d = 0; d < 7; ++d)
            EXPECT_EQ(runAt(2024, 3, 4 + d, 6, 0).size(), size_t(days[d] - '0')) << "code " << int(code) << " day " << d;
    }
}

TEST_F(TimeProgramsTest, AnyHourAtMinuteThirtyFiresEveryHalfPast)
{
    loadSchedules({scheduleRecord({{DayCode::everyDay, anyHour, 30, 1}})});
    EXPECT_EQ(runAt(2024, 3, 5, 10, 30), Events{1});
    EXPECT_EQ(runAt(2024, 3, 5, 11, 30), Events{1});
    EXPECT_EQ(runAt(2024, 3, 5, 0, 30), Events{1});
    EXPECT_EQ(runAt(2024, 3, 5, 11, 0), Events{});
    EXPECT_EQ(runAt(2024, 3, 5, 11, 31), Events{});

    loadSchedules({scheduleRecord({{DayCode::everyDay, 7, anyMinute, 0}})});
    EXPECT_EQ(runAt(2024, 3, 5, 7, 0), Events{0});
    EXPECT_EQ(runAt(2024, 3, 5, 7, 59), Events{0});
    EXPECT_EQ(runAt(2024, 3, 5, 8, 0), Events{});
}

TEST_F(TimeProgramsTest, CatchUpPerformsTheLastSwitchingTimeBeforeTheFirstRun)
{
    programs.loadSchedules(scheduleRecord({{9, 8, 0, 1}, {9, 12, 0, 2}}, noCalendar, true));
    EXPECT_TRUE(programs.catchUpPending());
    EXPECT_EQ(runAt(2024, 3, 5, 10, 15), Events{1});
    EXPECT_FALSE(programs.catchUpPending());
    EXPECT_EQ(runAt(2024, 3, 5, 10, 16), Events{});
    EXPECT_EQ(runAt(2024, 3, 5, 12, 0), Events{2});
    // A clock jump catches up again: now 12:00 is the last one.
    programs.requestCatchUp();
    EXPECT_EQ(runAt(2024, 3, 5, 13, 40), Events{2});
    // Before the day's first switching time there is nothing to catch up.
    programs.requestCatchUp();
    EXPECT_EQ(runAt(2024, 3, 5, 7, 0), Events{});
}

TEST_F(TimeProgramsTest, CatchUpNeedsTheSchedulesOwnBit)
{
    programs.loadSchedules(scheduleRecord({{9, 8, 0, 1}, {9, 12, 0, 2}}));
    EXPECT_EQ(runAt(2024, 3, 5, 10, 15), Events{});
    EXPECT_FALSE(programs.catchUpPending());
}

TEST_F(TimeProgramsTest, CatchUpLooksAtTodaysEntriesOnly)
{
    // Monday's 08:00 does not catch up on Tuesday; the entries without an
    // event never count.
    programs.loadSchedules(scheduleRecord({{0, 8, 0, 1}, {1, 9, 0, noEventIndex}}, noCalendar, true));
    EXPECT_EQ(runAt(2024, 3, 5, 10, 15), Events{});
}

TEST_F(TimeProgramsTest, ACalendarMarkingFirstMarch2024LetsItsScheduleFireThatDayOnly)
{
    programs.loadCalendars(calendarMarking({dayIndex(2024, 3, 1)}));
    loadSchedules({scheduleRecord({{9, 8, 0, 1}}, 0)});
    EXPECT_EQ(runAt(2024, 3, 1, 8, 0), Events{1});
    EXPECT_EQ(runAt(2024, 3, 2, 8, 0), Events{});
    EXPECT_EQ(runAt(2024, 2, 29, 8, 0), Events{});
    EXPECT_EQ(runAt(2025, 3, 1, 8, 0), Events{});
}

TEST_F(TimeProgramsTest, IndexesPastTheirTablesDoNothing)
{
    programs.loadCalendars(calendarMarking({}));
    // Calendar 1 does not exist: the schedule runs on every day. Event 4 is
    // past the events, -1 none; a count of 1000 is cut at 64.
    QByteArray record = scheduleRecord({{9, 8, 0, 4}, {9, 8, 0, noEventIndex}, {9, 8, 0, 3}}, 1);
    record[int(ScheduleOffset::entryCount) + 1] = char(1000 >> 8);   // 1000 = 0x3E8
    record[int(ScheduleOffset::entryCount)] = char(1000 & 0xFF);
    loadSchedules({record});
    EXPECT_EQ(runAt(2024, 3, 5, 8, 0), Events{3});
    EXPECT_EQ(trace.events.back(), "schedule 0 event 3");

    // Today past the day indexes a calendar holds is never marked.
    programs.loadCalendars(calendarMarking({0}));
    loadSchedules({scheduleRecord({{9, 8, 0, 1}}, 0)});
    EXPECT_EQ(runAt(2108, 1, 1, 8, 0), Events{});
    block.setU32(SystemAddress::clockYear, 0xFFFFFFFF);
    events.performed.clear();
    programs.runSchedules();
    EXPECT_EQ(events.performed, Events{});
}

TEST_F(TimeProgramsTest, EachScheduleTracesItsEventsAndFlushesItsOwnBatch)
{
    loadSchedules({scheduleRecord({{9, 8, 0, 1}, {9, 8, 0, 2}}), scheduleRecord({{9, 8, 0, 3}})});
    trace.clear();
    EXPECT_EQ(runAt(2024, 3, 5, 8, 0), (Events{1, 2, 3}));
    EXPECT_EQ(trace.events,
              (std::vector<std::string>{"schedule 0 event 1", "schedule 0 event 2", "schedule 1 event 3"}));
    // The second event of schedule 0 finds the first one's mark; schedule 1
    // begins with an empty batch.
    EXPECT_EQ(events.batchSizes, (std::vector<size_t>{0, 1, 0}));
}

} // namespace
} // namespace vela
