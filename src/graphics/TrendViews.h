// Trend views: the history a sampling recorded, drawn as curves. Up to 32
// views (trend slots) live on a screen; each is made of a frame (object type
// 22, the chart box), curves (type 23, one channel each, with the cursor
// read-out) and a controller (type 24: key 255 prepares the window of rows
// shown and queues the view's periodic redraw; keys 1..4 are its touch
// strips for scrolling and zooming, which the touch task handles).
//
// The unit owns the column buffers (one sample word per chart column for
// each of 17 channels), the frame object of each slot, the slot's queue
// entry and its four touch strips. The state a user changes (zoom, scroll
// offset, cursor) lives in the trend words of the system block.
#pragma once

#include "data/SamplingState.h"
#include "data/SystemBlock.h"
#include "graphics/PanelCanvas.h"
#include "graphics/PanelContext.h"
#include "graphics/PanelFont.h"
#include "graphics/TouchAreas.h"
#include "package/ProjectTables.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vela {

// A trend object's absolute corners [panel px], as the renderer computed them.
struct TrendBox {
    int64_t x1, y1, x2, y2;
};

// Where the renderer stands while it draws a trend object.
struct TrendPlace {
    uint32_t layer;        // the current layer (its queue entries name it)
    uint32_t index;        // the object's index within the layer
    uint32_t firstObject;  // the layer's first object in the object table
    bool fullDraw;         // DrawMode::full: queue entries and touch areas are made
    bool firstPass;        // a full draw or a refresh
};

// One curve: the columns of `column` (sample k at column left + 1 + k, or
// left + k for lines) scaled between the curve's limits into the box
// (x1, y1)-(x2, y2), by the curve's style (1 dots, 2 lines, 3 bars) and bold
// flag. `floatSamples`: the words are float bits (channel type 8). Nothing
// when the box reaches past the frame or the limits leave no range.
void drawTrend(PanelCanvas &canvas, const SystemBlock &block, const TrendBox &box, const ConstObjectRecord &curve,
               bool floatSamples, const std::vector<uint32_t> &column);

class TrendViews {
public:
    static constexpr uint32_t slotCount = 32;
    static constexpr uint32_t bufferCount = 17;   // channels a view can show
    static constexpr uint32_t stripCount = 4;     // keys 1..4 of a controller

    // `samplings` (index = an object's pictureRef) are the sampling unit's;
    // the read-out writes its texts in `systemFont`.
    TrendViews(PanelContext &context, ProjectTables &project, const PanelFont &systemFont, TouchAreas &touch,
               const std::vector<SamplingState> &samplings);

    // Draws a frame, curve or controller object (types 22..24).
    void drawObject(const ObjectRecord &record, const TrendBox &box, const TrendPlace &place);
    // Fills the column buffers of the channels in `mask` (bits 13..29) for
    // the chart columns left..right of `slot`, from the window of rows that
    // the slot's zoom and scroll words choose; sets the window's times and
    // the period of the slot's queue entry.
    void prepareWindow(int64_t left, int64_t right, uint32_t sampling, uint32_t mask, uint32_t slot);
    // A trend key changed the slot's words: its queue entry redraws the view
    // on the next pass of the redraw queue.
    void redrawSoon(uint32_t slot);
    // A new screen is entered: frames, queue entries and strips of the
    // screen before are forgotten.
    void forgetScreen();

    const std::vector<uint32_t> &columnBuffer(uint32_t channel) const { return buffers[channel]; }
    // The slot's queue entry, while the screen has one.
    std::optional<size_t> queueEntry(uint32_t slot) const { return entries[slot]; }

private:
    struct Strip {
        uint16_t id = 0;
        TrendBox box{0, 0, 0, 0};
    };
    struct Window {
        uint32_t index;    // in windows of N rows
        uint32_t live;     // the window that holds the newest row
        uint32_t period;   // [s] of the slot's queue entry
    };

    void drawFrame(const ObjectRecord &frame, const TrendBox &box, const TrendPlace &place, uint32_t slot);
    void drawCurve(const ObjectRecord &curve, const TrendBox &box, const TrendPlace &place, uint32_t slot);
    void drawController(const ObjectRecord &controller, const TrendBox &box, const TrendPlace &place, uint32_t slot);
    void addStrip(const ObjectRecord &strip, const TrendBox &box, uint32_t slot);
    void shadeLockedStrips(uint32_t slot);
    static uint32_t newestRowAge(const SamplingState &sampling);
    Window chooseWindow(const SamplingState &sampling, uint32_t span, uint32_t age, uint32_t slot,
                        uint32_t zoom) const;
    void fillColumns(const SamplingState &sampling, uint32_t mask, uint32_t window, uint32_t columns, uint32_t zoom,
                     uint32_t end);
    static uint32_t labelStep(uint32_t perColumn);
    void drawCursorReadOut(const ObjectRecord &curve, const TrendBox &box, const TrendPlace &place, uint32_t slot);
    std::string cursorValueText(const ConstObjectRecord &curve, int32_t column);
    std::optional<ObjectRecord> frameOf(uint32_t slot) const;
    const SamplingState *samplingOf(uint32_t index) const;
    static uint32_t channelsOf(const SamplingState &sampling);
    void setEntryPeriod(uint32_t slot, uint32_t period);

    PanelContext &context;
    ProjectTables &project;
    const PanelFont &systemFont;
    TouchAreas &touch;
    const std::vector<SamplingState> &samplings;
    std::array<std::vector<uint32_t>, bufferCount> buffers;      // 4 x panel width words each
    std::array<std::optional<uint32_t>, slotCount> frames;       // object table index of each slot's frame
    std::array<std::optional<size_t>, slotCount> entries;        // redraw queue index of each slot's entry
    std::array<std::array<Strip, stripCount>, slotCount> strips;
};

} // namespace vela
