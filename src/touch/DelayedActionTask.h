// The delayed-action task (panel task type 7): each run counts every entry of
// the delayed-action table down by one and fires the entries that reach 0.
// A firing entry releases the button that registered it (its pressed and
// lock bits; a button still held waits one more run), runs its computing
// actions and marks their datapoints, and the entry leaves the table. An
// entry with an owner shows its countdown through the owner's value
// operation. The system tick arms the task while the table has entries.
#pragma once

#include "data/Datapoints.h"
#include "data/DelayedActions.h"
#include "graphics/PanelContext.h"
#include "package/ProjectTables.h"
#include "touch/TouchTask.h"

#include <cstddef>
#include <optional>

namespace vela {

// Action j of `entry`: an object of objectTable (a button's entry) or an
// action slot of its event record (an event trigger's entry); none when the
// index lies past the entry's count or its table.
std::optional<ConstObjectRecord> delayedActionRecord(const ProjectTables &project, const DelayedAction &entry,
                                                     size_t j);

class DelayedActionTask {
public:
    // `project`: the owners' records are written (their operand shows the
    // countdown); `touchTask` tells which identifier is held down;
    // `datapoints` sends the values the actions write.
    DelayedActionTask(PanelContext &context, ProjectTables &project, const TouchTask &touchTask,
                      Datapoints &datapoints)
        : context(context), project(project), touchTask(touchTask), datapoints(datapoints)
    {
    }

    // One run over the table (runDelayedActions).
    void run();

private:
    enum class Outcome { waits, fired };

    Outcome countDown(DelayedAction &entry, size_t index);
    void runActions(const DelayedAction &entry);
    void showCountdown(const DelayedAction &entry);
    void releaseButton(uint32_t id);

    PanelContext &context;
    ProjectTables &project;
    const TouchTask &touchTask;
    Datapoints &datapoints;
    SendBatch batch{taskBatchCaps};   // the marks of the current run
};

} // namespace vela
