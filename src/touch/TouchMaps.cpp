#include "touch/TouchMaps.h"

#include "graphics/PixelLoop.h"

#include <algorithm>

namespace vela {
namespace {

// The finger's word: bits 0..15 x and 16..31 y (16-bit signed, so a cancel's
// -1 fits), bit 32 down. One word, so that a sample never mixes two fingers.
constexpr uint64_t downBit = uint64_t(1) << 32;

uint64_t packPosition(QPoint position)
{
    return uint64_t(uint16_t(position.x())) | uint64_t(uint16_t(position.y())) << 16;
}

} // namespace

TouchMaps::TouchMaps(SystemBlock &systemBlock, int32_t panelWidth, int32_t panelHeight)
    : systemBlock(systemBlock), width(panelWidth), height(panelHeight),
      hitMap(size_t(panelWidth) * size_t(panelHeight), 0), releaseMap(hitMap.size(), 0)
{
}

// Orders the corners of a touch rectangle and keeps it on the maps: nothing
// when its right or bottom edge lies outside the frame, cut at the left and
// top edges.
bool TouchMaps::touchBox(int64_t x1, int64_t y1, int64_t x2, int64_t y2, Box *box) const
{
    *box = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    if (box->x2 >= width || box->y2 >= height || box->x2 < 0 || box->y2 < 0)
        return false;
    box->x1 = std::max<int64_t>(box->x1, 0);
    box->y1 = std::max<int64_t>(box->y1, 0);
    return true;
}

VELA_PIXEL_LOOP void TouchMaps::fill(std::vector<uint16_t> &map, const Box &box, uint16_t id)
{
    for (int64_t y = box.y1; y <= box.y2; ++y) {
        const auto row = map.begin() + ptrdiff_t(y) * width;
        std::fill(row + box.x1, row + box.x2 + 1, id);
    }
}

void TouchMaps::registerTouchArea(int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint16_t pressId,
                                  uint16_t releaseId)
{
    Box box;
    if (!touchBox(x1, y1, x2, y2, &box))
        return;
    if (pressId != 0)
        fill(hitMap, box, pressId);
    if (releaseId != 0)
        fill(releaseMap, box, releaseId);
    hitMap[0] = 0;   // pixel (0, 0) never touches anything
    releaseMap[0] = 0;
}

void TouchMaps::clearTouchIds(uint16_t id)
{
    if (id != 0) {
        std::replace(hitMap.begin(), hitMap.end(), id, uint16_t(0));
        std::replace(releaseMap.begin(), releaseMap.end(), id, uint16_t(0));
        return;
    }
    std::fill(hitMap.begin(), hitMap.end(), uint16_t(0));
    std::fill(releaseMap.begin(), releaseMap.end(), uint16_t(0));
    std::fill(systemBlock.data() + SystemAddress::pressedBits, systemBlock.data() + SystemAddress::entryText,
              uint8_t(0));   // pressedBits and lockBits
    touchReset = true;
    touchActive = false;
    releasePending = false;
}

void TouchMaps::clearTouchRect(int64_t x1, int64_t y1, int64_t x2, int64_t y2)
{
    Box box;
    if (!touchBox(x1, y1, x2, y2, &box))
        return;
    fill(hitMap, box, 0);
    fill(releaseMap, box, 0);
}

// Two threads write the finger: the host's press, move and release on the
// GUI thread and this cancel on the worker (a screen change). Each change is
// one atomic operation on the finger's word, so the changes happen in one
// order and no sample mixes two of them. A press and a cancel store a whole
// finger: a cancel ends the presses before it (they were aimed at the screen
// being left), a press after it starts a new touch. A release only clears
// the down bit. A move only replaces the position and keeps the down bit it
// finds, so a move that crosses a cancel does not bring the cancelled finger
// back.
void TouchMaps::cancelTouch()
{
    finger_ = packPosition(QPoint(-1, -1));
}

void TouchMaps::screenChanged()
{
    swipeDirection = 0;
    cancelTouch();
    releasePending = false;
}

bool TouchMaps::onPanel(QPoint position) const
{
    return position.x() >= 0 && position.x() < width && position.y() >= 0 && position.y() < height;
}

void TouchMaps::pressTouch(QPoint position)
{
    if (onPanel(position))
        finger_ = downBit | packPosition(position);
}

void TouchMaps::moveTouch(QPoint position)
{
    if (!onPanel(position))
        return;
    uint64_t old = finger_;
    while (!finger_.compare_exchange_weak(old, (old & downBit) | packPosition(position))) {
        // a failed exchange has loaded the finger that came between into `old`
    }
}

void TouchMaps::releaseTouch()
{
    finger_.fetch_and(~downBit);
}

Finger TouchMaps::finger() const
{
    const uint64_t word = finger_;
    return {(word & downBit) != 0, QPoint(int16_t(word & 0xFFFF), int16_t(word >> 16 & 0xFFFF))};
}

uint16_t TouchMaps::hitAt(QPoint position) const
{
    return onPanel(position) ? hitMap[size_t(position.y()) * size_t(width) + size_t(position.x())] : 0;
}

uint16_t TouchMaps::releaseAt(QPoint position) const
{
    return onPanel(position) ? releaseMap[size_t(position.y()) * size_t(width) + size_t(position.x())] : 0;
}

} // namespace vela
