// The screen savers (task type 4): the clock, the cube, the slide show and
// the lens, each drawn straight into the frame.
#include "graphics/ScreenSavers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace vela {

const char clockFacePath[] = ":/vela/resources/clock.dat";

namespace {

constexpr uint32_t black = 0xFF000000;
constexpr uint32_t white = 0xFFFFFFFF;
constexpr uint32_t noSlidesBlue = 0xFF0000AA;
constexpr uint32_t lensRimColour = 0xFFC0C0C0;

// Direction bits of saverFlags for the cube and the lens.
constexpr uint32_t xIncreases = 0x1;
constexpr uint32_t yIncreases = 0x2;

// The clock draws every 128th run (6.4 s at 50 ms) and moves every 16th
// drawing.
constexpr uint32_t clockDrawRuns = 128;
constexpr uint32_t clockMoveRuns = 2048;
constexpr uint32_t slideFadeSteps = 16;

// The cube turns when a corner comes this close to an edge [px], the lens
// when its centre does.
constexpr int32_t cubeMargin = 12;
constexpr int32_t lensMargin = 65;
constexpr int32_t lensStep = 2;   // [px per run]

// Lens table entries: a column offset, or one of these.
constexpr int32_t lensOutside = INT32_MAX;       // the pixel under it stays
constexpr int32_t lensRim = INT32_MAX - 1;       // drawn in the rim colour
constexpr int32_t lensRadius = 63;               // [px] the rim's distance from the centre

// Each face of the cube is two triangles, corners in drawing order.
constexpr uint8_t cubeTriangles[12][3] = {{0, 1, 2}, {3, 2, 1}, {4, 5, 0}, {1, 0, 5}, {6, 7, 4}, {5, 4, 7},
                                          {2, 3, 6}, {7, 6, 3}, {1, 5, 3}, {7, 3, 5}, {4, 0, 6}, {2, 6, 0}};
constexpr int32_t cubeHalfSide = 128;
constexpr int32_t cubeDistance = 500;   // the viewer's distance, in the corners' units

int32_t sine(uint32_t k)
{
    return sineTable[k & 2047];
}

int32_t cosine(uint32_t k)
{
    return sineTable[(k + 512) & 2047];
}

// How far a w-wide thing can move inside `panel` pixels; 0 when it does
// not fit.
uint32_t span(int32_t panel, uint32_t w)
{
    return int64_t(panel) > int64_t(w) ? uint32_t(panel) - w : 0;
}

// A corner of the cube after the three turns of frame `c`: (X, Y) before
// and the screen offset after the division by the depth.
struct CubeCorner {
    int32_t x, y;       // before the perspective division
    int32_t sx, sy;     // [px] from the cube's centre
};

CubeCorner turnCorner(int32_t x, int32_t y, int32_t z, uint32_t c)
{
    const uint32_t k1 = (3 * c) & 0xFFFF, k2 = c, k3 = c >> 2;
    const int32_t a = (cosine(k1) * x - sine(k1) * y) >> 10;
    const int32_t b = (cosine(k1) * y + sine(k1) * x) >> 10;
    const int32_t tx = (cosine(k2) * a + sine(k2) * z) >> 2;
    const int32_t z1 = (cosine(k2) * z - sine(k2) * a) >> 10;
    const int32_t ty = (cosine(k3) * b - sine(k3) * z1) >> 2;
    // Never below 500 - 222: the corners lie 128 * sqrt(3) from the centre.
    const int32_t depth = ((cosine(k3) * z1 + sine(k3) * b) >> 10) + cubeDistance;
    return {tx, ty, tx / depth, ty / depth};
}

int32_t largestStep(int32_t p, int32_t q, int32_t r)
{
    const auto step = [](int32_t d) { return std::abs(d >> 7); };
    return std::max({step(q - p), step(r - q), step(p - r)});
}

// The flat colour of a triangle: bright when it faces the viewer (its
// projection is large), the hue running round the colour wheel with the
// frame number.
uint32_t triangleColour(const CubeCorner &p, const CubeCorner &q, const CubeCorner &r, uint32_t c)
{
    const int32_t ex = largestStep(p.x, q.x, r.x);
    const int32_t ey = largestStep(p.y, q.y, r.y);
    const int32_t v = std::clamp((ex * ey) >> 10, 128, 255);
    const int32_t w = int32_t(c & 1023);
    const int32_t sector = w >> 7;
    const int32_t f = ((w - 128 * sector) * v) >> 7;
    const int32_t g = ((128 * sector + 127 - w) * v) >> 7;
    const int32_t rgb[8][3] = {{v, 0, f}, {g, 0, v}, {0, f, v}, {0, v, g},
                               {f, v, 0}, {v, g, 0}, {v, f, f}, {v, g, g}};
    const int32_t *channel = rgb[sector];
    return black | uint32_t(channel[0]) << 16 | uint32_t(channel[1]) << 8 | uint32_t(channel[2]);
}

} // namespace

