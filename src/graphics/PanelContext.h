// The panel context: the state that several units of the panel read and
// write (settings, system block, canvas, the loaded tables, the redraw queue,
// the condition list, the current layer and the granted access level). The
// start-up builds it and hands it to each unit by reference; shutdown
// releases it. Everything in it is used on the scheduler thread only (or
// before the tasks run), so it needs no lock.
#pragma once

#include "audio/SoundClass.h"
#include "data/Conditions.h"
#include "data/Datapoints.h"
#include "data/DelayedActions.h"
#include "data/HostClock.h"
#include "data/PanelTrace.h"
#include "data/ScriptEngine.h"
#include "data/SystemBlock.h"
#include "graphics/PanelCanvas.h"
#include "graphics/PanelFont.h"
#include "graphics/PanelPicture.h"
#include "graphics/RedrawQueue.h"
#include "package/AlarmRecords.h"
#include "package/PanelSettings.h"
#include "package/ProjectArchive.h"
#include "package/ScreenRecords.h"

#include <QByteArray>
#include <functional>
#include <memory>
#include <vector>

namespace vela {

// The alarm bar as the touch task sees it; the alarming unit keeps it.
struct AlarmBarState {
    uint32_t shown = 0;       // non-zero while the bar is drawn over the screen
    uint32_t atTop = 0;       // 0 bottom, 1 top; other values stay put
    uint32_t alarm = 0;       // the alarm its information button opens
    uint32_t infoLayer = 0;   // the alarm information screen
};

struct PanelContext {
    // `archive` (the member table, for pictures loaded while drawing) and
    // `clock` outlive the context. The panel size comes from `settings`.
    PanelContext(const ProjectArchive &archive, const HostClock &clock, const PanelSettings &settings);

    ScreenTables screenTables() { return ScreenTables(&objectTable, &layerTable, &stringTable); }

    const ProjectArchive &archive;
    const HostClock &clock;
    PanelSettings settings;
    const int32_t panelWidth;
    const int32_t panelHeight;
    SystemBlock systemBlock;
    PanelCanvas canvas;              // the frame buffer, drawing on the system block's ink words
    RedrawQueue redrawQueue;
    ConditionList conditionList;
    int32_t currentLayer = 0;
    int32_t grantedAccessLevel = 0;   // 0 = nobody logged in
    uint32_t accessCountdown = 0;     // [s] until the granted level falls back to 0; 0 = not running
    bool projectReady = false;       // every definition is loaded
    // Asks the view for a deferred repaint; callable from the scheduler thread.
    std::function<void()> requestViewUpdate = [] {};
    // Where units report events as they happen; none in the desktop player.
    PanelTrace *trace = nullptr;
    // The datapoint tables (owned by the runtime): writers of linked values
    // mark their records for sending.
    Datapoints *datapoints = nullptr;
    // The mixer (owned by the runtime): clicks, project sounds and tones.
    SoundClass *sound = nullptr;
    // The script engine (owned by the runtime): the redraw task runs the
    // script entries of the queue through it; none before start-up made it.
    ScriptEngine *scripts = nullptr;

    // Fonts and pictures.
    PanelFont systemFont;
    std::vector<PanelFont> fontTable;                                      // fontSlotCount slots
    std::unique_ptr<PictureTable> pictureTable = std::make_unique<PictureTable>();
    PanelPicture backgroundPicture;
    int32_t pictureFileCount = 0;    // archive members by extension
    int32_t fontFileCount = 0;
    int32_t saverFileCount = 0;

    // Screen definitions and scripts, as loaded.
    QByteArray stringTable;
    int32_t stringCount = 0;
    QByteArray objectTable;
    QByteArray layerTable;
    int32_t lastLayer = 0;
    QByteArray scriptTable;
    int32_t scriptCount = 0;
    QByteArray scriptCommands;
    QByteArray alarmTable;
    int32_t alarmCount = 0;          // whole records in alarmTable
    QByteArray eventTable;           // "events.dat": event records (EventRecords.h)

    // Filled by buttons and event triggers, fired by the delayed-action task.
    DelayedActions delayedActions;
    AlarmBarState alarmBar;
};

} // namespace vela
