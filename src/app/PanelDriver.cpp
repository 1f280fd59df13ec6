#include "PanelDriver.h"

#include "DrawViewClass.h"
#include "PanelClock.h"
#include "ValueExchange.h"
#include "runtime/ProjectClass.h"
#include "touch/TouchInput.h"

#include <QMouseEvent>
#include <algorithm>

namespace vela {

namespace {

constexpr std::chrono::milliseconds tickLength(TaskScheduler::tickMs);

} // namespace

VELAThread::VELAThread(std::function<int64_t()> step, QObject *parent) : QThread(parent), step(std::move(step))
{
}

void VELAThread::wake()
{
    {
        const std::lock_guard<std::mutex> hold(wakeLock);
        woken = true;
    }
    wakeUp.notify_one();
}

void VELAThread::join()
{
    wait();
    const std::lock_guard<std::mutex> hold(wakeLock);
}

void VELAThread::run()
{
    for (;;) {
        const int64_t sleepMs = step();
        if (sleepMs < 0) {
            // Taken once more after the last step: join() takes it after
            // wait(), so the thread sanitizer, which does not see Qt's join,
            // sees every access of the steps happen before it.
            const std::lock_guard<std::mutex> hold(wakeLock);
            return;
        }
        std::unique_lock<std::mutex> hold(wakeLock);
        // A wake that came during the step ends this sleep before it begins.
        if (sleepMs > 0)
            wakeUp.wait_for(hold, std::chrono::milliseconds(sleepMs), [this] { return woken; });
        woken = false;
    }
}

PanelDriver::PanelDriver(ProjectClass *project, DrawViewClass *view, PanelClock *clock, ValueExchange *values,
                         QObject *parent)
    : QObject(parent), project(project), view(view), clock(clock), values(values), worker([this] {
          return workerStep();
      })
{
    connect(view, &DrawViewClass::m_mousePressed, this, &PanelDriver::s_touchPressed);
    connect(view, &DrawViewClass::m_mouseReleased, this, &PanelDriver::s_touchReleased);
    connect(view, &DrawViewClass::m_mouseMoved, this, &PanelDriver::s_touchMoved);
    if (values)
        values->setWakeUp([this] { worker.wake(); });
}

PanelDriver::~PanelDriver()
{
    stop();
    if (values)
        values->setWakeUp(nullptr);
}

void PanelDriver::start()
{
    started = std::chrono::steady_clock::now();
    ticksMade = 0;
    project->skipRepeatedPasses();   // every change from here comes through handOver or serve
    worker.start(QThread::InheritPriority);
}

void PanelDriver::stop()
{
    if (!worker.isRunning())
        return;
    // The worker sees the request in its next pass, clears it and leaves;
    // wait() returns once it has.
    project->requestStop();
    worker.wake();
    worker.join();
}

bool PanelDriver::tick()
{
    const int sweeps = clock ? clock->takeSweeps() : 1;
    ++ticksMade;
    gapSweeps = std::max(0, gapSweeps - sweeps);
    return project->tick(sweeps);
}

bool PanelDriver::sweepsNow() const
{
    return !clock || !clock->paused() || clock->owedMs() > 0;
}

bool PanelDriver::makeStep()
{
    while (clock && clock->paused() && clock->owedMs() > 0) {
        applyTouches(ticksMade, true);
        const int sweeps = clock->takeSweeps();
        gapSweeps = std::max(0, gapSweeps - sweeps);
        if (!project->tick(sweeps))
            return false;
    }
    return true;
}

int64_t PanelDriver::ticksDue() const
{
    return (std::chrono::steady_clock::now() - started) / tickLength;
}

int64_t PanelDriver::ticksToSleep() const
{
    if (clock && clock->held())
        return 1;
    const int32_t sweeps = project->sweepsUntilNeeded();
    return sweeps < 0 ? maxSleepTicks : std::clamp<int64_t>(sweeps, 1, maxSleepTicks);
}

int64_t PanelDriver::workerStep()
{
    if (values && values->serve(project->context().systemBlock))
        project->panelChanged();
    enterRequestedLayer();
    int64_t owed = ticksDue() - ticksMade;
    if (owed > maxCatchUpTicks) {
        ticksMade += owed - maxCatchUpTicks;
        owed = maxCatchUpTicks;
    }
    for (; owed > 0; --owed) {
        applyTouches(ticksMade, sweepsNow());
        if (!tick())
            return -1;
    }
    if (!makeStep())
        return -1;
    // Nothing is due now (a due task waits for the next tick's pass), so
    // this pass only looks for the stop request.
    applyTouches(ticksMade, false);   // those that came after the last tick made
    if (project->sweepsUntilDue() != 0 && !project->runPass())
        return -1;
    const auto wakeAt = started + (ticksMade + ticksToSleep()) * tickLength;
    const auto left = wakeAt - std::chrono::steady_clock::now();
    // Whole milliseconds, rounded up: waking early would only find no tick.
    return std::max<int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

int64_t PanelDriver::panelTimeMs() const
{
    if (!clock)
        return 0;
    const int64_t owed = driving() && !clock->held() ? std::max<int64_t>(0, ticksDue() - ticksMade) : 0;
    return clock->elapsedMs() + owed * PanelClock::sweepMs;
}

bool PanelDriver::panelPosition(const QMouseEvent *event, QPoint *position) const
{
    const PanelContext &panel = project->context();
    return convertTouchPosition(event->pos(), view->zoom, view->displayOffsetX, view->displayOffsetY,
                                panel.panelWidth, panel.panelHeight, position);
}

void PanelDriver::handOver(const Touch &touch)
{
    if (!driving()) {
        apply(touch);
        return;
    }
    {
        const std::lock_guard<std::mutex> hold(touchLock);
        touches.push_back(touch);
    }
    worker.wake();
}

void PanelDriver::applyTouches(int64_t upToTick, bool sweeping)
{
    std::vector<Touch> due;
    {
        const std::lock_guard<std::mutex> hold(touchLock);
        auto next = touches.begin();
        for (; next != touches.end(); ++next) {
            if (next->tick != whilePaused) {
                if (next->tick > upToTick)
                    break;
                due.push_back(*next);
                continue;
            }
            // One that came while paused waits for sweeps and for the gap
            // after the one before it; those after it wait behind it.
            if (!sweeping || gapSweeps > 0)
                break;
            due.push_back(*next);
            if (next->kind != Touch::Kind::move)
                gapSweeps = pausedTouchGapSweeps;
        }
        touches.erase(touches.begin(), next);
    }
    for (const Touch &touch : due)
        apply(touch);
}

void PanelDriver::apply(const Touch &touch)
{
    TouchMaps &maps = project->touch();
    switch (touch.kind) {
    case Touch::Kind::press: maps.pressTouch(touch.position); break;
    case Touch::Kind::move: maps.moveTouch(touch.position); break;
    case Touch::Kind::release: maps.releaseTouch(); break;
    }
    project->panelChanged();
}

int64_t PanelDriver::touchTick() const
{
    return clock && clock->paused() ? whilePaused : ticksDue();
}

int64_t PanelDriver::appliedAtMs(const Touch &touch)
{
    if (touch.tick != whilePaused || !driving())
        return panelTimeMs();
    // The rule of applyTouches: at the first sweep made, and after a press
    // or release the next waits for the gap's sweeps.
    const int64_t at = std::max(clock->elapsedMs(), pausedGapEndMs);
    if (touch.kind != Touch::Kind::move)
        pausedGapEndMs = at + pausedTouchGapSweeps * PanelClock::sweepMs;
    return at;
}

void PanelDriver::s_touchPressed(QMouseEvent *event)
{
    QPoint position;
    if (event->button() == Qt::LeftButton && panelPosition(event, &position)) {
        const Touch touch{Touch::Kind::press, position, touchTick()};
        handOver(touch);
        emit m_pressed(appliedAtMs(touch), position);
    }
}

void PanelDriver::requestLayer(quint32 layer)
{
    requestedLayer = int64_t(layer);
    if (driving())
        worker.wake();
    else
        enterRequestedLayer();
}

void PanelDriver::enterRequestedLayer()
{
    const int64_t layer = requestedLayer.exchange(noLayer);
    if (layer == noLayer || uint64_t(layer) >= project->tables().screens().layerCount())
        return;
    project->navigator().gotoLayer(uint32_t(layer), DrawMode::full);
    project->panelChanged();
}

void PanelDriver::s_touchMoved(QMouseEvent *event)
{
    QPoint position;
    const bool onDisplay = panelPosition(event, &position);
    emit m_pointer(onDisplay, position);
    if (event->buttons() == Qt::LeftButton && onDisplay) {
        const Touch touch{Touch::Kind::move, position, touchTick()};
        handOver(touch);
        emit m_moved(appliedAtMs(touch), position);
    }
}

void PanelDriver::s_touchReleased(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const Touch touch{Touch::Kind::release, QPoint(), touchTick()};
        handOver(touch);
        emit m_released(appliedAtMs(touch));
    }
}

} // namespace vela
