// What drives the running panel in the desktop player: its time (the 10 ms
// system timer on the GUI thread and the worker thread) and its touch input
// (the panel view's mouse signals, turned into panel pixels).
#pragma once

#include <QObject>
#include <QPoint>
#include <QThread>
#include <QTimer>
#include <functional>

class QMouseEvent;

namespace vela {

class DrawViewClass;
class PanelClock;
class ProjectClass;
class ValueExchange;

// The worker thread: sleeps 10 ms and runs one pass, until a pass returns
// false (the stop request, which that pass also clears). It runs a function
// rather than the panel itself, so that its hand-shake can be tested on a
// bare task scheduler.
class VELAThread : public QThread {
public:
    explicit VELAThread(std::function<bool()> runPass, QObject *parent = nullptr);

protected:
    void run() override;

private:
    const std::function<bool()> runPass;
};

// Drives a started panel from start() until stop(). The touch slots live here
// rather than in the main window: this object exists exactly while the panel
// runs, so a mouse event can only reach a panel that has its touch maps, and
// it can be tested without the main window and its modal about dialog.
class PanelDriver : public QObject {
    Q_OBJECT

public:
    // `project` has been started and outlives the driver; `view` is its
    // panel view, whose mouse signals are connected to the touch slots here.
    // With a `clock`, each timer tick makes the sweeps it asks for (one
    // without); with `values`, the worker serves the watch list before each
    // pass. Both outlive the driver.
    PanelDriver(ProjectClass *project, DrawViewClass *view, PanelClock *clock = nullptr,
                ValueExchange *values = nullptr, QObject *parent = nullptr);
    // Stops first if still driving: the worker must not outlive the driver.
    ~PanelDriver() override;

    // Starts the system timer and the worker thread.
    void start();
    // Stops the timer, asks the worker to leave and waits for it; a pass that
    // has begun ends first. The panel may be shut down after this returns.
    void stop();
    bool driving() const { return worker.isRunning(); }

signals:
    // A touch the slots below handed to the panel, in panel pixels.
    void m_pressed(QPoint position);
    void m_moved(QPoint position);
    void m_released();

public slots:
    // One 10 ms tick of the system timer: the sweeps of the task timer the
    // clock asks for.
    void s_sysThread();

    // The touch slots: a left-button press on the display starts a touch, a
    // move with only the left button held moves it (a move off the display
    // keeps the last position), a left-button release ends it anywhere.
    void s_touchPressed(QMouseEvent *event);
    void s_touchReleased(QMouseEvent *event);
    void s_touchMoved(QMouseEvent *event);

public:
    QTimer sysTimer;

private:
    // The panel pixel under a view position, with the zoom and the display
    // offset the view paints with; false on the device frame.
    bool panelPosition(const QMouseEvent *event, QPoint *position) const;

    ProjectClass *const project;
    const DrawViewClass *const view;
    PanelClock *const clock;
    VELAThread worker;
};

} // namespace vela
