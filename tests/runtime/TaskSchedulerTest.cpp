/*
 * Drives a TaskScheduler by hand through its two steps: timerTick counts the armed tasks down by
 * 10 ms and marks the expired ones due, and runPass hands due tasks to a TaskRunner. The tests
 * call both themselves, so they decide how many ticks go by before a pass, then read the outcome
 * from the slots or from the runs a runner logged. The later tests turn to sweepsUntilDue and
 * tick, with which a host can sleep and catch up, and hold them against plain stepping.
 */
#include "runtime/TaskScheduler.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <climits>
#include <functional>
#include <utility>
#include <vector>

using namespace vela;

namespace {

// Records the order of runs; an optional hook runs inside a handler.
struct Recorder : TaskRunner {
    std::vector<int32_t> runs;
    std::function<void(int32_t)> hook;
    void runTask(TaskType type) override
    {
        runs.push_back(int32_t(type));
        if (hook)
            hook(int32_t(type));
    }
};

// The ticks (1-based, 10 ms each) at which a task armed with (countdown,
// period) becomes due, over `ticks` ticks, running it after every tick.
std::vector<int> dueTicks(int32_t countdown, int32_t period, int ticks)
{
    TaskScheduler scheduler;
    Recorder recorder;
    const int32_t handle = scheduler.createTask(TaskType::redraw, 128, false);
    scheduler.setTaskTiming(handle, countdown, period);
    std::vector<int> due;
    for (int tick = 1; tick <= ticks; ++tick) {
        scheduler.timerTick();
        if (scheduler.slot(0).effectivePriority != 0)
            due.push_back(tick);
        // A due task keeps its effective priority until a pass runs it. Without a pass after every
        // tick, the ticks following the first expiry would be reported as due as well.
        scheduler.runPass(recorder);
    }
    return due;
}

} // namespace

TEST(TaskScheduler, TimingTable)
{
    EXPECT_EQ(dueTicks(30, 0, 20), std::vector<int>({3}));
    // With no countdown the first tick already takes the task below zero, to -10. Adding the
    // period gives 90, which reaches 0 nine ticks later, at tick 10, and from there on every tenth
    // tick.
    EXPECT_EQ(dueTicks(0, 100, 30), std::vector<int>({1, 10, 20, 30}));
    // The period is added to what is left, not started afresh: 25 falls to -5 at tick 3, becomes
    // 20, and reaches 0 at tick 5. Restarting at 25 would give 3, 6, 9 and drift away from the 25
    // ms rate.
    EXPECT_EQ(dueTicks(25, 25, 10), std::vector<int>({3, 5, 8, 10}));   // 30, 50, 80, 100 ms
    EXPECT_EQ(dueTicks(0, 0, 20), std::vector<int>());
    EXPECT_EQ(dueTicks(150, 150, 45), std::vector<int>({15, 30, 45}));
}

TEST(TaskScheduler, PendingRunsAccumulateOnlyWhenAsked)
{
    for (bool accumulate : {false, true}) {
        TaskScheduler scheduler;
        Recorder recorder;
        scheduler.setTaskTiming(scheduler.createTask(TaskType::tick, 255, accumulate), 10, 10);
        for (int k = 0; k < 3; ++k)
            scheduler.timerTick();           // three expiries before the worker runs
        EXPECT_EQ(scheduler.slot(0).pending, accumulate ? 3 : 1);
        // Clearing the timing ends further expiries but keeps the runs already owed, unlike
        // stopTask. The passes below therefore work off exactly what the three ticks left.
        scheduler.setTaskTiming(0x40000, 0, 0);
        // Four passes are one more than the largest debt of three, so the last one also shows that
        // a pass with nothing owed runs nothing.
        for (int pass = 0; pass < 4; ++pass)
            scheduler.runPass(recorder);     // one run per pass
        EXPECT_EQ(recorder.runs.size(), accumulate ? 3u : 1u);
        EXPECT_EQ(scheduler.slot(0).pending, 0);
        EXPECT_EQ(scheduler.slot(0).state, TaskState::armed) << "a finished run leaves the slot armed";
    }
}

