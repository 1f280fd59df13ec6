#include "PanelClock.h"

#include <QDateTime>

namespace vela {

int64_t PanelClock::now() const
{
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

int PanelClock::takeSweeps()
{
    int sweeps = 1;
    if (held()) {
        sweeps = speed_;
        if (speed_ == 0 && owedSweeps_ > 0) {
            sweeps = 1;
            --owedSweeps_;
        }
        heldMs_ += sweeps * sweepMs;
    }
    elapsedMs_ += sweeps * sweepMs;
    return sweeps;
}

} // namespace vela
