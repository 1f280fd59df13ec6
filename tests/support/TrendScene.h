// A small trend screen for the tests and the benchmarks: one view (slot 0)
// with its frame, its controller, two curves (a signed 16-bit channel drawn
// as lines, a float channel drawn as bold dots that carries the cursor
// read-out) and four touch strips under it, on a panel of the given size.
// The view's sampling has 60 s rows; the history is filled with a sine on
// channel 0 (with a gap of ten rows) and a slower wave on channel 1.
#pragma once

#include "data/SamplingState.h"
#include "package/ProjectTables.h"

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace vela {

struct TrendScene {
    static constexpr uint32_t viewSlot = 0;
    static constexpr uint32_t controllerObject = 1;   // within layer 0
    static constexpr uint16_t cursorId = 50;           // the chart's cursor area
    static constexpr uint16_t firstStripId = 51;       // keys 1..4: 51..54
    static constexpr uint32_t samplePeriod = 60;       // [s]

    // The chart spans (8, 8)-(width - 9, height - 42); the strips lie below
    // it. Each chart column covers 2^zoom rows after a full draw.
    TrendScene(int width, int height, uint8_t zoom = 0);

    // A settings member of this panel size.
    QByteArray settings() const;
    // The screen definitions into `tables` (layer 0).
    void install(ProjectTables &tables) const;
    // A sampling of `rows` rows ending at `now` (the newest row stored
    // `rows` - 1 periods after the first), in a ring of `ringRows` rows.
    SamplingState sampling(uint32_t now, uint32_t rows, uint32_t ringRows) const;
    // Where strip `key` (1..4) is, to press it [panel px].
    int stripX(int key) const;
    int stripY() const;

    int width, height;
    int chartLeft, chartTop, chartRight, chartBottom;
    std::vector<uint8_t> objects, layers;
    QByteArray strings;
};

} // namespace vela
