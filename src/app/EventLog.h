// The player's trace sink: the panel's trace events (data/PanelTrace.h, the
// events velarun --trace prints), each stamped with the panel time, kept for
// the tools window's event list and its list of datapoint marks. It keeps the
// latest `capacity` events, so a panel that runs for days cannot fill memory.
//
// Threads: the worker (and the GUI thread during start-up) reports events;
// the GUI thread reads them. The events are behind one mutex, held only to
// append or to copy.
#pragma once

#include "data/PanelTrace.h"

#include <QString>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace vela {

class PanelClock;

struct LoggedEvent {
    uint64_t number;   // counts from 1 over the log's life, also across clear()
    int64_t ms;        // panel time since the start
    TraceKind kind;
    QString text;
};

class EventLog : public PanelTrace {
public:
    static constexpr size_t capacity = 10000;

    // The panel time of each event is `clock`'s elapsed time.
    explicit EventLog(const PanelClock *clock) : clock(clock) {}

    void traceEvent(TraceKind kind, const std::string &event) override;

    // The events kept whose number is above `number`, oldest first.
    std::vector<LoggedEvent> since(uint64_t number) const;
    // Forgets the events kept (a new panel starts); the numbers go on.
    void clear();

private:
    const PanelClock *const clock;
    mutable std::mutex lock;   // guards the two below
    std::deque<LoggedEvent> events;
    uint64_t lastNumber = 0;
};

// The name of a trace kind ("layers"), as velarun's --trace takes it.
QString traceKindName(TraceKind kind);

} // namespace vela
