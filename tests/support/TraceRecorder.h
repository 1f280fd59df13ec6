// The events a panel's trace reports, in order, for tests that check what
// the panel did: of every kind, or of the kinds a test names. Each event
// keeps the panel time [ms] that the test last set in `now`.
#pragma once

#include "data/PanelTrace.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace vela {

class TraceRecorder : public PanelTrace {
public:
    // Every kind.
    TraceRecorder() = default;
    explicit TraceRecorder(std::initializer_list<TraceKind> kinds) : kinds(kinds) {}

    void traceEvent(TraceKind kind, const std::string &event) override
    {
        if (!kinds.empty() && std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
            return;
        events.push_back(event);
        stamps.push_back(now);
    }
    void clear()
    {
        events.clear();
        stamps.clear();
    }
    // The panel times at which `event` was reported.
    std::vector<int64_t> times(const std::string &event) const
    {
        std::vector<int64_t> found;
        for (size_t k = 0; k < events.size(); ++k)
            if (events[k] == event)
                found.push_back(stamps[k]);
        return found;
    }

    std::vector<std::string> events;
    int64_t now = 0;   // [ms] panel time

private:
    std::vector<TraceKind> kinds;   // empty: every kind
    std::vector<int64_t> stamps;    // one per event
};

} // namespace vela
