/*
 * Keeps the panel's time in one atomic word that is either a held millisecond count or a marker
 * for the computer's clock. The setters change that word, the pace and the owed sweeps; takeSweeps
 * turns these into the sweeps of a tick and moves the held and elapsed times on.
 */
#include "PanelClock.h"

#include <QDateTime>

namespace vela {

int64_t PanelClock::now() const
{
    // Read once, so a follow() in between cannot turn the marker into a time. Division rounds
    // down: 1999 gives 1, -1 gives -1.
    const int64_t held = heldMs_.load();
    if (held == following)
        return system_.now();
    // Whole seconds, also before 1970.
    return held >= 0 ? held / 1000 : -((-held + 999) / 1000);
}

void PanelClock::hold()
{
    if (!held())
        heldMs_ = QDateTime::currentMSecsSinceEpoch();
}

void PanelClock::pause()
{
    hold();
    speed_ = 0;
}

void PanelClock::run(int speed)
{
    hold();
    speed_ = speed;
    owedSweeps_ = 0;
}

void PanelClock::step(int64_t milliseconds)
{
    if (paused())
        owedSweeps_ += milliseconds / sweepMs;
}

void PanelClock::setTime(int64_t seconds)
{
    heldMs_ = seconds * 1000;
}

void PanelClock::follow()
{
    heldMs_ = following;
    speed_ = 1;
    owedSweeps_ = 0;
}

void PanelClock::restart()
{
    elapsedMs_ = 0;
    startSeconds_ = now();
}

bool PanelClock::takeOwedSweep()
{
    int64_t owed = owedSweeps_.load();
    // A failed exchange reloads `owed`, so a step added or cleared meanwhile is counted from its
    // new value.
    while (owed > 0)
        if (owedSweeps_.compare_exchange_weak(owed, owed - 1))
            return true;
    return false;
}

int PanelClock::takeSweeps()
{
    int sweeps = 1;
    if (held()) {
        sweeps = speed_;
        if (sweeps == 0 && takeOwedSweep())
            sweeps = 1;
        // Not when the GUI thread has just let go of the clock.
        int64_t heldMs = heldMs_.load();
        while (heldMs != following && !heldMs_.compare_exchange_weak(heldMs, heldMs + sweeps * sweepMs)) {
        }
    }
    elapsedMs_ += sweeps * sweepMs;
    return sweeps;
}

} // namespace vela
