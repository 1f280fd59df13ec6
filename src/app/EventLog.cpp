/*
 * Appends each event at the back of a deque and hands readers copies of its tail, picked by the
 * number they saw last.
 */
#include "EventLog.h"

#include "PanelClock.h"

#include <algorithm>

namespace vela {

void EventLog::traceEvent(TraceKind kind, const std::string &event)
{
    LoggedEvent logged{0, clock->elapsedMs(), kind, QString::fromStdString(event)};
    std::lock_guard<std::mutex> guard(lock);
    // Numbering and appending happen under one lock, which keeps the deque sorted for the search
    // in since().
    logged.number = ++lastNumber;
    events.push_back(std::move(logged));
    if (events.size() > capacity)
        events.pop_front();
}

std::vector<LoggedEvent> EventLog::since(uint64_t number) const
{
    std::lock_guard<std::mutex> guard(lock);
    // The numbers rise along the deque.
    const auto first = std::partition_point(events.begin(), events.end(),
                                            [number](const LoggedEvent &event) { return event.number <= number; });
    return std::vector<LoggedEvent>(first, events.end());
}

void EventLog::clear()
{
    // lastNumber stays, so a reader that last saw event 57 still gets number 58 from since(57).
    std::lock_guard<std::mutex> guard(lock);
    events.clear();
}

QString traceKindName(TraceKind kind)
{
    for (const TraceKindName &named : traceKindNames)
        if (named.kind == kind)
            return QLatin1String(named.name);
    return QString::number(int(kind));
}

} // namespace vela
