// Events of the panel that a headless run can print as they happen
// (velarun --trace). A unit reports an event when a trace is attached to the
// panel context; the host decides which kinds it prints and stamps each line
// with its panel time.
#pragma once

#include <string>

namespace vela {

enum class TraceKind {
    sounds,   // "sound SLOT", "tone HZ MS", "stopsounds"
    marks,    // "mark KIND INDEX": a datapoint mark set at a flush
    layers,   // "layer N": the renderer drew layer N in full
    scripts,  // "script I RESULT": script I fired and ended with RESULT (decimal)
    delayed,  // "delayed ENTRY": the delayed action at index ENTRY of its table fired
    alarms,   // "alarm come G I", "alarm go G I": condition I of group G; "alarm ack ID": log entry ID
    schedules,   // "schedule S event E": a switching time of schedule S performed event E
    samples,     // "sample S ROW": sampling S stored row ROW
};

// The kinds by the names that velarun's --trace and the player's event list
// show them with.
struct TraceKindName {
    const char *name;
    TraceKind kind;
};
inline constexpr TraceKindName traceKindNames[] = {
    {"sounds", TraceKind::sounds},
    {"marks", TraceKind::marks},
    {"layers", TraceKind::layers},
    {"scripts", TraceKind::scripts},
    {"delayed", TraceKind::delayed},
    {"alarms", TraceKind::alarms},
    {"schedules", TraceKind::schedules},
    {"samples", TraceKind::samples},
};

class PanelTrace {
public:
    virtual ~PanelTrace() = default;
    // One event, without its time stamp.
    virtual void traceEvent(TraceKind kind, const std::string &event) = 0;
};

} // namespace vela
