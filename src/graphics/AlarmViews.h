// What the alarm log looks like on the panel: the alarm bar drawn over the
// screen while an unacknowledged alarm exists (with its two buttons and its
// beep), and the alarm list of a list text object of kind 253. The log and
// the bar's state belong to the alarming unit (data/Alarming.h).
#pragma once

#include "audio/SoundClass.h"
#include "data/Alarming.h"
#include "graphics/PanelContext.h"
#include "graphics/PreloadedGraphics.h"
#include "graphics/TouchAreas.h"
#include "package/ProjectTables.h"

#include <cstdint>

namespace vela {

// The touch identifiers of the alarm bar's buttons.
constexpr uint16_t alarmBarMoveId = 0xFFFD;   // "<>": bar to the other edge
constexpr uint16_t alarmBarInfoId = 0xFFFE;   // "i": the alarm information screen

// What drawAlarmBar did.
enum class AlarmBarResult : uint32_t {
    none = 0,        // no unacknowledged alarm: no bar
    drawn = 1,
    drawnHidden = 2, // drawn, but its beep asks that it count as not drawn
};

class AlarmViews {
public:
    // `touch` gets the bar's buttons; `mixer` its beep.
    AlarmViews(PanelContext &context, const PreloadedGraphics &graphics, TouchAreas &touch, Alarming &alarming,
               const ProjectTables &project, SoundClass &mixer)
        : context(context), graphics(graphics), touch(touch), alarming(alarming), project(project), mixer(mixer)
    {
    }

    // The bar of the unacknowledged alarm with the lowest priority, at the
    // top or the bottom edge of the panel; beeps every 33rd drawing when the
    // alarm asks for it.
    AlarmBarResult drawAlarmBar();
    // The alarm list (kind 253) at the layer origin (x, y) in the canvas's
    // current font, with its work area of 32-bit words at `workArea`: 0 the
    // group, 1 state bits (written), 2 the selected line, 3 the first line
    // shown, 4 the selected entry's identifier (written), 5 the access level
    // to acknowledge (written), 6 the enable bits being edited. Options bit
    // 31: the group's conditions for the enable editor instead.
    void drawAlarmDialog(int32_t x, int32_t y, uint32_t workArea, uint32_t options);

private:
    void drawEnableEditor(int32_t x, int32_t y, const ConstAlarmRecord &record, uint32_t workArea);
    void drawEntries(int32_t x, int32_t y, uint32_t group, const ConstAlarmRecord &record, uint32_t workArea,
                     uint32_t options);
    void drawRow(int64_t x, int64_t y, const ConstAlarmRecord &record, const AlarmEntry &entry);
    void drawTimeStamp(int64_t x, int64_t y, uint32_t seconds, uint32_t dates, bool withDate);
    void text(int64_t x, int64_t y, const char *text, uint8_t align = 0);

    PanelContext &context;
    const PreloadedGraphics &graphics;
    TouchAreas &touch;
    Alarming &alarming;
    const ProjectTables &project;
    SoundClass &mixer;
};

} // namespace vela