ScreenSavers::ScreenSavers(PanelContext &context, const IdleState &idle, uint32_t slideCount)
    : context(context), idle(idle), saverFileCount(slideCount), saverX(context.panelWidth / 2),
      saverY(context.panelHeight / 2)
{
}

bool ScreenSavers::runScreenSaver()
{
    const uint32_t mode = idle.screenSaverMode;
    switch (mode) {
    case SaverMode::off:
        endSaver();
        return false;
    case SaverMode::cube:
        runCube();
        break;
    case SaverMode::slides:
        runSlides();
        break;
    case SaverMode::lens:
        runLens();
        break;
    default:
        if (mode < SaverMode::firstUnknown)
            runClock();
        break;
    }
    return true;
}

void ScreenSavers::endSaver()
{
    frameCopy = {};
    lensColumnTable = {};
    lensRowTable = {};
    freePicture(&saverPicture);
    cubeActive = lensActive = slidesActive = clockActive = false;
    saverCounter = 0;
    saverFlags = 0;
    saverX = context.panelWidth / 2;
    saverY = context.panelHeight / 2;
}

void ScreenSavers::copyFrame()
{
    const uint32_t *frame = std::as_const(context.canvas).frameBuffer();
    frameCopy.assign(frame, frame + size_t(context.panelWidth) * size_t(context.panelHeight));
}

void ScreenSavers::restoreFrame()
{
    std::memcpy(context.canvas.frameBuffer(), frameCopy.data(), frameCopy.size() * sizeof(uint32_t));
}

void ScreenSavers::runClock()
{
    if (!clockActive) {
        loadPicture(context.archive, QString::fromLatin1(clockFacePath), &saverPicture);
        context.canvas.clear(black);
        clockActive = true;
    }
    const uint32_t run = saverFlags++;
    if (run % clockDrawRuns != 0)
        return;
    drawClock();
    if (run % clockMoveRuns == 0) {
        saverX = int32_t(saverRandom.below(span(context.panelWidth, saverPicture.width)));
        saverY = int32_t(saverRandom.below(span(context.panelHeight, saverPicture.height)));
    }
    context.requestViewUpdate();
}

// The face on black, whole: a position that would cut it at the right or
// bottom edge starts again at 0. Without a face only the hands show.
void ScreenSavers::drawClock()
{
    PanelCanvas &canvas = context.canvas;
    canvas.clear(black);
    const int32_t w = int32_t(saverPicture.width), h = int32_t(saverPicture.height);
    if (int64_t(saverX) + w >= context.panelWidth)
        saverX = 0;
    if (int64_t(saverY) + h >= context.panelHeight)
        saverY = 0;
    canvas.blit(saverX, saverY, w, h, saverPicture.pixels.get(), PanelCanvas::blitColourKey);
    canvas.colour = white;
    canvas.backColour = white;
    const SystemBlock &block = context.systemBlock;
    canvas.drawAnalogClock(saverX + w / 2, saverY + h / 2, (w * 100) >> 8, int(block.u32(SystemAddress::clockHour)),
                           int(block.u32(SystemAddress::clockMinute)), int(block.u32(SystemAddress::clockSecond)));
}

