// PanelCanvas level bar: a box filled in proportion to a value of the system
// block. Positions along the bar are pixels from its origin edge; they are
// computed in 64 bits (integers) or doubles (floats), so hostile limits and
// corners neither overflow nor draw outside the box.
#include "data/SystemBlock.h"
#include "data/ValueTypes.h"
#include "graphics/PanelCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace vela {
namespace {

// How the level bar reads its value: the type's level width (a bit as its
// whole byte, a 32-bit word for the codes without a byte or 16-bit level,
// float bits included), sign-extended for the signed types.
ValueTypeInfo barValueInfo(int type)
{
    const ValueTypeInfo info = valueTypeInfo(type);
    return {info.levelWidth, info.isSigned};
}

// The value's bits at `address` as it stands (no rounding down); 0 when the
// bytes do not lie inside the block.
uint32_t readBarValue(const uint8_t *block, uint32_t address, int type)
{
    const ValueTypeInfo info = barValueInfo(type);
    if (block == nullptr || address > SystemBlock::size - info.width)
        return 0;
    uint32_t raw = 0;
    std::memcpy(&raw, block + address, info.width);   // little-endian, as the block
    return extendValue(raw, info);
}

// Where the bar ends and where its part in `colour` ends (kind 1), in pixels
// from the origin edge, 0..span; `split` is -1 when no pixel takes `colour`.
struct BarReach {
    int64_t end;
    int64_t split;
};

std::optional<BarReach> integerReach(const PanelCanvas::BarGraph &bar, uint32_t raw, int64_t span)
{
    const int64_t min = int32_t(bar.minValue);
    const int64_t max = int32_t(bar.maxValue);
    const int64_t threshold = int32_t(bar.threshold);
    const int64_t value = std::min<int64_t>(int32_t(raw), max);
    if (value <= min)
        return std::nullopt;   // also every empty range: max <= min
    // (value - min) * span < 2^64: both factors are below 2^32.
    const auto offset = [&](int64_t v) {
        return v < min ? -1 : int64_t(uint64_t(v - min) * uint64_t(span) / uint64_t(max - min));
    };
    return BarReach{offset(value), offset(value <= threshold ? value : threshold)};
}

std::optional<BarReach> floatReach(const PanelCanvas::BarGraph &bar, uint32_t raw, int64_t span)
{
    const double min = floatFromBits(bar.minValue);
    const double max = floatFromBits(bar.maxValue);
    const double threshold = floatFromBits(bar.threshold);
    if (!std::isfinite(min) || !std::isfinite(max))
        return std::nullopt;
    const double value = std::min<double>(floatFromBits(raw), max);
    if (!(value > min))
        return std::nullopt;   // also a NaN value and every empty range
    const auto offset = [&](double v) {
        if (v < min)
            return int64_t(-1);
        return int64_t(std::llround(std::clamp(double(span) * ((v - min) / (max - min)), 0.0, double(span))));
    };
    // A NaN threshold never splits the bar.
    return BarReach{offset(value), offset(value > threshold ? threshold : value)};
}

// The box, sorted; 64 bits so that spans of hostile corners fit.
struct BarBox {
    int64_t left, top, right, bottom;
};

bool isHorizontal(uint8_t direction) { return direction == 0 || direction == 2; }

// Fills pixels `from`..`to` along the bar (0 <= from <= to <= span), across
// the whole box.
void fillAlong(PanelCanvas &canvas, const BarBox &box, uint8_t direction, int64_t from, int64_t to)
{
    switch (direction) {
    case 0: canvas.fillRect(int(box.left + from), int(box.top), int(box.left + to), int(box.bottom)); break;
    case 1: canvas.fillRect(int(box.left), int(box.top + from), int(box.right), int(box.top + to)); break;
    case 2: canvas.fillRect(int(box.right - to), int(box.top), int(box.right - from), int(box.bottom)); break;
    default: canvas.fillRect(int(box.left), int(box.bottom - to), int(box.right), int(box.bottom - from)); break;
    }
}

// Kind 1: `colour` up to the split, `colour2` beyond it.
void fillThreshold(PanelCanvas &canvas, const BarBox &box, const PanelCanvas::BarGraph &bar, BarReach reach)
{
    if (reach.split >= 0)
        fillAlong(canvas, box, bar.direction, 0, reach.split);
    if (reach.split < reach.end) {
        const uint32_t colour = canvas.colour;
        canvas.colour = bar.colour2;
        fillAlong(canvas, box, bar.direction, reach.split + 1, reach.end);
        canvas.colour = colour;
    }
}

// Kind 2: one line per pixel along the bar, its colour stepping from
// `colour` to `colour2` over span + 1 lines, so a part-filled bar shows the
// start of the ramp. Channels are 16.16 fixed point; only the lines inside
// the frame are drawn, whatever the span.
void fillGradient(PanelCanvas &canvas, const BarBox &box, const PanelCanvas::BarGraph &bar, int64_t span, int64_t end)
{
    const bool forward = bar.direction == 0 || bar.direction == 1;
    const bool horizontal = isHorizontal(bar.direction);
    const int64_t origin = forward ? (horizontal ? box.left : box.top) : (horizontal ? box.right : box.bottom);
    const int64_t limit = horizontal ? canvas.width : canvas.height;
    const int64_t first = std::max<int64_t>(0, forward ? -origin : origin - (limit - 1));
    const int64_t last = std::min<int64_t>(end, forward ? limit - 1 - origin : origin);
    const uint32_t saved = canvas.colour;
    for (int64_t k = first; k <= last; ++k) {
        uint32_t line = 0xFF000000;
        for (int shift : {16, 8, 0}) {
            const int64_t from = (saved >> shift) & 0xFF;
            const int64_t step = ((int64_t((bar.colour2 >> shift) & 0xFF) - from) * 65536) / (span + 1);
            line |= uint32_t((from * 65536 + (k + 1) * step) >> 16) << shift;
        }
        canvas.colour = line;
        const int64_t at = forward ? origin + k : origin - k;
        if (horizontal)
            canvas.drawVSpan(int(at), int(box.top), int(box.bottom));
        else
            canvas.drawHSpan(int(box.left), int(at), int(box.right));
    }
    canvas.colour = saved;
}

} // namespace

void PanelCanvas::drawBarGraph(int x1, int y1, int x2, int y2, const BarGraph &bar)
{
    const BarBox box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    const uint32_t foreground = colour;
    colour = backColour;
    if (backColour <= 0xFEFFFFFF)
        restoreRect(x1, y1, x2, y2);   // a translucent background blends over the saved one
    fillRect(x1, y1, x2, y2);
    colour = foreground;
    if (bar.direction > 3)
        return;

    const int64_t span = isHorizontal(bar.direction) ? box.right - box.left : box.bottom - box.top;
    const uint32_t raw = readBarValue(systemBlock, bar.valueAddress, bar.valueType);
    const std::optional<BarReach> reach =
        bar.valueType == ValueType::float32 ? floatReach(bar, raw, span) : integerReach(bar, raw, span);
    if (!reach)
        return;
    switch (bar.kind) {
    case 0: fillAlong(*this, box, bar.direction, 0, reach->end); break;
    case 1: fillThreshold(*this, box, bar, *reach); break;
    case 2: fillGradient(*this, box, bar, span, reach->end); break;
    default: break;
    }
}

} // namespace vela
