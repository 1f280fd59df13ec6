#include "PanelDriver.h"

#include "DrawViewClass.h"
#include "PanelClock.h"
#include "ValueExchange.h"
#include "runtime/ProjectClass.h"
#include "touch/TouchInput.h"

#include <QMouseEvent>

namespace vela {

VELAThread::VELAThread(std::function<bool()> runPass, QObject *parent)
    : QThread(parent), runPass(std::move(runPass))
{
}

void VELAThread::run()
{
    do
        msleep(TaskScheduler::tickMs);
    while (runPass());
}

PanelDriver::PanelDriver(ProjectClass *project, DrawViewClass *view, PanelClock *clock, ValueExchange *values,
                         QObject *parent)
    : QObject(parent), project(project), view(view), clock(clock), worker([project, values] {
          if (values)
              values->serve(project->context().systemBlock);
          return project->runPass();
      })
{
    sysTimer.setInterval(TaskScheduler::tickMs);
    sysTimer.setSingleShot(false);
    connect(&sysTimer, &QTimer::timeout, this, &PanelDriver::s_sysThread);
    connect(view, &DrawViewClass::m_mousePressed, this, &PanelDriver::s_touchPressed);
    connect(view, &DrawViewClass::m_mouseReleased, this, &PanelDriver::s_touchReleased);
    connect(view, &DrawViewClass::m_mouseMoved, this, &PanelDriver::s_touchMoved);
}

PanelDriver::~PanelDriver()
{
    stop();
}

void PanelDriver::start()
{
    sysTimer.start();
    worker.start(QThread::InheritPriority);
}

void PanelDriver::stop()
{
    sysTimer.stop();
    if (!worker.isRunning())
        return;
    // The worker sees the request at the start of its next pass, clears it
    // and leaves; wait() returns once it has.
    project->requestStop();
    worker.wait();
}

void PanelDriver::s_sysThread()
{
    const int sweeps = clock ? clock->takeSweeps() : 1;
    for (int k = 0; k < sweeps; ++k)
        project->timerTick();
}

bool PanelDriver::panelPosition(const QMouseEvent *event, QPoint *position) const
{
    const PanelContext &panel = project->context();
    return convertTouchPosition(event->pos(), view->zoom, view->displayOffsetX, view->displayOffsetY,
                                panel.panelWidth, panel.panelHeight, position);
}

void PanelDriver::s_touchPressed(QMouseEvent *event)
{
    QPoint position;
    if (event->button() == Qt::LeftButton && panelPosition(event, &position)) {
        project->touch().pressTouch(position);
        emit m_pressed(position);
    }
}

void PanelDriver::s_touchMoved(QMouseEvent *event)
{
    QPoint position;
    if (event->buttons() == Qt::LeftButton && panelPosition(event, &position)) {
        project->touch().moveTouch(position);
        emit m_moved(position);
    }
}

void PanelDriver::s_touchReleased(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        project->touch().releaseTouch();
        emit m_released();
    }
}

} // namespace vela
