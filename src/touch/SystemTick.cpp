#include "touch/SystemTick.h"

#include <cstdlib>

namespace vela {
namespace {

constexpr uint32_t hourCounterMinute = 30;   // the hour counter counts when this minute begins
constexpr uint32_t standbyHoldLevel = 1;     // above this standby level the standby switch waits

} // namespace

void SystemTick::run()
{
    advanceClock();
    if (context.delayedActions.count() != 0)
        wakeUps.delayedActionsWaiting();
    if (alarmBar.shown != 0) {
        // The alarm bar keeps the panel awake and ends a running saver.
        if (idle.screenSaverMode != 0) {
            idle.screenSaverMode = 0;
            if (const std::optional<ConstLayerRecord> shown = project.screens().layer(navigator.currentLayer()))
                post(shown->returnLayer());
        }
        idle.clearCounters();
    } else if (!navigator.popupShown()) {
        idleRules();
    }
    navigator.countAccessDown();
}

void SystemTick::advanceClock()
{
    SystemBlock &block = context.systemBlock;
    block.setU32(SystemAddress::clockSecond, block.u32(SystemAddress::clockSecond) + 1);
    if (block.u32(SystemAddress::clockSecond) <= 59)
        return;
    block.setU32(SystemAddress::clockMinute, block.u32(SystemAddress::clockMinute) + 1);
    block.setU32(SystemAddress::clockSecond, 0);
    const int64_t moved = resyncClock();
    wakeUps.minuteTurned(std::llabs(moved) > jumpSeconds);
    if (block.u32(SystemAddress::clockMinute) == hourCounterMinute)
        block.setU32(SystemAddress::hourCounter, block.u32(SystemAddress::hourCounter) + 1);
}

int64_t SystemTick::resyncClock()
{
    const int64_t now = context.clock.now();
    const int64_t moved = now - lastHostTime;
    lastHostTime = now;
    const LocalTime local = context.clock.localTime(now);
    SystemBlock &block = context.systemBlock;
    block.setClock(local);
    const uint32_t flags = block.u32(SystemAddress::statusFlags) & ~StatusFlag::daylightSaving;
    block.setU32(SystemAddress::statusFlags, flags | (local.daylightSaving ? StatusFlag::daylightSaving : 0));
    return moved;
}

// Standby first, then the saver, then home: a later rule sees what an
// earlier one changed in the same second.
void SystemTick::idleRules()
{
    standbyRule();
    screenSaverRule();
    homeRule();
}

void SystemTick::standbyRule()
{
    const uint32_t seconds = idle.standbyIdle++;
    const uint32_t timeout = context.settings.standbyTimeout();
    if (timeout == 0 || seconds != timeout
        || context.systemBlock.u32(SystemAddress::standbyLevel) > standbyHoldLevel)
        return;
    idle.screenSaverMode = 0;
    if (navigator.currentLayer() != project.lastLayer())
        post(project.lastLayer());
}

// The saver starts over the standby layer, which it draws without a queue.
void SystemTick::screenSaverRule()
{
    const uint32_t seconds = idle.saverIdle++;
    if (seconds != context.settings.screenSaverTimeout() || seconds == 0 || idle.screenSaverMode != 0
        || navigator.currentLayer() == project.lastLayer())
        return;
    idle.screenSaverMode = context.settings.screenSaverKind() + 1;
    context.redrawQueue.write(0, {RequestType::startScreenSaver, 0, 0, project.lastLayer(), DrawMode::enterQuiet, 0});
}

void SystemTick::homeRule()
{
    const uint32_t seconds = idle.homeIdle++;
    const uint32_t timeout = context.settings.homeTimeout();
    const uint32_t home = context.settings.homeScreen();
    if (timeout == 0 || seconds != timeout || navigator.currentLayer() == home)
        return;
    idle.screenSaverMode = 0;
    idle.saverIdle = 0;
    // A standby timeout not longer than the home timeout is due again in the
    // next second: the standby screen follows the return home.
    const uint32_t standbyTimeout = context.settings.standbyTimeout();
    if (standbyTimeout <= timeout)
        idle.standbyIdle = standbyTimeout;
    post(home);
}

} // namespace vela
