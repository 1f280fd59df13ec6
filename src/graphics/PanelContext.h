// The panel context: the state that several units of the panel read and
// write (settings, system block, canvas, the redraw queue, the condition
// list). The loaded project (ProjectTables, PreloadedGraphics), the screen
// navigation and the services (datapoints, mixer, script engine) are not in
// it: the runtime hands them to the units that use them. The start-up builds
// the context and hands it to each unit by reference; shutdown releases it.
// Everything in it is used on the scheduler thread only (or before the tasks
// run), so it needs no lock.
#pragma once

#include "data/Conditions.h"
#include "data/DelayedActions.h"
#include "data/HostClock.h"
#include "data/PanelTrace.h"
#include "data/SystemBlock.h"
#include "graphics/PanelCanvas.h"
#include "graphics/PanelPicture.h"
#include "graphics/RedrawQueue.h"
#include "package/PanelSettings.h"
#include "package/ProjectArchive.h"

#include <functional>

namespace vela {

struct PanelContext {
    // `archive` (the member table, for pictures loaded while drawing) and
    // `clock` outlive the context. The panel size comes from `settings`.
    PanelContext(const ProjectArchive &archive, const HostClock &clock, const PanelSettings &settings);

    const ProjectArchive &archive;
    const HostClock &clock;
    PanelSettings settings;
    const int32_t panelWidth;
    const int32_t panelHeight;
    SystemBlock systemBlock;
    PanelCanvas canvas;              // the frame buffer, drawing on the system block's ink words
    RedrawQueue redrawQueue;
    ConditionList conditionList;
    bool projectReady = false;       // every definition is loaded
    // Asks the view for a deferred repaint; callable from the scheduler thread.
    std::function<void()> requestViewUpdate = [] {};
    // Where units report events as they happen; none in the desktop player.
    PanelTrace *trace = nullptr;

    // The background: loaded at start-up, changed by scripts and the
    // background key.
    PanelPicture backgroundPicture;

    // Filled by buttons and event triggers, fired by the delayed-action task.
    DelayedActions delayedActions;
};

} // namespace vela