TEST(TaskScheduler, PriorityThenHigherSlotFirst)
{
    TaskScheduler scheduler;
    Recorder recorder;
    scheduler.setTaskTiming(scheduler.createTask(TaskType::schedules, 128, false), 10, 0);
    scheduler.setTaskTiming(scheduler.createTask(TaskType::touch, 255, false), 10, 0);
    scheduler.setTaskTiming(scheduler.createTask(TaskType::redraw, 128, false), 10, 0);
    scheduler.setTaskTiming(scheduler.createTask(TaskType(9), 200, false), 10, 0);   // runs nothing
    scheduler.timerTick();
    EXPECT_TRUE(scheduler.runPass(recorder));
    // One pass runs all that is due. Touch (1) leads with priority 255; redraw (3) and schedules
    // (6) share 128, and redraw goes first because it sits in slot 2 and schedules in slot 0. Type
    // 9 has its turn between them at 200 but never reaches the runner.
    EXPECT_EQ(recorder.runs, std::vector<int32_t>({1, 3, 6}));
    EXPECT_EQ(scheduler.slot(3).pending, 0) << "a type outside 1..7 is still scheduled";
    EXPECT_EQ(scheduler.slot(0).state, TaskState::armed);
}

TEST(TaskScheduler, SeventeenthTaskAndForeignHandles)
{
    TaskScheduler scheduler;
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(scheduler.createTask(TaskType::touch, 1, false), 0x40000 + k);
    EXPECT_EQ(scheduler.createTask(TaskType::touch, 1, false), -1);
    // Valid handles run from 0x40000 to 0x4000F, one for each of the 16 slots. These three, the
    // failure value -1 and the neighbours on either side of the range, must be ignored, so no
    // slot's countdown may change.
    scheduler.setTaskTiming(-1, 10, 10);
    scheduler.setTaskTiming(0x40000 + 16, 10, 10);
    scheduler.stopTask(0x3FFFF);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(scheduler.slot(k).countdown, 0);
}

TEST(TaskScheduler, StopTaskDropsOwedRuns)
{
    TaskScheduler scheduler;
    Recorder recorder;
    const int32_t handle = scheduler.createTask(TaskType::tick, 255, true);
    scheduler.setTaskTiming(handle, 10, 10);
    scheduler.timerTick();
    scheduler.timerTick();
    // Two expiries are owed at this point, since the task accumulates. Stopping it has to drop
    // them along with the timing, or the next pass would still run it.
    scheduler.stopTask(handle);
    scheduler.runPass(recorder);
    EXPECT_TRUE(recorder.runs.empty());
    EXPECT_EQ(scheduler.slot(0).state, TaskState::idle);
}

TEST(TaskScheduler, HandlersRearmThemselves)
{
    TaskScheduler scheduler;
    Recorder recorder;
    const int32_t handle = scheduler.createTask(TaskType::touch, 255, false);
    // Re-arms the one-shot task from inside its own run, while the pass is still working on that
    // slot. The pass must not overwrite the new timing or state when the handler returns.
    recorder.hook = [&](int32_t) { scheduler.setTaskTiming(handle, 20, 0); };
    scheduler.setTaskTiming(handle, 10, 0);
    std::vector<int> runTicks;
    for (int tick = 1; tick <= 7; ++tick) {
        scheduler.timerTick();
        const size_t before = recorder.runs.size();
        scheduler.runPass(recorder);
        if (recorder.runs.size() > before)
            runTicks.push_back(tick);
    }
    // The first run comes after 10 ms, at tick 1. Each run then asks for 20 ms more, which is two
    // ticks: 3, 5, 7.
    EXPECT_EQ(runTicks, std::vector<int>({1, 3, 5, 7}));
    EXPECT_EQ(scheduler.slot(0).state, TaskState::armed) << "the handler's own state stays";
}

TEST(TaskScheduler, StopRequestLetsThePassFinish)
{
    TaskScheduler scheduler;
    Recorder recorder;
    scheduler.setTaskTiming(scheduler.createTask(TaskType::touch, 255, false), 10, 0);
    scheduler.setTaskTiming(scheduler.createTask(TaskType::redraw, 128, false), 10, 0);
    // The request is raised during the touch run, before redraw has had its turn. That pass still
    // runs redraw and returns true; the next one returns false and clears the request, so the one
    // after it works normally again.
    recorder.hook = [&](int32_t) { scheduler.stopRequest = true; };
    scheduler.timerTick();
    EXPECT_TRUE(scheduler.runPass(recorder));
    EXPECT_EQ(recorder.runs, std::vector<int32_t>({1, 3}));
    EXPECT_FALSE(scheduler.runPass(recorder));
    EXPECT_FALSE(scheduler.stopRequest) << "the pass that sees the request clears it";
    EXPECT_TRUE(scheduler.runPass(recorder));
}

