// Dialog preparation and the schedule list texts: the two jobs of the
// renderer that read the data engine rather than the screen definitions.
//
// When a dialog layer (layer flag 0x20) is entered, prepareDialog fills its
// work area (eight 32-bit words at the layer's dialogAddress) from what the
// dialog is about to edit: the clock's time or date, a schedule or calendar
// (copied into the editors' working copy), a switching time or day code of
// the schedule working copy, an alarm group's enable bits, or a plain value
// clamped to the dialog's limits. For a value it also sets up the dialog's
// display object (the layer's object 2) to show that value like the object
// that opened the dialog.
//
// scheduleListText gives the texts that list text objects of kinds 0..12
// show from the loaded schedules, their calendars and events.
//
// Everything read from the package is bounded: a work area that would pass
// the end of the block is left alone (and nothing is prepared), dialogIndex
// and dialogParam name records and entries only inside their tables, copy
// lengths stay inside the work area.
#pragma once

#include "data/Alarming.h"
#include "data/SystemBlock.h"
#include "data/TimePrograms.h"
#include "graphics/PanelContext.h"
#include "package/ProjectTables.h"

#include <cstdint>
#include <string>

namespace vela {

// The dialog kinds (top byte of a dialog layer's dialogFlags); every other
// value prepares a value entry.
namespace DialogKind {
constexpr uint32_t time = 1;
constexpr uint32_t date = 2;
constexpr uint32_t schedule = 3;
constexpr uint32_t switchingTime = 4;
constexpr uint32_t daySelector = 5;
constexpr uint32_t calendar = 6;
constexpr uint32_t alarm = 7;
} // namespace DialogKind

// The dialog kind of a dialog layer's dialogFlags.
constexpr uint32_t dialogKind(uint32_t dialogFlags)
{
    return dialogFlags >> 24;
}

// True when a dialog layer with these dialogFlags is a value entry, whose
// display takes its layout from the object that opened it.
constexpr bool isValueEntry(uint32_t dialogFlags)
{
    return dialogKind(dialogFlags) < DialogKind::time || dialogKind(dialogFlags) > DialogKind::alarm;
}

// Any of these bits in dialogParam: the dialog edits no schedule entry.
constexpr uint32_t noDialogParam = 0xBA000000;
// The bytes of a dialog's work area.
constexpr uint32_t dialogWorkAreaSize = 32;

// True when `param` names switching time 0..63 of a schedule.
inline bool isScheduleEntry(uint32_t param) { return !(param & noDialogParam) && param < maxScheduleEntries; }

class DialogPreparation {
public:
    // `project` is written where the display object takes its value layout;
    // `programs` gets the record a schedule or calendar dialog edits in its
    // working copy; `alarming` gives the alarm editor its enable bits.
    DialogPreparation(PanelContext &context, ProjectTables &project, TimePrograms &programs,
                      const Alarming &alarming)
        : context(context), project(project), programs(programs), alarming(alarming)
    {
    }

    // The work area of dialog layer `layerIndex` set to zero, then filled by
    // the dialog's kind.
    void prepareDialog(uint32_t layerIndex);

private:
    void prepareValueEntry(const LayerRecord &layer, uint32_t layerIndex, uint32_t area);
    void setDisplayLayout(const LayerRecord &layer, uint32_t layerIndex);
    void setDisplayValueType(uint32_t layerIndex, uint8_t valueType);
    void setWord(uint32_t area, uint32_t k, uint32_t value) { context.systemBlock.setU32(area + 4 * k, value); }

    PanelContext &context;
    ProjectTables &project;
    TimePrograms &programs;
    const Alarming &alarming;
};

// The text of list kind `kind` (0..12) for schedule `schedule` at position
// `position` (a switching time, read by kinds 4..11 only); the schedule
// count names the editors' working copy. Empty for a schedule, kind or
// position that does not exist. Kinds 5..7 show the year, month or day of the next date,
// from today (the clock words) on, that the schedule's calendar marks on a
// weekday the entry's day code takes; the search ends after December 2107.
std::string scheduleListText(const TimePrograms &programs, const ProjectTables &project, const SystemBlock &block,
                             uint32_t schedule, uint8_t kind, uint32_t position);

} // namespace vela
