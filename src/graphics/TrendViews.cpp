// Trend views: curves, the window of rows a view shows, and the cursor
// read-out. Times are 32-bit seconds and wrap as the trend words do; every
// shift by a zoom from the system block (0..255) goes through shl/shr, and
// every buffer index is bounded by its buffer.
#include "graphics/TrendViews.h"

#include "data/ValueFormat.h"
#include "data/ValueTypes.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <limits>
#include <string>

namespace vela {
namespace {

constexpr uint32_t followNewest = 0x7FFFFFFF;   // trendOffset of a fresh draw
constexpr uint32_t noPeriodicRedraw = 255;      // [s] never due
constexpr uint32_t longestPeriod = 50;          // [s] of a view that follows its data
constexpr uint32_t firstChannelBit = 13;        // controller mask: bit 13 + k = channel k
constexpr uint32_t channelBits = 0xFFFF;        // bits 13..28 name the queued curves
constexpr uint16_t cursorKey = 255;             // the controller that prepares the window
constexpr float flatRange = 0.00001f;           // float limits this close draw nothing

// Curve flags.
constexpr uint32_t boldCurve = 0x01;
constexpr uint32_t cursorReadOut = 0x02;
constexpr uint32_t lowerLimitFromValue = 0x04;
constexpr uint32_t upperLimitFromValue = 0x08;
// Frame flags: the chart box (and the cursor area), the cursor's time layout.
constexpr uint32_t frameBox = 0x01;
constexpr uint32_t timeYmd = 0x10;
constexpr uint32_t timeMdy = 0x20;

// Read-out layout [px].
constexpr int64_t readOutHalfWidth = 64;
constexpr int64_t readOutShift = 72;       // from the cursor to the box's centre
constexpr int64_t readOutLine = 18;
constexpr int64_t readOutFirstValue = 43;  // below the box's top
constexpr int64_t readOutTime = 4;

uint32_t shl(uint32_t value, uint32_t shift) { return shift < 32 ? value << shift : 0; }
uint32_t shr(uint32_t value, uint32_t shift) { return shift < 32 ? value >> shift : 0; }

int toInt(int64_t v)
{
    return int(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int32_t truncated(float value)
{
    if (!(std::fabs(value) < 2147483648.0f))
        return value > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

// A curve limit read from the system block: codes 2..11 by their width,
// every other code 0. Float samples take integers as floats; integer samples
// take a float truncated.
uint32_t limitValue(const SystemBlock &block, uint32_t address, int type, bool floatSamples)
{
    if (type < ValueType::unsigned8 || type > ValueType::hex32)
        return 0;   // also 0.0f
    const uint32_t raw = uint32_t(block.readValue(address, type));
    if (type == ValueType::float32)
        return floatSamples ? raw : uint32_t(truncated(floatFromBits(raw)));
    if (!floatSamples)
        return raw;
    return bitsFromFloat(valueTypeInfo(type).isSigned ? float(int32_t(raw)) : float(raw));
}

// Maps a sample to its height above the chart's bottom, 0..span; none when
// it is missing or out of range.
class CurveScale {
public:
    CurveScale(const SystemBlock &block, const ConstObjectRecord &curve, bool floatSamples, int64_t span)
        : floatSamples(floatSamples), span(span)
    {
        const uint32_t flags = curve.flags();
        min = flags & lowerLimitFromValue ? limitValue(block, curve.valueAddress(), curve.valueType(), floatSamples)
                                          : curve.minValue();
        max = flags & upperLimitFromValue ? limitValue(block, curve.valueAddress2(), curve.valueType2(), floatSamples)
                                          : curve.maxValue();
    }

    // False when the limits leave no range to draw in.
    bool drawable() const
    {
        if (span < 0)
            return false;
        return floatSamples ? floatFromBits(max) - floatFromBits(min) > flatRange : max != min;
    }

    std::optional<int64_t> height(uint32_t sample) const
    {
        if (sample == noSample)
            return std::nullopt;
        int64_t y;
        if (floatSamples) {
            const double low = floatFromBits(min), range = double(floatFromBits(max)) - low;
            const double scaled = (double(floatFromBits(sample)) - low) * double(span) / range;
            if (!(scaled > -0.5 && scaled < double(span) + 0.5))
                return std::nullopt;   // NaN too
            y = std::llround(scaled);
        } else {
            // Unsigned: a sample below the minimum wraps far above the range.
            y = int64_t(uint64_t(sample - min) * uint64_t(span) / uint64_t(max - min));
        }
        if (y < 0 || y > span)
            return std::nullopt;
        return y;
    }

    const bool floatSamples;
    const int64_t span;   // H [px]: the highest height in range

private:
    uint32_t min = 0, max = 0;
};

// The canvas's text settings, kept around the read-out.
struct TextLayout {
    const PanelFont *font;
    int32_t orientation;
    uint8_t align, scaleX, scaleY, lineGap;

    static TextLayout of(const PanelCanvas &canvas)
    {
        return {canvas.font, canvas.textOrientation, canvas.textAlign, canvas.scaleX, canvas.scaleY, canvas.lineGap};
    }
    void applyTo(PanelCanvas &canvas) const
    {
        canvas.font = font;
        canvas.textOrientation = orientation;
        canvas.textAlign = align;
        canvas.scaleX = scaleX;
        canvas.scaleY = scaleY;
        canvas.lineGap = lineGap;
    }
};

struct Point {
    int64_t x, y;
};

void plotBold(PanelCanvas &canvas, Point p, bool bold)
{
    canvas.setPixel(toInt(p.x), toInt(p.y));
    if (!bold)
        return;
    canvas.setPixel(toInt(p.x - 1), toInt(p.y));
    canvas.setPixel(toInt(p.x + 1), toInt(p.y));
    canvas.setPixel(toInt(p.x), toInt(p.y - 1));
    canvas.setPixel(toInt(p.x), toInt(p.y + 1));
}

void joinPoints(PanelCanvas &canvas, Point from, Point to, bool bold)
{
    canvas.drawLine(toInt(from.x), toInt(from.y), toInt(to.x), toInt(to.y));
    if (!bold)
        return;
    canvas.drawLine(toInt(from.x + 1), toInt(from.y - 1), toInt(to.x + 1), toInt(to.y - 1));
    canvas.drawLine(toInt(from.x + 1), toInt(from.y + 1), toInt(to.x + 1), toInt(to.y + 1));
}

// Lines: sample k at column left + k. A missing sample ends the line (its
// last point stays as a pixel); a point whose neighbour is out of range, or
// whose predecessor stands at the very top, is a pixel of its own.
void drawLines(PanelCanvas &canvas, const CurveScale &scale, const std::vector<uint32_t> &column, int64_t left,
               int64_t bottom, int64_t columns, bool bold)
{
    bool lastShown = false;   // the previous column has a point in range
    bool lastJoins = false;   // ... and below the very top, so a line may start there
    Point last{0, 0};
    for (int64_t k = 0; k < columns; ++k) {
        if (column[size_t(k)] == noSample) {
            if (lastShown)
                canvas.setPixel(toInt(last.x), toInt(last.y));
            lastShown = lastJoins = false;
            continue;
        }
        const std::optional<int64_t> height = scale.height(column[size_t(k)]);
        const Point point{left + k, bottom - height.value_or(0)};
        if (height && lastJoins)
            joinPoints(canvas, last, point, bold);
        else if (height)
            canvas.setPixel(toInt(point.x), toInt(point.y));
        lastShown = height.has_value();
        lastJoins = lastShown && *height < scale.span;
        last = point;
    }
}

} // namespace

void drawTrend(PanelCanvas &canvas, const SystemBlock &block, const TrendBox &box, const ConstObjectRecord &curve,
               bool floatSamples, const std::vector<uint32_t> &column)
{
    if (std::max(box.x1, box.x2) >= int64_t(canvas.width) || std::max(box.y1, box.y2) >= int64_t(canvas.height))
        return;
    const int64_t left = std::min(box.x1, box.x2), right = std::max(box.x1, box.x2);
    const int64_t top = std::min(box.y1, box.y2), bottom = std::max(box.y1, box.y2);
    const CurveScale scale(block, curve, floatSamples, bottom - top - 2);
    if (!scale.drawable())
        return;
    const bool bold = curve.flags() & boldCurve;
    const int64_t available = int64_t(column.size());
    if (curve.style() == 2) {
        drawLines(canvas, scale, column, left, bottom, std::min(right - left, available), bold);
        return;
    }
    if (curve.style() != 1 && curve.style() != 3)
        return;
    const int64_t columns = std::min(right - 1 - left, available);
    for (int64_t k = 0; k < columns; ++k) {
        const std::optional<int64_t> height = scale.height(column[size_t(k)]);
        if (!height)
            continue;   // missing or out of range
        const Point point{left + 1 + k, bottom - *height};
        if (curve.style() == 1)
            plotBold(canvas, point, bold);
        else
            canvas.drawVSpan(toInt(point.x), toInt(point.y), toInt(bottom));
    }
}

TrendViews::TrendViews(PanelContext &context, ProjectTables &project, const PanelFont &systemFont,
                       TouchAreas &touch, const std::vector<SamplingState> &samplings)
    : context(context), project(project), systemFont(systemFont), touch(touch), samplings(samplings)
{
    // Four words per panel column: a chart never has more columns than that.
    for (std::vector<uint32_t> &buffer : buffers)
        buffer.assign(4 * size_t(context.panelWidth), noSample);
}

void TrendViews::drawObject(const ObjectRecord &record, const TrendBox &box, const TrendPlace &place)
{
    const uint32_t slot = record.trendSlot();
    if (slot >= slotCount)
        return;
    switch (record.type()) {
    case ObjectType::trendFrame:
        drawFrame(record, box, place, slot);
        break;
    case ObjectType::trendCurve:
        drawCurve(record, box, place, slot);
        break;
    case ObjectType::trendController:
        if (record.keyCode() == cursorKey)
            drawController(record, box, place, slot);
        else if (record.keyCode() >= 1 && record.keyCode() <= stripCount && place.fullDraw)
            addStrip(record, box, slot);
        break;
    default:
        break;
    }
}

// The chart box; every draw of the frame starts the view afresh: the zoom
// from the frame object, following the newest data, no cursor.
void TrendViews::drawFrame(const ObjectRecord &frame, const TrendBox &box, const TrendPlace &place, uint32_t slot)
{
    PanelCanvas &canvas = context.canvas;
    canvas.colour = frame.colour2();
    canvas.backColour = frame.backColour();
    canvas.drawScaleFrame(toInt(box.x1), toInt(box.y1), toInt(box.x2), toInt(box.y2), frame.flags());
    SystemBlock &block = context.systemBlock;
    block.setU8(SystemAddress::trendZoom + slot, frame.scaleX());
    block.setU32(SystemAddress::trendOffset + 4 * slot, followNewest);
    block.setU32(SystemAddress::trendCursorBits, block.u32(SystemAddress::trendCursorBits) & ~(1u << slot));
    frames[slot] = place.firstObject + place.index;
}

// One channel's curve inside the frame, then the cursor read-out when this
// curve carries it and the cursor shows.
void TrendViews::drawCurve(const ObjectRecord &curve, const TrendBox &box, const TrendPlace &place, uint32_t slot)
{
    const SamplingState *sampling = samplingOf(curve.pictureRef());
    const uint32_t channel = curve.count();
    if (sampling && channel < channelsOf(*sampling)) {
        const bool floatSamples = sampling->channels[channel].valueType == ValueType::float32;
        drawTrend(context.canvas, context.systemBlock, {box.x1 + 1, box.y1 + 1, box.x2, box.y2 - 1},
                  ConstObjectRecord(curve.data()), floatSamples, buffers[channel]);
    }
    const uint32_t cursorBits = context.systemBlock.u32(SystemAddress::trendCursorBits);
    if ((curve.flags() & cursorReadOut) && (cursorBits & (1u << slot)))
        drawCursorReadOut(curve, box, place, slot);
}

// The view's controller: on a full draw it queues the view's periodic redraw
// (itself and the curves behind it) and registers the cursor area; then the
// window is prepared and the chart wiped to the frame saved on the first
// pass; locked strips are shaded.
void TrendViews::drawController(const ObjectRecord &controller, const TrendBox &box, const TrendPlace &place,
                                uint32_t slot)
{
    PanelCanvas &canvas = context.canvas;
    if (place.fullDraw) {
        RedrawQueue &queue = context.redrawQueue;
        const size_t at = queue.size();
        const uint32_t curves = uint32_t(std::bitset<32>((controller.auxWord() >> firstChannelBit) & channelBits).count());
        const uint8_t second = uint8_t(context.systemBlock.u32(SystemAddress::clockSecond));
        queue.append({RequestType::periodicRange, 0, second, place.layer, place.index, place.index + curves});
        entries[slot] = queue.size() > at ? std::optional<size_t>(at) : std::nullopt;
        const std::optional<ObjectRecord> frame = frameOf(slot);
        if (controller.pressId() != 0 && frame && (frame->flags() & frameBox))
            touch.registerTouchArea(box.x1 + 8, box.y1 + 64, box.x2 - 8, box.y2 - 8, controller.pressId(), 0);
    }
    prepareWindow(box.x1, box.x2, controller.pictureRef(), controller.auxWord(), slot);
    if (place.fullDraw)
        setEntryPeriod(slot, 0);   // the first passes redraw until the window settles
    const int x1 = toInt(box.x1), y1 = toInt(box.y1), x2 = toInt(box.x2), y2 = toInt(box.y2);
    if (place.firstPass)
        canvas.saveRect(x1, y1, x2, y2);
    else
        canvas.restoreRect(x1, y1, x2, y2);
    shadeLockedStrips(slot);
}

// A touch strip (keys 1..4): its area for the touch task, and its place for
// the shading while its identifier is locked.
void TrendViews::addStrip(const ObjectRecord &strip, const TrendBox &box, uint32_t slot)
{
    touch.registerTouchArea(box.x1, box.y1, box.x2, box.y2, strip.pressId(), 0);
    strips[slot][strip.keyCode() - 1u] = {strip.pressId(), box};
}

void TrendViews::shadeLockedStrips(uint32_t slot)
{
    PanelCanvas &canvas = context.canvas;
    for (const Strip &strip : strips[slot]) {
        if (strip.id == 0 || context.systemBlock.readValue(SystemAddress::lockBits, ValueType::singleBit, strip.id) == 0)
            continue;
        canvas.colour = 0x80000000;   // half-transparent black
        canvas.fillRect(toInt(strip.box.x1), toInt(strip.box.y1), toInt(strip.box.x2), toInt(strip.box.y2));
    }
}

void TrendViews::prepareWindow(int64_t left, int64_t right, uint32_t samplingIndex, uint32_t mask, uint32_t slot)
{
    const SamplingState *sampling = samplingOf(samplingIndex);
    if (slot >= slotCount || !sampling || right < left || sampling->samplePeriod == 0)
        return;
    SystemBlock &block = context.systemBlock;
    // A chart has at most as many columns as its buffers hold.
    const uint32_t columns = uint32_t(std::min<int64_t>(right - left + 1, int64_t(buffers[0].size())));
    const uint32_t zoom = block.u8(SystemAddress::trendZoom + slot);
    const uint32_t period = sampling->samplePeriod;
    const uint32_t span = columns * period;   // [s] of one window of N rows
    const uint32_t age = newestRowAge(*sampling);
    const Window window = chooseWindow(*sampling, span, age, slot, zoom);

    const uint32_t start = sampling->nextSampleTime - age + window.index * span;
    const uint32_t end = start + shl(span, zoom);
    fillColumns(*sampling, mask, window.index, columns, zoom, end);
    const uint32_t step = labelStep(shl(period, zoom));
    block.setU32(SystemAddress::trendStartTime + 4 * slot, start - start % step);
    block.setU32(SystemAddress::trendEndTime + 4 * slot, end - end % step);
    setEntryPeriod(slot, window.period);

    const std::optional<ObjectRecord> frame = frameOf(slot);
    if (!(block.u32(SystemAddress::trendCursorBits) & (1u << slot))) {
        block.setU32(SystemAddress::trendDrawnOffset + 4 * slot, window.live);
        block.setU32(SystemAddress::trendOffset + 4 * slot, window.index);
        if (frame)
            frame->setDatapointLink(window.index);   // the window of the last drawing
    }
    if (frame)
        frame->setScaleX(uint8_t(zoom));   // the zoom of the last drawing
}

// Seconds from the first row to the newest; a history the clock left
// behind (or one from the future) counts up to the row written last.
uint32_t TrendViews::newestRowAge(const SamplingState &sampling)
{
    const int64_t age = int32_t(sampling.nextSampleTime - sampling.firstRowTime);
    const uint64_t reach = uint64_t(sampling.samplePeriod) * (uint64_t(sampling.currentRow) + sampling.rowCount);
    if (age < 0 || uint64_t(age) > reach)
        return sampling.samplePeriod * sampling.currentRow;
    return uint32_t(age);
}

// The window a view shows, in windows of N rows: the newest (live) one,
// rounded down to the zoom, unless the user scrolled back to another; and
// the period its queue entry redraws with.
TrendViews::Window TrendViews::chooseWindow(const SamplingState &sampling, uint32_t span, uint32_t age,
                                            uint32_t slot, uint32_t zoom) const
{
    const SystemBlock &block = context.systemBlock;
    const bool cursor = block.u32(SystemAddress::trendCursorBits) & (1u << slot);
    const uint32_t shown = block.u32((cursor ? SystemAddress::trendSavedDrawn : SystemAddress::trendDrawnOffset) + 4 * slot);
    uint32_t wanted = block.u32((cursor ? SystemAddress::trendSavedOffset : SystemAddress::trendOffset) + 4 * slot);
    const uint32_t live = shl(shr(span == 0 ? 0 : age / span, zoom), zoom);
    bool follow;
    if (int32_t(wanted) < 0) {
        wanted = 0;
        follow = live == wanted || shown == wanted;
    } else {
        follow = wanted > live || live == wanted || shown == wanted;
    }
    Window window{follow ? live : wanted, live,
                  follow ? std::min(shl(sampling.samplePeriod, zoom), longestPeriod) : noPeriodicRedraw};
    const std::optional<ObjectRecord> frame = frameOf(slot);
    if (frame && (frame->scaleX() != zoom || frame->datapointLink() != window.index))
        window.period = 0;   // zoomed or scrolled since the last drawing: draw again soon
    return window;
}

// Column c of channel k's buffer takes row window * N + c * 2^zoom; the
// columns past the history's end stay missing.
void TrendViews::fillColumns(const SamplingState &sampling, uint32_t mask, uint32_t window, uint32_t columns,
                             uint32_t zoom, uint32_t end)
{
    const uint32_t perColumn = shl(sampling.samplePeriod, zoom);   // [s]
    int64_t filled = columns;
    if (sampling.endTime < end)
        filled = perColumn == 0 ? 0 : filled - (end - sampling.endTime) / perColumn;
    const uint64_t firstRow = uint64_t(window) * columns;
    const uint64_t channels = sampling.channelCount;
    for (uint32_t k = 0; k < channelsOf(sampling); ++k) {
        if (!(mask & (1u << (firstChannelBit + k))))
            continue;
        std::vector<uint32_t> &buffer = buffers[k];
        std::fill(buffer.begin(), buffer.end(), noSample);
        const int64_t count = std::min<int64_t>(filled, int64_t(buffer.size()));
        for (int64_t c = 0; c < count && zoom < 32; ++c) {
            const uint64_t index = (firstRow + (uint64_t(c) << zoom)) * channels + k;
            if (index >= sampling.samples.size())
                break;   // rows only grow from here
            buffer[size_t(c)] = sampling.samples[size_t(index)];
        }
    }
}

// The step [s] the window's times are rounded down to for their labels, by
// the seconds one column covers.
uint32_t TrendViews::labelStep(uint32_t perColumn)
{
    if (perColumn <= 7)
        return 1;
    if (perColumn <= 15)
        return 5;
    if (perColumn < 64)
        return 15;
    if (perColumn < 512)
        return 60;
    if (perColumn < 1024)
        return 300;
    if (perColumn <= 4095)
        return 900;
    return 3600;
}

// The box beside the cursor line: the time under the cursor and the value of
// every curve of the view (this one and the curveCount - 1 objects before it).
void TrendViews::drawCursorReadOut(const ObjectRecord &curve, const TrendBox &box, const TrendPlace &place,
                                   uint32_t slot)
{
    const std::optional<ObjectRecord> frame = frameOf(slot);
    const SamplingState *sampling = samplingOf(curve.pictureRef());
    if (!frame || !sampling)
        return;
    SystemBlock &block = context.systemBlock;
    const int32_t offset = int32_t(block.u32(SystemAddress::trendOffset + 4 * slot));
    const uint32_t zoom = block.u8(SystemAddress::trendZoom + slot);
    block.setU32(SystemAddress::trendCursorTime, shl(sampling->samplePeriod, zoom) * uint32_t(offset) +
                                                     block.u32(SystemAddress::trendStartTime + 4 * slot));

    const int64_t cursorX = box.x1 + offset + 1;
    const int64_t curves = frame->curveCount();
    const int64_t halfHeight = 9 * curves + 28;
    const int64_t centreY = box.y1 + (box.y2 - box.y1) / 2;
    const int64_t centreX = cursorX < box.x1 + (box.x2 - box.x1) / 2 ? cursorX + readOutShift : cursorX - readOutShift;
    const int64_t top = centreY - halfHeight;
    PanelCanvas &canvas = context.canvas;
    canvas.colour = frame->backColour();
    canvas.fillRect(toInt(centreX - readOutHalfWidth), toInt(top), toInt(centreX + readOutHalfWidth),
                    toInt(centreY + halfHeight));
    canvas.colour = frame->colour2();
    canvas.drawRect(toInt(centreX - readOutHalfWidth), toInt(top), toInt(centreX + readOutHalfWidth),
                    toInt(centreY + halfHeight));
    canvas.drawVSpan(toInt(cursorX), toInt(box.y1 + 8), toInt(box.y2 - 8));

    const TextLayout saved = TextLayout::of(canvas);
    TextLayout{&systemFont, 0, 1, 1, 1, 0}.applyTo(canvas);   // centred
    canvas.backColour = 0;                                      // glyphs without a background
    const FormatContext format{block, context.settings, context.clock, project};
    const uint32_t flags = frame->flags();
    const uint32_t timeText = flags & timeYmd ? 0xFF91 : flags & timeMdy ? 0xFF92 : 0xFF90;
    canvas.drawText(toInt(centreX), toInt(top + readOutTime), formatSystemText(timeText, format).c_str());
    const ConstScreenTables tables = project.screens();
    for (int64_t j = 0; j < curves; ++j) {
        const int64_t index = int64_t(place.index) - (curves - 1) + j;
        const std::optional<ConstObjectRecord> other =
            index < 0 ? std::nullopt : tables.object(place.firstObject + uint32_t(index));
        if (!other)
            continue;
        canvas.colour = other->colour();
        canvas.drawText(toInt(centreX), toInt(top + readOutFirstValue + readOutLine * j),
                        cursorValueText(*other, offset).c_str());
    }
    saved.applyTo(canvas);
}

// A curve's value at the cursor column, formatted by its channel's
// descriptor from the cursor value word; "*" without a sample.
std::string TrendViews::cursorValueText(const ConstObjectRecord &curve, int32_t column)
{
    const SamplingState *sampling = samplingOf(curve.pictureRef());
    const uint32_t channel = curve.count();
    if (!sampling || channel >= channelsOf(*sampling) || column < 0 ||
        size_t(column) >= buffers[channel].size() || buffers[channel][size_t(column)] == noSample)
        return "*";
    SystemBlock &block = context.systemBlock;
    block.setU32(SystemAddress::trendCursorValue, buffers[channel][size_t(column)]);
    const SamplingChannel &descriptor = sampling->channels[channel];
    const QByteArray formatText = project.screens().string(descriptor.formatOffset);
    ValueFormat value;
    value.valueAddress = SystemAddress::trendCursorValue;
    value.bitNumber = descriptor.bitNumber;
    value.valueType = descriptor.valueType;
    value.maxLength = descriptor.maxLength;
    value.scale = descriptor.scale;
    value.decimals = descriptor.decimals;
    value.offset = descriptor.offset;
    value.divisor = descriptor.divisor;
    value.format = std::string_view(formatText.constData(), size_t(formatText.size()));
    return formatObjectValue(value, {block, context.settings, context.clock, project});
}

void TrendViews::redrawSoon(uint32_t slot)
{
    if (slot < slotCount)
        setEntryPeriod(slot, 0);
}

void TrendViews::forgetScreen()
{
    frames.fill(std::nullopt);
    entries.fill(std::nullopt);
    for (auto &slotStrips : strips)
        slotStrips.fill(Strip{});
}

std::optional<ObjectRecord> TrendViews::frameOf(uint32_t slot) const
{
    return frames[slot] ? project.runtimeRecords().object(*frames[slot]) : std::nullopt;
}

const SamplingState *TrendViews::samplingOf(uint32_t index) const
{
    return index < samplings.size() ? &samplings[index] : nullptr;
}

// The channels of a sampling that a view can show: those it stores, up to
// the number of column buffers.
uint32_t TrendViews::channelsOf(const SamplingState &sampling)
{
    return uint32_t(std::min<size_t>({sampling.channelCount, sampling.channels.size(), bufferCount}));
}

// Byte 1 of the slot's entry, while the entry is still the view's.
void TrendViews::setEntryPeriod(uint32_t slot, uint32_t period)
{
    RedrawQueue &queue = context.redrawQueue;
    if (entries[slot] && queue.entry(*entries[slot]).requestType == RequestType::periodicRange)
        queue.setPeriod(*entries[slot], uint8_t(period));
}

} // namespace vela
