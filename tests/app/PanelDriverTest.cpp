#include "DrawViewClass.h"
#include "FrameHandOver.h"
#include "ModalScript.h"
#include "PanelDriver.h"
#include "runtime/HeadlessHost.h"
#include "data/HostClock.h"
#include "runtime/ProjectClass.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QSemaphore>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace vela;

namespace {

// A bare task scheduler with one task whose handler can be held inside, and a
// worker thread that runs its passes, sleeping 10 ms (or what a test asks)
// between them.
struct WorkerFixture : ::testing::Test {
    struct GatedRunner : TaskRunner {
        QSemaphore entered;
        QSemaphore release;
        std::atomic<bool> gated{false};
        std::atomic<int> runs{0};
        void runTask(TaskType) override
        {
            if (gated) {
                entered.release();
                release.acquire();
            }
            ++runs;
        }
    } runner;
    TaskScheduler scheduler;
    std::atomic<int> passes{0};
    std::atomic<int64_t> sleepMs{10};
    VELAThread worker{[this] {
        ++passes;
        return scheduler.runPass(runner) ? int64_t(sleepMs) : int64_t(-1);
    }};

    WorkerFixture() { scheduler.setTaskTiming(scheduler.createTask(TaskType::touch, 255, false), 10, 10); }
    ~WorkerFixture() override
    {
        // Also after a failed assertion: a running QThread must not be destroyed.
        scheduler.stopRequest = true;
        runner.gated = false;
        runner.release.release(100);
        worker.wake();
        worker.join();
    }
};

TEST_F(WorkerFixture, KeepsPassingUntilTheStopRequestAndClearsIt)
{
    worker.start();
    EXPECT_TRUE(processEventsUntil([this] { return passes >= 3; }));
    EXPECT_TRUE(worker.isRunning()) << "a pass without a request does not end the worker";
    scheduler.stopRequest = true;
    ASSERT_TRUE(worker.wait(patienceMs));
    EXPECT_FALSE(scheduler.stopRequest) << "the worker clears the request as it leaves";
}

TEST_F(WorkerFixture, AWakeEndsTheSleepAtOnce)
{
    sleepMs = 3600 * 1000;   // an hour
    worker.start();
    ASSERT_TRUE(processEventsUntil([this] { return passes >= 1; }));
    worker.wake();
    EXPECT_TRUE(processEventsUntil([this] { return passes >= 2; })) << "the wake did not end the sleep";
    scheduler.stopRequest = true;
    worker.wake();
    ASSERT_TRUE(worker.wait(patienceMs)) << "the stop needs the wake";
    EXPECT_GE(passes, 2);
    EXPECT_LE(passes, 3);
}

TEST_F(WorkerFixture, APassThatHasBegunFinishesBeforeTheWorkerLeaves)
{
    runner.gated = true;
    scheduler.timerTick();   // the task is due
    worker.start();
    ASSERT_TRUE(runner.entered.tryAcquire(1, patienceMs));
    scheduler.stopRequest = true;
    EXPECT_FALSE(worker.wait(100)) << "the worker left in the middle of a pass";
    EXPECT_EQ(runner.runs, 0);
    runner.release.release();
    ASSERT_TRUE(worker.wait(patienceMs));
    EXPECT_EQ(runner.runs, 1);
    EXPECT_FALSE(scheduler.stopRequest);
}

// Counts the repaint requests, which come from the worker.
struct CountingHost : HeadlessHost {
    std::atomic<int> repaints{0};
    void requestViewUpdate(const QRegion &) override { ++repaints; }
};

QByteArray demoPackage()
{
    QFile file(QString::fromLatin1(defaultPackagePath));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The demo project, started, and a panel view over its frame whose zoom and
// display offset differ from the project's own, so that a test sees which
// ones the touch slots use.
struct DemoPanel : ::testing::Test {
    CountingHost host;
    SystemClock clock;
    QImage devicePicture{715, 1042, QImage::Format_ARGB32_Premultiplied};
    ProjectClass project{&host, &clock, devicePicture.size(), demoPackage()};
    FrameHandOver frames;
    std::unique_ptr<DrawViewClass> view;

    DemoPanel()
    {
        project.start();
        view = std::make_unique<DrawViewClass>(&frames, &devicePicture, 2.0, 40, 60);
        view->resize(devicePicture.size() * 2);
        view->show();
    }

    // The view position of a panel pixel at the view's zoom and offset.
    QPoint viewAt(int panelX, int panelY) const
    {
        return QPoint(int((view->displayOffsetX + panelX) * view->zoom), int((view->displayOffsetY + panelY) * view->zoom));
    }
    void send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent event(type, at, view->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &event);
    }
    QPoint touchPoint() { return project.touch().finger().position; }
};

TEST_F(DemoPanel, TheWorkerMakesTheTicksAndDrivesThePanelUntilStopped)
{
    ASSERT_TRUE(project.running());
    // Slot 1 is the 1 s tick task; only the ticks count it down.
    const int32_t countdown = project.taskSlot(1).countdown;
    ASSERT_GT(countdown, 20);
    {
        PanelDriver driver(&project, view.get());
        EXPECT_TRUE(driver.tick());
        EXPECT_EQ(project.taskSlot(1).countdown, countdown - 10);

        const int repaintsAtStart = host.repaints;
        driver.start();
        EXPECT_TRUE(driver.driving());
        EXPECT_TRUE(processEventsUntil([&] { return project.taskSlot(1).countdown < countdown - 10; }))
            << "the worker makes no ticks";
        // The redraw task's first full draw asks for a repaint from the worker.
        EXPECT_TRUE(processEventsUntil([&] { return host.repaints > repaintsAtStart; }))
            << "the worker runs no task";

        driver.stop();
        EXPECT_FALSE(driver.driving());
        EXPECT_TRUE(project.runPass()) << "the worker left the stop request set";
        driver.stop();   // a second stop finds nothing to stop

        driver.start();
        EXPECT_TRUE(driver.driving());
    }   // the destructor stops a driver that still runs
    EXPECT_TRUE(project.runPass());
}

// A running worker takes the touches the slots hand over at their own tick.
TEST_F(DemoPanel, TouchesReachTheRunningWorker)
{
    // The start-up's progress lines have asked for repaints already; the
    // worker's first is its full draw of the start screen, which ends any
    // touch: press after it.
    const int repaintsAtStart = host.repaints;
    PanelDriver driver(&project, view.get());
    driver.start();
    ASSERT_TRUE(processEventsUntil([&] { return host.repaints > repaintsAtStart; }));
    send(QEvent::MouseButtonPress, viewAt(10, 20), Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(processEventsUntil([&] { return project.touch().finger().down; })) << "the press never arrived";
    EXPECT_EQ(touchPoint(), QPoint(10, 20));
    send(QEvent::MouseMove, viewAt(30, 40), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, viewAt(30, 40), Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(processEventsUntil([&] { return !project.touch().finger().down; })) << "the release never arrived";
    EXPECT_EQ(touchPoint(), QPoint(30, 40)) << "the move came before the release";
    driver.stop();
}

// Each step sends one mouse event to the view and expects the touch after it.
struct TouchStep {
    const char *what;
    QEvent::Type type;
    QPoint panel;   // where the pointer is, in panel pixels; off the display when outside 480 x 800
    Qt::MouseButton button;
    Qt::MouseButtons held;
    bool down;
    QPoint touch;
};

TEST_F(DemoPanel, TouchSlotsFollowTheLeftButtonOnTheDisplay)
{
    PanelDriver driver(&project, view.get());
    ASSERT_EQ(project.context().panelWidth, 480);
    ASSERT_EQ(project.context().panelHeight, 800);
    ASSERT_NE(project.displayOffsetX(), view->displayOffsetX);
    const QEvent::Type press = QEvent::MouseButtonPress, move = QEvent::MouseMove,
                       release = QEvent::MouseButtonRelease;
    const TouchStep steps[] = {
        {"hover", move, {50, 50}, Qt::NoButton, Qt::NoButton, false, {0, 0}},
        {"right press", press, {10, 10}, Qt::RightButton, Qt::RightButton, false, {0, 0}},
        {"press on the frame", press, {-5, 10}, Qt::LeftButton, Qt::LeftButton, false, {0, 0}},
        {"press", press, {10, 20}, Qt::LeftButton, Qt::LeftButton, true, {10, 20}},
        {"move with the right button also held", move, {30, 40}, Qt::NoButton, Qt::LeftButton | Qt::RightButton, true, {10, 20}},
        {"move off the display", move, {500, 40}, Qt::NoButton, Qt::LeftButton, true, {10, 20}},
        {"move", move, {31, 41}, Qt::NoButton, Qt::LeftButton, true, {31, 41}},
        {"right release", release, {32, 42}, Qt::RightButton, Qt::LeftButton, true, {31, 41}},
        {"release outside the display", release, {600, 900}, Qt::LeftButton, Qt::NoButton, false, {31, 41}},
    };
    for (const TouchStep &step : steps) {
        send(step.type, viewAt(step.panel.x(), step.panel.y()), step.button, step.held);
        EXPECT_EQ(project.touch().finger().down, step.down) << step.what;
        EXPECT_EQ(touchPoint(), step.touch) << step.what;
    }
}

TEST_F(DemoPanel, TouchSlotsUseTheViewsZoomAndOffset)
{
    PanelDriver driver(&project, view.get());
    view->zoom = 4;   // display offset (40, 60)
    const struct {
        QPoint view;
        bool down;
        QPoint touch;
    } cases[] = {
        {{160, 240}, true, {0, 0}},
        {{163, 243}, true, {0, 0}},
        {{164, 247}, true, {1, 1}},
        {{159, 240}, false, {7, 7}},   // one view pixel left of the display
        {{160, 239}, false, {7, 7}},
    };
    for (const auto &c : cases) {
        project.touch().pressTouch({7, 7});
        project.touch().releaseTouch();
        send(QEvent::MouseButtonPress, c.view, Qt::LeftButton, Qt::LeftButton);
        EXPECT_EQ(project.touch().finger().down, c.down) << c.view.x() << "," << c.view.y();
        EXPECT_EQ(touchPoint(), c.touch) << c.view.x() << "," << c.view.y();
    }
}

// Two demo panels driven alike at 10 ms a tick, the first skipping the redraw
// passes that would repeat the last one and told of every change made from
// outside its tasks, as the driver tells it.
struct TwinPanels : ::testing::Test {
    struct Twin {
        HeadlessHost host;
        ManualClock clock{1797000000};   // 2026-12-12
        ProjectClass project{&host, &clock, QSize(715, 1042), demoPackage()};
    };
    Twin skipping, running;
    int repeats = 0;   // ticks after which the skipping twin's next pass would repeat

    TwinPanels()
    {
        skipping.project.start();
        running.project.start();
        skipping.project.skipRepeatedPasses();
    }
    void tick()
    {
        for (Twin *twin : {&skipping, &running}) {
            twin->clock.advance(10);
            twin->project.tick(1);
        }
        repeats += skipping.project.renderer().passRepeats();
    }
    bool same()
    {
        const uint8_t *a = skipping.project.context().systemBlock.data();
        const uint8_t *b = running.project.context().systemBlock.data();
        return skipping.project.frameImage() == running.project.frameImage()
            && std::equal(a, a + SystemBlock::size, b);
    }
    // Ticks `count` times; false at the first tick after which the twins differ.
    bool tickAlike(int count)
    {
        for (int k = 0; k < count; ++k) {
            tick();
            if (!same())
                return false;
        }
        return true;
    }
    void touch(std::function<void(TouchMaps &)> change)
    {
        change(skipping.project.touch());
        change(running.project.touch());
        skipping.project.panelChanged();
    }
    void write(uint32_t address, int type, uint32_t value, uint32_t bit = 0)
    {
        skipping.project.context().systemBlock.writeValue(address, type, value, bit);
        running.project.context().systemBlock.writeValue(address, type, value, bit);
        skipping.project.panelChanged();
    }
};

TEST_F(TwinPanels, SkippedPassesLeaveThePanelAsRunPassesDo)
{
    ASSERT_TRUE(skipping.project.running() && running.project.running());
    EXPECT_TRUE(tickAlike(300)) << "idle on the start screen";
    EXPECT_GT(repeats, 100) << "the idle start screen skips no pass";
    const QPoint rooms(240, 770), home(80, 770);   // the navigation bar's buttons
    touch([&](TouchMaps &maps) { maps.pressTouch(rooms); });
    EXPECT_TRUE(tickAlike(20)) << "pressed";
    touch([](TouchMaps &maps) { maps.releaseTouch(); });
    EXPECT_TRUE(tickAlike(300)) << "on the rooms screen";
    EXPECT_NE(skipping.project.navigator().currentLayer(), 0u) << "the tap led nowhere";
    touch([&](TouchMaps &maps) { maps.pressTouch(home); });
    EXPECT_TRUE(tickAlike(20));
    touch([](TouchMaps &maps) { maps.releaseTouch(); });
    EXPECT_TRUE(tickAlike(300)) << "back on the start screen";
    write(98, ValueType::unsigned16, 55);   // the humidity shown there
    EXPECT_TRUE(tickAlike(300)) << "a value written";
    // The rooms' bars and conditions, the living room's script that runs on
    // every pass, the trend's curves drawn every few seconds, the panel page.
    for (const uint32_t screen : {1u, 3u, 7u, 9u, 0u}) {
        for (Twin *twin : {&skipping, &running})
            twin->project.navigator().gotoLayer(screen, DrawMode::full);
        skipping.project.panelChanged();
        EXPECT_TRUE(tickAlike(500)) << "on screen " << screen;
    }
    ASSERT_EQ(skipping.project.navigator().currentLayer(), 0u);
    ASSERT_EQ(skipping.project.alarming().activeBits(0), 1u);
    write(122, ValueType::singleBit, 0, 0);   // the window closed: its alarm goes
    EXPECT_TRUE(tickAlike(300)) << "an alarm gone";
    EXPECT_EQ(skipping.project.alarming().activeBits(0), 0u);
}

// A driver over the idle start screen wakes about once a second: for the
// tick and the pass after it that shows the new second; the tick's run
// waits for that pass. Without skipping it wakes for every pass.
TEST_F(TwinPanels, TheIdleStartScreenWakesTheDriverOnceASecond)
{
    ASSERT_TRUE(tickAlike(300));
    for (Twin *twin : {&skipping, &running}) {
        int wakes = 0;
        for (int made = 0; made < 1000; ++wakes) {
            const int32_t sweeps = twin->project.sweepsUntilNeeded();
            const int64_t longest = PanelDriver::maxSleepTicks;
            const int64_t sleep = sweeps < 0 ? longest : std::clamp<int64_t>(sweeps, 1, longest);   // as the driver sleeps
            for (int64_t k = 0; k < sleep; ++k, ++made)
                tick();
        }
        if (twin == &skipping)
            EXPECT_LE(wakes, 15) << "10 s";
        else
            EXPECT_GE(wakes, 60) << "10 s";
    }
}

// The promise matters: a change the skipping panel is not told of shows only
// once a task's run has made it pass again.
TEST_F(TwinPanels, AChangeNotToldOfWaitsForTheNextTaskRun)
{
    ASSERT_TRUE(tickAlike(300));
    skipping.project.context().systemBlock.writeValue(98, ValueType::unsigned16, 44);
    running.project.context().systemBlock.writeValue(98, ValueType::unsigned16, 44);
    bool differed = false;
    for (int k = 0; k < 200; ++k) {
        tick();
        differed = differed || skipping.project.frameImage() != running.project.frameImage();
    }
    EXPECT_TRUE(differed);
    EXPECT_TRUE(same()) << "the tick task's run let the next pass show it";
}

} // namespace
