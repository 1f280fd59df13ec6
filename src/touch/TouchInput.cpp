// The touch input path: a position on the panel view becomes a panel pixel.
#include "touch/TouchInput.h"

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

} // namespace vela
