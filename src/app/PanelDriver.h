// What drives the running panel in the desktop player: its time (the 10 ms
// ticks of the system timer, made by the worker thread) and its touch input
// (the panel view's mouse signals, turned into panel pixels).
#pragma once

#include <QObject>
#include <QPoint>
#include <QThread>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class QMouseEvent;

namespace vela {

class DrawViewClass;
class PanelClock;
class ProjectClass;
class ValueExchange;

// The worker thread: runs one step, sleeps as long as the step allows or
// until woken, and again, until a step returns a negative time. It runs a
// function rather than the panel itself, so that its hand-shake can be
// tested on a bare task scheduler.
class VELAThread : public QThread {
public:
    // `step` returns how long the worker may sleep [ms], or < 0 to leave.
    explicit VELAThread(std::function<int64_t()> step, QObject *parent = nullptr);
    // Any thread: ends the current or the next sleep at once.
    void wake();
    // Waits until run() has returned.
    void join();

protected:
    void run() override;

private:
    const std::function<int64_t()> step;
    // The standard ones rather than Qt's, as elsewhere in the player: the
    // thread sanitizer sees their hand-shake.
    std::mutex wakeLock;        // guards `woken`
    std::condition_variable wakeUp;
    bool woken = false;
};

// Drives a started panel from start() until stop(). The touch slots live here
// rather than in the main window: this object exists exactly while the panel
// runs, so a mouse event can only reach a panel that has its touch maps, and
// it can be tested without the main window and its modal about dialog.
//
// Time: tick k of the system timer falls k x 10 ms after start() on the
// monotonic clock. The worker does not wake for every tick: it sleeps until
// the tick at which the next task can fall due (the countdowns only count
// down in between), then makes the ticks it owes one by one, each with the
// pass it makes due, exactly as a 10 ms timer would have. A stop, a touch
// and a watch-list request wake it at once. While the tools window holds the
// clock it wakes every tick, as the pace may change at any time.
//
// While the tools window holds the clock paused, touches wait: they apply at
// the next step (or the run after the pause), in the order they came, each
// with a gap of sweeps after it, so that the touch task samples every one. A
// step's sweeps run as fast as the machine can, not one a tick.
//
// While the touch task rests (no finger, nothing pending) its runs only
// re-arm it, so the worker does not wake for them: it makes them with the
// ticks it owes at its next wake. So that such a late run still sees the
// finger as it was at its own tick, the touch slots hand each touch to the
// worker stamped with the tick it came in, and the worker applies it between
// the owed ticks at that place.
class PanelDriver : public QObject {
    Q_OBJECT

public:
    // `project` has been started and outlives the driver; `view` is its
    // panel view, whose mouse signals are connected to the touch slots here.
    // With a `clock`, each tick makes the sweeps it asks for (one without);
    // with `values`, the worker serves the watch list at each wake. Both
    // outlive the driver.
    PanelDriver(ProjectClass *project, DrawViewClass *view, PanelClock *clock = nullptr,
                ValueExchange *values = nullptr, QObject *parent = nullptr);
    // Stops first if still driving: the worker must not outlive the driver.
    ~PanelDriver() override;

    // Starts the worker thread; the ticks count from here.
    void start();
    // Asks the worker to leave and waits for it; a pass that has begun ends
    // first. The panel may be shut down after this returns.
    void stop();
    bool driving() const { return worker.isRunning(); }

    // One tick of the system timer: the sweeps of the task timer the clock
    // asks for, then a pass when a task is due. Returns false when that pass
    // saw the stop request. The worker makes the ticks; tests that drive the
    // panel by hand call it instead.
    bool tick();
    // GUI thread: the panel time now [ms], counting the ticks the sleeping
    // worker has still to make.
    int64_t panelTimeMs() const;

