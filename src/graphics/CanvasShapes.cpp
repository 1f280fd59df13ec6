// PanelCanvas shapes: circles, round rectangles, lines, triangles, the scale
// frame and the analog clock. Positions are computed in 64 bits; right
// shifts of negative values are arithmetic (floor), as gcc and clang do.
#include "graphics/PanelCanvas.h"

#include <algorithm>
#include <utility>

namespace vela {
namespace {

// The midpoint circle of radius r: step(x, y) for every point of the octant
// from (0, r) to the diagonal, x growing by one per step. Nothing for r < 0.
template <class Step>
void walkOctant(int64_t r, Step step)
{
    int64_t x = 0;
    int64_t y = r;
    int64_t d = 1 - r;
    while (y >= x) {
        step(x, y);
        if (d < 0) {
            d += 2 * x + 3;
        } else {
            d += 2 * (x - y) + 5;
            --y;
        }
        ++x;
    }
}

// The columns of a midpoint disc: column(k, h) once for every column offset
// k = 0..r from the centre, h its half-height. Offset x reaches y; offset y
// reaches the largest x seen with that y, which is final once y moves on.
template <class Column>
void walkColumns(int64_t r, Column column)
{
    int64_t pending = -1;   // offset waiting for its final half-height
    int64_t pendingHalf = 0;
    walkOctant(r, [&](int64_t x, int64_t y) {
        if (pending >= 0 && pending != y)
            column(pending, pendingHalf);
        pending = -1;
        column(x, y);
        if (y != x) {
            pending = y;
            pendingHalf = x;
        }
    });
    if (pending >= 0)
        column(pending, pendingHalf);
}

// The corner-arc centres of a clipped box: the radius is at most half its
// shorter side, so that the corners never overlap (the centres coincide when
// it is exactly half); a negative radius is 0.
struct CornerCentres {
    int64_t left, right, top, bottom, radius;
};

CornerCentres cornerCentres(int left, int top, int right, int bottom, int r)
{
    const int64_t radius = std::clamp<int64_t>(r, 0, std::min(right - left, bottom - top) / 2);
    return {left + radius, right - radius, top + radius, bottom - radius, radius};
}

// The minor steps of a Bresenham walk after `steps` major steps. Its error
// after s steps with k minor steps is 2 minor (s + 1) - major - 2 major k and
// always lies in (2 minor - 2 major, 2 minor], which leaves one k:
// ceil((2 minor s - major) / (2 major)). 128 bits: the products reach 2^66.
int64_t minorStepsAfter(int64_t major, int64_t minor, int64_t steps)
{
    const __int128 numerator = __int128(2) * minor * steps - major;
    const __int128 denominator = __int128(2) * major;
    return int64_t(numerator > 0 ? (numerator + denominator - 1) / denominator : -(-numerator / denominator));
}

// Non-negative remainder, for clock values that may be negative.
int64_t wrap(int64_t value, int64_t modulus)
{
    const int64_t m = value % modulus;
    return m < 0 ? m + modulus : m;
}

} // namespace

void PanelCanvas::drawCircle(int cx, int cy, int r)
{
    // (cx ± a, cy ± b), each distinct point once.
    auto mirror = [&](int64_t a, int64_t b) {
        plot(cx + a, cy + b);
        if (b != 0)
            plot(cx + a, cy - b);
        if (a != 0) {
            plot(cx - a, cy + b);
            if (b != 0)
                plot(cx - a, cy - b);
        }
    };
    walkOctant(r, [&](int64_t x, int64_t y) {
        mirror(x, y);
        if (x != y)
            mirror(y, x);
    });
}

void PanelCanvas::disc(int64_t cx, int64_t cy, int64_t r)
{
    walkColumns(r, [&](int64_t k, int64_t h) {
        vSpan(cx + k, cy - h, cy + h);
        if (k != 0)
            vSpan(cx - k, cy - h, cy + h);
    });
}

void PanelCanvas::fillCircle(int cx, int cy, int r)
{
    disc(cx, cy, r);
}

void PanelCanvas::drawRoundRect(int x1, int y1, int x2, int y2, int r)
{
    Box box;
    if (!clipBox(x1, y1, x2, y2, &box))
        return;
    const CornerCentres centres = cornerCentres(box.left, box.top, box.right, box.bottom, r);
    const int64_t left = centres.left, right = centres.right, top = centres.top, bottom = centres.bottom;
    auto corners = [&](int64_t a, int64_t b) {
        plot(left - a, top - b);
        if (a != 0 || right != left)
            plot(right + a, top - b);
        if (b != 0 || bottom != top) {
            plot(left - a, bottom + b);
            if (a != 0 || right != left)
                plot(right + a, bottom + b);
        }
    };
    walkOctant(centres.radius, [&](int64_t x, int64_t y) {
        corners(x, y);
        if (x != y)
            corners(y, x);
    });
    if (left + 1 <= right - 1) {
        edgeH(int(left + 1), box.top, int(right - 1));
        if (box.bottom != box.top)
            edgeH(int(left + 1), box.bottom, int(right - 1));
    }
    if (top + 1 <= bottom - 1) {
        edgeV(box.left, int(top + 1), int(bottom - 1));
        if (box.right != box.left)
            edgeV(box.right, int(top + 1), int(bottom - 1));
    }
}

void PanelCanvas::fillRoundRect(int x1, int y1, int x2, int y2, int r)
{
    Box box;
    if (!clipBox(x1, y1, x2, y2, &box))
        return;
    const CornerCentres centres = cornerCentres(box.left, box.top, box.right, box.bottom, r);
    const int64_t left = centres.left, right = centres.right, top = centres.top, bottom = centres.bottom;
    walkColumns(centres.radius, [&](int64_t k, int64_t h) {
        vSpan(left - k, top - h, bottom + h);
        if (k != 0 || right != left)
            vSpan(right + k, top - h, bottom + h);
    });
    // The columns between the corner arcs reach from the top to the bottom;
    // drawn as rows, which sets the same pixels faster.
    if (left + 1 <= right - 1)
        fillRect(int(left + 1), box.top, int(right - 1), box.bottom);
}

void PanelCanvas::drawLine(int x1, int y1, int x2, int y2)
{
    line(x1, y1, x2, y2);
}

void PanelCanvas::line(int64_t x1, int64_t y1, int64_t x2, int64_t y2)
{
    // Bresenham from (x2, y2) towards (x1, y1), both ends included.
    const int64_t sx = x1 - x2 < 0 ? -1 : 1;
    const int64_t sy = y1 - y2 < 0 ? -1 : 1;
    const int64_t dx = (x1 - x2) * sx;
    const int64_t dy = (y1 - y2) * sy;
    const bool yMajor = dx < dy;
    const int64_t major = yMajor ? dy : dx;
    const int64_t minor = yMajor ? dx : dy;
    int64_t error = 2 * minor - major;
    int64_t x = x2;
    int64_t y = y2;
    int64_t i = 0;
    // A start far outside: jump to the first step whose major coordinate
    // is inside the frame.
    const int64_t start = yMajor ? y : x;
    const int64_t step = yMajor ? sy : sx;
    const int64_t limit = yMajor ? height : width;
    const int64_t skip = step > 0 ? -start : start - (limit - 1);
    if (skip > major)
        return;
    if (skip > 0) {
        const int64_t taken = minorStepsAfter(major, minor, skip);
        i = skip;
        error = int64_t(__int128(2) * minor * (skip + 1) - major - __int128(2) * major * taken);
        x += yMajor ? sx * taken : sx * skip;
        y += yMajor ? sy * skip : sy * taken;
    }
    for (; i <= major; ++i) {
        plot(x, y);
        const bool minorStep = error > 0;
        error += minorStep ? 2 * minor - 2 * major : 2 * minor;
        if (yMajor || minorStep)
            y += sy;
        if (!yMajor || minorStep)
            x += sx;
        // Coordinates only move by their step sign: once outside on that
        // side, every further pixel is outside too.
        if ((sx > 0 ? x >= int64_t(width) : x < 0) || (sy > 0 ? y >= int64_t(height) : y < 0))
            break;
    }
}

void PanelCanvas::fillTriangle(int x1, int y1, int x2, int y2, int x3, int y3)
{
    struct Vertex {
        int64_t x, y;
    };
    Vertex a{x1, y1}, b{x2, y2}, c{x3, y3};
    for (const Vertex &v : {a, b, c})
        if (uint64_t(v.x) >= width || uint64_t(v.y) >= height)
            return;
    // Order by y; equal rows keep the argument order.
    if (a.y > b.y)
        std::swap(a, b);
    if (b.y > c.y)
        std::swap(b, c);
    if (a.y > b.y)
        std::swap(a, b);
    // Edge x at row y in 16.16 fixed point with a truncated slope, as the
    // row-by-row table walk gives it. Vertices are inside the frame, so the
    // values stay non-negative.
    auto edgeX = [](const Vertex &from, const Vertex &to, int64_t y) {
        const int64_t slope = to.y == from.y ? 0 : (to.x - from.x) * 65536 / (to.y - from.y);
        return (from.x * 65536 + slope * (y - from.y)) >> 16;
    };
    // The long edge is on the left when it is left of the middle vertex.
    const bool longIsLeft = edgeX(a, c, b.y) <= b.x;
    for (int64_t y = a.y; y <= c.y; ++y) {
        const int64_t longX = edgeX(a, c, y);
        const int64_t shortX = y < b.y ? edgeX(a, b, y) : edgeX(b, c, y);
        if (longIsLeft)
            drawHSpan(int(longX), int(y), int(shortX));
        else
            drawHSpan(int(shortX), int(y), int(longX));
    }
}

void PanelCanvas::drawScaleFrame(int x1, int y1, int x2, int y2, uint32_t flags)
{
    if (!(flags & 1))
        return;
    const uint32_t foreground = colour;
    colour = backColour;
    fillRect(x1, y1, x2, y2);
    colour = foreground;
    drawRect(x1, y1, x2, y2);
    // Twenty tick intervals along each side, in 16.16 fixed point; the
    // corners are taken as given, not sorted.
    const int64_t fx = (int64_t(x2) - x1 + 1) * 65536 / 20;
    for (int64_t p = int64_t(x1) * 65536 + fx; fx > 0 && p < (int64_t(x2) - 1) * 65536; p += fx) {
        plot(p >> 16, int64_t(y2) - 1);
        plot(p >> 16, int64_t(y1) + 1);
    }
    const int64_t fy = ((int64_t(y2) - y1) * 65536 + 0x10000) / 20;
    for (int64_t p = int64_t(y1) * 65536 + fy; fy > 0 && p < int64_t(y2) * 65536 - 0x10000; p += fy) {
        plot(int64_t(x1) + 1, p >> 16);
        plot(int64_t(x2) - 1, p >> 16);
    }
}

void PanelCanvas::drawAnalogClock(int cx, int cy, int r, int hours, int minutes, int seconds)
{
    const uint32_t minuteColour = colour;
    const uint32_t hourColour = backColour;
    // A hand: `angle` of `turn` steps clockwise from 12 o'clock, `length` in
    // pixels, `reach` offset lines on each side in its colour and one more in
    // the colour at 160/256 strength. Returns the tip.
    auto hand = [&](int64_t angle, int64_t turn, int64_t length, int reach, uint32_t handColour) {
        const size_t i = size_t(angle * 2048 / turn);
        const int64_t tipX = cx + ((length * sineTable[i]) >> 10);
        const int64_t tipY = cy + ((length * sineTable[(i + 1536) & 2047]) >> 10);
        // Within 45 degrees of vertical the copies shift in x, otherwise in y.
        const int64_t eighth = turn / 8;
        const bool shiftX = angle < eighth || angle > 7 * eighth - 1
            || (angle >= 3 * eighth && angle <= 5 * eighth - 1);
        auto copy = [&](int offset) {
            const int64_t ox = shiftX ? offset : 0;
            const int64_t oy = shiftX ? 0 : offset;
            line(cx + ox, cy + oy, tipX + ox, tipY + oy);
        };
        colour = handColour;
        for (int offset = -reach; offset <= reach; ++offset)
            copy(offset);
        colour = (handColour & 0xFFFFFF) | 0xA0000000;
        copy(-reach - 1);
        copy(reach + 1);
        colour = handColour;
        return std::pair<int64_t, int64_t>(tipX, tipY);
    };
    // Hour hand: half degrees; minute hand: tenths of a degree.
    const int64_t hourAngle = wrap(minutes + wrap(hours, 12) * 60, 720);
    const auto hourTip = hand(hourAngle, 720, ((int64_t(r) - 2) * 5) >> 3, 3, hourColour);
    disc(cx, cy, 5);
    disc(hourTip.first, hourTip.second, 3);
    const int64_t minuteAngle = wrap(seconds + int64_t(minutes) * 60, 3600);
    const auto minuteTip = hand(minuteAngle, 3600, int64_t(r) - 2, 2, minuteColour);
    disc(minuteTip.first, minuteTip.second, 1);
    disc(cx, cy, 2);
    colour = minuteColour;
}

} // namespace vela
