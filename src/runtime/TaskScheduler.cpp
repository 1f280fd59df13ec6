/*
 * Keeps a table of timed tasks and runs the due ones on the caller's thread. timerTick counts the
 * tasks down and records expiries as pending runs; runPass later takes one pending run from each
 * due task and calls the runner. The effective priority links the two, as a non-zero value marks a
 * slot as due. One mutex guards the slots, but it is released while a task runs.
 */
#include "runtime/TaskScheduler.h"

namespace vela {

void TaskScheduler::reset()
{
    std::lock_guard<std::mutex> guard(lock_);
    slots_.fill(TaskSlot{});
    taskCount_ = 0;
    stopRequest = false;
}

// Slots are handed out in order and freed only by reset, so a handle is handleBase plus the slot
// index. The new task stays untimed until setTaskTiming; a full table gives -1.
int32_t TaskScheduler::createTask(TaskType type, int32_t priority, bool accumulate)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (taskCount_ >= slotCount)
        return -1;
    TaskSlot &slot = slots_[size_t(taskCount_)];
    slot.taskType = type;
    slot.priority = priority;
    slot.accumulate = accumulate ? 1 : 0;
    slot.state = TaskState::idle;
    return handleBase + taskCount_++;
}

// The caller must already hold the lock.
TaskSlot *TaskScheduler::slotOf(int32_t handle)
{
    if (handle < handleBase || handle >= handleBase + taskCount_)
        return nullptr;
    return &slots_[size_t(handle - handleBase)];
}

void TaskScheduler::setTaskTiming(int32_t handle, int32_t countdown, int32_t period)
{
    std::lock_guard<std::mutex> guard(lock_);
    TaskSlot *slot = slotOf(handle);
    if (!slot)
        return;
    // Pending runs are left alone, so an expiry already recorded still runs after a change of
    // timing.
    slot->countdown = countdown;
    slot->period = period;
    slot->state = (countdown == 0 && period == 0) ? TaskState::idle : TaskState::armed;
}

void TaskScheduler::stopTask(int32_t handle)
{
    std::lock_guard<std::mutex> guard(lock_);
    TaskSlot *slot = slotOf(handle);
    if (!slot)
        return;
    slot->state = TaskState::idle;
    // The sweep and the pass don't look at the state: zero timing is what ends the countdown, and
    // zero priority keeps the task out of the next pass.
    slot->countdown = slot->period = slot->pending = slot->effectivePriority = 0;
}

void TaskScheduler::timerTick()
{
    std::lock_guard<std::mutex> guard(lock_);
    for (int k = 0; k < taskCount_; ++k) {
        TaskSlot &slot = slots_[size_t(k)];
        if (slot.countdown != 0) {
            const int32_t left = slot.countdown - tickMs;
            if (left > 0) {
                slot.countdown = left;
                continue;
            }
            // With a tick of 10 ms, a countdown and period of 25 go 15, 5, -5 and restart at 20,
            // so expiries come after 30, 50 and 80 ms and don't drift. A period of 0 makes a
            // one-shot.
            slot.countdown = slot.period != 0 ? left + slot.period : 0;   // overshoot carries over
        } else {
            if (slot.period == 0)
                continue;                                                 // not timed
            slot.countdown = slot.period - tickMs;
        }
        // Expiry.
        if (slot.pending == 0)
            slot.pending = 1;
        else if (slot.pending > 0)
            slot.pending += slot.accumulate ? 1 : 0;
        else
            slot.pending = slot.accumulate ? 1 : 0;
        // Without accumulate, several expiries before a pass merge into one run; with it, each
        // adds a run.
        updateEffectivePriority(slot);
    }
}

bool TaskScheduler::runPass(TaskRunner &runner)
{
    std::array<int, slotCount> due{};
    int dueCount = 0;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Reading the request also clears it, so a later pass works normally.
        if (stopRequest.exchange(false))
            return false;
        if (taskCount_ < 1)
            return true;
        // The list is fixed here: a task that falls due while others run waits for the next pass.
        // Priorities 5, 9, 5 in slots 0 to 2 run as slots 1, 2, 0.
        for (int k = 0; k < taskCount_; ++k)
            if (slots_[size_t(k)].effectivePriority != 0)
                due[size_t(dueCount++)] = k;
        if (dueCount == 0)
            return true;
        // Stable exchange sort, ascending: neighbours swap only when the left
        // one is strictly greater, so equal priorities keep slot order.
        for (int end = dueCount - 1; end > 0; --end)
            for (int k = 0; k < end; ++k)
                if (slots_[size_t(due[size_t(k)])].effectivePriority
                    > slots_[size_t(due[size_t(k + 1)])].effectivePriority)
                    std::swap(due[size_t(k)], due[size_t(k + 1)]);
    }
    // Highest effective priority first; among equals the higher slot first.
    for (int k = dueCount - 1; k >= 0; --k) {
        TaskSlot &slot = slots_[size_t(due[size_t(k)])];
        TaskType type;
        {
            std::lock_guard<std::mutex> guard(lock_);
            slot.state = TaskState::running;
            slot.pending -= 1;
            type = slot.taskType;
        }
        // The lock is free here because a handler may call setTaskTiming or stopTask, which take
        // this non-recursive mutex.
        if (type >= TaskType::touch && type <= lastTaskType)
            runner.runTask(type);
        std::lock_guard<std::mutex> guard(lock_);
        updateEffectivePriority(slot);
        // A handler that stopped or retimed its own task has already changed the state, and that
        // choice is kept.
        if (slot.state == TaskState::running)
            slot.state = TaskState::armed;
    }
    return true;
}

bool TaskScheduler::tick(int sweeps, TaskRunner &runner)
{
    for (int k = 0; k < sweeps; ++k)
        timerTick();
    return sweepsUntilDue() != 0 || runPass(runner);
}

// Gives 0 when a task is already waiting and -1 when none is timed; resting types are passed over
// even when they are due.
int32_t TaskScheduler::sweepsUntilDue(TaskTypes resting) const
{
    std::lock_guard<std::mutex> guard(lock_);
    int32_t nearest = -1;
    for (int k = 0; k < taskCount_; ++k) {
        const TaskSlot &slot = slots_[size_t(k)];
        if (size_t(slot.taskType) < resting.size() && resting.test(size_t(slot.taskType)))
            continue;
        int32_t sweeps;
        if (slot.effectivePriority != 0)
            return 0;
        // Rounds up: 25 ms at 10 ms a tick needs 3 sweeps. The 64-bit sum keeps a very large
        // countdown from overflowing.
        if (slot.countdown > 0)
            sweeps = int32_t((int64_t(slot.countdown) + tickMs - 1) / tickMs);   // the one that takes it to 0 or below
        else if (slot.countdown < 0 || slot.period != 0)
            sweeps = 1;                                         // expires at the next sweep
        else
            continue;                                           // not timed
        if (nearest < 0 || sweeps < nearest)
            nearest = sweeps;
    }
    return nearest;
}

// Takes a slot index, not a handle, and returns a copy made under the lock.
TaskSlot TaskScheduler::slot(int index) const
{
    std::lock_guard<std::mutex> guard(lock_);
    return index >= 0 && index < slotCount ? slots_[size_t(index)] : TaskSlot{};
}

} // namespace vela