    // The longest sleep, also when no task is timed [ticks]: a second and
    // the redraw pass after it, which the tick's run waits for.
    static constexpr int64_t maxSleepTicks = 150;
    // Ticks owed beyond this (the machine was suspended, the process
    // stopped) are dropped, as a timer drops the timeouts it missed. Twice
    // the longest sleep, so that a sleep that ends late drops none.
    static constexpr int64_t maxCatchUpTicks = 2 * maxSleepTicks;

signals:
    // A touch the slots below handed to the panel, in panel pixels, at
    // panel time `panelMs` (0 without a clock).
    void m_pressed(qint64 panelMs, QPoint position);
    void m_moved(qint64 panelMs, QPoint position);
    void m_released(qint64 panelMs);
    // The mouse over the view, with or without a button: the panel pixel
    // under it, or none off the display (the tools' pointer readout).
    void m_pointer(bool onDisplay, QPoint position);

public slots:
    // The touch slots: a left-button press on the display starts a touch, a
    // move with only the left button held moves it (a move off the display
    // keeps the last position), a left-button release ends it anywhere.
    void s_touchPressed(QMouseEvent *event);
    void s_touchReleased(QMouseEvent *event);
    void s_touchMoved(QMouseEvent *event);
    // GUI thread: the panel goes to `layer` at the worker's next turn, as its
    // own screen change does (through the navigator, with its access gate);
    // a layer past the project's is ignored.
    void requestLayer(quint32 layer);

private:
    // A touch from the view, in panel pixels, and the tick it came in.
    struct Touch {
        enum class Kind { press, move, release } kind;
        QPoint position;
        int64_t tick;   // ticks due when it came; the ticks after it see it; whilePaused
    };
    // The tick of a touch that came while the clock was paused.
    static constexpr int64_t whilePaused = INT64_MIN;
    // Sweeps after a press or release that came while paused before the next
    // such touch applies [10 ms each]: the resting touch task samples the
    // finger every 25 ms, and after a press every 75 ms.
    static constexpr int pausedTouchGapSweeps = 10;

    // The panel pixel under a view position, with the zoom and the display
    // offset the view paints with; false on the device frame.
    bool panelPosition(const QMouseEvent *event, QPoint *position) const;
    // GUI thread: hands a touch to the worker and wakes it; without a
    // running worker (a test that ticks by hand) the touch applies at once.
    void handOver(const Touch &touch);
    // Worker: applies the handed-over touches stamped at or before
    // `upToTick`, in the order they came. Those that came while paused
    // apply only when sweeps are made (`sweeping`), one per gap.
    void applyTouches(int64_t upToTick, bool sweeping);
    // Worker (or the GUI thread without one): enters the requested layer.
    void enterRequestedLayer();
    // Worker: whether this tick makes sweeps.
    bool sweepsNow() const;
    // Worker: makes the sweeps a step of the paused clock owes, one pass
    // each, without waiting for the ticks; false when a pass saw the stop
    // request.
    bool makeStep();
    void apply(const Touch &touch);
    // The worker's step: the owed ticks, then how long it may sleep [ms]; < 0
    // once it must leave.
    int64_t workerStep();
    // Ticks of the system timer since start().
    int64_t ticksDue() const;
    // GUI thread: the stamp of a touch coming now (whilePaused while paused).
    int64_t touchTick() const;
    // GUI thread: the panel time at which the worker applies `touch`, which
    // it has just been handed (the signals above carry it).
    int64_t appliedAtMs(const Touch &touch);
    int64_t ticksToSleep() const;

    ProjectClass *const project;
    const DrawViewClass *const view;
    PanelClock *const clock;
    ValueExchange *const values;
    std::chrono::steady_clock::time_point started;
    std::atomic<int64_t> ticksMade{0};   // written by the worker (or a test), read by the GUI thread
    std::mutex touchLock;                 // guards `touches`
    std::vector<Touch> touches;           // handed over by the GUI thread, not yet applied
    int gapSweeps = 0;                    // worker: sweeps left before the next touch that came while paused
    int64_t pausedGapEndMs = 0;           // GUI thread: the panel time the last such gap ends
    static constexpr int64_t noLayer = -1;
    std::atomic<int64_t> requestedLayer{noLayer};   // set by the GUI thread, taken by the worker
    VELAThread worker;
};

} // namespace vela
