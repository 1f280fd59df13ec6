// What the renderer does to the touch side of the panel. The touch maps and
// the touch state belong to the touch unit (touch/TouchMaps.h), which sits
// above the renderer and implements this.
#pragma once

#include <QPoint>
#include <cstdint>

namespace vela {

class TouchAreas {
public:
    virtual ~TouchAreas() = default;

    // Paints pressId into hitMap and releaseId into releaseMap (0 leaves a
    // map alone) over the rectangle, corners in any order [panel px].
    virtual void registerTouchArea(int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint16_t pressId,
                                   uint16_t releaseId) = 0;
    // id != 0: that identifier leaves both maps. id 0 (reset touch): both maps
    // and the pressed and lock bits of the system block are cleared, and the
    // touch task drops its current touch on its next run.
    virtual void clearTouchIds(uint16_t id) = 0;
    virtual void clearTouchRect(int64_t x1, int64_t y1, int64_t x2, int64_t y2) = 0;
    // The end of a full draw that switched screens: the touch is cancelled,
    // the swipe that led here is forgotten and no release pass is owed.
    virtual void screenChanged() = 0;
    // The touch task's last touch point (sampleX, sampleY) [panel px].
    virtual QPoint samplePoint() const = 0;
};

} // namespace vela