// The cube turns over the standby layer as it was when the saver began.
void ScreenSavers::runCube()
{
    if (!cubeActive) {
        copyFrame();
        saverX = context.panelWidth / 2;
        saverY = context.panelHeight / 2;
        cubePoints.fill({saverX, saverY});
        cubeActive = true;
    }
    // Kept inside the frame also on panels smaller than the cube, where
    // it would turn at both edges at once.
    saverX = std::clamp(saverX + ((saverFlags & xIncreases) ? 1 : -1), 0, context.panelWidth - 1);
    saverY = std::clamp(saverY + ((saverFlags & yIncreases) ? 1 : -1), 0, context.panelHeight - 1);
    restoreFrame();
    turnCube();
    drawCube();
    ++saverCounter;
    context.requestViewUpdate();
}

// The direction bits change only when a corner of the last frame came close
// to an edge.
void ScreenSavers::turnCube()
{
    const auto near = [&](auto coordinate, int32_t size, uint32_t bit) {
        const bool high = std::any_of(cubePoints.begin(), cubePoints.end(),
                                      [&](const Point &p) { return coordinate(p) >= size - cubeMargin; });
        const bool low = std::any_of(cubePoints.begin(), cubePoints.end(),
                                     [&](const Point &p) { return coordinate(p) < cubeMargin; });
        if (high)
            saverFlags &= ~bit;
        if (low)
            saverFlags |= bit;
    };
    near([](const Point &p) { return p.x; }, context.panelWidth, xIncreases);
    near([](const Point &p) { return p.y; }, context.panelHeight, yIncreases);
}

void ScreenSavers::drawCube()
{
    std::array<CubeCorner, 8> corners;
    for (size_t i = 0; i < corners.size(); ++i) {
        const int32_t x = (i & 1) ? cubeHalfSide : -cubeHalfSide;
        const int32_t y = (i & 2) ? cubeHalfSide : -cubeHalfSide;
        const int32_t z = (i & 4) ? cubeHalfSide : -cubeHalfSide;
        corners[i] = turnCorner(x, y, z, saverCounter);
        cubePoints[i] = {saverX + corners[i].sx, saverY + corners[i].sy};
    }
    PanelCanvas &canvas = context.canvas;
    for (const auto &triangle : cubeTriangles) {
        const Point &p = cubePoints[triangle[0]], &q = cubePoints[triangle[1]], &r = cubePoints[triangle[2]];
        // Only the triangles that face the viewer (clockwise on the screen).
        if (int64_t(q.x - p.x) * (r.y - q.y) <= int64_t(r.x - q.x) * (q.y - p.y))
            continue;
        canvas.colour = triangleColour(corners[triangle[0]], corners[triangle[1]], corners[triangle[2]], saverCounter);
        canvas.fillTriangle(p.x, p.y, q.x, q.y, r.x, r.y);
    }
}

// Each slide fades in over 16 runs and stays for the rest of its 256.
void ScreenSavers::runSlides()
{
    const uint32_t step = saverFlags;
    saverFlags = (saverFlags + 1) % slideSteps;
    if (step == 0) {
        if (saverFileCount == 0 && !slidesActive) {
            context.canvas.clear(noSlidesBlue);
            context.requestViewUpdate();
        }
        slidesActive = true;
        if (saverFileCount != 0)
            loadSlide();
        return;
    }
    // A slide of another size than the panel's is skipped: the frame keeps
    // the slide before it.
    const bool fits = saverPicture.pixels && saverPicture.width == uint32_t(context.panelWidth)
        && saverPicture.height == uint32_t(context.panelHeight) && !frameCopy.empty();
    if (step > slideFadeSteps || !fits)
        return;
    context.canvas.crossFade(int(step), frameCopy.data(), saverPicture.pixels.get());
    context.requestViewUpdate();
}

