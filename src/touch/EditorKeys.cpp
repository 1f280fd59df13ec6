#include "touch/EditorKeys.h"

#include "graphics/DialogPreparation.h"
#include "touch/EditContext.h"
#include "package/EventRecords.h"

#include <algorithm>

namespace vela {
namespace {

constexpr uint32_t calendarList = 527;             // the calendar editor's list object, redrawn after a key
constexpr uint32_t scheduleList = 165;             // the schedule editor's list object
constexpr uint32_t entriesPerPage = 8;
constexpr uint32_t calendarAreaBytes = 12;         // year, month, mode
constexpr uint32_t scheduleAreaBytes = 12;         // the page is word 2
constexpr uint32_t savedStateSize = 1024;          // [bytes] savedObjectState
constexpr uint32_t dayCodeFlags = 0x05000000;      // the day-code pop-up's dialogFlags
constexpr uint32_t timeFlags = 0x04002000;         // the time pop-up's: replace on the first key
constexpr int32_t firstYear = 1980, lastYear = 2099;
constexpr uint8_t bcdNone = 0xFF;

// The date of day `day` of `month` (1..12) of `year`, invalid outside the
// years a date record takes.
PanelDate dateOf(int64_t year, int64_t month, int64_t day)
{
    if (year < 1979 || year > 2100)
        return {};
    return makeDate(int32_t(year), int32_t(month), int32_t(day));
}

// Whether year-wide key `key` marks `date`.
bool yearKeyTakes(uint16_t key, const PanelDate &date)
{
    switch (key) {
    case 75: return true;
    case 76: return date.week % 2 == 0;
    case 77: return date.week % 2 == 1;
    case 78: return date.weekday <= 4;
    case 79: return date.weekday >= 5;
    default: return date.weekday == key - 80;   // 80 Monday .. 86 Sunday
    }
}

// A BCD byte as a number, 255 for the none value 0xFF, -1 when invalid.
int timePart(uint32_t byte)
{
    byte &= 0xFF;
    if (byte == bcdNone)
        return 255;
    const uint32_t high = byte >> 4, low = byte & 0xF;
    return high > 9 || low > 9 ? -1 : int(high * 10 + low);
}

// The mode's change to one day's bit: set, clear or toggle.
void markDay(const CalendarRecord &calendar, int64_t day, uint32_t mode)
{
    if (mode & CalendarMode::set)
        calendar.mark(day);
    else if (mode & CalendarMode::clear)
        calendar.unmark(day);
    else
        calendar.toggle(day);
}

// An event or calendar index past its table counts as none (-1).
int64_t indexOrNone(int64_t index, int64_t count) { return index < -1 || index >= count ? -1 : index; }

} // namespace

void EditorKeys::calendarKey(const LayerRecord &screen, uint16_t key)
{
    const uint32_t area = screen.dialogAddress();
    if (uint64_t(area) + calendarAreaBytes > SystemBlock::size)
        return;
    SystemBlock &block = context.systemBlock;
    int64_t year = int32_t(block.u32(area));
    int64_t month = int32_t(block.u32(area + 4));   // 0 = January
    const uint32_t mode = block.u32(area + 8);
    switch (key) {
    case EditorKey::previousYear: --year; break;
    case EditorKey::nextYear: ++year; break;
    case EditorKey::previousMonth:
        if (month <= 0) {
            month = 11;
            --year;
        } else {
            --month;
        }
        break;
    case EditorKey::nextMonth:
        if (month >= 11) {
            month = 0;
            ++year;
        } else {
            ++month;
        }
        break;
    default:
        markDays(key, year, month, mode);
        break;
    }
    block.setU32(area, uint32_t(year));
    block.setU32(area + 4, uint32_t(month));
    // The limit bits tell the drawing where the display stands; the keys
    // themselves do not stop there.
    uint32_t limits = 0;
    if (year == firstYear && month == 0)
        limits |= CalendarMode::atFirstMonth;
    if (year == lastYear && month == 11)
        limits |= CalendarMode::atLastMonth;
    block.setU32(area + 8, (mode & ~(CalendarMode::atFirstMonth | CalendarMode::atLastMonth)) | limits);
    renderer.drawLayer(navigator.currentLayer(), calendarList);
}

// The keys that mark days of the month shown (month 0..11) or its grid: six
// rows of seven from the Monday on or before the 1st.
void EditorKeys::markDays(uint16_t key, int64_t year, int64_t month, uint32_t mode)
{
    if (key >= EditorKey::yearEveryDay && key <= EditorKey::yearLast)
        return markYear(key, year, mode);
    const PanelDate first = month >= 0 && month <= 11 ? dateOf(year, month + 1, 1) : PanelDate();
    if (!first.valid())
        return;
    const CalendarRecord calendar = programs.calendarWorkingCopy();
    // Days before 1980 have no bit: dayIndex is negative there.
    const auto mark = [&](const PanelDate &date, bool anyMonth) {
        if (date.valid() && (anyMonth || date.month == first.month))
            markDay(calendar, dayIndex(date.year, date.month, date.day), mode);
    };
    const int w = first.weekday;
    if (key == EditorKey::wholeMonth) {
        for (PanelDate date = first; date.valid() && date.month == first.month; date = nextDay(date))
            mark(date, false);
    } else if (key >= EditorKey::firstWeekRow && key < EditorKey::firstWeekdayColumn) {
        PanelDate date = addDays(first, 7 * (key - EditorKey::firstWeekRow) - w);
        for (int k = 0; k < 7; ++k, date = addDays(date, 1))
            mark(date, false);
    } else if (key >= EditorKey::firstWeekdayColumn && key < EditorKey::firstCell) {
        const PanelDate top = addDays(first, (key - EditorKey::firstWeekdayColumn) - w);
        for (int row = 0; row < 6; ++row)
            mark(addDays(top, 7 * row), false);
    } else if (key >= EditorKey::firstCell && key <= EditorKey::calendarLast) {
        mark(addDays(first, (key - EditorKey::firstCell) - w), true);
    }
}

// Keys 75..86 over the year shown, or over 1980..2099 with mode bit 0x8: up
// to 43 830 days, counted on one by one (nextDay), each bit changed in place.
void EditorKeys::markYear(uint16_t key, int64_t year, uint32_t mode)
{
    const bool wholeRange = mode & CalendarMode::wholeRange;
    PanelDate date = wholeRange ? dateOf(firstYear, 1, 1) : dateOf(year, 1, 1);
    const PanelDate last = wholeRange ? dateOf(lastYear, 12, 31) : dateOf(year, 12, 31);
    const CalendarRecord calendar = programs.calendarWorkingCopy();
    for (; date.valid() && notAfter(date, last); date = nextDay(date)) {
        if (yearKeyTakes(key, date))
            markDay(calendar, dayIndex(date.year, date.month, date.day), mode);
    }
}

void EditorKeys::scheduleKey(const LayerRecord &screen, uint16_t key)
{
    if (screen.dialogParam() == noDialogParam)
        return;   // the editor edits no schedule
    navigator.setEditorOrigin(QPoint(screen.originX(), screen.originY()));
    const uint32_t area = screen.dialogAddress();
    if (uint64_t(area) + scheduleAreaBytes > SystemBlock::size)
        return;
    SystemBlock &block = context.systemBlock;
    const ScheduleRecord schedule = programs.scheduleWorkingCopy();
    const uint32_t pages = std::max<uint32_t>(1, (schedule.entries() + entriesPerPage - 1) / entriesPerPage);
    const uint32_t page = std::min(block.u32(area + 8), pages - 1);
    const auto entry = [&](uint16_t first) { return page * entriesPerPage + (key - first); };
    if (key >= EditorKey::firstDayCode && key < EditorKey::firstTime)
        return openEntryPopup(screen, 1, entry(EditorKey::firstDayCode), dayCodeFlags);
    if (key >= EditorKey::firstTime && key < EditorKey::firstPreviousEvent)
        return openEntryPopup(screen, 2, entry(EditorKey::firstTime), timeFlags);
    if (key >= EditorKey::firstPreviousEvent && key < EditorKey::firstNextEvent)
        stepEvent(schedule, entry(EditorKey::firstPreviousEvent), -1);
    else if (key >= EditorKey::firstNextEvent && key < EditorKey::previousPage)
        stepEvent(schedule, entry(EditorKey::firstNextEvent), 1);
    else if (key == EditorKey::previousPage)
        block.setU32(area + 8, page > 0 ? page - 1 : 0);
    else if (key == EditorKey::nextPage)
        block.setU32(area + 8, page + 1 < pages ? page + 1 : page);
    else if (key == EditorKey::nextCalendar)
        stepCalendar(schedule, 1);
    else if (key == EditorKey::previousCalendar)
        stepCalendar(schedule, -1);
    else
        return;
    renderer.drawLayer(navigator.currentLayer(), scheduleList);
}

// The screen `offset` layers after the editor becomes the pop-up that edits
// `entry`; the editor's work area waits in savedObjectState until it closes.
void EditorKeys::openEntryPopup(const LayerRecord &editor, uint32_t offset, uint32_t entry, uint32_t dialogFlags)
{
    const uint32_t target = navigator.currentLayer() + offset;
    const std::optional<LayerRecord> popup = project.runtimeRecords().layer(target);
    if (!popup)
        return;
    popup->setDialogParam(entry);
    popup->setDialogFlags(dialogFlags);
    popup->setDialogAddress(editor.dialogAddress());
    popup->setDialogIndex(editor.dialogIndex());
    context.systemBlock.copyBytes(editor.dialogAddress(), SystemAddress::savedObjectState, savedStateSize);
    navigator.gotoLayer(target, DrawMode::full);
}

// One step through the events (-1 wraps to the last, past the last is -1),
// passing over those of another group than the schedule's.
void EditorKeys::stepEvent(const ScheduleRecord &schedule, uint32_t entry, int direction)
{
    const int64_t count = project.eventCount();
    int64_t index = indexOrNone(schedule.eventIndex(entry), count);
    for (int64_t step = 0; step <= count; ++step) {
        if (direction < 0)
            index = index == -1 ? count - 1 : index - 1;
        else
            index = index + 1 >= count ? -1 : index + 1;
        if (index == -1 || project.event(uint32_t(index))->eventGroup() == schedule.editorEventGroup())
            break;
    }
    schedule.setEventIndex(entry, int32_t(index));
}

void EditorKeys::stepCalendar(const ScheduleRecord &schedule, int direction)
{
    const int64_t count = programs.calendarCount();
    const int64_t index = indexOrNone(schedule.calendarIndex(), count);
    if (direction > 0)
        schedule.setCalendarIndex(int32_t(index + 1 >= count ? -1 : index + 1));
    else
        schedule.setCalendarIndex(int32_t(index == -1 ? count - 1 : index - 1));
}

void EditorKeys::setDayCode(const LayerRecord &screen, uint16_t key)
{
    const uint32_t entry = screen.dialogParam();
    if (key >= EditorKey::firstDigit && key <= EditorKey::firstDigit + 13 && isScheduleEntry(entry))   // keys 10..23: day codes 0..13
        programs.scheduleWorkingCopy().setDayCode(entry, uint8_t(key - EditorKey::firstDigit));
}

bool EditorKeys::commitEditor(const LayerRecord &screen)
{
    switch (screen.dialogFlags() >> 24) {
    case EditMode::schedule:
        if (!(screen.dialogParam() & noDialogParam))
            programs.saveScheduleCopy(screen.dialogIndex());
        return true;
    case EditMode::switchingTime:
        return commitSwitchingTime(screen);
    case EditMode::calendar:
        programs.saveCalendarCopy(screen.dialogIndex());
        return true;
    default:
        return true;
    }
}

// Hours in the second byte and minutes in the first, BCD, each in its range
// or the none value 0xFF (every hour, every minute).
bool EditorKeys::commitSwitchingTime(const LayerRecord &screen)
{
    const uint64_t address = screen.dialogAddress();
    const uint32_t word = address <= SystemBlock::size - 4 ? context.systemBlock.u32(uint32_t(address)) : 0;
    const int hour = timePart(word >> 8), minute = timePart(word);
    const bool valid = (hour >= 0 && hour <= 23) || hour == 255;
    if (!valid || !((minute >= 0 && minute <= 59) || minute == 255))
        return false;
    const uint32_t entry = screen.dialogParam();
    if (isScheduleEntry(entry)) {
        const ScheduleRecord schedule = programs.scheduleWorkingCopy();
        schedule.setHour(entry, uint8_t(hour));
        schedule.setMinute(entry, uint8_t(minute));
    }
    return true;
}

} // namespace vela
