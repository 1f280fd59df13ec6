// The system tick (panel task type 2, once a second): it advances the clock
// words of the system block and sets them again from the host clock at
// every minute, wakes the tasks that wait for it, switches to the standby
// screen, the screen saver or the home screen after the configured idle
// seconds, and lets a granted access level run out.
#pragma once

#include "data/Alarming.h"
#include "data/IdleState.h"
#include "graphics/PanelContext.h"
#include "package/ProjectTables.h"
#include "touch/ScreenNavigator.h"

#include <cstdint>

namespace vela {

// The tasks the tick wakes; the runtime implements it with its task table.
class TickWakeUps {
public:
    virtual ~TickWakeUps() = default;
    // The minute turned and the clock words were set from the host clock.
    // `clockJumped`: the host clock moved more than 1792 s since the last
    // minute (since start-up at the first), and the schedules catch up.
    virtual void minuteTurned(bool clockJumped) = 0;
    // The delayed-action table holds entries: its task runs in 10 ms.
    virtual void delayedActionsWaiting() = 0;
};

class SystemTick {
public:
    // Host clock moves [s] that count as a jump of the clock.
    static constexpr int64_t jumpSeconds = 1792;

    // `alarmBar`: while the bar shows, the idle rules rest and a running
    // saver ends. `navigator`: the screen shown, and the access countdown
    // that it owns.
    SystemTick(PanelContext &context, const ProjectTables &project, ScreenNavigator &navigator, IdleState &idle,
               const AlarmBarState &alarmBar, TickWakeUps &wakeUps)
        : context(context), project(project), navigator(navigator), idle(idle), alarmBar(alarmBar),
          wakeUps(wakeUps), lastHostTime(context.clock.now())
    {
    }

    // One second of panel time (systemTick).
    void run();
    // Sets the clock words and the daylight-saving bit from the host clock;
    // returns the seconds since the previous call (since construction at the
    // first).
    int64_t resyncClock();

private:
    void advanceClock();
    void idleRules();
    void standbyRule();
    void screenSaverRule();
    void homeRule();
    void post(uint32_t layer) { context.redrawQueue.post(layer, DrawMode::full); }

    PanelContext &context;
    const ProjectTables &project;
    ScreenNavigator &navigator;
    IdleState &idle;
    const AlarmBarState &alarmBar;
    TickWakeUps &wakeUps;
    // [s since 1970] at the previous resyncClock, or at start-up: loading the
    // schedules has them catch up once already, so the first minute counts
    // as a jump only when the host clock jumped since.
    int64_t lastHostTime;
};

} // namespace vela
