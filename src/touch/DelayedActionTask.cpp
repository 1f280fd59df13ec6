#include "touch/DelayedActionTask.h"

#include "data/ValueOperation.h"
#include "package/EventRecords.h"

#include <algorithm>
#include <string>

namespace vela {
namespace {

constexpr uint8_t computeStyle = 1;   // actions of this style run their value operation

} // namespace

std::optional<ConstObjectRecord> delayedActionRecord(const ProjectTables &project, const DelayedAction &entry,
                                                     size_t j)
{
    const size_t count = size_t(std::clamp<int32_t>(entry.actionCount, 0, int32_t(DelayedAction::maxActions)));
    if (j >= count)
        return std::nullopt;
    if (entry.source == ActionSource::objects)
        return project.screens().object(entry.actions[j]);
    const std::optional<ConstEventRecord> event = project.event(uint32_t(entry.templateIndex));
    if (!event || entry.actions[j] >= event->actions())
        return std::nullopt;
    return event->action(entry.actions[j]);
}

void DelayedActionTask::run()
{
    DelayedActions &table = context.delayedActions;
    for (size_t k = 0; k < table.count();) {
        if (countDown(table.entry(k), k) == Outcome::fired)
            table.remove(k);   // the next entry moves up to k
        else
            ++k;
    }
    datapoints.flushSendBatch(batch);
}

DelayedActionTask::Outcome DelayedActionTask::countDown(DelayedAction &entry, size_t index)
{
    // The panel's 32-bit word wraps: a project countdown of INT32_MIN
    // becomes INT32_MAX and waits.
    entry.countdown = int32_t(uint32_t(entry.countdown) - 1u);
    if (entry.countdown > 0) {
        showCountdown(entry);
        return Outcome::waits;
    }
    const std::optional<ConstObjectRecord> first = delayedActionRecord(project, entry, 0);
    if (first && first->type() == ObjectType::touchAction) {
        // A button's entry: while its button is held, it waits for the next run.
        const uint32_t id = entry.key & 0xFFFF;
        if (id == touchTask.heldId()) {
            entry.countdown = 1;
            return Outcome::waits;
        }
        releaseButton(id);
    }
    if (context.trace)
        context.trace->traceEvent(TraceKind::delayed, "delayed " + std::to_string(index));
    runActions(entry);
    entry.countdown = 0;
    showCountdown(entry);
    return Outcome::fired;
}

void DelayedActionTask::runActions(const DelayedAction &entry)
{
    for (size_t j = 0; j < DelayedAction::maxActions; ++j) {
        // Past the entry's count, or an action the tables do not hold.
        const std::optional<ConstObjectRecord> action = delayedActionRecord(project, entry, j);
        if (!action)
            continue;
        const uint8_t type = action->type();
        if ((type != ObjectType::eventAction && type != ObjectType::touchAction) || action->style() != computeStyle)
            continue;
        applyValueOperation(context.systemBlock, *action);
        datapoints.markForSend(batch, action->datapointLink());
    }
}

// The owner's operand holds the runs left and its value operation writes
// them where a value display shows them.
void DelayedActionTask::showCountdown(const DelayedAction &entry)
{
    if (entry.owner == DelayedAction::noOwner)
        return;
    const std::optional<ObjectRecord> owner = project.runtimeRecords().object(entry.owner);
    if (!owner)
        return;
    owner->setOperand(uint32_t(entry.countdown));
    applyValueOperation(context.systemBlock, ConstObjectRecord(owner->data()));
}

void DelayedActionTask::releaseButton(uint32_t id)
{
    context.systemBlock.writeValue(SystemAddress::pressedBits, ValueType::singleBit, 0, id);
    context.systemBlock.writeValue(SystemAddress::lockBits, ValueType::singleBit, 0, id);
}

} // namespace vela
