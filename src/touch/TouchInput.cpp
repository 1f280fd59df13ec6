// The touch input path: the view's mouse signals become the shared touch
// state (touchDown, touchX, touchY) that the touch task samples.
#include "touch/TouchInput.h"

#include "runtime/ProjectClass.h"

#include <QMouseEvent>

namespace vela {

bool convertTouchPosition(const QPoint &viewPosition, double zoom, int32_t displayOffsetX,
                          int32_t displayOffsetY, int32_t panelWidth, int32_t panelHeight,
                          QPoint *panelPosition)
{
    const double left = displayOffsetX * zoom;
    const double top = displayOffsetY * zoom;
    const double vx = viewPosition.x();
    const double vy = viewPosition.y();
    // Only positions on the displayed panel count, not on the device frame.
    if (vx < left || vx >= (displayOffsetX + panelWidth) * zoom
        || vy < top || vy >= (displayOffsetY + panelHeight) * zoom)
        return false;
    *panelPosition = QPoint(int((vx - left) / zoom), int((vy - top) / zoom));
    return true;
}

void ProjectClass::s_touchPressed(QMouseEvent *event)
{
    QPoint position;
    if (event->button() != Qt::LeftButton
        || !convertTouchPosition(event->pos(), zoomFactor, displayOffsetX, displayOffsetY,
                                 panelWidth, panelHeight, &position))
        return;
    touchDown = true;
    touchX = position.x();
    touchY = position.y();
}

void ProjectClass::s_touchMoved(QMouseEvent *event)
{
    QPoint position;
    if (event->buttons() != Qt::LeftButton
        || !convertTouchPosition(event->pos(), zoomFactor, displayOffsetX, displayOffsetY,
                                 panelWidth, panelHeight, &position))
        return;
    touchX = position.x();
    touchY = position.y();
}

void ProjectClass::s_touchReleased(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        touchDown = false;
}

} // namespace vela
