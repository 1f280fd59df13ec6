// The player's host clock and the pace of the panel's time. Until the tools
// window takes hold of it, it is the computer's clock and each tick of the
// 10 ms system timer is one sweep of the task timer, exactly as without the
// tools. Once held, the panel's time moves only with the sweeps, 10 ms each:
// paused (no sweep), run at 1, 10 or 60 sweeps a tick, or stepped while
// paused (one sweep a tick until the step is made). Each tick makes at most
// one pass, so at x10 and x60 a task that falls due several times within a
// tick runs once (an accumulating one as often as it is owed).
//
// Threads: the GUI thread sets the pace; the worker takes the sweeps at each
// tick and reads the time (now). Each of these is one atomic word.
#pragma once

#include "data/HostClock.h"

#include <atomic>
#include <cstdint>

namespace vela {

class PanelClock : public HostClock {
public:
    static constexpr int64_t sweepMs = 10;   // the task timer's sweep [ms]

    // Any thread.
    int64_t now() const override;
    // Panel time the sweeps have made since the panel started [ms].
    int64_t elapsedMs() const { return elapsedMs_.load(); }

    // GUI thread.
    bool held() const { return heldMs_.load() != following; }
    bool paused() const { return held() && speed_ == 0; }
    int speed() const { return speed_; }   // sweeps a tick while running; 0 paused
    int64_t owedMs() const { return owedSweeps_ * sweepMs; }
    // Holds the clock where it is and stops the sweeps.
    void pause();
    // Holds the clock and runs `speed` sweeps a tick (1, 10 or 60).
    void run(int speed);
    // While paused: `milliseconds` (a multiple of 10) more panel time, made
    // one sweep a tick.
    void step(int64_t milliseconds);
    // Holds the clock at `seconds` since 1970 (UTC), keeping the pace.
    void setTime(int64_t seconds);
    // Back to the computer's clock and one sweep a tick.
    void follow();
    // A new panel starts: its panel time starts at 0.
    void restart();
    // The time at the last restart [s since 1970].
    int64_t startedAt() const { return startSeconds_; }
    // Worker, at each tick of the system timer: the sweeps to make now. A
    // held clock moves on by 10 ms for each.
    int takeSweeps();

private:
    bool takeOwedSweep();
    static constexpr int64_t following = INT64_MIN;   // heldMs_: the computer's clock
    void hold();

    std::atomic<int64_t> heldMs_{following};   // [ms since 1970] while held
    std::atomic<int64_t> elapsedMs_{0};
    std::atomic<int> speed_{1};
    std::atomic<int64_t> owedSweeps_{0};       // of a step, while paused
    int64_t startSeconds_ = 0;
    SystemClock system_;
};

} // namespace vela
