// The calendar and schedule dialogs drawn from the working copies: a golden
// picture of each, the state bits they leave in the work area, and work
// areas or months they cannot draw.
#include "CanvasTestSupport.h"
#include "GoldenImage.h"

#include "graphics/PanelFont.h"
#include "graphics/TimeProgramDialogs.h"
#include "package/EventRecords.h"

#include <cstring>
#include <limits>
#include <gtest/gtest.h>
#include <vector>

// Outside any namespace: the macro declares the resource's init function.
static void initResources()
{
    Q_INIT_RESOURCE(vela);
}

namespace vela {
namespace {

constexpr uint32_t workArea = 81920;
constexpr uint32_t background = 0xFF203040;

struct NoEvents : EventActions {
    void performEvent(uint32_t, SendBatch &) override {}
};

QByteArray bytesOf(const std::vector<uint8_t> &record)
{
    return QByteArray(reinterpret_cast<const char *>(record.data()), int(record.size()));
}

void putName(uint8_t *field, const char *name)
{
    std::memcpy(field, name, std::strlen(name));
}

class TimeProgramDialogsTest : public ::testing::Test {
protected:
    TimeProgramDialogsTest()
        : canvas(480, 400, block.data()), datapoints(block, settings, nullptr),
          programs(block, project, datapoints, noEvents, nullptr)
    {
        initResources();
        loadFont(ProjectArchive(), QString::fromLatin1(systemFontPath), &font);
        canvas.font = &font;
        canvas.backColour = 0;   // glyphs without a background
        canvas.clear(background);
    }

    // Calendar 0 "Holidays" marks 1..10 and 30, 31 March 2024.
    void loadCalendar()
    {
        std::vector<uint8_t> record(calendarRecordSize);
        putName(record.data(), "Holidays");
        for (int day : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 30, 31})
            CalendarRecord(record.data()).mark(dayIndex(2024, 3, day));
        programs.loadCalendars(bytesOf(record));
        programs.copyCalendarForEditing(0);
    }

    // Schedule 0 "Heating" on calendar 0 with `entries` switching times
    // cycling through the day codes, events 0, 1 and none.
    void loadSchedule(uint32_t entries)
    {
        std::vector<uint8_t> events(2 * eventRecordSize);
        putName(events.data(), "Comfort");
        putName(events.data() + eventRecordSize, "A very long event name");
        project.loadEvents(bytesOf(events));
        std::vector<uint8_t> bytes(scheduleRecordSize);
        const ScheduleRecord schedule(bytes.data());
        putName(bytes.data() + ScheduleOffset::scheduleName, "Heating");
        schedule.setCalendarIndex(0);
        schedule.setEntryCount(entries);
        for (uint32_t i = 0; i < entries; ++i) {
            schedule.setDayCode(i, uint8_t(i == 9 ? 12 : i));
            schedule.setHour(i, uint8_t(i == 2 ? anyHour : 6 + i));
            schedule.setMinute(i, uint8_t(i == 3 ? anyMinute : 5 * i));
            schedule.setSecond(i, uint8_t(i));
            schedule.setEventIndex(i, i % 3 == 2 ? noEventIndex : int32_t(i % 3));
        }
        programs.loadSchedules(bytesOf(bytes));
        programs.copyScheduleForEditing(0);
    }

    std::vector<uint32_t> words(uint32_t first, uint32_t count)
    {
        std::vector<uint32_t> values;
        for (uint32_t k = 0; k < count; ++k)
            values.push_back(block.u32(workArea + 4 * (first + k)));
        return values;
    }