TEST(TaskScheduler, SweepsUntilDue)
{
    struct Case {
        int32_t countdown, period;
        int32_t sweeps;
    };
    // The expected count is the countdown divided by 10, rounded up, and at least 1 for a timed
    // task. The last row computes this in 64 bits because adding 9 to INT32_MAX would overflow
    // int32_t; its count is too long to step through, so the check below skips it.
    const Case cases[] = {
        {0, 0, -1},      // not timed
        {30, 0, 3},
        {25, 25, 3},     // 30 ms: the third sweep takes it below 0
        {10, 0, 1},
        {0, 100, 1},     // a period without a countdown expires at the next sweep
        {-5, 0, 1},
        {INT32_MAX, 0, int32_t((int64_t(INT32_MAX) + 9) / 10)},
    };
    for (const Case &c : cases) {
        TaskScheduler scheduler;
        scheduler.setTaskTiming(scheduler.createTask(TaskType::redraw, 128, false), c.countdown, c.period);
        EXPECT_EQ(scheduler.sweepsUntilDue(), c.sweeps) << c.countdown << " / " << c.period;
        // One sweep fewer leaves it waiting; the one after makes it due.
        if (c.sweeps > 0 && c.sweeps < 1000) {
            for (int k = 1; k < c.sweeps; ++k)
                scheduler.timerTick();
            EXPECT_EQ(scheduler.slot(0).effectivePriority, 0) << c.countdown << " / " << c.period;
            scheduler.timerTick();
            EXPECT_NE(scheduler.slot(0).effectivePriority, 0) << c.countdown << " / " << c.period;
            EXPECT_EQ(scheduler.sweepsUntilDue(), 0) << "due until a pass runs it";
        }
    }
    TaskScheduler empty;
    EXPECT_EQ(empty.sweepsUntilDue(), -1);
    TaskScheduler nearest;   // the nearest of several
    nearest.setTaskTiming(nearest.createTask(TaskType::tick, 255, true), 1000, 1000);
    nearest.setTaskTiming(nearest.createTask(TaskType::touch, 255, false), 75, 0);
    nearest.setTaskTiming(nearest.createTask(TaskType::redraw, 128, false), 150, 150);
    // The three tasks are 100, 8 and 15 sweeps away (75 ms rounds up to 8), so touch decides.
    EXPECT_EQ(nearest.sweepsUntilDue(), 8);
    EXPECT_EQ(nearest.sweepsUntilDue(TaskTypes().set(size_t(TaskType::touch))), 15) << "a resting touch task is left out";
    // Leaving out a type that no task here has changes nothing.
    EXPECT_EQ(nearest.sweepsUntilDue(TaskTypes().set(size_t(TaskType::schedules))), 8);
    const TaskTypes touchAndRedraw = TaskTypes().set(size_t(TaskType::touch)).set(size_t(TaskType::redraw));
    EXPECT_EQ(nearest.sweepsUntilDue(touchAndRedraw), 100) << "only the tick is left";
}

namespace {

// Tasks like the panel's: a touch task that re-arms itself with a delay
// from a cycle (25, 75, 200 ms), an accumulating 1 s tick, a 150 ms redraw
// that every 7th run also arms a one-shot saver task and slows itself to
// 250 ms, and back. Each run is logged with the tick it ran at.
struct PanelLikeTasks : TaskRunner {
    TaskScheduler scheduler;
    std::vector<std::pair<int64_t, int32_t>> log;   // (tick, task type)
    // Set by the host loop, not by the scheduler. It must be advanced before the pass, or the runs
    // would be logged under the wrong tick.
    int64_t now = 0;
    int touchRuns = 0, redrawRuns = 0;
    int32_t touch, tick, redraw, saver;

    PanelLikeTasks()
    {
        touch = scheduler.createTask(TaskType::touch, 255, false);
        tick = scheduler.createTask(TaskType::tick, 255, true);
        redraw = scheduler.createTask(TaskType::redraw, 128, false);
        saver = scheduler.createTask(TaskType::periodic, 80, false);
        scheduler.setTaskTiming(touch, 500, 0);
        scheduler.setTaskTiming(tick, 1000, 1000);
        scheduler.setTaskTiming(redraw, 150, 150);
    }
    void runTask(TaskType type) override
    {
        log.emplace_back(now, int32_t(type));
        static const int32_t delays[] = {25, 75, 200};
        if (type == TaskType::touch)
            scheduler.setTaskTiming(touch, delays[touchRuns++ % 3], 0);
        // Run 7 sets countdown and period to 250 ms. Run 14 sets the period back to 150 but the
        // countdown to 250 once more, so the faster rate returns only after one more slow gap.
        if (type == TaskType::redraw && ++redrawRuns % 7 == 0) {
            scheduler.setTaskTiming(saver, 10, 0);
            scheduler.setTaskTiming(redraw, 250, redrawRuns % 14 == 0 ? 150 : 250);
        }
    }
};

} // namespace

