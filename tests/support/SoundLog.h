// The sounds a panel plays, as its trace reports them ("tone 1000 200" for
// the error beep), for tests that check clicks and beeps.
#pragma once

#include "data/PanelTrace.h"

#include <string>
#include <vector>

namespace vela {

struct SoundLog : PanelTrace {
    void traceEvent(TraceKind kind, const std::string &event) override
    {
        if (kind == TraceKind::sounds)
            events.push_back(event);
    }
    std::vector<std::string> events;
};

} // namespace vela
