// Records what the player hands to the panel by hand, with its panel times:
// the touches, the clock set to a date and time (also when it goes back to
// the computer's clock) and the watch list's writes, and writes them as a
// velarun script (press, move, release, clock, write, wait), so that the
// session replays headless. Pauses, steps and speeds need no line of their
// own: they only change how panel time moves, and the waits are panel time.
// Times count from the panel's start, so a recording begun right after the
// start replays as it happened.
#pragma once

#include "ValueExchange.h"

#include <QPoint>
#include <QString>
#include <cstdint>
#include <vector>

namespace vela {

class TouchRecorder {
public:
    // All times are panel times since the start [ms, multiples of 10].
    void start(int64_t ms);
    void stop(int64_t ms);
    bool recording() const { return recording_; }
    bool empty() const { return steps.empty(); }

    // Ignored while not recording.
    void press(int64_t ms, QPoint position);
    void move(int64_t ms, QPoint position);
    void release(int64_t ms);
    // The clock set to `seconds` since 1970.
    void setClock(int64_t ms, int64_t seconds);
    void write(int64_t ms, const ValueAddress &where, uint32_t value);

    // The script: `header` lines (each made a comment), then the commands; a
    // wait before each step that comes later than the one before, and one
    // from the last step to the end of the recording.
    QString script(const QStringList &header) const;

private:
    enum class Kind { press, move, release, clock, write };
    struct Step {
        int64_t ms;
        Kind kind;
        QPoint position;
        int64_t seconds = 0;   // clock
        ValueAddress where;    // write
        uint32_t value = 0;    // write
    };
    static QString line(const Step &step);
    void add(const Step &step);

    bool recording_ = false;
    int64_t endMs = 0;
    std::vector<Step> steps;
};

} // namespace vela