// A host that sleeps until the next task can fall due and then makes the
// ticks it slept through sees the same runs at the same ticks as one that
// steps every 10 ms, and wakes far less often.
TEST(TaskScheduler, SleepingUntilDueRunsTheSameTasksAsTenMillisecondSteps)
{
    constexpr int64_t ticks = 6000;   // a minute of panel time
    // With 6 sweeps a tick, tasks can fall due in the middle of a tick, which tests the rounding
    // of the sleep below.
    for (int sweepsPerTick : {1, 6}) {
        PanelLikeTasks stepped;
        for (stepped.now = 1; stepped.now <= ticks; ++stepped.now) {
            for (int k = 0; k < sweepsPerTick; ++k)
                stepped.scheduler.timerTick();
            stepped.scheduler.runPass(stepped);
        }

        PanelLikeTasks sleeping;
        int64_t wakes = 0, late = 0;
        while (sleeping.now < ticks) {
            const int32_t sweeps = sleeping.scheduler.sweepsUntilDue();
            ASSERT_GE(sweeps, 0);
            // Rounds up to whole ticks: 8 sweeps at 6 a tick give (8 + 5) / 6 = 2 ticks. The lower
            // limit of 1 keeps time moving when a task is already due and sweepsUntilDue returns
            // 0.
            const int64_t asleep = std::max<int64_t>(1, (sweeps + sweepsPerTick - 1) / sweepsPerTick);
            ++wakes;
            const size_t logged = sleeping.log.size();
            // The bound on now cuts the last sleep short, so both hosts cover the same 6000 ticks
            // and their logs can be compared whole.
            for (int64_t k = 0; k < asleep && sleeping.now < ticks; ++k) {
                ++sleeping.now;
                ASSERT_TRUE(sleeping.scheduler.tick(sweepsPerTick, sleeping));
            }
            // Runs only at the tick the host wakes at: none fell due while it slept.
            for (size_t k = logged; k < sleeping.log.size(); ++k)
                late += sleeping.log[k].first != sleeping.now;
        }
        // Guards against two empty or nearly empty logs passing as equal.
        ASSERT_GT(stepped.log.size(), 300u);
        EXPECT_EQ(sleeping.log, stepped.log) << sweepsPerTick << " sweeps a tick";
        EXPECT_EQ(late, 0) << sweepsPerTick << " sweeps a tick";
        // The limit on wakes is checked for one sweep a tick only; six sweeps bring the same tasks
        // due within fewer ticks, leaving less to sleep through.
        if (sweepsPerTick == 1) {
            EXPECT_LT(wakes, ticks / 4) << "the host woke " << wakes << " times";
        }
    }
}

TEST(TaskScheduler, ATickPassesOnlyWhenATaskIsDueAndSeesTheStopRequest)
{
    TaskScheduler scheduler;
    Recorder recorder;
    scheduler.setTaskTiming(scheduler.createTask(TaskType::redraw, 128, false), 20, 0);
    // Raised while the 20 ms task still has two sweeps to go. The first tick makes no pass and so
    // leaves the request standing; the second makes the task due, and its pass takes the request
    // instead of running the task.
    scheduler.stopRequest = true;
    EXPECT_TRUE(scheduler.tick(1, recorder)) << "nothing due: no pass";
    EXPECT_TRUE(scheduler.stopRequest);
    EXPECT_FALSE(scheduler.tick(1, recorder)) << "the pass sees the request";
    EXPECT_FALSE(scheduler.stopRequest);
    EXPECT_TRUE(recorder.runs.empty());
    // No sweep is made here, so the run can only come from the task having stayed due through the
    // stopped pass.
    EXPECT_TRUE(scheduler.tick(0, recorder)) << "the task still due runs";
    EXPECT_EQ(recorder.runs, std::vector<int32_t>({int32_t(TaskType::redraw)}));
}
