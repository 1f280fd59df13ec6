// The one performer of events (events.dat): a schedule's switching time and
// an event trigger's immediate event go through it. An event's actions are
// object records of the event-action type: style 1 runs its value operation
// and marks its datapoint link in the caller's send batch; style 0 clears the
// idle counters and shows its layer (full draw); other actions do nothing. An
// event index past the event table does nothing.
#pragma once

#include "data/Datapoints.h"
#include "data/IdleState.h"
#include "data/SystemBlock.h"
#include "data/TimePrograms.h"
#include "graphics/Navigation.h"
#include "package/ProjectTables.h"

#include <cstdint>

namespace vela {

class EventPerformer : public EventActions {
public:
    // `idle` is the idle counters a screen change of an event clears.
    EventPerformer(SystemBlock &block, const ProjectTables &project, Navigation &navigation, Datapoints &datapoints,
                   IdleState &idle)
        : block(block), project(project), navigation(navigation), datapoints(datapoints), idle(idle)
    {
    }

    // Every action: screen changes and value operations.
    void performEvent(uint32_t eventIndex, SendBatch &batch) override;
    // The value operations only (an event trigger's immediate event).
    void performValueOperations(uint32_t eventIndex, SendBatch &batch);

private:
    enum class Actions { all, valueOperations };
    void perform(uint32_t eventIndex, Actions which, SendBatch &batch);

    SystemBlock &block;
    const ProjectTables &project;
    Navigation &navigation;
    Datapoints &datapoints;
    IdleState &idle;
};

} // namespace vela
