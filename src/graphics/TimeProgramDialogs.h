// The calendar and schedule dialogs: the list texts of kinds 254 and 255,
// drawn from the editors' working copies of the time programs at the layer's
// origin. Each also writes the state bits of its work area (eight 32-bit
// words in the system block at the layer's dialogAddress) that the project's
// conditions read to show or hide the dialog's buttons. The canvas keeps the
// list object's font and text layout; a work area whose words would pass the
// end of the system block is neither read nor written.
#pragma once

#include "data/SystemBlock.h"
#include "data/TimePrograms.h"
#include "graphics/PanelCanvas.h"
#include "package/ProjectTables.h"

#include <cstdint>

namespace vela {

// The language of the schedule dialog's day names (bit 24 of panelFlags).
enum class DayNames { english, german };

// Where a dialog is drawn and what it works on.
struct DialogPlace {
    int32_t x, y;          // the layer origin [panel px]
    uint32_t workArea;     // system block address of the work area
    uint32_t options;      // the layer's dialogOptions
};

// The month grid: work area word 0 the year, word 1 the month 0..11. Six
// rows of seven days from the Monday on or before the 1st, marked days of
// the calendar working copy filled grey, the week number before each row.
// Options bit 4: the cells outside the month set, the others clear, bit
// (cell index) of words 3 and 4. A month outside 1979..2100 draws nothing.
void drawCalendarDialog(PanelCanvas &canvas, SystemBlock &block, const TimePrograms &programs,
                        const DialogPlace &place);

// One page (work area word 2) of eight switching times of the schedule
// working copy, its name, its calendar's name and a scroll bar. Words 0 and 1
// get the row buttons' state bits: they start all ones; for each row shown,
// options bit 2 clears bit row of word 0 (day), bit 3 bit row + 8 (time),
// bit 1 bits row + 16 and row + 24 (event), bit 0 bits 2 and 3 of word 1
// (calendar); with more pages than one, word 1 bit 0 clears when a page lies
// before and bit 1 when one lies after. Pages past the last are clamped.
void drawScheduleDialog(PanelCanvas &canvas, SystemBlock &block, const TimePrograms &programs,
                        const ProjectTables &project, DayNames language, const DialogPlace &place);

} // namespace vela
