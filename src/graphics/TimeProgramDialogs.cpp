/*
 * Draws the month grid and the switching-time list onto a panel canvas, taking the chosen month or
 * page from a work area in the system block and writing state bits back to it. Both entry points
 * first clamp the origin and give up if the work area does not fit, then read the working copies
 * held by the time programs. The helpers turn record fields into text and set the canvas colour
 * before each box or string. The schedule dialog overwrites words 0 and 1, which the calendar
 * reads as year and month, so the two cannot share live work area contents.
 */
#include "graphics/TimeProgramDialogs.h"

#include "package/EventRecords.h"

#include <QByteArray>
#include <algorithm>
#include <cstdio>
#include <string>

namespace vela {
namespace {

constexpr uint32_t workAreaWords = 8;
constexpr uint32_t panelBlue = 0xFF0000AA;
constexpr uint32_t markedGrey = 0xFF808080;
constexpr uint32_t white = 0xFFFFFFFF;

// Calendar grid [px from the layer origin]: 6 x 7 cells of 40 px, 42 apart.
constexpr int cellPitch = 42;
constexpr int cellSize = 40;
constexpr int gridLeft = 48, gridTop = 107;
constexpr int dayNumberX = 68, numberY = 117, weekNumberX = 26;
constexpr int gridRows = 6, gridColumns = 7;
constexpr uint32_t outsideMonthColour = 0xFF404040;
constexpr uint32_t weekNumberColour = 0xFF80FF80;
constexpr uint32_t cellStateOption = 0x10;

// Schedule list: eight rows 32 px apart on a page.
constexpr uint32_t rowsPerPage = 8;
constexpr int rowTop = 46, rowPitch = 32;
constexpr int dayNameX = 20, timeX = 84, eventNameX = 210;
// Must agree with the scroll track box drawn at y + 78 to y + 261: 78 + 184 - 1 = 261.
constexpr int scrollTop = 78, scrollHeight = 184;
constexpr size_t eventNameLength = 17;
constexpr uint32_t scrollThumbColour = 0xFF808080;

// Indexed by a schedule entry's day code: 0..6 are single days from Monday, 7..9 are groups of
// days.
const char *const englishDayNames[10] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN", "M-F", "S-S", "M-S"};
const char *const germanDayNames[10] = {"MON", "DIE", "MIT", "DON", "FRE", "SAM", "SON", "M-F", "S-S", "M-S"};

// The work area's words, only when all eight lie inside the block.
bool workAreaFits(uint32_t address)
{
    // Taking the 32 bytes off the size, not adding them to the address, keeps an address near 2^32
    // from wrapping round and passing.
    return address <= SystemBlock::size - 4 * workAreaWords;
}

std::string twoDigits(uint32_t n)
{
    // Ten digits and the terminator fit; %02u is only a minimum width, so 100 prints as three
    // digits.
    char text[12];
    std::snprintf(text, sizeof text, "%02u", n);
    return text;
}

// A zero-padded text field of a record, up to its zero byte.
std::string fieldText(const uint8_t *bytes, size_t length)
{
    // Without a zero byte find returns the end, so a completely filled field yields all its bytes
    // and nothing beyond them is read.
    return std::string(reinterpret_cast<const char *>(bytes), std::find(bytes, bytes + length, 0) - bytes);
}

void fillBox(PanelCanvas &canvas, uint32_t colour, int x1, int y1, int x2, int y2)
{
    canvas.colour = colour;
    canvas.fillRect(x1, y1, x2, y2);
}

void drawTextIn(PanelCanvas &canvas, uint32_t colour, int x, int y, const std::string &text, uint8_t align)
{
    // Only the alignment is put back afterwards; the colour stays changed, so later drawing has to
    // set its own.
    const uint8_t objectAlign = canvas.textAlign;
    canvas.colour = colour;
    canvas.textAlign = align;
    canvas.drawText(x, y, text.c_str());
    canvas.textAlign = objectAlign;
}

uint32_t dayNumberColour(const PanelDate &date, int32_t shownMonth, bool marked)
{
    // Tested first, so a weekend day outside the month gets the plain grey too, marked or not.
    if (date.month != shownMonth)
        return outsideMonthColour;
    // Weekdays count from Monday as 0, so 5 is Saturday and 6 Sunday. Marked days take the darker
    // shade because their cell is filled grey, not blue.
    if (date.weekday == 5)
        return marked ? 0xFF000080 : 0xFF8080FF;
    if (date.weekday == 6)
        return marked ? 0xFF800000 : 0xFFFF8080;
    return marked ? panelBlue : white;
}

// Bit `bit` (0..63) of the two words at `address`, set or clear.
void setStateBit(SystemBlock &block, uint32_t address, uint32_t bit, bool set)
{
    // Cell 37 of the calendar, for example, is bit 5 of the second word.
    const uint32_t word = address + 4 * (bit / 32);
    const uint32_t mask = 1u << (bit % 32);
    block.setU32(word, set ? block.u32(word) | mask : block.u32(word) & ~mask);
}

std::string switchingTimeText(const ConstScheduleRecord &schedule, uint32_t entry)
{
    // The wildcard value applies to hour and minute alike, while seconds print as digits: any
    // hour, minute 5, second 0 gives "**:05:00".
    const auto part = [](uint8_t n) { return n == anyHour ? std::string("**") : twoDigits(n); };
    return part(schedule.hour(entry)) + ":" + part(schedule.minute(entry)) + ":" + twoDigits(schedule.second(entry));
}

std::string eventName(const ProjectTables &project, int32_t event)
{
    const std::optional<ConstEventRecord> record =
        event == noEventIndex ? std::nullopt : project.event(uint32_t(event));
    if (!record)
        return "-";
    return fieldText(record->data() + EventOffset::eventName, eventNameLength);
}

std::string calendarName(const TimePrograms &programs, int32_t index)
{
    const std::optional<ConstCalendarRecord> calendar =
        index == noCalendar ? std::nullopt : programs.calendar(uint32_t(index));
    return calendar ? fieldText(calendar->data() + CalendarOffset::calendarName, 32) : std::string("None");
}

// The place with its origin cut to +-2^24 px: still far outside any panel
// when it was, and the dialogs' own offsets (a few hundred px) added to it
// stay inside int.
DialogPlace withinReach(DialogPlace place)
{
    constexpr int32_t reach = 1 << 24;
    place.x = std::clamp(place.x, -reach, reach);
    place.y = std::clamp(place.y, -reach, reach);
    return place;
}

} // namespace

void drawCalendarDialog(PanelCanvas &canvas, SystemBlock &block, const TimePrograms &programs,
                        const DialogPlace &given)
{
    const DialogPlace place = withinReach(given);
    if (!workAreaFits(place.workArea))
        return;
    // The stored month counts from 0 but PanelDate months count from 1.
    const int32_t month = int32_t(block.u32(place.workArea + 4)) + 1;
    const PanelDate first = makeDate(int32_t(block.u32(place.workArea)), month, 1);
    if (!first.valid())
        return;
    // Steps back to the Monday: a 1st on a Thursday (weekday 3) lands in cell 3, after three days
    // of the previous month.
    const PanelDate start = addDays(first, -first.weekday);
    const ConstCalendarRecord days = programs.calendarCopy();
    for (int cell = 0; cell < gridRows * gridColumns; ++cell) {
        const PanelDate date = addDays(start, cell);
        if (!date.valid())
            continue;   // past the end of 2100
        const int r = cell / gridColumns, c = cell % gridColumns;
        // Cell 16 is row 2, column 2, so its box starts at 48 + 84 = 132 and 107 + 84 = 191 from
        // the origin.
        const int x = place.x + gridLeft + cellPitch * c, y = place.y + gridTop + cellPitch * r;
        const bool marked = days.marked(dayIndex(date.year, date.month, date.day));
        fillBox(canvas, marked ? markedGrey : panelBlue, x, y, x + cellSize - 1, y + cellSize - 1);
        drawTextIn(canvas, dayNumberColour(date, month, marked), place.x + dayNumberX + cellPitch * c,
                   place.y + numberY + cellPitch * r, twoDigits(uint32_t(date.day)), canvas.textAlign);
        if (place.options & cellStateOption)
            setStateBit(block, place.workArea + 12, uint32_t(cell), date.month != month);
        if (c == 0)
            drawTextIn(canvas, weekNumberColour, place.x + weekNumberX, place.y + numberY + cellPitch * r,
                       twoDigits(uint32_t(date.week)), canvas.textAlign);
    }
}

void drawScheduleDialog(PanelCanvas &canvas, SystemBlock &block, const TimePrograms &programs,
                        const ProjectTables &project, DayNames language, const DialogPlace &given)
{
    const DialogPlace place = withinReach(given);
    if (!workAreaFits(place.workArea))
        return;
    const ConstScheduleRecord schedule = programs.scheduleCopy();
    const int x = place.x, y = place.y;
    fillBox(canvas, panelBlue, x + 18, y + 10, x + 436, y + 32);
    // Alignment 1 centres the text on x, here about the middle of the box from 18 to 436.
    drawTextIn(canvas, white, x + 228, y + 10, fieldText(schedule.data() + ScheduleOffset::scheduleName, 32), 1);
    fillBox(canvas, panelBlue, x + 18, y + 38, x + 407, y + 294);
    fillBox(canvas, panelBlue, x + 18, y + 313, x + 264, y + 336);
    drawTextIn(canvas, white, x + 141, y + 313, calendarName(programs, schedule.calendarIndex()), 1);
    fillBox(canvas, panelBlue, x + 415, y + 78, x + 453, y + 261);

    const uint32_t entries = schedule.entries();
    // Rounds up, so 17 entries make 3 pages. An empty schedule still counts as one page, which
    // keeps pages - 1 from wrapping and the thumb division from dividing by zero.
    const uint32_t pages = std::max<uint32_t>(1, (entries + rowsPerPage - 1) / rowsPerPage);
    // The clamp is local; word 2 keeps the page number it held.
    const uint32_t page = std::min(block.u32(place.workArea + 8), pages - 1);
    const uint32_t options = place.options;
    // Rows without an entry keep their ones: with options bit 2 alone and three rows shown, word 0
    // ends as 0xFFFFFFF8.
    uint32_t buttons[2] = {0xFFFFFFFF, 0xFFFFFFFF};
    for (uint32_t row = 0; row < rowsPerPage && page * rowsPerPage + row < entries; ++row) {
        const uint32_t entry = page * rowsPerPage + row;
        const int rowY = y + rowTop + rowPitch * int(row);
        const uint8_t code = schedule.dayCode(entry);
        const char *const *names = language == DayNames::german ? germanDayNames : englishDayNames;
        // Guards the ten-entry name tables; a larger code leaves the day column blank.
        drawTextIn(canvas, white, x + dayNameX, rowY, code < 10 ? names[code] : "", 0);
        drawTextIn(canvas, white, x + timeX, rowY, switchingTimeText(schedule, entry), 0);
        drawTextIn(canvas, white, x + eventNameX, rowY, eventName(project, schedule.eventIndex(entry)), 0);
        if (options & 0x4)
            buttons[0] &= ~(1u << row);
        if (options & 0x8)
            buttons[0] &= ~(1u << (row + 8));
        if (options & 0x2)
            buttons[0] &= ~((1u << (row + 16)) | (1u << (row + 24)));
        // Does not depend on the row, but inside the loop it takes effect only when the schedule
        // has at least one entry.
        if (options & 0x1)
            buttons[1] &= ~0xCu;
    }
    if (pages > 1) {
        if (page > 0)
            buttons[1] &= ~0x1u;
        if (page < pages - 1)
            buttons[1] &= ~0x2u;
    }
    block.setU32(place.workArea, buttons[0]);
    block.setU32(place.workArea + 4, buttons[1]);
    // With 3 pages the thumb is 184 / 3 = 61 px, so page 1 covers 139..199 below the origin. A
    // single page fills the whole track.
    const int thumb = scrollHeight / int(pages);
    fillBox(canvas, scrollThumbColour, x + 415, y + scrollTop + int(page) * thumb, x + 453,
            y + scrollTop + int(page + 1) * thumb - 1);
}

} // namespace vela