// A random slide by its number's two digits; numbers from 100 on have no
// such name and show nothing new.
void ScreenSavers::loadSlide()
{
    const uint32_t n = saverRandom.below(saverFileCount);
    copyFrame();
    freePicture(&saverPicture);
    if (n > 99)
        return;
    saverFileName[3] = char('0' + n / 10);
    saverFileName[4] = char('0' + n % 10);
    loadPicture(context.archive, QString::fromLatin1(saverFileName.c_str()), &saverPicture);
}

// The lens wanders over the standby layer as it was when the saver began,
// showing what lies under it twice as large and half as bright.
void ScreenSavers::runLens()
{
    if (!lensActive) {
        copyFrame();
        buildLensTables();
        lensActive = true;
    }
    moveLens();
    restoreFrame();
    drawLens();
    context.requestViewUpdate();
}

// For each pixel of the 128 x 128 box: outside the circle of radius 63,
// on its rim, or inside, where it shows the pixel at half its offset from
// the centre.
void ScreenSavers::buildLensTables()
{
    lensColumnTable.assign(size_t(lensSize) * lensSize, lensOutside);
    lensRowTable.assign(size_t(lensSize) * lensSize, 0);
    const int32_t half = lensSize / 2;
    for (int32_t dy = -half; dy < half; ++dy)
        for (int32_t dx = -half; dx < half; ++dx) {
            const size_t i = size_t(dy + half) * lensSize + size_t(dx + half);
            // floor(sqrt(d2)) compared with the radius, without the root.
            const int32_t d2 = dx * dx + dy * dy;
            if (d2 >= (lensRadius + 1) * (lensRadius + 1))
                continue;
            if (d2 >= lensRadius * lensRadius) {
                lensColumnTable[i] = lensRim;
                continue;
            }
            lensColumnTable[i] = dx / 2;
            lensRowTable[i] = dy / 2;
        }
}

// Two pixels a run, turning 65 pixels before an edge; kept inside the frame
// on panels too small to turn in.
void ScreenSavers::moveLens()
{
    const auto move = [&](int32_t &position, int32_t size, uint32_t bit) {
        position = std::clamp(position + ((saverFlags & bit) ? lensStep : -lensStep), 0, size - 1);
        if (position >= size - lensMargin)
            saverFlags &= ~bit;
        if (position <= lensMargin)
            saverFlags |= bit;
    };
    move(saverX, context.panelWidth, xIncreases);
    move(saverY, context.panelHeight, yIncreases);
}

void ScreenSavers::drawLens()
{
    uint32_t *frame = context.canvas.frameBuffer();
    const int32_t width = context.panelWidth, height = context.panelHeight;
    const int32_t half = lensSize / 2;
    for (int32_t row = 0; row < lensSize; ++row) {
        const int32_t y = saverY + row - half;
        if (y < 0 || y >= height)
            continue;
        for (int32_t column = 0; column < lensSize; ++column) {
            const int32_t x = saverX + column - half;
            const size_t i = size_t(row) * lensSize + size_t(column);
            const int32_t sourceColumn = lensColumnTable[i];
            if (x < 0 || x >= width || sourceColumn == lensOutside)
                continue;
            uint32_t &pixel = frame[size_t(y) * size_t(width) + size_t(x)];
            if (sourceColumn == lensRim) {
                pixel = lensRimColour;
                continue;
            }
            // Half the offset from an inside centre stays inside the frame.
            const size_t source = size_t(saverY + lensRowTable[i]) * size_t(width) + size_t(saverX + sourceColumn);
            pixel = ((frameCopy[source] >> 1) & 0x7F7F7F) | black;
        }
    }
}

} // namespace vela
