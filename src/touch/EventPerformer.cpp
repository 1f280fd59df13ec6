/*
 * Both public calls run one loop over the actions of an event and differ in whether a screen
 * change is carried out. A value operation writes the system block and marks its datapoint link in
 * the caller's batch; sending that batch is left to the caller.
 */
#include "touch/EventPerformer.h"

#include "data/ValueOperation.h"
#include "graphics/RedrawQueue.h"
#include "package/EventRecords.h"

namespace vela {
namespace {

// Styles of event actions.
namespace EventActionStyle {
constexpr uint8_t showLayer = 0;
constexpr uint8_t valueOperation = 1;
} // namespace EventActionStyle

} // namespace

void EventPerformer::performEvent(uint32_t eventIndex, SendBatch &batch)
{
    perform(eventIndex, Actions::all, batch);
}

void EventPerformer::performValueOperations(uint32_t eventIndex, SendBatch &batch)
{
    perform(eventIndex, Actions::valueOperations, batch);
}

void EventPerformer::perform(uint32_t eventIndex, Actions which, SendBatch &batch)
{
    const std::optional<ConstEventRecord> event = project.event(eventIndex);
    // For an index without an event the optional is empty, so the condition ends the loop before
    // the first action is read.
    for (uint32_t j = 0; event && j < event->actions(); ++j) {
        const ConstObjectRecord action = event->action(j);
        if (action.type() != ObjectType::eventAction)
            continue;
        if (action.style() == EventActionStyle::valueOperation) {
            applyValueOperation(block, action);
            datapoints.markForSend(batch, action.datapointLink());
        } else if (action.style() == EventActionStyle::showLayer && which == Actions::all) {
            idle.clearCounters();
            navigation.gotoLayer(action.linkLayer(), DrawMode::full);
        }
    }
}

} // namespace vela
