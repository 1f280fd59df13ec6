// The cooperative task scheduler: a fixed table of 16 task slots. The 10 ms
// system timer only counts down and marks tasks due (timerTick); the worker
// runs the due tasks one at a time, highest effective priority first
// (runPass). The headless runner and the tests call them in lockstep; the
// desktop player's worker sleeps until the next task can fall due and then
// makes the ticks it slept through with tick() (src/app/PanelDriver.h).
#pragma once

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <mutex>

namespace vela {

// The panel's task types. A slot's type selects the handler that the runner
// (ProjectClass::runTask) dispatches to; a type outside these runs nothing.
enum class TaskType : int32_t {
    touch = 1,
    tick = 2,             // clock, idle timeouts, access expiry
    redraw = 3,           // the redraw queue with its scripts
    periodic = 4,         // periodic display updates and the screen saver
    sampling = 5,
    schedules = 6,
    delayedActions = 7,
};
constexpr TaskType lastTaskType = TaskType::delayedActions;
// A set of task types, indexed by their values.
using TaskTypes = std::bitset<size_t(lastTaskType) + 1>;

// One slot of the task table. Times in milliseconds.
struct TaskSlot {
    TaskType taskType{};            // 0 until created
    int32_t countdown = 0;          // [ms] until due; 0 = no countdown running
    int32_t period = 0;             // [ms] reload value; 0 = one-shot
    int32_t priority = 0;
    int32_t effectivePriority = 0;  // pending x priority; non-zero = due
    int32_t pending = 0;            // runs owed
    int32_t state = 0;              // TaskState
    uint8_t accumulate = 0;         // 1: each expiry adds a run
};

namespace TaskState {
constexpr int32_t idle = 1;
constexpr int32_t running = 2;
constexpr int32_t armed = 3;
} // namespace TaskState

// What the worker calls for a due task.
class TaskRunner {
public:
    virtual ~TaskRunner() = default;
    virtual void runTask(TaskType type) = 0;
};

class TaskScheduler {
public:
    static constexpr int slotCount = 16;
    static constexpr int32_t handleBase = 0x40000;
    static constexpr int32_t tickMs = 10;

    // Empties the table and clears the stop request.
    void reset();

    // A handle (slot index + 0x40000), or -1 when all 16 slots are used.
    int32_t createTask(TaskType type, int32_t priority, bool accumulate);
    // Both ignore handles outside the created range.
    void setTaskTiming(int32_t handle, int32_t countdown, int32_t period);
    void stopTask(int32_t handle);

    // One 10 ms sweep of the timer over every created slot.
    void timerTick();
    // One worker pass: collect the due tasks, sort them, run them through
    // `runner`. Returns false, and clears the request, when the worker must
    // leave (stop request); a pass that has begun running tasks ends first.
    bool runPass(TaskRunner &runner);

    // One tick of the system timer in step with the worker: `sweeps` sweeps
    // (one; a held clock asks for 0 to 60), then a pass when a task is due.
    // The same runs, in the same order, as a timerTick and a runPass every
    // tick: a pass that finds nothing due does nothing. Returns runPass's
    // answer, true when no pass ran.
    bool tick(int sweeps, TaskRunner &runner);
    // How many more sweeps make a task due: 0 when one is due already, -1
    // when no task is timed. Between them the sweeps only count down, so a
    // host may make them all at once before the next pass and leave the
    // worker asleep meanwhile. Slots of the `resting` types are left out:
    // their runs can wait for the host's next wake.
    int32_t sweepsUntilDue(TaskTypes resting = {}) const;

    int taskCount() const { return taskCount_; }
    TaskSlot slot(int index) const;
    // The slot `handle` names; an empty slot for a handle never created.
    TaskSlot slotByHandle(int32_t handle) const { return slot(handle - handleBase); }

    // Set by the GUI thread at shutdown, cleared by the pass that sees it.
    std::atomic<bool> stopRequest{false};

private:
    TaskSlot *slotOf(int32_t handle);
    static void updateEffectivePriority(TaskSlot &slot) { slot.effectivePriority = slot.pending * slot.priority; }

    // Guards the fields both threads write: held by the whole timer sweep and
    // by the worker while it collects, takes and settles a run, never while a
    // handler runs.
    mutable std::mutex lock_;
    std::array<TaskSlot, slotCount> slots_{};
    int taskCount_ = 0;
};

} // namespace vela
