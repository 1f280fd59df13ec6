/*
 * Paints the alarm log in two forms, a bar at a panel edge and a list page. The bar takes one
 * entry from the alarming unit, draws it, then lays two touch buttons over the same rectangle and
 * settles the beep. The list exchanges its position with the system block: group, selection and
 * first line come in from a work area, and the corrected first line, state bits, identifier and
 * level go back. List positions are computed in 64 bits and narrowed by clamping.
 */
#include "graphics/AlarmViews.h"

#include "data/ValueFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace vela {
namespace {

constexpr uint32_t barColour = 0xFF000080;
constexpr uint32_t white = 0xFFFFFFFF;
constexpr uint32_t panelColour = 0xFF0000AA;
constexpr uint32_t selectedOverlay = 0x40FFFFFF;
constexpr uint32_t beepFrequency = 1500;   // [Hz]
constexpr uint32_t beepDuration = 1000;    // [ms]
constexpr uint32_t enableEditing = 1u << 31;      // dialog option: the enable editor
constexpr uint32_t listsGroups = 1u << 1;         // dialog option: the group keys page
constexpr uint32_t rowsShown = 8;

// State bits of the list's work area (word 1).
namespace ListState {
constexpr uint32_t firstGroup = 1u << 0;
constexpr uint32_t lastGroup = 1u << 1;
constexpr uint32_t firstLine = 1u << 2;
constexpr uint32_t lastLine = 1u << 3;
constexpr uint32_t acknowledged = 1u << 4;
constexpr uint32_t empty = 1u << 5;
} // namespace ListState

// Work area words.
namespace Word {
constexpr uint32_t group = 0, state = 1, selected = 2, firstShown = 3, selectedId = 4, level = 5;
} // namespace Word
// Seven, although six are named above: the bounds check has to cover word 6 as well, 28 bytes in
// total.
constexpr uint32_t workAreaWords = 7;

// The alarm bar's layout by panel width [px]; x from the left edge, y from
// the bar's top edge; buttons inclusive.
struct BarGeometry {
    int height, margin, textY, priorityX, textX, infoLabelX, moveLabelX;
    int infoX1, infoX2, moveX1, moveX2, buttonY1, buttonY2;
};

// In the three named rows the second button ends 8 pixels short of the panel width (472 of 480).
// The fallback row ends at 632 and so suits 640 pixels.
BarGeometry barGeometry(int32_t panelWidth)
{
    switch (panelWidth) {
    case 480: return {52, 1, 18, 16, 70, 405, 443, 390, 428, 434, 472, 7, 45};
    case 800: return {52, 1, 18, 16, 70, 725, 763, 710, 748, 754, 792, 7, 45};
    case 1024: return {62, 1, 22, 24, 84, 937, 983, 918, 964, 970, 1016, 7, 53};
    default: return {52, 1, 18, 16, 70, 565, 603, 550, 588, 594, 632, 7, 45};
    }
}

std::string threeDigits(uint8_t priority)
{
    char text[4];
    std::snprintf(text, sizeof text, "%03u", unsigned(priority));
    return text;
}

std::string digits(int value, int width)
{
    char text[12];
    std::snprintf(text, sizeof text, "%0*d", width, value);
    return text;
}

// Saturates instead of wrapping, so an origin near the int limit stays at that end of the range:
// 2147483647 + 72 gives 2147483647.
int clampToInt(int64_t v)
{
    return int(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

AlarmBarResult AlarmViews::drawAlarmBar()
{
    // A negative position means there is nothing to show; it must be tested before the cast to
    // size_t, which would turn -1 into a huge index.
    const int64_t shown = alarming.barEntry();
    if (shown < 0)
        return AlarmBarResult::none;
    const AlarmEntry &entry = alarming.entry(size_t(shown));
    AlarmBarState &bar = alarming.barState();
    bar.alarm = entry.group;

    const BarGeometry g = barGeometry(context.panelWidth);
    const int right = context.panelWidth - 1;
    // Rectangles include both corners, so a bar of height 52 covers 53 rows: at the bottom of a
    // panel 480 high it runs from 427 to 479.
    const int top = bar.atTop ? 0 : context.panelHeight - 1 - g.height;
    PanelCanvas &canvas = context.canvas;
    canvas.font = &graphics.systemFont;
    canvas.scaleX = canvas.scaleY = 1;
    canvas.textAlign = 0;
    canvas.textOrientation = 0;
    canvas.pattern = 0;
    canvas.colour = barColour;
    canvas.fillRect(0, top, right, top + g.height);
    // Has to precede the two registrations below: the buttons lie inside this rectangle, and
    // clearing it later would remove them as well.
    touch.clearTouchRect(0, top, right, top + g.height);
    canvas.colour = white;
    canvas.drawRect(g.margin, top + g.margin, right - g.margin, top + g.height - g.margin);
    canvas.colour = entry.colour;
    canvas.drawText(g.priorityX, top + g.textY, threeDigits(entry.priority).c_str());
    canvas.drawText(g.textX, top + g.textY, entry.text.data());
    canvas.colour = white;
    canvas.fillRect(g.infoX1, top + g.buttonY1, g.infoX2, top + g.buttonY2);
    canvas.fillRect(g.moveX1, top + g.buttonY1, g.moveX2, top + g.buttonY2);
    canvas.colour = barColour;
    canvas.drawText(g.infoLabelX, top + g.textY, "i");
    canvas.drawText(g.moveLabelX, top + g.textY, "<>");
    touch.registerTouchArea(g.infoX1, top + g.buttonY1, g.infoX2, top + g.buttonY2, alarmBarInfoId, 0);
    touch.registerTouchArea(g.moveX1, top + g.buttonY1, g.moveX2, top + g.buttonY2, alarmBarMoveId, 0);

    // Called once per bar drawn, whether or not the alarm has a tone. The hiding option is tested
    // apart from the beep option, so it also takes effect for an alarm without a tone.
    if (!alarming.countBeep())
        return AlarmBarResult::drawn;
    if (entry.options & AlarmOption::beep)
        mixer.playTone(beepFrequency, beepDuration);
    return (entry.options & AlarmOption::beepHidesBar) ? AlarmBarResult::drawnHidden : AlarmBarResult::drawn;
}

void AlarmViews::drawAlarmDialog(int32_t x, int32_t y, uint32_t workArea, uint32_t options)
{
    // Added in 64 bits because the address comes from the caller: 0xFFFFFFF0 + 28 would wrap to 12
    // in 32 bits and pass.
    if (uint64_t(workArea) + 4 * workAreaWords > SystemBlock::size)
        return;   // the work area must lie inside the block
    const uint32_t group = context.systemBlock.u32(workArea + 4 * Word::group);
    const std::optional<ConstAlarmRecord> record = project.alarm(group);
    // The group number is read from the block and may hold anything, so both the project and the
    // alarming unit must know it. Otherwise panel and work area stay as they were.
    if (!record || group >= alarming.groupCount())
        return;
    PanelCanvas &canvas = context.canvas;
    canvas.colour = panelColour;
    canvas.fillRect(clampToInt(int64_t(x) + 72), clampToInt(int64_t(y) + 10), clampToInt(int64_t(x) + 408),
                    clampToInt(int64_t(y) + 34));
    char name[alarmTextLength + 1] = {};
    std::memcpy(name, record->data() + AlarmOffset::groupName, alarmTextLength);
    canvas.colour = white;
    text(int64_t(x) + 240, int64_t(y) + 10, name, 1);
    if (options & enableEditing)
        drawEnableEditor(x, y, *record, workArea);
    else
        drawEntries(x, y, group, *record, workArea, options);
}

// The group's condition texts, for the keys that switch them on and off.
void AlarmViews::drawEnableEditor(int32_t x, int32_t y, const ConstAlarmRecord &record, uint32_t workArea)
{
    PanelCanvas &canvas = context.canvas;
    canvas.colour = panelColour;
    canvas.fillRect(clampToInt(int64_t(x) + 3), clampToInt(int64_t(y) + 45), clampToInt(int64_t(x) + 410),
                    clampToInt(int64_t(y) + 440));
    const uint32_t count = std::min(record.conditionCount(), maxAlarmConditions);
    for (uint32_t i = 0; i < count; ++i) {
        char line[alarmTextLength + 1] = {};
        std::memcpy(line, record.text(i), alarmTextLength);
        canvas.colour = record.condition(i).colour();
        text(int64_t(x) + 8, int64_t(y) + 45 + 25 * int64_t(i), line);
    }
    // Marks the conditions that do not exist: with three, the word becomes 0xFFFFFFF8, bits 0..2
    // clear. The shift needs a count below 32, so maxAlarmConditions must stay under that.
    // drawEntries gives the same word a different meaning.
    context.systemBlock.setU32(workArea + 4 * Word::state, ~((1u << count) - 1));
}

// Eight rows of the group's entries, newest first, from the first line shown.
void AlarmViews::drawEntries(int32_t x, int32_t y, uint32_t group, const ConstAlarmRecord &record,
                             uint32_t workArea, uint32_t options)
{
    SystemBlock &block = context.systemBlock;
    const auto word = [&](uint32_t k) { return block.u32(workArea + 4 * k); };
    const auto setWord = [&](uint32_t k, uint32_t value) { block.setU32(workArea + 4 * k, value); };

    std::vector<size_t> lines;   // log positions, newest first
    for (size_t k = alarming.logCount(); k-- > 0;)
        if (alarming.entry(k).group == group)
            lines.push_back(k);
    const uint32_t selected = word(Word::selected);
    uint32_t first = word(Word::firstShown);
    // Scrolls just far enough to keep the selection visible: selected 10 with first 0 gives first
    // 3, rows 3..10. The smaller case goes first so that the unsigned difference cannot wrap.
    if (selected < first)
        first = selected;
    else if (selected - first >= rowsShown)
        first = selected - (rowsShown - 1);
    setWord(Word::firstShown, first);

    uint32_t state = 0;
    if (group == 0)
        state |= ListState::firstGroup;
    if (group + 1 == alarming.groupCount())
        state |= ListState::lastGroup;
    if (selected == 0)
        state |= ListState::firstLine;
    if (!(options & listsGroups))
        state |= ListState::firstGroup | ListState::lastGroup;
    // Nothing to move to and nothing to acknowledge. The selected identifier is not written in
    // this case, so word 4 keeps its earlier value.
    if (lines.empty())
        state |= ListState::lastLine | ListState::acknowledged | ListState::empty;
    setWord(Word::level, record.acknowledgeLevel());

    PanelCanvas &canvas = context.canvas;
    for (uint32_t k = 0; k < rowsShown; ++k) {
        canvas.colour = panelColour;
        const int64_t rowTop = int64_t(y) + 45 + 40 * k;
        canvas.fillRect(clampToInt(int64_t(x) + 3), clampToInt(rowTop), clampToInt(int64_t(x) + 476),
                        clampToInt(rowTop + 37));
        const uint64_t line = uint64_t(first) + k;
        if (line >= lines.size())
            continue;
        const AlarmEntry &entry = alarming.entry(lines[size_t(line)]);
        if (line == selected) {
            setWord(Word::selectedId, entry.id);
            if (entry.acknowledgeTime != 0)
                state |= ListState::acknowledged;
            if (line + 1 == lines.size())
                state |= ListState::lastLine;
            // Translucent, so it must go over the row's background and under its text.
            canvas.colour = selectedOverlay;
            canvas.fillRect(clampToInt(int64_t(x) + 3), clampToInt(rowTop), clampToInt(int64_t(x) + 476),
                            clampToInt(rowTop + 37));
        }
        drawRow(x, int64_t(y) + 40 * k, record, entry);
    }
    // Written after the loop because the selected row adds its acknowledged and last-line bits.
    setWord(Word::state, state);
}

// One entry; (x, y) is the list's origin moved down to the row.
void AlarmViews::drawRow(int64_t x, int64_t y, const ConstAlarmRecord &record, const AlarmEntry &entry)
{
    const uint32_t dates = record.groupOptions();
    context.canvas.colour = entry.colour;
    text(x + 202, y + 47, entry.text.data());
    drawTimeStamp(x + 6, y + 47, entry.comeTime, dates, true);
    // A zero time leaves its field blank. This stamp has no room for the year: with it the seconds
    // would begin at 50 + 160 = 210, past the start of the next stamp at 202.
    if (entry.acknowledgeTime != 0)
        drawTimeStamp(x + 50, y + 64, entry.acknowledgeTime, dates, false);
    if (entry.goTime != 0)
        drawTimeStamp(x + 202, y + 64, entry.goTime, dates, false);
    text(x + 6, y + 64, threeDigits(entry.priority).c_str());
    const std::string value = formatCompactValue(record.condition(entry.condition).valueType(), entry.value);
    text(x + 472, y + 64, value.c_str(), 2);
}

// A time stamp drawn a field at a time, so that the fields stay in columns
// whatever the font's digit widths: without the date only day and month.
void AlarmViews::drawTimeStamp(int64_t x, int64_t y, uint32_t seconds, uint32_t dates, bool withDate)
{
    const LocalTime t = context.clock.localTime(seconds);
    int64_t timeX = 0;
    // This option is tested first, so it wins when both date bits are set; with neither, the
    // dotted form is used.
    if (dates & AlarmGroupOption::dateYmd) {
        if (withDate) {
            text(x, y, digits(t.year, 4).c_str());
            text(x + 37, y, "/");
            text(x + 47, y, digits(t.day, 2).c_str());
            text(x + 66, y, "/");
            text(x + 76, y, digits(t.month, 2).c_str());
            timeX = 94;
        } else {
            text(x, y, digits(t.day, 2).c_str());
            text(x + 19, y, "/");
            text(x + 29, y, digits(t.month, 2).c_str());
            timeX = 54;
        }
    } else if (dates & AlarmGroupOption::dateMdy) {
        text(x, y, digits(t.month, 2).c_str());
        text(x + 19, y, "/");
        text(x + 29, y, digits(t.day, 2).c_str());
        if (withDate) {
            text(x + 48, y, "/");
            text(x + 58, y, digits(t.year, 4).c_str());
        }
        timeX = withDate ? 98 : 54;
    } else {
        text(x, y, digits(t.day, 2).c_str());
        text(x + 18, y, ".");
        text(x + 27, y, digits(t.month, 2).c_str());
        text(x + 45, y, ".");
        if (withDate)
            text(x + 54, y, digits(t.year, 4).c_str());
        timeX = withDate ? 98 : 54;
    }
    // The time follows the date at fixed offsets: x 6 with a date 98 wide puts hours at 112,
    // minutes at 139 and seconds at 166.
    const int64_t t0 = x + timeX;
    text(t0 + 8, y, digits(t.hour, 2).c_str());
    text(t0 + 26, y, ":");
    text(t0 + 35, y, digits(t.minute, 2).c_str());
    text(t0 + 53, y, ":");
    text(t0 + 62, y, digits(t.second, 2).c_str());
}

void AlarmViews::text(int64_t x, int64_t y, const char *line, uint8_t align)
{
    context.canvas.textAlign = align;
    context.canvas.drawText(clampToInt(x), clampToInt(y), line);
}

} // namespace vela