    SystemBlock block;
    PanelCanvas canvas;
    PanelFont font;
    PanelSettings settings;
    ProjectTables project;
    Datapoints datapoints;
    NoEvents noEvents;
    TimePrograms programs;
};

TEST_F(TimeProgramDialogsTest, CalendarDialogShowsTheMonthGrid)
{
    loadCalendar();
    block.setU32(workArea, 2024);
    block.setU32(workArea + 4, 2);   // March
    drawCalendarDialog(canvas, block, programs, {10, 0, workArea, 0x10});
    expectMatchesGolden(canvas, "calendar-dialog");
    // The grid begins on Monday 26 February: cell 4 is 1 March (marked),
    // cell 14 is 11 March (not marked).
    EXPECT_EQ(pixelAt(canvas, 10 + 48 + 42 * 4 + 1, 107 + 1), 0xFF808080u);
    EXPECT_EQ(pixelAt(canvas, 10 + 48 + 1, 107 + 2 * 42 + 1), 0xFF0000AAu);
    // Cells 0..3 (February) and 35..41 (April) lie outside the month.
    EXPECT_EQ(words(3, 2), (std::vector<uint32_t>{0xFu, 0x3F8u}));
}

TEST_F(TimeProgramDialogsTest, CalendarCellBitsOnlyWithTheirOption)
{
    loadCalendar();
    block.setU32(workArea, 2024);
    block.setU32(workArea + 4, 2);
    block.setU32(workArea + 12, 0x12345678);
    block.setU32(workArea + 16, 0x9ABCDEF0);
    drawCalendarDialog(canvas, block, programs, {0, 0, workArea, 0});
    EXPECT_EQ(words(3, 2), (std::vector<uint32_t>{0x12345678u, 0x9ABCDEF0u}));
    // A month that begins on a Monday (April 2024) has no cell before it: its
    // 30 days clear bits 0..29, cells 30..41 set theirs, the bits past cell
    // 41 stay.
    block.setU32(workArea + 4, 3);
    drawCalendarDialog(canvas, block, programs, {0, 0, workArea, 0x10});
    EXPECT_EQ(words(3, 2), (std::vector<uint32_t>{0xC0000000u, 0x9ABCDFFFu}));
}

TEST_F(TimeProgramDialogsTest, DialogsOutsideTheirRangesDrawNothing)
{
    loadCalendar();
    loadSchedule(3);
    const std::vector<uint32_t> before = frameCopy(canvas);
    const struct {
        uint32_t year, month;
    } months[] = {{1978, 11}, {2101, 0}, {2024, 12}, {0xFFFFFFFF, 0}, {2024, 0x7FFFFFFF}, {2024, 0xFFFFFFFF}};
    for (const auto &month : months) {
        block.setU32(workArea, month.year);
        block.setU32(workArea + 4, month.month);
        drawCalendarDialog(canvas, block, programs, {0, 0, workArea, 0x10});
    }
    for (const uint32_t area : {SystemBlock::size - 31, SystemBlock::size, 0xFFFFFFF0u}) {
        drawCalendarDialog(canvas, block, programs, {0, 0, area, 0x10});
        drawScheduleDialog(canvas, block, programs, project, DayNames::english, {0, 0, area, 0xF});
    }
    EXPECT_EQ(changedPixels(canvas, before), 0);
    EXPECT_EQ(words(3, 2), (std::vector<uint32_t>{0u, 0u}));
}

// A layer origin at the ends of its range puts the whole dialog outside the
// frame; the positions never pass the int range on the way.
TEST_F(TimeProgramDialogsTest, DialogsAtExtremeOriginsDrawNothing)
{
    loadCalendar();
    loadSchedule(10);
    block.setU32(workArea, 2024);
    block.setU32(workArea + 4, 2);
    const std::vector<uint32_t> before = frameCopy(canvas);
    const int32_t low = std::numeric_limits<int32_t>::min(), high = std::numeric_limits<int32_t>::max();
    const int32_t origins[][2] = {{high, 0}, {0, high}, {high, high}, {low, 0}, {0, low}, {low, high}};
    for (const auto &origin : origins) {
        drawCalendarDialog(canvas, block, programs, {origin[0], origin[1], workArea, 0});
        drawScheduleDialog(canvas, block, programs, project, DayNames::english, {origin[0], origin[1], workArea, 0xF});
        EXPECT_EQ(changedPixels(canvas, before), 0) << origin[0] << ", " << origin[1];
    }
}

// A layer origin at the ends of the int range (a hostile layer record): the
// dialogs add their offsets to it without overflowing, draw nothing on the
// panel and leave the same state bits as at the panel's corner.
TEST_F(TimeProgramDialogsTest, DialogsAtFarOriginsDrawNothingAndKeepTheirBits)
{
    loadCalendar();
    loadSchedule(10);
    block.setU32(workArea, 2024);
    block.setU32(workArea + 4, 2);
    drawCalendarDialog(canvas, block, programs, {0, 0, workArea, 0x10});
    drawScheduleDialog(canvas, block, programs, project, DayNames::english, {0, 0, workArea, 0xF});
    const std::vector<uint32_t> bitsAtCorner = words(0, 5);
    canvas.clear(background);
    const std::vector<uint32_t> before = frameCopy(canvas);
    const int32_t far[][2] = {{INT32_MAX, 0}, {0, INT32_MAX}, {INT32_MIN, INT32_MIN}, {INT32_MAX - 17, INT32_MAX - 9}};
    for (const auto &origin : far) {
        for (uint32_t k = 0; k < 5; ++k)
            block.setU32(workArea + 4 * k, k < 2 ? (k == 0 ? 2024 : 2) : 0);
        drawCalendarDialog(canvas, block, programs, {origin[0], origin[1], workArea, 0x10});
        drawScheduleDialog(canvas, block, programs, project, DayNames::english, {origin[0], origin[1], workArea, 0xF});
        EXPECT_EQ(words(0, 5), bitsAtCorner) << origin[0] << ", " << origin[1];
    }
    EXPECT_EQ(changedPixels(canvas, before), 0);
}

TEST_F(TimeProgramDialogsTest, ScheduleDialogShowsAPageOfSwitchingTimes)
{
    loadCalendar();
    loadSchedule(10);
    drawScheduleDialog(canvas, block, programs, project, DayNames::english, {6, 20, workArea, 0xF});
    expectMatchesGolden(canvas, "schedule-dialog");
}

TEST_F(TimeProgramDialogsTest, ScheduleDialogStateBits)
{
    loadCalendar();
    const struct {
        uint32_t entries, page, options;
        uint32_t word0, word1;
        const char *what;
    } rows[] = {
        {10, 0, 0xF, 0x00000000, 0xFFFFFFF1, "first of two pages: all eight rows, a page after"},
        {10, 1, 0xF, 0xFCFCFCFC, 0xFFFFFFF2, "second page: two rows, a page before"},
        {10, 7, 0xF, 0xFCFCFCFC, 0xFFFFFFF2, "a page past the last is the last"},
        {10, 1, 0x4, 0xFFFFFFFC, 0xFFFFFFFE, "day buttons only"},
        {10, 1, 0x8, 0xFFFFFCFF, 0xFFFFFFFE, "time buttons only"},
        {10, 1, 0x2, 0xFCFCFFFF, 0xFFFFFFFE, "event buttons only"},
        {3, 0, 0x1, 0xFFFFFFFF, 0xFFFFFFF3, "one page: calendar buttons, no page bits"},
        {0, 0, 0xF, 0xFFFFFFFF, 0xFFFFFFFF, "no rows shown"},
    };
    for (const auto &row : rows) {
        loadSchedule(row.entries);
        block.setU32(workArea, 0);
        block.setU32(workArea + 4, 0);
        block.setU32(workArea + 8, row.page);
        drawScheduleDialog(canvas, block, programs, project, DayNames::english, {0, 0, workArea, row.options});
        EXPECT_EQ(words(0, 2), (std::vector<uint32_t>{row.word0, row.word1})) << row.what;
    }
}

} // namespace
} // namespace vela
