// The touch input path: from a mouse position on the panel view to a panel
// pixel. The view's touch slots use it with the zoom and offset it paints with.
#pragma once

#include <QPoint>
#include <cstdint>

namespace vela {

// Converts a view position (device-picture pixels times `zoom`) to a panel
// pixel. False, and `panelPosition` untouched, when the position lies on the
// device frame around the display.
bool convertTouchPosition(const QPoint &viewPosition, double zoom, int32_t displayOffsetX,
                          int32_t displayOffsetY, int32_t panelWidth, int32_t panelHeight,
                          QPoint *panelPosition);

} // namespace vela
