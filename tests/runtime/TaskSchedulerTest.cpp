#include "runtime/TaskScheduler.h"

#include <gtest/gtest.h>
#include <functional>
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
        scheduler.runPass(recorder);
    }
    return due;
}

} // namespace

TEST(TaskScheduler, TimingTable)
{
    EXPECT_EQ(dueTicks(30, 0, 20), std::vector<int>({3}));
    EXPECT_EQ(dueTicks(0, 100, 30), std::vector<int>({1, 10, 20, 30}));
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
        scheduler.setTaskTiming(0x40000, 0, 0);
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
    EXPECT_EQ(runTicks, std::vector<int>({1, 3, 5, 7}));
    EXPECT_EQ(scheduler.slot(0).state, TaskState::armed) << "the handler's own state stays";
}

TEST(TaskScheduler, StopRequestLetsThePassFinish)
{
    TaskScheduler scheduler;
    Recorder recorder;
    scheduler.setTaskTiming(scheduler.createTask(TaskType::touch, 255, false), 10, 0);
    scheduler.setTaskTiming(scheduler.createTask(TaskType::redraw, 128, false), 10, 0);
    recorder.hook = [&](int32_t) { scheduler.stopRequest = true; };
    scheduler.timerTick();
    EXPECT_TRUE(scheduler.runPass(recorder));
    EXPECT_EQ(recorder.runs, std::vector<int32_t>({1, 3}));
    EXPECT_FALSE(scheduler.runPass(recorder));
    EXPECT_FALSE(scheduler.stopRequest) << "the pass that sees the request clears it";
    EXPECT_TRUE(scheduler.runPass(recorder));
}
