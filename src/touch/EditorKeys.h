// The calendar and schedule editors' keys. The editors are input screens
// whose work area (at the screen's dialogAddress) and the working copies of
// the time programs hold the edit: the calendar keys move the month shown and
// mark days, one by one, by week row, weekday column or month, or over a
// whole year (or 1980..2099); the schedule keys page through the switching
// times, step their events and the schedule's calendar, and open the pop-ups
// that enter a day code or a time. OK writes a working copy back (the
// schedule's switching times sorted), back drops it.
//
// Work areas that would pass the end of the block are neither read nor
// written; the page is clamped to the pages the switching times fill, so an
// entry is always one of the 64; event and calendar indexes past their
// tables count as none.
#pragma once

#include "data/TimePrograms.h"
#include "graphics/PanelContext.h"
#include "graphics/Renderer.h"
#include "package/ProjectTables.h"
#include "touch/ScreenNavigator.h"

#include <cstdint>

namespace vela {

// Key codes of the editors (action objects of the key style).
namespace EditorKey {
constexpr uint16_t previousYear = 71;
constexpr uint16_t previousMonth = 72;
constexpr uint16_t nextMonth = 73;
constexpr uint16_t nextYear = 74;
constexpr uint16_t yearEveryDay = 75;        // 75..86 mark over the year
constexpr uint16_t yearLast = 86;
constexpr uint16_t wholeMonth = 92;
constexpr uint16_t firstWeekRow = 93;        // 93..98
constexpr uint16_t firstWeekdayColumn = 99;  // 99..105
constexpr uint16_t firstCell = 106;          // 106..147
constexpr uint16_t calendarLast = 147;
constexpr uint16_t firstDayCode = 156;       // 156..163
constexpr uint16_t firstTime = 164;          // 164..171
constexpr uint16_t firstPreviousEvent = 172; // 172..179
constexpr uint16_t firstNextEvent = 180;     // 180..187
constexpr uint16_t previousPage = 188;
constexpr uint16_t nextPage = 189;
constexpr uint16_t nextCalendar = 190;
constexpr uint16_t previousCalendar = 191;
constexpr uint16_t firstDigit = 10;          // the day-code pop-up's keys 10..23
} // namespace EditorKey

// Calendar work area word 2.
namespace CalendarMode {
constexpr uint32_t set = 0x1;              // marking sets days (else 0x2 clears, neither toggles)
constexpr uint32_t clear = 0x2;
constexpr uint32_t wholeRange = 0x8;       // the year keys cover 1980..2099
constexpr uint32_t atFirstMonth = 0x10000; // the display shows January 1980
constexpr uint32_t atLastMonth = 0x20000;  // the display shows December 2099
} // namespace CalendarMode

class EditorKeys {
public:
    // `programs` holds the working copies; the navigator opens the entry
    // pop-ups and keeps the editor's origin for when they close; the
    // renderer redraws the editor's list after a key.
    EditorKeys(PanelContext &context, ProjectTables &project, TimePrograms &programs, ScreenNavigator &navigator,
               Renderer &renderer)
        : context(context), project(project), programs(programs), navigator(navigator), renderer(renderer)
    {
    }

    // Keys 71..147 of the calendar editor `screen` (the current screen).
    void calendarKey(const LayerRecord &screen, uint16_t key);
    // Keys 156..191 of the schedule editor `screen` (the current screen).
    void scheduleKey(const LayerRecord &screen, uint16_t key);
    // An entry key 10..23 of the day-code pop-up: the day code of the entry
    // the pop-up edits (dialogParam) becomes key - 10.
    void setDayCode(const LayerRecord &screen, uint16_t key);
    // OK of the schedule editor, a switching time's pop-up or the calendar
    // editor: the working copy written back or the time taken into it. False
    // when the time entered is not one (nothing is written).
    bool commitEditor(const LayerRecord &screen);

private:
    void markDays(uint16_t key, int64_t year, int64_t month, uint32_t mode);
    void markYear(uint16_t key, int64_t year, uint32_t mode);
    void openEntryPopup(const LayerRecord &editor, uint32_t offset, uint32_t entry, uint32_t dialogFlags);
    void stepEvent(const ScheduleRecord &schedule, uint32_t entry, int direction);
    void stepCalendar(const ScheduleRecord &schedule, int direction);
    bool commitSwitchingTime(const LayerRecord &screen);

    PanelContext &context;
    ProjectTables &project;
    TimePrograms &programs;
    ScreenNavigator &navigator;
    Renderer &renderer;
};

} // namespace vela
