// Records the touches the player hands to the panel, with their panel times,
// and writes them as a velarun script (press, move, release, wait), so that
// what was done by hand replays headless. Times count from the panel's start,
// so a recording begun right after the start replays as it happened.
#pragma once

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

    // The script: `header` lines (each made a comment), then the commands; a
    // wait before each step that comes later than the one before, and one
    // from the last step to the end of the recording.
    QString script(const QStringList &header) const;

private:
    enum class Kind { press, move, release };
    struct Step {
        int64_t ms;
        Kind kind;
        QPoint position;
    };
    void add(const Step &step);

    bool recording_ = false;
    int64_t endMs = 0;
    std::vector<Step> steps;
};

} // namespace vela
