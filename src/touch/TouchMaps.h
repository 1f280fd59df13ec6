// The touch maps and the touch state: one 16-bit touch identifier per panel
// pixel in hitMap and releaseMap (painted by the renderer, read by the touch
// task), and the finger as the host reports it in panel pixels.
#pragma once

#include "data/SystemBlock.h"
#include "graphics/TouchAreas.h"

#include <QPoint>
#include <atomic>
#include <cstdint>
#include <vector>

namespace vela {

// The finger as the touch task samples it: the button and the position
// published together.
struct Finger {
    bool down = false;
    QPoint position;   // [panel px]; (-1, -1) after a cancel
};

class TouchMaps : public TouchAreas {
public:
    // Both maps cleared; the finger is up at (0, 0). Each side at most
    // 32767 px (the finger keeps 16-bit coordinates; panels have at most
    // 8192). Throws std::bad_alloc when the maps do not fit in memory.
    TouchMaps(SystemBlock &systemBlock, int32_t panelWidth, int32_t panelHeight);

    // The renderer's side.
    void registerTouchArea(int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint16_t pressId,
                           uint16_t releaseId) override;
    void clearTouchIds(uint16_t id) override;
    void clearTouchRect(int64_t x1, int64_t y1, int64_t x2, int64_t y2) override;
    void screenChanged() override;
    // Ends the current touch: the finger is up and nowhere until it is
    // pressed again.
    void cancelTouch();
    QPoint samplePoint() const override { return QPoint(sampleX, sampleY); }
    void setSamplePoint(QPoint point) { sampleX = point.x(), sampleY = point.y(); }

    // The host's side, in panel pixels (the desktop player's worker applies
    // them between its ticks; velarun between its steps); safe while the
    // touch task runs. A press outside the panel starts no touch; a move
    // outside keeps the last position; a release ends the touch anywhere.
    void pressTouch(QPoint position);
    void moveTouch(QPoint position);
    void releaseTouch();
    // The finger now, as one snapshot; the touch task samples it once a run.
    Finger finger() const;

    uint16_t hitAt(QPoint position) const;       // 0 outside the panel
    uint16_t releaseAt(QPoint position) const;

    // Shared by the touch task and the renderer, both on the scheduler thread.
    bool touchActive = false;      // this run of the touch task samples a finger that is down
    bool releasePending = false;   // the press made an action pass: its release is looked at
    bool touchReset = false;       // drop the current touch (a screen reset the touch)
    uint8_t swipeDirection = 0;    // 0 none, 1 right, 2 left, 3 down, 4 up

private:
    struct Box {
        int64_t x1, y1, x2, y2;
    };
    bool touchBox(int64_t x1, int64_t y1, int64_t x2, int64_t y2, Box *box) const;
    void fill(std::vector<uint16_t> &map, const Box &box, uint16_t id);
    bool onPanel(QPoint position) const;

    // The finger in one word (TouchMaps.cpp packs it), written by the host
    // and by a cancel on the worker.
    std::atomic<uint64_t> finger_{0};

    SystemBlock &systemBlock;
    const int32_t width;
    const int32_t height;
    std::vector<uint16_t> hitMap;
    std::vector<uint16_t> releaseMap;
    int32_t sampleX = 0;   // the touch task's last touch point [panel px]
    int32_t sampleY = 0;
};

} // namespace vela
